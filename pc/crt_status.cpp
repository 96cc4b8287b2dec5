/*
 * Successive reads of either port give 01h, 08h, 09h, 00h and repeat, from one shared counter.
 */
#include "pc/crt_status.h"

#include "pc/vga.h"

namespace pc {

CrtStatus::CrtStatus(Ports& ports, Vga& vga) : vga_(vga) {
    ports.map(0x3BA, 0x3BA, *this);
    ports.map(0x3DA, 0x3DA, *this);
}

uint8_t CrtStatus::in8(uint16_t) {
    vga_.reset_attribute_flipflop();
    ++reads_;
    return uint8_t((reads_ & 1) | ((reads_ & 2) << 2));
}

} // namespace pc
