/*
 * Appends a recorder's bytes to a file; a single failed write stays in ok_, so every later drain
 * and close reports it.
 */
#include "tools/vsf/film_file.h"

namespace vsf {

bool FilmFile::open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "wb");
    return f_ != nullptr;
}

FilmFile::~FilmFile() {
    if (f_) std::fclose(f_);
}

bool FilmFile::drain(FilmRecorder& r) {
    const std::vector<uint8_t> b = r.take();
    if (!b.empty() && std::fwrite(b.data(), 1, b.size(), f_) != b.size()) ok_ = false;
    bytes_ += b.size();
    return ok_;
}

bool FilmFile::close() {
    if (std::fclose(f_) != 0) ok_ = false;
    // Cleared so that the destructor does not close the file again.
    f_ = nullptr;
    return ok_;
}

} // namespace vsf
