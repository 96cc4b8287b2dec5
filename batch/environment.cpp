/*
 * Keeps the variables in a list and counts the bytes they would take in a DOS environment block.
 * Names are folded to upper case before they are compared, so path and PATH are the same variable.
 * Changes go through set, which has to keep the list and size_ in step.
 */
#include "batch/environment.h"

#include "pc/cp437.h"

#include <algorithm>

namespace batch {

const std::string* BatchEnvironment::get(std::string_view name) const {
    std::string key = pc::cp437_upper_ascii_letters(name);
    for (const auto& [n, v] : vars_)
        if (n == key) return &v;
    return nullptr;
}

namespace {
// Name, equals sign, value and closing zero: A=BC takes 5 bytes.
size_t entry_size(std::string_view name, std::string_view value) {
    return name.size() + 1 + value.size() + 1;
}
} // namespace

bool BatchEnvironment::set(std::string_view name, std::string value) {
    std::string key = pc::cp437_upper_ascii_letters(name);
    auto it =
        std::find_if(vars_.begin(), vars_.end(), [&](const auto& e) { return e.first == key; });
    size_t old = it == vars_.end() ? 0 : entry_size(it->first, it->second);
    size_t now = value.empty() ? 0 : entry_size(key, value);
    // The old entry's bytes count as free, and a value that does not grow is accepted without a
    // check.
    if (now > old && size_ - old + now > BATCH_ENVIRONMENT_MAX) return false;
    size_ = size_ - old + now;
    if (value.empty()) {
        if (it != vars_.end()) vars_.erase(it);
    } else if (it != vars_.end()) {
        it->second = std::move(value);
    } else {
        vars_.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

} // namespace batch
