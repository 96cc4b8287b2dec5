// The whole slideshow, as a user starts it: keys typed during the show, the
// show file (SHOW.TXT) and up to four pictures (P1.PCX to P4.PCX), in six
// parts (see fuzz::split_parts), in the current directory, through
// diaschau_main in virtual time. A show ends with 0 in text mode, or with 1
// on a picture too large to load (or at the rig's timeout), and gives back
// every vector it took.
#include "fuzz/fuzz_support.h"
#include "pc/vectors.h"
#include "pc/video.h"
#include "slideshow/diaschau.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::split_parts(data, size, 6);
    fuzz::clear_folder();
    fuzz::put_file("show.txt", parts[1]);
    for (size_t i = 2; i < parts.size(); ++i)
        if (!parts[i].empty()) fuzz::put_file("p" + std::to_string(i - 1) + ".pcx", parts[i]);
    fuzz::Rig& rig = fuzz::Rig::fresh({.keys = fuzz::keys_from_text(fuzz::as_text(parts[0])),
                                       .args = {"SHOW.TXT"},
                                       .timeout_ms = 10 * 1000});
    const auto vectors = rig.m.vectors.snapshot();
    const int code = rig.m.run(diaschau_main);
    fuzz::expect(code == 0 || code == 1 || code == host::HeadlessHost::kTimeoutCode,
                 "the show ends with 0 or 1");
    fuzz::expect(code != 0 || rig.m.video.mode() == 3, "a show that ends leaves text mode");
    fuzz::expect(rig.m.vectors.snapshot() == vectors, "the show gives back every vector");
    fuzz::check_final_screen(rig);
    return 0;
}
