/*
 * Manages PC memory as a chain of blocks whose headers lie in the emulated memory itself, where a
 * running program can overwrite them. Allocating and freeing therefore check the chain with
 * chain_ok() before they walk it and report error 7 when it fails. Owner 0 marks a free block;
 * freeing joins free neighbours, so that the space can serve larger requests again.
 */
#include "pc/dos_memory.h"

#include "pc/dos.h"

#include <algorithm>

namespace pc {

namespace {
// A memory control block: the paragraph in front of each block.
constexpr uint8_t kMid = 'M', kLast = 'Z';
// Holds no copy: each call reads or writes the header in memory. The size counts paragraphs
// without the header.
struct Mcb {
    Memory& mem;
    uint16_t seg;
    uint8_t type() const { return mem.read8(FarPtr{seg, 0}); }
    uint16_t owner() const { return mem.read16(FarPtr{seg, 1}); }
    uint16_t size() const { return mem.read16(FarPtr{seg, 3}); }
    void set(uint8_t type, uint16_t owner, uint16_t size) {
        mem.write8(FarPtr{seg, 0}, type);
        mem.write16(FarPtr{seg, 1}, owner);
        mem.write16(FarPtr{seg, 3}, size);
    }
    // Wraps at 16 bits, so it is for a chain already checked. A header at 1000h with size 20h is
    // followed by one at 1021h.
    uint16_t next() const { return uint16_t(seg + 1 + size()); }
};
} // namespace

DosMemory::DosMemory(Memory& mem, uint16_t first_seg, uint16_t end_seg)
    : mem_(mem), first_(first_seg), end_(std::max<uint16_t>(end_seg, uint16_t(first_seg + 1))) {
    Mcb{mem_, first_}.set(kLast, 0, uint16_t(end_ - first_ - 1));
}

bool DosMemory::chain_ok() const {
    uint16_t seg = first_;
    for (;;) {
        Mcb b{mem_, seg};
        if (b.type() != kMid && b.type() != kLast) return false;
        // Worked out in 32 bits so that a damaged size cannot wrap back into the chain. Each step
        // moves up and none may pass end_, so the walk ends.
        uint32_t next = uint32_t(seg) + 1 + b.size();
        if (next > end_) return false;
        if (b.type() == kLast) return next == end_;
        seg = uint16_t(next);
    }
}

void DosMemory::merge_free() {
    uint16_t seg = first_;
    for (;;) {
        Mcb b{mem_, seg};
        if (b.type() == kLast) return;
        Mcb n{mem_, b.next()};
        if (b.owner() == 0 && n.owner() == 0) {
            // The second header becomes data: free blocks of 16 and 15 paragraphs join to 32.
            // Staying on this block lets a third free one join too.
            b.set(n.type(), 0, uint16_t(b.size() + 1 + n.size()));
            continue;
        }
        seg = n.seg;
    }
}

uint16_t DosMemory::largest_free() const {
    if (!chain_ok()) return 0;
    uint16_t best = 0;
    for (uint16_t seg = first_;;) {
        Mcb b{mem_, seg};
        if (b.owner() == 0) best = std::max(best, b.size());
        if (b.type() == kLast) return best;
        seg = b.next();
    }
}

DosMemory::Result DosMemory::allocate(uint16_t paragraphs, uint16_t* largest) {
    if (!chain_ok()) return {false, doserr::kMcbDestroyed};
    for (uint16_t seg = first_;;) {
        Mcb b{mem_, seg};
        if (b.owner() == 0 && b.size() >= paragraphs) {
            if (b.size() > paragraphs) {
                Mcb rest{mem_, uint16_t(seg + 1 + paragraphs)};
                // The remainder takes the old type and size into account, so it is written before
                // b changes. Asking for 40 of 100 paragraphs leaves 59, as one goes to the new
                // header.
                rest.set(b.type(), 0, uint16_t(b.size() - paragraphs - 1));
                b.set(kMid, owner_, paragraphs);
            } else {
                b.set(b.type(), owner_, paragraphs);
            }
            return {true, uint16_t(seg + 1)};
        }
        if (b.type() == kLast) break;
        seg = b.next();
    }
    if (largest) *largest = largest_free();
    return {false, doserr::kNoMemory};
}

void DosMemory::release_owned_by(uint16_t psp) {
    if (!chain_ok()) return;
    for (uint16_t seg = first_;;) {
        Mcb b{mem_, seg};
        if (b.owner() == psp) b.set(b.type(), 0, b.size());
        if (b.type() == kLast) break;
        seg = b.next();
    }
    merge_free();
}

void DosMemory::give(uint16_t seg, uint16_t owner) {
    Mcb b{mem_, uint16_t(seg - 1)};
    if (chain_ok() && b.owner() != 0) b.set(b.type(), owner, b.size());
}

DosMemory::Result DosMemory::free(uint16_t seg) {
    if (!chain_ok()) return {false, doserr::kMcbDestroyed};
    for (uint16_t s = first_;;) {
        Mcb b{mem_, s};
        // The owner test makes a second free of the same block fail with error 9.
        if (uint16_t(s + 1) == seg && b.owner() != 0) {
            b.set(b.type(), 0, b.size());
            merge_free();
            return {true, 0};
        }
        if (b.type() == kLast) return {false, doserr::kInvalidBlock};
        s = b.next();
    }
}

} // namespace pc
