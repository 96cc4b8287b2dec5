#include "host/i18n.h"

#include <algorithm>
#include <cstdint>

#if __has_include(<libintl.h>) && !defined(__EMSCRIPTEN__)
#define HAVE_GETTEXT 1
#include <clocale>
#include <filesystem>
#include <libintl.h>
#include <system_error>
#endif

namespace host {

#ifdef HAVE_GETTEXT

namespace {

namespace fs = std::filesystem;

fs::path catalogue_root() {
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const fs::path probe = fs::path("de") / "LC_MESSAGES" / (std::string(TEXT_DOMAIN) + ".mo");
    for (const fs::path& root : {bin / ".." / "locale", bin / ".." / "share" / "locale"})
        if (fs::is_regular_file(root / probe, ec)) return root.lexically_normal();
    return {};
}

} // namespace

void messages_init() {
    std::setlocale(LC_MESSAGES, "");
    if (const fs::path root = catalogue_root(); !root.empty())
        bindtextdomain(TEXT_DOMAIN, root.c_str());
    // The catalogues' UTF-8 as it stands, ours and the C library's (strerror):
    // the character type stays C, which would turn every umlaut into a
    // question mark.
    bind_textdomain_codeset(TEXT_DOMAIN, "UTF-8");
    bind_textdomain_codeset("libc", "UTF-8");
    textdomain(TEXT_DOMAIN);
}

const char* tr(const char* english) {
    return dgettext(TEXT_DOMAIN, english);
}

#else

void messages_init() {}

const char* tr(const char* english) {
    return english;
}

#endif

std::string blank_as_wide(std::string_view text) {
    // Every byte but a UTF-8 continuation starts a character.
    return std::string(size_t(std::count_if(text.begin(), text.end(),
                                            [](char c) { return (uint8_t(c) & 0xC0) != 0x80; })),
                       ' ');
}

} // namespace host
