// The show text split into entries, and each entry read as name and delay:
// every entry is 30 columns wide, and only blanks, tabs and the CR LF line
// ends are lost on the way.
#include "fuzz/fuzz_support.h"
#include "slideshow/slideshow.h"

namespace {

std::string visible(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.substr(i, 2) == "\r\n")
            ++i;
        else if (s[i] != ' ' && s[i] != '\t')
            out += s[i];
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
        fuzz::expect(entry.find("\r\n") == std::string::npos, "an entry holds no line end");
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
