// pcxmake convert over arbitrary PNG files: the first byte picks the target
// (none, --vga256, --vga16, --ega16) and, by its bit 2, --no-dither; the
// rest is the PNG. A conversion that
// succeeds writes a PCX file of the target's size that the slideshow shows;
// one that fails says why.
#include "fuzz/fuzz_support.h"
#include "slideshow/fastpcx.h"
#include "tools/pcx/pcx_convert.h"

#include <fstream>
#include <iterator>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr std::optional<pcx::Target> kTargets[] = {
        std::nullopt, pcx::Target::Vga256, pcx::Target::Vga16, pcx::Target::Ega16};
    const std::optional<pcx::Target> target = kTargets[data[0] % 4];
    fuzz::clear_folder();
    fuzz::put_file("in.png", {data + 1, size - 1});
    const std::string in = fuzz::folder() + "/in.png", out_path = fuzz::folder() + "/out.pcx";
    std::ostringstream out, err;
    const bool dither = !(data[0] & 4);
    const int code = pcx::convert_file(in, out_path, target, dither, out, err);
    fuzz::expect(code == 0 || code == 1, "convert ends with 0 or 1");
    if (code != 0) {
        fuzz::expect(!err.str().empty(), "a failure says why");
        return 0;
    }
    std::ifstream f(out_path, std::ios::binary);
    const std::vector<uint8_t> pcx_file(std::istreambuf_iterator<char>(f), {});
    fuzz::expect(pcx_file.size() > 128 && pcx_file[0] == 0x0A, "a PCX file is written");
    const int width = (pcx_file[8] | pcx_file[9] << 8) - (pcx_file[4] | pcx_file[5] << 8) + 1;
    const int height = (pcx_file[10] | pcx_file[11] << 8) - (pcx_file[6] | pcx_file[7] << 8) + 1;
    if (target) {
        const pcx::TargetInfo& t = pcx::target_info(*target);
        fuzz::expect(width == t.width && height == t.height, "the target's size");
    }
    fuzz::Rig& rig = fuzz::Rig::fresh();
    int status = -1;
    const int shown = rig.m.run([&](pc::Machine& m) { status = slideshow::FASTPCX(m, "OUT.PCX"); });
    fuzz::expect(shown == 0 && status == slideshow::PCX_SHOWN, "the slideshow shows it");
    return 0;
}
