/*
 * Shared ground for the fuzz targets: it cuts one input into parts, writes them as files into a
 * temporary folder, and runs the emulated machine with that folder as drives C and D. The folder
 * and the rig last for the whole process, so a target clears or overwrites files and takes a
 * freshly reset rig for each input. A broken expectation prints its text and aborts, which the
 * fuzzer records as a crash.
 */
#include "fuzz/fuzz_support.h"

#include "host/headless/key_list.h"
#include "host/headless/snapshot.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

const std::string& folder() {
    // Never destroyed: the handler that removes the folder at exit runs
    // after the statics made before it are gone.
    static const std::string& path = *new std::string([] {
        // In memory where the host has it: the whole-program targets write
        // their files for every input.
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        // mkdtemp replaces the six X's in place, so t holds the real name afterwards.
        std::string t = (base / "fuzzXXXXXX").string();
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return t;
    }());
    return path;
}

namespace {

std::vector<host::ScriptKey> enter_keys() {
    return std::vector<host::ScriptKey>(4, {host::ScriptKey::Kind::Word, pc::keys::kEnter, {}});
}

pc::MachineConfig config(std::vector<std::string> args) {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.drives['C'] = folder();
    cfg.drives['D'] = folder();
    cfg.args = std::move(args);
    return cfg;
}

} // namespace

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Always returns count parts. The loop stops one short, so the last part keeps any further
// separators: with count 2, "a", "b" and "c" joined by separators give "a" and "b", separator,
// "c". Missing parts are padded as empty spans.
std::vector<std::span<const uint8_t>> split_parts(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::span<const uint8_t>> parts;
    std::string_view rest = as_text(data, size);
    while (parts.size() + 1 < count) {
        const size_t at = rest.find(kSeparator);
        if (at == rest.npos) break;
        parts.emplace_back(reinterpret_cast<const uint8_t*>(rest.data()), at);
        rest.remove_prefix(at + kSeparator.size());
    }
    parts.emplace_back(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    parts.resize(count);
    return parts;
}

void put_file(const std::string& name, std::span<const uint8_t> bytes) {
    std::ofstream out(folder() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a failed late write still shows in the stream state tested
    // next.
    out.close();
    expect(bool(out), "the input file is written");
}

void clear_folder() {
    for (const auto& e : std::filesystem::directory_iterator(folder()))
        std::filesystem::remove_all(e.path());
}

// An empty or unparsable list gives no keys at all, unlike a Setup without keys, for which
// Rig::fresh types four Enters.
std::vector<host::ScriptKey> keys_from_text(std::string_view list) {
    if (list.empty()) return {};
    host::KeyListResult r = host::parse_key_list(list);
    return r.ok ? r.keys : std::vector<host::ScriptKey>{};
}

// The comma expression creates the host before the machine's constructor receives forward_.
Rig::Rig() : m((forward_.host.emplace(), forward_), config({})) {}

// Every call returns the same rig, so a new call replaces the host and resets the machine behind
// earlier references. The new host is in place before the reset.
Rig& Rig::fresh(Setup setup) {
    static Rig rig;
    rig.forward_.host.emplace(setup.keys ? std::move(*setup.keys) : enter_keys());
    rig.forward_.host->set_timeout_ms(setup.timeout_ms);
    rig.m.reset(config(std::move(setup.args)));
    return rig;
}

std::span<const uint8_t> memory(pc::Machine& m) {
    return {m.mem.at(uint32_t(0)), pc::Memory::kSize};
}

void check_final_screen(Rig& rig) {
    expect(rig.host().ended(), "the host saw the program end");
    const std::string txt = host::snapshot_txt(rig.m);
    expect(std::count(txt.begin(), txt.end(), '\n') == 26, "25 lines and the cursor line");
    expect(rig.host().cells().size() == 2000, "2000 cells");
    const pc::CursorInfo c = rig.host().cursor();
    expect(c.col < 80 && c.row < 25, "the cursor is on the screen");
}

} // namespace fuzz
