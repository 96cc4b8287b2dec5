#pragma once
#include "pc/dos_result.h"
#include "pc/memory.h"

#include <algorithm>
#include <cstdint>

namespace pc {

// The segment past the last paragraph of `memory_kb` KB of conventional
// memory, as the DOS arena ends there.
constexpr uint16_t dos_arena_end(uint32_t memory_kb) {
    return uint16_t(std::min<uint32_t>(map::kFirstFreeSeg + memory_kb * 64, map::kArenaEndSeg));
}

// DOS memory blocks: a chain of memory control blocks ('M', last one 'Z')
// over the paragraphs from the first free segment up to the top of the
// budget. Block segments are those of the block's first data paragraph.
// Each block belongs to the program that allocated it: the owner word of its
// control block holds that program's PSP segment, as on DOS.
class DosMemory {
  public:
    DosMemory(Memory& mem, uint16_t first_seg, uint16_t end_seg);

    using Result = DosResult; // value: segment
    // 48h. On error 8 the largest free block's size goes to `largest`.
    Result allocate(uint16_t paragraphs, uint16_t* largest = nullptr);
    // 49h. Error 9 for a segment that is no block, 7 for a damaged chain.
    Result free(uint16_t seg);

    uint16_t largest_free() const;
    // Hands the block at `seg` to another owner (a new program's PSP block
    // belongs to that program).
    void give(uint16_t seg, uint16_t owner);
    // The program whose blocks allocate() makes from now on.
    void set_owner(uint16_t psp) { owner_ = psp; }
    uint16_t owner() const { return owner_; }
    // What DOS does when a program ends: every block it still holds is free,
    // the blocks of other programs stay.
    void release_owned_by(uint16_t psp);
    uint16_t end_seg() const { return end_; }

  private:
    Memory& mem_;
    uint16_t first_, end_;
    uint16_t owner_ = map::kPspSeg;
    bool chain_ok() const;
    void merge_free();
};

} // namespace pc
