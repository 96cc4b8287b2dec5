/*
 * Drives the player's task kernel on an emulated PC and judges it by timer ticks, return codes,
 * interrupt vectors and free DOS memory. Registration brings the kernel up, sleeps and tasks then
 * run from the timer tick, and the last unregistration must leave the vectors as they were. The
 * fixture therefore takes its snapshots before anything registers. Tasks are host callbacks
 * entered through a far pointer, and they record the ticks at which they run. Expected times are
 * exact, because a sleep ends on a tick.
 */
#include "player/services/crit.h"
#include "player/services/task.h"
#include "tests/player/rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace player;

// The order of the members matters: the vectors are captured before any registration, and
// `free_before` is measured after `out` has taken its paragraph. A later comparison with
// `free_before` therefore shows only what the kernel kept.
struct Kernel : Rig {
    std::array<pc::FarPtr, 256> before = m.vectors.snapshot();
    pc::FarPtr out{m.dos.allocate(1).value, 0}; // words the kernel writes back
    uint16_t free_before = m.dos_memory.largest_free();

    bool vectors_as_before() {
        auto now = m.vectors.snapshot();
        return now[0x1C] == before[0x1C] && now[0x6F] == before[0x6F] && now[0x24] == before[0x24];
    }
    // The kernel's millisecond clock is the 32-bit value at offset 4 of the information area. It
    // needs a registered player client, since without one the area's pointer is null.
    uint32_t clock() { return m.mem.read32(task_info_area(m, task_player(m)) + 4); }
    // Counts the ticks that pass during one sleep, for the player's own client unless another is
    // given.
    uint64_t ticks_of_sleep(uint32_t ms, TaskClient* client = nullptr) {
        TaskClient& c = client ? *client : task_player(m);
        uint64_t t0 = m.ticks();
        task_sleep(m, c, ms);
        return m.ticks() - t0;
    }
    // Raises the kernel's interrupt directly, since DS must be set as well as the stack words. The
    // far pointers go in segment first and the function number last. AX returns the error code,
    // while the new task's number is written to `out`.
    uint16_t create(pc::FarPtr entry) {
        pc::FarPtr stack{0x5000, 0x0400};
        m.safe_point(); // as the program's calls before it would have made
        pc::IntCall c;
        c.r.ds = 0x2345;
        c.stack = {entry.seg, entry.off, out.seg, out.off, stack.seg, stack.off, TASK_FN_CREATE};
        m.vectors.raise(TASK_INT, c);
        return c.r.ax;
    }
    uint16_t task_number() { return m.mem.read16(out); }
};

TEST(TaskKernel, SleepLastsWholeTicks) {
    struct Case {
        uint32_t ms;
        uint64_t ticks;
    };
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    // A sleep lasts ms / 55 + 1 ticks, rounded down before the 1 is added: 54 gives 0 + 1 = 1, 55
    // gives 1 + 1 = 2, and 1000 gives 18 + 1 = 19. Even a sleep of 0 waits for the next tick.
    for (Case c : {Case{0, 1}, {54, 1}, {55, 2}, {109, 2}, {110, 3}, {300, 6}, {1000, 19}}) {
        uint32_t clock0 = k.clock();
        EXPECT_EQ(k.ticks_of_sleep(c.ms), c.ticks) << c.ms << " ms";
        EXPECT_EQ(k.clock() - clock0, 55 * c.ticks);
    }
    ASSERT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, WithoutRegistrationNothingWaits) {
    Kernel k;
    // With no client registered the sleep returns at once instead of waiting for a tick that no
    // kernel would count.
    EXPECT_EQ(k.ticks_of_sleep(1000), 0u);
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(task_info_area(k.m, task_player(k.m)).is_null());
    EXPECT_FALSE(task_kernel_resident(k.m));
}

TEST(TaskKernel, InstalledOnFirstRegistrationAndRemovedByTheLast) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    EXPECT_TRUE(task_kernel_resident(k.m));
    pc::FarPtr entry = k.m.vectors.get(TASK_INT);
    EXPECT_EQ(k.m.mem.read8(entry), 0xEB);
    EXPECT_EQ(k.m.mem.read8(entry + 1), 0x02);
    EXPECT_NE(k.m.vectors.get(0x1C), k.before[0x1C]);
    // The old handler must stay callable although its vector now points elsewhere.
    EXPECT_TRUE(k.m.vectors.has_handler(k.before[0x1C])) << "BIOS tick handler kept";

    ASSERT_EQ(task_register(k.m), 0);
    EXPECT_EQ(task_player(k.m).count, 2);
    // One client may register more than once, and each call needs its own unregistration. This one
    // lowers the count from 2 to 1 and reports that the client is still registered, so the kernel
    // stays.
    EXPECT_EQ(task_unregister(k.m), TASK_ERR_STILL_REGISTERED);
    EXPECT_TRUE(task_kernel_resident(k.m));
    EXPECT_EQ(k.ticks_of_sleep(55), 2u) << "the clock still runs";
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(k.vectors_as_before());
    EXPECT_FALSE(k.m.vectors.has_handler(entry));
    EXPECT_EQ(k.m.dos_memory.largest_free(), k.free_before) << "information area given back";
    // Unregistering once more than needed is no error and returns 0.
    EXPECT_EQ(task_unregister(k.m), 0);
}

TEST(TaskKernel, TheBuiltInKernelNeedsNoDosMemory) {
    Kernel k;
    // Takes the largest free block, and the next line confirms that nothing remains, so a
    // registration that needed DOS memory would have to fail here.
    ASSERT_TRUE(k.m.dos.allocate(k.m.dos_memory.largest_free()).ok);
    ASSERT_EQ(k.m.dos_memory.largest_free(), 0);
    ASSERT_EQ(task_register(k.m), 0);
    EXPECT_EQ(k.ticks_of_sleep(300), 6u);
    EXPECT_EQ(k.clock(), 6u * 55);
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, ClockStartsAtZeroWithEachFirstRegistration) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    k.ticks_of_sleep(200);
    // 200 ms is 200 / 55 + 1 = 4 ticks, so the clock reads 220.
    EXPECT_EQ(k.clock(), 4u * 55);
    pc::FarPtr info = task_info_area(k.m, task_player(k.m));
    EXPECT_EQ(info.off, 0);
    EXPECT_EQ(k.m.mem.read32(info), 0u);
    task_unregister(k.m);
    ASSERT_EQ(task_register(k.m), 0);
    EXPECT_EQ(k.clock(), 0u);
    task_unregister(k.m);
}

TEST(TaskKernel, FunctionTableAnswers) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    uint32_t clock0 = k.clock();
    // Function numbers the kernel doesn't act on answer 0 and leave the clock alone.
    for (uint16_t fn : {0x04, 0x42, 0xEF, 0xF4, 0xFFFF}) EXPECT_EQ(task_call(k.m, fn), 0) << fn;
    EXPECT_EQ(k.clock(), clock0);

    // Filled with a marker first, so that the offset word of 0 is seen to have been written.
    k.m.mem.write16(k.out, 0xAAAA);
    k.m.mem.write16(k.out + 2, 0xAAAA);
    task_call(k.m, TASK_FN_INFO, {k.out.seg, k.out.off, k.out.seg, uint16_t(k.out.off + 2)});
    EXPECT_EQ(k.m.mem.read16(k.out), task_info_area(k.m, task_player(k.m)).seg);
    EXPECT_EQ(k.m.mem.read16(k.out + 2), 0);

    EXPECT_EQ(task_call(k.m, TASK_FN_ONLY_CLIENT, {k.out.seg, k.out.off}), 0);
    EXPECT_EQ(k.m.mem.read8(k.out), 1);
    // This registration goes to the kernel alone, past the client's own count. The kernel now has
    // two, so the flag byte turns from 1 to 0.
    EXPECT_EQ(task_call(k.m, TASK_FN_REGISTER), 0);
    task_call(k.m, TASK_FN_ONLY_CLIENT, {k.out.seg, k.out.off});
    EXPECT_EQ(k.m.mem.read8(k.out), 0);

    EXPECT_EQ(task_call(k.m, TASK_FN_DEREGISTER), 0);
    // The second call removes the registration that task_register made, which leaves the kernel
    // without clients; a third is refused.
    EXPECT_EQ(task_call(k.m, TASK_FN_DEREGISTER), 0);
    EXPECT_EQ(k.m.vectors.get(0x1C), k.before[0x1C]) << "the last deregistration unhooks the tick";
    EXPECT_EQ(task_call(k.m, TASK_FN_DEREGISTER), TASK_ERR_NO_CLIENT);

    task_call(k.m, TASK_FN_DOS_CALL, {1});
    EXPECT_EQ(k.m.vectors.get(0x24), k.before[0x24]) << "no effect outside a task";

    // The client's record still holds a registration that the kernel has already dropped, yet
    // unregistering must succeed and put the vectors back.
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, ASecondProgramSharesTheResidentKernel) {
    Kernel k;
    TaskClient other;
    ASSERT_EQ(task_register(k.m), 0);
    pc::FarPtr entry = k.m.vectors.get(TASK_INT);
    ASSERT_EQ(task_register(k.m, other), 0);
    // A client that finds a kernel in place joins it, and `installed` stays false to record that
    // it didn't bring the kernel up.
    EXPECT_FALSE(other.installed);
    EXPECT_EQ(k.m.vectors.get(TASK_INT), entry);
    EXPECT_EQ(task_info_area(k.m, other), task_info_area(k.m, task_player(k.m)));
    EXPECT_EQ(k.ticks_of_sleep(110, &other), 3u);

    EXPECT_EQ(task_unregister(k.m, other), 0);
    EXPECT_EQ(k.m.vectors.get(TASK_INT), entry);
    EXPECT_EQ(k.ticks_of_sleep(0), 1u);
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, AKernelWhoseProgramLeftStaysUntilTheLastClient) {
    Kernel k;
    TaskClient other;
    ASSERT_EQ(task_register(k.m), 0);
    ASSERT_EQ(task_register(k.m, other), 0);
    // This client installed the kernel and has no registrations left, so it gets 0 rather than the
    // still-registered code. Removal then falls to `other`, which never installed it.
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(task_kernel_resident(k.m));
    EXPECT_EQ(k.ticks_of_sleep(55, &other), 2u);
    EXPECT_EQ(task_unregister(k.m, other), 0);
    EXPECT_TRUE(k.vectors_as_before());
    EXPECT_EQ(k.m.dos_memory.largest_free(), k.free_before);
}

TEST(TaskKernel, AKernelLeftResidentBelongsToItsMachineUntilReset) {
    Kernel k;
    TaskClient stays; // a program that stays in memory
    k.m.run([&](pc::Machine& m) {
        ASSERT_EQ(task_register(m), 0);
        ASSERT_EQ(task_register(m, stays), 0);
        EXPECT_EQ(task_unregister(m), 0);
    });
    ASSERT_TRUE(task_kernel_resident(k.m)) << "the client that stays keeps it";
    // A second machine shows that residency is kept per machine and not shared by the process.
    Rig elsewhere;
    EXPECT_FALSE(task_kernel_resident(elsewhere.m));

    k.m.run([&](pc::Machine& m) {
        ASSERT_EQ(task_register(m), 0);
        EXPECT_FALSE(task_player(m).installed) << "the next program uses the resident one";
        EXPECT_EQ(k.ticks_of_sleep(55), 2u);
        EXPECT_EQ(task_unregister(m), 0);
    });
    EXPECT_TRUE(task_kernel_resident(k.m));

    // A reset drops the resident kernel even though `stays` never unregistered, and the vectors
    // then equal those of a fresh machine.
    k.m.reset(Rig::config());
    EXPECT_FALSE(task_kernel_resident(k.m));
    EXPECT_TRUE(k.m.vectors.snapshot() == elsewhere.m.vectors.snapshot());
}

TEST(TaskKernel, TasksRunFromTheTickUntilTheySleep) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    std::vector<uint64_t> runs;
    std::vector<uint16_t> ds;
    pc::FarPtr entry = k.m.vectors.add_handler([&](pc::IntCall& c) {
        // Recorded outside the loop, so the single entry expected below proves that each wake
        // resumes the task after its sleep call and doesn't enter it anew.
        ds.push_back(c.r.ds);
        for (;;) {
            runs.push_back(k.m.ticks());
            task_call(k.m, TASK_FN_SLEEP, {0, 110});
        }
    });
    ASSERT_EQ(k.create(entry), 0);
    EXPECT_EQ(k.task_number(), 0);
    EXPECT_TRUE(runs.empty()) << "a new task starts at the next tick";
    uint64_t t0 = k.m.ticks();
    k.ticks_of_sleep(9 * 55);
    // The task first runs one tick after its creation, and its 110 ms sleep takes 3 ticks, hence
    // steps of 3. The program's own 495 ms sleep takes 10 ticks and so just covers the run at t0 +
    // 10.
    EXPECT_EQ(runs, (std::vector<uint64_t>{t0 + 1, t0 + 4, t0 + 7, t0 + 10}));
    EXPECT_EQ(ds, std::vector<uint16_t>{0x2345});
    EXPECT_EQ(task_unregister(k.m), 0) << "takes the sleeping task with it";
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, SlotsAreFreedByExitAndKeptByAReturn) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    int ran = 0;
    pc::FarPtr returns = k.m.vectors.add_handler([&](pc::IntCall&) { ++ran; });
    pc::FarPtr exits = k.m.vectors.add_handler([&](pc::IntCall&) {
        ++ran;
        task_call(k.m, TASK_FN_EXIT, {0, 3});
        ADD_FAILURE() << "function 2 returned inside a task";
    });
    ASSERT_EQ(k.create(returns), 0);
    ASSERT_EQ(k.create(exits), 0);
    EXPECT_EQ(k.task_number(), 1);
    // One tick is enough to run both tasks. The first returns and keeps slot 0, the second exits
    // and frees slot 1.
    k.ticks_of_sleep(0);
    EXPECT_EQ(ran, 2);
    ASSERT_EQ(k.create(exits), 0);
    EXPECT_EQ(k.task_number(), 1) << "the slot of the task that exited";
    // No tick may pass while the slots fill up: the task waiting in slot 1 would run, exit and
    // free its slot, and the numbers would no longer rise in order.
    for (int n = 2; n < TASK_SLOTS; ++n) {
        ASSERT_EQ(k.create(returns), 0);
        EXPECT_EQ(k.task_number(), n);
    }
    k.m.mem.write16(k.out, 0xBEEF);
    EXPECT_EQ(k.create(returns), TASK_ERR_NO_SLOT);
    // A refused creation leaves the caller's task number word untouched.
    EXPECT_EQ(k.m.mem.read16(k.out), 0xBEEF);
    EXPECT_EQ(task_unregister(k.m), 0);
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, TicksDuringATaskOnlyCount) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    std::vector<uint64_t> runs;
    pc::FarPtr busy = k.m.vectors.add_handler([&](pc::IntCall&) {
        for (;;) {
            runs.push_back(k.m.ticks());
            // Busy for three ticks: they come in, count, and run no task.
            uint64_t until = k.m.ticks() + 3;
            while (k.m.ticks() < until) k.m.idle();
            task_call(k.m, TASK_FN_SLEEP, {0, 0});
        }
    });
    ASSERT_EQ(k.create(busy), 0);
    uint64_t t0 = k.m.ticks();
    uint32_t clock0 = k.clock();
    k.ticks_of_sleep(10 * 55);
    // The third pass starts at t0 + 9 and is busy until t0 + 12, beyond the 11 ticks the program
    // asked to sleep. The clock is therefore compared with the ticks that really passed.
    EXPECT_EQ(k.clock() - clock0, 55 * (k.m.ticks() - t0));
    // Each pass takes 3 busy ticks and a sleep of 0 adds 1, so the passes start 4 ticks apart.
    EXPECT_EQ(runs, (std::vector<uint64_t>{t0 + 1, t0 + 5, t0 + 9}));
    task_unregister(k.m);
}

TEST(TaskKernel, DosCallPreparationSwapsTheCriticalErrorHandlerForThePass) {
    Kernel k;
    ASSERT_EQ(task_register(k.m), 0);
    pc::FarPtr seen;
    pc::FarPtr entry = k.m.vectors.add_handler([&](pc::IntCall&) {
        task_call(k.m, TASK_FN_DOS_CALL, {1});
        seen = k.m.vectors.get(0x24);
        // With the handler swapped, the failing open comes back to the task as error 21.
        auto r = k.m.files.open("A:\\X", 0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.value, 21);
    });
    ASSERT_EQ(k.create(entry), 0);
    k.ticks_of_sleep(0);
    EXPECT_NE(seen, k.before[0x24]);
    EXPECT_EQ(k.m.vectors.get(0x24), k.before[0x24]);
    task_unregister(k.m);
    EXPECT_TRUE(k.vectors_as_before());
}

TEST(TaskKernel, ExitEndsTheProcess) {
    for (bool registered : {false, true}) {
        Kernel k;
        int code = k.m.run([&](pc::Machine& m) {
            if (registered) task_register(m);
            // Only the low byte becomes the exit code: 0x0107 gives 7, with or without a
            // registered client.
            task_exit(m, 0x0107);
        });
        EXPECT_EQ(code, 7);
    }
}

TEST(TaskKernel, AProcessEndInsideATaskReachesTheProgram) {
    Kernel k;
    int code = k.m.run([&](pc::Machine& m) {
        task_register(m);
        pc::FarPtr entry = m.vectors.add_handler([&](pc::IntCall&) { m.dos.terminate(5); });
        k.create(entry);
        try {
            // The task ends the process at the first tick, and this surfaces as an exception out
            // of the program's own sleep.
            task_sleep(m, 1000);
        } catch (...) {
            // The kernel must be unregistered before the exception goes on, or its vectors would
            // stay hooked. Rethrowing lets run() return the exit code 5.
            task_unregister(m);
            throw;
        }
    });
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(k.vectors_as_before());
}

} // namespace
