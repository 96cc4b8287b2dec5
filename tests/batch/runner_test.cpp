/*
 * Runs whole batch files in a simulated DOS machine and compares the screen, the exit code and
 * files left on the drive. Most tests are tables of Case handed to run_cases, which builds a fresh
 * rig for each entry, so no file, variable or ERRORLEVEL carries over to the next. Small programs
 * written as C++ functions give batch files something to start. Tests that need a time limit,
 * older file times or random bytes drive the rig themselves. Expected screen text is in UTF-8,
 * expected file contents are raw bytes in code page 437.
 */
#include "batch_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <time.h>

namespace {

// Waits for a key through the BIOS, then makes a DOS call, where a break
// ends it with BREAK ON.
void wait_program(pc::Machine& m) {
    m.keyboard.read();
    // With BREAK ON a pending Ctrl-Break ends the program inside this call, so the next line is
    // not reached.
    m.dos.version();
    // Code 3 marks a full run: a case looks for it with BREAK OFF, while 0 is expected after a
    // break.
    m.dos.terminate(3);
}

// Takes a key and shows it.
void key_program(pc::Machine& m) {
    // The BIOS hands back the scan code in the high byte and the character in the low one.
    char k = char(m.keyboard.read() & 0xFF);
    for (uint8_t c : std::string("[") + k + "]\r\n") m.video.teletype(c);
}

using Lines = std::vector<std::string>;

// Filled in by position, so a new field belongs at the end with a default, as made and break_on
// have; anywhere else it would shift the tables below.
struct Case {
    const char* what;
    std::map<std::string, std::string> files; // T.BAT is the one started
    std::vector<std::string> args;            // after T.BAT
    const char* keys;
    Lines screen;
    // What the run returns: the last ERRORLEVEL when the file runs out, 1 when the interpreter
    // gives up, 255 after a J to the break question.
    int code;
    std::map<std::string, std::string> made = {}; // files as they are at the end
    bool break_on = false;                        // DOS's BREAK ON
};

void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // Adds the name of the case to a failure message, since the failing line is the same for
        // all of them.
        SCOPED_TRACE(c.what);
        BatchRig rig;
        rig.files = c.files;
        rig.keys = c.keys;
        // The names are the commands batch files type, such as CODE 2 or ZEIGE eins.
        rig.programs = {{"CODE", code_program},
                        {"ZEIGE", show_program},
                        {"WARTE", wait_program},
                        {"TASTE", key_program}};
        std::vector<std::string> args = {"T.BAT"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto break_on = [](pc::Machine& m) { m.dos.set_break_checking(true); };
        // The plus turns the lambda into a plain function pointer, which the conditional needs to
        // find a common type with nullptr; it works as long as the lambda captures nothing.
        auto r = rig.run(args, c.break_on ? +break_on : nullptr);
        EXPECT_EQ(r.screen, c.screen);
        EXPECT_EQ(r.code, c.code);
        for (const auto& [name, text] : c.made) {
            // Existence is checked apart from the text, so a file expected to be empty, such as
            // F.TXT, still has to be there.
            EXPECT_TRUE(std::filesystem::exists(rig.dir / name)) << name;
            EXPECT_EQ(rig.read(name), text) << name;
        }
    }
}

// A shown line is preceded by an empty one, hence the empty string before a prompt. ECHO OFF is
// itself still shown, as it takes effect after its own line.
TEST(BatchRunner, EchoAndTheLinesItShows) {
    // In the second case ECHO.ON prints its text and the switch stays off: the prompt first shows
    // up after the real ECHO ON.
    run_cases({
        {"echo on shows each line after a prompt, @ hides one",
         {{"T.BAT", "ECHO eins\n@ECHO zwei\nECHO OFF\nECHO\nECHO drei\n"}},
         {},
         "",
         {"", "D:\\>ECHO eins", "eins", "zwei", "", "D:\\>ECHO OFF", "ECHO ist ausgeschaltet.",
          "drei"},
         0},
        {"ECHO. and ECHO: give empty lines and text that ON cannot switch",
         {{"T.BAT", "@ECHO OFF\r\nECHO.\r\nECHO.ON\r\nECHO:x\r\nECHO ON\r\nECHO\r\n"}},
         {},
         "",
         {"", "ON", "x", "", "D:\\>ECHO", "ECHO ist eingeschaltet."},
         0},
        {"REM and :: are silent, labels are never run",
         {{"T.BAT", "@ECHO OFF\nREM ECHO nein\n:: ECHO nein\n:ECHO nein\nECHO ja\n"}},
         {},
         "",
         {"ja"},
         0},
    });
}

// With CODE 2 the test for 3 fails and the one for 2 jumps; ERRORLEVEL 0 holds as well. A chain
// that asked for low numbers first would stop at the wrong branch.
TEST(BatchRunner, LabelsAndErrorLevel) {
    // Both langemarke_x and LANGEMARKE shorten to LANGEMAR, so the jump succeeds. A missing label
    // ends the run with code 1, unlike a syntax error, after which the next line still runs.
    run_cases({
        {"GOTO finds labels in any case, by eight characters",
         {{"T.BAT", "@ECHO OFF\nGOTO langemarke_x\nECHO nie\n:LANGEMARKE\nECHO da\nGOTO :Ende\n"
                    "ECHO nie\n  :ende\nECHO aus\n"}},
         {},
         "",
         {"da", "aus"},
         0},
        {"ERRORLEVEL n is true for n or more: the descending chain",
         {{"T.BAT", "@ECHO OFF\nCODE 2\nIF ERRORLEVEL 3 GOTO drei\nIF ERRORLEVEL 2 GOTO zwei\n"
                    "ECHO eins\nGOTO ende\n:drei\nECHO drei\nGOTO ende\n:zwei\nECHO zwei\n"
                    "IF NOT ERRORLEVEL 3 ECHO nicht drei\nIF ERRORLEVEL 0 ECHO null\n:ende\n"}},
         {},
         "",
         {"zwei", "nicht drei", "null"},
         2},
        {"internal commands leave ERRORLEVEL as it was",
         {{"T.BAT", "@ECHO OFF\nCODE 7\nECHO x\nSET A=1\nREM\n"}},
         {},
         "",
         {"x"},
         7},
        {"a missing label ends the batch file with its message",
         {{"T.BAT", "@ECHO OFF\nECHO vorher\nGOTO fehlt\nECHO nachher\n"}},
         {},
         "",
         {"vorher", "Diese Sprungmarke fehlt in der Stapeldatei: FEHLT"},
         1},
    });
}

// Ten arguments are more than %1 to %9 can reach: j shows up as %9 after SHIFT, which moves a into
// %0 and b into %1.
TEST(BatchRunner, ParametersAndEnvironment) {
    // Without an argument %1 vanishes, so the tests put something around it: IF %1.==. becomes IF
    // .==. and holds. Comparison heeds case, so a==A fails. ZEIGE,%1 > P.TXT hands the program the
    // comma, p and the blank before the sign; P.TXT is made but stays empty.
    run_cases({
        {"%0 to %9, SHIFT and %%",
         {{"T.BAT", "@ECHO OFF\nECHO %0 %1 %9 [%2]\nSHIFT\nECHO %0 %1 %9\nECHO 100%% %%1\n"}},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         "",
         {"T.BAT a i [b]", "a b j", "100% %1"},
         0},
        {"IF a==b with the usual empty-parameter tests",
         {{"T.BAT", "@ECHO OFF\nIF \"%1\"==\"\" ECHO leer\nIF %1.==. ECHO auch leer\n"
                    "IF NOT \"%2\"==\"x\" ECHO nicht x\nIF a==A ECHO gross\n"}},
         {},
         "",
         {"leer", "auch leer", "nicht x"},
         0},
        {"SET, %name% and SET alone",
         {{"T.BAT", "@ECHO OFF\nSET farbe=blau\nSET ZAHL=3\nECHO %FARBE%-%Zahl%-%NIX%\n"
                    "SET ZAHL=\nSET\nSET KAPUTT\n"}},
         {},
         "",
         {"blau-3-", "FARBE=blau", "SET braucht NAME=WERT: KAPUTT"},
         0},
        {"programs get their tail as written, a redirection only makes its file",
         {{"T.BAT", "@ECHO OFF\nZEIGE eins  zwei\nzeige.exe\nZEIGE,%1 > P.TXT\n"
                    "IF EXIST P.TXT TYPE P.TXT\nIF EXIST P.TXT ECHO leer\n"}},
         {"p"},
         "",
         {"[ eins  zwei]", "[]", "[,p ]", "leer"},
         0},
    });
}

// A called file gets its own parameters and the caller's come back afterwards: %1 is eins in U and
// t1 again in T. Started without CALL, V takes the place of T, so nothing after that line runs.
TEST(BatchRunner, CallChainAndFor) {
    // Wildcards in a FOR set expand to sorted upper-case names with their folder kept; x has no
    // wildcard and is passed on though no such file exists. STAPEL starts a second interpreter,
    // whose EXIT 6 ends just itself and comes back as ERRORLEVEL 6, while EXIT 9 in a called file
    // ends the caller too.
    run_cases({
        {"CALL comes back, a batch file started without CALL does not",
         {{"T.BAT", "@ECHO OFF\nCALL U eins\nECHO zurueck %1\nV zwei\nECHO nie\n"},
          {"U.BAT", "ECHO in U: %0 %1\n"},
          {"V.BAT", "ECHO in V: %1\n"}},
         {"t1"},
         "",
         {"in U: U eins", "zurueck t1", "in V: zwei"},
         0},
        {"FOR over a set with wildcards, CALL in the loop runs in order",
         {{"T.BAT", "@ECHO OFF\nFOR %%b IN (*.PCX x SUB\\*.PCX) DO CALL U %%b\n"},
          {"U.BAT", "ECHO Bild %1\n"},
          {"TITEL.PCX", "1"},
          {"farben.pcx", "2"},
          {"SUB/ALT.PCX", "3"}},
         {},
         "",
         {"Bild FARBEN.PCX", "Bild TITEL.PCX", "Bild x", "Bild SUB\\ALT.PCX"},
         0},
        {"GOTO ends a FOR loop, FOR cannot nest",
         {{"T.BAT", "@ECHO OFF\nFOR %%a IN (1 2 3) DO IF %%a==2 GOTO raus\n:raus\n"
                    "FOR %%a IN (1) DO FOR %%b IN (2) DO ECHO %%b\n"
                    "FOR %%a IN (1 2) DO ECHO %%a\n"}},
         {},
         "",
         {"FOR kann nicht in einem FOR stehen.", "1", "2"},
         0},
        {"a missing CALL file or command gives its message and goes on",
         {{"T.BAT", "@ECHO OFF\nCALL FEHLT eins\nFEHLT2 x\nUNTER.TXT\nECHO weiter\n"},
          {"UNTER.TXT", "ECHO nie\n"}},
         {},
         "",
         {"Diese Stapeldatei gibt es nicht: FEHLT", "Unbekannter Befehl oder Programm: FEHLT2",
          "Unbekannter Befehl oder Programm: UNTER.TXT", "weiter"},
         0},
        {"EXIT in a called file ends them all, with its code or the ERRORLEVEL",
         {{"T.BAT", "@ECHO OFF\nCODE 4\nCALL U\nECHO nie\n"}, {"U.BAT", "EXIT 9\n"}},
         {},
         "",
         {},
         9},
        {"EXIT alone ends with the ERRORLEVEL",
         {{"T.BAT", "@ECHO OFF\nCODE 4\nEXIT\nECHO nie\n"}},
         {},
         "",
         {},
         4},
        {"STAPEL runs a batch file in an interpreter of its own and hands back its code",
         {{"T.BAT",
           "@ECHO OFF\nSET A=1\nSTAPEL U.BAT x\nECHO zurueck %A%\nIF ERRORLEVEL 6 ECHO sechs\n"},
          {"U.BAT", "@ECHO OFF\nECHO innen %1\nEXIT 6\n"}},
         {},
         "",
         {"innen x", "zurueck 1", "sechs"},
         6},
        {"a batch file that calls itself stops at the limit",
         {{"T.BAT", "@CALL T\n"}},
         {},
         "",
         {"Zu viele CALL ineinander, Schluss bei: T.BAT"},
         1},
    });
}

// IF EXIST SUB fails though the folder is there: a folder answers to SUB\NUL, not to its bare
// name. The case of host names does not matter, so a.txt answers to A.TXT.
TEST(BatchRunner, FilesFoldersAndDrives) {
    // B.TXT is first appended to and then written with >, so its text appears once; a > that did
    // not empty the file would show eins and zwei twice. In the drive case C: is entered without a
    // word, Q: and A: are refused with different messages, and D: leads back.
    run_cases({
        {"IF EXIST with names and wildcards",
         {{"T.BAT",
           "@ECHO OFF\nIF EXIST A.TXT ECHO a\nIF EXIST *.TXT ECHO txt\n"
           "IF NOT EXIST B.TXT ECHO kein b\nIF EXIST *.GIF ECHO gif\nIF EXIST SUB ECHO sub\n"},
          {"a.txt", ""},
          {"SUB/X", ""}},
         {},
         "",
         {"a", "txt", "kein b"},
         0},
        {"> and >> write ECHO and TYPE into files, NUL swallows",
         {{"T.BAT", "@ECHO OFF\nECHO eins> A.TXT\nECHO zwei>>A.TXT\nTYPE A.TXT >> B.TXT\n"
                    "TYPE A.TXT > B.TXT\nTYPE B.TXT\nECHO weg > NUL\nTYPE FEHLT.TXT\n"}},
         {},
         "",
         {"eins", "zwei", "Diese Datei gibt es nicht: FEHLT.TXT"},
         0},
        {"TYPE stops at Ctrl-Z",
         {{"T.BAT", "@TYPE A.TXT\n"}, {"A.TXT", "oben\r\n\x1Aunten\r\n"}},
         {},
         "",
         {"oben"},
         0},
        {"CD, CHDIR and drives; programs find files in the folder",
         {{"T.BAT", "@ECHO OFF\nCD SUB\nCD\nTYPE B.TXT\nCHDIR ..\nCD\\SUB\nCD..\nCD NIX\nCD\n"
                    "C:\nQ:\nA:\nD:\nCD\n"},
          {"SUB/B.TXT", "in sub\r\n"}},
         {},
         "",
         {"D:\\SUB", "in sub", "Diesen Ordner gibt es nicht: NIX", "D:\\",
          "Dieses Laufwerk gibt es nicht: Q:", "Dieses Laufwerk ist nicht bereit: A:", "D:\\"},
         0},
        {"CLS clears the screen and puts the cursor home",
         {{"T.BAT", "@ECHO OFF\nECHO weg\nCLS\nECHO oben\n"}},
         {},
         "",
         {"oben"},
         0},
    });
}

// At the question x is neither answer and is passed over without a trace; j is shown as J and ends
// the run with 255. N lets the batch file go on, so the endless loop needs a second Ctrl-Break.
TEST(BatchRunner, PauseAndCtrlBreak) {
    // With BREAK ON the broken WARTE leaves ERRORLEVEL 0 in place of the 5 set before.
    // %ERRORLEVEL% names no variable here and expands to nothing, and the blank left after weiter
    // does not show in the screen line.
    run_cases({
        {"PAUSE waits for a key",
         {{"T.BAT", "@ECHO OFF\nPAUSE\nECHO weiter\n"}},
         {},
         "x",
         {"Zum Weitermachen eine Taste dr\xC3\xBC"
          "cken . . .",
          "weiter"},
         0},
        {"Ctrl-Break in PAUSE asks; J ends with 255",
         {{"T.BAT", "@ECHO OFF\nPAUSE\nECHO nie\n"}},
         {},
         "Ctrl-Break,x,j",
         {"Zum Weitermachen eine Taste dr\xC3\xBC"
          "cken . . .",
          "^C", "Soll die Stapeldatei hier enden (J/N)? J"},
         255},
        {"an endless GOTO loop ends with Ctrl-Break; N goes on",
         {{"T.BAT", "@ECHO OFF\n:oben\nGOTO oben\n"}},
         {},
         "Ctrl-Break@200,n,Ctrl-Break@400,J",
         {"^C", "Soll die Stapeldatei hier enden (J/N)? N", "^C",
          "Soll die Stapeldatei hier enden (J/N)? J"},
         255},
        {"with BREAK ON, Ctrl-Break ends a program that left INT 23h alone at its next DOS "
         "call, then the question comes",
         {{"T.BAT",
           "@ECHO OFF\nCODE 5\nWARTE\nECHO weiter %ERRORLEVEL%\nIF ERRORLEVEL 1 ECHO nie\n"}},
         {},
         "Ctrl-Break,n",
         {"^C", "Soll die Stapeldatei hier enden (J/N)? N", "weiter"},
         0,
         {},
         true},
        {"with BREAK OFF the program goes on to its end; the question comes before the next line",
         {{"T.BAT", "@ECHO OFF\nWARTE\nIF ERRORLEVEL 3 ECHO drei\n"}},
         {},
         "Ctrl-Break,n",
         {"^C", "Soll die Stapeldatei hier enden (J/N)? N", "drei"},
         3},
        {"with BREAK OFF, J ends the batch file after the program",
         {{"T.BAT", "@ECHO OFF\nWARTE\nECHO nie\n"}},
         {},
         "Ctrl-Break,j",
         {"^C", "Soll die Stapeldatei hier enden (J/N)? J"},
         255},
    });
}

// Headless, time moves only while a program waits: the interpreter gives
// the machine its ticks, and the run's time limit ends an endless loop.
TEST(BatchRunner, AnEndlessLoopEndsAtTheTimeout) {
    BatchRig rig;
    rig.files = {{"T.BAT", "@ECHO OFF\r\n:a\r\nGOTO a\r\n"}};
    // The loop has no exit of its own and no key is queued here, so this limit is what brings the
    // run back.
    rig.timeout_ms = 2000;
    EXPECT_EQ(rig.run({"T.BAT"}).code, host::HeadlessHost::kTimeoutCode);
}

TEST(BatchRunner, BrokenBatchFiles) {
    std::string junk;
    // A fixed seed, with a generator whose output the C++ standard pins down, gives the same 20000
    // bytes on each run, so a failure can be repeated.
    std::mt19937 rnd(12);
    for (int i = 0; i < 20000; ++i) junk += char(rnd() & 0xFF);
    // Whatever the junk says, the run ends, and nothing from it is run on
    // the host: the interpreter's own messages are the only output.
    BatchRig rig;
    rig.files = {{"T.BAT", junk}};
    // Keys are on hand in case the junk comes to a command that waits for one.
    rig.keys = "Enter,Enter,Enter,Enter";
    auto r = rig.run({"T.BAT"});
    // 0 is an ordinary end and 1 the code for giving up, for example at a missing label; which of
    // them the junk leads to does not matter.
    EXPECT_TRUE(r.code == 0 || r.code == 1) << r.code;

    // The redirection, ECHO and the blanks take 12 of the 127 characters kept, so 115 x reach the
    // file. The entry without files still starts T.BAT, since run_cases passes that name itself.
    run_cases({
        {"a line of 10000 characters runs cut to 127, without a message",
         {{"T.BAT", "@ECHO OFF\n>L.TXT ECHO " + std::string(10000, 'x') + "\nECHO danach\n"}},
         {},
         "",
         {"danach"},
         0,
         {{"L.TXT", std::string(127 - 12, 'x') + "\r\n"}}},
        {"a missing batch file", {}, {}, "", {"Diese Stapeldatei gibt es nicht: T.BAT"}, 1},
        {"a line DOS cannot take apart",
         {{"T.BAT", "@ECHO OFF\nIF ERRORLEVEL x ECHO\nECHO weiter\n"}},
         {},
         "",
         {"Syntaxfehler", "weiter"},
         0},
    });
}

// Repeats 0 to 9, so the last digit gives away where a line was cut: digits(115) ends in 4,
// digits(122) in 1.
std::string digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += char('0' + i % 10);
    return s;
}

// Six keys show that PAUSE takes one even when its text goes elsewhere: the three PAUSEs use a, c
// and e, and TASTE prints b, d and f.
TEST(BatchRunner, RedirectionAsDosTakesIt) {
    // The file gets the code page 437 byte 0x81 where screen lines give the same letter in UTF-8.
    // The literal is split because the c after it would be read as part of the hex escape.
    const std::string pause_text = "Zum Weitermachen eine Taste dr\x81"
                                   "cken . . .\r\n";
    // The file is opened whether or not the command then runs, so IF a==b leaves an empty F.TXT.
    // If it cannot be opened the command is dropped, and c does not reach the screen. In FOR the
    // name is settled once the variable is filled in, giving A.TXT and B.TXT. Blanks around a
    // redirection stay in the text: ECHO d >X.TXT e writes d and e with two blanks between them.
    run_cases({
        {"PAUSE>NUL and PAUSE > NUL take a key each and show nothing",
         {{"T.BAT", "@ECHO OFF\nPAUSE>NUL\nTASTE\nPAUSE > NUL\nTASTE\nPAUSE>P.TXT\nTASTE\n"}},
         {},
         "a,b,c,d,e,f",
         {"[b]", "[d]", "[f]"},
         0,
         {{"P.TXT", pause_text}}},
        {"ECHO with no text writes its state line into the file, > and >>",
         {{"T.BAT", "@ECHO OFF\nECHO>X.TXT\nECHO>>X.TXT\nECHO ON\nECHO>>X.TXT\n"}},
         {},
         "",
         {"", "D:\\>ECHO>>X.TXT"},
         0,
         {{"X.TXT", "ECHO ist ausgeschaltet.\r\nECHO ist ausgeschaltet.\r\n"
                    "ECHO ist eingeschaltet.\r\n"}}},
        {"at the start of the line, glued or apart, the last one counts",
         {{"T.BAT", "@ECHO OFF\n>>L.TXT ECHO a\nECHO b>>L.TXT\n> M.TXT ECHO c >>L.TXT\n"
                    "ECHO d >X.TXT e\n"}},
         {},
         "",
         {},
         0,
         {{"L.TXT", "a\r\nb\r\nc \r\n"}, {"X.TXT", "d  e\r\n"}}},
        {"SET, CD and TYPE write into the file, NUL swallows",
         {{"T.BAT", "@ECHO OFF\nSET A=1 \nSET>S.TXT\nCD>C.TXT\nTYPE C.TXT>>S.TXT\n"
                    "TYPE S.TXT>NUL\nSET>NUL\nCD > NUL\n"}},
         {},
         "",
         {},
         0,
         {{"S.TXT", "A=1 \r\nD:\\\r\n"}, {"C.TXT", "D:\\\r\n"}}},
        {"IF makes the file whether it holds or not; FOR's variable names the file",
         {{"T.BAT", "@ECHO OFF\nIF a==b ECHO x>F.TXT\nIF a==a ECHO y>G.TXT\n"
                    "FOR %%f IN (A B) DO ECHO %%f>%%f.TXT\n"}},
         {},
         "",
         {},
         0,
         {{"F.TXT", ""}, {"G.TXT", "y\r\n"}, {"A.TXT", "A\r\n"}, {"B.TXT", "B\r\n"}}},
        {"< needs its file; a file that cannot be made stops the command",
         {{"T.BAT", "@ECHO OFF\nECHO a<FEHLT.TXT\nECHO b<T.BAT\nECHO c>NIX\\X.TXT\nECHO d\n"}},
         {},
         "",
         {"Diese Datei gibt es nicht: FEHLT.TXT", "b",
          "In diese Datei l\xC3\xA4\xC3\x9Ft sich nicht schreiben: NIX\\X.TXT", "d"},
         0},
        {"a program's redirection makes its file; the program writes to the screen",
         {{"T.BAT", "@ECHO OFF\nZEIGE eins>Z.TXT\n"}},
         {},
         "",
         {"[ eins]"},
         0,
         {{"Z.TXT", ""}}},
        {"CMD /? shows the command's usage",
         {{"T.BAT", "@ECHO OFF\nPAUSE /?\nCD /? > U.TXT\n"}},
         {},
         "",
         {"PAUSE"},
         0,
         {{"U.TXT", "CD [Laufwerk:][Pfad]   CD[..]\r\n"}}},
    });
}

// ECHO and its blank take 5 of the 127 characters, leaving 122 digits, which the 80-column screen
// wraps into 80 and 42. With >L.TXT in front, 115 remain.
TEST(BatchRunner, LinesSetAndIfAsDosRanThem) {
    std::string fill = "@ECHO OFF\n";
    // 309 entries of 106 bytes fill the 32768 bytes but for 13.
    for (int i = 0; i < 310; ++i) {
        // Room for the four characters of V000 to V309 and the closing zero.
        char name[8];
        std::snprintf(name, sizeof name, "V%03d", i);
        // An entry counts name, equals sign, value and a closing zero: 4 + 1 + 100 + 1 = 106.
        fill += std::string("SET ") + name + "=" + std::string(100, 'w') + "\n";
    }
    // V309 needs 106 bytes where 13 are left and is refused, so it reads as empty. Dropping V000
    // gives space back, and NEU=1, 6 bytes with its zero, shows that SET still works after a
    // refusal.
    fill += "SET V000=\nSET NEU=1\nECHO %NEU%\nIF \"%V309%\"==\"\" ECHO ohne\n";
    // In the loop A doubles from 1 to 64 x in six passes; the seventh would make 128, but SET A=
    // takes 6 of the 127 characters, so 121 are left and stay. N grows by one i a pass and stops
    // the loop at 40. In the IF case an absent %1 turns the line into IF ==x, which has no left
    // side.
    run_cases({
        {"a line of 160 characters runs as its first 127",
         {{"T.BAT", "@ECHO OFF\nECHO " + digits(155) + "\n>L.TXT ECHO " + digits(155) + "\n"}},
         {},
         "",
         {digits(80), digits(122).substr(80)},
         0,
         {{"L.TXT", digits(115) + "\r\n"}}},
        {"SET keeps the value as written, blanks at the end too",
         {{"T.BAT", "@ECHO OFF\nSET D=x  \nECHO [%D%]\nSET  E = y\nSET>S.TXT\n"}},
         {},
         "",
         {"[x  ]"},
         0,
         {{"S.TXT", "D=x  \r\nE = y\r\n"}}},
        {"IF with an empty parameter is a syntax error, the file goes on",
         {{"T.BAT", "@ECHO OFF\nIF %1==x ECHO ja\nIF NOT %1==x ECHO ja\nECHO weiter\n"}},
         {},
         "",
         {"Syntaxfehler", "Syntaxfehler", "weiter"},
         0},
        {"a SET that does not fit leaves the environment as it was",
         {{"T.BAT", fill}},
         {},
         "",
         {"Kein Platz mehr im Umgebungsbereich", "1", "ohne"},
         0},
        {"SET A=%A%%A% in a loop ends: the expanded line holds 127 characters",
         {{"T.BAT", "@ECHO OFF\nSET A=x\n:L\nSET A=%A%%A%\nSET N=%N%i\n"
                    "IF NOT %N%==" +
                        std::string(40, 'i') + " GOTO L\nSET>S.TXT\n"}},
         {},
         "",
         {},
         0,
         {{"S.TXT", "A=" + std::string(121, 'x') + "\r\nN=" + std::string(40, 'i') + "\r\n"}}},
    });
}

TEST(BatchRunner, Utf8BatchFilesShowTheirUmlauts) {
    // The note comes once a run, however many UTF-8 files it reads.
    testing::internal::CaptureStderr();
    // The text is converted on reading: the euro sign, which code page 437 lacks, becomes a
    // question mark, and S.TXT gets the single byte 0xE1 for the sharp s.
    run_cases({{"UTF-8, and a called file in UTF-8",
                {{"T.BAT", "@ECHO OFF\nECHO \xC3\x9C"
                           "berblick \xE2\x82\xAC\nCALL U\nGOTO m\xC3\xA4rz\n"
                           "ECHO nie\n:M\xC3\xA4RZ\nECHO Stra\xC3\x9F"
                           "e>S.TXT\n"},
                 {"U.BAT", "ECHO gr\xC3\xBC\xC3\x9F dich\n"}},
                {},
                "",
                {"\xC3\x9C"
                 "berblick ?",
                 "gr\xC3\xBC\xC3\x9F dich"},
                0,
                {{"S.TXT", "Stra\xE1"
                           "e\r\n"}}}});
    std::string note = testing::internal::GetCapturedStderr();
    EXPECT_NE(note.find("stapel: T.BAT is in UTF-8"), std::string::npos) << note;
    // First and last find agree when the word occurs once, so U.BAT, also in UTF-8, must add no
    // second note.
    EXPECT_EQ(note.find("UTF-8"), note.rfind("UTF-8")) << note;

    // The earlier capture ended when its text was fetched, so a new one has to start.
    testing::internal::CaptureStderr();
    run_cases({{"code page 437 reads as before",
                {{"T.BAT", "@ECHO \x9A"
                           "berblick\n"}},
                {},
                "",
                {"\xC3\x9C"
                 "berblick"},
                0}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// DOS read each line from the file afresh: a batch file that changes
// itself runs on in what it has become, whether its text was read long
// after its last change (kept between lines) or right after it.
TEST(BatchRunner, ABatchFileThatChangesItselfRunsOnInItsNewText) {
    // GOTO a makes the interpreter search the file before the change, so text it may have kept is
    // out of date once TYPE overwrites T.BAT.
    const std::string same_size = "@ECHO OFF\r\nGOTO a\r\n:a\r\nTYPE B.TXT>T.BAT\r\nECHO alt\r\n";
    std::string rewritten = same_size;
    // Both words have three letters, so all offsets stay put and a check of the size alone would
    // miss the change.
    rewritten.replace(rewritten.find("alt"), 3, "neu");
    // In the third case the jump to the appended :neu has to pass over ECHO nie. In the last,
    // B.TXT has :b where T.BAT had :a; reading goes on at the same offset with GOTO a, which no
    // longer finds its label and ends with code 1.
    const std::vector<Case> cases = {
        {"it appends its next line",
         {{"T.BAT", "@ECHO OFF\r\nECHO ECHO angehaengt>>T.BAT\r\n"}},
         {},
         "",
         {"angehaengt"},
         0},
        {"it rewrites its next line, the size unchanged",
         {{"T.BAT", same_size}, {"B.TXT", rewritten}},
         {},
         "",
         {"neu"},
         0,
         {{"T.BAT", rewritten}}},
        {"a GOTO finds a label it appended",
         {{"T.BAT", "@ECHO OFF\r\nGOTO a\r\n:a\r\nECHO :neu>>T.BAT\r\nECHO ECHO neu "
                    "erreicht>>T.BAT\r\nGOTO neu\r\nECHO nie\r\n"}},
         {},
         "",
         {"neu erreicht"},
         0},
        {"a GOTO misses a label it removed",
         {{"T.BAT", "@ECHO OFF\r\nGOTO a\r\n:a\r\nTYPE B.TXT>T.BAT\r\nGOTO a\r\n"},
          {"B.TXT", "@ECHO OFF\r\nGOTO b\r\n:b\r\nTYPE B.TXT>T.BAT\r\nGOTO a\r\n"}},
         {},
         "",
         {"Diese Sprungmarke fehlt in der Stapeldatei: A"},
         1},
    };
    // The last change of every file of the rig an hour back.
    auto settle = [](pc::Machine& m) {
        timespec t[2];
        clock_gettime(CLOCK_REALTIME, &t[0]);
        t[0].tv_sec -= 3600;
        // utimensat takes the access time first and the time of the last change second; both get
        // the same value.
        t[1] = t[0];
        // Covers the entries directly in the root, where these cases put their files; subfolders
        // are not entered. A failed ASSERT leaves just this lambda, not the test.
        for (const auto& e : std::filesystem::directory_iterator(m.config().drives.at('D')))
            ASSERT_EQ(utimensat(AT_FDCWD, e.path().c_str(), t, 0), 0);
    };
    // File times move in steps, so a write right after another can leave the same stamp; old and
    // fresh stamps have to give the same result.
    for (bool settled : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (settled ? ", settled" : ", just written"));
            // A new rig for each pass, as the run before has changed its T.BAT.
            BatchRig rig;
            rig.files = c.files;
            auto r = rig.run({"T.BAT"}, settled ? +settle : nullptr);
            EXPECT_EQ(r.screen, c.screen);
            EXPECT_EQ(r.code, c.code);
            for (const auto& [name, text] : c.made) EXPECT_EQ(rig.read(name), text) << name;
        }
    }
}

// With no file name at all the interpreter prints its usage and counts that as success; a name
// that does not exist gives 1 instead.
TEST(BatchRunner, UsageWithoutAFile) {
    BatchRig rig;
    auto r = rig.run({});
    EXPECT_EQ(r.code, 0);
    // ASSERT rather than EXPECT, because the next line reads the first entry, which an empty list
    // does not have.
    ASSERT_FALSE(r.screen.empty());
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // line begins with STAPEL.
    EXPECT_EQ(r.screen[0].rfind("STAPEL", 0), 0u);
}

} // namespace
