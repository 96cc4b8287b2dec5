/*
 * Takes one expanded line apart into a BatchCommand and runs nothing; a malformed line is reported
 * through the Bad verb. batch_parse strips the front, finds the command word, settles the verb
 * from a table and then treats the remainder as that verb needs. The IF and FOR helpers fill the
 * same object and return false on bad syntax, by which time some fields may already be set.
 * Scanning works on string_views, so whatever goes into the result is copied into strings.
 */
#include "batch/parse.h"

#include "batch/environment.h"

#include <array>
#include <cstdlib>

namespace batch {

namespace {

struct Internal {
    const char* name;
    BatchVerb verb;
};
// Names must be in upper case, since they are compared with the folded command word.
constexpr std::array<Internal, 14> kInternal = {{
    {"ECHO", BatchVerb::Echo},
    {"REM", BatchVerb::Rem},
    {"GOTO", BatchVerb::Goto},
    {"IF", BatchVerb::If},
    {"FOR", BatchVerb::For},
    {"SHIFT", BatchVerb::Shift},
    {"SET", BatchVerb::Set},
    {"CALL", BatchVerb::Call},
    {"PAUSE", BatchVerb::Pause},
    {"CLS", BatchVerb::Cls},
    {"CD", BatchVerb::Cd},
    {"CHDIR", BatchVerb::Cd},
    {"TYPE", BatchVerb::Type},
    {"EXIT", BatchVerb::Exit},
}};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view skip_delimiters(std::string_view s) {
    while (!s.empty() && batch_is_delimiter(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Takes > FILE and >> FILE out of the line; the last one counts.
std::string take_redirect(std::string_view line, std::optional<BatchRedirect>& out) {
    std::string rest;
    for (size_t i = 0; i < line.size();) {
        if (line[i] != '>') {
            rest += line[i++];
            continue;
        }
        // A fresh object for each sign keeps an earlier >> from leaking into a later one: ">>A >B"
        // ends as B with append false.
        BatchRedirect r;
        ++i;
        if (i < line.size() && line[i] == '>') {
            r.append = true;
            ++i;
        }
        while (i < line.size() && is_blank(line[i])) ++i;
        // The name also ends at the next sign, so ">A>B" is read as two redirections.
        while (i < line.size() && !is_blank(line[i]) && line[i] != '>' && line[i] != '<' &&
               line[i] != '|')
            r.path += line[i++];
        out = std::move(r);
    }
    return rest;
}

// The first word of `s`, up to a delimiter.
std::string_view first_word(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && !batch_is_delimiter(s[n])) ++n;
    return s.substr(0, n);
}

// For "NOT EXIST A.TXT ECHO X", negate is set, the key becomes EXIST, left is "A.TXT" and then is
// "ECHO X". A condition with no command after it fails.
bool parse_if(std::string_view s, BatchCommand& c) {
    s = skip_blanks(s);
    std::string_view w = first_word(s);
    if (batch_upper(w) == "NOT") {
        c.negate = true;
        s = skip_blanks(s.substr(w.size()));
        w = first_word(s);
    }
    std::string key = batch_upper(w);
    if (key == "ERRORLEVEL" || key == "EXIST") {
        // Delimiters are skipped here, not just blanks, so "ERRORLEVEL=1" is read like "ERRORLEVEL
        // 1".
        s = skip_delimiters(s.substr(w.size()));
        std::string_view operand = first_word(s);
        if (operand.empty()) return false;
        if (key == "ERRORLEVEL") {
            for (char ch : operand)
                if (ch < '0' || ch > '9') return false;
            // Five digits keep the value at 99999 or less, well within unsigned; leading zeros
            // count towards the limit.
            if (operand.size() > 5) return false;
            c.cond = BatchCondition::ErrorLevel;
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
        // Blanks may stand around the signs: "a == b CLS" gives left "a" and right "b". The right
        // word ends only at a blank, so it may itself contain '='.
        c.left = std::string(s.substr(0, n));
        s = skip_blanks(s.substr(n));
        if (s.substr(0, 2) != "==") return false;
        s = skip_blanks(s.substr(2));
        n = 0;
        while (n < s.size() && !is_blank(s[n])) ++n;
        c.right = std::string(s.substr(0, n));
        c.cond = BatchCondition::Equal;
        s = s.substr(n);
    }
    s = skip_blanks(s);
    if (s.empty()) return false;
    c.then = std::string(s);
    return true;
}

bool parse_for(std::string_view s, BatchCommand& c) {
    s = skip_blanks(s);
    // A batch file writes %%f, which batch_expand has turned into %f by now. The variable is a
    // single character, and the blank test below rejects longer names such as %fg.
    if (s.size() < 2 || s[0] != '%' || batch_is_delimiter(s[1]) || s[1] == '%') return false;
    c.var = s[1];
    s = s.substr(2);
    if (!s.empty() && !is_blank(s[0])) return false;
    s = skip_blanks(s);
    if (batch_upper(first_word(s)) != "IN") return false;
    // Two characters can be cut without a check because the first word was just found to be IN;
    // the same holds for DO below.
    s = skip_blanks(s.substr(2));
    if (s.empty() || s[0] != '(') return false;
    size_t close = s.find(')');
    if (close == std::string_view::npos) return false;
    std::string_view set = s.substr(1, close - 1);
    std::string item;
    for (char ch : set) {
        if (batch_is_delimiter(ch)) {
            // Runs of delimiters give no empty items: "(a,,b)" yields a and b, and "()" is
            // accepted with no items. The clear that follows puts the moved-from string back into
            // a known state.
            if (!item.empty()) c.items.push_back(std::move(item));
            item.clear();
        } else {
            item += ch;
        }
    }
    if (!item.empty()) c.items.push_back(std::move(item));
    s = skip_blanks(s.substr(close + 1));
    if (batch_upper(first_word(s)) != "DO") return false;
    s = skip_blanks(s.substr(2));
    if (s.empty()) return false;
    c.then = std::string(s);
    return true;
}

} // namespace

bool batch_is_delimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

std::string batch_label(std::string_view text) {
    text = skip_delimiters(text);
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    std::string_view w = first_word(text);
    if (size_t plus = w.find_first_of("+<>|"); plus != std::string_view::npos)
        w = w.substr(0, plus);
    // Only eight characters count, so LONGLABEL1 and LONGLABEL2 both become LONGLABE and match
    // each other.
    return batch_upper(w.substr(0, 8));
}

BatchCommand batch_parse(std::string_view line) {
    BatchCommand c;
    std::string_view s = skip_delimiters(line);
    // Repeated @ signs, with delimiters between them, are all taken off before the command word is
    // looked for.
    while (!s.empty() && s.front() == '@') {
        c.quiet = true;
        s = skip_delimiters(s.substr(1));
    }
    if (s.empty() || s.front() == ':') return c;

    std::string_view word = first_word(s);
    std::string upper = batch_upper(word);
    // Internal commands may run into what follows them: ECHO. CD.. CD\ GOTO:X.
    for (const auto& in : kInternal) {
        std::string_view name = in.name;
        // Only longer words are examined; exact names are left to the table search below. "CD.."
        // joins because '.' follows CD, while "ECHOES" does not and stays a program name.
        if (upper.size() > name.size() && upper.compare(0, name.size(), name) == 0) {
            char next = upper[name.size()];
            bool path_like = in.verb == BatchVerb::Echo || in.verb == BatchVerb::Cd;
            bool joins =
                (path_like && (next == '.' || next == '\\' || next == '/')) ||
                (next == ':' && (in.verb == BatchVerb::Echo || in.verb == BatchVerb::Goto));
            if (joins) {
                word = word.substr(0, name.size());
                upper = name;
                break;
            }
        }
    }
    c.word = std::string(word);
    // Measured from the shortened word, so the joining character stays in front: "CD.." leaves
    // ".." and "GOTO:X" leaves ":X", whose colon batch_label drops.
    std::string_view after = s.substr(word.size());

    c.verb = BatchVerb::Program;
    for (const auto& in : kInternal)
        if (upper == in.name) c.verb = in.verb;
    // Only a bare letter and colon change the drive; "C:EDIT" is longer and remains a program.
    if (c.verb == BatchVerb::Program && word.size() == 2 && word[1] == ':' &&
        ((upper[0] >= 'A' && upper[0] <= 'Z'))) {
        c.verb = BatchVerb::Drive;
        c.arg = upper.substr(0, 1);
        if (!skip_blanks(after).empty()) c.verb = BatchVerb::Bad;
        return c;
    }

    // These verbs return before redirection is taken out. A > after IF or FOR stays in the stored
    // command and is handled when that is parsed; in REM it is just text.
    switch (c.verb) {
    case BatchVerb::Rem:
        c.arg = std::string(skip_blanks(after));
        return c;
    case BatchVerb::If:
        if (!parse_if(after, c)) c.verb = BatchVerb::Bad;
        return c;
    case BatchVerb::For:
        if (!parse_for(after, c)) c.verb = BatchVerb::Bad;
        return c;
    default:
        break;
    }

    std::string rest = take_redirect(after, c.out);
    std::string_view r = rest;
    if (c.verb == BatchVerb::Program) {
        // Blanks are left alone here: "EDIT A.TXT >F" hands over " A.TXT ", including the one
        // before the sign.
        c.arg = std::string(r);
        return c;
    }
    if (c.verb == BatchVerb::Echo) {
        // ECHO drops the one character after its name; ECHO. keeps the
        // rest as it stands.
        if (!r.empty() && (r[0] == '.' || r[0] == ':' || r[0] == '/' || r[0] == '\\')) {
            c.echo_dot = true;
            c.arg = std::string(r.substr(1));
        } else {
            // Just one character goes, so further blanks after ECHO are printed as indentation.
            c.arg = std::string(r.empty() ? r : r.substr(1));
        }
        return c;
    }
    if (c.verb == BatchVerb::Set) {
        // Only blanks are skipped, because skipping delimiters would swallow the '=' of "SET =X"
        // and hide the missing name.
        c.arg = std::string(trim_end(skip_blanks(r)));
        return c;
    }
    // CD.. and CD\ keep the dot or backslash as the start of their path.
    if (c.verb == BatchVerb::Cd && !r.empty() && !batch_is_delimiter(r[0])) {
        c.arg = std::string(trim_end(r));
        return c;
    }
    c.arg = std::string(trim_end(skip_delimiters(r)));
    return c;
}

} // namespace batch
