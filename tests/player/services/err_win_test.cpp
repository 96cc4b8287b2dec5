/*
 * Checks the error window in two stages: the message built from a code, an info string and the
 * offered choices, and then the window that shows it, beeps, waits for a key and restores the
 * screen. The message tests call the builder directly, while the window tests run the whole player
 * on scripted keys and inspect the screens kept at each wait. In the message, a byte 1 followed by
 * two hex digits sets the colour and a backquote ends a line. Neither takes up a cell on the
 * screen.
 */
#include "player/services/file.h"

#include "tests/player/player_fixture.h"

#include <set>

using player::CountedString;

namespace {

// The literal is split after each \x01 because a hex escape takes in every hex digit that follows
// it; unsplit, "\x010A" would be read as one escape.
constexpr std::string_view kAbortLabel = "\x01"
                                         "0A<A>\x01"
                                         "07bbrechen ";

CountedString info(std::string_view s) {
    return CountedString(player::FILE_INFO_MAX, s);
}

// Builds messages without the player's start-up. The language is German until a test calls
// err_win_init.
class ErrWinMessage : public ::testing::Test {
  protected:
    host::HeadlessHost host;
    pc::Machine machine{host, PlayerRig::config()};

    std::string message(uint16_t code, std::string_view info_text,
                        uint16_t offered = player::CHOICE_ABORT_EXIT) {
        return player::err_win_message(machine, code, CountedString(255, info_text), offered).str();
    }
};

// The info string is split at its slash and the two parts are joined in the text, so "C:/DEMO.VSF"
// reads "C:DEMO.VSF" and "A:/" gives just "A:". Code 123 has no place for the info and drops it.
// Codes 23 and 31 share one text.
TEST_F(ErrWinMessage, CatalogueTextsWithPrefixAndActionLine) {
    struct Case {
        uint16_t code;
        const char* info;
        std::string first_line;
    } cases[] = {
        {2, "C:/DEMO.VSF", "Datei C:DEMO.VSF nicht gefunden"},
        {3, "C:/DEMO.VSF", "Pfad C:DEMO.VSF nicht gefunden"},
        {5, "C:/DEMO.VSF", "Zugriff verweigert C:DEMO.VSF"},
        {8, "", "Nicht gen\x81gend Speicher"},
        {15, "B:", "Ung\x81ltiges Laufwerk B:"},
        {21, "A:/", "Laufwerk A: nicht bereit"},
        {21, "", "Laufwerk nicht bereit"},
        {23, "A:/X.", "Laufwerk A: allgemeiner Fehler"},
        {31, "A:/X.", "Laufwerk A: allgemeiner Fehler"},
        {112, "A:/X.", "Platte A: voll"},
        {123, "C:/X.", "Dateiname fehlerhaft"},
        {10002, "Filmpuffer", "Nicht gen\x81gend Speicher (Filmpuffer)"},
    };
    for (const auto& c : cases) {
        // Two backquotes leave an empty line before the labels. The label ends in one blank and
        // the message adds another, which is where the window later puts its cursor.
        std::string expected = "\x01"
                               "0CFehler: " +
                               c.first_line + "``" + std::string(kAbortLabel) + " ";
        EXPECT_EQ(message(c.code, c.info), expected) << c.code;
    }
}

TEST_F(ErrWinMessage, ProgramNotInCurrentDirectory) {
    // A catalogue text may carry its own line breaks, but the colour is set again for the second
    // line and not for the third.
    EXPECT_EQ(message(10001, "VSPLAY.EXE"), "\x01"
                                            "0CFehler: Aktuelles Verzeichnis enth\x84lt nicht das`"
                                            "\x01"
                                            "0C        Programm VSPLAY.EXE`"
                                            "       Bitte Verzeichnis \x81"
                                            "berpr\x81"
                                            "fen ...``" +
                                                std::string(kAbortLabel) + " ");
}

TEST_F(ErrWinMessage, FallbackForACodeWithoutText) {
    // The code is set right-aligned in five places, so 13 comes after three blanks. Here the info
    // keeps its slash, unlike in the catalogue texts.
    EXPECT_EQ(message(13, "C:/DEMO.VSF"), "\x01"
                                          "0CError: \x01"
                                          "07Code: \x01"
                                          "0C   13`"
                                          "       Info: \x01"
                                          "0CC:/DEMO.VSF`"
                                          "Kein Fehlertext vorhanden``" +
                                              std::string(kAbortLabel) + " ");
    // The code is printed as a signed 16-bit number, so 65535 shows as -1. The 27 characters are
    // 10 for "Error: " with its colour, 9 for "Code: " with its colour, 3 for the next colour and
    // 5 for the number.
    EXPECT_EQ(message(65535, "").substr(0, 27), "\x01"
                                                "0CError: \x01"
                                                "07Code: \x01"
                                                "0C   -1");
}

TEST_F(ErrWinMessage, English) {
    // Language 1 changes the texts and also the letters: confirm is <C> here and <B> in German,
    // retry is <R> here and <W> in German.
    player::err_win_init(machine, 1);
    EXPECT_EQ(message(2, "C:/DEMO.VSF", player::CHOICE_CONFIRM | player::CHOICE_RETRY),
              "\x01"
              "0CError: File C:DEMO.VSF not found``"
              "\x01"
              "0A<C>\x01"
              "07onfirm \x01"
              "0A<R>\x01"
              "07etry  ");
    std::string fallback = message(13, "X");
    EXPECT_EQ(fallback.substr(fallback.find("X`") + 2), "No error message``"
                                                        "\x01"
                                                        "0A<A>\x01"
                                                        "07bort  ");
}

TEST_F(ErrWinMessage, LabelsInTheirFixedOrder) {
    // All five low bits are set, yet four labels come out: <A> appears once. The order is fixed by
    // the builder and not by the caller.
    std::string all = message(8, "", 0x1F);
    EXPECT_EQ(all.substr(all.find("``") + 2), "\x01"
                                              "0A<B>\x01"
                                              "07est\x84tigen "
                                              "\x01"
                                              "0A<A>\x01"
                                              "07bbrechen "
                                              "\x01"
                                              "0A<I>\x01"
                                              "07gnorieren "
                                              "\x01"
                                              "0A<W>\x01"
                                              "07iederholen  ");
}

// Each case is one way a field can upset the text around it. With " X/Y" the field's leading blank
// meets the one after "Datei" and a single blank is left; with "X " the trailing blank stays, so
// two blanks stand before "nicht".
TEST_F(ErrWinMessage, Placeholders) {
    struct Case {
        uint16_t code;
        const char* info;
        const char* first_line;
    } cases[] = {
        // An empty field between two blanks leaves one.
        {2, "/DEMO.VSF", "Datei DEMO.VSF nicht gefunden"},
        {2, "", "Datei nicht gefunden"},
        {2, "C:", "Datei C: nicht gefunden"},
        // Only the blanks on either side of where the field goes in meet.
        {2, " X/Y", "Datei XY nicht gefunden"},
        {21, "X ", "Laufwerk X  nicht bereit"},
        // Inserted text is not scanned again.
        {2, "C:/%1%2", "Datei C:%1%2 nicht gefunden"},
        // Fields are cut to 31 characters.
        {15, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/X",
         "Ung\x81ltiges Laufwerk "
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
    };
    for (const auto& c : cases) {
        std::string m = message(c.code, c.info);
        // The first 11 characters are skipped: three for the colour and eight for "Fehler: ".
        EXPECT_EQ(m.substr(11, m.find('`') - 11), c.first_line) << c.info;
    }
    // In the fallback text the info string goes in unchanged, and is then
    // scanned: a "%" before anything but 1 to 9 just disappears.
    std::string m = message(13, "a%0b%xc%9d% e");
    // Traced: "%0" leaves "0", "%x" leaves "x" and "% " leaves the blank, while "%9" goes
    // completely, as a field with nothing to put in it. So "a%0b%xc%9d% e" becomes "a0bxcd e".
    EXPECT_NE(m.find("Info: \x01"
                     "0Ca0bxcd e`"),
              std::string::npos)
        << m;
}

// The 250 characters of info and the fallback's own words come to more than a counted string can
// hold. The message is cut at 255, which here costs it the action labels.
TEST_F(ErrWinMessage, StopsAt255Characters) {
    CountedString msg = player::err_win_message(
        machine, 13, CountedString(255, std::string(250, 'x')), player::CHOICE_ABORT_EXIT);
    EXPECT_EQ(msg.size(), 255u);
}

TEST(ErrWinTextLines, SeparatorsAndCuts) {
    using V = std::vector<std::string_view>;
    // An empty text has no lines at all, while a lone separator makes one empty line.
    EXPECT_EQ(player::err_win_text_lines("", 72), V{});
    EXPECT_EQ(player::err_win_text_lines("`", 72), V{""});
    // A separator at the very end closes its line and does not start another.
    EXPECT_EQ(player::err_win_text_lines("a`", 72), V{"a"});
    EXPECT_EQ(player::err_win_text_lines("a``b", 72), (V{"a", "", "b"}));
    // A line longer than the width is cut and not wrapped: "def" is lost and the next line is
    // "gh".
    EXPECT_EQ(player::err_win_text_lines("abcdef`gh", 3), (V{"abc", "gh"}));
}

// The window of the worked case: code 2, C:/DEMO.VSF, abort and exit only.
TEST(ErrWinShow, FileNotFound) {
    // Only abort is offered, so every key before the last must be refused without an echo, Esc and
    // F10 included, since those stand for confirm. The a at 1800 ms is the first one accepted.
    PlayerRig rig("Esc@1000,F10@1100,b@1200,B@1300,i@1400,I@1500,w@1600,W@1700,a@1800");
    std::vector<Cell> seen_at_cursor;
    Screen before;
    int code = rig.run([&](pc::Machine& m) {
        fill_pattern(m);
        before = screen_of(m);
        // Set after the pattern is drawn, so the first cell seen is a pattern cell. The probe runs
        // at every poll and keeps changes only, which gives the history of the cursor's cell and
        // would expose an echo of any refused key.
        rig.host.probe = [&](pc::Machine& m) {
            Cell c = screen_of(m).at(33, 14);
            if (seen_at_cursor.empty() || !(seen_at_cursor.back() == c))
                seen_at_cursor.push_back(c);
        };
        player::err_win_show(m, 2, info("C:/DEMO.VSF"), player::CHOICE_ABORT_EXIT);
        // CHOICE_ABORT_EXIT ends the program from inside the window with exit code 1, so control
        // must not get here.
        ADD_FAILURE() << "err_win_show returned";
    });
    EXPECT_EQ(code, 1);
    ASSERT_FALSE(rig.host.waits.empty());
    // The last wait with no key typed ahead is the one before the a arrives: the window is
    // complete and nothing has been echoed yet.
    const Screen& w = rig.host.waits.back();

    // The frame is the text width plus six columns: a border and two blanks on each side. The 39
    // characters of the message thus give 45 columns, 18 to 62. Its left edge is 37 less half the
    // text width, 37 - 19 = 18. Two lines of text and the empty one between them, with a blank row
    // and a border above and below, give seven rows, 10 to 16.
    EXPECT_EQ(w.at(18, 10), (Cell{0xD5, 0x40}));
    EXPECT_EQ(w.at(62, 10), (Cell{0xB8, 0x40}));
    EXPECT_EQ(w.at(62, 16), (Cell{0xBE, 0x40}));
    EXPECT_EQ(w.at(18, 16), (Cell{0xD4, 0x40}));
    for (int x = 19; x < 62; ++x) {
        EXPECT_EQ(w.at(x, 10), (Cell{0xCD, 0x40})) << x;
        EXPECT_EQ(w.at(x, 16), (Cell{0xCD, 0x40})) << x;
    }
    for (int y = 11; y < 16; ++y) {
        EXPECT_EQ(w.at(18, y), (Cell{0xB3, 0x40})) << y;
        EXPECT_EQ(w.at(62, y), (Cell{0xB3, 0x40})) << y;
    }
    // Outside the window nothing changed.
    EXPECT_EQ(w.at(17, 12), before.at(17, 12));
    EXPECT_EQ(w.at(63, 12), before.at(63, 12));
    EXPECT_EQ(w.at(40, 9), before.at(40, 9));
    EXPECT_EQ(w.at(40, 17), before.at(40, 17));

    EXPECT_EQ(w.text(19, 12, 43), "  Fehler: Datei C:DEMO.VSF nicht gefunden  ");
    for (int x = 21; x < 60; ++x) EXPECT_EQ(w.at(x, 12).attr, 0x0C) << x;
    EXPECT_EQ(w.text(19, 13, 43), std::string(43, ' '));
    EXPECT_EQ(w.text(19, 14, 43), "  <A>bbrechen" + std::string(30, ' '));
    for (int x = 21; x < 24; ++x) EXPECT_EQ(w.at(x, 14).attr, 0x0A) << x;
    // The ten cells are "bbrechen" and both blanks that follow it.
    for (int x = 24; x < 34; ++x) EXPECT_EQ(w.at(x, 14).attr, 0x07) << x;
    EXPECT_EQ(w.text(19, 11, 43), std::string(43, ' '));
    EXPECT_EQ(w.text(19, 15, 43), std::string(43, ' '));
    // The cursor stands on the last of the label line's 13 characters, 21 + 12 = 33, so the echo
    // falls on a blank.
    EXPECT_EQ(w.cursor_x, 33);
    EXPECT_EQ(w.cursor_y, 14);

    // Only the A was echoed, in the cell's attribute, and then the screen
    // came back.
    std::vector<Cell> expected_at_cursor = {
        before.at(33, 14), {' ', 0x07}, {'A', 0x07}, before.at(33, 14)};
    EXPECT_EQ(seen_at_cursor, expected_at_cursor);
    Screen after = screen_of(rig.m);
    EXPECT_TRUE(after.same_cells(before));
    EXPECT_EQ(after.cursor_x, before.cursor_x);
    EXPECT_EQ(after.cursor_y, before.cursor_y);

    ASSERT_EQ(rig.host.beeps().size(), 1u);
    const auto& beep = rig.host.beeps()[0];
    // The tolerance is needed because the timer chip divides its clock by a whole number and so
    // cannot give exactly 1760 Hz.
    EXPECT_NEAR(beep.hz, 1760, 5);
    // 300 ms of sleep end at the sixth tick from now.
    EXPECT_GE(beep.length_us, 5 * 54925u);
    EXPECT_LE(beep.length_us, 6 * 54926u);
}

// Confirm and retry are offered in each case, so a and i are refused in either case of letter. The
// accepted letters follow the language: w means retry in German and is ignored in English, where r
// does it. Esc and F10 choose confirm.
TEST(ErrWinShow, AnswersTheOfferedChoices) {
    struct Case {
        uint16_t language;
        const char* keys;
        uint16_t chosen;
    } cases[] = {
        {player::ERR_WIN_GERMAN, "Esc", player::CHOICE_CONFIRM},
        {player::ERR_WIN_GERMAN, "F10", player::CHOICE_CONFIRM},
        {player::ERR_WIN_GERMAN, "a,A,i,r,c,W", player::CHOICE_RETRY},
        {player::ERR_WIN_GERMAN, "x,w", player::CHOICE_RETRY},
        {player::ERR_WIN_GERMAN, "b", player::CHOICE_CONFIRM},
        {1, "w,W,b,r", player::CHOICE_RETRY},
        {1, "c", player::CHOICE_CONFIRM},
    };
    for (const auto& c : cases) {
        PlayerRig rig(c.keys);
        uint16_t chosen = 0;
        int code = rig.run([&](pc::Machine& m) {
            player::err_win_init(m, c.language);
            chosen = player::err_win_show(m, 21, info("A:/"),
                                          player::CHOICE_CONFIRM | player::CHOICE_RETRY);
        });
        EXPECT_EQ(code, 0) << c.keys;
        EXPECT_EQ(chosen, c.chosen) << c.keys;
        // An empty key list shows that refused keys were taken and dropped rather than left for
        // the next reader.
        EXPECT_EQ(rig.host.keys_left(), 0u) << c.keys;
    }
}

TEST(ErrWinShow, AbortToTheCallerReturns) {
    PlayerRig rig("a");
    uint16_t chosen = 0;
    EXPECT_EQ(rig.run([&](pc::Machine& m) {
        // Plain CHOICE_ABORT hands the choice back and the program goes on to exit code 0, while
        // CHOICE_ABORT_EXIT ends it with code 1. The a key serves both.
        chosen = player::err_win_show(m, 8, info(""), player::CHOICE_ABORT | player::CHOICE_IGNORE);
    }),
              0);
    EXPECT_EQ(chosen, player::CHOICE_ABORT);
}

TEST(ErrWinShow, Code21OnDriveA) {
    PlayerRig rig("a@1000");
    EXPECT_EQ(rig.run([&](pc::Machine& m) {
        player::err_win_show(m, 21, info("A:/"), player::CHOICE_ABORT_EXIT);
    }),
              1);
    const Screen& w = rig.host.waits.back();
    // 32 cells wide: centred from column 37 - 16.
    EXPECT_EQ(w.text(24, 12, 32), "Fehler: Laufwerk A: nicht bereit");
    // The frame's corner is three columns left of the text, at 24 - 3 = 21.
    EXPECT_EQ(w.at(21, 10).ch, 0xD5);
}

TEST(ErrWinShow, FallbackWindowForCode13) {
    PlayerRig rig("a@1000");
    rig.run([&](pc::Machine& m) {
        player::err_win_show(m, 13, info("C:/DEMO.VSF"), player::CHOICE_ABORT_EXIT);
    });
    const Screen& w = rig.host.waits.back();
    // Lines: 18, 24, 25, 0 and 13 cells wide; width 25, 9 rows.
    int x = 37 - 12 + 3, y = 13 - 4 + 2;
    // Here x is 28 and y is 11. The two are the frame's left column and top row, 25 and 9, moved
    // in by the border and the blanks: three columns and two rows.
    EXPECT_EQ(w.text(x, y, 18), "Error: Code:    13");
    EXPECT_EQ(w.at(x, y).attr, 0x0C);
    // The colour changes within the line: "Code:" begins at the eighth cell, and the number ends
    // at the eighteenth in the first colour again.
    EXPECT_EQ(w.at(x + 7, y).attr, 0x07);
    EXPECT_EQ(w.at(x + 17, y).attr, 0x0C);
    EXPECT_EQ(w.text(x, y + 1, 24), "       Info: C:/DEMO.VSF");
    EXPECT_EQ(w.at(x + 13, y + 1).attr, 0x0C);
    EXPECT_EQ(w.text(x, y + 2, 25), "Kein Fehlertext vorhanden");
    EXPECT_EQ(w.text(x, y + 3, 25), std::string(25, ' '));
    EXPECT_EQ(w.text(x, y + 4, 12), "<A>bbrechen ");
    // The label line is 13 cells long, so its last cell is x + 12.
    EXPECT_EQ(w.cursor_x, x - 1 + 13);
    EXPECT_EQ(w.cursor_y, y + 4);
}

// Each window waits for its key; the one waiting opens the next inside it
// until eleven are open, then Esc closes them all.
int g_levels = 0;
// Screens seen by the hook, one for each window; both globals must be cleared before a run because
// the hook carries no state of its own.
std::vector<Screen> g_seen;
// Runs while a window waits for a key, and opens the next window from within that wait, so each
// call stays on the stack until the windows above it have closed.
void open_nested(pc::Machine& m) {
    g_seen.push_back(screen_of(m));
    if (g_levels == 11) {
        // One Esc for each open window. The innermost takes the first and returns into the hook of
        // the window below it, which then finds the next Esc waiting.
        for (int i = 0; i < 11; ++i) m.keyboard.push(pc::keys::kEsc);
        return;
    }
    ++g_levels;
    player::err_win_show(m, 123, info(""), player::CHOICE_CONFIRM);
}

TEST(ErrWinShow, ElevenNestedWindowsCascade) {
    PlayerRig rig;
    Screen before;
    g_levels = 0;
    g_seen.clear();
    rig.run([&](pc::Machine& m) {
        fill_pattern(m);
        before = screen_of(m);
        player::key_set_idle_hook(m, open_nested);
        // Counts the outermost window before it opens, so the hook finds 1 on its first call and
        // 11 once the eleventh window is up.
        ++g_levels;
        player::err_win_show(m, 123, info(""), player::CHOICE_CONFIRM);
        // Taken away before the player exits, so that no later wait for a key opens another
        // window.
        player::key_set_idle_hook(m, nullptr);
    });
    // 28 cells wide and 7 rows high: from (23, 10) on by 3 columns and 2 rows
    // until the right edge (column 45) and the bottom (row 16) stop them; the
    // eleventh stands on the tenth.
    const int xs[] = {23, 26, 29, 32, 35, 38, 41, 44, 45, 45, 45};
    const int ys[] = {10, 12, 14, 16, 16, 16, 16, 16, 16, 16, 16};
    // Eleven exactly: the hook must not have run again while the Esc keys were closing the
    // windows.
    ASSERT_EQ(g_seen.size(), 11u);
    for (int k = 0; k < 11; ++k) {
        const Screen& s = g_seen[size_t(k)];
        // Each screen was kept when window k + 1 was the topmost, so its corner is visible even
        // where later windows cover it. The eighth stands at column 23 + 7 * 3 = 44; the ninth
        // would be at 47 and is held at 45, where its 34 columns end at 78.
        EXPECT_EQ(s.at(xs[k], ys[k]), (Cell{0xD5, 0x40})) << "window " << k + 1;
        EXPECT_EQ(s.text(xs[k] + 3, ys[k] + 2, 28), "Fehler: Dateiname fehlerhaft") << k + 1;
        // The German confirm label is 14 cells with its blanks, one more than abort's, so the
        // cursor is 3 + 13 = 16 columns from the frame.
        EXPECT_EQ(s.cursor_x, xs[k] + 16) << k + 1;
        EXPECT_EQ(s.cursor_y, ys[k] + 4) << k + 1;
    }
    Screen after = screen_of(rig.m);
    EXPECT_TRUE(after.same_cells(before));
    EXPECT_EQ(after.cursor_x, before.cursor_x);
    EXPECT_EQ(after.cursor_y, before.cursor_y);
}

TEST(ErrWinShow, WithoutMemoryForTheScreenTheWindowStillShows) {
    PlayerRig rig("a@2000");
    Screen before;
    EXPECT_EQ(rig.run([&](pc::Machine& m) {
        fill_pattern(m);
        // Leaves no DOS memory for the copy of the screen beneath the window. The pattern is kept
        // in before, which belongs to the test and not to the machine.
        use_up_memory(m);
        before = screen_of(m);
        player::err_win_show(m, 2, info("C:/DEMO.VSF"), player::CHOICE_ABORT_EXIT);
    }),
              1);
    const Screen& w = rig.host.waits.back();
    EXPECT_EQ(w.text(21, 12, 39), "Fehler: Datei C:DEMO.VSF nicht gefunden");
    EXPECT_EQ(w.at(18, 10), (Cell{0xD5, 0x40}));
    // The notice fills the last 18 columns of the top row, 62 to 79, and leaves the cell at 61
    // alone.
    EXPECT_EQ(w.text(62, 0, 18), " Speichermangel ! ");
    for (int x = 62; x < 80; ++x) EXPECT_EQ(w.at(x, 0).attr, 0x40) << x;
    EXPECT_EQ(w.at(61, 0), before.at(61, 0));
    EXPECT_EQ(w.cursor_x, 33);
    EXPECT_EQ(w.cursor_y, 14);
    // The notice's beep, then the window's.
    EXPECT_EQ(rig.host.beeps().size(), 2u);

    // Nothing to restore: the window and the echoed A stay.
    Screen after = screen_of(rig.m);
    EXPECT_EQ(after.text(21, 12, 39), "Fehler: Datei C:DEMO.VSF nicht gefunden");
    EXPECT_EQ(after.at(33, 14).ch, 'A');
}

} // namespace
