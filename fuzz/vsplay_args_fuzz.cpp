// The player's command line and path handling over arbitrary bytes: the
// words of a command tail, each normalised, split and joined again, and
// completed to a film name. Words carry neither quotes nor blanks outside
// quotes; normalising twice changes nothing; a split path joins back to
// itself (a name of one dot at most); a film name always ends in ".VSF" within its capacity.
#include "fuzz/fuzz_support.h"
#include "player/core/vsplay.h"
#include "player/services/path.h"

#include <algorithm>

namespace {

using player::CountedString;

bool normalised(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        return uint8_t(c) <= 0x20 || c == '/' || (c >= 'a' && c <= 'z');
    });
}

// Whether the path's drive, if any, is the usual "X:" at its start.
bool plain_drive(std::string_view s) {
    const size_t colon = s.rfind(':');
    return colon == s.npos || (colon == 1 && s.find(':') == 1);
}

void check_path(std::string_view word) {
    CountedString path(player::VSPLAY_NAME_MAX, word);
    player::path_normalise(path);
    fuzz::expect(path.size() <= std::min(word.size(), player::VSPLAY_NAME_MAX),
                 "normalising never lengthens");
    fuzz::expect(normalised(path.view()), "upper case, backslashes, no blanks");
    CountedString again = path;
    player::path_normalise(again);
    fuzz::expect(again.view() == path.view(), "normalising twice changes nothing");

    CountedString drive(2), dir(63), name(8), ext(3), joined(player::VSPLAY_NAME_MAX);
    player::path_split(path, drive, dir, name, ext);
    player::path_join(joined, drive, dir, name, ext);
    const std::string_view p = path.view();
    const size_t last = p.find_last_of("\\:") + 1;
    const std::string_view base = p.substr(last);
    const auto dots = std::count(base.begin(), base.end(), '.');
    if (p.size() <= 63 && plain_drive(p) && dots <= 1) {
        const std::string want = std::string(p) + (dots ? "" : ".");
        fuzz::expect(joined.view() == want, "a split path joins back to itself");
    }

    CountedString film(player::VSPLAY_NAME_MAX, word);
    player::complete_film_name(film);
    const std::string_view f = film.view();
    fuzz::expect(f.size() >= 4 && f.substr(f.size() - 4) == ".VSF", "a film name ends in .VSF");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto words = player::split_command_line({data, size});
    fuzz::expect(!words.empty() && words[0] == "VSPLAY", "the program's name comes first");
    size_t bytes = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        fuzz::expect(w.find('"') == w.npos, "the quotes go");
        bytes += w.size();
        check_path(w);
    }
    fuzz::expect(bytes <= size, "words are the tail's bytes");
    return 0;
}
