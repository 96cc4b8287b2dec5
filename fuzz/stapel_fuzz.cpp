// The batch interpreter, as a user starts it: the keys typed and the batch
// file (RUN.BAT), in two parts (see fuzz::split_parts), through stapel_main
// in virtual time, with the other programs on the PC's disk for it to
// start. Every run gives back every vector it took and leaves a whole text
// screen, whatever the programs it started did.
#include "apps/common/programs.h"
#include "batch/stapel.h"
#include "fuzz/fuzz_support.h"
#include "pc/programs.h"
#include "pc/vectors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::split_parts(data, size, 2);
    fuzz::clear_folder();
    fuzz::put_file("run.bat", parts[1]);
    fuzz::Rig& rig = fuzz::Rig::fresh({.keys = fuzz::keys_from_text(fuzz::as_text(parts[0])),
                                       .args = {"RUN.BAT"},
                                       .timeout_ms = 10 * 1000});
    if (rig.m.program_table.empty()) apps::install_programs(rig.m);
    const auto vectors = rig.m.vectors.snapshot();
    rig.m.run(stapel_main);
    fuzz::expect(rig.m.vectors.snapshot() == vectors, "the batch run gives back every vector");
    fuzz::check_final_screen(rig);
    return 0;
}
