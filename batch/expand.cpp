/*
 * Replaces the percent words in one pass from left to right. What is inserted is not looked at
 * again, so a percent sign inside a value stays as it is.
 */
#include "batch/expand.h"

namespace batch {

std::string batch_expand(std::string_view line, const std::vector<std::string>& params,
                         const BatchEnvironment& env, size_t limit) {
    std::string out;
    // out never grows past limit, so the subtraction cannot wrap below zero.
    auto put = [&](std::string_view s) { out.append(s.substr(0, limit - out.size())); };
    for (size_t i = 0; i < line.size() && out.size() < limit; ++i) {
        char c = line[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 >= line.size()) break;
        char d = line[i + 1];
        if (d == '%') {
            out += '%';
            ++i;
        } else if (d >= '0' && d <= '9') {
            size_t n = size_t(d - '0');
            if (n < params.size()) put(params[n]);
            // Just one digit belongs to the parameter: %12 is parameter 1 followed by the
            // character 2.
            ++i;
        } else {
            size_t close = line.find('%', i + 1);
            if (close == std::string_view::npos) continue; // a lone % goes
            if (const std::string* v = env.get(line.substr(i + 1, close - i - 1))) put(*v);
            i = close;
        }
    }
    return out;
}

} // namespace batch
