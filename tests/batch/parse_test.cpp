/*
 * Checks how batch_parse splits one line into a command, and how batch_label shortens a jump
 * label. describe turns a parsed command into a single line of text, leaving out empty parts, so a
 * case is just an input line and the text wanted. The parts come in a fixed order, not the one
 * typed: help, input, @, word, argument, output, then the details of IF or FOR and the command to
 * run. An expected string has to follow that order.
 */
#include "batch/parse.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace {

using batch::BatchVerb;

// The parts of a command that a case looks at, as one line of text.
std::string describe(const batch::BatchCommand& c) {
    // Indexed by the number of the verb, so the order has to match BatchVerb; the blank entry
    // holds the place of Internal, which prints its own name instead.
    static const char* const kVerbs[] = {"empty", "", "program", "drive", "bad", "syntax"};
    std::ostringstream s;
    if (c.verb == BatchVerb::Internal) {
        // Prints the name from the internal command's entry, so chdir stays chdir and is not
        // turned into cd.
        for (char ch : c.internal->name) s << char(std::tolower(ch));
    } else {
        s << kVerbs[int(c.verb)];
    }
    if (c.help) s << " help";
    if (c.in) s << " <" << *c.in;
    if (c.quiet) s << " @";
    // The word is printed for programs alone; what the parser leaves there for other verbs is not
    // compared.
    if (!c.word.empty() && c.verb == BatchVerb::Program) s << " word=" << c.word;
    if (!c.arg.empty()) s << " arg=[" << c.arg << "]";
    if (c.echo_dot) s << " dot";
    if (c.out) s << (c.out->append ? " >>" : " >") << c.out->path;
    // The verb is tested first, so internal is followed just for internal commands.
    if (c.verb == BatchVerb::Internal && c.internal->syntax == batch::BatchSyntax::Condition) {
        if (c.negate) s << " not";
        // In the order of BatchCondition. Exist shows the left text, equal both texts, errorlevel
        // its number.
        static const char* const kConds[] = {"errorlevel", "exist", "equal"};
        s << " " << kConds[int(c.cond)];
        if (c.cond == batch::BatchCondition::ErrorLevel) s << " " << c.level;
        if (c.cond != batch::BatchCondition::ErrorLevel) s << " [" << c.left << "]";
        if (c.cond == batch::BatchCondition::Equal) s << "==[" << c.right << "]";
    }
    if (c.verb == BatchVerb::Internal && c.internal->syntax == batch::BatchSyntax::Loop) {
        // The percent sign is added here; var holds what follows it.
        s << " %" << c.var << " in";
        for (const auto& i : c.items) s << " [" << i << "]";
    }
    if (!c.then.empty()) s << " then=[" << c.then << "]";
    return s.str();
}

TEST(BatchParse, CommandsAndTheirParts) {
    // One blank after ECHO goes and further ones stay, so two blanks before zwei leave one.
    // Programs keep their separator, as in [,JN]. A redirection is cut out wherever it stands, and
    // the last output wins. REM is different, since its tail is plain text, and so is FOR, where
    // the redirection stays in the command to run because its file name may contain the loop
    // variable.
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"", "empty"},
        {"   \t ", "empty"},
        {":ENDE", "empty"},
        {"  :: Kommentar", "empty"},
        {"@", "empty @"},
        {"@ECHO OFF", "echo @ arg=[OFF]"},
        {"echo off", "echo arg=[off]"},
        {"ECHO", "echo"},
        {"ECHO.", "echo dot"},
        {"ECHO.Text", "echo arg=[Text] dot"},
        {"ECHO:ON", "echo arg=[ON] dot"},
        {"ECHO  zwei Blanks ", "echo arg=[ zwei Blanks ]"},
        {"ECHO Hallo > LOG.TXT", "echo arg=[Hallo ] >LOG.TXT"},
        {"ECHO Hallo>>LOG.TXT", "echo arg=[Hallo] >>LOG.TXT"},
        {"ECHO a >NUL b", "echo arg=[a  b] >NUL"},
        {"REM > keine Datei", "rem arg=[> keine Datei]"},
        {"REM>X", "rem arg=[>X]"},
        {"ECHO>X.TXT", "echo >X.TXT"},
        {"ECHO>>X.TXT", "echo >>X.TXT"},
        {">>X.TXT ECHO a", "echo arg=[a] >>X.TXT"},
        {"@>X.TXT ECHO a", "echo @ arg=[a] >X.TXT"},
        {"PAUSE>NUL", "pause >NUL"},
        {"PAUSE > NUL", "pause >NUL"},
        {"ECHO.>X", "echo dot >X"},
        {"ECHO a>A >>B", "echo arg=[a ] >>B"},
        {"ECHO a<IN.TXT", "echo <IN.TXT arg=[a]"},
        {"SET>X", "set >X"},
        {"CD>X", "cd >X"},
        {"WAEHLE JN>NUL", "program word=WAEHLE arg=[ JN] >NUL"},
        {"ECHO a >", "syntax"},
        {"FOR %f IN (a) DO ECHO %f>%f.TXT", "for %f in [a] then=[ECHO %f>%f.TXT]"},
        {"ECHO /?", "echo help"},
        {"cd/?", "cd help"},
        {"GOTO ende", "goto arg=[ende]"},
        {"goto:ende", "goto arg=[:ende]"},
        {"IF ERRORLEVEL 2 GOTO NEIN", "if errorlevel 2 then=[GOTO NEIN]"},
        {"if not errorlevel 1 echo x", "if not errorlevel 1 then=[echo x]"},
        {"IF EXIST BILD.PCX ECHO da > A.TXT", "if >A.TXT exist [BILD.PCX] then=[ECHO da ]"},
        {"IF NOT EXIST *.PCX GOTO X", "if not exist [*.PCX] then=[GOTO X]"},
        {"IF \"%1\"==\"\" GOTO LEER", "if equal [\"%1\"]==[\"\"] then=[GOTO LEER]"},
        {"IF a == b ECHO x", "if equal [a]==[b] then=[ECHO x]"},
        {"IF ==b ECHO x", "syntax"},
        {"IF a== ECHO", "syntax"},
        {"IF ERRORLEVEL X GOTO A", "syntax"},
        {"IF ERRORLEVEL 1", "syntax"},
        {"IF a=b ECHO x", "syntax"},
        {"IF", "syntax"},
        {"FOR %f IN (*.PCX A.TXT) DO ECHO %f", "for %f in [*.PCX] [A.TXT] then=[ECHO %f]"},
        {"for %x in (a,b;c) do call x %x", "for %x in [a] [b] [c] then=[call x %x]"},
        {"FOR %f IN () DO ECHO", "for %f in then=[ECHO]"},
        {"FOR f IN (a) DO ECHO", "syntax"},
        {"FOR %f IN (a DO ECHO", "syntax"},
        {"FOR %f IN (a)", "syntax"},
        {"SHIFT", "shift"},
        {"SET", "set"},
        {"SET NAME=Wert mit Blanks", "set arg=[NAME=Wert mit Blanks]"},
        {"SET D=x  ", "set arg=[D=x  ]"},
        {"SET   ", "set"},
        {"CALL UNTER.BAT eins", "call arg=[UNTER.BAT eins]"},
        {"PAUSE", "pause"},
        {"CLS", "cls"},
        {"CD", "cd"},
        {"CD..", "cd arg=[..]"},
        {"CD\\BILDER", "cd arg=[\\BILDER]"},
        {"chdir bilder", "chdir arg=[bilder]"},
        {"D:", "drive arg=[D]"},
        {"d:  ", "drive arg=[D]"},
        {"D: x", "bad arg=[D]"},
        {"TYPE LIES.TXT >> ALLE.TXT", "type arg=[LIES.TXT] >>ALLE.TXT"},
        {"EXIT", "exit"},
        {"EXIT 3", "exit arg=[3]"},
        {"WAEHLE JN", "program word=WAEHLE arg=[ JN]"},
        {"vsplay.exe demo -s2", "program word=vsplay.exe arg=[ demo -s2]"},
        {"C:\\BIN\\WAEHLE,JN", "program word=C:\\BIN\\WAEHLE arg=[,JN]"},
        {"ECHOS x", "program word=ECHOS arg=[ x]"},
        {"CDX", "program word=CDX"},
        {"  @ @ REM", "rem @"},
    };
    // describe gives a std::string, so the comparison is by content, not by pointer.
    for (const auto& c : cases) EXPECT_EQ(describe(batch::batch_parse(c.line)), c.want) << c.line;
}

TEST(BatchLabel, EightCharactersInUpperCase) {
    // Leading blanks and a colon are skipped, then up to eight characters are taken, ending early
    // at a blank, comma or plus. So langemarke and LANGEMARKE_2 both become LANGEMAR and name the
    // same label.
    struct Case {
        const char* text;
        const char* label;
    } cases[] = {
        {"ende", "ENDE"},
        {":Ende", "ENDE"},
        {"  ende  rest", "ENDE"},
        {"langemarke", "LANGEMAR"},
        {"LANGEMARKE_2", "LANGEMAR"},
        {"a,b", "A"},
        {"", ""},
        {"x+y", "X"},
    };
    for (const auto& c : cases) EXPECT_EQ(batch::batch_label(c.text), c.label) << c.text;
}

} // namespace
