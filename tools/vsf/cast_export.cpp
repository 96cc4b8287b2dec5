/*
 * Turns the frames of a played film into an asciicast in memory. Each frame is compared with the
 * screen shown before it, the changed runs and the cursor become terminal output, and that text
 * becomes one timed JSON event. The header line is written on construction, and end() must come
 * last, as only it writes the file and sets the error.
 */
#include "tools/vsf/cast_export.h"

#include "host/output_file.h"
#include "host/screen_image.h"
#include "host/terminal/screen_diff.h"
#include "host/terminal/screen_writer.h"
#include "tools/vsf/json_value.h"

#include <cstdio>
#include <sstream>

namespace vsf {

namespace {

// What a cast player takes: 24-bit colour and UTF-8, as xterm does.
host::TermCaps caps() {
    host::TermCaps c;
    c.colours = host::ColourDepth::Direct;
    return c;
}

// Kept from frame to frame: `shown` is what the next screen is compared with, and the writer goes
// on from its earlier output.
struct CastState {
    std::ostringstream out;
    host::ShownScreen shown{80, 25};
    host::ScreenWriter writer{caps(), 80};

    void event(uint64_t t_us, const std::string& data) {
        char t[32];
        // Six decimals keep every microsecond: 1500000 becomes 1.500000.
        std::snprintf(t, sizeof t, "%.6f", double(t_us) / 1e6);
        out << '[' << t << ", \"o\", " << json_quote(data) << "]\n";
    }
};

class CastExport : public FrameSink {
  public:
    explicit CastExport(const ExportTarget& t);
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override;

  private:
    CastState s_;
    std::string path_, error_;
};

CastExport::CastExport(const ExportTarget& t) : path_(t.out) {
    s_.out << "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": " << json_quote(t.title)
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
    // A frame that changes neither cells nor cursor adds no event; the next event's time covers
    // the gap.
    if (!data.empty()) s_.event(t_us, data);
}

// The cast is written whole once the film has ended (host::OutputFile).
void CastExport::end(uint64_t t_us) {
    s_.event(t_us, "");
    error_ = host::write_output_file(path_, s_.out.str());
}

std::string CastExport::error() const {
    return error_;
}

} // namespace

std::unique_ptr<FrameSink> cast_export(const ExportTarget& t) {
    return std::make_unique<CastExport>(t);
}

} // namespace vsf
