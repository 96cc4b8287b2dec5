/*
 * Plays whole slide shows on an emulated PC with scripted keys, then checks which pictures
 * appeared, when they appeared and how the program ended. A test writes its pictures and show file
 * into a folder, runs the program to its end and reads the host's log of screens. Expected times
 * are sums of the delays in the show file, cut short or stretched by the keys. Further tests call
 * the timed wait and the key code translation directly.
 */
#include "show_fixture.h"
#include "slideshow/diaschau.h"
#include "slideshow/keyboard.h"

using namespace slideshow_test;
namespace keys = pc::keys;

namespace {

// A timer tick lasts just under 55 ms, so this rounds it up.
constexpr uint64_t kTickMs = 55;

struct ShowLoopTest : ShowFolder {
    int code = -1;

    // Pictures P1.PCX to Pn.PCX, picture k filled with colour k.
    void pictures(int n) {
        for (int k = 1; k <= n; ++k)
            write("p" + std::to_string(k) + ".pcx", solid_picture(uint8_t(k)));
    }
    // Each call writes the show file and sets up the machine before the program starts, so one
    // test can run several shows and read the log of the latest.
    void run(const std::string& show, std::vector<host::ScriptKey> keys = {},
             uint32_t start_ticks = 0) {
        write("show.txt", show);
        machine(std::move(keys), {"SHOW.TXT"}, start_ticks);
        code = m->run(diaschau_main);
    }
    // When `what` was first shown after `from_ms`.
    uint64_t when(const std::string& what, uint64_t from_ms = 0) {
        for (const auto& s : host->described())
            if (s.what == what && s.ms >= from_ms) return s.ms;
        // A missing screen fails the test without stopping it; the 0 returned then usually fails
        // the caller's time check too.
        ADD_FAILURE() << what << " not shown after " << from_ms;
        return 0;
    }
    uint64_t end_ms() { return host->now_us() / 1000; }
    void expect_ended_in_clear_text_mode() {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(m->video.is_text_mode());
        EXPECT_EQ(m->video.mode(), 3);
        EXPECT_EQ(test_support::Screen::of(*m, 0).describe(), "T:");
        EXPECT_EQ(m->video.get_cursor(0).row, 0);
    }
};

// The DOS clock moves a tick at a time, so each timed wait may last up to a
// tick longer than asked.
void expect_near(uint64_t ms, uint64_t want, const char* what, int waits = 1) {
    EXPECT_LE(ms, want + waits * kTickMs) << what << " at " << ms << ", not " << want;
    EXPECT_GE(ms + kTickMs, want) << what << " at " << ms << ", not " << want;
}

std::vector<std::string> trimmed(std::vector<std::string> lines) {
    // On a line of blanks nothing is found, and npos + 1 is 0, so the whole line is erased.
    for (auto& l : lines) l.erase(l.find_last_not_of(' ') + 1);
    return lines;
}

using Pics = std::vector<std::string>;

TEST_F(ShowLoopTest, ThreePicturesASecondEach) {
    pictures(3);
    run("P1.PCX 1\r\nP2.PCX 1\r\nP3.PCX 1\r\n");
    EXPECT_EQ(host->pictures(), (Pics{"P1", "P2", "P3"}));
    expect_near(when("P2"), 1000, "P2");
    expect_near(when("P3"), 2000, "P3", 2);
    expect_near(end_ms(), 3000, "end", 3);
    expect_ended_in_clear_text_mode();
}

TEST_F(ShowLoopTest, InactiveLastLineRepeatsTheShow) {
    pictures(3);
    for (uint16_t stop : {keys::kEsc, keys::kF10}) {
        // The empty line at the end makes the show start over. With a picture each second, the key
        // at 7500 ms arrives during the eighth, which is P2 in the third round.
        run("P1.PCX 1\r\nP2.PCX 1\r\nP3.PCX 1\r\n\r\n", {key_at(stop, 7500)});
        EXPECT_EQ(host->pictures(), (Pics{"P1", "P2", "P3", "P1", "P2", "P3", "P1", "P2"}));
        expect_near(end_ms(), 7500, "end", 8);
        expect_ended_in_clear_text_mode();
    }
    // An end-of-file character alone on the last line repeats the show as well: by 3500 ms the
    // fourth picture is up.
    run("P1.PCX 1\r\nP2.PCX 1\r\n\x1A", {key_at(keys::kEsc, 3500)});
    EXPECT_EQ(host->pictures(), (Pics{"P1", "P2", "P1", "P2"}));
}

TEST_F(ShowLoopTest, EscAndF10EndAtOnce) {
    pictures(3);
    for (uint16_t stop : {keys::kEsc, keys::kF10}) {
        run("P1.PCX 5\r\nP2.PCX 5\r\nP3.PCX 5\r\n", {key(stop)});
        EXPECT_EQ(host->pictures(), (Pics{"P1"}));
        // The stop key is there from the start, so the show ends within a tick instead of after
        // the first 5 seconds.
        EXPECT_LT(end_ms(), kTickMs);
        expect_ended_in_clear_text_mode();
    }
}

TEST_F(ShowLoopTest, KeyTypedWhileLoadingEndsThatWait) {
    pictures(3);
    run("P1.PCX 5\r\nP2.PCX 5\r\nP3.PCX 5\r\n", {key_at(keys::for_char('x'), 0)});
    EXPECT_LT(when("P2"), kTickMs);
    // The early key is used up by P1's wait. P2 then stands for its full 5 seconds.
    expect_near(when("P3"), 5000, "P3");
}

TEST_F(ShowLoopTest, SpacePauses) {
    pictures(3);
    const std::string show = "P1.PCX 1\r\nP2.PCX 1\r\nP3.PCX 1\r\n";
    // Other keys do not end the pause; Space, Esc and F10 go on to the next
    // picture.
    for (uint16_t resume : {keys::kSpace, keys::kEsc, keys::kF10}) {
        // Space at 500 ms stops the first picture's wait. The three keys that follow must have no
        // effect, and the one at 4000 ms ends the pause.
        run(show, {key_at(keys::kSpace, 500), key_at(keys::for_char('x'), 1500),
                   key_at(keys::kRight, 2000), key_at(keys::kHome, 2500), key_at(resume, 4000)});
        EXPECT_EQ(host->pictures(), (Pics{"P1", "P2", "P3"}));
        expect_near(when("P2"), 4000, "P2");
        // Esc and F10 end only the pause here, not the show: P2 and P3 still get a second each
        // after 4000 ms.
        expect_near(end_ms(), 6000, "end", 3);
        expect_ended_in_clear_text_mode();
    }
}

TEST_F(ShowLoopTest, MovingThroughTheList) {
    pictures(3);
    const std::string show = "P1.PCX 1\r\nP2.PCX 1\r\nP3.PCX 1\r\n";
    struct Case {
        const char* what;
        std::vector<host::ScriptKey> keys;
        Pics pictures;
        // The time of the key plus one second for each picture shown from then on. Left at 1500 ms
        // brings P1, P2 and P3 again, so 1500 + 3000 = 4500.
        uint64_t end_ms;
    } cases[] = {
        {"Left on the first", {key_at(keys::kLeft, 500)}, {"P1", "P2", "P3"}, 3500},
        {"Left on the second", {key_at(keys::kLeft, 1500)}, {"P1", "P2", "P1", "P2", "P3"}, 4500},
        {"Home on the last",
         {key_at(keys::kHome, 2500)},
         {"P1", "P2", "P3", "P1", "P2", "P3"},
         5500},
        {"End on the first", {key_at(keys::kEnd, 500)}, {"P1", "P3"}, 1500},
        {"Right", {key_at(keys::kRight, 500)}, {"P1", "P2", "P3"}, 2500},
        {"another key", {key_at(keys::kEnter, 500)}, {"P1", "P2", "P3"}, 2500},
    };
    for (const auto& c : cases) {
        run(show, c.keys);
        EXPECT_EQ(host->pictures(), c.pictures) << c.what;
        // The number of pictures serves as the number of waits, which sets how late the end may
        // be.
        expect_near(end_ms(), c.end_ms, c.what, int(c.pictures.size()));
        expect_ended_in_clear_text_mode();
    }
    // Left on the first picture shows it again for its full time.
    run(show, {key_at(keys::kLeft, 500)});
    // The picture list can't show this, since P1 appears there once. The time can: the key at 500
    // ms plus a new full second puts P2 at 1500 ms.
    expect_near(when("P2"), 1500, "P2 after Left");
}

// Ctrl-Break leaves the zero word, key code 256, which the show does not act
// on; it does no character I/O through DOS, so with BREAK OFF DOS never
// raises INT 23h during it, and the note waits for the batch interpreter.
TEST_F(ShowLoopTest, CtrlBreakIsTakenAsAnyOtherKey) {
    pictures(3);
    const std::string show = "P1.PCX 1\r\nP2.PCX 1\r\nP3.PCX 1\r\n";
    auto ctrl_break_at = [](uint64_t ms) {
        return host::ScriptKey{host::ScriptKey::Kind::CtrlBreak, 0, ms};
    };
    struct Case {
        const char* what;
        std::vector<host::ScriptKey> keys;
        uint64_t p2_ms, end_ms;
    } cases[] = {
        {"in a picture's timed wait: the next picture", {ctrl_break_at(500)}, 500, 2500},
        {"in the pause: the pause goes on",
         {key_at(keys::kSpace, 500), ctrl_break_at(1500), key_at(keys::kSpace, 3000)},
         3000,
         5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(show, c.keys);
        EXPECT_EQ(host->pictures(), (Pics{"P1", "P2", "P3"}));
        expect_near(when("P2"), c.p2_ms, "P2");
        expect_near(end_ms(), c.end_ms, "end", 3);
        expect_ended_in_clear_text_mode();
        // The break must still be pending after the program has ended, which shows that the show
        // neither handled nor cleared it.
        EXPECT_TRUE(m->dos.break_pending());
    }
}

TEST_F(ShowLoopTest, FortyLinesShowThirty) {
    pictures(40);
    std::string show;
    for (int k = 1; k <= 40; ++k) show += "P" + std::to_string(k) + ".PCX 0.5\r\n";
    run(show);
    Pics want;
    // A show holds 30 entries at most. The other ten lines are left out without a message, and 30
    // waits of half a second make the 15 seconds expected below.
    for (int k = 1; k <= 30; ++k) want.push_back("P" + std::to_string(k));
    EXPECT_EQ(host->pictures(), want);
    expect_near(end_ms(), 15000, "end", 30);
    expect_ended_in_clear_text_mode();
}

TEST_F(ShowLoopTest, DelaysOfTheLines) {
    pictures(3);
    run("P1.PCX\r\nP2.PCX 0\r\nP3.PCX x\r\n",
        {key_at(keys::for_char('x'), 40000), key_at(keys::for_char('y'), 90000)});
    expect_near(when("P2"), 10000, "ten seconds without a delay");
    // Exact times are possible here because a key, not a tick, ends the wait.
    EXPECT_EQ(when("P3"), 40000u) << "0 waits for a key";
    EXPECT_EQ(end_ms(), 90000u) << "text that is no number reads as 0";
}

TEST_F(ShowLoopTest, FailedEntriesShowTheirMessages) {
    pictures(1);
    // The length is given because the text contains zero bytes, at which a plain literal would be
    // cut off.
    write("bild.gif", std::string("GIF89a\x01\x00\x01\x00", 10));
    // The header gives the last column and row, 799 and 599, so the picture is 800 by 600, a
    // format the program refuses.
    std::vector<uint8_t> big = pcx_header_only(8, 799, 599);
    big.resize(2000, 0);
    write("gross.pcx", big);
    // The key at 500 ms closes the first message and the line's 2 seconds follow, so P1 comes at
    // 2500. The second message appears at 3500, Esc closes it at 4000, and its line's second leads
    // to 5000. The third message needs no key and goes after its second, at 6000.
    run("FEHLT.PCX 2\r\nP1.PCX 1\r\nBILD.GIF 1\r\nGROSS.PCX 1\r\nP1.PCX 1\r\n",
        {key_at(keys::for_char('a'), 500), key_at(keys::kEsc, 4000)});
    // Each message for a file that is missing or no PCX file waits for a
    // key, which does nothing else (Esc there is any key); then comes the
    // line's own wait.
    struct Step {
        const char* what;
        uint64_t ms;
        int waits;
    } steps[] = {{"T:Datei nicht gefunden", 0, 0},
                 {"P1", 2500, 1},
                 {"T:Keine PCX-Datei", 3500, 2},
                 {"T:PCX-Format wird nicht unterst\x81tzt", 5000, 3},
                 {"P1", 6000, 4}};
    const auto shown = host->described();
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(shown[i].what, steps[i].what);
        expect_near(shown[i].ms, steps[i].ms, steps[i].what, steps[i].waits);
    }
    expect_near(end_ms(), 7000, "end", 5);
    // The sixth screen is the cleared text screen the program leaves behind.
    EXPECT_EQ(shown[5].what, "T:");
    EXPECT_EQ(code, 0);
}

TEST_F(ShowLoopTest, ShowWithoutPicturesEndsAtOnce) {
    // An empty file, a REM line, an empty line, a line that starts with a blank and a lone
    // end-of-file character give no entries. Such a show must end at once, although an inactive
    // last line otherwise repeats it.
    for (const char* show : {"", "REM Ende\r\n\r\n ABC.PCX 1\r\n", "\x1A"}) {
        run(show);
        EXPECT_EQ(end_ms(), 0u) << show;
        EXPECT_TRUE(host->pictures().empty());
        expect_ended_in_clear_text_mode();
    }
}

TEST_F(ShowLoopTest, UsageAndMissingShowFile) {
    machine({}, {});
    EXPECT_EQ(m->run(diaschau_main), 0);
    std::vector<std::string> text = trimmed(host->text());
    ASSERT_GE(text.size(), 5u);
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[1], "Syntax:  diaschau  <DateiName>");
    EXPECT_EQ(text[2], "         <DateiName> ist eine SHOW-Datei.");
    // The text read from the host is UTF-8, so the umlaut takes two bytes here, while the screen
    // descriptions keep the PC's single byte 81h.
    EXPECT_EQ(text[3],
              "         DIASCHAU unterst\xC3\xBCtzt nur VGA 320x200x256, VGA 640x480x16 und");
    EXPECT_EQ(text[4], "         EGA 640x350x16 Vollbild-Formate.");

    machine({}, {"NICHT.TXT"});
    EXPECT_EQ(m->run(diaschau_main), 0);
    text = trimmed(host->text());
    EXPECT_EQ(text[0], "");
    EXPECT_EQ(text[1], "SHOW-Datei nicht gefunden");
    // The cursor stays on the message's own row, so no line end follows the message.
    EXPECT_EQ(m->video.get_cursor(0).row, 1);

    // The name is used as given: no extension is added.
    write("show.txt", std::string("P1.PCX 1\r\n"));
    machine({}, {"SHOW"});
    EXPECT_EQ(m->run(diaschau_main), 0);
    EXPECT_EQ(trimmed(host->text())[1], "SHOW-Datei nicht gefunden");
}

TEST_F(ShowLoopTest, PictureNamesAreTakenFromTheCurrentDirectory) {
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "show.txt") << "P1.PCX 1\r\nSUB\\P2.PCX 1\r\n";
    write("p1.pcx", solid_picture(1));
    // A decoy with the same name beside the show file. Its different colour would give it away in
    // the picture list.
    write("sub/p1.pcx", solid_picture(9));
    write("sub/p2.pcx", solid_picture(2));
    machine({}, {"SUB\\SHOW.TXT"});
    EXPECT_EQ(m->run(diaschau_main), 0);
    EXPECT_EQ(host->pictures(), (Pics{"P1", "P2"}));
}

TEST_F(ShowLoopTest, AcrossMidnight) {
    pictures(2);
    constexpr uint32_t kTicksPerDay = 0x1800B0;
    // Starting 18 ticks, about one second, before midnight makes the tick count fall back to 0 in
    // the middle of P1's 2 seconds.
    run("P1.PCX 2\r\nP2.PCX 2\r\n", {}, kTicksPerDay - 18);
    expect_near(when("P2"), 2000, "P2");
    expect_near(end_ms(), 4000, "end", 2);
}

struct TimedWaitTest : ShowFolder {};

TEST_F(TimedWaitTest, OneSecondWithinATick) {
    constexpr uint32_t kTicksPerDay = 0x1800B0;
    // The last three starts put midnight about half a second into the wait, just after one second,
    // and within the first tick, so the count wraps at different points of the wait.
    for (uint32_t start : {0u, 1000u, kTicksPerDay - 9, kTicksPerDay - 19, kTicksPerDay - 1}) {
        for (int32_t hundredths : {100, 250, 1}) {
            machine({}, {}, start);
            uint64_t began = 0, ended = 0;
            int got = -1;
            m->run([&](pc::Machine& m) {
                began = m.now_us();
                got = slideshow::WAITKEY(m, hundredths);
                ended = m.now_us();
            });
            // A result of 0 means that the time ran out without a key.
            EXPECT_EQ(got, 0);
            int64_t waited_ms = int64_t(ended - began) / 1000;
            EXPECT_NEAR(waited_ms, hundredths * 10, 55) << "start tick " << start;
        }
    }
}

TEST_F(TimedWaitTest, KeyEndsTheWait) {
    machine({key_at(keys::kF10, 700)});
    int got = 0;
    // A wait of 0 hundredths has no time limit, so only the key at 700 ms can end it.
    m->run([&](pc::Machine& m) { got = slideshow::WAITKEY(m, 0); });
    EXPECT_EQ(got, slideshow::KEY_F10);
    EXPECT_EQ(host->now_us() / 1000, 700u);
}

// The low byte of a BIOS key word is the character and the high byte the scan code. A character is
// returned as it is, even above 7Fh, so 0x0081 gives 0x81 and no negative number. A low byte of
// E0h counts as no character: 0x47E0 gives 1, as Home does. Without a character, a key that has no
// code of its own gives 256 plus its scan code, so 0x1E00 becomes 256 + 0x1E and the zero word
// 256.
TEST(KeyCodes, BiosWordsToCodes) {
    struct Case {
        uint16_t word;
        int code;
    } cases[] = {
        {keys::kEsc, 27},  {keys::kF10, -9},    {keys::kHome, 1},      {keys::kEnd, 6},
        {keys::kLeft, 19}, {keys::kRight, 4},   {keys::kSpace, 32},    {keys::kEnter, 13},
        {keys::kUp, 5},    {keys::kDown, 24},   {keys::kPgUp, 18},     {keys::kPgDn, 3},
        {keys::kF1, 28},   {keys::fkey(2), -1}, {keys::fkey(11), -40}, {0x47E0, 1},
        {0x4BE0, 19},      {0x1E61, 'a'},       {0x1E00, 256 + 0x1E},  {0x5400, -10},
        {0x7100, -39},     {0x0000, 256},       {0x0081, 0x81},
    };
    for (auto c : cases) EXPECT_EQ(slideshow::KEYCODE(c.word), c.code) << std::hex << c.word;
}

} // namespace
