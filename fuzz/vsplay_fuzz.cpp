// The whole player, as a user starts it: a command tail, keys typed while
// the film plays and the film file (FILM.VSF in the current directory), in
// three parts (see fuzz::split_parts), through vsplay_main in virtual time.
// Every run ends with one of the player's exit codes (or the rig's timeout),
// gives back every vector it took, and leaves a whole text screen.
#include "fuzz/fuzz_support.h"
#include "pc/vectors.h"
#include "player/core/vsplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::split_parts(data, size, 3);
    if (parts[0].size() > 126) return 0;
    fuzz::put_file("film.vsf", parts[2]);
    fuzz::Rig& rig = fuzz::Rig::fresh({.keys = fuzz::keys_from_text(fuzz::as_text(parts[1])),
                                       .args = {std::string(fuzz::as_text(parts[0]))},
                                       .timeout_ms = 10 * 1000});
    const auto vectors = rig.m.vectors.snapshot();
    const int code = rig.m.run(vsplay_main);
    fuzz::expect(code == 0 || code == 1 || code == 9 || code == host::HeadlessHost::kTimeoutCode,
                 "the player ends with 0, 1 or 9");
    fuzz::expect(rig.m.vectors.snapshot() == vectors, "the player gives back every vector");
    fuzz::check_final_screen(rig);
    return 0;
}
