#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

// An output file that appears whole or not at all. It is written under a
// temporary name in the same folder (created exclusively, with the
// permissions a newly created file gets, or those of the file it replaces),
// flushed to the disk and renamed to its name by commit(). Until then the
// name keeps what it held; a file not committed leaves nothing behind.
// A name that is a symbolic link is written where the link points.
class OutputFile {
  public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary; false with error() set.
    bool open();
    // False once anything has failed (error() says what).
    bool write(const void* data, size_t size);
    bool write(std::string_view s) { return write(s.data(), s.size()); }
    // The stream for a library that writes through stdio; null until open.
    std::FILE* stream() { return f_; }
    // Flushes, syncs and renames; on failure the temporary goes. The error
    // text, empty on success.
    std::string commit();
    // Drops what was written.
    void discard();

    // "cannot write NAME: why" of the first failure; empty while none.
    const std::string& error() const { return error_; }
    // Records a failure found by the writer (a library's own error).
    void fail(const std::string& why);

  private:
    std::string path_;   // as given, for messages
    std::string target_; // where the rename goes
    std::string temp_;
    std::FILE* f_ = nullptr;
    std::string error_;
    void fail_errno(int err);
};

// An output folder that appears whole or not at all: its files are written
// into a temporary folder beside it, which commit() renames to its name, or,
// where a folder of files stands there already, whose files it moves in one
// by one (renames, which need no room on the disk).
class OutputFolder {
  public:
    explicit OutputFolder(std::string path);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes the temporary folder; false with error() set.
    bool open();
    // Where the files go until the commit.
    const std::string& temp() const { return temp_; }
    // The error text, empty on success; on failure the temporary goes.
    std::string commit();

    const std::string& error() const { return error_; }

  private:
    std::string path_, temp_, error_;
    void remove_temp();
};

// Whether file name `name` ends in `ending` (".mp4"), in any case.
bool name_has_ending(std::string_view name, std::string_view ending);

// The whole of `data` into `path` as an OutputFile; the error text, empty on
// success.
std::string write_output_file(const std::string& path, std::string_view data);

} // namespace host
