/*
 * Parses pcrun's command line into the options of a run. parse_options keeps one index, which
 * take_options moves up to the program's name and take_program reads from. Each option word is
 * wrapped in an OptionWord and handed to the function in its table entry, which checks the value
 * and stores it. An empty string means success at each level, so the first error text ends the
 * parsing.
 */
#include "apps/pcrun/options.h"

#include "apps/common/command_words.h"
#include "apps/common/program_line.h"
#include "apps/common/programs.h"
#include "host/headless/snapshot.h"
#include "host/i18n.h"
#include "host/message_name.h"
#include "host/video/video_file.h"
#include "pc/cp437.h"
#include "pc/timing.h"

#include <algorithm>
#include <filesystem>
#include <span>

namespace pcrun {

const char kUsage[] =
    N_("usage: pcrun [options] -- PROGRAM [ARGS...]\n"
       "Runs a program on the emulated PC without screen or keyboard, in virtual\n"
       "time. The exit status is the program's exit code.\n"
       "\n"
       "  --keys LIST          keys to type, comma-separated: a character (a, B, +, ä),\n"
       "                       Space, Enter, Esc, Tab, Backspace, Up, Down, Left, Right,\n"
       "                       Home, End, PgUp, PgDn, Ins, Del, F1-F12, Ctrl-Break, Comma;\n"
       "                       NAME@MS types it at MS milliseconds, a key without a\n"
       "                       time when the program next waits with no key pending\n"
       "  --snapshot MS:FILE   the screen at MS milliseconds (repeatable)\n"
       "  --end FILE           the screen when the program ends\n"
       "                       FILE ending .txt: text and cursor, .cells: character and\n"
       "                       attribute of each cell, .png: the picture, .ans: what\n"
       "                       an 80x25 terminal is sent (pictures in block symbols)\n"
       "  --timeout MS         end the run after MS milliseconds with exit status 124\n"
       "  --beeps FILE         one line per beep: start ms, frequency Hz, length ms\n"
       "  --video FILE         the run as a video, 640x480, each picture at its time and\n"
       "                       the beeps as sound: .mp4 H.264 and AAC, .webm VP9 and\n"
       "                       Opus, .mkv FFV1 and FLAC (lossless)\n"
       "  --drive X=DIR        mount host folder DIR as drive X: (repeatable); C: is\n"
       "                       the current folder unless --drive C=DIR names another\n"
       "  --floppies N         floppy drives in the equipment word (0-4, default 1)\n"
       "  --mono               monochrome adapter\n"
       "  --memory KB          conventional memory for the program (default 640)\n"
       "  --time HH:MM:SS[.cc] time of day at start (default 00:00:00)\n"
       "  --help               this text\n"
       "  --version            the version\n"
       "\n"
       "Virtual time jumps to the next thing that happens, so a long --timeout\n"
       "costs no more than a short one. A program that waits for a key when the\n"
       "list has none left, and nothing else can happen, ends the run at once\n"
       "with status 124 and a line on standard error. Such a wait, like the\n"
       "timeout, ends the whole run, batch files and the programs they start\n"
       "included, and --end shows the screen as it stood then. Times are\n"
       "milliseconds up to 999999999999999. Exit status 2: bad command line;\n"
       "124: timeout or a key waited for in vain; 125: a snapshot, the beep\n"
       "list or the video could not be written.\n");

namespace {

// A word of the command line in a message, quoted.
std::string shown(const std::string& word) {
    return "\"" + host::message_name(word) + "\"";
}

std::string program_names() {
    std::string names;
    for (const auto& p : apps::programs())
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

// Uses the millisecond parser and compares with max before the cast, which would otherwise cut a
// large number down to a small one: 4294967297 would become 1.
std::optional<uint32_t> parse_small(std::string_view s, uint32_t max) {
    auto v = host::parse_ms(s);
    if (!v || *v > max) return std::nullopt;
    return uint32_t(*v);
}

} // namespace

// Null unless the text has the form HH:MM:SS or HH:MM:SS.cc. The length test comes first because
// it makes the fixed positions used below valid.
std::optional<uint32_t> parse_time_of_day(std::string_view s) {
    if (s.size() != 8 && s.size() != 11) return std::nullopt;
    if (s[2] != ':' || s[5] != ':' || (s.size() == 11 && s[8] != '.')) return std::nullopt;
    auto h = parse_small(s.substr(0, 2), 23), m = parse_small(s.substr(3, 2), 59),
         sec = parse_small(s.substr(6, 2), 59);
    auto cc = s.size() == 11 ? parse_small(s.substr(9, 2), 99) : std::optional<uint32_t>(0);
    if (!h || !m || !sec || !cc) return std::nullopt;
    // 01:02:03.04 gives ((1 * 60 + 2) * 60 + 3) * 100 + 4 = 372304 hundredths.
    uint64_t hundredths = ((uint64_t(*h) * 60 + *m) * 60 + *sec) * 100 + *cc;
    uint64_t ticks = pc::timing::dos_ticks_for(hundredths);
    // Whatever the conversion makes of 23:59:59.99, the result stays within the last tick of the
    // day.
    return uint32_t(std::min<uint64_t>(ticks, pc::timing::kTicksPerDay - 1));
}

namespace {

// One option word of the command line, and its value: "--opt=VALUE" or
// the word after it.
struct OptionWord {
    const std::vector<std::string>& args;
    // A reference to the index of take_options: value() moves it onto the word it takes, so that
    // the loop there goes on behind the value and does not read it as an option.
    size_t& i;
    std::string name;
    std::optional<std::string> inline_value;
    std::string error;

    // True when the option came without a value, as a flag must.
    bool flag() {
        // For --mono=x this sets the error and returns false, so the caller leaves its option
        // alone and returns the message.
        if (inline_value) error = name + " takes no value";
        return !inline_value;
    }
    std::optional<std::string> value() {
        // An empty inline value, as in --beeps=, still counts as given; a take function that
        // cannot use one must refuse it itself.
        if (inline_value) return inline_value;
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        // The next word is taken as it is, even when it begins with a dash.
        return args[++i];
    }
};

const std::string kMsRange = "0 to " + std::to_string(host::kMaxMs);

// Each takes its option's value into the options; an error says what is
// wrong with it.
using Take = std::string (*)(OptionWord&, Options&);

std::string take_help(OptionWord& w, Options& o) {
    if (w.flag()) o.help = true;
    // The error is still empty after a proper flag, so this one return serves success and failure.
    return w.error;
}

std::string take_mono(OptionWord& w, Options& o) {
    if (w.flag()) o.config.mono = true;
    return w.error;
}

std::string take_keys(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    auto keys = host::parse_key_list(*v);
    if (!keys.ok) return "--keys: " + keys.error;
    // A second --keys adds its keys after those of the first instead of replacing them.
    o.keys.insert(o.keys.end(), keys.keys.begin(), keys.keys.end());
    return {};
}

// Serves both --snapshot and --end. For --end the whole value is the path and at_ms is not set
// here.
std::string take_snapshot(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    SnapshotRequest s;
    s.path = *v;
    if (w.name == "--snapshot") {
        // The first colon separates time and file, so 500:out:1.txt means 500 ms and the path
        // out:1.txt.
        size_t colon = v->find(':');
        auto ms = colon == std::string::npos ? std::nullopt : host::parse_ms(v->substr(0, colon));
        if (!ms) return "--snapshot wants MS:FILE with MS " + kMsRange + ", not " + shown(*v);
        s.at_ms = ms;
        s.path = v->substr(colon + 1);
    }
    // Checked during parsing, so that an unknown ending is refused before the program has run.
    if (!host::snapshot_format_known(s.path))
        return w.name + ": " + shown(s.path) + " does not end in .txt, .cells, .png or .ans";
    o.snapshots.push_back(std::move(s));
    return {};
}

std::string take_timeout(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    // A timeout of 0 counts as one: main tests whether a value is present, not whether it differs
    // from zero.
    o.timeout_ms = host::parse_ms(*v);
    if (!o.timeout_ms) return "--timeout wants milliseconds, " + kMsRange + ", not " + shown(*v);
    return {};
}

std::string take_beeps(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    // main reads an empty path as no beep list wanted, so an empty value would be dropped without
    // a word.
    if (v->empty()) return "--beeps needs a file name";
    o.beeps_path = *v;
    return {};
}

std::string take_video(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    // main opens the video only after parsing, so a wrong ending is reported here before any file
    // is touched.
    if (!host::VideoFile::format_known(*v))
        return "--video: " + shown(*v) + " does not end in " + host::VideoFile::endings();
    o.video_path = *v;
    return {};
}

std::string take_drive(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    return apps::add_drive(*v, o.config.drives);
}

// A whole number from 0 to `max` into `into`; `unit` follows the range in
// the message.
template <typename T>
std::string take_count(OptionWord& w, uint32_t max, const char* unit, T& into) {
    auto v = w.value();
    if (!v) return w.error;
    auto n = parse_small(*v, max);
    if (!n) return w.name + " wants 0 to " + std::to_string(max) + unit + ", not " + shown(*v);
    // The cast to the field's type is not checked again, so max must be a value that T can hold.
    into = T(*n);
    return {};
}

std::string take_floppies(OptionWord& w, Options& o) {
    return take_count(w, 4, "", o.config.floppies);
}

std::string take_memory(OptionWord& w, Options& o) {
    return take_count(w, 640, " KB", o.config.memory_kb);
}

std::string take_time(OptionWord& w, Options& o) {
    auto v = w.value();
    if (!v) return w.error;
    auto t = parse_time_of_day(*v);
    if (!t) return "--time wants HH:MM:SS or HH:MM:SS.cc, not " + shown(*v);
    o.config.start_ticks = *t;
    return {};
}

struct OptionEntry {
    const char* name;
    Take take;
};
// Names that share a function are told apart, where it matters, by w.name: take_snapshot does so
// for --snapshot and --end.
constexpr OptionEntry kOptions[] = {
    {"--help", take_help},         {"-h", take_help},
    {"--mono", take_mono},         {"--keys", take_keys},
    {"--snapshot", take_snapshot}, {"--end", take_snapshot},
    {"--timeout", take_timeout},   {"--beeps", take_beeps},
    {"--video", take_video},       {"--drive", take_drive},
    {"--floppies", take_floppies}, {"--memory", take_memory},
    {"--time", take_time},
};

// The options up to the program's name; `i` is left at that name.
std::string take_options(const std::vector<std::string>& args, size_t& i, Options& o) {
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        // The word after -- is the program's name even if it begins with a dash.
        if (word == "--") {
            ++i;
            break;
        }
        // An empty word or a lone dash is no option and is therefore taken for the program's name.
        if (word.size() < 2 || word[0] != '-') break;
        OptionWord w{args, i, word, std::nullopt, {}};
        // Only words with two dashes are split, and at the first equals sign: --end=a=b.txt gives
        // the name --end and the value a=b.txt. A word like -h=x stays whole and ends as an
        // unknown option.
        if (size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
            w.inline_value = word.substr(eq + 1);
            w.name = word.substr(0, eq);
        }
        auto entry = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [&](const OptionEntry& e) { return w.name == e.name; });
        if (entry == std::end(kOptions)) return "unknown option " + host::message_name(w.name);
        if (std::string e = entry->take(w, o); !e.empty()) return e;
    }
    return {};
}

// The program and its words, in code page 437 as DOS would hand them over.
std::string take_program(const std::vector<std::string>& args, size_t i, Options& o) {
    if (i >= args.size()) return "no program given (" + program_names() + ")";
    const apps::Program* p = apps::find_program(args[i]);
    if (!p) return "unknown program " + shown(args[i]) + " (" + program_names() + ")";
    // The table's own spelling is kept, not the typed one, and main looks the program up again by
    // it.
    o.program = p->name;
    // This has to follow the options, so that a --drive C=DIR is already known, and precede
    // dos_words, which searches the drives for each file.
    apps::add_current_folder_as_c(o.config.drives);
    apps::CommandWords words =
        apps::dos_words(std::span(args).subspan(i + 1), o.config.drives, p->extension);
    // The position counts from the first word after the program's name, not from the start of the
    // command line.
    if (!words.ok())
        return "argument " + std::to_string(words.bad_word) + ": " + shown(words.bad) +
               " is not in code page 437";
    o.config.args = std::move(words.words);
    return {};
}

} // namespace

OptionsResult parse_options(const std::vector<std::string>& args) {
    OptionsResult r;
    // Gives the start at 00:00:00 that the usage text states; --time overwrites it.
    r.options.config.start_ticks = 0;
    size_t i = 0;
    r.error = take_options(args, i, r.options);
    // With --help no program name is needed. The options after it have still been parsed, so a bad
    // one among them is an error all the same.
    if (r.error.empty() && !r.options.help) r.error = take_program(args, i, r.options);
    r.ok = r.error.empty();
    return r;
}

} // namespace pcrun
