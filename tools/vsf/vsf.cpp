// vsf: check a film, show it as text, make one from text, record one from a
// terminal session or an asciicast, export one for the web.
#include "tools/vsf/commands.h"
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_text.h"

#include "host/i18n.h"
#include "host/message_name.h"
#include "host/output_file.h"
#include "project_version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Each command's synopsis and what it does, as "vsf CMD --help" and
// "vsf --help" show them.
struct Command {
    // Compared with argv[1] as typed, so it is not marked for translation.
    const char* name;
    // Only marked by N_ in the table; the translation is looked up with _() when it is printed,
    // after messages_init() has run. The text ends in its own newline.
    const char* usage;
};

// The order here is the order in the help. The table drives only the help: main() tests the names
// one by one, so a new command needs both an entry here and a branch there.
const Command kCommands[] = {
    {"check", N_("vsf check FILM         framing and record types, both ways\n")},
    {"dump", N_("vsf dump FILM          the film as text, one record a line\n")},
    {"make", N_("vsf make TEXT FILM     a film from text (TEXT - reads standard input)\n")},
    {"rec",
     N_("vsf rec [--max-pause S] FILM [-- COMMAND ARGS...]\n"
        "                              a film of COMMAND (default $SHELL) run in 80 x 25\n")},
    {"import", N_("vsf import [--max-pause S] IN.cast FILM\n"
                  "                              a film of an asciicast (version 1, 2 or 3)\n")},
    {"export", N_("vsf export [-S1..-S5] [--backward] [--title T] FILM OUT\n"
                  "                              the film as vsplay shows it, in the format the\n"
                  "                              ending of OUT names (vsf export --help)\n")},
    {"repair", N_("vsf repair FILM        cuts off the torn tail a killed recording left\n")},
    {"cut", N_("vsf cut FILM OUT.VSF [--from S] [--to S]\n"
               "                              the film from S seconds to S seconds\n")},
    {"cat", N_("vsf cat IN.VSF... OUT.VSF\n"
               "                              the films one after the other\n")},
};

// Kept apart from kCommands so that main() does not take these lines for commands when it looks up
// a synopsis.
const char* const kInfoUsage[] = {N_("vsf --help             this, and the text format\n"),
                                  N_("vsf CMD --help         the command's synopsis\n"),
                                  N_("vsf --version          the version\n")};

// Follows both the full help and the synopsis of a single command.
const char kExitStatus[] = N_("Exit status: 0 done, 1 the film (or its text) is at fault, 2 a bad\n"
                              "command line, or a file that cannot be read or written.\n");

// The first synopsis follows the heading and the later ones follow blanks in its place, so that
// they line up beneath it.
void print_usage(std::FILE* to) {
    const std::string usage = _("usage: ");
    // Made from the translated heading and not from a fixed seven blanks, as "usage: " may be
    // longer or shorter in another language.
    const std::string indent = host::blank_as_wide(usage);
    // Points at the heading for the first command and at the blanks from the second one on.
    const std::string* lead = &usage;
    for (const Command& c : kCommands) {
        std::fprintf(to, "%s%s", lead->c_str(), _(c.usage));
        lead = &indent;
    }
    for (const char* line : kInfoUsage) std::fprintf(to, "%s%s", indent.c_str(), _(line));
}

// Shown only by the full help, between the synopses and the exit status. It goes through fputs and
// is no printf format, so a percent sign here would not be doubled; the doubled brace is the film
// text's own syntax.
const char kFormat[] =
    N_("\n"
       "Film text, one record a line:\n"
       "  fwd text COL ROW ATTR \"TEXT\"   text from (COL, ROW) in ATTR (bwd: played backward)\n"
       "  both delay D                   a delay of D x 64 ms, both ways; D = 0 waits for a key\n"
       "  bwd delay D                    a delay played only backward\n"
       "  fwd pos COL ROW                the cursor to (COL, ROW)\n"
       "  fwd shape SS                   cursor lines SS (67 underline, 07 block, FF hidden)\n"
       "  raw TT HH ...                  any record's bytes, type byte first\n"
       "COL, ROW and D are decimal, ATTR, SS and HH two hex digits. delay, pos and shape\n"
       "may end in \"extra HH ...\". In TEXT: {rep N 'c'} or {rep N 0xHH} repeats a\n"
       "character, {attr HH} switches the attribute, {0xHH} is a byte without a glyph,\n"
       "{{ is \"{\" and \"\" is '\"'. Lines starting with # are comments.\n"
       "\n"
       "Recording (rec, import): the screen is taken every 64 ms; each change becomes\n"
       "text records forward and backward, so that the film also plays backward, and\n"
       "the time between changes delays (--max-pause cuts longer pauses; import takes\n"
       "the cast's idle_time_limit unless told). Colours become the nearest of the\n"
       "PC's 16 (8 for the background; bold brightens), characters their code page\n"
       "437 byte or a look-alike (quotes, dashes, heavy and rounded box lines, block\n"
       "eighths, accented letters without the accent), else ¿. The cursor is a\n"
       "block, an underline (also for a bar) or hidden.\n"
       "Cut counts the film's time as its delays give it, in steps of 64 ms (a pause\n"
       "point takes none), and starts by painting the screen at S; cut and cat add\n"
       "backward records where needed so that the result plays backward as forward.\n"
       "Export plays the film in virtual time at the speed given; a pause point lasts\n"
       "about two seconds there. A page (.html) holds vsplay, the PC and the film and\n"
       "needs no other file; it starts at the speed given.\n\n");

// For a bad command line: the help goes to stderr with status 2, whereas help that was asked for
// goes to stdout with status 0.
int usage() {
    print_usage(stderr);
    return 2;
}

// "--help" among a command's options (before a "--" that starts the
// command line of a recording).
bool asks_help(int argc, char** argv) {
    // Starts past the program and the command name. In "vsf rec a.vsf -- ls --help" the loop stops
    // at "--", so that --help is left to ls.
    for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// Returns the status for an unreadable file, so that callers can report and return in one
// statement.
int fail_read(const char* path, const std::string& why) {
    std::fprintf(stderr, _("vsf: cannot read %s: %s\n"), host::message_name(path).c_str(),
                 why.c_str());
    return 2;
}

// The findings go to stdout, faults included, because they are the result asked for; the status
// tells a sound film (0) from a faulty one (1).
int check_command(vsf::FilmSource& film, const std::string& name) {
    const vsf::CheckResult r = vsf::check_film(film);
    if (r.sound()) {
        std::printf(_("%s: sound, %llu records, %llu bytes\n"), name.c_str(),
                    (unsigned long long)r.records, (unsigned long long)film.size());
        return 0;
    }
    // For a torn tail, the forward fault and a line about the tail are the whole report; a
    // backward fault, if there is one, is left out.
    if (r.forward && vsf::torn_tail(film, *r.forward)) {
        std::printf(_("%s: forward: %s\n"), name.c_str(), vsf::fault_text(*r.forward).c_str());
        std::printf("%s: %s\n", name.c_str(), vsf::torn_text(film.size(), *r.forward).c_str());
        return 1;
    }
    if (r.forward)
        std::printf(_("%s: forward: %s\n"), name.c_str(), vsf::fault_text(*r.forward).c_str());
    // Tested apart from the forward fault, as a film may have either or both.
    if (r.backward)
        std::printf(_("%s: backward: %s\n"), name.c_str(),
                    vsf::fault_text(*r.backward, true).c_str());
    return 1;
}

// Lines are printed as they are made, so what precedes a fault is still shown. They are written by
// length with nothing added, so each has to bring its own newline.
int dump_command(vsf::FilmSource& film, const std::string& name) {
    const auto fault = vsf::dump_film(
        film, [](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); });
    if (fault) {
        // stdout is buffered when it goes to a file or a pipe and stderr is not; without this the
        // message could come out ahead of the lines before the fault.
        std::fflush(stdout);
        std::fprintf(stderr, "vsf: %s: %s\n", name.c_str(), vsf::fault_text(*fault).c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Comes first because the usage text below is already looked up in translation.
    host::messages_init();
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    // Only when it stands alone: "vsf --help check" falls through to the usage error and status 2.
    if (argc == 2 && (cmd == "--help" || cmd == "-h")) {
        print_usage(stdout);
        std::fputs(_(kFormat), stdout);
        std::fputs(_(kExitStatus), stdout);
        // A full disk may show only when the buffer is flushed, so help that could not be written
        // gives 2.
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    for (const Command& c : kCommands) {
        // Asked before any command runs, so "vsf cut a b --help" prints the synopsis and touches
        // no film. export is passed over and gets --help among its own arguments.
        if (cmd != c.name || cmd == "export" || !asks_help(argc, argv)) continue;
        std::printf("%s%s\n", _("usage: "), _(c.usage));
        std::fputs(_(kExitStatus), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    if (argc == 2 && cmd == "--version") {
        project::print_version("vsf");
        return 0;
    }
    // With another number of arguments neither command matches anything further down, and the
    // usage error at the end answers.
    if ((cmd == "check" || cmd == "dump") && argc == 3) {
        vsf::FilmSource film;
        std::string why;
        if (!film.open(argv[2], why)) return fail_read(argv[2], why);
        try {
            return cmd == "check" ? check_command(film, host::message_name(argv[2]))
                                  : dump_command(film, host::message_name(argv[2]));
        } catch (const vsf::FilmReadError& e) {
            // A dump may have printed lines before the read failed; they go out ahead of the
            // message.
            std::fflush(stdout);
            return fail_read(argv[2], e.why);
        }
    }
    // argc is at least 2 here, so the range is valid, and empty when the command has no arguments.
    const std::vector<std::string> rest(argv + 2, argv + argc);
    // The commands from here to cat check their own arguments and return the exit status
    // themselves.
    if (cmd == "rec") return vsf::rec_command(rest);
    if (cmd == "import") return vsf::import_command(rest);
    if (cmd == "export") return vsf::export_command(rest);
    if (cmd == "repair") return vsf::repair_command(rest);
    if (cmd == "cut") return vsf::cut_command(rest);
    if (cmd == "cat") return vsf::cat_command(rest);
    if (cmd == "make" && argc == 4) {
        std::string text, why;
        if (!vsf::read_file(argv[2], text, why)) return fail_read(argv[2], why);
        const vsf::MakeResult r = vsf::make_film(text);
        // The film is made in memory first, so a fault in the text returns 1 before the output is
        // touched. The message has the path:line: form that compilers use.
        if (r.error) {
            std::fprintf(stderr, "%s:%d: %s\n", host::message_name(argv[2]).c_str(), r.error->line,
                         r.error->message.c_str());
            return 1;
        }
        // The length is passed along with the bytes because a film may contain zero bytes, which
        // would end a C string early.
        const std::string e = host::write_output_file(
            argv[3], {reinterpret_cast<const char*>(r.film.data()), r.film.size()});
        if (!e.empty()) std::fprintf(stderr, "vsf: %s\n", e.c_str());
        return e.empty() ? 0 : 2;
    }
    // Reached by an unknown command, and by check, dump, make or --version with the wrong number
    // of arguments.
    return usage();
}
