#pragma once
#include "pc/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace player {

// A length byte and up to 255 code page 437 bytes, with a capacity its owner
// fixes (film names 80, window messages 255, labels and info strings 31).
// Every copy, append and insertion stops at the capacity; what does not fit
// is dropped.
class CountedString {
  public:
    static constexpr size_t kMax = 255;

    explicit CountedString(size_t capacity = kMax) : cap_(uint8_t(std::min(capacity, kMax))) {}
    CountedString(size_t capacity, std::string_view text) : CountedString(capacity) {
        assign(text);
    }

    size_t capacity() const { return cap_; }
    size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    bool full() const { return len_ == cap_; }

    uint8_t operator[](size_t i) const { return i < len_ ? bytes_[i] : 0; }
    void set(size_t i, uint8_t c) {
        if (i < len_) bytes_[i] = c;
    }
    uint8_t front() const { return (*this)[0]; }
    uint8_t back() const { return len_ ? bytes_[len_ - 1] : 0; }

    const uint8_t* data() const { return bytes_.data(); }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), len_}; }
    std::string str() const { return std::string(view()); }

    void clear() { len_ = 0; }
    // Keeps the first n characters (no effect when n >= size()).
    void truncate(size_t n) { len_ = uint8_t(std::min<size_t>(n, len_)); }

    CountedString& assign(std::string_view text) {
        len_ = 0;
        return append(text);
    }
    CountedString& assign(const CountedString& s) { return assign(s.view()); }

    CountedString& append(std::string_view text) {
        size_t n = std::min(text.size(), size_t(cap_ - len_));
        std::copy_n(text.data(), n, bytes_.begin() + len_);
        len_ = uint8_t(len_ + n);
        return *this;
    }
    CountedString& append(const CountedString& s) { return append(s.view()); }
    CountedString& push_back(uint8_t c) {
        if (len_ < cap_) bytes_[len_++] = c;
        return *this;
    }

    // Inserts before position pos (clamped to size()); the characters pushed
    // past the capacity fall off the end.
    CountedString& insert(size_t pos, std::string_view text) {
        pos = std::min<size_t>(pos, len_);
        size_t n = std::min(text.size(), size_t(cap_ - pos));
        size_t keep = std::min<size_t>(len_ - pos, cap_ - pos - n);
        std::copy_backward(bytes_.begin() + pos, bytes_.begin() + pos + keep,
                           bytes_.begin() + pos + n + keep);
        std::copy_n(text.data(), n, bytes_.begin() + pos);
        len_ = uint8_t(pos + n + keep);
        return *this;
    }

    // Removes up to n characters from position pos.
    CountedString& erase(size_t pos, size_t n = 1) {
        if (pos >= len_) return *this;
        n = std::min<size_t>(n, len_ - pos);
        std::copy(bytes_.begin() + pos + n, bytes_.begin() + len_, bytes_.begin() + pos);
        len_ = uint8_t(len_ - n);
        return *this;
    }

    bool operator==(std::string_view text) const { return view() == text; }
    bool operator==(const CountedString& s) const { return view() == s.view(); }

  private:
    uint8_t cap_;
    uint8_t len_ = 0;
    std::array<uint8_t, kMax> bytes_{};
};

inline void upper_ascii_and_umlauts(CountedString& s) {
    for (size_t i = 0; i < s.size(); ++i) s.set(i, pc::cp437_upper_ascii_and_umlauts(s[i]));
}

} // namespace player
