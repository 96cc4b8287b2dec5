/*
 * Reads text through a DOS handle in chunks that stop at a line end, and leaves the file position
 * just after the last byte taken. Chunks of up to 30 bytes are read ahead, searched for a line end
 * and cut there; the seek helper then steps back over the surplus. The size is measured once at
 * the start, and the bytes left over from it set the length of later reads.
 */
#include "slideshow/freadln.h"

#include "pc/dos_files.h"
#include "pc/machine.h"

#include <algorithm>

namespace slideshow {

namespace {

int64_t seek(pc::Machine& m, uint16_t handle, int64_t offset, uint8_t origin) {
    auto r = m.files.seek(handle, int32_t(offset), origin);
    return r.ok ? int64_t(r.position) : 0;
}

} // namespace

std::optional<LineEnd> first_line_end(std::string_view text, bool after_cr) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR LF is reported at its CR; a CR without an LF behind it is ordinary text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return LineEnd{i, 2};
        if (text[i] == '\n' && !(i == 0 && after_cr)) return LineEnd{i, 1};
    }
    return std::nullopt;
}

int64_t FILEPOS(pc::Machine& m, uint16_t NHANDLE) {
    return seek(m, NHANDLE, 0, 1);
}

int64_t FILESIZE(pc::Machine& m, uint16_t NHANDLE) {
    int64_t NCURRENT = seek(m, NHANDLE, 0, 1);
    int64_t NLENGTH = seek(m, NHANDLE, 0, 2);
    // Measuring moved the position to the end, so put it back.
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
        // When a CR is the 30th byte, its LF opens the next chunk. That LF ends no line there, so
        // the chunk runs on to the following line end.
        bool after_cr = !CLINES.empty() && CLINES.back() == '\r';
        auto eol = first_line_end(CBUFFER, after_cr);
        if (!eol) {
            CLINES.append(CBUFFER, 0, size_t(NCHRSREAD));
            NCURPOS += NCHRSREAD;
        } else {
            // Up to and including the line end; the bytes after it are read
            // again by the next chunk.
            size_t taken = eol->at + eol->length;
            CLINES.append(CBUFFER, 0, taken);
            NCURPOS += int64_t(taken);
            // The read went past the line: of 30 bytes with "ab" CR LF in front, 4 are taken and
            // 26 given back.
            seek(m, NHANDLE, NCURPOS, 0);
        }
        if (remaining() < NLINELENGT) NCHRSTOREA = remaining();
    }
    return CLINES;
}

} // namespace slideshow
