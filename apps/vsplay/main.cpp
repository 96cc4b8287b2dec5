#include "host/cp437.h"
#include "host/terminal/terminal_host.h"
#include "pc/machine.h"
#include "player/core/vsplay.h"

#include <string>
#include <string_view>

namespace {

// The player's own codes are 0, 1 and 9.
constexpr int kCannotRun = 126;

// A film name as the PC holds it: code page 437. What has no character
// there, or is no UTF-8, passes byte for byte.
std::string to_cp437(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        host::Utf8Char c = host::utf8_decode(utf8);
        bool ok = c.status == host::Utf8Char::Status::Ok;
        auto b = ok ? host::unicode_to_cp437(c.cp) : std::nullopt;
        size_t used = ok ? c.length : 1;
        if (b)
            out += char(*b);
        else
            out.append(utf8.substr(0, used));
        utf8.remove_prefix(used);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    pc::MachineConfig cfg;
    for (int i = 1; i < argc; ++i) cfg.args.push_back(to_cp437(argv[i]));

    auto host = host::open_terminal_or_explain("vsplay");
    if (!host) return kCannotRun;
    pc::Machine m(*host, cfg);
    return m.run(vsplay_main);
}
