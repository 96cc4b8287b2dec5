// FASTPCX on arbitrary file bytes: the header picks the mode, the data are
// decoded straight into video memory, a data region over the limit ends the
// program with exit code 1.
#include "fuzz/fuzz_support.h"
#include "slideshow/fastpcx.h"
#include "slideshow/pcx_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put_file("pic.pcx", {data, size});
    fuzz::Rig& rig = fuzz::Rig::fresh();
    int status = -1;
    const int code =
        rig.m.run([&](pc::Machine& m) { status = slideshow::FASTPCX(m, "D:\\PIC.PCX"); });
    const bool pcx = size > 0 && data[0] == slideshow::kPcxManufacturer;
    fuzz::expect(code == 0 || (code == 1 && status == -1 &&
                               size > size_t(slideshow::kPcxHeaderSize + slideshow::NMAXDATA)),
                 "only a data region over the limit ends the program");
    if (code != 0) return 0;
    fuzz::expect((status == slideshow::PCX_NOT_PCX) == !pcx,
                 "not a PCX file exactly when the first byte is not 0Ah");
    fuzz::expect(status != slideshow::PCX_NOT_OPENED, "the file opens");
    const uint8_t mode = rig.m.video.mode();
    fuzz::expect(status != slideshow::PCX_SHOWN || mode == 0x13 || mode == 0x12 || mode == 0x10,
                 "a shown picture leaves a graphics mode");
    return 0;
}
