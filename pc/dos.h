#pragma once
#include "pc/dos_result.h"
#include "pc/far_ptr.h"
#include "pc/memory.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

// DOS error codes the services return.
namespace doserr {
constexpr uint16_t kInvalidFunction = 1, kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4,
                   kAccessDenied = 5, kInvalidHandle = 6, kMcbDestroyed = 7, kNoMemory = 8,
                   kInvalidBlock = 9, kInvalidAccess = 12, kInvalidDrive = 15, kFailOnInt24 = 83;
}

// Ending the program unwinds to Machine::run (or to the EXEC that started
// it), which returns the code.
struct ProgramExit {
    int code;
    bool by_break = false; // ended by Ctrl-C through INT 23h
};

// The DOS services that are not files (those are in DosFiles): the program
// segment prefix with its command tail, vectors, version, memory, time.
class Dos {
  public:
    explicit Dos(Machine& m);

    // The command tail as DOS hands it to the program: the arguments joined
    // by blanks after one leading blank, at most 126 bytes (PSP:80h holds the
    // length, the tail ends with CR).
    void set_command_line(const std::vector<std::string>& args);
    std::vector<uint8_t> command_tail() const;

    // 4Ch. Does not return.
    [[noreturn]] void terminate(uint8_t code);
    // What the default INT 23h does: the program ends as broken off.
    [[noreturn]] void terminate_by_break();

    // The running program's PSP segment. It owns the memory blocks the
    // program allocates and the files it opens.
    uint16_t current_psp() const { return psp_; }
    // 4Bh 00h: loads the program `name` from the machine's program table
    // and runs it to its end with `tail` as its command tail (at most 126
    // bytes, without the length byte and the CR). The child gets a PSP of its
    // own; when it ends its files are closed, its blocks freed and INT 22h,
    // 23h and 24h set back as they were. Error 2 for a name the table lacks,
    // 8 without memory for the PSP.
    using Result = DosResult;
    Result exec(std::string_view name, std::string_view tail);
    // 4Dh: the return code of the last child in AL, in AH how it ended
    // (0 normally, 1 by Ctrl-C).
    uint16_t child_return_code();

    // 35h, 25h
    FarPtr get_vector(uint8_t n);
    void set_vector(uint8_t n, FarPtr p);
    // 30h: major in the low byte, minor in the high byte.
    uint16_t version();
    // 19h: 0 = A:
    uint8_t current_disk();
    void set_current_disk(uint8_t d);
    uint8_t current_disk_without_break() const { return current_disk_; }
    // 34h
    FarPtr indos_flag();
    // 48h, 49h
    Result allocate(uint16_t paragraphs);
    Result free(uint16_t seg);
    // 2Ch: hours, minutes, seconds, hundredths, from the BIOS tick count.
    struct Time {
        uint8_t hour, minute, second, hundredths;
    };
    Time time_of_day();

    // Ctrl-C checking: DOS's own INT 1Bh handler notes the break, and DOS
    // raises INT 23h for it where it next looks. Its character I/O (01h to
    // 0Ch, the keyboard and screen through DOS) always looks; its other
    // calls only with BREAK ON. A program that reads the keyboard through
    // the BIOS and does no character I/O never sees INT 23h under BREAK OFF,
    // and the note waits for whoever looks next (the batch interpreter).
    void request_break() { break_pending_ = true; }
    bool break_pending() const { return break_pending_; }
    // What every DOS call does first, and what the character I/O does.
    void check_break();
    void check_break_in_char_io();
    // 33h 00h and 01h. Off, as DOS starts without BREAK=ON.
    bool break_checking() const { return break_checking_; }
    void set_break_checking(bool on) { break_checking_ = on; }

  private:
    Machine& m_;
    uint8_t current_disk_ = 2;
    bool break_pending_ = false;
    bool break_checking_ = false;
    uint16_t psp_ = map::kPspSeg;
    uint16_t child_code_ = 0;
    void write_tail(uint16_t psp, std::string_view tail);
    void end_child(uint16_t child, uint16_t parent);
};

} // namespace pc
