// pcrun's key list: either a key for every comma-separated item or none and
// an error; times are the digits after "@" (at most 15 of them).
#include "fuzz/fuzz_support.h"
#include "host/headless/key_list.h"

#include <algorithm>
#include <charconv>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view list = fuzz::as_text(data, size);
    const std::optional<uint64_t> ms = host::parse_ms(list);
    const bool digits =
        !list.empty() && list.size() <= 15 &&
        std::all_of(list.begin(), list.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Fifteen digits reach 999,999,999,999,999 at most, well within 64 bits, so from_chars cannot
    // overflow here and its result needs no check. For any other text v stays 0 and is not
    // compared, since ms must then be empty.
    uint64_t v = 0;
    if (digits) std::from_chars(list.data(), list.data() + list.size(), v);
    fuzz::expect(ms.has_value() == digits && (!ms || *ms == v), "a time is 1 to 15 decimal digits");

    const host::KeyListResult r = host::parse_key_list(list);
    fuzz::expect(r.ok == r.error.empty(), "an error exactly when the list is refused");
    if (!r.ok) {
        fuzz::expect(r.keys.empty(), "a refused list gives no keys");
        return 0;
    }
    // "a,Enter" has one comma and so two items. The empty list is set apart because the comma
    // count alone would make it one item, while it must give no keys.
    const size_t items = list.empty() ? 0 : size_t(std::count(list.begin(), list.end(), ',')) + 1;
    fuzz::expect(r.keys.size() == items, "one key for each item");
    for (const host::ScriptKey& k : r.keys) {
        fuzz::expect(!k.at_ms || *k.at_ms <= 999'999'999'999'999ull,
                     "times have at most 15 digits");
        fuzz::expect(k.kind == host::ScriptKey::Kind::Word ? k.word != 0 : k.word == 0,
                     "a key has its word, Ctrl-Break none");
    }
    return 0;
}
