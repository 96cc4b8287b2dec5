#pragma once
#include <cstdint>

namespace pc {

class Machine;

// A host ends the whole run (a runner's time limit, a key waited for that
// will never be typed): this unwinds through every program the machine
// runs, nested ones included, to Machine::run, which returns `code`.
struct MachineHalt {
    int code;
};

// Where the PC's keyboard gets its keys. A host hands over what has been
// typed; the keyboard controller and BIOS do the rest.
class KeySink {
  public:
    virtual ~KeySink() = default;
    // A key as the BIOS stores it: scan code in the high byte, character in
    // the low byte (0 for extended keys).
    virtual void key(uint16_t bios_word) = 0;
    virtual void ctrl_break() = 0;
};

// The one interface through which the PC meets the real machine. pc/ calls
// it; terminal, window and headless hosts implement it.
class Host {
  public:
    virtual ~Host() = default;

    // Time in microseconds since the host began; a machine switched on or
    // reset later counts its ticks from then.
    virtual uint64_t now_us() = 0;
    // The clock runs on while the program works, as a terminal's or a
    // window's does. A scripted host's moves only while the program waits:
    // a program that never waits gives it time with Machine::idle.
    virtual bool real_time() const { return false; }

    // The program waits. Sleep until machine time `deadline_us` or until
    // input arrives, whichever comes first. `keys_waiting` is false when the
    // BIOS key buffer is empty (scripted hosts type their next key then).
    virtual void wait(uint64_t deadline_us, bool keys_waiting) = 0;

    // Hand over the input that has arrived, without blocking. Called at
    // every safe point.
    virtual void poll(KeySink& sink) = 0;

    // The program asks the keyboard for a key (INT 16h) and the BIOS buffer
    // is empty: hand over a key that has been typed, if there is one. A host
    // whose unread keys outlive the program (a terminal, where the next
    // program reads what this one left) keeps them back until this call;
    // the others have handed them over in poll() already.
    virtual void keys_asked(KeySink& sink) { (void)sink; }

    // The moment by which poll (or keys_asked) must be called again even if
    // nothing new arrives: a host holding back input until it knows the
    // whole key (a lone Esc) says when it will have decided. For a host that
    // waits in place of this one; UINT64_MAX: no such moment.
    virtual uint64_t input_deadline_us() const { return UINT64_MAX; }

    // The screen may have changed: show it. Called when the program waits
    // and when it ends. Hosts read the video state through the machine.
    virtual void present(Machine& m) = 0;

    // A character went out through the BIOS teletype while no program has
    // taken the screen (see Video::screen_taken); line-oriented hosts print
    // it at their own cursor. CR, LF, BS and BEL arrive as such.
    virtual void line_output(uint8_t ch, uint8_t attr) { (void)ch, (void)attr; }

    // The speaker was switched on at `hz`, or off (hz = 0).
    virtual void speaker(uint32_t hz) { (void)hz; }

    // The program has ended with `code`; the host gives its screen back.
    virtual void program_ended(Machine& m, int code) { (void)m, (void)code; }
};

} // namespace pc
