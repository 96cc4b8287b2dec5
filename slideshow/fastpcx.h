#pragma once
#include <cstdint>
#include <string_view>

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

// Shows a PCX file full screen in VGA 320x200x256, VGA 640x480x16 or EGA
// 640x350x16, chosen by its header, and returns the status. A picture whose
// data region is larger than NMAXDATA ends the program with exit code 1
// and a message in text mode.
int FASTPCX(pc::Machine& m, std::string_view CFILENAME);

} // namespace slideshow
