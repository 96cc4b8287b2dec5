#pragma once
#include "host/headless/key_list.h"
#include "pc/machine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pcrun {

struct SnapshotRequest {
    std::optional<uint64_t> at_ms; // unset: at the end of the run
    std::string path;
};

struct Options {
    bool help = false;
    std::vector<host::ScriptKey> keys;
    std::vector<SnapshotRequest> snapshots;
    std::optional<uint64_t> timeout_ms;
    std::string beeps_path;
    std::string video_path;
    pc::MachineConfig config; // args: the program's words
    std::string program;
};

struct OptionsResult {
    bool ok = false;
    Options options;
    std::string error;
};

// The command line after the program name: options, then (after "--" or
// at the first word that is no option) the program and its words.
OptionsResult parse_options(const std::vector<std::string>& args);

// "HH:MM:SS" or "HH:MM:SS.cc" as BIOS ticks since midnight: the first tick
// at which DOS reports that time or later.
std::optional<uint32_t> parse_time_of_day(std::string_view s);

extern const char kUsage[];

} // namespace pcrun
