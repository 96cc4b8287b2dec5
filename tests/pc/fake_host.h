/*
 * Stands in for the host so that tests run without real time or devices. Time moves forward only
 * inside wait, and keys reach the machine through poll, so wait and poll must take turns. Output
 * is kept in public fields for the tests to read.
 */
#pragma once
#include "pc/host.h"
#include "pc/machine.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// A host for the PC's own tests: virtual time, keys at given times or
// typed when the program waits with an empty buffer, and a record of what
// went out.
class FakeHost : public pc::Host {
  public:
    uint64_t now = 0;
    // Pairs of time in microseconds and key. Only the front is looked at, so they must be in order
    // of time.
    std::deque<std::pair<uint64_t, uint16_t>> timed_keys;
    std::deque<uint16_t> keys_on_wait;
    std::string lines;
    std::vector<uint32_t> speaker_log;
    int waits = 0;
    int presents = 0;

    uint64_t now_us() override { return now; }
    // A key typed on wait comes first and takes no time. Otherwise time jumps to the next timed
    // key or to the deadline: at 100, with a key at 500 and deadline 1000, it stops at 500. The
    // maximum keeps time from running backwards.
    void wait(uint64_t deadline, bool keys_waiting) override {
        ++waits;
        if (!keys_waiting && !keys_on_wait.empty()) {
            ready.push_back(keys_on_wait.front());
            keys_on_wait.pop_front();
            return;
        }
        if (!timed_keys.empty() && timed_keys.front().first < deadline) {
            now = std::max(now, timed_keys.front().first);
            return;
        }
        now = std::max(now, deadline);
    }
    void poll(pc::KeySink& sink) override {
        while (!timed_keys.empty() && timed_keys.front().first <= now) {
            sink.key(timed_keys.front().second);
            timed_keys.pop_front();
        }
        for (uint16_t k : ready) sink.key(k);
        ready.clear();
    }
    void present(pc::Machine&) override { ++presents; }
    void line_output(uint8_t ch, uint8_t) override { lines += char(ch); }
    void speaker(uint32_t hz) override { speaker_log.push_back(hz); }

  private:
    std::vector<uint16_t> ready;
};

// Starting at tick 0 gives each test the same clock.
inline pc::MachineConfig test_config() {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    return cfg;
}
