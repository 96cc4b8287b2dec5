// The show text split into entries, and each entry read as name and delay:
// every entry is 30 columns wide, and only blanks, tabs and the line ends
// (CR LF, or an LF alone) are lost on the way.
#include "fuzz/fuzz_support.h"
#include "slideshow/freadln.h"
#include "slideshow/slideshow.h"

namespace {

std::string visible(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        auto eol = slideshow::first_line_end(s);
        for (char c : s.substr(0, eol ? eol->at : s.size()))
            if (c != ' ' && c != '\t') out += c;
        s.remove_prefix(eol ? eol->at + eol->length : s.size());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    std::string joined;
    for (const std::string& entry : slideshow::SHOWLINES(text)) {
        fuzz::expect(entry.size() == size_t(slideshow::NENTRYWIDT), "an entry is 30 columns");
        fuzz::expect(entry.find('\t') == std::string::npos, "tabs become blanks");
        fuzz::expect(!slideshow::first_line_end(entry), "an entry holds no line end");
        joined += visible(entry);
        const slideshow::ShowEntry e = slideshow::SHOWENTRY(entry);
        fuzz::expect(entry.starts_with(e.CNAME) && e.CNAME.find(' ') == std::string::npos,
                     "the name is the entry up to its first blank");
        fuzz::expect(slideshow::ACTIVE(e) == (e.CNAME.size() > 3),
                     "names of more than three characters are shown");
    }
    fuzz::expect(joined == visible(text), "no character but blanks, tabs and line ends is lost");
    return 0;
}
