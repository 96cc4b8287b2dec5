#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the fuzz targets share: a broken invariant is a crash, so that
// libFuzzer keeps the input and a replay run fails; a folder of the process's
// own, mounted as drives C: (the current drive, so that a name without a
// drive or folder lands there) and D:; one machine, powered on again for
// every input.
namespace fuzz {

void expect(bool ok, const char* what);

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
inline std::string_view as_text(std::span<const uint8_t> bytes) {
    return as_text(bytes.data(), bytes.size());
}

// Inputs of several parts hold them one after another, each but the last
// followed by the separator line kSeparator. The input is cut at the first
// `count - 1` separators; parts that are not there are empty, and the last
// part keeps any further separators as its own bytes.
constexpr std::string_view kSeparator = "\n--\n";
std::vector<std::span<const uint8_t>> split_parts(const uint8_t* data, size_t size, size_t count);

// The folder's path on the host.
const std::string& folder();
// Puts the bytes into the host file `name` of the folder.
void put_file(const std::string& name, std::span<const uint8_t> bytes);
// Removes everything from the folder, so that an input sees no file of the
// one before.
void clear_folder();

// Keys in the key-list syntax of pcrun --keys ("a,Enter,Esc@500"); none when
// the text is no valid list.
std::vector<host::ScriptKey> keys_from_text(std::string_view list);

// The machine of the process on a headless host. Each fresh() gives a new
// host (its clock at 0, the keys and timeout given) and powers the machine on
// again with C: and D: on the folder and `args` as its command line.
class Rig {
  public:
    struct Setup {
        // A program that waits for a key gets Enter (four times).
        std::optional<std::vector<host::ScriptKey>> keys;
        std::vector<std::string> args;
        uint64_t timeout_ms = 10 * 60 * 1000;
    };
    static Rig& fresh(Setup setup);
    static Rig& fresh() { return fresh(Setup{}); }

    host::HeadlessHost& host() { return *forward_.host; }

  private:
    // Hands every call of pc::Host (each one, so that none falls back to a
    // default) to the host of the current input.
    struct Forward : pc::Host {
        std::optional<host::HeadlessHost> host;
        uint64_t now_us() override { return host->now_us(); }
        void wait(uint64_t deadline_us, bool keys_waiting) override {
            host->wait(deadline_us, keys_waiting);
        }
        void poll(pc::KeySink& sink) override { host->poll(sink); }
        void keys_asked(pc::KeySink& sink) override { host->keys_asked(sink); }
        uint64_t input_deadline_us() const override { return host->input_deadline_us(); }
        void present(pc::Machine& m) override { host->present(m); }
        void line_output(uint8_t ch, uint8_t attr) override { host->line_output(ch, attr); }
        void speaker(uint32_t hz) override { host->speaker(hz); }
        void program_ended(pc::Machine& m, int code) override { host->program_ended(m, code); }
    };
    Forward forward_;
    Rig();

  public:
    pc::Machine m;
};

// Every byte of PC memory.
std::span<const uint8_t> memory(pc::Machine& m);

// The end of a whole-program run: the text snapshot of the screen is whole
// (25 lines and the cursor's), of 2000 cells, the cursor on the screen.
void check_final_screen(Rig& rig);

} // namespace fuzz
