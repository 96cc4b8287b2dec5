// The key prompt, as a batch file starts it: its command tail and the keys
// typed, in two parts (see fuzz::split_parts), through waehle_main in
// virtual time. It ends with the help text's 0 when the tail is not one
// word, else with the first position of a typed key in the mask (any case),
// 255 after Ctrl-Break, or at the rig's timeout; and gives back its vectors.
#include "fuzz/fuzz_support.h"
#include "keyprompt/waehle.h"
#include "pc/vectors.h"

#include <algorithm>
#include <cctype>

namespace {

std::vector<std::string> words(std::string_view tail) {
    std::vector<std::string> out;
    std::string word;
    for (char c : tail) {
        if (uint8_t(c) <= 0x20) {
            if (!word.empty()) out.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) out.push_back(std::move(word));
    return out;
}

uint8_t upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parts = fuzz::split_parts(data, size, 2);
    const std::string_view tail = fuzz::as_text(parts[0]);
    // DOS hands a program at most 126 bytes, after the blank it puts first.
    if (tail.size() > 125) return 0;
    const auto keys = fuzz::keys_from_text(fuzz::as_text(parts[1]));
    fuzz::Rig& rig =
        fuzz::Rig::fresh({.keys = keys, .args = {std::string(tail)}, .timeout_ms = 5 * 1000});
    const auto vectors = rig.m.vectors.snapshot();
    const int code = rig.m.run(waehle_main);
    fuzz::expect(rig.m.vectors.snapshot() == vectors, "the prompt gives back every vector");
    fuzz::check_final_screen(rig);

    const auto w = words(tail);
    if (w.size() != 1) {
        fuzz::expect(code == 0, "anything but one word gives the help text and 0");
        return 0;
    }
    if (code == 255) {
        fuzz::expect(std::any_of(keys.begin(), keys.end(),
                                 [](const host::ScriptKey& k) {
                                     return k.kind == host::ScriptKey::Kind::CtrlBreak;
                                 }),
                     "255 only after Ctrl-Break");
        return 0;
    }
    // A mask of 124 or more characters makes the timeout code a position too.
    if (code == host::HeadlessHost::kTimeoutCode) return 0;
    const std::string& mask = w[0];
    fuzz::expect(code >= 1 && size_t(code) <= mask.size(), "a position in the mask");
    const uint8_t chosen = upper(uint8_t(mask[size_t(code - 1)]));
    fuzz::expect(std::none_of(mask.begin(), mask.begin() + (code - 1),
                              [&](char c) { return upper(uint8_t(c)) == chosen; }),
                 "the key's first position in the mask");
    fuzz::expect(std::any_of(keys.begin(), keys.end(),
                             [&](const host::ScriptKey& k) {
                                 return k.kind == host::ScriptKey::Kind::Word &&
                                        upper(uint8_t(k.word)) == chosen;
                             }),
                 "the key was typed");
    return 0;
}
