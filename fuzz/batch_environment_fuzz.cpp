// SET after SET on the batch environment, each line of the input one SET
// (NAME=value, an empty value removes) or, after a '%', a line to expand:
// the block never holds more than DOS allowed, a SET that does not fit
// changes nothing, and no expansion outgrows the line buffer.
#include "batch/environment.h"
#include "batch/expand.h"
#include "fuzz/fuzz_support.h"
#include "pc/cp437.h"

#include <algorithm>

namespace {

size_t block_size(const batch::BatchEnvironment& env) {
    size_t n = 1;
    for (const auto& [name, value] : env.entries()) n += name.size() + 1 + value.size() + 1;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = fuzz::as_text(data, size);
    batch::BatchEnvironment env;
    const std::vector<std::string> params = {"T.BAT", "%A%", std::string(200, 'p')};
    // A short input goes a long way: each line runs up to this many times.
    const size_t repeat = input.empty() ? 1 : size_t(uint8_t(input[0]) % 8) + 1;
    while (!input.empty()) {
        size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        for (size_t r = 0; r < repeat; ++r) {
            if (!line.empty() && line[0] == '%') {
                std::string out = batch::batch_expand(line, params, env);
                fuzz::expect(out.size() <= batch::BATCH_LINE_MAX, "the expanded line fits");
                continue;
            }
            // What SET would set: the line expanded, as the interpreter has it.
            std::string set = batch::batch_expand(line, params, env);
            size_t eq = set.find('=');
            if (eq == 0 || eq == std::string::npos) continue;
            auto before = env.entries();
            size_t size_before = env.size();
            std::string value = set.substr(eq + 1);
            bool ok = env.set(set.substr(0, eq), value);
            fuzz::expect(env.size() == block_size(env), "the size is what the block holds");
            fuzz::expect(env.size() <= batch::BATCH_ENVIRONMENT_MAX,
                         "the block holds at most 32768");
            if (!ok) {
                fuzz::expect(env.entries() == before && env.size() == size_before,
                             "a SET that does not fit changes nothing");
                const std::string* old = env.get(set.substr(0, eq));
                size_t old_entry = old ? eq + 1 + old->size() + 1 : 0;
                fuzz::expect(!value.empty() && size_before - old_entry + eq + 1 + value.size() + 1 >
                                                   batch::BATCH_ENVIRONMENT_MAX,
                             "a SET is refused only when it does not fit");
                continue;
            }
            const std::string* got = env.get(set.substr(0, eq));
            if (value.empty()) {
                fuzz::expect(!got, "an empty value removes the name");
            } else {
                fuzz::expect(got && *got == value, "a name reads back what was set");
            }
        }
    }
    // Names are upper case and stand once.
    const auto& e = env.entries();
    for (size_t i = 0; i < e.size(); ++i) {
        fuzz::expect(e[i].first == pc::cp437_upper_ascii_letters(e[i].first),
                     "names are upper case");
        for (size_t j = i + 1; j < e.size(); ++j)
            fuzz::expect(e[i].first != e[j].first, "a name stands once");
    }
    return 0;
}
