#pragma once
#include "host/headless/key_list.h"
#include "pc/devices.h"
#include "pc/host.h"
#include "pc/machine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// A host without screen or keyboard: virtual time, keys from a script,
// snapshots of the screen into files. Time passes only while the program
// waits, and then jumps straight to the next thing that happens, so a run
// takes no longer than its computing and gives the same result every time.
//
// One host serves one machine; a reset of the machine leaves the clock running.
class HeadlessHost : public pc::Host {
  public:
    explicit HeadlessHost(std::vector<ScriptKey> keys = {});

    // Keys typed after those already scripted.
    void add_keys(const std::vector<ScriptKey>& keys);
    // A snapshot when the clock passes `at_ms`, or at the end of the run
    // without a time. Also taken at the end when the run ends before `at_ms`;
    // a run this host ends (timeout, a key waited for in vain) takes them
    // before its programs unwind.
    void add_snapshot(std::optional<uint64_t> at_ms, std::string path);
    // The whole run ends with exit code 124 when the clock reaches `ms`.
    void set_timeout_ms(uint64_t ms) { timeout_us_ = ms * 1000; }

    static constexpr int kTimeoutCode = 124;

    struct Beep {
        uint64_t start_us, length_us;
        uint32_t hz;
        bool operator==(const Beep&) const = default;
    };
    const std::vector<Beep>& beeps() const { return beeps_; }
    // One line per beep: start ms, frequency, length ms.
    std::string beeps_text() const;

    // Snapshots that could not be written.
    const std::vector<std::string>& errors() const { return errors_; }
    // Keys of the script not typed yet.
    size_t keys_left() const { return keys_.size() - next_key_; }
    // The whole run ended with kTimeoutCode because a program waited for a
    // key when none was left to type and no time could change anything.
    bool waited_for_key_in_vain() const { return waits_for_key_in_vain_; }

    // The screen of the machine this host serves (the one last presented or
    // ended): 25 UTF-8 lines, the 2000 cells as (character, attribute), the
    // cursor of the active page. Empty before the machine first shows up.
    struct Cell {
        uint8_t ch, attr;
        bool operator==(const Cell&) const = default;
    };
    std::vector<std::string> text() const;
    std::vector<Cell> cells() const;
    pc::CursorInfo cursor() const;
    // Whether the machine has ended its program.
    bool ended() const { return ended_; }

    uint64_t now_us() override { return now_us_; }
    void wait(uint64_t deadline_us, bool keys_waiting) override;
    void poll(pc::KeySink& sink) override;
    void present(pc::Machine& m) override { machine_ = &m; }
    void speaker(uint32_t hz) override;
    void program_ended(pc::Machine& m, int code) override;

  private:
    struct Snapshot {
        std::optional<uint64_t> at_us;
        std::string path;
        bool taken = false;
    };

    std::vector<ScriptKey> keys_;
    size_t next_key_ = 0;
    bool untimed_due_ = false; // the program waited with an empty buffer
    bool waits_for_key_in_vain_ = false;
    std::vector<Snapshot> snapshots_;
    std::optional<uint64_t> timeout_us_;
    std::vector<Beep> beeps_;
    std::optional<Beep> sounding_;
    std::vector<std::string> errors_;
    pc::Machine* machine_ = nullptr;
    uint64_t now_us_ = 0;
    bool ended_ = false;

    std::optional<uint64_t> next_key_us() const;
    void advance_to(uint64_t t);
    [[noreturn]] void halt();
    void take(Snapshot& s);
};

} // namespace host
