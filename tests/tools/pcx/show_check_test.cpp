/*
 * Checks the report that tells, entry by entry, what diaschau would do with a show file. Most
 * tests go through check(), which writes the show, starts a new machine and keeps the report; the
 * last two also run the pcxmake program through the shell and look at its exit status and output.
 * The status is 0 when each active entry shows its picture, 1 when one does not or none is active,
 * and 2 when the show file cannot be read. Pictures are written first, under the names the show
 * text gives them.
 */
#include "tests/slideshow/show_fixture.h"
#include "tools/pcx/show_check.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

using namespace slideshow_test;

namespace {

// A 320x200 256-colour file whose data region is `length` bytes: the
// picture, then filler before the palette.
std::vector<uint8_t> with_region(size_t length) {
    // The filler goes in ahead of the last 768 bytes, so the palette stays at the end of the file,
    // where a 256-colour PCX has it. `length` must not be less than the region of the plain
    // picture, or the unsigned subtraction wraps around.
    std::vector<uint8_t> file = solid_picture(9);
    file.insert(file.end() - 768, length - pcx::data_region(file), 0);
    return file;
}

struct ShowCheckTest : ShowFolder {
    std::string output;

    // The text always goes to show.txt, while `name` is what the checker is asked to open; another
    // name thus tests a show file that is not there. Returns the status and leaves the report in
    // `output`.
    int check(const std::string& show_text, const std::string& name = "SHOW.TXT") {
        write("show.txt", show_text);
        machine();
        std::ostringstream out;
        int code = pcx::check_show(*m, name, out);
        output = out.str();
        return code;
    }
};

TEST_F(ShowCheckTest, EachOutcome) {
    write("titel.pcx", solid_picture(7));
    write("diagramm.pcx", pcx::write_16(pcx::Image(640, 480, 3), {}));
    write("ega.pcx", pcx::write_16(pcx::Image(640, 350, 5), {}));
    write("bild.gif", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    write("svga.pcx", pcx::write_256(pcx::Image(800, 600), {}));
    // The largest region diaschau holds, and one byte more.
    write("voll.pcx", with_region(65516));
    write("zuvoll.pcx", with_region(65517));
    // DOS sees this file under its short name, so below VERYLO~1.PCX is found and VERYLONG.PCX is
    // not.
    write("verylongname.pcx", solid_picture(1));

    // One line for each outcome. An entry without a time gets 10 seconds, while 0 and -3 both wait
    // for a key. Of the 12 entries the empty one and "end" are inactive, and 5 of the other 10
    // show their picture, so the status is 1. The report goes on past ZUVOLL.PCX, although
    // diaschau itself would end there.
    EXPECT_EQ(check("TITEL.PCX 5\r\n"
                    "diagramm.pcx 2.5\r\n"
                    "EGA.PCX 0\r\n"
                    "\r\n"
                    "FEHLT.PCX\r\n"
                    "BILD.GIF 1\r\n"
                    "SVGA.PCX 1\r\n"
                    "VOLL.PCX 1\r\n"
                    "ZUVOLL.PCX 1\r\n"
                    "VERYLO~1.PCX -3\r\n"
                    "VERYLONG.PCX 1\r\n"
                    "end\r\n"),
              1);
    EXPECT_EQ(output, " 1  TITEL.PCX     5 s        VGA 320x200x256\n"
                      " 2  diagramm.pcx  2.5 s      VGA 640x480x16\n"
                      " 3  EGA.PCX       bis Taste  EGA 640x350x16\n"
                      " 4                inaktiv\n"
                      " 5  FEHLT.PCX     10 s       Datei nicht gefunden\n"
                      " 6  BILD.GIF      1 s        Keine PCX-Datei\n"
                      " 7  SVGA.PCX      1 s        PCX-Format wird nicht unterstützt\n"
                      " 8  VOLL.PCX      1 s        VGA 320x200x256\n"
                      " 9  ZUVOLL.PCX    1 s        Bild zu groß: 65517 Bytes Bilddaten, "
                      "höchstens 65516; diaschau endet hier mit Code 1\n"
                      "10  VERYLO~1.PCX  bis Taste  VGA 320x200x256\n"
                      "11  VERYLONG.PCX  1 s        Datei nicht gefunden\n"
                      "12  end           inaktiv\n"
                      "Der letzte Eintrag ist inaktiv: die Schau wiederholt sich ohne Ende, bis "
                      "Esc oder F10\n"
                      "5 von 10 aktiven Einträgen zeigen ihr Bild\n");
}

TEST_F(ShowCheckTest, ShowsThatEndAndShowsThatRepeat) {
    write("a.pcx", solid_picture(1));
    write("b.pcx", solid_picture(2));
    // The last line needs no line end, and the report then has no third entry and no note about
    // repeating.
    EXPECT_EQ(check("A.PCX 1\r\nB.PCX 0.05"), 0);
    EXPECT_EQ(output, "1  A.PCX  1 s        VGA 320x200x256\n"
                      "2  B.PCX  0.05 s     VGA 320x200x256\n"
                      "2 von 2 aktiven Einträgen zeigen ihr Bild\n");

    // The second CR LF makes an empty third entry. It is inactive and last, which is what makes
    // the show repeat.
    EXPECT_EQ(check("A.PCX 1\r\nB.PCX 1\r\n\r\n"), 0) << "repeating is a choice, not a fault";
    EXPECT_NE(output.find("wiederholt sich ohne Ende"), std::string::npos) << output;

    // A long line goes on in a second entry of 30 columns.
    EXPECT_EQ(check("A.PCX 1                       B.PCX 2\r\n"), 0);
    EXPECT_EQ(output, "1  A.PCX  1 s        VGA 320x200x256\n"
                      "2  B.PCX  2 s        VGA 320x200x256\n"
                      "2 von 2 aktiven Einträgen zeigen ihr Bild\n");
}

TEST_F(ShowCheckTest, SaysWhenLinesDoNotEndInCrLf) {
    write("a.pcx", solid_picture(1));
    struct Case {
        const char *text, *note; // note: null for none
    } cases[] = {
        {"A.PCX 1\r\nA.PCX 2\r\n", nullptr},
        {"A.PCX 1\nA.PCX 2", "Zeilenenden: LF (Linux), diaschau liest sie wie CR LF"},
        {"A.PCX 1\nA.PCX 2\r\nA.PCX 3\n",
         "Zeilenenden: gemischt, 1 mit CR LF (DOS), 2 mit LF (Linux)"},
    };
    // The third text has LF, CR LF and LF, hence 1 and 2 in its note. Searching for the note with
    // its newline also proves that nothing follows it on the line. Line ends never change the
    // status.
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.text), 0) << c.text;
        EXPECT_EQ(output.find("Zeilenenden") != std::string::npos, c.note != nullptr) << output;
        if (c.note) {
            EXPECT_NE(output.find(std::string(c.note) + "\n"), std::string::npos) << output;
        }
        EXPECT_NE(output.find("aktiven Eintr"), std::string::npos) << "every line an entry";
    }
}

TEST_F(ShowCheckTest, NothingToShow) {
    struct Case {
        const char* text;
        const char* output;
    } cases[] = {
        {"", "Kein aktiver Eintrag: diaschau zeigt nichts\n"},
        {"abc 3\r\n\r\nX\r\n", "1  abc   inaktiv\n"
                               "2        inaktiv\n"
                               "3  X     inaktiv\n"
                               "Kein aktiver Eintrag: diaschau zeigt nichts\n"},
    };
    // Both texts give 1, as nothing would be shown. Even "abc 3" is inactive in spite of its
    // number, and the note about repeating is left out although the last entry is inactive.
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.text), 1) << c.text;
        EXPECT_EQ(output, c.output) << c.text;
    }
}

TEST_F(ShowCheckTest, ShowFileNotThere) {
    // Status 2 is kept for the show file itself; a missing picture gives 1.
    EXPECT_EQ(check("", "ANDERS.TXT"), 2);
    EXPECT_EQ(output, "SHOW-Datei nicht gefunden\n");
    EXPECT_EQ(check("", "A:\\SHOW.TXT"), 2) << "an empty floppy drive";
    EXPECT_EQ(output, "SHOW-Datei nicht gefunden\n");
}

TEST_F(ShowCheckTest, PictureOnAnEmptyFloppyDrive) {
    // The drive that gave 2 for a show file gives only 1 for a picture: the show was read, and the
    // fault belongs to its one entry.
    EXPECT_EQ(check("A:\\BILD.PCX 1\r\n"), 1);
    EXPECT_EQ(output, "1  A:\\BILD.PCX  1 s        Laufwerk nicht bereit\n"
                      "0 von 1 aktiven Einträgen zeigen ihr Bild\n");
}

TEST_F(ShowCheckTest, SaysWhenTheShowFileGoesOnPastWhatIsRead) {
    write("a.pcx", solid_picture(1));
    std::string text;
    // Each line is 9 bytes, so 31 of them make 279, while diaschau reads 30 entries in 270 bytes.
    // The last line is dropped from the count of active entries and does not change the status.
    for (int i = 0; i < 31; ++i) text += "A.PCX 1\r\n";
    EXPECT_EQ(check(text), 0);
    EXPECT_NE(output.find("30 von 30 aktiven"), std::string::npos) << output;
    EXPECT_NE(output.find("diaschau liest nur die ersten 270 von 279 Bytes"), std::string::npos)
        << output;

    // Cut to exactly 270 bytes the file is read whole, so the note must disappear: this is the
    // edge of the limit.
    text.resize(30 * 9);
    EXPECT_EQ(check(text), 0);
    EXPECT_EQ(output.find("liest nur"), std::string::npos) << output;
}

TEST_F(ShowCheckTest, CommandLine) {
    write("a.pcx", solid_picture(1));
    write("show.txt", std::string("A.PCX 1\r\nB.PCX 1\r\n"));
    const std::string bin = std::getenv("PROJECT_BIN") ? std::getenv("PROJECT_BIN") : "bin";
    // The program's path is quoted so that it may hold spaces, but `args` is not, so the shell
    // splits it into words and "" passes none. A program ended by a signal gives -1, which matches
    // none of the expected codes. Each run overwrites out.txt and err.txt.
    auto run = [&](const std::string& args) {
        int status = std::system(("'" + bin + "/pcxmake' " + args + " >out.txt 2>err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // B.PCX does not exist, so the status is 1, yet the line for A.PCX is still printed.
    EXPECT_EQ(run("check show.txt"), 1);
    std::ifstream out("out.txt");
    std::string first;
    std::getline(out, first);
    EXPECT_EQ(first, "1  A.PCX  1 s        VGA 320x200x256");
    // The show now holds only the picture that exists. The calls below that name show.txt rely on
    // it too, so that the folder that is not there is what fails in the `sheet` call.
    write("show.txt", std::string("A.PCX 1\r\n"));
    EXPECT_EQ(run("check show.txt"), 0);
    for (const char* bad :
         {"check", "check a b", "convert a.png", "convert a.png b.pcx --vga256 --ega16",
          "convert a.png b.pcx --svga", "", "draw",
          // A file that cannot be read or written is the same fault.
          "check missing.txt", "sheet missing.txt out.png", "convert missing.png out.pcx",
          "convert . out.pcx", "sheet show.txt no/such/folder/out.png", "demo show.txt"})
        EXPECT_EQ(run(bad), 2) << bad;
    // Help wins over everything else on the line: the last call names a picture that does not
    // exist and still gives 0. The text is looked for in out.txt, so it must go to standard
    // output.
    for (const char* help : {"--help", "demo --help", "check --help", "convert --help", "sheet -h",
                             "convert a.png b.pcx --help"}) {
        EXPECT_EQ(run(help), 0) << help;
        std::ifstream help_out("out.txt");
        const std::string text(std::istreambuf_iterator<char>(help_out), {});
        EXPECT_NE(text.find("Exit status: 0 done, 1 "), std::string::npos) << help << text;
    }
}

TEST_F(ShowCheckTest, FifosAreRefusedInOneLineWithoutWaiting) {
    // Each would block in open() for ever if it were opened as a file.
    ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0);
    ASSERT_EQ(::mkfifo("pipe.pcx", 0600), 0);
    ASSERT_EQ(::mkfifo("pipe.png", 0600), 0);
    const std::string bin = std::getenv("PROJECT_BIN") ? std::getenv("PROJECT_BIN") : "bin";
    struct Case {
        const char *args, *name;
    } cases[] = {{"check pipe.txt", "pipe.txt"}, {"convert pipe.png out.pcx", "pipe.png"}};
    for (const auto& c : cases) {
        int status =
            std::system(("'" + bin + "/pcxmake' " + c.args + " >out.txt 2>err.txt").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.args;
        std::ifstream err("err.txt");
        std::string all(std::istreambuf_iterator<char>(err), {});
        // Comparing the whole of err.txt proves that the message is one line with nothing before
        // or after it.
        EXPECT_EQ(all,
                  std::string("pcxmake: cannot read ") + c.name + ": it is a FIFO, not a file\n");
    }
    // A FIFO as a picture of a show is the entry that cannot be opened.
    EXPECT_EQ(check("PIPE.PCX 1\r\n"), 1);
    EXPECT_NE(output.find("PIPE.PCX"), std::string::npos) << output;
}

} // namespace
