#include "apps/pcrun/options.h"

#include "apps/common/command_words.h"
#include "apps/common/programs.h"
#include "host/headless/snapshot.h"
#include "pc/timing.h"
#include "pc/cp437.h"

#include <algorithm>
#include <filesystem>
#include <span>

namespace pcrun {

const char kUsage[] =
    "usage: pcrun [options] -- PROGRAM [ARGS...]\n"
    "Runs a program on the emulated PC without screen or keyboard, in virtual\n"
    "time. The exit status is the program's exit code.\n"
    "\n"
    "  --keys LIST          keys to type, comma-separated: a character (a, B, +, \xC3\xA4),\n"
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
    "  --drive X=DIR        mount host folder DIR as drive X: (repeatable)\n"
    "  --floppies N         floppy drives in the equipment word (0-4, default 1)\n"
    "  --mono               monochrome adapter\n"
    "  --memory KB          conventional memory for the program (default 640)\n"
    "  --time HH:MM:SS[.cc] time of day at start (default 00:00:00)\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "Without --timeout a program that waits for keys the list does not give\n"
    "waits forever. Exit status 2: bad command line; 124: timeout; 125: a\n"
    "snapshot or the beep list could not be written.\n";

namespace {

std::string program_names() {
    std::string names;
    for (const auto& p : apps::programs())
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

std::optional<uint32_t> parse_small(std::string_view s, uint32_t max) {
    auto v = host::parse_ms(s);
    if (!v || *v > max) return std::nullopt;
    return uint32_t(*v);
}

} // namespace

std::optional<uint32_t> parse_time_of_day(std::string_view s) {
    if (s.size() != 8 && s.size() != 11) return std::nullopt;
    if (s[2] != ':' || s[5] != ':' || (s.size() == 11 && s[8] != '.')) return std::nullopt;
    auto h = parse_small(s.substr(0, 2), 23), m = parse_small(s.substr(3, 2), 59),
         sec = parse_small(s.substr(6, 2), 59);
    auto cc = s.size() == 11 ? parse_small(s.substr(9, 2), 99) : std::optional<uint32_t>(0);
    if (!h || !m || !sec || !cc) return std::nullopt;
    uint64_t hundredths = ((uint64_t(*h) * 60 + *m) * 60 + *sec) * 100 + *cc;
    uint64_t ticks = pc::timing::dos_ticks_for(hundredths);
    return uint32_t(std::min<uint64_t>(ticks, pc::timing::kTicksPerDay - 1));
}

OptionsResult parse_options(const std::vector<std::string>& args) {
    OptionsResult r;
    Options& o = r.options;
    o.config.start_ticks = 0;
    auto fail = [&](std::string why) {
        r.error = std::move(why);
        return r;
    };

    size_t i = 0;
    for (; i < args.size(); ++i) {
        std::string opt = args[i];
        if (opt == "--") {
            ++i;
            break;
        }
        if (opt.size() < 2 || opt[0] != '-') break;
        std::optional<std::string> inline_value;
        if (size_t eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
        }
        auto flag = [&]() {
            if (inline_value) r.error = opt + " takes no value";
            return !inline_value;
        };
        auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 >= args.size()) {
                r.error = opt + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };

        if (opt == "--help" || opt == "-h") {
            if (!flag()) return r;
            o.help = true;
        } else if (opt == "--mono") {
            if (!flag()) return r;
            o.config.mono = true;
        } else if (opt == "--keys") {
            auto v = value();
            if (!v) return r;
            auto keys = host::parse_key_list(*v);
            if (!keys.ok) return fail("--keys: " + keys.error);
            o.keys.insert(o.keys.end(), keys.keys.begin(), keys.keys.end());
        } else if (opt == "--snapshot" || opt == "--end") {
            auto v = value();
            if (!v) return r;
            SnapshotRequest s;
            s.path = *v;
            if (opt == "--snapshot") {
                size_t colon = v->find(':');
                auto ms =
                    colon == std::string::npos ? std::nullopt : host::parse_ms(v->substr(0, colon));
                if (!ms) return fail("--snapshot wants MS:FILE, not \"" + *v + "\"");
                s.at_ms = ms;
                s.path = v->substr(colon + 1);
            }
            if (!host::snapshot_format_known(s.path))
                return fail(opt + ": \"" + s.path +
                            "\" does not end in .txt, .cells, .png or .ans");
            o.snapshots.push_back(std::move(s));
        } else if (opt == "--timeout") {
            auto v = value();
            if (!v) return r;
            o.timeout_ms = host::parse_ms(*v);
            if (!o.timeout_ms) return fail("--timeout wants milliseconds, not \"" + *v + "\"");
        } else if (opt == "--beeps") {
            auto v = value();
            if (!v) return r;
            if (v->empty()) return fail("--beeps needs a file name");
            o.beeps_path = *v;
        } else if (opt == "--drive") {
            auto v = value();
            if (!v) return r;
            if (v->size() < 3 || (*v)[1] != '=' || !std::isalpha(uint8_t((*v)[0])))
                return fail("--drive wants X=DIR, not \"" + *v + "\"");
            std::string dir = v->substr(2);
            std::error_code ec;
            if (!std::filesystem::is_directory(dir, ec))
                return fail("--drive: \"" + dir + "\" is not a folder");
            o.config.drives[char(std::toupper(uint8_t((*v)[0])))] =
                std::filesystem::absolute(dir, ec).string();
        } else if (opt == "--floppies") {
            auto v = value();
            if (!v) return r;
            auto n = parse_small(*v, 4);
            if (!n) return fail("--floppies wants 0 to 4, not \"" + *v + "\"");
            o.config.floppies = int(*n);
        } else if (opt == "--memory") {
            auto v = value();
            if (!v) return r;
            auto n = parse_small(*v, 640);
            if (!n) return fail("--memory wants 0 to 640 KB, not \"" + *v + "\"");
            o.config.memory_kb = *n;
        } else if (opt == "--time") {
            auto v = value();
            if (!v) return r;
            auto t = parse_time_of_day(*v);
            if (!t) return fail("--time wants HH:MM:SS or HH:MM:SS.cc, not \"" + *v + "\"");
            o.config.start_ticks = *t;
        } else {
            return fail("unknown option " + opt);
        }
    }

    if (o.help) {
        r.ok = true;
        return r;
    }
    if (i >= args.size()) return fail("no program given (" + program_names() + ")");
    const apps::Program* p = apps::find_program(args[i]);
    if (!p) return fail("unknown program \"" + args[i] + "\" (" + program_names() + ")");
    o.program = p->name;
    apps::CommandWords words = apps::command_words(std::span(args).subspan(i + 1));
    if (!words.ok())
        return fail("argument " + std::to_string(words.bad_word) + ": \"" + words.bad +
                    "\" is not in code page 437");
    o.config.args = std::move(words.words);
    r.ok = true;
    return r;
}

} // namespace pcrun
