#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

enum class BatchVerb {
    Empty, // nothing to do: a blank line, a label, a :: comment
    Echo,  // ECHO, ECHO ON|OFF, ECHO text, ECHO.
    Rem,
    Goto, // arg: the label
    If,   // cond..., then
    For,  // var, items, then
    Shift,
    Set,  // arg: "name=value", or empty to list
    Call, // arg: the batch file and its parameters
    Pause,
    Cls,
    Cd,      // CD and CHDIR; arg: the folder, or empty to show it
    Drive,   // X: ; arg: the letter
    Type,    // arg: the file
    Exit,    // arg: an exit code, or empty
    Program, // word: a program or a batch file; arg: the tail
    Bad,     // a line the interpreter cannot make sense of
};

enum class BatchCondition { ErrorLevel, Exist, Equal };

struct BatchRedirect {
    std::string path;
    bool append = false;
};

// One command of a batch line, after its % words were expanded.
struct BatchCommand {
    BatchVerb verb = BatchVerb::Empty;
    bool quiet = false; // '@' in front: the line is not echoed
    std::string word;   // the command word as written
    // What follows the word. For a program the tail as DOS hands it over,
    // its first delimiter kept (" JN"); else without the delimiter.
    std::string arg;
    bool echo_dot = false;            // ECHO. : the rest is text, never ON or OFF
    std::optional<BatchRedirect> out; // > or >> with a file name
    // IF
    BatchCondition cond = BatchCondition::Equal;
    bool negate = false;
    unsigned level = 0;      // ERRORLEVEL n
    std::string left, right; // a==b, or EXIST left
    // FOR
    char var = 0;
    std::vector<std::string> items;
    // IF and FOR: the command to run, parsed when it runs
    std::string then;
};

// A line as the interpreter takes it apart: blanks and '@' in front, the
// command word (internal commands in any case, CD.. and ECHO. without the
// blank), then what belongs to the command. > and >> are taken out of the
// line wherever they stand. IF and FOR keep their command as text, so that
// the FOR variable can go in before it is parsed.
BatchCommand batch_parse(std::string_view line);

// A label as GOTO compares it: up to the first blank or delimiter, at most
// eight characters, upper case. `text` is what follows the colon (for a
// label line) or GOTO's argument (a colon in front is dropped).
std::string batch_label(std::string_view text);

// DOS's delimiters between a command and its words and between words.
bool batch_is_delimiter(char c);

} // namespace batch
