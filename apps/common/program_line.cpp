/*
 * Turns the Linux words of a DOS program into drives and DOS words. program_line takes the leading
 * --drive options first, then gives C: its default and only then translates the words, because
 * dos_words looks files up in the drives known so far and may add one. For each word
 * host_file_named finds the host entry and dos_name_of writes its place in 8.3 names. A word that
 * gets no such name is converted by command_words instead.
 */
#include "apps/common/program_line.h"

#include "host/message_name.h"
#include "pc/dos_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace apps {

namespace fs = std::filesystem;

namespace {

// The casts matter: tolower is undefined for the negative values a plain char can have above 127.
bool same_in_any_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

// Sorted because a directory is read in no fixed order: when several entries match a word in any
// case, the same one then wins each time. A folder that cannot be read gives no names rather than
// an error.
std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The host file a word names, found the way the program would look for it:
// the name with the extension (exact, then in any case) before the name
// as typed when the program adds one, the exact spelling before any case.
std::optional<fs::path> host_file_named(std::string word, std::string_view extension) {
    while (word.size() > 1 && word.back() == '/') word.pop_back();
    size_t slash = word.rfind('/');
    std::string name = slash == std::string::npos ? word : word.substr(slash + 1);
    fs::path folder = slash == std::string::npos ? fs::path(".")
                      : slash == 0               ? fs::path("/")
                                                 : fs::path(word.substr(0, slash));
    // A folder listing has no entry for "/", "." or "..", so such a word is left as typed.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const std::vector<std::string> entries = entries_of(folder);
    std::string with_ext;
    // A name typed with its extension gets no second one; with_ext then stays empty, which also
    // switches off both searches that use it.
    if (!extension.empty() &&
        !(name.size() >= extension.size() &&
          same_in_any_case(std::string_view(name).substr(name.size() - extension.size()),
                           extension)))
        with_ext = name + std::string(extension);
    auto find = [&](auto&& match) -> std::optional<fs::path> {
        for (const auto& e : entries)
            if (match(e)) return folder / e;
        return std::nullopt;
    };
    // For the word film and the extension .VSF this accepts film.vsf but not Film.vsf: the typed
    // part must match byte for byte, the added part in any case.
    auto exact_then_ext = [&](const std::string& e) {
        return e.size() == with_ext.size() && e.compare(0, name.size(), name) == 0 &&
               same_in_any_case(std::string_view(e).substr(name.size()), extension);
    };
    std::optional<fs::path> found;
    if (!with_ext.empty()) found = find(exact_then_ext);
    if (!found) found = find([&](const std::string& e) { return e == name; });
    if (!found && !with_ext.empty())
        found = find([&](const std::string& e) { return same_in_any_case(e, with_ext); });
    if (!found) found = find([&](const std::string& e) { return same_in_any_case(e, name); });
    return found;
}

// The 8.3 name DOS shows for the host entry `name` of `folder`.
std::string short_name_in(const fs::path& folder, const std::string& name) {
    for (const auto& n : pc::dos_names(entries_of(folder)))
        if (n.host == name) return n.short_name;
    return {};
}

// Null when the file has no DOS name to give: its path cannot be resolved, it is the root folder
// itself, an entry on the way has no short name, or no letter from D to Z is free.
std::optional<std::string> dos_name_of(const fs::path& file, Drives& drives) {
    std::error_code ec;
    // Symbolic links are resolved here and in each drive's root, so the part-by-part comparison
    // below is between real folders. A link therefore gets the name of its target.
    const fs::path real = fs::canonical(file, ec);
    if (ec || !real.has_parent_path() || real == real.root_path()) return std::nullopt;
    const fs::path folder = real.parent_path();
    // The map runs in letter order, so when two drives both contain the file the lower letter
    // wins.
    for (const auto& [letter, root_dir] : drives) {
        const fs::path root = fs::canonical(root_dir, ec);
        if (ec) continue;
        // With the root /a/b, the folder /a/b/c gives "c" and /a/x gives "../x", which lies
        // outside the drive. The root itself gives ".", which the loop over the parts skips.
        const fs::path rel = folder.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") continue;
        std::string dos = letter == 'C' ? "" : std::string(1, letter) + ":\\";
        fs::path here = root;
        for (const auto& part : rel) {
            if (part == ".") continue;
            std::string shown = short_name_in(here, part.string());
            if (shown.empty()) return std::nullopt;
            dos += shown + "\\";
            here /= part;
        }
        std::string shown = short_name_in(folder, real.filename().string());
        if (shown.empty()) return std::nullopt;
        return dos + shown;
    }
    // No drive contains the folder, so the first free letter is mounted there. The short name is
    // looked up first, so that a failure leaves the drives unchanged. A later word from the same
    // folder finds this drive in the loop above and shares its letter.
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        if (drives.count(letter)) continue;
        std::string shown = short_name_in(folder, real.filename().string());
        if (shown.empty()) return std::nullopt;
        drives[letter] = folder.string();
        return std::string(1, letter) + ":\\" + shown;
    }
    return std::nullopt;
}

} // namespace

std::string add_drive(std::string_view value, Drives& drives) {
    // The length is tested first because the other tests index the string; D=/ is the shortest
    // value that passes.
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(uint8_t(value[0])))
        return "--drive wants X=DIR, not \"" + host::message_name(value) + "\"";
    std::string dir(value.substr(2));
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return "--drive: \"" + host::message_name(dir) + "\" is not a folder";
    // The letter is stored in upper case, so d=DIR and D=DIR mean the same drive, and the later of
    // two options wins.
    drives[char(std::toupper(uint8_t(value[0])))] =
        fs::absolute(dir, ec).lexically_normal().string();
    return {};
}

void add_current_folder_as_c(Drives& drives) {
    std::error_code ec;
    if (!drives.count('C')) drives['C'] = fs::current_path(ec).string();
}

CommandWords dos_words(std::span<const std::string> utf8, Drives& drives,
                       std::string_view extension) {
    std::vector<std::string> words(utf8.begin(), utf8.end());
    std::vector<bool> named(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        auto file = host_file_named(words[i], i == 0 ? extension : std::string_view());
        if (!file) continue;
        if (auto dos = dos_name_of(*file, drives)) {
            words[i] = *dos;
            named[i] = true;
        }
    }
    // The DOS names are code page 437 already; the other words become it.
    CommandWords r;
    for (size_t i = 0; i < words.size(); ++i) {
        if (named[i]) {
            r.words.push_back(words[i]);
            continue;
        }
        CommandWords one = command_words(std::span(&words[i], 1));
        if (!one.ok()) {
            // command_words saw a list of one word and so counted 1; the caller needs the position
            // in the whole list.
            one.bad_word = i + 1;
            return one;
        }
        r.words.push_back(std::move(one.words[0]));
    }
    return r;
}

ProgramLine program_line(std::span<const std::string> utf8, std::string_view extension) {
    ProgramLine line;
    size_t i = 0;
    // Ends at the first word that is no --drive option. From there on i marks the program's own
    // words, so a later --drive is passed to the program like any other word.
    for (; i < utf8.size() && line.error.empty(); ++i) {
        const std::string& w = utf8[i];
        if (w == "--drive") {
            if (i + 1 >= utf8.size())
                line.error = "--drive needs a value";
            else
                line.error = add_drive(utf8[++i], line.drives);
        } else if (w.rfind("--drive=", 0) == 0) {
            line.error = add_drive(std::string_view(w).substr(8), line.drives);
        } else {
            break;
        }
    }
    if (!line.error.empty()) return line;
    add_current_folder_as_c(line.drives);
    line.words = dos_words(utf8.subspan(i), line.drives, extension);
    return line;
}

} // namespace apps
