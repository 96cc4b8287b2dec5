// pcxmake: the demo show, a check of a show file, PNG to PCX.
#include "host/headless/headless_host.h"
#include "host/message_name.h"
#include "pc/cp437.h"
#include "pc/dos_files.h"
#include "pc/host_file.h"
#include "pc/machine.h"
#include "slideshow/fastpcx.h"
#include "tools/pcx/demo_pictures.h"
#include "tools/pcx/pcx_convert.h"
#include "tools/pcx/show_check.h"

#include "project_version.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr int kUsageError = 2, kFileError = 2;

constexpr const char* kUsage =
    "usage: pcxmake demo DIR\n"
    "       pcxmake check SHOW.TXT\n"
    "       pcxmake convert IN.png OUT.pcx [--vga256|--vga16|--ega16]\n"
    "       pcxmake --help | --version\n"
    "\n"
    "demo     writes the demo show's PCX pictures and its show file into DIR.\n"
    "check    reads a show file as diaschau does (names taken from the current\n"
    "         folder) and says for each entry what diaschau will do with it;\n"
    "         exit 0 when every active entry shows its picture, 1 otherwise.\n"
    "convert  makes a PCX picture for diaschau from a PNG of the screen's size:\n"
    "         320x200 with up to 256 colours (--vga256), 640x480 with 16\n"
    "         (--vga16), 640x350 with 16 of the EGA's 64 (--ega16). Without an\n"
    "         option the picture's size chooses. Pictures are not scaled.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return kUsageError;
}

int demo(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& f : pcx::demo_files()) {
        if (f.name.ends_with(".pcx") && pcx::data_region(f.bytes) > size_t(slideshow::NMAXDATA)) {
            std::fprintf(stderr, "pcxmake: %s is too large for the slideshow (%zu bytes of data)\n",
                         f.name.c_str(), pcx::data_region(f.bytes));
            return 1;
        }
        if (const std::string e = pcx::write_file(dir / f.name, f.bytes); !e.empty()) {
            std::fprintf(stderr, "pcxmake: %s\n", e.c_str());
            return 1;
        }
    }
    return 0;
}

// The name as diaschau gets it from its command line: in code page 437.
int check(std::string_view show) {
    std::string name = pc::utf8_to_cp437(show).value_or(std::string(show));
    host::HeadlessHost host;
    pc::Machine m(host);
    std::string host_path = m.files.resolve(name).host_path;
    if (const char* special = host_path.empty() ? nullptr : pc::special_file(host_path)) {
        std::fprintf(stderr, "pcxmake: cannot read %s: it is %s, not a file\n",
                     host::message_name(show).c_str(), special);
        return kFileError;
    }
    int code = 1;
    int ended = m.run([&](pc::Machine& pc) { code = pcx::check_show(pc, name, std::cout); });
    return ended != 0 ? ended : code;
}

int convert(int argc, char** argv) {
    std::optional<pcx::Target> target;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.starts_with("--")) {
            if (target || !(target = pcx::target_for_option(a))) return usage();
        } else {
            files.emplace_back(a);
        }
    }
    if (files.size() != 2) return usage();
    return pcx::convert_file(files[0], files[1], target, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    std::string_view cmd = argc > 1 ? argv[1] : "";
    if (cmd == "--help" || cmd == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cmd == "--version" && argc == 2) {
        project::print_version("pcxmake");
        return 0;
    }
    if (cmd == "demo" && argc == 3) return demo(argv[2]);
    if (cmd == "check" && argc == 3) return check(argv[2]);
    if (cmd == "convert") return convert(argc, argv);
    return usage();
}
