/*
 * Takes one expanded batch line apart into a BatchCommand for the runner. Redirections come out
 * first, then the command word is looked up among the internal commands, and the syntax found
 * there decides how the tail is read. IF and FOR are checked only up to the command they carry,
 * which stays text and goes through the parser again when it runs. No state outlives a call: the
 * string views point into the line or a local copy of it, and the texts put in the result are
 * copies.
 */
#include "batch/parse.h"

#include "batch/environment.h"
#include "pc/cp437.h"

#include <cstdlib>

namespace batch {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skip_delimiters(std::string_view s) {
    while (!s.empty() && batch_is_delimiter(s.front())) s.remove_prefix(1);
    return s;
}

// Takes off blanks and tabs only; a comma, semicolon or equals sign at the end stays part of the
// text.
std::string_view trim_end(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Ends a file name in take_redirects. Only < and > start a redirection there, so a | is left in
// the line as text.
bool is_redirection(char c) {
    return c == '<' || c == '>' || c == '|';
}

// Takes < FILE, > FILE and >> FILE out of the line; the last of a kind
// counts. False when one names no file.
bool take_redirects(std::string_view line, std::string& rest, BatchCommand& c) {
    // DIR>A.TXT /W gives the path A.TXT and the rest "DIR /W": the name ends at a blank or the
    // next redirection, and what follows it goes on as part of the command.
    for (size_t i = 0; i < line.size();) {
        char kind = line[i];
        if (kind != '>' && kind != '<') {
            rest += line[i++];
            continue;
        }
        bool append = false;
        ++i;
        if (kind == '>' && i < line.size() && line[i] == '>') {
            append = true;
            ++i;
        }
        while (i < line.size() && is_blank(line[i])) ++i;
        std::string path;
        while (i < line.size() && !is_blank(line[i]) && !is_redirection(line[i])) path += line[i++];
        if (path.empty()) return false;
        if (kind == '<') {
            c.in = std::move(path);
        } else {
            c.out = BatchRedirect{std::move(path), append};
        }
    }
    return true;
}

// The first word of `s`, up to a delimiter.
std::string_view first_word(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && !batch_is_delimiter(s[n])) ++n;
    return s.substr(0, n);
}

// The command word: up to a delimiter or a redirection.
std::string_view command_word(std::string_view s) {
    // Stops at < and > because batch_parse calls this before the redirections are taken out: in
    // REM>X the word is REM.
    size_t n = 0;
    while (n < s.size() && !batch_is_delimiter(s[n]) && s[n] != '<' && s[n] != '>') ++n;
    return s.substr(0, n);
}

// An internal command that runs into what follows it (ECHO. CD.. CD\BILDER
// GOTO:X); null when the word is none.
const BatchInternal* joined_internal(std::string_view upper) {
    for (const auto& in : batch_internals()) {
        // Only a word longer than the name gets past this, which keeps the index below in range;
        // the exact name is found by batch_internal before.
        if (upper.size() <= in.name.size() || upper.compare(0, in.name.size(), in.name) != 0)
            continue;
        char next = upper[in.name.size()];
        std::string_view joins = in.syntax == BatchSyntax::Text     ? ".\\/:"
                                 : in.syntax == BatchSyntax::Folder ? ".\\/"
                                 : in.syntax == BatchSyntax::Label  ? ":"
                                                                    : "";
        // For the other syntaxes joins is empty, so nothing can run into their names.
        if (joins.find(next) != std::string_view::npos) return &in;
    }
    return nullptr;
}

// Gets the text behind the word IF. On false the fields set so far stay filled, but batch_parse
// then sets SyntaxError, and the runner does not look at them.
bool parse_if(std::string_view s, BatchCommand& c) {
    s = batch_skip_blanks(s);
    std::string_view w = first_word(s);
    if (pc::cp437_upper_ascii_letters(w) == "NOT") {
        c.negate = true;
        s = batch_skip_blanks(s.substr(w.size()));
        w = first_word(s);
    }
    std::string key = pc::cp437_upper_ascii_letters(w);
    if (key == "ERRORLEVEL" || key == "EXIST") {
        s = skip_delimiters(s.substr(w.size()));
        std::string_view operand = first_word(s);
        if (operand.empty()) return false;
        if (key == "ERRORLEVEL") {
            for (char ch : operand)
                if (ch < '0' || ch > '9') return false;
            // Five digits at most keep the number within 99999, so the conversion below cannot
            // overflow.
            if (operand.size() > 5) return false;
            c.cond = BatchCondition::ErrorLevel;
            // The operand is a view into the line with no terminator of its own, so strtoul gets a
            // copy.
            c.level = unsigned(std::strtoul(std::string(operand).c_str(), nullptr, 10));
        } else {
            c.cond = BatchCondition::Exist;
            c.left = std::string(operand);
        }
        s = s.substr(operand.size());
    } else {
        // a==b: the words end at blanks and at the first '='.
        size_t n = 0;
        while (n < s.size() && !is_blank(s[n]) && s[n] != '=') ++n;
        c.left = std::string(s.substr(0, n));
        s = batch_skip_blanks(s.substr(n));
        if (s.substr(0, 2) != "==") return false;
        s = batch_skip_blanks(s.substr(2));
        // The right side ends at a blank only and may hold an equals sign: A==B=C DIR compares A
        // with B=C and leaves DIR as the command.
        n = 0;
        while (n < s.size() && !is_blank(s[n])) ++n;
        c.right = std::string(s.substr(0, n));
        // An empty parameter leaves a side out: DOS calls that a syntax error.
        if (c.left.empty() || c.right.empty()) return false;
        c.cond = BatchCondition::Equal;
        s = s.substr(n);
    }
    s = batch_skip_blanks(s);
    if (s.empty()) return false;
    // Its < and > are gone by now: batch_parse has moved them to the in and out of the IF itself.
    c.then = std::string(s);
    return true;
}

// %F IN (A,B C) DO ECHO %F gives var F, the items A, B and C, and "ECHO %F" as the command. The
// variable is one character, kept in the case it was written in.
bool parse_for(std::string_view s, BatchCommand& c) {
    s = batch_skip_blanks(s);
    if (s.size() < 2 || s[0] != '%' || batch_is_delimiter(s[1]) || s[1] == '%') return false;
    c.var = s[1];
    s = s.substr(2);
    if (!s.empty() && !is_blank(s[0])) return false;
    s = batch_skip_blanks(s);
    // A parenthesis is no delimiter, so IN needs a blank before it: in "IN(A)" the first word is
    // the whole of it and the line is refused.
    if (pc::cp437_upper_ascii_letters(first_word(s)) != "IN") return false;
    s = batch_skip_blanks(s.substr(2));
    if (s.empty() || s[0] != '(') return false;
    size_t close = s.find(')');
    if (close == std::string_view::npos) return false;
    // The first closing parenthesis ends the set, so no item can contain one. An empty set is
    // valid and gives no items.
    c.items = batch_words(s.substr(1, close - 1));
    s = batch_skip_blanks(s.substr(close + 1));
    if (pc::cp437_upper_ascii_letters(first_word(s)) != "DO") return false;
    s = batch_skip_blanks(s.substr(2));
    if (s.empty()) return false;
    c.then = std::string(s);
    return true;
}

} // namespace

bool batch_is_delimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

std::vector<std::string> batch_words(std::string_view tail) {
    std::vector<std::string> words;
    std::string w;
    for (char c : tail) {
        if (batch_is_delimiter(c)) {
            // A run of delimiters yields no empty words: "A,,B" is two. The clear that follows
            // gives w a known state after the move.
            if (!w.empty()) words.push_back(std::move(w));
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    return words;
}

std::string_view batch_skip_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view batch_trim(std::string_view s) {
    return trim_end(batch_skip_blanks(s));
}

// GOTO :NEXTSTEP2 gives NEXTSTEP, so labels that differ only after the eighth character compare
// equal.
std::string batch_label(std::string_view text) {
    text = skip_delimiters(text);
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    std::string_view w = first_word(text);
    if (size_t plus = w.find_first_of("+<>|"); plus != std::string_view::npos)
        w = w.substr(0, plus);
    return pc::cp437_upper_ascii_letters(w.substr(0, 8));
}

BatchCommand batch_parse(std::string_view line) {
    BatchCommand c;
    std::string_view s = skip_delimiters(line);
    while (!s.empty() && s.front() == '@') {
        c.quiet = true;
        s = skip_delimiters(s.substr(1));
    }
    if (s.empty() || s.front() == ':') return c;

    // Declared at this level because s points into it until the function returns.
    std::string stripped;
    // Looked up ahead of the redirections, since whether they may be taken out depends on the
    // command.
    const BatchInternal* first = batch_internal(pc::cp437_upper_ascii_letters(command_word(s)));
    if (!first || (first->syntax != BatchSyntax::Remark && first->syntax != BatchSyntax::Loop)) {
        if (!take_redirects(s, stripped, c)) {
            c.verb = BatchVerb::SyntaxError;
            return c;
        }
        s = skip_delimiters(stripped);
        if (s.empty()) return c;
    }

    // Taken afresh, because removing a redirection in front brings another word there: ">F DIR"
    // has become "DIR".
    std::string_view word = command_word(s);
    std::string upper = pc::cp437_upper_ascii_letters(word);
    const BatchInternal* in = batch_internal(upper);
    if (!in) {
        // Cut to the name alone, so that the joining character opens the tail: CD.. becomes the
        // word CD and the tail "..".
        if ((in = joined_internal(upper))) word = word.substr(0, in->name.size());
    }
    c.word = std::string(word);
    std::string_view after = s.substr(word.size());

    if (!in) {
        if (word.size() == 2 && word[1] == ':' && upper[0] >= 'A' && upper[0] <= 'Z') {
            c.verb = BatchVerb::Drive;
            c.arg = upper.substr(0, 1);
            // Only blanks may follow the colon; "A: X" is reported as a bad line.
            if (!batch_skip_blanks(after).empty()) c.verb = BatchVerb::Bad;
            return c;
        }
        c.verb = BatchVerb::Program;
        c.arg = std::string(after);
        return c;
    }
    c.verb = BatchVerb::Internal;
    c.internal = in;
    // Counts only at the start of the tail, and comes before the command's own syntax, so IF /? is
    // not a syntax error.
    if (skip_delimiters(after).substr(0, 2) == "/?") {
        c.help = true;
        return c;
    }

    std::string_view r = after;
    switch (in->syntax) {
    case BatchSyntax::Remark:
        c.arg = std::string(batch_skip_blanks(r));
        return c;
    case BatchSyntax::Condition:
        if (!parse_if(r, c)) c.verb = BatchVerb::SyntaxError;
        return c;
    case BatchSyntax::Loop:
        if (!parse_for(r, c)) c.verb = BatchVerb::SyntaxError;
        return c;
    case BatchSyntax::Text:
        // ECHO drops the one character after its name; ECHO. keeps the
        // rest as it stands.
        if (!r.empty() && (r[0] == '.' || r[0] == ':' || r[0] == '/' || r[0] == '\\')) {
            c.echo_dot = true;
            c.arg = std::string(r.substr(1));
        } else {
            // Just one character goes, so of two blanks after ECHO the second is still printed.
            c.arg = std::string(r.empty() ? r : r.substr(1));
        }
        return c;
    case BatchSyntax::Assignment:
        // The value keeps its blanks at the end, as DOS stores it.
        c.arg = std::string(batch_skip_blanks(r));
        return c;
    case BatchSyntax::Folder:
        // CD.. and CD\ keep the dot or backslash as the start of their path.
        if (!r.empty() && !batch_is_delimiter(r[0])) {
            c.arg = std::string(trim_end(r));
            return c;
        }
        break;
    case BatchSyntax::Words:
    case BatchSyntax::Label:
        break;
    }
    // Reached for words, labels, and folders set off by a delimiter. GOTO:X arrives as ":X", and
    // batch_label drops the colon.
    c.arg = std::string(trim_end(skip_delimiters(r)));
    return c;
}

} // namespace batch
