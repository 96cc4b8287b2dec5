#pragma once
#include "host/headless/headless_host.h"
#include "pc/machine.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What the fuzz targets share: a broken invariant is a crash, so that
// libFuzzer keeps the input and a replay run fails; a folder of the process's
// own mounted as drive D:; a fresh machine for every input.
namespace fuzz {

void expect(bool ok, const char* what);

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Puts the bytes into the host file `name` (lower case) of D:'s folder.
void put_file(const std::string& name, std::span<const uint8_t> bytes);

// A headless machine with D: mounted. A program that waits for a key gets
// Enter, and every run ends after ten minutes of virtual time.
struct Rig {
    host::HeadlessHost host;
    pc::Machine m;
    Rig();
};

// Every byte of PC memory.
std::span<const uint8_t> memory(pc::Machine& m);

} // namespace fuzz
