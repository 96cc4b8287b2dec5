// The player's error window over arbitrary messages: the message code (two
// bytes), the actions offered (one byte), the language (one byte: odd is
// German), the key typed (one byte, from the action keys) and the info
// string (the rest). The message stays within its capacity and its lines
// within their width; the window takes an offered action, or ends the
// program with 1 when that is the action, and gives back what it took.
#include "fuzz/fuzz_support.h"
#include "pc/vectors.h"
#include "player/core/player_exit.h"
#include "player/core/vsplay.h"
#include "player/services/err_win.h"

#include <algorithm>

namespace {

using player::CountedString;

constexpr const char* kKeys[] = {"B", "C", "A", "I", "W", "R", "Esc", "F10", "Enter", "x", "b"};

void check_message(pc::Machine& m, uint16_t code, const CountedString& info, uint16_t offered) {
    const CountedString msg = player::err_win_message(m, code, info, offered);
    fuzz::expect(msg.size() <= msg.capacity(), "the message within its capacity");
    const auto seps = size_t(std::count(msg.view().begin(), msg.view().end(), '\x60'));
    for (size_t width : {size_t(0), size_t(1), size_t(60)}) {
        const auto lines = player::err_win_text_lines(msg.view(), width);
        fuzz::expect(std::all_of(lines.begin(), lines.end(),
                                 [&](std::string_view l) { return l.size() <= width; }),
                     "every line within the width");
        fuzz::expect(lines.size() <= seps + 1, "a line per separator at most");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint16_t code = uint16_t(data[0] | data[1] << 8);
    const uint16_t offered = data[2] & 0x1F;
    const uint16_t language = (data[3] & 1) ? player::ERR_WIN_GERMAN : 1;
    const char* key = kKeys[data[4] % std::size(kKeys)];
    const CountedString info(CountedString::kMax, fuzz::as_text(data + 5, size - 5));

    fuzz::Rig& rig =
        fuzz::Rig::fresh({.keys = fuzz::keys_from_text(key), .args = {}, .timeout_ms = 5 * 1000});
    const auto vectors = rig.m.vectors.snapshot();
    uint16_t chosen = 0;
    const int exit = rig.m.run([&](pc::Machine& m) {
        player::player_start_up(m);
        try {
            player::err_win_init(m, language);
            check_message(m, code, info, offered);
            chosen = player::err_win_show(m, code, info, offered);
        } catch (...) {
            player::player_release(m);
            throw;
        }
        player::player_exit(m, player::EXIT_OK);
    });
    fuzz::expect(rig.m.vectors.snapshot() == vectors, "the window gives back every vector");
    fuzz::check_final_screen(rig);
    if (exit == host::HeadlessHost::kTimeoutCode) return 0;
    if (exit == 1) {
        fuzz::expect(offered & player::CHOICE_ABORT_EXIT, "1 only when ending is offered");
        return 0;
    }
    fuzz::expect(exit == 0, "the window returns");
    fuzz::expect(chosen != 0 && (chosen & ~offered) == 0 && (chosen & (chosen - 1)) == 0,
                 "one offered action is chosen");
    return 0;
}
