#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

// Control sequences from the terminal, ESC [ ... final (and ESC O ... for
// keys): where one ends and what numbers it carries. Keys and the
// terminal's answers are read by the same parser.

constexpr int kMaxCsiNumber = 65535;
constexpr int kMaxCsiParams = 16;

// The parameter bytes as numbers.
struct CsiParams {
    char marker = 0; // a private marker before the numbers ('?', '>', '<', '='), 0 none
    int count = 0;   // numbers given, an empty one counting as 0
    std::array<int, kMaxCsiParams> numbers{};
    bool numeric = true;  // nothing but digits and ';' after the marker
    bool in_range = true; // at most kMaxCsiParams numbers, each at most kMaxCsiNumber

    // The number at `i`, 0 where not given.
    int operator[](int i) const { return i >= 0 && i < count ? numbers[size_t(i)] : 0; }
    // Numeric, in range, without a marker and with at most `most` numbers.
    bool plain(int most) const { return numeric && in_range && count <= most && marker == 0; }
};

CsiParams csi_params(std::string_view params);

inline bool csi_final_byte(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

// Where the sequence starting at `in` ends. Parameter bytes from `from` on,
// then intermediates, then the final byte.
struct CsiScan {
    enum class Status {
        Whole,   // `end` is the final byte
        Cut,     // the input ends first: more may follow
        TooLong, // `max_length` bytes without a final byte; `end` is there
        Broken,  // a byte that belongs in no sequence is at `end`
    };
    Status status;
    size_t params_end; // past the parameter bytes
    size_t end;
    std::string_view params(std::string_view in, size_t from) const {
        return in.substr(from, params_end - from);
    }
    bool has_intermediates() const { return status == Status::Whole && params_end != end; }
};

// `dollar_ends`: a '$' straight after the parameters is a final byte
// (rxvt's shifted keys), not an intermediate. Scanning stops at
// `max_length` whatever has been read so far, so that where a read cuts a
// long sequence changes nothing.
CsiScan scan_csi(std::string_view in, size_t from, size_t max_length, bool dollar_ends = false);

} // namespace host
