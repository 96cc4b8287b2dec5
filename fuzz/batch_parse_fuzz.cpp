// A batch line through the % expansion and the parser, and IF's and FOR's
// commands through the parser again: nothing is lost that should stay, and
// every part the parser hands out is a piece of the line.
#include "batch/expand.h"
#include "batch/parse.h"
#include "fuzz/fuzz_support.h"

namespace {

// Holds a parsed command against the text it was parsed from, so `line` must be that very text:
// several checks search it for the parts.
void check(const batch::BatchCommand& c, std::string_view line, int depth) {
    using batch::BatchSyntax;
    using batch::BatchVerb;
    // The verb is tested first because c.internal is only followed for an internal command.
    auto is = [&](BatchSyntax s) {
        return c.verb == BatchVerb::Internal && c.internal->syntax == s;
    };
    fuzz::expect(c.word.size() <= line.size(), "the word is no longer than the line");
    // Only a program's name must stand in the line letter for letter; for other verbs the length
    // alone is checked.
    if (c.verb == BatchVerb::Program)
        fuzz::expect(!c.word.empty() && line.find(c.word) != std::string_view::npos,
                     "a program's name stands in the line");
    if (c.out) {
        fuzz::expect(!c.out->path.empty() &&
                         c.out->path.find_first_of(" \t<>") == std::string::npos,
                     "a redirection's file name holds no blank and no < or >");
        fuzz::expect(line.find('>') != std::string_view::npos, "a redirection needs a >");
    }
    if (c.in)
        fuzz::expect(!c.in->empty() && line.find('<') != std::string_view::npos,
                     "an input redirection needs a < and a name");
    if (is(BatchSyntax::Condition) || is(BatchSyntax::Loop)) {
        fuzz::expect(!c.then.empty() && line.find(c.then) != std::string_view::npos,
                     "IF and FOR keep their command as it stands in the line");
        // IF and FOR can nest, as in IF ... IF ..., so the kept command is parsed and checked in
        // its turn. The limit stops this after depth 4, five commands in all, which bounds the
        // recursion on long inputs.
        if (depth < 4) check(batch::batch_parse(c.then), c.then, depth + 1);
    }
    if (is(BatchSyntax::Loop))
        for (const auto& item : c.items)
            fuzz::expect(!item.empty() && item.find_first_of(" \t,;=") == std::string::npos,
                         "FOR's items are words");
    if (is(BatchSyntax::Label)) {
        std::string label = batch::batch_label(c.arg);
        fuzz::expect(label.size() <= 8, "eight characters of a label count");
        // Only the letters a to z are ruled out; bytes above ASCII are not judged.
        for (char ch : label) fuzz::expect(!(ch >= 'a' && ch <= 'z'), "labels are upper case");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line = fuzz::as_text(data, size);
    batch::BatchEnvironment env;
    // The value of A and parameter 1 both hold % signs, so text brought in would itself look like
    // something to expand if it were scanned again.
    env.set("A", "%1");
    const std::vector<std::string> params = {"T.BAT", "%%"};

    // The line's own length goes in as the last argument because the next check wants a line
    // without % back whole, however long it is.
    const std::string plain = batch::batch_expand(line, {}, {}, line.size());
    if (line.find('%') == std::string_view::npos)
        fuzz::expect(plain == line, "a line without % stays as it is");
    fuzz::expect(plain.size() <= line.size(), "with nothing to put in, the line only shrinks");
    // What a parameter or a variable brings in is not expanded again.
    const std::string expanded = batch::batch_expand(line, params, env);
    fuzz::expect(expanded.size() <= batch::BATCH_LINE_MAX, "the expanded line fits DOS's buffer");
    // A % that survived the first pass now meets no parameters and an empty environment, so it can
    // only vanish or stay.
    fuzz::expect(batch::batch_expand(expanded, {}, {}).size() <= expanded.size(),
                 "expanding twice only shrinks");

    // Both forms are parsed, each checked against its own text. The raw line still has its % signs
    // and, unlike the expanded one, is not held to BATCH_LINE_MAX.
    check(batch::batch_parse(expanded), expanded, 0);
    check(batch::batch_parse(line), line, 0);
    return 0;
}
