// The run-length decoders on arbitrary data, the first byte choosing the
// mode: nothing outside the mode's picture is touched.
#include "fuzz/fuzz_support.h"
#include "pc/vga.h"
#include "pc/video.h"
#include "slideshow/pcx_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr uint8_t kModes[] = {0x13, 0x12, 0x10};
    // A first byte of 4 gives index 1, mode 0x12; the size check above keeps this read in range.
    const uint8_t mode = kModes[data[0] % 3];
    const std::span<const uint8_t> cdata(data + 1, size - 1);
    fuzz::Rig& rig = fuzz::Rig::fresh();
    pc::Machine& m = rig.m;
    m.video.set_mode(mode);
    // Taken after set_mode, so what the mode change writes is not blamed on the decoder. The span
    // only views live memory, hence the copy.
    const auto before = fuzz::memory(m);
    const std::vector<uint8_t> saved(before.begin(), before.end());
    uint32_t picture = 0; // bytes of each plane the picture takes
    if (mode == 0x13) {
        slideshow::VGA13SHOW(m, cdata);
    } else {
        slideshow::VGA12SHOW(m, cdata);
        // 640 pixels at one bit per plane make 80 bytes a line: 38400 bytes for 480 lines, 28000
        // for 350.
        picture = (mode == 0x12 ? 480 : 350) * 80;
    }
    const uint8_t* after = fuzz::memory(m).data();
    // Mode 0x13 exempts 0xA0000 up to 0xAFA00; otherwise the range is empty and all of memory must
    // match.
    const uint32_t from = 0xA0000, to = mode == 0x13 ? from + 320 * 200 : from;
    fuzz::expect(std::memcmp(after, saved.data(), from) == 0 &&
                     std::memcmp(after + to, saved.data() + to, saved.size() - to) == 0,
                 "PC memory outside the picture is unchanged");
    // In mode 0x13 picture is still 0, so the planes must be clear throughout.
    for (int p = 0; p < 4; ++p) {
        auto plane = m.vga.plane(p);
        fuzz::expect(std::all_of(plane.begin() + std::min<size_t>(picture, plane.size()),
                                 plane.end(), [](uint8_t b) { return b == 0; }),
                     "plane bytes below the last scan line stay clear");
    }
    return 0;
}
