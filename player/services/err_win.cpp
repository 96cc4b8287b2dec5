/*
 * Builds the text of an error message, shows it in a window and waits for a key that stands for an
 * offered action. The text is one string of at most 255 bytes in which separators mark the lines
 * and escapes the colours; it is composed first, then its placeholders are filled, and only then
 * is it split and measured. Labels, notices and window nesting come from the ErrWinState of the
 * run, so the language must be loaded before a message is built.
 */
#include "player/services/err_win.h"

#include "pc/cp437.h"
#include "pc/timing.h"
#include "player/core/con.h"
#include "player/core/player_exit.h"
#include "player/core/player_state.h"
#include "player/services/task.h"
#include "player/windows/win_area.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace player {

namespace {

constexpr uint8_t kLineSep = 0x60;
constexpr size_t kMessageMax = 255;
constexpr size_t kFieldMax = 31;
// Counted in bytes, escapes included. With the frame's 6 columns a full line makes a window of 78
// columns.
constexpr size_t kLineMax = 72;
// Rows 0 to 22 hold a window of at most 19 lines.
constexpr size_t kLinesMax = 19;
// Centred a little below the middle, within rows 0 to 22 and columns 0 to
// 78 with the frame's 6 columns.
constexpr WinPlacement kErrWinPlacement = {37, 13, 73, 23};

constexpr uint8_t kFrameStyle = 3;
constexpr uint8_t kFrameAttr = 0x40;
constexpr uint8_t kFillAttr = 0x07;

constexpr uint32_t kBeepHz = 1760;
constexpr uint32_t kBeepMs = 300;

struct Text {
    uint16_t code;
    std::string_view german, english;
};

// Catalogue texts; escapes are 01h and two hex digits, split off the literal
// where a hex digit follows.
constexpr Text kCatalogue[] = {
    {2, "Datei %1%2 nicht gefunden", "File %1%2 not found"},
    {3, "Pfad %1%2 nicht gefunden", "Path %1%2 not found"},
    {5, "Zugriff verweigert %1%2", "Access denied %1%2"},
    {8, "Nicht gen\x81gend Speicher", "Not enougth memory"},
    {15, "Ung\x81ltiges Laufwerk %1", "Invalid drive %1"},
    {21, "Laufwerk %1 nicht bereit", "Drive %1 not ready"},
    {23, "Laufwerk %1 allgemeiner Fehler", "Drive %1 general failure"},
    {25, "Laufwerk %1 allgemeiner Fehler", "Drive %1 general failure"},
    {27, "Laufwerk %1 allgemeiner Fehler", "Drive %1 general failure"},
    {30, "Laufwerk %1 allgemeiner Fehler", "Drive %1 general failure"},
    {31, "Laufwerk %1 allgemeiner Fehler", "Drive %1 general failure"},
    {112, "Platte %1 voll", "No space on drive %1"},
    {123, "Dateiname fehlerhaft", "Impossible Filename"},
    {ERR_NOT_IN_CURRENT_DIR,
     "Aktuelles Verzeichnis enth\x84lt nicht das`\x01"
     "0C        Programm %1`       Bitte Verzeichnis \x81"
     "berpr\x81"
     "fen ...",
     "Actual directory does not point to %1`       Change directory to %1 ..."},
    {ERR_NO_MEMORY_FOR, "Nicht gen\x81gend Speicher (%1)", "Not enougth memory (%1)"},
};

struct Language {
    std::array<std::string_view, 4> labels; // confirm, abort, ignore, retry
    std::string_view low_memory, no_text, prefix;
};

constexpr Language kGerman = {
    {"\x01"
     "0A<B>\x01"
     "07est\x84tigen ",
     "\x01"
     "0A<A>\x01"
     "07bbrechen ",
     "\x01"
     "0A<I>\x01"
     "07gnorieren ",
     "\x01"
     "0A<W>\x01"
     "07iederholen "},
    "\x01"
    "40 Speichermangel ! \x01"
    "07",
    "Kein Fehlertext vorhanden",
    "\x01"
    "0CFehler: ",
};

constexpr Language kEnglish = {
    {"\x01"
     "0A<C>\x01"
     "07onfirm ",
     "\x01"
     "0A<A>\x01"
     "07bort ",
     "\x01"
     "0A<I>\x01"
     "07gnore ",
     "\x01"
     "0A<R>\x01"
     "07etry "},
    "\x01"
    "40 Low memory ! \x01"
    "07",
    "No error message",
    "\x01"
    "0CError: ",
};

// The choices each label answers, in the order the labels stand.
constexpr std::array<uint16_t, 4> kLabelChoices = {CHOICE_CONFIRM, CHOICE_ABORT | CHOICE_ABORT_EXIT,
                                                   CHOICE_IGNORE, CHOICE_RETRY};

// Also forgets the nesting of windows, so it must not run while an error window is open.
void load(ErrWinState& s, uint16_t language) {
    s.language = language;
    s.nesting = WinNesting{};
    const Language& lang = language == ERR_WIN_GERMAN ? kGerman : kEnglish;
    for (size_t i = 0; i < s.labels.size(); ++i) s.labels[i].assign(lang.labels[i]);
    s.low_memory.assign(lang.low_memory);
    s.no_text.assign(lang.no_text);
}

// Null for a code without a text; err_win_message then shows the bare number and the info string.
const Text* catalogue_entry(uint16_t code) {
    for (const Text& t : kCatalogue)
        if (t.code == code) return &t;
    return nullptr;
}

// The key that picks a label is read out of the label's own text, so "<B>" answers to B and the
// keys follow the language. The loop stops one short of the end so that a character after "<"
// exists; 0 means no key.
uint8_t label_letter(const CountedString& label) {
    for (size_t i = 0; i + 1 < label.size(); ++i)
        if (label[i] == '<') return label[i + 1];
    return 0;
}

// Field n (from 1) of the "/"-separated info string; a missing one is empty.
std::string_view info_field(const CountedString& info, int n) {
    std::string_view s = info.view();
    for (int i = 1; i < n; ++i) {
        size_t slash = s.find('/');
        if (slash == std::string_view::npos) return {};
        s.remove_prefix(slash + 1);
    }
    // Without a further slash find gives npos, which min turns into 31; substr then stops at the
    // end of the string.
    return s.substr(0, std::min(s.find('/'), kFieldMax));
}

// Works in place from left to right. With the info C:/DEMO.VSF, "Datei %1%2 nicht" becomes "Datei
// C:DEMO.VSF nicht". A percent sign without a digit from 1 to 9 after it is dropped.
void fill_placeholders(CountedString& msg, const CountedString& info) {
    size_t i = 0;
    while (i < msg.size()) {
        if (msg[i] != '%') {
            ++i;
            continue;
        }
        msg.erase(i);
        const size_t at = i;
        uint8_t c = msg[i];
        if (i < msg.size() && c >= '1' && c <= '9') {
            msg.erase(i);
            std::string_view field = info_field(info, c - '0');
            // What does not fit the message is cut off, so i may advance only by the part that
            // went in. Moving past the field also keeps a percent sign inside it from being taken
            // for a placeholder.
            size_t room = msg.capacity() - i;
            msg.insert(i, field);
            i += std::min(field.size(), room);
        }
        // Blanks meet where the field went in: an empty field between two
        // blanks leaves one blank.
        if (at > 0 && at < msg.size() && msg[at - 1] == ' ' && msg[at] == ' ') {
            msg.erase(at);
            // One character before i has gone; i moves back with it, or the next character would
            // be skipped.
            if (i > at) --i;
        }
    }
}

// Sounds the speaker through timer channel 2 and returns when the tone is over. Interrupts are on
// when it returns, whatever they were before.
void beep(pc::Machine& m, uint32_t hz, uint32_t ms) {
    // Keeps the divisor within its 16 bits: the timer runs at about 1.19 MHz, so 37 Hz gives some
    // 32,000, while 18 Hz would already overflow.
    hz = std::max<uint32_t>(hz, 37);
    uint16_t divisor = uint16_t(pc::timing::kDosPitHz / hz);
    m.cli();
    m.out8(0x43, 0xB6);
    m.sti();
    m.cli();
    // The timer takes the divisor as two writes to the same port, low byte first; with interrupts
    // off nothing can come between them.
    m.out8(0x42, uint8_t(divisor));
    m.out8(0x42, uint8_t(divisor >> 8));
    m.sti();
    m.cli();
    // Only the two low bits, timer gate and speaker, are changed; the others on this port serve
    // other devices and are written back as read.
    m.out8(0x61, uint8_t(m.in8(0x61) | 0x03));
    m.sti();
    // Interrupts must be on here, since timer ticks end the sleep. Without a registered task
    // client it returns at once and the tone is cut short.
    task_sleep(m, ms);
    m.cli();
    m.out8(0x61, uint8_t(m.in8(0x61) & ~0x03));
    m.sti();
}

} // namespace

// The lines are views into the text, which must outlive them unchanged. Two separators in a row
// give an empty line between: a``b makes three lines.
std::vector<std::string_view> err_win_text_lines(std::string_view text, size_t max_len) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t sep = text.find(char(kLineSep), start);
        size_t end = sep == std::string_view::npos ? text.size() : sep;
        lines.push_back(text.substr(start, std::min(end - start, max_len)));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    return lines;
}

ErrWinState::ErrWinState(uint16_t lang) : language(lang) {
    load(*this, lang);
}

void err_win_init(pc::Machine& m, uint16_t language) {
    load(player_state(m).err_win, language);
}

CountedString err_win_message(pc::Machine& m, uint16_t code, const CountedString& info,
                              uint16_t offered) {
    const ErrWinState& s = player_state(m).err_win;
    CountedString msg(kMessageMax);
    const Text* text = catalogue_entry(code);
    if (text && s.language == ERR_WIN_GERMAN)
        msg.append(kGerman.prefix).append(text->german).push_back(kLineSep);
    else if (text)
        msg.append(kEnglish.prefix).append(text->english).push_back(kLineSep);
    else {
        char number[8];
        // Codes from 32768 up print as negative numbers; the longest, -32768, fits the 8 bytes
        // with its closing zero.
        std::snprintf(number, sizeof number, "%5d", int(int16_t(code)));
        msg.append(kEnglish.prefix)
            .append("\x01"
                    "07Code: \x01"
                    "0C")
            .append(number)
            .push_back(kLineSep)
            .append("       Info: \x01"
                    "0C")
            .append(info)
            .push_back(kLineSep)
            .append(s.no_text)
            .push_back(kLineSep);
    }
    // A second separator after the one that ends the text: it leaves an empty line above the
    // actions.
    msg.push_back(kLineSep);
    // A label appears if at least one of its choices is offered; the abort label stands for both
    // CHOICE_ABORT and CHOICE_ABORT_EXIT.
    for (size_t i = 0; i < s.labels.size(); ++i)
        if (offered & kLabelChoices[i]) msg.append(s.labels[i]);
    // Keeps the action line from being empty even when no label was added, so that it still counts
    // as the last line.
    msg.push_back(' ');
    fill_placeholders(msg, info);
    return msg;
}

// The action bits offered must include one that a key can choose, because the waiting loop ends
// only on an offered action.
uint16_t err_win_show(pc::Machine& m, uint16_t code, const CountedString& info, uint16_t offered) {
    ErrWinState& s = player_state(m).err_win;
    CountedString msg = err_win_message(m, code, info, offered);
    std::vector<std::string_view> lines = err_win_text_lines(msg.view(), kLineMax);
    // Only an info string full of line separators gets here; the action line
    // stays in sight.
    if (lines.size() > kLinesMax) {
        // Of 25 lines the first 18 stay and the 25th, with the actions, becomes the 19th.
        lines[kLinesMax - 1] = lines.back();
        lines.resize(kLinesMax);
    }

    int width = 0;
    for (std::string_view line : lines) width = std::max(width, con_visible_length(line));
    int lines_n = int(lines.size());
    // Two rows above the text and two below: 3 lines make a height of 7, with text in rows y+2 to
    // y+4.
    int height = lines_n + 4;

    const WinNesting::Position pos = win_nest(s.nesting, kErrWinPlacement, -1, -1, width, height);

    if (!win_area_open(m, uint16_t(pos.x), uint16_t(pos.y), uint16_t(width + 6), uint16_t(height),
                       kFrameStyle, kFrameAttr, kFillAttr)) {
        // No window could be opened, so the same rectangle is painted straight onto the screen.
        // Here the corners are inclusive, hence 5 and not 6 columns added.
        int x2 = pos.x + width + 5, y2 = pos.y + height - 1;
        con_fill_rect(m, pos.x, pos.y, x2, y2, kFillAttr);
        con_frame(m, pos.x, pos.y, x2, y2, kFrameStyle - 1, kFrameAttr);
        // Tells the nesting that this window has no saved background; it must be counted before
        // win_unnest runs.
        ++s.nesting.unsaved;
        err_win_low_memory(m);
    }
    for (int i = 0; i < lines_n; ++i) con_write_escaped(m, pos.x + 3, pos.y + 2 + i, lines[i]);
    // The text starts at x+3, so this is the last column of the action line, its closing blank,
    // where the pressed key is shown.
    con_goto(m, pos.x + 2 + con_visible_length(lines.back()), pos.y + 1 + lines_n);

    beep(m, kBeepHz, kBeepMs);
    uint16_t chosen = 0;
    uint8_t ch = 0;
    while (chosen == 0) {
        uint16_t key = key_read(m);
        // Gives 0 when confirming is not offered, and the loop waits on.
        if (key == KEY_ESC || key == KEY_F10) chosen = offered & CHOICE_CONFIRM;
        ch = pc::cp437_upper_ascii_and_umlauts(key_char(key));
        for (size_t i = 0; i < s.labels.size(); ++i)
            if (ch == label_letter(s.labels[i])) chosen = offered & kLabelChoices[i];
    }
    // Control characters such as Esc leave no mark on the screen.
    if (ch >= 32) con_putc(m, ch);

    // The window goes before the program may end, so it is closed on both ways out.
    win_unnest(m, s.nesting, 1);
    if (chosen & CHOICE_ABORT_EXIT) player_exit(m, EXIT_ERROR);
    return chosen;
}

void err_win_low_memory(pc::Machine& m) {
    const CountedString& notice = player_state(m).err_win.low_memory;
    con_write_escaped(m, 80 - con_visible_length(notice), 0, notice);
    beep(m, kBeepHz, kBeepMs);
}

} // namespace player
