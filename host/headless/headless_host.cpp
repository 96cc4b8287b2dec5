#include "host/headless/headless_host.h"

#include "host/headless/snapshot.h"
#include "host/screen_image.h"

#include <algorithm>

namespace host {

HeadlessHost::HeadlessHost(std::vector<ScriptKey> keys) : keys_(std::move(keys)) {}

void HeadlessHost::add_keys(const std::vector<ScriptKey>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void HeadlessHost::add_snapshot(std::optional<uint64_t> at_ms, std::string path) {
    std::optional<uint64_t> at_us;
    if (at_ms) at_us = *at_ms * 1000;
    snapshots_.push_back({at_us, std::move(path)});
}

std::optional<uint64_t> HeadlessHost::next_key_us() const {
    // Empty both at the end of the script and when the next key has no time; wait deals with the
    // untimed key before it asks.
    if (next_key_ >= keys_.size() || !keys_[next_key_].at_ms) return std::nullopt;
    return *keys_[next_key_].at_ms * 1000;
}

void HeadlessHost::wait(uint64_t deadline_us, bool keys_waiting) {
    if (next_key_ < keys_.size() && !keys_[next_key_].at_ms && !keys_waiting) {
        untimed_due_ = true;
        return;
    }
    uint64_t target = deadline_us;
    auto k = next_key_us();
    if (deadline_us == pc::Machine::kNever && !k && !keys_waiting) {
        // Nothing is left that could end the wait: no key to type, no tick
        // that any handler or the program needs.
        waits_for_key_in_vain_ = true;
        halt();
    }
    if (k) target = std::min(target, std::max(*k, now_us_));
    if (timeout_us_) target = std::min(target, std::max(*timeout_us_, now_us_));
    if (target <= now_us_) {
        if (timeout_us_ && now_us_ >= *timeout_us_) halt();
        return;
    }
    advance_to(target);
    if (timeout_us_ && now_us_ >= *timeout_us_) halt();
}

// The whole run ends, however deep in batch files and EXECs the waiting
// program sits. The snapshots still due show the screen it waited on: taken
// here, before anything the programs do on their way out can change it.
void HeadlessHost::halt() {
    if (machine_)
        for (auto& s : snapshots_)
            if (!s.taken) take(s);
    throw pc::MachineHalt{kTimeoutCode};
}

// Snapshots show the screen at the end of their instant: each is taken when
// the clock is about to move past its time.
void HeadlessHost::advance_to(uint64_t t) {
    for (;;) {
        Snapshot* next = nullptr;
        // Picks the earliest snapshot strictly before t. With snapshots at 2000 and 5000 us and t
        // = 5000, only the first is taken; the other waits for the clock to go beyond 5000.
        for (auto& s : snapshots_)
            if (!s.taken && s.at_us && *s.at_us < t && (!next || *s.at_us < *next->at_us))
                next = &s;
        // Without a machine there is no screen to take; such snapshots stay open until
        // program_ended.
        if (!next || !machine_) break;
        // A snapshot added for a time already past must not turn the clock back.
        now_us_ = std::max(now_us_, *next->at_us);
        take(*next);
    }
    now_us_ = t;
}

void HeadlessHost::poll(pc::KeySink& sink) {
    while (next_key_ < keys_.size()) {
        const ScriptKey& k = keys_[next_key_];
        if (k.at_ms) {
            // Stops at the first key not yet due, so a later key with an earlier time waits behind
            // it.
            if (*k.at_ms * 1000 > now_us_) break;
        } else {
            if (!untimed_due_) break;
            // Each wait on an empty buffer releases one untimed key; the next needs another such
            // wait.
            untimed_due_ = false;
        }
        ++next_key_;
        if (k.kind == ScriptKey::Kind::CtrlBreak)
            sink.ctrl_break();
        else
            sink.key(k.word);
    }
}

// A tone changed at the instant it began was never heard (a program sets
// the divisor byte by byte while the speaker is on); it is left out.
void HeadlessHost::speaker(uint32_t hz) {
    if (sounding_) {
        sounding_->length_us = now_us_ - sounding_->start_us;
        if (sounding_->length_us) beeps_.push_back(*sounding_);
        sounding_.reset();
    }
    if (hz) sounding_ = Beep{now_us_, 0, hz};
}

std::string HeadlessHost::beeps_text() const {
    std::string out;
    for (const auto& b : beeps_)
        out += std::to_string(b.start_us / 1000) + " " + std::to_string(b.hz) + " " +
               std::to_string(b.length_us / 1000) + "\n";
    return out;
}

void HeadlessHost::program_ended(pc::Machine& m, int) {
    machine_ = &m;
    ended_ = true;
    // Ends a tone still sounding, so that it gets a length and joins the list.
    speaker(0);
    // Takes the snapshots without a time and those whose time never came; machine_ is set above
    // because take reads it.
    for (auto& s : snapshots_)
        if (!s.taken) take(s);
}

void HeadlessHost::take(Snapshot& s) {
    // Marked before writing, so a snapshot that fails is reported once and not tried again.
    s.taken = true;
    if (std::string e = write_snapshot(*machine_, s.path); !e.empty()) errors_.push_back(e);
}

std::vector<std::string> HeadlessHost::text() const {
    if (!machine_) return {};
    return snapshot_lines(*machine_);
}

std::vector<HeadlessHost::Cell> HeadlessHost::cells() const {
    if (!machine_) return {};
    const TextScreen s = text_screen(*machine_);
    std::vector<Cell> out;
    for (size_t i = 0; i + 1 < s.cells.size(); i += 2) out.push_back({s.cells[i], s.cells[i + 1]});
    return out;
}

pc::CursorInfo HeadlessHost::cursor() const {
    if (!machine_) return {};
    const TextScreen s = text_screen(*machine_);
    return {s.cursor_col, s.cursor_row, s.cursor_start, s.cursor_end};
}

} // namespace host
