/*
 * Cleans DOS path names and takes them apart or puts them together. path_split normalises a copy
 * before it looks for the parts, so its results are in upper case and cut to 8 and 3 characters.
 */
#include "player/services/path.h"

#include "pc/cp437.h"

#include <string_view>

namespace player {

namespace {
constexpr size_t kSplitWork = 63;

bool is_separator(uint8_t c) {
    return c == '\\' || c == ':';
}
} // namespace

void path_normalise(CountedString& path) {
    size_t out = 0;
    // Characters the current name or extension may still take. c:/longfilename.text becomes
    // C:\LONGFILE.TEX.
    int room = 8;
    bool dot = false;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t c = pc::cp437_upper_ascii_and_umlauts(path[i]);
        if (c == '/') c = '\\';
        if (c <= 0x20) continue;
        if (is_separator(c)) {
            room = 8;
            dot = false;
        } else if (c == '.') {
            if (!dot) {
                dot = true;
                room = 3;
            } else if (room == 3) {
                // The second dot of "..", with nothing between the two.
                room = 0;
            } else {
                continue;
            }
        } else if (room > 0) {
            --room;
        } else {
            continue;
        }
        // out never passes i, so writing in place does not touch characters still to be read.
        path.set(out++, c);
    }
    path.truncate(out);
}

void path_split(const CountedString& path, CountedString& drive, CountedString& dir,
                CountedString& name, CountedString& ext) {
    // These are emptied before the path is copied, so neither may be the same string as path.
    ext.clear();
    drive.clear();
    CountedString work(kSplitWork, path.view());
    path_normalise(work);
    std::string_view s = work.view();

    // Positions are one past the character, so that 0 is "before the start".
    size_t name_end = s.size();
    size_t stop = s.size();
    bool dot_seen = false;
    while (stop > 0) {
        uint8_t c = uint8_t(s[stop - 1]);
        if (is_separator(c)) break;
        if (c == '.' && !dot_seen) {
            dot_seen = true;
            ext.assign(s.substr(stop, name_end - stop));
            name_end = stop - 1;
        }
        --stop;
    }
    name.assign(s.substr(stop, name_end - stop));

    size_t colon = stop;
    while (colon > 0 && s[colon - 1] != ':') --colon;
    dir.assign(s.substr(colon, stop - colon));
    // A colon with no character before it gives no drive.
    if (colon >= 2) drive.assign(s.substr(colon - 2, 2));
}

void path_join(CountedString& result, const CountedString& drive, const CountedString& dir,
               const CountedString& name, const CountedString& ext) {
    // Overwritten first, so result must not be the string passed as dir, name or ext.
    result.assign(drive);
    result.append(dir).append(name).push_back('.').append(ext);
}

} // namespace player
