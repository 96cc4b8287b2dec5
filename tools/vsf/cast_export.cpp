/*
 * Turns the frames of a film into the lines of an asciicast. The header is written on
 * construction; each frame is then compared with the screen shown last, and the changed runs and
 * the cursor become terminal output in one event. Since each event builds on the one before,
 * frames must arrive in playing order.
 */
#include "tools/vsf/cast_export.h"

#include "host/screen_image.h"
#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "tools/vsf/json_value.h"

#include <cstdio>

namespace vsf {

namespace {

// What a cast player takes: 24-bit colour and UTF-8, as xterm does.
host::TermCaps caps() {
    host::TermCaps c;
    c.colours = host::ColourDepth::Direct;
    return c;
}

// `shown` and `writer` last from frame to frame, as the differences depend on them. The stream is
// held by reference and must outlive the sink.
struct CastState {
    std::ostream& out;
    host::ShownScreen shown{80, 25};
    host::ScreenWriter writer{caps(), 80};
    CastState(std::ostream& o) : out(o) {}

    // Microseconds become seconds with six decimals: 1500000 is written as 1.500000.
    void event(uint64_t t_us, const std::string& data) {
        char t[32];
        std::snprintf(t, sizeof t, "%.6f", double(t_us) / 1e6);
        out << '[' << t << ", \"o\", " << json_quote(data) << "]\n";
    }
};

class CastExport : public FrameSink {
  public:
    CastExport(std::ostream& out, const std::string& title);
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override;

  private:
    CastState s_;
};

CastExport::CastExport(std::ostream& out, const std::string& title) : s_(out) {
    out << "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": " << json_quote(title)
        << ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
}

void CastExport::frame(uint64_t t_us, pc::Machine& m) {
    const host::TextScreen s = host::text_screen(m);
    std::string data;
    const auto runs = s_.shown.update(s.cells, s.cols, s.rows);
    s_.writer.draw(data, s.cells, runs, s.mono);
    s_.writer.cursor(
        data, host::term_cursor(s.cursor_col, s.cursor_row, s.cursor_start, s.cursor_end, s.mono),
        s.cols, s.rows);
    // A frame that changes neither cells nor cursor gives no data and adds no line.
    if (!data.empty()) s_.event(t_us, data);
}

void CastExport::end(uint64_t t_us) {
    s_.event(t_us, "");
    // Flushing brings out a late write failure, so that error() can report it after the end.
    s_.out.flush();
}

std::string CastExport::error() const {
    return s_.out ? std::string() : "cannot write the cast";
}

} // namespace

std::unique_ptr<FrameSink> cast_export(std::ostream& out, std::string title) {
    return std::make_unique<CastExport>(out, title);
}

} // namespace vsf
