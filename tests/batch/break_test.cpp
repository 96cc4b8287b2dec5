// Ctrl-Break in endless loops: on a host whose clock runs on by itself, as a
// terminal's does, lines run without waits and the PC's clock goes on; a
// break at any DOS call of a line asks, and N goes on where it was.
#include "batch/stapel.h"
#include "pc/devices.h"
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

constexpr uint64_t kBreakAfterUs = 50'000;

class RealClockHost : public pc::Host {
  public:
    int waits = 0, presents = 0;
    int waits_before_break = -1, presents_before_break = -1;
    std::string lines;
    std::optional<uint64_t> clock_seen_us; // when UHR saw the clock move on

    bool real_time() const override { return true; }
    uint64_t now_us() override {
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count());
    }
    void wait(uint64_t deadline_us, bool) override {
        ++waits;
        if (answer_due_) return;
        uint64_t now = now_us();
        if (deadline_us > now)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::min<uint64_t>(deadline_us - now, 1000)));
    }
    // Ctrl-Break a while after the clock was seen to move, then J.
    void poll(pc::KeySink& sink) override {
        if (answer_due_) {
            answer_due_ = false;
            sink.key('j');
            return;
        }
        if (waits_before_break >= 0 || !clock_seen_us || now_us() < *clock_seen_us + kBreakAfterUs)
            return;
        waits_before_break = waits;
        presents_before_break = presents;
        answer_due_ = true;
        sink.ctrl_break();
    }
    void present(pc::Machine&) override { ++presents; }
    void line_output(uint8_t ch, uint8_t) override { lines += char(ch); }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool answer_due_ = false;
};

// Ends with 1 once the BIOS tick count has reached 4, as a program that
// watches the clock sees it.
void clock_program(pc::Machine& m) {
    if (m.mem.read16(pc::FarPtr{0x40, 0x6C}) < 4) m.dos.terminate(0);
    auto& h = static_cast<RealClockHost&>(m.host());
    if (!h.clock_seen_us) h.clock_seen_us = h.now_us();
    m.dos.terminate(1);
}

TEST(BatchBreak, AnEndlessLoopRunsWithoutWaitsAndEndsOnCtrlBreak) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("batch_real_clock_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "T.BAT") << "@ECHO OFF\r\n:uhr\r\nUHR\r\nIF NOT ERRORLEVEL 1 GOTO uhr\r\n"
                                    "ECHO Uhr lief\r\n:ewig\r\nGOTO ewig\r\n";
    RealClockHost h;
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.drives['D'] = dir.string();
    cfg.args = {"T.BAT"};
    int code;
    {
        pc::Machine m(h, cfg);
        m.dos.set_current_disk(3);
        m.program_table.add("UHR", clock_program);
        code = m.run(stapel_main);
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(code, 255);
    EXPECT_NE(h.lines.find("Uhr lief\r\n^C\r\nSoll die Stapeldatei hier enden (J/N)? J"),
              std::string::npos)
        << h.lines;
    EXPECT_EQ(h.waits_before_break, 0) << "the lines waited";
    EXPECT_GT(h.presents_before_break, 0) << "the screen was not shown while they ran";
}

// A break at the n-th safe point, N, and one later, J; virtual time.
class BreakAtHost : public pc::Host {
  public:
    explicit BreakAtHost(int at) : at_(at) {}
    std::string lines;

    uint64_t now_us() override { return now_; }
    void wait(uint64_t deadline_us, bool) override {
        if (!answer_) now_ = std::max(now_, deadline_us);
    }
    void poll(pc::KeySink& sink) override {
        ++polls_;
        if (answer_) {
            sink.key(uint16_t(*answer_));
            answer_.reset();
        } else if (polls_ == at_ || polls_ == at_ + 500) {
            answer_ = polls_ == at_ ? 'n' : 'j';
            sink.ctrl_break();
        }
    }
    void present(pc::Machine&) override {}
    void line_output(uint8_t ch, uint8_t) override { lines += char(ch); }

  private:
    int at_, polls_ = 0;
    uint64_t now_ = 0;
    std::optional<char> answer_;
};

TEST(BatchBreak, NGoesOnWhereverInTheLineTheBreakCame) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("batch_break_at_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "T.BAT") << "@ECHO OFF\r\n:a\r\nGOTO a\r\n";
    // Every safe point of a few rounds of the loop, once it runs; with
    // BREAK ON each DOS call of the line looks for the break.
    for (bool every_call : {false, true}) {
        for (int at = 30; at <= 60; ++at) {
            SCOPED_TRACE("break at safe point " + std::to_string(at) +
                         (every_call ? ", BREAK ON" : ""));
            BreakAtHost h(at);
            pc::MachineConfig cfg;
            cfg.start_ticks = 0;
            cfg.drives['D'] = dir.string();
            cfg.args = {"T.BAT"};
            pc::Machine m(h, cfg);
            m.dos.set_current_disk(3);
            m.dos.set_break_checking(every_call);
            EXPECT_EQ(m.run(stapel_main), 255);
            EXPECT_EQ(h.lines, "^C\r\nSoll die Stapeldatei hier enden (J/N)? N\r\n"
                               "^C\r\nSoll die Stapeldatei hier enden (J/N)? J\r\n");
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
