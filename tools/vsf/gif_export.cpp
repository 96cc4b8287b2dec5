/*
 * Turns a film's screens into an animated GIF through giflib, one screen behind the film. A
 * screen's length is known only when the next one comes, so frame() first has put() write the
 * waiting screen up to the new time, then stores the new one; end() writes the last and closes the
 * file. GifState keeps the picture shown so far, to cut each frame down to its changed rectangle.
 * The first error stops further frames and the commit.
 */
#include "tools/vsf/gif_export.h"

#include "host/message_name.h"
#include "host/output_file.h"
#include "host/screen_image.h"
#include "pc/vga.h"

#include <gif_lib.h>

#include <algorithm>
#include <optional>

namespace vsf {

namespace {

// A colour outside the table becomes index 0, the same as the table's first entry.
uint8_t colour_index(uint32_t rgb) {
    for (uint8_t i = 0; i < 16; ++i)
        if (host::kTextColours[i] == rgb) return i;
    return 0;
}

// giflib takes a count other than `n` as a failed write, so a failure is reported as 0 bytes.
int gif_write(GifFileType* gif, const GifByteType* bytes, int n) {
    return static_cast<host::OutputFile*>(gif->UserData)->write(bytes, size_t(n)) ? n : 0;
}

struct GifState {
    std::string path, error;
    std::optional<host::OutputFile> file;
    GifFileType* gif = nullptr;
    int width = 0, height = 0;
    std::vector<uint8_t> shown;   // the picture as the frames written so far leave it
    std::vector<uint8_t> pending; // the newest screen, not written yet
    uint64_t pending_us = 0;
    bool have_pending = false;
    uint64_t written_cs = 0; // the time written frames take, hundredths

    // A write that failed says why; the library's word is the rest.
    void fail(const std::string& what) {
        // Only the first failure is kept, since later ones tend to follow from it.
        if (error.empty())
            error = file && !file->error().empty()
                        ? file->error()
                        : "cannot write " + host::message_name(path) + ": " + what;
    }
    bool open(int w, int h) {
        int err = 0;
        file.emplace(path);
        if (!file->open()) return error = file->error(), false;
        gif = EGifOpen(&*file, gif_write, &err);
        if (!gif) return fail(GifErrorString(err)), false;
        width = w, height = h;
        GifColorType colours[16];
        for (int i = 0; i < 16; ++i) {
            const uint32_t c = host::kTextColours[i];
            colours[i] = {GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
        }
        ColorMapObject* map = GifMakeMapObject(16, colours);
        // The version goes out with the screen descriptor, so it has to be set before it; the
        // extensions used here need GIF89.
        EGifSetGifVersion(gif, true);
        bool ok = EGifPutScreenDesc(gif, w, h, 4, 0, map) == GIF_OK;
        // giflib has made its own copy of the map by now, so this one is ours to free.
        GifFreeMapObject(map);
        // Loop for ever.
        const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType loop[] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
             EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
        if (!ok) fail(GifErrorString(gif->Error));
        // FFh is no colour index (0 to 15), so the first frame differs in every pixel and is
        // written whole.
        shown.assign(size_t(w) * h, 0xFF);
        return ok;
    }
    // The pending screen, lasting until `until_us`; screens shorter than a
    // hundredth are dropped for the one after them.
    void put(uint64_t until_us) {
        if (!have_pending || !gif || !error.empty()) return;
        // Rounds the absolute time, not the length, so rounding errors do not add up: screens
        // ending at 33333, 66667 and 100000 us end at 3, 7 and 10 hundredths, with delays of 3, 4
        // and 3.
        const uint64_t end_cs = (until_us + 5000) / 10000;
        if (end_cs <= written_cs) return;
        int top = height, bottom = -1, left = width, right = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pending[size_t(y) * width + x] != shown[size_t(y) * width + x]) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        // An image needs at least one pixel, so the top left one is written again unchanged.
        if (bottom < 0) top = bottom = left = right = 0; // a frame that only waits
        const uint64_t delay = std::min<uint64_t>(end_cs - written_cs, 0xFFFF);
        GraphicsControlBlock gcb{};
        // Leaves the picture standing under the next frame, which `shown` and the partial
        // rectangles rely on.
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = int(delay);
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        const int w = right - left + 1, h = bottom - top + 1;
        bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK &&
                  EGifPutImageDesc(gif, left, top, w, h, false, nullptr) == GIF_OK;
        for (int y = top; ok && y <= bottom; ++y)
            ok = EGifPutLine(gif, &pending[size_t(y) * width + left], w) == GIF_OK;
        if (!ok) return fail(GifErrorString(gif->Error));
        for (int y = top; y <= bottom; ++y)
            std::copy_n(&pending[size_t(y) * width + left], w, &shown[size_t(y) * width + left]);
        // For a pause of 100000 hundredths this frame takes 65535; the call below finds nothing
        // changed and writes a one-pixel frame for the other 34465.
        written_cs += delay;
        // A pause longer than a frame can say goes on in the next.
        if (written_cs < end_cs) put(until_us);
    }
};

class GifExport : public FrameSink {
  public:
    explicit GifExport(std::string path) { s_.path = std::move(path); }
    GifExport(const GifExport&) = delete;
    GifExport& operator=(const GifExport&) = delete;
    ~GifExport() override;
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override { return s_.error; }

  private:
    GifState s_;
};

// Closes a GIF that end() did not reach. s_ is destroyed only after this body, so the file that
// gif_write() uses is still there.
GifExport::~GifExport() {
    if (s_.gif) EGifCloseFile(s_.gif, nullptr);
}

void GifExport::frame(uint64_t t_us, pc::Machine& m) {
    pc::Frame f;
    if (!host::render_screen(m, f)) return s_.fail("the screen cannot be drawn");
    // The first screen sets the size, and put() indexes later ones by it, so the size must stay
    // the same through a film.
    if (!s_.gif && !s_.open(f.width, f.height)) return;
    s_.put(t_us);
    s_.pending.resize(f.rgb.size());
    std::transform(f.rgb.begin(), f.rgb.end(), s_.pending.begin(), colour_index);
    s_.pending_us = t_us;
    s_.have_pending = true;
}

void GifExport::end(uint64_t t_us) {
    s_.put(t_us);
    if (s_.gif) {
        int err = 0;
        // Closing writes the GIF's last byte, so it has to come before commit(); clearing `gif`
        // keeps the destructor from closing it again.
        if (EGifCloseFile(s_.gif, &err) != GIF_OK) s_.fail(GifErrorString(err));
        s_.gif = nullptr;
        if (s_.error.empty()) s_.error = s_.file->commit();
    } else {
        // When opening the file failed, its error is already set and fail() keeps that one.
        s_.fail("the film shows nothing");
    }
}

} // namespace

std::unique_ptr<FrameSink> gif_export(const ExportTarget& t) {
    return std::make_unique<GifExport>(t.out);
}

} // namespace vsf
