/*
 * Checks a slide show without playing it. check_show reads the show file with the slide show's own
 * reading functions, turns each line into an entry, and asks picture_verdict about the picture of
 * each active one. The report is put together in code page 437, one byte a character, so that
 * columns can be padded by byte count; say() turns a finished line into UTF-8. Notes on line ends,
 * unread bytes and the way the show ends follow the entries, and the counts of active and shown
 * entries decide the result.
 */
#include "tools/pcx/show_check.h"

#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/machine.h"
#include "slideshow/fastpcx.h"
#include "slideshow/freadln.h"
#include "slideshow/slideshow.h"
#include "tools/pcx/pcx_convert.h"

#include <algorithm>
#include <vector>

namespace pcx {

namespace {

using namespace slideshow;

void say(std::ostream& out, std::string_view cp437) {
    out << pc::cp437_to_utf8(cp437) << "\n";
}

} // namespace

std::string delay_text(int32_t hundredths) {
    if (hundredths <= 0) return "bis Taste";
    std::string s = std::to_string(hundredths / 100);
    if (int rest = hundredths % 100) {
        s += '.';
        s += char('0' + rest / 10);
        if (rest % 10) s += char('0' + rest % 10);
    }
    return s + " s";
}

Verdict picture_verdict(pc::Machine& m, const std::string& name) {
    // diaschau would stop at the critical-error prompt here.
    if (m.files.resolve(name).drive_not_ready) return {false, "Laufwerk nicht bereit"};
    PcxLayout layout = pcx_layout(m, name);
    if (layout.status != PCX_SHOWN) return {false, status_text(layout.status)};
    // Only the layout is needed, not the picture data. The handle is closed before the size test,
    // so neither return below leaves it open.
    m.files.close(layout.handle);
    if (layout.data_length > NMAXDATA) {
        // The literal is split after \x94 because a hex escape takes in every hex digit that
        // follows, and the "c" of "chstens" is one.
        return {false, "Bild zu gro\xE1: " + std::to_string(layout.data_length) +
                           " Bytes Bilddaten, h\x94"
                           "chstens " +
                           std::to_string(NMAXDATA) + "; diaschau endet hier mit Code 1"};
    }
    // Indexed by the number of layout.format, so the order here must match the order of that
    // enumeration.
    static constexpr Target kTarget[] = {Target::Vga256, Target::Vga16, Target::Ega16};
    return {true, target_info(kTarget[int(layout.format)]).name};
}

namespace {

std::string padded(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// The show file's size when diaschau reads less of it than there is.
int64_t unread_size(pc::Machine& m, const std::string& show, size_t read) {
    auto h = m.files.open(show, 0);
    // A file that cannot be opened counts as having nothing unread, so no note is written for it.
    if (!h.ok) return 0;
    int64_t size = FILESIZE(m, h.value);
    m.files.close(h.value);
    return size > int64_t(read) ? size : 0;
}

// Which line ends the text read has, when they are not the CR LF of DOS
// throughout: diaschau takes an LF alone as a line end too, but an author
// may want to know what the editor wrote. Empty for CR LF alone.
std::string line_ends_note(std::string_view text) {
    int crlf = 0, lf = 0;
    // Each round cuts off the text up to and including the line end it found. "a\r\nb\n" counts
    // one CR LF, goes on with "b\n" and counts one LF. A last line without an end counts for
    // neither.
    while (auto e = first_line_end(text)) {
        ++(e->length == 2 ? crlf : lf);
        text.remove_prefix(e->at + e->length);
    }
    if (lf == 0) return {};
    if (crlf == 0) return "Zeilenenden: LF (Linux), diaschau liest sie wie CR LF";
    return "Zeilenenden: gemischt, " + std::to_string(crlf) + " mit CR LF (DOS), " +
           std::to_string(lf) + " mit LF (Linux)";
}

} // namespace

int check_show(pc::Machine& m, const std::string& show, std::ostream& out) {
    if (m.files.resolve(show).drive_not_ready || !m.files.exists(show)) {
        say(out, "SHOW-Datei nicht gefunden");
        return 2;
    }
    const std::string text = read_show_text(m, show);
    std::vector<ShowEntry> entries;
    for (const std::string& line : SHOWLINES(text)) entries.push_back(SHOWENTRY(line));

    size_t name_width = 4;
    for (const auto& e : entries) name_width = std::max(name_width, e.CNAME.size());
    const size_t number_width = std::to_string(entries.size()).size();

    int active = 0, shown = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ShowEntry& e = entries[i];
        std::string number = std::to_string(i + 1);
        // Numbers are set flush right: with 12 entries the width is 2, and entry 3 gets one blank
        // before it.
        std::string line = std::string(number_width - number.size(), ' ') + number + "  " +
                           padded(e.CNAME, name_width) + "  ";
        if (!ACTIVE(e)) {
            line += "inaktiv";
        } else {
            ++active;
            Verdict v = picture_verdict(m, e.CNAME);
            shown += v.shows;
            line += padded(delay_text(e.NHUNDREDS), 9) + "  " + v.text;
        }
        say(out, line);
    }
    if (std::string note = line_ends_note(text); !note.empty()) say(out, note);
    if (int64_t size = unread_size(m, show, text.size())) {
        say(out, "diaschau liest nur die ersten " + std::to_string(text.size()) + " von " +
                     std::to_string(size) + " Bytes der SHOW-Datei (" + std::to_string(NSHOWCHUNK) +
                     " Zeilen zu h\x94"
                     "chstens " +
                     std::to_string(NLINELENGT) + " Bytes)");
    }
    // This return also covers a show without any entry, so entries.back() below is never called on
    // an empty vector.
    if (active == 0) {
        say(out, "Kein aktiver Eintrag: diaschau zeigt nichts");
        return 1;
    }
    if (!ACTIVE(entries.back())) {
        say(out, "Der letzte Eintrag ist inaktiv: die Schau wiederholt sich ohne Ende, bis Esc "
                 "oder F10");
    }
    say(out, std::to_string(shown) + " von " + std::to_string(active) +
                 " aktiven Eintr\x84gen zeigen ihr Bild");
    return shown == active ? 0 : 1;
}

} // namespace pcx
