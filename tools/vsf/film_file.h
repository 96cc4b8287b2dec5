#pragma once
#include "tools/vsf/film_recorder.h"

#include <cstdio>
#include <string>

namespace vsf {

// The film file a recording goes into, written as the records come so that
// a long recording does not wait in memory.
class FilmFile {
  public:
    // False (and errno) when the file cannot be made.
    bool open(const std::string& path);
    ~FilmFile();
    // Writes what the recorder has made since the last call.
    bool drain(FilmRecorder& r);
    // Flushes and closes; false when anything failed to be written.
    bool close();
    uint64_t bytes() const { return bytes_; }

  private:
    std::FILE* f_ = nullptr;
    bool ok_ = true;
    uint64_t bytes_ = 0;
};

} // namespace vsf
