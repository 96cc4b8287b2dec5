/*
 * Runs short batch files through the batch interpreter and compares the screen and the exit code
 * with the expected ones. The tables go to one loop that builds a new BatchRig per case, gives it
 * files, scripted keys and three helper programs, and starts T.BAT, so no file, variable or
 * ERRORLEVEL carries over from one case to the next. The junk test and the usage test drive a rig
 * directly, since the first cannot predict the screen and the second must pass no file name.
 */
#include "batch_rig.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Waits for a key, then makes a DOS call, where a break ends it.
void wait_program(pc::Machine& m) {
    // Ctrl-Break also ends this wait, as it leaves the word 0 in the keyboard buffer. The program
    // is then still running and goes on to the DOS call.
    m.keyboard.read();
    m.dos.version();
    // Reached only if the break did not end the program. The code 3 would then satisfy IF
    // ERRORLEVEL 1 in the WARTE case, and "nie" would show up on the screen.
    m.dos.terminate(3);
}

using Lines = std::vector<std::string>;

// One run and its full outcome. The screen must match line for line, so an extra message fails a
// case just as a missing one does.
struct Case {
    const char* what;
    std::map<std::string, std::string> files; // T.BAT is the one started
    std::vector<std::string> args;            // after T.BAT
    const char* keys;
    Lines screen;
    int code;
};

// A failed EXPECT does not stop the loop, so one run reports all the cases that fail. The trace
// adds the case's text to each failure, which would otherwise show only the same two lines of this
// function.
void run_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BatchRig rig;
        rig.files = c.files;
        rig.keys = c.keys;
        rig.programs = {{"CODE", code_program}, {"ZEIGE", show_program}, {"WARTE", wait_program}};
        // The interpreter gets the batch file's name first, and what follows becomes %1, %2 and so
        // on.
        std::vector<std::string> args = {"T.BAT"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = rig.run(args);
        EXPECT_EQ(r.screen, c.screen);
        EXPECT_EQ(r.code, c.code);
    }
}

// With echo on, a shown command comes after an empty line and the prompt. ECHO OFF is itself still
// shown, because the line is printed before it is carried out.
TEST(BatchRunner, EchoAndTheLinesItShows) {
    // In the second case ECHO.ON prints "ON" and leaves echo off, which is why the later ECHO ON
    // line is not shown but the ECHO after it is.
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

// The exit code of a run that reaches its last line is the ERRORLEVEL at that point, so the chain
// that starts with CODE 2 also ends with 2.
TEST(BatchRunner, LabelsAndErrorLevel) {
    // "langemarke_x" and "LANGEMARKE" meet because both are cut to LANGEMAR. With ERRORLEVEL 2 the
    // test for 3 fails and the test for 2 jumps to "zwei"; asked in rising order, the lower number
    // would catch the higher codes too.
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

// Ten arguments are passed because %9 reaches only the ninth, "i". After SHIFT, %0 is "a", %1 is
// "b" and %9 is the tenth, "j".
TEST(BatchRunner, ParametersAndEnvironment) {
    // An empty %1 turns %1.==. into .==. and so compares equal. In the last case the tail of
    // ZEIGE,%1 > P.TXT is ",p ": the parameter is filled in, the redirection is cut out and the
    // blank before it stays. The program's output still goes to the screen, so TYPE P.TXT prints
    // nothing and "leer" shows that the file exists.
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

// CALL keeps the caller's place and parameters: %1 is "eins" inside U.BAT and "t1" again
// afterwards. Starting V without CALL gives up T.BAT, so its last line is not reached.
TEST(BatchRunner, CallChainAndFor) {
    // Wildcard matches come sorted and in capitals, with the folder kept in front, while a plain
    // word such as x passes through unchanged. EXIT ends all nested CALLs but not the interpreter
    // that started STAPEL: there the 6 comes back as an ERRORLEVEL and the outer file goes on. The
    // limit on nested CALLs gives its message once and ends the run with 1, not once per level on
    // the way back.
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

// File names are found in any case, so A.TXT matches a.txt. A folder does not count for IF EXIST,
// which is why "sub" is missing from the first screen.
TEST(BatchRunner, FilesFoldersAndDrives) {
    // B.TXT is first made by >> and then written anew by >, so "eins" and "zwei" appear once; if >
    // appended, they would appear twice. In the drive case C: is accepted silently, Q: and A: give
    // two different messages and leave the drive as it was, and D: leads back to the root folder.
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

// The question takes J or N in either case and prints the capital. Another key is ignored, as the
// x in the second case shows. J ends the run with 255.
TEST(BatchRunner, PauseAndCtrlBreak) {
    // The breaks in the endless loop carry times so that they arrive while it runs, and the
    // untimed answers come when the question waits. A program ended by a break leaves ERRORLEVEL
    // 0, so the 5 from CODE is gone. The literals are split after \xBC because the "c" that
    // follows is a hex digit and would be read as part of the escape.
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
        {"Ctrl-Break ends a program that left INT 23h alone, then the question comes",
         {{"T.BAT",
           "@ECHO OFF\nCODE 5\nWARTE\nECHO weiter %ERRORLEVEL%\nIF ERRORLEVEL 1 ECHO nie\n"}},
         {},
         "Ctrl-Break,n",
         {"^C", "Soll die Stapeldatei hier enden (J/N)? N", "weiter"},
         0},
    });
}

TEST(BatchRunner, BrokenBatchFiles) {
    std::string junk;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rnd(12);
    for (int i = 0; i < 20000; ++i) junk += char(rnd() & 0xFF);
    // Whatever the junk says, the run ends, and nothing from it is run on
    // the host: the interpreter's own messages are the only output.
    BatchRig rig;
    rig.files = {{"T.BAT", junk}};
    // Keys for the case that a line of the junk waits for one.
    rig.keys = "Enter,Enter,Enter,Enter";
    auto r = rig.run({"T.BAT"});
    // EXPECT_TRUE alone would not show the code, so it is added to the message.
    EXPECT_TRUE(r.code == 0 || r.code == 1) << r.code;

    // Lines that cannot be run are passed over with a message, and the next line still runs with
    // ERRORLEVEL unchanged at 0. Only the batch file that is not there ends with 1.
    run_cases({
        {"a line of 10000 characters is passed over with a message",
         {{"T.BAT", "@ECHO OFF\nECHO " + std::string(10000, 'x') + "\nECHO danach\n"}},
         {},
         "",
         {"Zeile mit mehr als 127 Zeichen \xC3\xBC"
          "bergangen.",
          "danach"},
         0},
        {"a missing batch file", {}, {}, "", {"Diese Stapeldatei gibt es nicht: T.BAT"}, 1},
        {"a line DOS cannot take apart",
         {{"T.BAT", "@ECHO OFF\nIF ERRORLEVEL x ECHO\nECHO weiter\n"}},
         {},
         "",
         {"Diese Zeile ist falsch aufgebaut: IF", "weiter"},
         0},
    });
}

// Calls the rig directly because run_cases puts T.BAT in front of the arguments.
TEST(BatchRunner, UsageWithoutAFile) {
    BatchRig rig;
    auto r = rig.run({});
    EXPECT_EQ(r.code, 0);
    ASSERT_FALSE(r.screen.empty());
    // rfind with position 0 can match only at the start, so 0 means that the line begins with
    // STAPEL.
    EXPECT_EQ(r.screen[0].rfind("STAPEL", 0), 0u);
}

} // namespace
