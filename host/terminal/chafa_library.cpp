/*
 * Opens libchafa at run time and fills a table of function pointers, handed out only when
 * complete.
 */
#include "host/terminal/chafa_library.h"

#include <dlfcn.h>

namespace host {

namespace {

// The library's ABI has kept its first number since it began.
constexpr char kSoname[] = "libchafa.so.0";

template <typename F> bool resolve(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const ChafaLibrary* load() {
    void* lib = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static ChafaLibrary chafa;
    bool ok = resolve(lib, "g_string_free", chafa.string_free);
// The lookup stands before && so that it runs even after a failure; one missing name leaves ok
// false.
#define HOST_CHAFA_RESOLVE(name) ok = resolve(lib, "chafa_" #name, chafa.name) && ok;
    HOST_CHAFA_FUNCTIONS(HOST_CHAFA_RESOLVE)
#undef HOST_CHAFA_RESOLVE
    if (ok) return &chafa;
    dlclose(lib);
    return nullptr;
}

} // namespace

const ChafaLibrary* chafa_library() {
    // Initialised once, so a failed load is remembered too and not tried again.
    static const ChafaLibrary* const chafa = load();
    return chafa;
}

} // namespace host
