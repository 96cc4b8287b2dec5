#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace pc {
class Machine;
}

namespace pcx {

// pcxmake check: reads the show file `show` (a DOS path in code page 437, on
// the machine's drives) as diaschau reads it and writes one line an entry on
// `out` (UTF-8): number, file name, delay and what diaschau does with the
// picture, then whether the show repeats or has nothing to show. Returns 0
// when every active entry shows its picture, 2 when the show file is not
// there, otherwise 1.
int check_show(pc::Machine& m, const std::string& show, std::ostream& out);

// What diaschau does with the picture `name`: shows it (the text names its
// format) or not (the text, code page 437, is the message it gives).
struct Verdict {
    bool shows;
    std::string text;
};
Verdict picture_verdict(pc::Machine& m, const std::string& name);

// An entry's time as the check writes it: "4 s", "2.5 s", "bis Taste".
std::string delay_text(int32_t hundredths);

} // namespace pcx
