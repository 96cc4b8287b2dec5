// pcxmake demo DIR: writes the demo show (pictures and show file) into DIR.
#include "tools/pcx/demo_pictures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The slideshow holds one picture's data region in at most this many bytes.
constexpr size_t kMaxData = 65516;

// What the slideshow reads as image data: after the header, and before the
// palette in a 256-colour file.
size_t data_region(const std::vector<uint8_t>& pcx) {
    size_t tail = pcx[3] == 8 ? 768 : 0;
    return pcx.size() - 128 - tail;
}

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "pcxmake: cannot write %s\n", path.c_str());
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "demo") != 0) {
        std::fputs("usage: pcxmake demo DIR\n"
                   "Writes the demo show's PCX pictures and its show file into DIR.\n",
                   stderr);
        return 2;
    }
    std::filesystem::path dir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& f : pcx::demo_files()) {
        if (f.name.ends_with(".pcx") && data_region(f.bytes) > kMaxData) {
            std::fprintf(stderr, "pcxmake: %s is too large for the slideshow (%zu bytes of data)\n",
                         f.name.c_str(), data_region(f.bytes));
            return 1;
        }
        if (!write_file(dir / f.name, f.bytes)) return 1;
    }
    return 0;
}
