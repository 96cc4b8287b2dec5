#include "slideshow/slideshow.h"

#include "pc/dos_files.h"
#include "pc/machine.h"
#include "slideshow/console.h"
#include "slideshow/fastpcx.h"
#include "slideshow/freadln.h"
#include "slideshow/keyboard.h"
#include "slideshow/pcx_screen.h"

#include <algorithm>
#include <limits>

namespace slideshow {

namespace {

constexpr int kTabWidth = 4;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The columns of `part` laid out from column 0, tabs as blanks, padded or
// cut to the entry width.
std::string lay_out(std::string_view part) {
    std::string out;
    for (char c : part) {
        if (c == '\t') {
            out.append(size_t(kTabWidth - out.size() % kTabWidth), ' ');
        } else {
            out.push_back(c);
        }
    }
    out.resize(NENTRYWIDT, ' ');
    return out;
}

// Appends the entries of one line (without its CR LF).
void wrap_line(std::string_view line, std::vector<std::string>& out) {
    do {
        size_t col = 0, passing = line.size(), last_blank = std::string_view::npos;
        for (size_t j = 0; j < line.size(); ++j) {
            size_t end = line[j] == '\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
            if (is_blank(line[j])) last_blank = j;
            if (end > size_t(NENTRYWIDT)) {
                passing = j;
                break;
            }
            col = end;
        }
        if (passing == line.size()) {
            out.push_back(lay_out(line));
            return;
        }
        size_t cut = last_blank != std::string_view::npos ? last_blank + 1 : passing;
        out.push_back(lay_out(line.substr(0, cut)));
        line.remove_prefix(cut);
    } while (!line.empty());
}

void usage(pc::Machine& m) {
    SAYLINE(m, "Syntax:  diaschau  <DateiName>");
    SAYLINE(m, "         <DateiName> ist eine SHOW-Datei. ");
    SAYLINE(m, "         DIASCHAU unterst\x81tzt nur VGA 320x200x256, VGA 640x480x16 und");
    SAYLINE(m, "         EGA 640x350x16 Vollbild-Formate.");
}

} // namespace

const char* status_text(int status) {
    switch (status) {
    case PCX_NOT_OPENED:
        return "Datei nicht gefunden";
    case PCX_NOT_PCX:
        return "Keine PCX-Datei";
    case PCX_UNSUPPORTED:
        return "PCX-Format wird nicht unterst\x81tzt";
    }
    return nullptr;
}

std::string read_show_text(pc::Machine& m, const std::string& name) {
    auto NH = m.files.open(name, 0);
    if (!NH.ok) return {};
    std::string text = FREADLN(m, NH.value, NSHOWCHUNK);
    m.files.close(NH.value);
    return text;
}

std::vector<std::string> SHOWLINES(std::string_view CTEXT) {
    std::vector<std::string> entries;
    while (!CTEXT.empty()) {
        auto eol = first_line_end(CTEXT);
        wrap_line(CTEXT.substr(0, eol ? eol->at : CTEXT.size()), entries);
        if (!eol) break;
        CTEXT.remove_prefix(eol->at + eol->length);
    }
    return entries;
}

int32_t DELAYHUND(std::string_view ZEILE2) {
    size_t i = 0;
    while (i < ZEILE2.size() && ZEILE2[i] == ' ') ++i;
    bool negative = false;
    if (i < ZEILE2.size() && (ZEILE2[i] == '-' || ZEILE2[i] == '+')) negative = ZEILE2[i++] == '-';
    auto digit = [&](size_t k) {
        return k < ZEILE2.size() && ZEILE2[k] >= '0' && ZEILE2[k] <= '9';
    };
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    int64_t hundredths = 0;
    for (; digit(i); ++i) hundredths = std::min(kMax, hundredths * 10 + (ZEILE2[i] - '0') * 100);
    if (i < ZEILE2.size() && ZEILE2[i] == '.') {
        ++i;
        for (int scale = 10; scale >= 1 && digit(i); scale /= 10, ++i) {
            hundredths = std::min(kMax, hundredths + (ZEILE2[i] - '0') * scale);
        }
    }
    return int32_t(negative ? -hundredths : hundredths);
}

ShowEntry SHOWENTRY(std::string_view CLINE) {
    size_t blank = std::min(CLINE.find(' '), CLINE.size());
    std::string_view ZEILE2 = CLINE.substr(blank);
    ZEILE2 = ZEILE2.substr(0, ZEILE2.find_last_not_of(' ') + 1);
    return {std::string(CLINE.substr(0, blank)), DELAYHUND(ZEILE2.empty() ? "10" : ZEILE2)};
}

bool ACTIVE(const ShowEntry& entry) {
    std::string_view name = entry.CNAME;
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    return name.size() > 3;
}

namespace {

// The show's entries: names and delays.
struct ShowList {
    std::vector<std::string> CNAMELIST;
    std::vector<int32_t> NDELAYLIST;
};

ShowList read_show(pc::Machine& m, const std::string& CSHOWFILE) {
    ShowList show;
    for (const std::string& line : SHOWLINES(read_show_text(m, CSHOWFILE))) {
        ShowEntry entry = SHOWENTRY(line);
        show.CNAMELIST.push_back(entry.CNAME);
        show.NDELAYLIST.push_back(entry.NHUNDREDS);
    }
    return show;
}

// The picture, or in text mode why it is not shown and, unless its format
// is one the show does not know, a key to go on.
void show_picture(pc::Machine& m, const std::string& name) {
    int NSTATUS = FASTPCX(m, name);
    if (const char* text = status_text(NSTATUS)) {
        TXTMODE(m);
        SAYLINE(m, text);
        if (NSTATUS != PCX_UNSUPPORTED) WAITKEY(m, 0);
    }
}

// A pause lasts until Space, Esc or F10.
void pause_show(pc::Machine& m) {
    int NPAUSEKEY;
    do {
        NPAUSEKEY = WAITKEY(m, 0);
    } while (NPAUSEKEY != KEY_SPACE && NPAUSEKEY != KEY_ESC && NPAUSEKEY != KEY_F10);
}

// The entry before the one to show after entry i (from 1) of N, on KEY:
// Home goes to the first, End to the last, Left one back; Space pauses.
int entry_after_key(pc::Machine& m, int KEY, int i, int N) {
    if (KEY == KEY_SPACE) {
        pause_show(m);
    } else if (KEY == KEY_HOME) {
        i = 0;
    } else if (KEY == KEY_END) {
        i = N - 1;
    } else if (KEY == KEY_LEFT) {
        i -= 2;
    }
    return std::max(i, 0);
}

// One pass from the first entry; false when the show is over (Esc, F10, or
// the last entry shown).
bool show_pass(pc::Machine& m, const ShowList& show) {
    const int N = int(show.CNAMELIST.size());
    for (int i = 1; i <= N; ++i) {
        const std::string& name = show.CNAMELIST[size_t(i - 1)];
        if (!ACTIVE({name, 0})) continue;
        show_picture(m, name);
        const int KEY = WAITKEY(m, show.NDELAYLIST[size_t(i - 1)]);
        if (KEY == KEY_ESC || KEY == KEY_F10) return false;
        i = entry_after_key(m, KEY, i, N);
        if (i == N) return false;
    }
    return true;
}

} // namespace

void SLIDESHOW(pc::Machine& m, const std::optional<std::string>& CSHOWFILE) {
    CLEARSCRN(m);
    if (!CSHOWFILE) {
        CLEARSCRN(m);
        usage(m);
        return;
    }
    if (!m.files.exists(*CSHOWFILE)) {
        SAYLINE(m, "SHOW-Datei nicht gefunden");
        return;
    }
    const ShowList show = read_show(m, *CSHOWFILE);
    // Without a picture to show the loop would never wait: end as after Esc.
    bool OK =
        std::any_of(show.CNAMELIST.begin(), show.CNAMELIST.end(), [](const std::string& name) {
            return ACTIVE({name, 0});
        });
    while (OK) OK = show_pass(m, show);
    TXTMODE(m);
    CLEARSCRN(m);
}

} // namespace slideshow
