#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace batch {

// The most DOS's environment block holds: each NAME=value with its closing
// zero, and the zero that ends the block.
constexpr size_t BATCH_ENVIRONMENT_MAX = 32768;

// The environment that SET changes and %NAME% reads: names in upper case,
// values as given, in the order they were first set, at most
// BATCH_ENVIRONMENT_MAX bytes as DOS holds them.
class BatchEnvironment {
  public:
    // Null when the name is not set.
    const std::string* get(std::string_view name) const;
    // An empty value removes the name. False, and nothing changed, when the
    // new value does not fit.
    bool set(std::string_view name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& entries() const { return vars_; }
    // The bytes the block takes.
    size_t size() const { return size_; }

  private:
    std::vector<std::pair<std::string, std::string>> vars_;
    size_t size_ = 1;
};

} // namespace batch
