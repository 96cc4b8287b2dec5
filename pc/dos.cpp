/*
 * Runs programs one inside another and answers DOS calls that are not about files. The segment in
 * psp_ says which program is running: exec builds a PSP for the child, makes it current, runs the
 * child to its end and gives control back to the parent. A program ends by an exception, so the
 * host calls between the ending service and its catcher unwind. Services that start with
 * check_break give the machine a safe point and may raise INT 23h before doing their own work.
 */
#include "pc/dos.h"

#include "pc/dos_files.h"
#include "pc/dos_memory.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/programs.h"
#include "pc/timing.h"
#include "pc/vectors.h"
#include "pc/video.h"

namespace pc {

namespace {
constexpr uint16_t kTailOffset = 0x80;
// The length byte, 126 characters and the CR fill 80h to FFh, up to the last byte of the PSP.
constexpr size_t kMaxTail = 126;
// The PSP: INT 20h at its start, the vectors the program's end sets back,
// the parent's PSP, the command tail at 80h.
constexpr uint16_t kPspParagraphs = 0x10;
// Three far pointers of four bytes from 0Ah end just before the parent's segment at 16h.
constexpr uint16_t kPspSavedVectors = 0x0A, kPspParent = 0x16;
constexpr uint8_t kRestoredVectors[] = {0x22, 0x23, 0x24};
} // namespace

Dos::Dos(Machine& m) : m_(m) {}

void Dos::set_command_line(const std::vector<std::string>& args) {
    std::string tail;
    // "A" and "B" give " A B", length 4; without arguments the tail is empty and has no blank.
    for (const auto& a : args) tail += " " + a;
    write_tail(psp_, tail);
}

void Dos::write_tail(uint16_t psp, std::string_view tail) {
    if (tail.size() > kMaxTail) tail = tail.substr(0, kMaxTail);
    FarPtr p{psp, kTailOffset};
    m_.mem.write8(p, uint8_t(tail.size()));
    // cppcheck-suppress invalidLifetime ; the caller's string outlives this call
    m_.mem.copy_in(p + 1, tail.data(), tail.size());
    // The CR is not counted in the length byte.
    m_.mem.write8(p + uint16_t(1 + tail.size()), 0x0D);
}

std::vector<uint8_t> Dos::command_tail() const {
    FarPtr p{psp_, kTailOffset};
    uint8_t n = m_.mem.read8(p);
    std::vector<uint8_t> tail(n);
    m_.mem.copy_out(tail.data(), p + 1, n);
    return tail;
}

void Dos::terminate(uint8_t code) {
    throw ProgramExit{code};
}

void Dos::terminate_by_break() {
    throw ProgramExit{0, true};
}

Dos::Result Dos::exec(std::string_view name, std::string_view tail) {
    check_break();
    const ProgramEntry* found = m_.program_table.find(name);
    if (!found) return {false, doserr::kFileNotFound};
    // A copy, so that the entry does not depend on the table's storage while the child runs.
    ProgramEntry entry = *found;
    auto block = m_.dos_memory.allocate(kPspParagraphs);
    if (!block.ok) return {false, doserr::kNoMemory};
    uint16_t parent = psp_, child = block.value;
    // The child owns the block its own PSP lies in, so end_child frees it with the child's other
    // blocks.
    m_.dos_memory.give(child, child);

    m_.mem.fill(FarPtr{child, 0}, 0, kPspParagraphs * 16);
    // Stored low byte first, this is CD 20, the instruction INT 20h.
    m_.mem.write16(FarPtr{child, 0}, 0x20CD);
    for (size_t i = 0; i < std::size(kRestoredVectors); ++i)
        m_.mem.write_far(FarPtr{child, uint16_t(kPspSavedVectors + 4 * i)},
                         m_.vectors.get(kRestoredVectors[i]));
    m_.mem.write16(FarPtr{child, kPspParent}, parent);
    write_tail(child, tail);

    psp_ = child;
    m_.dos_memory.set_owner(child);
    uint16_t code = 0;
    try {
        code = m_.execute(entry);
    } catch (...) {
        // Whatever exception leaves the child, the parent must be current again before it travels
        // on. The old child_code_ then stays.
        end_child(child, parent);
        throw;
    }
    end_child(child, parent);
    child_code_ = code;
    return {true, 0};
}

// The saved vectors lie in the child's PSP, so they are read back before its memory is released.
void Dos::end_child(uint16_t child, uint16_t parent) {
    m_.files.close_owned_by(child);
    for (size_t i = 0; i < std::size(kRestoredVectors); ++i)
        m_.vectors.set(kRestoredVectors[i],
                       m_.mem.read_far(FarPtr{child, uint16_t(kPspSavedVectors + 4 * i)}));
    m_.dos_memory.release_owned_by(child);
    psp_ = parent;
    m_.dos_memory.set_owner(parent);
}

uint16_t Dos::child_return_code() {
    check_break();
    uint16_t code = child_code_;
    // DOS hands the code out once.
    child_code_ = 0;
    return code;
}

void Dos::check_break() {
    if (!break_checking_) {
        m_.safe_point();
        return;
    }
    check_break_in_char_io();
}

void Dos::check_break_in_char_io() {
    m_.safe_point();
    if (!break_pending_) return;
    // Cleared before INT 23h is raised, so that DOS calls made by the handler do not report the
    // same break again.
    break_pending_ = false;
    // DOS shows the break before it asks INT 23h what to do.
    for (uint8_t ch : {uint8_t('^'), uint8_t('C'), uint8_t('\r'), uint8_t('\n')})
        m_.video.teletype(ch);
    m_.vectors.raise(0x23);
}

FarPtr Dos::get_vector(uint8_t n) {
    check_break();
    return m_.vectors.get(n);
}

void Dos::set_vector(uint8_t n, FarPtr p) {
    check_break();
    m_.vectors.set(n, p);
}

uint16_t Dos::version() {
    check_break();
    return 0x0005; // 5.0
}

uint8_t Dos::current_disk() {
    check_break();
    return current_disk_;
}

void Dos::set_current_disk(uint8_t d) {
    current_disk_ = d;
}

FarPtr Dos::indos_flag() {
    check_break();
    return {map::kDosDataSeg, 0};
}

Dos::Result Dos::allocate(uint16_t paragraphs) {
    check_break();
    return m_.dos_memory.allocate(paragraphs);
}

Dos::Result Dos::free(uint16_t seg) {
    check_break();
    return m_.dos_memory.free(seg);
}

Dos::Time Dos::time_of_day() {
    check_break();
    FarPtr ticks_at{map::kBiosDataSeg, bda::kTimerTicks};
    // The remainder keeps the count within one day, whatever the BIOS cell holds.
    uint32_t ticks = m_.mem.read32(ticks_at) % timing::kTicksPerDay;
    uint64_t hundredths = timing::dos_hundredths(ticks);
    Time t;
    t.hundredths = uint8_t(hundredths % 100);
    uint64_t seconds = hundredths / 100;
    // For 4512345 hundredths the rest is 45 and seconds is 45123, which gives 12:32:03.45.
    t.second = uint8_t(seconds % 60);
    t.minute = uint8_t(seconds / 60 % 60);
    t.hour = uint8_t(seconds / 3600 % 24);
    // Reading the time clears the BIOS midnight flag, as DOS does.
    m_.mem.write8(FarPtr{map::kBiosDataSeg, bda::kMidnight}, 0);
    return t;
}

} // namespace pc
