// vsf rec, import and export as their users run them, against pcrun, pyte
// and asciinema.
#include "host/screen_image.h"
#include "player/core/film_format.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/tools/vsf/vsf_test_util.h"

namespace {

using vsf_test::read_bytes;
using vsf_test::run_vsf;

using vsf_test::bin;
using vsf_test::run;
using vsf_test::tmp;
using vsf_test::write_text;

std::string read_text(const std::string& path) {
    const auto b = read_bytes(path);
    return {b.begin(), b.end()};
}

// A newline at the end of the text adds no empty line after it, and empty lines inside are kept,
// so an index into the result is the line's number from 0.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The screen pyte shows at the end of a cast (or of raw output): 25 lines,
// the cursor line, then each row's colours. A hidden cursor has no place
// a writer must keep up to date: then the place pcrun gives is taken.
std::vector<std::string> pyte_screen(const std::string& args,
                                     const std::vector<std::string>& pcrun = {}) {
    const std::string out = tmp("pyte.txt");
    // An EXPECT, since gtest's ASSERT macros can return only from void functions. After a failure
    // the caller still gets whatever lines were written.
    EXPECT_EQ(run(std::string(PYTE_PYTHON) + " " + VSF_TESTS + "/cast_screen.py " + args, out), 0)
        << read_text(out);
    std::vector<std::string> screen = lines_of(read_text(out));
    if (screen.size() > 25 && pcrun.size() > 25 && screen[25] == "cursor hidden")
        screen[25] = pcrun[25];
    return screen;
}

// What pcrun's vsplay shows at `ms` (text, cursor, and the colours as the
// VGA shows them, in pyte's form).
std::vector<std::string> pcrun_screen(const std::string& film, uint64_t ms,
                                      const std::string& keys = "") {
    const std::string txt = tmp("pc.txt"), cells = tmp("pc.cells"), out = tmp("pcrun.out");
    // The film's path must have a folder in it: the command changes there and gives vsplay the
    // bare name.
    const std::string dir = film.substr(0, film.rfind('/'));
    const std::string name = film.substr(film.rfind('/') + 1);
    // Both snapshots are of the same moment: the .txt one gives the text and the cursor line, the
    // .cells one the attributes from which the colours are worked out below.
    const std::string cmd = "cd " + dir + " && " + bin("pcrun") +
                            (keys.empty() ? "" : " --keys " + keys) + " --snapshot " +
                            std::to_string(ms) + ":" + txt + " --snapshot " + std::to_string(ms) +
                            ":" + cells + " -- vsplay " + name;
    EXPECT_EQ(run(cmd, out), 0) << cmd << "\n" << read_text(out);
    std::vector<std::string> screen = lines_of(read_text(txt));
    const std::vector<std::string> rows = lines_of(read_text(cells));
    // The last line of the cells file is left out; the cursor line has already come from the text
    // snapshot. Adding 1 to r, not taking 1 from the size, keeps an empty file from wrapping
    // round.
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        std::string line;
        // A cell takes five characters: two before the attribute, the attribute's two hex digits
        // and a separator, which the row's last cell may lack.
        for (size_t i = 0; i + 4 <= rows[r].size(); i += 5) {
            const uint8_t attr = uint8_t(std::stoi(rows[r].substr(i + 2, 2), nullptr, 16));
            char cell[16];
            // The low four bits pick the foreground and the next three the background; bit 7 is
            // dropped. Attribute 1E gives colours 14 and 1, and 9E gives the same two.
            std::snprintf(cell, sizeof cell, "%06x/%06x", host::kTextColours[attr & 15],
                          host::kTextColours[attr >> 4 & 7]);
            line += (line.empty() ? "" : " ") + std::string(cell);
        }
        screen.push_back(line);
    }
    return screen;
}

// The time of a cast's last event, in milliseconds.
uint64_t cast_end_ms(const std::string& cast) {
    const std::vector<std::string> lines = lines_of(read_text(cast));
    // The line's opening bracket is skipped and stod stops at the comma after the number, so a
    // last event at 12.5 gives 12500. The cast must have at least one line.
    return uint64_t(std::stod(lines.back().substr(1)) * 1000);
}

// Schedule time of the first pause point, or of the end, forward.
uint64_t film_ms_until_pause(const std::vector<uint8_t>& film) {
    uint64_t ms = 0;
    // A step is the record's length plus its framing, with no check that the length is right, so
    // the film must be sound. The bound keeps both bytes of the delay, at p + 3 and p + 4, inside
    // the film.
    for (size_t p = 0; p + 4 < film.size(); p += film_read16(&film[p]) + FILM_FRAMING)
        if (film[p + 2] == REC_PLAIN_DELAY) {
            const uint16_t d = film_read16(&film[p + 3]);
            // A delay of 0 is the pause point. Others count in units of 64 ms, so a delay of 8
            // adds 512.
            if (d == 0) break;
            ms += d * 64u;
        }
    return ms;
}

// The tests rely on this path having a folder in it and on the file being named DEMO.VSF.
const std::string kDemo = DEMO_FILM;

TEST(FilmExport, CastPlaysToTheScreenThePlayerShows) {
    const std::string cast = tmp("demo.cast");
    ASSERT_EQ(run_vsf("export " + kDemo + " " + cast).code, 0);
    // The player is held at the pause point as long as the export holds it.
    const uint64_t pause = film_ms_until_pause(read_bytes(kDemo));
    // The export's hold is 64 * 32 = 2048 ms, so with a pause point at 10000 ms Space is pressed
    // at 12048.
    const std::string space = "Space@" + std::to_string(pause + 64 * 32);
    const uint64_t end = cast_end_ms(cast);
    // The player is caught 500 ms before the cast's last event but compared with pyte's screen
    // after the whole cast, so the picture must stand still in that last half second.
    const std::vector<std::string> player = pcrun_screen(kDemo, end - 500, space);
    // 25 rows of text, the cursor line and 25 rows of colours. Without this check, two runs that
    // both gave nothing would compare as equal.
    ASSERT_EQ(player.size(), 51u);
    EXPECT_EQ(pyte_screen(cast, player), player);

    // asciinema's player sends the terminal what pyte then shows the same way.
    const std::string played = tmp("played.out");
    // What asciinema writes is caught in a file at ten times the speed; only the screen it ends on
    // matters here.
    ASSERT_EQ(run("asciinema play -s 10 " + cast + " </dev/null", played), 0);
    EXPECT_EQ(pyte_screen("--raw " + played, player), player);
}

TEST(FilmExport, TheCastsTitleIsTheFilmsNameUnlessGiven) {
    const std::string cast = tmp("titled.cast");
    // Opens the cast anew at each call, so it sees the header of the latest export.
    auto header = [&] {
        std::ifstream in(cast);
        std::string line;
        std::getline(in, line);
        return line;
    };
    ASSERT_EQ(run_vsf("export " + kDemo + " " + cast).code, 0);
    EXPECT_NE(header().find("\"title\": \"DEMO.VSF\""), std::string::npos) << header();
    // The single quotes are for the shell. The double quotes inside them reach vsf and must come
    // out escaped in the header's JSON.
    ASSERT_EQ(run_vsf("export --title 'Unser \"Film\"' " + kDemo + " " + cast).code, 0);
    EXPECT_NE(header().find("\"title\": \"Unser \\\"Film\\\"\""), std::string::npos) << header();
    EXPECT_EQ(run_vsf("export " + kDemo + " " + cast + " --title").code, 2);
}

// Pixels are 0xRRGGBB, row by row from the top. A picture that could not be read stays 0 by 0 with
// no pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

Picture read_png(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    // Has libpng convert whatever the file holds to three bytes a pixel. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> b(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, b.data(), 0, nullptr)) return p;
    p.width = int(image.width), p.height = int(image.height);
    for (size_t i = 0; i + 2 < b.size(); i += 3)
        p.rgb.push_back(uint32_t(b[i]) << 16 | uint32_t(b[i + 1]) << 8 | b[i + 2]);
    return p;
}

// The GIF's last picture: every frame laid over the ones before.
Picture gif_last_frame(const std::string& path, int& frames) {
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    Picture p;
    if (!gif) return p;
    // Colours are looked up in the GIF's global map, so a file without one gives an empty picture
    // and leaves frames as the caller set it.
    if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
        p.width = gif->SWidth, p.height = gif->SHeight;
        p.rgb.assign(size_t(p.width) * p.height, 0);
        frames = gif->ImageCount;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& im = gif->SavedImages[i];
            const GifImageDesc& d = im.ImageDesc;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const GifColorType c =
                        gif->SColorMap->Colors[im.RasterBits[size_t(y) * d.Width + x]];
                    // A frame may cover just part of the screen, so its place is added: in a
                    // picture 640 wide, the first pixel of a frame at left 8, top 16 goes to 16 *
                    // 640 + 8 = 10248.
                    p.rgb[size_t(d.Top + y) * p.width + d.Left + x] =
                        uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
                }
        }
    }
    // Frees the saved images too, so it comes after the last use of them.
    DGifCloseFile(gif, &err);
    return p;
}

TEST(FilmExport, GifAndPngShowThePicturesPcrunDraws) {
    const std::string gif = tmp("demo.gif"), png = tmp("demo.png"), cast = tmp("demo.cast");
    ASSERT_EQ(run_vsf("export -S2 " + kDemo + " " + gif).code, 0);
    ASSERT_EQ(run_vsf("export --speed 2 " + kDemo + " " + png).code, 0);
    ASSERT_EQ(run_vsf("export -S2 " + kDemo + " " + cast).code, 0);
    // At speed 2 the schedule runs in half the time, so both the pause point and the 2048 ms hold
    // are halved for the player's key. The cast is exported at the same speed to give the time of
    // the snapshot.
    const uint64_t pause = film_ms_until_pause(read_bytes(kDemo)) / 2;
    const std::string pc_png = tmp("pcrun.png"), out = tmp("pcrun.out");
    const std::string cmd = "cd " + kDemo.substr(0, kDemo.rfind('/')) + " && " + bin("pcrun") +
                            " --keys Space@" + std::to_string(pause + 64 * 32 / 2) +
                            " --snapshot " + std::to_string(cast_end_ms(cast) - 500) + ":" +
                            pc_png + " -- vsplay DEMO -S2";
    ASSERT_EQ(run(cmd, out), 0) << read_text(out);
    const Picture expect = read_png(pc_png);
    // Also shows that pcrun's picture was read: two failed reads would both have no pixels and
    // pass as equal below.
    ASSERT_EQ(expect.width, 640);
    int frames = 0;
    const Picture last = gif_last_frame(gif, frames);
    EXPECT_GT(frames, 10);
    EXPECT_EQ(last.width, expect.width);
    EXPECT_TRUE(last.rgb == expect.rgb) << "the GIF's last frame differs from pcrun's picture";
    EXPECT_TRUE(read_png(png).rgb == expect.rgb) << "the PNG differs from pcrun's picture";
}

TEST(FilmExport, FramesFolderListsEachScreenWithItsTime) {
    const std::string film = tmp("two.vsf"), dir = tmp("frames") + "/";
    // Each text has a backward record that blanks its four cells, which is what lets the same film
    // be exported backward further down.
    write_text(film + ".txt", "fwd text 0 0 07 \"eins\"\nbwd text 0 0 07 \"    \"\nboth delay 8\n"
                              "fwd text 0 1 1E \"zwei\"\nbwd text 0 1 07 \"    \"\nboth delay 4\n");
    ASSERT_EQ(run_vsf("make " + film + ".txt " + film).code, 0);
    ASSERT_EQ(run_vsf("export " + film + " " + dir).code, 0);
    const std::vector<std::string> list = lines_of(read_text(dir + "frames.txt"));
    ASSERT_EQ(list.size(), 2u);
    // 512 ms and then 256 ms, to the timer's tick, and the final second.
    int start = 0, length = 0;
    // The file name is part of the format, so a wrong name yields no numbers and fails the count
    // of 2.
    ASSERT_EQ(std::sscanf(list[0].c_str(), "00001.png %d %d", &start, &length), 2);
    EXPECT_EQ(start, 0);
    // One tick of the PC's timer is about 55 ms; the second screen below is allowed two.
    EXPECT_NEAR(length, 512, 55);
    ASSERT_EQ(std::sscanf(list[1].c_str(), "00002.png %d %d", &start, &length), 2);
    EXPECT_NEAR(length, 256 + 1000, 110);
    EXPECT_EQ(read_png(dir + "00001.png").width, 640);

    // Backward: from the end screen back to the empty one; a forward-only
    // film cannot be played backward.
    const std::string back = tmp("back.cast");
    ASSERT_EQ(run_vsf("export --backward " + film + " " + back).code, 0);
    const std::vector<std::string> screen = pyte_screen(back);
    // Only the text rows are compared, as the place of the cursor after playing backward is not at
    // issue.
    for (int row = 0; row < 25; ++row) EXPECT_EQ(screen[size_t(row)], std::string(80, ' '));
    const std::string fwd_only = tmp("fwd.vsf");
    write_text(fwd_only + ".txt", "fwd text 0 0 07 \"x\"\nboth delay 2\n");
    ASSERT_EQ(run_vsf("make " + fwd_only + ".txt " + fwd_only).code, 0);
    const vsf_test::Run r = run_vsf("export --backward " + fwd_only + " " + back);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("no backward records"), std::string::npos) << r.out;
}

// A page holds the web build's page with its program and the film inlined
// (a vsf of its own, beside web files of the test's making).
TEST(FilmExport, HtmlPageHoldsTheProgramAndTheFilm) {
    namespace fs = std::filesystem;
    const std::string dir = tmp("tool/");
    fs::create_directories(dir + "web");
    // vsf looks for the web files in a folder beside its own program, so a copy in a new folder
    // first finds none and then the ones written here.
    fs::copy_file(bin("vsf"), dir + "vsf");
    const std::string vsf = dir + "vsf ";
    const std::string page = tmp("film.html");
    EXPECT_EQ(run(vsf + "export " + kDemo + " " + page, tmp("out")), 2);
    EXPECT_NE(read_text(tmp("out")).find("web build's files are missing"), std::string::npos);

    write_text(dir + "web/film.html", "<title>Film</title>\n<script src=\"laufwerk.js\"></script>\n"
                                      "<script src=\"praesentation.js\"></script>\n");
    // A closing script tag in any case of letters would end the inlined script early, so it must
    // be escaped, which leaves the JavaScript string's value unchanged. The 1</2 is no such tag
    // and must stay as it is.
    write_text(dir + "web/praesentation.js", "var s = '</SCRIPT>', t = 1</2;\n");
    write_text(dir + "web/index.html", "");
    const std::string film = tmp("a<b>&.vsf");
    fs::copy_file(kDemo, film);
    ASSERT_EQ(run(vsf + "export -S2 '" + film + "' " + page, tmp("out")), 0)
        << read_text(tmp("out"));
    const std::string html = read_text(page);
    // Found at 0, so the page begins with this. The title is the film's name escaped for HTML,
    // while the player gets the film as FILM.VSF whatever its name, and the speed as an argument
    // of vsplay.
    EXPECT_EQ(html.find("<title>a&lt;b&gt;&amp;.vsf</title>\n<script>var praesentationLaufwerk = "
                        "{\"args\": [\"vsplay\", \"FILM.VSF\", \"-S2\"],\n\"files\": [\n"
                        "[\"FILM.VSF\", \""),
              0u)
        << html.substr(0, 300);
    EXPECT_NE(html.find("\"]]};\n</script>\n<script>var s = '<\\/SCRIPT>', t = 1</2;\n"
                        "</script>\n"),
              std::string::npos);
    // No script is left to be loaded from another file.
    EXPECT_EQ(html.find("src="), std::string::npos);

    EXPECT_EQ(run(vsf + "export --backward " + kDemo + " " + page, tmp("out")), 2);
    EXPECT_NE(read_text(tmp("out")).find("plays the film forward"), std::string::npos);
    // Without the script tags there is nowhere to put the program and the film; the export must
    // fail and leave no page behind.
    write_text(dir + "web/film.html", "<title>Film</title>\n");
    EXPECT_EQ(run(vsf + "export " + kDemo + " " + tmp("other.html"), tmp("out")), 2);
    EXPECT_NE(read_text(tmp("out")).find("is not the film page"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp("other.html")));
}

// Exit code 1 is for a film at fault, 2 for a wrong command line or a file that cannot be read.
TEST(FilmExport, BadCommandLinesAndFilmsAreRefused) {
    const struct {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"export " + kDemo, 2, "vsf export FILM.VSF"},
        {"export -S6 " + kDemo + " x.cast", 2, "1 to 5"},
        {"export " + kDemo + " x.txt", 2, "does not end in"},
        {"export " + std::string(VSF_FIXTURES) + "/trailer_mismatch.vsf " + tmp("x.cast"), 1,
         "trailer"},
        {"export /nonexistent.vsf " + tmp("x.cast"), 2, "cannot read"},
    };
    for (const auto& c : cases) {
        const vsf_test::Run r = run_vsf(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

} // namespace
