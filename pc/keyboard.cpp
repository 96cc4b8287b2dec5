/*
 * Keeps the type-ahead ring in emulated BIOS data memory, so code that reads or writes those bytes
 * directly shares its state with these methods. Keys enter through push at the tail and leave
 * through read at the head, while peek leaves them in place. Both calls run a safe point first,
 * then ask the host for keys if the ring is empty, and idle the machine when none come. The keys
 * functions separately build the words, scan code high and character low.
 */
#include "pc/keyboard.h"

#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/vectors.h"

namespace pc {

namespace {
constexpr FarPtr at(uint16_t off) {
    return {map::kBiosDataSeg, off};
}

// The pointers are offsets in segment 40h and move a word at a time: 3Ch steps to 3Eh, the end,
// and so wraps to 1Eh.
uint16_t advance(uint16_t p) {
    p = uint16_t(p + 2);
    return p >= bda::kKbdBufferEnd ? bda::kKbdBuffer : p;
}
} // namespace

Keyboard::Keyboard(Machine& m, Memory& mem) : m_(m), mem_(mem) {
    // Equal pointers mean an empty ring. Cleared memory would leave both at 0, outside the buffer.
    mem_.write16(at(bda::kKbdHead), bda::kKbdBuffer);
    mem_.write16(at(bda::kKbdTail), bda::kKbdBuffer);
}

int Keyboard::count() const {
    int head = mem_.read16(at(bda::kKbdHead)), tail = mem_.read16(at(bda::kKbdTail));
    // A tail that has wrapped lies below the head: head 3Ch and tail 20h give -14, so 2 keys.
    int n = (tail - head) / 2;
    return n < 0 ? n + 16 : n;
}

std::optional<uint16_t> Keyboard::front() const {
    uint16_t head = mem_.read16(at(bda::kKbdHead));
    if (head == mem_.read16(at(bda::kKbdTail))) return std::nullopt;
    return mem_.read16(at(head));
}

void Keyboard::pop() {
    mem_.write16(at(bda::kKbdHead), advance(mem_.read16(at(bda::kKbdHead))));
}

bool Keyboard::push(uint16_t word) {
    uint16_t tail = mem_.read16(at(bda::kKbdTail));
    uint16_t next = advance(tail);
    // One slot stays free, since a tail that caught up with the head would read as empty.
    if (next == mem_.read16(at(bda::kKbdHead))) {
        // The BIOS beeps at a key it has no room for.
        m_.host().speaker(440);
        m_.host().speaker(0);
        return false;
    }
    mem_.write16(at(tail), word);
    mem_.write16(at(bda::kKbdTail), next);
    return true;
}

void Keyboard::ctrl_break() {
    mem_.write16(at(bda::kKbdHead), bda::kKbdBuffer);
    mem_.write16(at(bda::kKbdTail), bda::kKbdBuffer);
    mem_.write8(at(bda::kBreakFlag), uint8_t(mem_.read8(at(bda::kBreakFlag)) | 0x80));
    // The handler runs with the ring already emptied and the zero word not yet in it.
    m_.vectors.raise(0x1B);
    push(0x0000);
}

std::optional<uint16_t> Keyboard::front_or_asked() {
    if (auto k = front()) return k;
    // The host may push keys into this sink during the call, hence the second look.
    m_.host().keys_asked(*this);
    return front();
}

uint16_t Keyboard::read() {
    for (;;) {
        m_.safe_point();
        if (auto k = front_or_asked()) {
            m_.forget_quiet();
            pop();
            return *k;
        }
        // Blocked in the BIOS: the program sees nothing before the key.
        m_.quiet_until(Machine::kNever);
        // Idling uses up the quiet mark, so each turn of the loop sets it again.
        m_.idle();
    }
}

std::optional<uint16_t> Keyboard::peek() {
    m_.safe_point();
    if (auto k = front_or_asked()) {
        vain_polls_ = 0;
        m_.forget_quiet();
        return k;
    }
    // Fifteen vain polls return at once; the sixteenth idles and starts the count over.
    if (++vain_polls_ < kPollsBeforeIdle) return std::nullopt;
    vain_polls_ = 0;
    m_.idle();
    return front_or_asked();
}

namespace keys {

namespace {
// Scan codes of the main block of a PC keyboard, by unshifted and shifted
// character.
struct ScanRow {
    uint8_t scan;
    char plain, shifted;
};
constexpr ScanRow kRows[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};
// The umlauts and sharp s sit where a German keyboard has them.
struct Cp437Key {
    uint8_t ch, scan;
};
constexpr Cp437Key kGerman[] = {{0x84, 0x28}, {0x8E, 0x28}, {0x94, 0x27}, {0x99, 0x27},
                                {0x81, 0x1A}, {0x9A, 0x1A}, {0xE1, 0x0C}};
} // namespace

uint16_t for_char(uint8_t ch) {
    switch (ch) {
    // These come before the control letters because 8, 9 and 13 are also Ctrl-H, Ctrl-I and
    // Ctrl-M.
    case 0x0D:
        return kEnter;
    case 0x1B:
        return kEsc;
    case 0x08:
        return kBackspace;
    case 0x09:
        return kTab;
    }
    for (const auto& r : kRows)
        if (uint8_t(r.plain) == ch || uint8_t(r.shifted) == ch) return uint16_t(r.scan << 8 | ch);
    // Control characters take their letter's scan code: 3 finds 'c' and gives 2E03h.
    if (ch >= 1 && ch <= 26) {
        for (const auto& r : kRows)
            if (r.plain == char('a' + ch - 1)) return uint16_t(r.scan << 8 | ch);
    }
    for (const auto& g : kGerman)
        if (g.ch == ch) return uint16_t(g.scan << 8 | ch);
    return ch;
}

uint16_t with_alt(uint8_t ch) {
    // The top row moves to codes of its own, past those of the function keys.
    constexpr uint8_t kAltTopRow = 0x78, kFirstTopRow = 0x02, kLastTopRow = 0x0D;
    // Must precede the loop, whose space row would give 3900h.
    if (ch == ' ') return kSpace; // the space bar stays itself
    for (const auto& r : kRows) {
        if (uint8_t(r.plain) != ch && uint8_t(r.shifted) != ch) continue;
        // For '0', 78h + 0Bh - 02h makes 81h, so the word is 8100h.
        if (r.scan >= kFirstTopRow && r.scan <= kLastTopRow)
            return uint16_t((kAltTopRow + r.scan - kFirstTopRow) << 8);
        return uint16_t(r.scan << 8);
    }
    for (const auto& g : kGerman)
        if (g.ch == ch) return uint16_t(g.scan << 8);
    return 0;
}

} // namespace keys

} // namespace pc
