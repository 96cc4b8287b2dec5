#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace batch {

// The environment that SET changes and %NAME% reads: names in upper case,
// values as given, in the order they were first set.
class BatchEnvironment {
  public:
    // Null when the name is not set.
    const std::string* get(std::string_view name) const;
    // An empty value removes the name.
    void set(std::string_view name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& entries() const { return vars_; }

  private:
    std::vector<std::pair<std::string, std::string>> vars_;
};

// A to Z in upper case, every other byte as it is (DOS keeps umlauts).
std::string batch_upper(std::string_view s);

} // namespace batch
