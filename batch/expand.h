#pragma once
#include "batch/environment.h"
#include "batch/line_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace batch {

// A batch line with its % words replaced, as the interpreter does before it
// looks at the line: %0 to %9 by the batch file's name and its parameters
// (`params` starts with what %0 stands for, SHIFT already applied; a missing
// one is empty), %% by one percent sign, %NAME% by the value of NAME in the
// environment (empty when it is not set). A percent sign that starts none of
// these is dropped; so is one whose closing sign is missing. The result
// holds at most `limit` bytes, as DOS's line buffer did: what goes past is
// dropped.
std::string batch_expand(std::string_view line, const std::vector<std::string>& params,
                         const BatchEnvironment& env, size_t limit = BATCH_LINE_MAX);

} // namespace batch
