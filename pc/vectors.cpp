/*
 * Ties C++ handlers to addresses in PC memory. add_handler stores the function in a slot and
 * returns the stub address computed from it; set puts that address in the table, and raise reads
 * it back and lets slot_of turn it into the slot again.
 */
#include "pc/vectors.h"

#include <algorithm>

namespace pc {

namespace {
constexpr uint8_t kIret = 0xCF;
}

Vectors::Vectors(Memory& mem) : mem_(mem) {}

FarPtr Vectors::get(uint8_t n) const {
    // Four bytes a vector, offset before segment: vector 21h lies at 0:84h.
    return mem_.read_far({0, uint16_t(n * 4)});
}

void Vectors::set(uint8_t n, FarPtr p) {
    mem_.write_far({0, uint16_t(n * 4)}, p);
}

std::array<FarPtr, 256> Vectors::snapshot() const {
    std::array<FarPtr, 256> all;
    for (int n = 0; n < 256; ++n) all[n] = get(uint8_t(n));
    return all;
}

int Vectors::slot_of(FarPtr p) const {
    // Only the exact start of a live stub counts: F000:1020 is slot 2, F000:1021 is none.
    if (p.seg != map::kStubSeg || p.off < kFirstStub) return -1;
    unsigned rel = p.off - kFirstStub;
    if (rel % kStubSize != 0) return -1;
    unsigned slot = rel / kStubSize;
    if (slot >= stubs_.size() || !stubs_[slot]) return -1;
    return int(slot);
}

FarPtr Vectors::add_handler(Handler h, std::span<const uint8_t> code) {
    // Reuses emptied slots, so a removed handler's old address may later name a new one.
    auto free_slot =
        std::find_if(stubs_.begin(), stubs_.end(), [](const Handler& s) { return !s; });
    size_t slot = size_t(free_slot - stubs_.begin());
    if (free_slot == stubs_.end()) stubs_.emplace_back();
    stubs_[slot] = std::move(h);
    FarPtr p{map::kStubSeg, uint16_t(kFirstStub + slot * kStubSize)};
    // Overwrites what an earlier stub left here; 90h is NOP.
    mem_.fill(p, 0x90, kStubSize);
    if (code.empty()) {
        mem_.write8(p, kIret);
    } else {
        mem_.copy_in(p, code.data(), std::min<size_t>(code.size(), kStubSize));
    }
    return p;
}

void Vectors::remove_handler(FarPtr stub) {
    int slot = slot_of(stub);
    if (slot < 0) return;
    // Emptied, not erased: erasing would shift the later slots away from their stub addresses.
    stubs_[slot] = nullptr;
    mem_.fill(stub, kIret, kStubSize);
}

bool Vectors::has_handler(FarPtr stub) const {
    return slot_of(stub) >= 0;
}

void Vectors::call(FarPtr target, IntCall& c) {
    int slot = slot_of(target);
    if (slot < 0) return;
    // Copy: the handler may remove itself (a program unhooking on its way out).
    Handler h = stubs_[slot];
    h(c);
}

void Vectors::raise(uint8_t n) {
    IntCall c;
    raise(n, c);
}

} // namespace pc
