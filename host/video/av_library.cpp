/*
 * Opens FFmpeg's four libraries at run time and fills one table of function pointers from them.
 * load() stops at the first library that does not open, then looks up each listed function, and
 * av_library() hands out the table only if all were found.
 */
#include "host/video/av_library.h"

#include <dlfcn.h>
#include <string>

namespace host {

namespace {

// The major version a library's ABI keeps is the one built against.
#define HOST_AV_STRING(x) #x
#define HOST_AV_SONAME(lib, major) "lib" lib ".so." HOST_AV_STRING(major)

struct Libraries {
    void* avutil = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
    void* swscale = nullptr;
};

template <typename F> bool resolve(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

std::string load_error;

const AvLibrary* load() {
    Libraries libs;
    const std::pair<void**, const char*> sonames[] = {
        {&libs.avutil, HOST_AV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)},
        {&libs.avcodec, HOST_AV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)},
        {&libs.avformat, HOST_AV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)},
        {&libs.swscale, HOST_AV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)},
    };
    for (const auto& [lib, soname] : sonames) {
        *lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!*lib) {
            // dlerror() may return null, and a std::string must not be made from that.
            const char* e = dlerror();
            load_error = e ? e : soname;
            return nullptr;
        }
    }
    static AvLibrary av;
    bool ok = true;
// The lookup stands before the && so that it runs even after an earlier miss.
#define HOST_AV_RESOLVE(lib, name) ok = resolve(libs.lib, #name, av.name) && ok;
    HOST_AV_FUNCTIONS(HOST_AV_RESOLVE)
#undef HOST_AV_RESOLVE
    if (ok) return &av;
    load_error = "a function is missing from FFmpeg's libraries";
    return nullptr;
}

} // namespace

const AvLibrary* av_library(const char** why) {
    // A function's static is set once, even with several threads calling, so a failure is
    // remembered too and not tried again.
    static const AvLibrary* const av = load();
    if (!av && why) *why = load_error.c_str();
    return av;
}

} // namespace host
