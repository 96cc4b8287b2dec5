/*
 * Reads a PNG through libpng's simplified interface into packed RGB bytes. The work goes in
 * stages, each with its own way out: open the file, read the header, check the size, then decode.
 * `unreadable` follows along, so the caller can tell a file that could not be read from one whose
 * contents are at fault.
 */
#include "tools/pcx/png_reader.h"

#include "pc/host_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <png.h>
#include <unistd.h>

namespace pcx {

namespace {

// Far beyond any screen; keeps a broken or hostile header from asking for
// gigabytes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

} // namespace

std::optional<RgbImage> read_png(const std::string& path, std::string& error, bool& unreadable) {
    // Set in advance, so that the early returns below report a file that could not be opened.
    unreadable = true;
    pc::HostFile h = pc::open_host_file(path, O_RDONLY);
    if (h.special || h.fd < 0) {
        error =
            h.special ? std::string("it is ") + h.special + ", not a file" : std::strerror(h.error);
        return std::nullopt;
    }
    // From here the stream owns the descriptor, and fclose closes both on every return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(h.fd, "rb"), std::fclose);
    if (!file) {
        ::close(h.fd);
        error = std::strerror(errno);
        return std::nullopt;
    }
    unreadable = false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        // A folder opens, and only its read fails.
        unreadable = std::ferror(file.get()) != 0;
        error = unreadable ? std::strerror(errno) : image.message;
        return std::nullopt;
    }
    // Checked before the buffer is sized from the header. The product is taken in 64 bits, where
    // two 32-bit sizes cannot overflow; 4096x4096 just passes.
    if (uint64_t(image.width) * image.height > kMaxPixels) {
        png_image_free(&image);
        error = "picture too large (" + std::to_string(image.width) + "x" +
                std::to_string(image.height) + ")";
        return std::nullopt;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    // A row stride of 0 means rows without padding, as RgbImage::at expects.
    if (!png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

} // namespace pcx
