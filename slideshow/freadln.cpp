#include "slideshow/freadln.h"

#include "pc/machine.h"

#include <algorithm>

namespace slideshow {

namespace {

constexpr std::string_view CDELIM = "\r\n";

int64_t seek(pc::Machine& m, uint16_t handle, int64_t offset, uint8_t origin) {
    auto r = m.files.seek(handle, int32_t(offset), origin);
    return r.ok ? int64_t(r.position) : 0;
}

} // namespace

int64_t FILEPOS(pc::Machine& m, uint16_t NHANDLE) {
    return seek(m, NHANDLE, 0, 1);
}

int64_t FILESIZE(pc::Machine& m, uint16_t NHANDLE) {
    int64_t NCURRENT = seek(m, NHANDLE, 0, 1);
    int64_t NLENGTH = seek(m, NHANDLE, 0, 2);
    seek(m, NHANDLE, NCURRENT, 0);
    return NLENGTH;
}

std::string FREADLN(pc::Machine& m, uint16_t NHANDLE, int NLINES) {
    int64_t NCURPOS = FILEPOS(m, NHANDLE);
    int64_t NFILESIZE = FILESIZE(m, NHANDLE);
    // A position past the end leaves nothing to read.
    auto remaining = [&] { return std::max<int64_t>(0, NFILESIZE - NCURPOS); };
    int64_t NCHRSTOREA = std::min<int64_t>(NLINELENGT, remaining());
    std::string CLINES;
    for (int NCOUNT = 1; NCOUNT <= NLINES && NCHRSTOREA != 0; ++NCOUNT) {
        std::string CBUFFER(size_t(NCHRSTOREA), ' ');
        auto r =
            m.files.read(NHANDLE, reinterpret_cast<uint8_t*>(CBUFFER.data()), uint16_t(NCHRSTOREA));
        int64_t NCHRSREAD = r.ok ? r.value : 0;
        if (NCHRSREAD != NCHRSTOREA) NCHRSTOREA = 0;
        size_t at = CBUFFER.find(CDELIM);
        size_t NEOLPOS = at == std::string::npos ? 0 : at + 1;
        if (NEOLPOS == 0) {
            CLINES.append(CBUFFER, 0, size_t(NCHRSREAD));
            NCURPOS += NCHRSREAD;
        } else {
            CLINES.append(CBUFFER, 0, NEOLPOS + 1);
            NCURPOS += int64_t(NEOLPOS) + 1;
            seek(m, NHANDLE, NCURPOS, 0);
        }
        if (remaining() < NLINELENGT) NCHRSTOREA = remaining();
    }
    return CLINES;
}

} // namespace slideshow
