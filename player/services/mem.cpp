/*
 * Gets and frees DOS memory blocks, keeping the error code of a failed allocation.
 */
#include "player/services/mem.h"

#include "pc/dos.h"
#include "pc/memory.h"
#include "player/core/player_state.h"

namespace player {

int mem_alloc(pc::Machine& m, uint16_t size, pc::FarPtr& block) {
    block.off = 0;
    // Rounds up to whole paragraphs of 16 bytes: 100 bytes take 7. Size 0 stands for 65536 bytes,
    // 4096 paragraphs, which 16 bits cannot hold.
    uint16_t paragraphs = size == 0 ? 4096 : uint16_t(size / 16 + (size % 16 != 0));
    pc::Dos::Result r = m.dos.allocate(paragraphs);
    if (!r.ok) {
        player_state(m).mem.last_error = r.value;
        return -1;
    }
    block.seg = r.value;
    return 0;
}

void mem_free(pc::Machine& m, pc::FarPtr block) {
    m.dos.free(block.seg);
}

uint16_t mem_last_error(pc::Machine& m) {
    return player_state(m).mem.last_error;
}

} // namespace player
