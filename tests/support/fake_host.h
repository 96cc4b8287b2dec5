#pragma once
#include "pc/devices.h"
#include "pc/host.h"
#include "pc/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A host for the tests of the PC and of the hosts above it: keys at given
// times, typed when the program waits with an empty buffer or handed over
// at the next poll as a terminal does, and a record of what went out. Its
// time is virtual, moved by the waits, unless it is made with real time, as
// when it stands in for the terminal under the window host.
class FakeHost : public pc::Host {
  public:
    enum class Time { Virtual, Real };
    explicit FakeHost(Time time = Time::Virtual) : time_(time) {}

    uint64_t now = 0; // the virtual time
    std::deque<std::pair<uint64_t, uint16_t>> timed_keys;
    std::deque<uint16_t> keys_on_wait;
    std::deque<uint16_t> typed; // handed over at the next poll
    std::string lines;
    std::vector<uint32_t> speaker_log;
    int waits = 0;
    int presents = 0;
    int ended = -1;

    uint64_t now_us() override {
        if (time_ == Time::Virtual) return now;
        return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - start_)
                            .count());
    }
    bool real_time() const override { return time_ == Time::Real; }
    void wait(uint64_t deadline, bool keys_waiting) override {
        ++waits;
        if (!keys_waiting && !keys_on_wait.empty()) {
            ready_.push_back(keys_on_wait.front());
            keys_on_wait.pop_front();
            return;
        }
        if (!timed_keys.empty() && timed_keys.front().first < deadline)
            deadline = timed_keys.front().first;
        if (time_ == Time::Virtual) {
            now = std::max(now, deadline);
            return;
        }
        const uint64_t real = now_us();
        if (deadline > real)
            std::this_thread::sleep_for(std::chrono::microseconds(deadline - real));
    }
    void poll(pc::KeySink& sink) override {
        const uint64_t t = now_us();
        while (!timed_keys.empty() && timed_keys.front().first <= t) {
            sink.key(timed_keys.front().second);
            timed_keys.pop_front();
        }
        for (uint16_t k : ready_) sink.key(k);
        ready_.clear();
        for (uint16_t k : typed) sink.key(k);
        typed.clear();
    }
    void present(pc::Machine&) override { ++presents; }
    void line_output(uint8_t ch, uint8_t) override { lines += char(ch); }
    void speaker(uint32_t hz) override { speaker_log.push_back(hz); }
    void program_ended(pc::Machine&, int code) override { ended = code; }

  private:
    Time time_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::vector<uint16_t> ready_;
};

inline pc::MachineConfig test_config() {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    return cfg;
}

// The command tail DOS keeps for the running program, as text.
inline std::string command_tail_of(pc::Machine& m) {
    auto t = m.dos.command_tail();
    return std::string(t.begin(), t.end());
}
