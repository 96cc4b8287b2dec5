/*
 * Shows a PCX picture full screen in one of three video modes. pcx_layout opens the file, checks
 * the header and works out format, palette and data length; FASTPCX then sets the mode, loads the
 * palette, reads the image data in one go and passes it to the matching show routine. With
 * PCX_SHOWN the handle comes back open and the caller must close it; a rejected header closes it
 * here.
 */
#include "slideshow/fastpcx.h"

#include "pc/dos.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "slideshow/console.h"
#include "slideshow/pcx_header.h"
#include "slideshow/pcx_screen.h"

#include <array>
#include <string>
#include <vector>

namespace slideshow {

namespace {

constexpr uint8_t kBlank = 0x20;

// The limits are the last column and row counted from 0, so 319 and 199 mean 320 x 200.
PcxFormat format_of(uint8_t bits, uint16_t xmax, uint16_t ymax) {
    if (bits == 8 && xmax == 319 && ymax == 199) return PcxFormat::Vga256;
    if (bits == 1 && xmax == 639 && ymax == 479) return PcxFormat::Vga16;
    if (bits == 1 && xmax == 639 && ymax == 349) return PcxFormat::Ega16;
    return PcxFormat::Other;
}

// The count is 16 bits wide, so buf must stay below 65536 bytes; after a short read the rest keeps
// its earlier fill.
void read_into(pc::Machine& m, uint16_t handle, std::vector<uint8_t>& buf) {
    if (!buf.empty()) m.files.read(handle, buf.data(), uint16_t(buf.size()));
}

[[noreturn]] void too_large(pc::Machine& m, std::string_view name, int64_t length) {
    TXTMODE(m);
    SAYLINE(m, "Bild zu gro\xE1: " + std::string(name));
    SAYLINE(m, "Die Bilddaten sind " + std::to_string(length) +
                   " Bytes lang, h\x94"
                   "chstens " +
                   std::to_string(NMAXDATA) + " Bytes sind m\x94glich.");
    m.dos.terminate(1);
}

} // namespace

PcxLayout pcx_layout(pc::Machine& m, std::string_view CFILENAME) {
    PcxLayout layout;
    auto opened = m.files.open(CFILENAME, 0);
    if (!opened.ok) return layout;
    const uint16_t NHANDLE = opened.value;
    layout.handle = NHANDLE;

    std::array<uint8_t, kPcxHeaderSize> CHEADER;
    // A file shorter than the header is still parsed, with blanks for the missing bytes.
    CHEADER.fill(kBlank);
    m.files.read(NHANDLE, CHEADER.data(), kPcxHeaderSize);
    const PcxHeader header = pcx_header_read(CHEADER);
    if (header.manufacturer != kPcxManufacturer) {
        m.files.close(NHANDLE);
        layout.status = PCX_NOT_PCX;
        return layout;
    }
    layout.format = format_of(header.bits_per_pixel, header.xmax, header.ymax);
    if (layout.format == PcxFormat::Other) {
        m.files.close(NHANDLE);
        layout.status = PCX_UNSUPPORTED;
        return layout;
    }

    std::vector<uint8_t>& CPALETTE = layout.palette;
    if (layout.format == PcxFormat::Vga256) {
        CPALETTE.assign(kPcxPalette256Size, kBlank);
        // The 256-colour palette is the file's tail; if the seek fails, it stays all blanks.
        if (m.files.seek(NHANDLE, -kPcxPalette256Size, 2).ok) read_into(m, NHANDLE, CPALETTE);
    } else {
        CPALETTE.assign(header.palette16.begin(), header.palette16.end());
    }
    auto end = m.files.seek(NHANDLE, 0, 2);
    // Goes negative when the file is too short or the seek fails; FASTPCX then uses an empty
    // buffer.
    layout.data_length = (end.ok ? int64_t(end.position) : 0) - kPcxHeaderSize;
    if (layout.format == PcxFormat::Vga256) layout.data_length -= kPcxPalette256Size;
    layout.status = PCX_SHOWN;
    return layout;
}

int FASTPCX(pc::Machine& m, std::string_view CFILENAME) {
    PcxLayout layout = pcx_layout(m, CFILENAME);
    if (layout.status != PCX_SHOWN) return layout.status;
    const uint16_t NHANDLE = layout.handle;
    auto close = [&] { m.files.close(NHANDLE); };
    const int64_t NDATALEN = layout.data_length;
    std::vector<uint8_t>& CPALETTE = layout.palette;
    if (NDATALEN > NMAXDATA) {
        // too_large ends the program, so the handle is closed first.
        close();
        too_large(m, CFILENAME, NDATALEN);
    }
    std::vector<uint8_t> CDATA(size_t(std::max<int64_t>(NDATALEN, 0)), kBlank);
    // pcx_layout left the file position at the end.
    m.files.seek(NHANDLE, kPcxHeaderSize, 0);

    switch (layout.format) {
    case PcxFormat::Vga256:
        VGA13MODE(m);
        SETVGAPAL(m, CPALETTE.data(), 256);
        read_into(m, NHANDLE, CDATA);
        VGA13SHOW(m, CDATA);
        break;
    case PcxFormat::Vga16:
        VGA12INIT(m);
        SETVGAPAL(m, CPALETTE.data(), 16);
        read_into(m, NHANDLE, CDATA);
        VGA12SHOW(m, CDATA);
        break;
    case PcxFormat::Ega16:
        EGA10INIT(m);
        SETEGAPAL(m, CPALETTE.data());
        read_into(m, NHANDLE, CDATA);
        EGA10SHOW(m, CDATA);
        break;
    // pcx_layout never returns this format with PCX_SHOWN.
    case PcxFormat::Other:
        break;
    }
    close();
    return PCX_SHOWN;
}

} // namespace slideshow
