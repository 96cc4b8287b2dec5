// vsf: check a film, show it as text, make one from text.
#include "tools/vsf/film_check.h"
#include "tools/vsf/film_text.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

int usage() {
    std::fputs("usage: vsf check FILM\n"
               "       vsf dump FILM\n"
               "       vsf make TEXT FILM   (TEXT - reads standard input)\n",
               stderr);
    return 2;
}

bool read_file(const char* path, std::string& out) {
    if (std::strcmp(path, "-") == 0) {
        out.assign(std::istreambuf_iterator<char>(std::cin), {});
        return !std::cin.bad();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = std::move(s).str();
    return !in.bad();
}

std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

int fail_io(const char* verb, const char* path) {
    std::fprintf(stderr, "vsf: cannot %s %s: %s\n", verb, path, std::strerror(errno));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if ((cmd == "check" || cmd == "dump") && argc == 3) {
        std::string film;
        if (!read_file(argv[2], film)) return fail_io("read", argv[2]);
        if (cmd == "check") {
            const vsf::CheckResult r = vsf::check_film(bytes(film));
            if (r.sound()) {
                std::printf("%s: sound, %u records, %zu bytes\n", argv[2], r.records, film.size());
                return 0;
            }
            if (r.forward)
                std::printf("%s: forward: %s\n", argv[2], vsf::fault_text(*r.forward).c_str());
            if (r.backward)
                std::printf("%s: backward: %s\n", argv[2],
                            vsf::fault_text(*r.backward, true).c_str());
            return 1;
        }
        const vsf::DumpResult r = vsf::dump_film(bytes(film));
        std::fwrite(r.text.data(), 1, r.text.size(), stdout);
        if (r.fault) {
            std::fprintf(stderr, "vsf: %s: %s\n", argv[2], vsf::fault_text(*r.fault).c_str());
            return 1;
        }
        return 0;
    }
    if (cmd == "make" && argc == 4) {
        std::string text;
        if (!read_file(argv[2], text)) return fail_io("read", argv[2]);
        const vsf::MakeResult r = vsf::make_film(text);
        if (r.error) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[2], r.error->line, r.error->message.c_str());
            return 1;
        }
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(r.film.data()), std::streamsize(r.film.size()));
        out.close();
        if (!out) return fail_io("write", argv[3]);
        return 0;
    }
    return usage();
}
