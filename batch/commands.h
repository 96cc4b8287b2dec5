#pragma once
#include <span>
#include <string_view>

namespace batch {

class BatchRunner;
struct BatchCommand;

// How the parser takes apart what follows a command's name.
enum class BatchSyntax {
    Words,      // trimmed; delimiters in front dropped
    Text,       // ECHO: one character after the name dropped, ECHO. and the like
    Remark,     // REM: kept as it stands, no redirection
    Condition,  // IF
    Loop,       // FOR
    Assignment, // SET: the value exactly as written
    Folder,     // CD: may run into its path (CD.. CD\)
    Label,      // GOTO: may run into its label (GOTO:X)
};

// An internal command: its name, how its line is taken apart, what runs it
// and what CMD /? shows.
struct BatchInternal {
    std::string_view name;
    BatchSyntax syntax;
    void (BatchRunner::*run)(const BatchCommand&);
    std::string_view usage;
};

// The interpreter's table of commands, and the one of that name (upper
// case), null for none.
std::span<const BatchInternal> batch_internals();
const BatchInternal* batch_internal(std::string_view name);

} // namespace batch
