/*
 * Writes files and folders under a temporary name beside their destination and renames them into
 * place at the end. An OutputFile goes through open, write (or stdio on its stream) and commit; an
 * OutputFolder through open, files put in temp(), and commit. In both, a non-empty temp_ means
 * that something on the disk is still to be removed, which the destructor does if commit has not.
 * The first error is kept in error_ and makes later steps do nothing but clean up.
 */
#include "host/output_file.h"

#include "host/message_name.h"
#include "pc/host_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Room for ".", the suffix and a name cut to this within NAME_MAX.
constexpr size_t kTempNameMax = 200;

// The folder whose entry the rename changes: "a/b" gives "a", "/b" gives "/", and a bare "b" gives
// ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::mt19937_64 seeded() {
    std::random_device seed;
    return std::mt19937_64((uint64_t(seed()) << 32) ^ seed() ^ uint64_t(getpid()));
}

// The name stays in the target's folder because rename cannot cross file systems. "out/a.png"
// becomes "out/.a.png." plus eight random characters and ".tmp"; the longest name is 1 + 200 + 1 +
// 8 + 4 = 214 bytes.
std::string temp_beside(const std::string& target, std::mt19937_64& rng) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = target.substr(folder.size()).substr(0, kTempNameMax);
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix = ".";
    for (int i = 0; i < 8; ++i) suffix += kDigits[rng() % 36];
    return folder + "." + base + suffix + ".tmp";
}

// Where the file goes: a symbolic link's target, so that the link stays.
std::string resolved(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

} // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() {
    discard();
}

// Later failures are often consequences of the first, so only the first reason is kept.
void OutputFile::fail(const std::string& why) {
    if (error_.empty()) error_ = "cannot write " + message_name(path_) + ": " + why;
}

void OutputFile::fail_errno(int err) {
    fail(std::strerror(err));
}

bool OutputFile::open() {
    target_ = resolved(path_);
    struct stat st;
    const bool exists = stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("it is a folder"), false;
    // A FIFO or a device is not replaced by a file, nor written: it may
    // block for ever.
    if (exists && !S_ISREG(st.st_mode)) {
        const char* what = pc::special_file(target_);
        return fail(std::string("it is ") + (what ? what : "no file") + ", not a file"), false;
    }
    std::mt19937_64 rng = seeded();
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp_ = temp_beside(target_, rng);
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; any other error would come back for each
        // new name.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        // The last name tried was not created here, so discard must not find it and unlink
        // somebody else's file.
        temp_.clear();
        return fail_errno(err), false;
    }
    // The mode given to open is reduced by the umask, so the replaced file's permissions are set
    // explicitly. A failure here does not stop the write.
    if (exists) (void)fchmod(fd, st.st_mode & 07777);
    f_ = fdopen(fd, "wb");
    if (!f_) {
        const int err = errno;
        ::close(fd);
        discard();
        return fail_errno(err), false;
    }
    return true;
}

bool OutputFile::write(const void* data, size_t size) {
    if (!error_.empty() || !f_) return false;
    // A size of 0 is skipped and counts as success.
    if (size && std::fwrite(data, 1, size, f_) != size) fail_errno(errno);
    return error_.empty();
}

std::string OutputFile::commit() {
    if (!f_ && error_.empty()) fail("not opened");
    // The order matters: stdio's buffer goes to the kernel, then to the disk, and only then is the
    // file renamed. Renamed earlier, the name could stand for incomplete data after a crash.
    if (error_.empty() && std::fflush(f_) != 0) fail_errno(errno);
    if (error_.empty() && fsync(fileno(f_)) != 0) fail_errno(errno);
    if (f_) {
        // The stream is closed even after an earlier error, and it is gone whatever fclose
        // returns, so f_ is cleared in either case.
        if (std::fclose(f_) != 0) fail_errno(errno);
        f_ = nullptr;
    }
    if (error_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0) fail_errno(errno);
    if (!error_.empty()) {
        discard();
        return error_;
    }
    // The temporary name no longer exists, so the destructor has nothing to unlink.
    temp_.clear();
    // The rename itself is on the disk once the folder is.
    const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)fsync(dir);
        ::close(dir);
    }
    return {};
}

void OutputFile::discard() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::string write_output_file(const std::string& path, std::string_view data) {
    OutputFile f(path);
    // On this early return the destructor of f removes the temporary.
    if (!f.open() || !f.write(data)) return f.error();
    return f.commit();
}

// Trailing slashes go because temp_beside would take "out/" as a folder with an empty name and put
// the temporary inside it. A lone "/" stays.
OutputFolder::OutputFolder(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

OutputFolder::~OutputFolder() {
    remove_temp();
}

void OutputFolder::remove_temp() {
    std::error_code ignored;
    if (!temp_.empty()) std::filesystem::remove_all(temp_, ignored);
    temp_.clear();
}

bool OutputFolder::open() {
    struct stat st;
    if (stat(path_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        error_ = "cannot make folder " + message_name(path_) + ": it is a file";
        return false;
    }
    std::mt19937_64 rng = seeded();
    for (int tries = 0; tries < 100; ++tries) {
        const std::string t = temp_beside(path_, rng);
        if (mkdir(t.c_str(), 0777) == 0) {
            temp_ = t;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error_ = "cannot make folder " + message_name(path_) + ": " + std::strerror(errno);
    return false;
}

std::string OutputFolder::commit() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (temp_.empty()) {
        if (error_.empty()) error_ = "cannot write " + message_name(path_) + ": not made";
        return error_;
    }
    // rename(2) replaces an empty folder and refuses one with files.
    if (std::rename(temp_.c_str(), path_.c_str()) == 0) {
        temp_.clear();
        return {};
    }
    // A folder with files is already there: entries are moved into it one at a time, replacing
    // files of the same name and leaving its others alone.
    if (errno == ENOTEMPTY || errno == EEXIST) {
        for (const auto& e : fs::directory_iterator(temp_, ec)) {
            const fs::path to = fs::path(path_) / e.path().filename();
            fs::rename(e.path(), to, ec);
            if (ec) break;
        }
        if (!ec) {
            remove_temp();
            return {};
        }
    } else {
        ec.assign(errno, std::generic_category());
    }
    error_ = "cannot write " + message_name(path_) + ": " + ec.message();
    remove_temp();
    return error_;
}

// The size test keeps the start of the compared part inside name. The casts to uint8_t are needed
// because tolower is undefined for negative values other than EOF.
bool name_has_ending(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() &&
           std::equal(
               ending.begin(), ending.end(), name.end() - std::ptrdiff_t(ending.size()),
               [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
}

} // namespace host
