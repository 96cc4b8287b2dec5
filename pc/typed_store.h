#pragma once
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace pc {

// At most one object of each type, kept for code the PC does not know: the
// machine holds what a program keeps during its run, and what stays in
// memory after it, without knowing what they are. Objects go in the reverse
// order they came.
class TypedStore {
  public:
    TypedStore() = default;
    TypedStore(TypedStore&&) = default;
    TypedStore& operator=(TypedStore&&) = delete;
    ~TypedStore() { clear(); }

    template <class T> T* find() {
        for (auto& e : entries_)
            if (*e.type == typeid(T)) return &static_cast<Holder<T>&>(*e.object).value;
        return nullptr;
    }

    // A new T in place of any T kept so far (which goes first).
    template <class T, class... Args> T& emplace(Args&&... args) {
        erase<T>();
        auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        T& value = holder->value;
        entries_.push_back({&typeid(T), std::move(holder)});
        return value;
    }

    template <class T, class... Args> T& find_or_emplace(Args&&... args) {
        if (T* t = find<T>()) return *t;
        return emplace<T>(std::forward<Args>(args)...);
    }

    template <class T> void erase() {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (*it->type == typeid(T)) {
                // Out of the list first: a destructor that looks for its
                // own type finds nothing.
                std::unique_ptr<Base> gone = std::move(it->object);
                entries_.erase(it);
                return;
            }
        }
    }

    void clear() {
        while (!entries_.empty()) {
            std::unique_ptr<Base> gone = std::move(entries_.back().object);
            entries_.pop_back();
        }
    }

    bool empty() const { return entries_.empty(); }

  private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T> struct Holder : Base {
        template <class... Args>
        requires std::is_constructible_v<T, Args&&...>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        // An aggregate, where the compiler cannot initialise one from
        // parentheses (clang before 16).
        template <class... Args>
        requires(!std::is_constructible_v<T, Args&&...>) explicit Holder(Args&&... args)
            : value{std::forward<Args>(args)...} {}
        T value;
    };
    struct Entry {
        const std::type_info* type;
        std::unique_ptr<Base> object;
    };
    std::vector<Entry> entries_;
};

} // namespace pc
