// pcrun's command line over arbitrary words (the input cut at NUL bytes).
// A command line is taken or refused with a reason, never both; what is
// taken names a program pcrun has and keeps every number within its range.
#include "apps/common/programs.h"
#include "apps/pcrun/options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string_view rest = fuzz::as_text(data, size);
    for (;;) {
        const size_t nul = rest.find('\0');
        args.emplace_back(rest.substr(0, nul));
        if (nul == rest.npos) break;
        rest.remove_prefix(nul + 1);
    }
    for (const std::string& a : args) {
        const auto t = pcrun::parse_time_of_day(a);
        fuzz::expect(!t || *t < 0x1800B0, "a time of day within the day");
    }
    const pcrun::OptionsResult r = pcrun::parse_options(args);
    fuzz::expect(r.ok == r.error.empty(), "taken, or refused with a reason");
    if (!r.ok) return 0;
    const pcrun::Options& o = r.options;
    if (o.help) return 0;
    fuzz::expect(apps::find_program(o.program) != nullptr, "the program is one of pcrun's");
    fuzz::expect(o.config.floppies >= 0 && o.config.floppies <= 4, "0 to 4 floppy drives");
    fuzz::expect(o.config.memory_kb <= 640, "at most 640 KB");
    fuzz::expect(o.config.start_ticks && *o.config.start_ticks < 0x1800B0,
                 "the start within the day");
    for (const auto& s : o.snapshots) fuzz::expect(!s.path.empty(), "a snapshot has a file");
    return 0;
}
