#pragma once
#include "pc/far_ptr.h"
#include "pc/memory.h"
#include "pc/regs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace pc {

using Handler = std::function<void(IntCall&)>;

// The interrupt vector table at 0:0, and the handlers that C++ code puts
// behind it. Each handler gets a stub in PC memory (segment F000h) whose
// address goes into the table; the stub's first bytes are what a program may
// inspect (a residency signature, say), and raising a vector calls whatever
// handler owns the address the vector names. A vector naming no handler is a
// bare IRET.
class Vectors {
  public:
    static constexpr uint16_t kStubSize = 16;

    explicit Vectors(Memory& mem);

    FarPtr get(uint8_t n) const;
    void set(uint8_t n, FarPtr p);
    std::array<FarPtr, 256> snapshot() const;

    // Makes a stub for the handler. `code` is copied to the start of the stub
    // (at most kStubSize bytes); without it the stub holds an IRET (CFh).
    FarPtr add_handler(Handler h, std::span<const uint8_t> code = {});
    void remove_handler(FarPtr stub);
    bool has_handler(FarPtr stub) const;

    // Calls the handler behind `target`, as a chain to a saved vector does.
    void call(FarPtr target, IntCall& c);
    void raise(uint8_t n, IntCall& c) { call(get(n), c); }
    void raise(uint8_t n);

  private:
    Memory& mem_;
    std::vector<Handler> stubs_; // index = (offset - kFirstStub) / kStubSize
    static constexpr uint16_t kFirstStub = 0x1000;
    int slot_of(FarPtr p) const;
};

} // namespace pc
