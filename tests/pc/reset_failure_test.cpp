// A reset that fails part way, at each allocation it makes in turn: the
// machine can still be destroyed, each device once, and reset again.
#include "pc/machine.h"
#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {
// Allocations left before the next one fails; negative: none fails.
thread_local long allocations_until_failure = -1;

struct FailingAllocation {
    explicit FailingAllocation(long after) { allocations_until_failure = after; }
    ~FailingAllocation() { allocations_until_failure = -1; }
};
} // namespace

void* operator new(std::size_t size) {
    if (allocations_until_failure == 0) {
        allocations_until_failure = -1;
        throw std::bad_alloc();
    }
    if (allocations_until_failure > 0) --allocations_until_failure;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(ResetFailure, AMachineWhoseResetThrowsIsDestroyedOnceAndCanBeResetAgain) {
    int failures = 0;
    for (long after = 0;; ++after) {
        FakeHost host;
        pc::Machine m(host, test_config());
        m.run([](pc::Machine& m) { m.dos.allocate(100); });
        bool failed = false;
        try {
            FailingAllocation fail(after);
            m.reset(test_config());
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        if (!failed) break;
        ++failures;
        EXPECT_THROW(m.run([](pc::Machine&) {}), std::logic_error)
            << "a machine without its devices runs nothing";
        if (after % 2) continue; // destroyed as it stands
        m.reset(test_config());
        EXPECT_EQ(m.run([](pc::Machine& m) { m.dos.terminate(7); }), 7)
            << "a reset after the failed one switches the machine on again";
    }
    EXPECT_GT(failures, 3) << "the reset allocates as it builds its devices";
}

} // namespace
