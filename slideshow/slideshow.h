#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace slideshow {

// Width of one show entry in columns.
constexpr int NENTRYWIDT = 30;
// Chunks of the show file that are read.
constexpr int NSHOWCHUNK = 30;

// The show text divided into entries of 30 columns: at each CR LF, tabs to
// the next multiple of 4, longer lines word-wrapped.
std::vector<std::string> SHOWLINES(std::string_view CTEXT);

struct ShowEntry {
    std::string CNAME;
    int32_t NHUNDREDS; // 0 or less: until a key is pressed
};
// The file name (up to the first blank) and delay of one 30-column entry.
ShowEntry SHOWENTRY(std::string_view CLINE);
// A delay text read as decimal seconds, in whole hundredths.
int32_t DELAYHUND(std::string_view ZEILE2);
// Entries with names of three characters or fewer are never shown.
bool ACTIVE(const ShowEntry& entry);

// The message the show gives for a picture FASTPCX did not show; null for
// PCX_SHOWN.
const char* status_text(int status);
// The show file's text as the show reads it: its first NSHOWCHUNK chunks,
// empty when it cannot be opened.
std::string read_show_text(pc::Machine& m, const std::string& name);

// The show: reads the show file, then shows its pictures with their times
// and keys, and ends in text mode. No name gives the usage text.
void SLIDESHOW(pc::Machine& m, const std::optional<std::string>& CSHOWFILE);

} // namespace slideshow
