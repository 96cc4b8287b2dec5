// FREADLN over an arbitrary file from an arbitrary position, against the
// rule it keeps: each chunk is a line with its CR LF when both lie within
// the next 30 bytes, else those 30 bytes.
#include "fuzz/fuzz_support.h"
#include "pc/dos_files.h"
#include "slideshow/freadln.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int nlines = data[0] % 40;
    const std::string_view file = fuzz::as_text(data + 2, size - 2);
    const size_t start = data[1] % (file.size() + 8); // past the end too
    fuzz::put_file("show.txt", {data + 2, size - 2});
    fuzz::Rig& rig = fuzz::Rig::fresh();
    auto h = rig.m.files.open("D:\\SHOW.TXT", 0);
    fuzz::expect(h.ok, "the file opens");
    rig.m.files.seek(h.value, int32_t(start), 0);
    const std::string got = slideshow::FREADLN(rig.m, h.value, nlines);

    size_t pos = start;
    for (int n = 0; n < nlines && pos < file.size(); ++n) {
        const std::string_view window = file.substr(pos, slideshow::NLINELENGT);
        const size_t eol = window.find("\r\n");
        pos += eol == std::string_view::npos ? window.size() : eol + 2;
    }
    const std::string_view want = start < file.size() ? file.substr(start, pos - start) : "";
    fuzz::expect(got == want, "the chunks are the lines, or 30 bytes of a longer line");
    fuzz::expect(slideshow::FILEPOS(rig.m, h.value) == int64_t(start + want.size()),
                 "the file is left just after the last byte taken");
    rig.m.files.close(h.value);
    return 0;
}
