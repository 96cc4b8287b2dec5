// pcxmake: the demo show, a check of a show file, PNG to PCX.
#include "host/headless/headless_host.h"
#include "host/headless/snapshot.h"
#include "host/i18n.h"
#include "host/message_name.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/host_file.h"
#include "pc/machine.h"
#include "slideshow/fastpcx.h"
#include "tools/pcx/contact_sheet.h"
#include "tools/pcx/demo_pictures.h"
#include "tools/pcx/pcx_convert.h"
#include "tools/pcx/show_check.h"

#include "project_version.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

namespace {

// The two share a value, as kExitStatus tells the user; 1 is left for a show or picture at fault.
constexpr int kUsageError = 2, kFileError = 2;

// Each command's synopsis and what it does, as "pcxmake CMD --help" and
// "pcxmake --help" show them.
struct Command {
    const char* name;
    const char* synopsis;
    const char* text;
};

// The table is set up before messages_init runs, so N_ merely marks the texts for translation and
// _() looks them up when they are printed. The synopses are not translated.
const Command kCommands[] = {
    {"demo", "pcxmake demo DIR",
     N_("demo     writes the demo show's PCX pictures and its show file into DIR.\n")},
    {"check", "pcxmake check SHOW.TXT",
     N_("check    reads a show file as diaschau does (names taken from the current\n"
        "         folder) and says for each entry what diaschau will do with it;\n"
        "         exit 0 when every active entry shows its picture, 1 otherwise.\n")},
    {"convert", "pcxmake convert IN.png OUT.pcx [--vga256|--vga16|--ega16] [--no-dither]",
     N_("convert  makes a PCX picture for diaschau from a PNG of the screen's size:\n"
        "         320x200 with up to 256 colours (--vga256), 640x480 with 16\n"
        "         (--vga16), 640x350 with 16 of the EGA's 64 (--ega16). Without an\n"
        "         option the picture's size chooses. Pictures are not scaled. More\n"
        "         colours than the screen has are chosen by libimagequant (EGA: from\n"
        "         its 64) and dithered, unless diaschau could not hold the result;\n"
        "         --no-dither: our median cut and each pixel its nearest colour.\n")},
    {"sheet", "pcxmake sheet SHOW.TXT SHEET.png",
     N_("sheet    draws every picture of a show file in a grid, in the show's order,\n"
        "         each scaled to 320x240 with its number, name and time under it; a\n"
        "         picture diaschau would not show is a box with diaschau's message.\n")},
};

const char kExitStatus[] =
    N_("\n"
       "Exit status: 0 done, 1 the show or the picture is at fault, 2 a bad command\n"
       "line, or a file that cannot be read or written.\n");

// With `texts` false just the synopses are printed, which keeps the answer to a bad command line
// short.
void print_usage(std::FILE* to, bool texts) {
    const std::string usage = _("usage: ");
    // The translated "usage: " differs in width between languages, so the indent is measured from
    // it to keep the synopses in one column.
    const std::string indent = host::blank_as_wide(usage);
    const std::string* lead = &usage;
    for (const Command& c : kCommands) {
        std::fprintf(to, "%s%s\n", lead->c_str(), c.synopsis);
        // From the second command on, blanks stand in place of the word.
        lead = &indent;
    }
    std::fprintf(to, "%spcxmake CMD --help\n%spcxmake --help | --version\n", indent.c_str(),
                 indent.c_str());
    if (!texts) return;
    std::fputs("\n", to);
    for (const Command& c : kCommands) std::fputs(_(c.text), to);
    std::fputs(_(kExitStatus), to);
}

int usage() {
    print_usage(stderr, false);
    return kUsageError;
}

// Returns the exit code when it has printed a command's help, or -1 to let main go on. The help
// option counts anywhere after the command: "pcxmake convert a.png --help" explains and converts
// nothing.
int answer_help(std::string_view cmd, int argc, char** argv) {
    const bool asked = std::any_of(argv + 2, argv + argc, [](const char* a) {
        return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
    });
    for (const Command& c : kCommands) {
        if (cmd != c.name || !asked) continue;
        std::printf("%s%s\n\n%s", _("usage: "), c.synopsis, _(c.text));
        std::fputs(_(kExitStatus), stdout);
        // Output is buffered, so a full disk or a closed pipe may show up as late as this flush.
        return std::fflush(stdout) == 0 ? 0 : kFileError;
    }
    return -1;
}

// Stops at the first file that fails; those already written stay in the folder.
int demo(const std::filesystem::path& dir) {
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, write_file fails below and
    // gives the message.
    std::filesystem::create_directories(dir, ec);
    for (const auto& f : pcx::demo_files()) {
        // Just the pictures are measured, as the show file has no PCX header for data_region to
        // read.
        if (f.name.ends_with(".pcx") && pcx::data_region(f.bytes) > size_t(slideshow::NMAXDATA)) {
            std::fprintf(stderr,
                         _("pcxmake: %s is too large for the slideshow (%zu bytes of data)\n"),
                         f.name.c_str(), pcx::data_region(f.bytes));
            return 1;
        }
        if (const std::string e = pcx::write_file(dir / f.name, f.bytes); !e.empty()) {
            std::fprintf(stderr, "pcxmake: %s\n", e.c_str());
            return kFileError;
        }
    }
    return 0;
}

// Runs `fn` with the show file's name as diaschau gets it from its command
// line (in code page 437) on a machine of its own; a FIFO or a device is
// refused before anything would wait on it.
template <typename Fn> int with_show(std::string_view show, Fn fn) {
    // A name with characters outside code page 437 is passed on unchanged.
    std::string name = pc::utf8_to_cp437(show).value_or(std::string(show));
    host::HeadlessHost host;
    pc::Machine m(host);
    std::string host_path = m.files.resolve(name).host_path;
    // An empty host path means there is nothing on the host to examine; the name then goes to
    // `fn`, which deals with it on the machine.
    if (const char* special = host_path.empty() ? nullptr : pc::special_file(host_path)) {
        std::fprintf(stderr, _("pcxmake: cannot read %s: it is %s, not a file\n"),
                     host::message_name(show).c_str(), special);
        return kFileError;
    }
    // Stands as the result if the run ends before `fn` has returned one.
    int code = 1;
    int ended = m.run([&](pc::Machine& pc) { code = fn(pc, name); });
    // A nonzero end of the machine's run outranks what `fn` returned.
    return ended != 0 ? ended : code;
}

// The report goes to standard output, and check_show's result becomes the exit code.
int check(std::string_view show) {
    return with_show(show, [](pc::Machine& m, const std::string& name) {
        return pcx::check_show(m, name, std::cout);
    });
}

int sheet(std::string_view show, const std::string& png) {
    return with_show(show, [&](pc::Machine& m, const std::string& name) {
        pcx::Sheet sheet;
        // contact_sheet gives its reason in code page 437, so it is collected here and turned into
        // UTF-8 before it reaches the terminal.
        std::ostringstream why;
        if (!pcx::contact_sheet(m, name, sheet, why)) {
            std::fprintf(stderr, "pcxmake: %s: %s\n", host::message_name(show).c_str(),
                         pc::cp437_to_utf8(why.str()).c_str());
            return kFileError;
        }
        if (const std::string e = host::write_png(sheet.frame, png); !e.empty()) {
            std::fprintf(stderr, "pcxmake: %s\n", e.c_str());
            return kFileError;
        }
        std::printf(_("%s: %d pictures"), host::message_name(png).c_str(), sheet.pictures);
        // Entries that are not shown are mentioned but leave the exit code at 0; the check command
        // is the one that reports them by exit code.
        if (sheet.not_shown) std::printf(_(", %d of them not shown by diaschau"), sheet.not_shown);
        std::printf("\n");
        return 0;
    });
}

// Options and file names may come in any order; the first name is the PNG, the second the PCX
// file.
int convert(int argc, char** argv) {
    std::optional<pcx::Target> target;
    bool dither = true;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--no-dither") {
            dither = false;
        } else if (a.starts_with("--")) {
            // Refuses a second format option as well as an unknown one: `target` is tested first,
            // so the lookup runs just while no format is set.
            if (target || !(target = pcx::target_for_option(a))) return usage();
        } else {
            files.emplace_back(a);
        }
    }
    // Without a format option `target` stays empty and convert_file goes by the picture's size.
    if (files.size() != 2) return usage();
    return pcx::convert_file(files[0], files[1], target, dither, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first _(), or that text would be printed untranslated.
    host::messages_init();
    std::string_view cmd = argc > 1 ? argv[1] : "";
    if (cmd == "--help" || cmd == "-h") {
        print_usage(stdout, true);
        return std::fflush(stdout) == 0 ? 0 : kFileError;
    }
    // Must precede the commands below: "pcxmake demo --help" has three arguments too and would
    // otherwise write the show into a folder named "--help".
    if (const int code = answer_help(cmd, argc, argv); code >= 0) return code;
    if (cmd == "--version" && argc == 2) {
        project::print_version("pcxmake");
        return 0;
    }
    if (cmd == "demo" && argc == 3) return demo(argv[2]);
    if (cmd == "check" && argc == 3) return check(argv[2]);
    // The number of arguments varies with the options, so convert counts them itself.
    if (cmd == "convert") return convert(argc, argv);
    if (cmd == "sheet" && argc == 4) return sheet(argv[2], argv[3]);
    return usage();
}
