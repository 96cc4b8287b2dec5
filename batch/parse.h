#pragma once
#include "batch/commands.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

enum class BatchVerb {
    Empty,       // nothing to do: a blank line, a label, a :: comment
    Internal,    // a command of the interpreter's table (see commands.h)
    Program,     // word: a program or a batch file; arg: the tail
    Drive,       // X: ; arg: the letter
    Bad,         // a line the interpreter cannot make sense of
    SyntaxError, // an IF or FOR that lacks a part
};

enum class BatchCondition { ErrorLevel, Exist, Equal };

struct BatchRedirect {
    std::string path;
    bool append = false;
};

// One command of a batch line, after its % words were expanded.
struct BatchCommand {
    BatchVerb verb = BatchVerb::Empty;
    const BatchInternal* internal = nullptr; // for BatchVerb::Internal
    bool quiet = false;                      // '@' in front: the line is not echoed
    std::string word;                        // the command word as written
    // What follows the word. For a program the tail as DOS hands it over,
    // its first delimiter kept (" JN"); else without the delimiter.
    std::string arg;
    bool echo_dot = false;            // ECHO. : the rest is text, never ON or OFF
    bool help = false;                // CMD /? : its usage text, nothing else
    std::optional<BatchRedirect> out; // > or >> with a file name
    std::optional<std::string> in;    // < with a file name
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
// blank), then what belongs to the command. <, > and >> are taken out of the
// line wherever they stand, glued to words or not, before the command word
// is looked at; REM keeps them as text, and FOR leaves them in its command,
// where its variable may name the file. IF and FOR keep their command as
// text, so that the FOR variable can go in before it is parsed.
BatchCommand batch_parse(std::string_view line);

// A label as GOTO compares it: up to the first blank or delimiter, at most
// eight characters, upper case. `text` is what follows the colon (for a
// label line) or GOTO's argument (a colon in front is dropped).
std::string batch_label(std::string_view text);

// DOS's delimiters between a command and its words and between words.
bool batch_is_delimiter(char c);

// A command tail split at DOS's delimiters, as %1 to %9 and FOR's set see it.
std::vector<std::string> batch_words(std::string_view tail);

// Blanks and tabs off both ends, and off the front only.
std::string_view batch_trim(std::string_view s);
std::string_view batch_skip_blanks(std::string_view s);

} // namespace batch
