#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace slideshow {

enum PcxStatus : int {
    PCX_SHOWN = 0,
    PCX_NOT_OPENED = 1,
    PCX_NOT_PCX = 2,
    PCX_UNSUPPORTED = 3,
};

// The largest data region one picture may have.
constexpr int32_t NMAXDATA = 65516;

enum class PcxFormat { Vga256, Vga16, Ega16, Other };

// What FASTPCX learns of a file before it shows anything. When the status is
// PCX_SHOWN the file is left open on `handle`; otherwise it is closed.
struct PcxLayout {
    int status = PCX_NOT_OPENED;
    uint16_t handle = 0;
    PcxFormat format = PcxFormat::Other;
    std::vector<uint8_t> palette; // 768 bytes for 256 colours, else the header's 48
    int64_t data_length = 0;      // the data region; may be over NMAXDATA
};
PcxLayout pcx_layout(pc::Machine& m, std::string_view CFILENAME);

// Shows a PCX file full screen in VGA 320x200x256, VGA 640x480x16 or EGA
// 640x350x16, chosen by its header, and returns the status. A picture whose
// data region is larger than NMAXDATA ends the program with exit code 1
// and a message in text mode.
int FASTPCX(pc::Machine& m, std::string_view CFILENAME);

} // namespace slideshow
