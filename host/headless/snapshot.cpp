/*
 * Saves what the machine's screen shows to a file, in the format picked by the path's ending. The
 * text, cell and terminal formats are each built as one string and handed to write_output_file; a
 * picture is drawn into a frame by render_screen and encoded by write_png. Both routes go through
 * an OutputFile, and failures come back as an error text, empty on success.
 */
#include "host/headless/snapshot.h"

#include "host/message_name.h"
#include "host/output_file.h"
#include "host/screen_image.h"
#include "host/terminal/terminal_snapshot.h"
#include "pc/cp437.h"
#include "pc/vga.h"
#include "pc/video.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

std::string cursor_line(const TextScreen& s) {
    return "cursor " + std::to_string(s.cursor_col) + " " + std::to_string(s.cursor_row) + "\n";
}

// The length test comes first because s.size() - n would wrap around for a path shorter than the
// tail. Bytes are compared exactly, so ".PNG" does not match ".png".
bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string cannot_write(const std::string& path, const std::string& why) {
    return "cannot write " + message_name(path) + ": " + why;
}

} // namespace

std::vector<std::string> snapshot_lines(pc::Machine& m) {
    const TextScreen s = text_screen(m);
    std::vector<std::string> lines;
    for (int row = 0; row < s.rows; ++row) {
        std::string line;
        for (int col = 0; col < s.cols; ++col) {
            // Each cell takes two bytes, character then attribute: on 80 columns, row 1, column 2
            // is at (80 + 2) * 2 = 164, with its attribute at 165.
            line += pc::cp437_to_utf8(s.cells[size_t(row * s.cols + col) * 2]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string snapshot_txt(pc::Machine& m) {
    std::string out;
    for (const auto& line : snapshot_lines(m)) out += line + "\n";
    return out + cursor_line(text_screen(m));
}

std::string snapshot_cells(pc::Machine& m) {
    const TextScreen s = text_screen(m);
    std::string out;
    char buf[8];
    for (int row = 0; row < s.rows; ++row) {
        for (int col = 0; col < s.cols; ++col) {
            size_t i = size_t(row * s.cols + col) * 2;
            // The blank precedes each cell but a row's first, so no line ends in one. "A" with
            // attribute 07 gives "4107"; the longest piece, five characters and the closing zero,
            // fits buf.
            std::snprintf(buf, sizeof buf, col ? " %02X%02X" : "%02X%02X", s.cells[i],
                          s.cells[i + 1]);
            out += buf;
        }
        out += "\n";
    }
    return out + cursor_line(s);
}

// Must list the same endings as the branches of write_snapshot.
bool snapshot_format_known(const std::string& path) {
    return ends_with(path, ".txt") || ends_with(path, ".cells") || ends_with(path, ".png") ||
           ends_with(path, ".ans");
}

std::string write_snapshot(pc::Machine& m, const std::string& path) {
    if (ends_with(path, ".txt")) return write_output_file(path, snapshot_txt(m));
    if (ends_with(path, ".cells")) return write_output_file(path, snapshot_cells(m));
    if (ends_with(path, ".ans")) return write_output_file(path, terminal_repaint(m, {80, 25}));
    if (ends_with(path, ".png")) {
        pc::Frame frame;
        if (!render_screen(m, frame))
            return cannot_write(path, "video mode " + std::to_string(m.video.mode()) +
                                          " cannot be drawn");
        return write_png(frame, path);
    }
    return cannot_write(path, "unknown snapshot format (use .txt, .cells, .png or .ans)");
}

std::string write_png(const pc::Frame& frame, const std::string& path) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgb.size() != size_t(frame.width) * size_t(frame.height))
        return cannot_write(path, "empty picture");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(frame.rgb.size() * 3);
    for (size_t i = 0; i < frame.rgb.size(); ++i) {
        // A pixel is packed as red, green, blue from bit 23 down: 0xAA5500 becomes the bytes AA,
        // 55, 00.
        rgb[i * 3] = uint8_t(frame.rgb[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(frame.rgb[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(frame.rgb[i]);
    }
    OutputFile out(path);
    if (!out.open()) return out.error();
    if (!png_image_write_to_stdio(&image, out.stream(), 0, rgb.data(), 0, nullptr)) {
        // Saved at once, since the calls that follow may change errno.
        const int err = errno;
        out.fail(std::ferror(out.stream()) ? std::strerror(err)
                 : image.message[0]        ? image.message
                                           : "libpng failed");
        png_image_free(&image);
        return out.error();
    }
    return out.commit();
}

} // namespace host
