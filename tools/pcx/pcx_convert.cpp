/*
 * Makes a PCX file for the slideshow from a PNG. convert_file reads the picture, settles on a
 * screen format and hands both to convert, which has quantise reduce the colours, packs the result
 * with pcx_file and measures the bytes against the slideshow's limit. A failure in convert travels
 * back as text in Converted::error, which convert_file turns into a message and an exit code. The
 * output file is written last, once the picture has passed these checks.
 */
#include "tools/pcx/pcx_convert.h"

#include "host/message_name.h"
#include "pc/host_file.h"
#include "slideshow/fastpcx.h"
#include "tools/pcx/pcx_writer.h"
#include "tools/pcx/quantiser.h"

namespace pcx {

namespace {

// The rows stand in the order of the Target enumerators, because target_info indexes the table
// with the enumerator's value.
constexpr TargetInfo kTargets[] = {
    {Target::Vga256, "--vga256", "VGA 320x200x256", 320, 200, 256},
    {Target::Vga16, "--vga16", "VGA 640x480x16", 640, 480, 16},
    {Target::Ega16, "--ega16", "EGA 640x350x16", 640, 350, 16},
};

template <size_t N> void fill_palette(std::array<uint8_t, N>& pal, const std::vector<uint32_t>& c) {
    pal.fill(0);
    // The bound drops colours that do not fit: with N = 48, k = 15 fills bytes 45 to 47 and k = 16
    // would need byte 50. Entries without a colour stay black.
    for (size_t k = 0; k < c.size() && 3 * k + 2 < N; ++k) {
        pal[3 * k] = uint8_t(c[k] >> 16);
        pal[3 * k + 1] = uint8_t(c[k] >> 8);
        pal[3 * k + 2] = uint8_t(c[k]);
    }
}

} // namespace

const TargetInfo& target_info(Target t) {
    return kTargets[int(t)];
}

std::optional<Target> target_for_option(std::string_view option) {
    for (const auto& t : kTargets)
        if (option == t.option) return t.target;
    return std::nullopt;
}

std::optional<Target> target_for_size(int width, int height) {
    // No two rows share a size, so the order of the search does not matter.
    for (const auto& t : kTargets)
        if (t.width == width && t.height == height) return t.target;
    return std::nullopt;
}

namespace {

// A 16-colour target needs at most 16 colours in `q`, since write_16 keeps just the low four bits
// of a colour number.
std::vector<uint8_t> pcx_file(const Quantised& q, Target t) {
    if (t == Target::Vga256) {
        Palette256 pal;
        fill_palette(pal, q.colours);
        return write_256(q.image, pal);
    }
    Palette16 pal;
    fill_palette(pal, q.colours);
    return write_16(q.image, pal);
}

} // namespace

Converted convert(const RgbImage& img, Target t, bool dither) {
    const TargetInfo& info = target_info(t);
    Converted c;
    if (img.width != info.width || img.height != info.height) {
        c.error = "the picture is " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                  ", " + info.name + " needs " + std::to_string(info.width) + "x" +
                  std::to_string(info.height) + " (pictures are not scaled)";
        return c;
    }
    QuantiseOptions o{info.colours, t == Target::Ega16};
    if (dither) {
        o.dither = Dither::Serpentine;
        o.palette = PaletteFrom::Imagequant;
    }
    Quantised q = quantise(img, o);
    std::vector<uint8_t> file = pcx_file(q, t);
    // Dithering breaks up runs of equal bytes, which the run-length coding depends on, so the same
    // picture may fit without it. The size needed is kept for the report before `file` is
    // replaced.
    if (o.dither != Dither::None && data_region(file) > size_t(slideshow::NMAXDATA)) {
        c.dithered_data = data_region(file);
        o.dither = Dither::None;
        q = quantise(img, o);
        file = pcx_file(q, t);
    }
    c.source_colours = q.source_colours;
    // Taken after the possible second pass, so the count belongs to the picture that is written.
    c.colours = q.colours.size();
    // Tests whichever version is left, dithered or not; on failure c.file stays empty.
    if (data_region(file) > size_t(slideshow::NMAXDATA)) {
        c.error = "the picture needs " + std::to_string(data_region(file)) +
                  " bytes of image data, diaschau holds at most " +
                  std::to_string(slideshow::NMAXDATA) +
                  " (fewer details or larger plain areas help)";
        return c;
    }
    c.file = std::move(file);
    return c;
}

// Returns 2 when a file cannot be read or written and 1 when the picture itself does not suit.
int convert_file(const std::string& in, const std::string& out_path, std::optional<Target> t,
                 bool dither, std::ostream& out, std::ostream& err) {
    if (const char* special = pc::special_file(in)) {
        err << "pcxmake: cannot read " << host::message_name(in) << ": it is " << special
            << ", not a file\n";
        return 2;
    }
    std::string error;
    bool unreadable = false;
    auto img = read_png(in, error, unreadable);
    if (!img && unreadable) {
        err << "pcxmake: cannot read " << host::message_name(in) << ": " << error << "\n";
        return 2;
    }
    if (!img) {
        err << "pcxmake: " << host::message_name(in) << ": " << error << "\n";
        return 1;
    }
    // A format given by option is kept even if the size differs; convert then refuses it with both
    // sizes in the message.
    if (!t) t = target_for_size(img->width, img->height);
    if (!t) {
        err << "pcxmake: " << host::message_name(in) << " is " << img->width << "x" << img->height
            << "; diaschau shows 320x200 (--vga256), 640x480 (--vga16) or 640x350 (--ega16) "
               "pictures, and pictures are not scaled\n";
        return 1;
    }
    Converted c = convert(*img, *t, dither);
    if (!c.error.empty()) {
        err << "pcxmake: " << host::message_name(in) << ": " << c.error << "\n";
        return 1;
    }
    if (const std::string e = write_file(out_path, c.file); !e.empty()) {
        err << "pcxmake: " << e << "\n";
        return 2;
    }
    out << host::message_name(out_path) << ": " << target_info(*t).name << ", " << c.colours
        << " colours";
    // The two counts are equal when the picture kept its own colours, and then nothing was chosen.
    if (c.source_colours > c.colours) out << " chosen from " << c.source_colours;
    out << ", " << data_region(c.file) << " bytes of image data";
    if (c.dithered_data)
        out << "; not dithered: dithered it needed " << c.dithered_data
            << " bytes, more than diaschau holds";
    out << "\n";
    return 0;
}

} // namespace pcx
