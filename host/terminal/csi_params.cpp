/*
 * Reads a control sequence in two steps: scan_csi finds where it ends, and csi_params turns the
 * parameter bytes into numbers. Odd input stops neither with an error: the scan reports a status,
 * and the parser clears a flag and reads on.
 */
#include "host/terminal/csi_params.h"

#include <algorithm>

namespace host {

namespace {

bool is_param(uint8_t b) {
    return b >= 0x30 && b <= 0x3F;
}
bool is_intermediate(uint8_t b) {
    return b >= 0x20 && b <= 0x2F;
}

} // namespace

CsiParams csi_params(std::string_view params) {
    CsiParams p;
    if (!params.empty() && params[0] >= '<' && params[0] <= '?') {
        p.marker = params[0];
        params.remove_prefix(1);
    }
    // Separators add to this one, so empty text is a single 0 and "5;" is 5 and 0.
    p.count = 1;
    int* n = &p.numbers[0];
    int beyond = 0; // numbers past the last one kept
    for (char c : params) {
        if (c == ';') {
            if (p.count == kMaxCsiParams) {
                p.in_range = false;
                n = &beyond;
                continue;
            }
            n = &p.numbers[size_t(p.count++)];
        } else if (c >= '0' && c <= '9') {
            // Checking before multiplying keeps the int from overflowing: the largest value
            // reached is 65535 * 10 + 9 = 655359.
            if (*n > kMaxCsiNumber) continue;
            *n = *n * 10 + (c - '0');
            if (*n > kMaxCsiNumber) p.in_range = false;
        } else {
            p.numeric = false;
        }
    }
    return p;
}

CsiScan scan_csi(std::string_view in, size_t from, size_t max_length, bool dollar_ends) {
    const size_t end = std::min(in.size(), max_length);
    size_t i = from;
    while (i < end && is_param(uint8_t(in[i]))) ++i;
    const size_t params_end = i;
    if (!(dollar_ends && i < end && in[i] == '$'))
        while (i < end && is_intermediate(uint8_t(in[i]))) ++i;
    using S = CsiScan::Status;
    // Tested before Cut, so input that ends exactly at the limit is not left waiting for more.
    if (i >= max_length) return {S::TooLong, params_end, i};
    if (i >= in.size()) return {S::Cut, params_end, i};
    const uint8_t b = uint8_t(in[i]);
    const bool final = csi_final_byte(b) || (dollar_ends && b == '$' && i == params_end);
    return {final ? S::Whole : S::Broken, params_end, i};
}

} // namespace host
