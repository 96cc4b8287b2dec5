#include "host/terminal/picture_queries.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace host {

const char kPictureQueries[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
                               "\x1b[14t"
                               "\x1b[16t"
                               "\x1b[c";

namespace {

std::vector<int> numbers(std::string_view params) {
    std::vector<int> out{0};
    for (char ch : params) {
        if (ch == ';') {
            out.push_back(0);
        } else if (ch >= '0' && ch <= '9' && out.back() < 100000) {
            out.back() = out.back() * 10 + (ch - '0');
        }
    }
    return out;
}

// Length of the sequence at the start of `s` that answers a query, after
// noting the answer; 0 when it answers none, npos when it is cut off.
size_t take_reply(std::string_view s, PictureReplies& r) {
    if (s.size() < 2) return std::string_view::npos;
    if (s[1] == '_') {
        size_t end = s.find("\x1b\\", 2);
        if (end == std::string_view::npos) return end;
        std::string_view body = s.substr(2, end - 2);
        if (!body.starts_with("G")) return 0;
        if (body.find("i=31") != std::string_view::npos && body.ends_with(";OK"))
            r.answers.kitty = true;
        return end + 2;
    }
    if (s[1] != '[') return 0;
    size_t i = 2;
    bool private_mark = i < s.size() && s[i] == '?';
    if (private_mark) ++i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i >= s.size()) return std::string_view::npos;
    std::string_view params = s.substr(private_mark ? 3 : 2, i - (private_mark ? 3 : 2));
    std::vector<int> n = numbers(params);
    if (private_mark && s[i] == 'c') {
        r.answers.answered = true;
        for (size_t k = 1; k < n.size(); ++k)
            if (n[k] == 4) r.answers.sixel = true;
        return i + 1;
    }
    if (!private_mark && s[i] == 't' && n.size() == 3 && (n[0] == 4 || n[0] == 6)) {
        (n[0] == 4 ? r.area_h : r.cell_h) = n[1];
        (n[0] == 4 ? r.area_w : r.cell_w) = n[2];
        return i + 1;
    }
    return 0;
}

} // namespace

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
            r.rest.append(bytes.substr(pos));
            break;
        }
        if (n == 0) {
            r.rest += bytes[pos++];
            continue;
        }
        pos += n;
    }
    return r;
}

PictureReplies ask_picture_terminal(int fd, int timeout_ms) {
    std::string_view q = kPictureQueries;
    while (!q.empty()) {
        ssize_t w = ::write(fd, q.data(), q.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return {};
        q.remove_prefix(size_t(w));
    }
    using Clock = std::chrono::steady_clock;
    const auto give_up = Clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string got;
    PictureReplies r;
    for (;;) {
        r = parse_picture_replies(got);
        if (r.answers.answered) return r;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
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

PixelSize terminal_pixel_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_xpixel, ws.ws_ypixel};
}

} // namespace host
