#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string t = (std::filesystem::temp_directory_path() / "fuzzXXXXXX").string();
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return t;
    }();
    return path;
}

std::vector<host::ScriptKey> enter_keys() {
    return std::vector<host::ScriptKey>(4, {host::ScriptKey::Kind::Word, pc::keys::kEnter, {}});
}

pc::MachineConfig config() {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.drives['D'] = folder();
    return cfg;
}

} // namespace

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void put_file(const std::string& name, std::span<const uint8_t> bytes) {
    std::ofstream out(folder() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    expect(bool(out), "the input file is written");
}

Rig::Rig() : host(enter_keys()), m(host, config()) {
    host.set_timeout_ms(10 * 60 * 1000);
}

std::span<const uint8_t> memory(pc::Machine& m) {
    return {m.mem.at(uint32_t(0)), pc::Memory::kSize};
}

} // namespace fuzz
