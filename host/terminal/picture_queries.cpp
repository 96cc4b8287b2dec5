/*
 * Sends queries to a terminal and sorts the bytes that come back into answers and typed keys.
 * ask_terminal writes the queries, then collects input and parses it until the primary device
 * attributes are in or time runs out. Each escape sequence goes through take_reply, which notes
 * what it proves in a PictureReplies and reports how many bytes it used. That length has two
 * special values the callers must keep apart: 0 for a sequence that is no answer, npos for one
 * that is still incomplete.
 */
#include "host/terminal/picture_queries.h"

#include "host/terminal/csi_params.h"
#include "host/terminal/term_limits.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace host {

namespace {

// No answer to these queries is longer.
constexpr size_t kMaxReply = 128;

// Terminals known by their answer to XTVERSION (the start of their name) or
// to the secondary device attributes (their type, from a version on), and
// the colours each has.
struct KnownTerminal {
    std::string_view name;
    int da2_type, da2_version;
    ColourProof colours;
};
constexpr KnownTerminal kKnownTerminals[] = {
    {"XTerm(", 41, 282, {.colours = 256}},
    {"VTE(", 65, 3600, {.direct = true}}, // GNOME Terminal, xfce4-terminal
    {"kitty(", -1, 0, {.direct = true}},
    {"WezTerm ", -1, 0, {.direct = true}},
    {"foot(", -1, 0, {.direct = true}},
    {"mlterm(", 24, 279, {.direct = true}},
    {"contour ", -1, 0, {.direct = true}},
};

// Merging only ever raises a proof, so the answers may come in any order and a weaker one cannot
// undo a stronger.
void add_proof(ColourProof& to, const ColourProof& p) {
    to.direct = to.direct || p.direct;
    to.colours = std::max(to.colours, p.colours);
}

// Two digits make one byte: "524742" becomes "RGB". One bad digit empties the whole result, and an
// odd last digit is dropped.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto nibble = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out += char(hi * 16 + lo);
    }
    return out;
}

// XTGETTCAP's valid answer: NAME[=VALUE];... in hex.
void note_termcap(std::string_view body, ColourProof& proof) {
    while (!body.empty()) {
        // With no semicolon left, min turns npos into the remaining length, so the last entry is
        // taken whole and the loop ends.
        const size_t semi = std::min(body.find(';'), body.size());
        std::string_view entry = body.substr(0, semi);
        body.remove_prefix(std::min(semi + 1, body.size()));
        const size_t eq = std::min(entry.find('='), entry.size());
        const std::string name = from_hex(entry.substr(0, eq));
        if (name == "RGB") proof.direct = true;
        // Without a '=' eq equals the entry's size, and substr(eq + 1) would throw; the size test
        // prevents that.
        if (name == "colors" && eq < entry.size()) {
            const CsiParams n = csi_params(from_hex(entry.substr(eq + 1)));
            if (n.plain(1) && n[0] <= kMaxColours) proof.colours = std::max(proof.colours, n[0]);
        }
    }
}

// The body of a device control string's answer, between ESC P and ST.
void note_dcs(std::string_view body, PictureReplies& r) {
    if (body.starts_with("1$r")) {
        // The rendition set by kColourQueries read back: a terminal without
        // 24-bit colour has changed it to a palette colour or dropped it.
        for (std::string_view rgb : {"2;1;2;3", "2:1:2:3", "2::1:2:3"})
            if (body.find(rgb) != std::string_view::npos) r.colours.direct = true;
    } else if (body.starts_with("1+r")) {
        note_termcap(body.substr(3), r.colours);
    } else if (body.starts_with(">|")) {
        for (const KnownTerminal& t : kKnownTerminals)
            if (body.substr(2).starts_with(t.name)) add_proof(r.colours, t.colours);
    }
}

void note_da2(const CsiParams& n, PictureReplies& r) {
    // An answer of 41;300 meets the "XTerm(" entry, as 300 is at least 282, and raises the proven
    // colours to 256.
    for (const KnownTerminal& t : kKnownTerminals)
        if (t.da2_type == n[0] && n[1] >= t.da2_version) add_proof(r.colours, t.colours);
}

// Length of the sequence at the start of `s` that answers a query, after
// noting the answer; 0 when it answers none, npos when it is cut off.
size_t take_reply(std::string_view s, PictureReplies& r) {
    // A lone ESC may be the first byte of an answer still on its way, so it counts as cut off.
    if (s.size() < 2) return std::string_view::npos;
    if (s[1] == '_') {
        size_t end = s.find("\x1b\\", 2);
        if (end == std::string_view::npos) return end;
        std::string_view body = s.substr(2, end - 2);
        if (!body.starts_with("G")) return 0;
        if (body.find("i=31") != std::string_view::npos && body.ends_with(";OK"))
            r.answers.kitty = true;
        // A kitty graphics answer other than OK is consumed as well, so that it does not end up
        // among the keys; the flag just stays false.
        return end + 2;
    }
    if (s[1] == 'P') {
        const size_t end = s.find("\x1b\\", 2);
        // An unterminated string is waited for only while shorter than kMaxReply; from 128 bytes
        // on it counts as no answer, so it cannot hold back the input behind it.
        if (end == std::string_view::npos) return s.size() < kMaxReply ? end : 0;
        note_dcs(s.substr(2, end - 2), r);
        return end + 2;
    }
    if (s[1] != '[') return 0;
    const CsiScan scan = scan_csi(s, 2, kMaxReply);
    if (scan.status == CsiScan::Status::Cut) return std::string_view::npos;
    if (scan.status != CsiScan::Status::Whole || scan.has_intermediates()) return 0;
    const CsiParams n = csi_params(scan.params(s, 2));
    const char final = s[scan.end];
    // An answer with a number out of range is taken, and counts as none.
    if (final == 'c' && n.numeric && n.marker == '?') {
        // Consumed without setting answered, so ask_terminal goes on waiting.
        if (!n.in_range) return scan.end + 1;
        r.answers.answered = true;
        // Starts at 1 because the first number is the terminal's class, not a feature: ?62;4 names
        // sixel, ?4 alone does not.
        for (int k = 1; k < n.count; ++k)
            if (n[k] == 4) r.answers.sixel = true;
        return scan.end + 1;
    }
    if (final == 'c' && n.numeric && n.marker == '>') {
        if (n.in_range) note_da2(n, r);
        return scan.end + 1;
    }
    if (final == 't' && n.numeric && n.marker == 0 && n.count == 3 && (n[0] == 4 || n[0] == 6)) {
        const bool area = n[0] == 4;
        // The report gives height before width, while the checks take width first: 4;480;640 is an
        // area 640 wide and 480 high. A size that fails its check leaves the fields as they were.
        if (n.in_range && (area ? area_px_sane(n[2], n[1]) : cell_px_sane(n[2], n[1]))) {
            (area ? r.area_h : r.cell_h) = n[1];
            (area ? r.area_w : r.cell_w) = n[2];
        }
        return scan.end + 1;
    }
    // Other sequences, such as those of the arrow keys, are left for the caller to treat as input.
    return 0;
}

} // namespace

size_t take_picture_reply(std::string_view s, PictureReplies& r) {
    // take_reply does not check the first byte itself, so the ESC is made sure of here.
    return s.empty() || s[0] != '\x1b' ? 0 : take_reply(s, r);
}

PictureReplies parse_picture_replies(std::string_view bytes) {
    PictureReplies r;
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes[pos] != '\x1b') {
            r.rest += bytes[pos++];
            continue;
        }
        size_t n = take_reply(bytes.substr(pos), r);
        if (n == std::string_view::npos) {
            // The whole tail is kept unparsed, so a caller can put later bytes behind it and try
            // again.
            r.rest.append(bytes.substr(pos));
            break;
        }
        if (n == 0) {
            // Only the ESC is passed over; scanning resumes at the byte after it, so the rest of a
            // key's sequence follows into rest in order.
            r.rest += bytes[pos++];
            continue;
        }
        pos += n;
    }
    return r;
}

PictureReplies ask_terminal(int fd, int timeout_ms, std::string_view queries) {
    std::string_view q = queries;
    // A write may take only part of the queries, so the loop sends what remains. A failure other
    // than EINTR returns an empty result, with nothing read.
    while (!q.empty()) {
        ssize_t w = ::write(fd, q.data(), q.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return {};
        q.remove_prefix(size_t(w));
    }
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so interrupted calls and answers that trickle in do not lengthen
    // the wait.
    const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string got;
    PictureReplies r;
    for (;;) {
        // Parses everything received from the start into a fresh result, so an answer split
        // between two reads is seen whole and no key enters rest twice.
        r = parse_picture_replies(got);
        if (r.answers.answered) return r;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
        // Less than a full millisecond left rounds down to 0 and ends the wait. The result still
        // carries the answers and keys that did arrive.
        if (left.count() <= 0) return r;
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(p.revents & POLLIN)) return r;
        char buf[512];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return r;
        got.append(buf, size_t(n));
    }
}

int query_timeout_ms() {
    // A variable that is set but empty does not count as a remote login.
    for (const char* name : {"SSH_CONNECTION", "SSH_TTY"})
        if (const char* v = std::getenv(name); v && *v) return kRemoteQueryTimeoutMs;
    return kQueryTimeoutMs;
}

PixelSize terminal_pixel_size(int fd) {
    winsize ws{};
    // A failed call and a size that does not pass the check both come back as {0, 0}.
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || !area_px_sane(ws.ws_xpixel, ws.ws_ypixel)) return {};
    return {ws.ws_xpixel, ws.ws_ypixel};
}

} // namespace host
