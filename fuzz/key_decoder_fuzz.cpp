// Terminal input decoded key by key as the terminal host does it. Each step
// takes at least one byte and no more than there are, and where the input
// is cut makes no difference: a shorter piece either asks for more or
// decodes the same.
#include "fuzz/fuzz_support.h"
#include "host/terminal/key_decoder.h"

namespace {

using Kind = host::KeyDecode::Kind;

bool same(const host::KeyDecode& a, const host::KeyDecode& b) {
    return a.kind == b.kind && a.length == b.length && a.word == b.word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in = fuzz::as_text(data, size);
    for (size_t pos = 0; pos < in.size();) {
        const std::string_view rest = in.substr(pos);
        host::KeyDecode d = host::decode_key(rest, true);
        if (d.kind == Kind::NeedMore) {
            d = host::decode_key(rest, false);
            fuzz::expect(d.kind != Kind::NeedMore,
                         "a decoder told nothing more comes always decides");
        } else {
            // A key is decided by its own bytes; a little past them is far enough
            // to catch a decoder that looks further.
            for (size_t n = 1; n < rest.size() && n <= d.length + 16; ++n) {
                const host::KeyDecode piece = host::decode_key(rest.substr(0, n), true);
                fuzz::expect(piece.kind == Kind::NeedMore || same(piece, d),
                             "a cut makes no difference");
            }
        }
        fuzz::expect(d.length >= 1 && d.length <= rest.size(), "a step takes bytes that are there");
        fuzz::expect(d.kind != Kind::Break || (d.length == 1 && rest[0] == 0x03),
                     "Ctrl-C is the break");
        pos += d.length;
    }
    return 0;
}
