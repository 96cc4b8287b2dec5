#pragma once
#include "pc/host.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

// Stands in for the terminal under the window host: real time, keys typed
// when the program waits with an empty buffer, and a record of the calls.
class FakeTextHost : public pc::Host {
  public:
    std::deque<uint16_t> keys_on_wait;
    std::deque<uint16_t> typed; // handed over at the next poll, as a terminal does
    std::string lines;
    int presents = 0;
    int waits = 0;
    int ended = -1;

    uint64_t now_us() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    void wait(uint64_t deadline, bool keys_waiting) override {
        ++waits;
        if (!keys_waiting && !keys_on_wait.empty()) {
            ready_.push_back(keys_on_wait.front());
            keys_on_wait.pop_front();
            return;
        }
        uint64_t now = now_us();
        if (deadline > now) std::this_thread::sleep_for(std::chrono::microseconds(deadline - now));
    }
    void poll(pc::KeySink& sink) override {
        for (uint16_t k : ready_) sink.key(k);
        ready_.clear();
        for (uint16_t k : typed) sink.key(k);
        typed.clear();
    }
    void present(pc::Machine&) override { ++presents; }
    void line_output(uint8_t ch, uint8_t) override { lines += char(ch); }
    void program_ended(pc::Machine&, int code) override { ended = code; }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::deque<uint16_t> ready_;
};
