#pragma once
#include "pc/machine.h"
#include "pc/memory.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace player {

// The task kernel: a resident service on INT 6Fh with a millisecond clock, a
// sleep and an exit call, and up to 16 background tasks run from the timer
// tick. Programs share one resident kernel; one that finds none installs the
// copy built into it and removes it again when it leaves.
//
// Calls go through INT 6Fh with the arguments pushed as words, first
// argument first (a far pointer or 32-bit value high word first), then the
// function number; the result, where there is one, is in AX.

constexpr uint8_t TASK_INT = 0x6F;

constexpr uint16_t TASK_FN_SLEEP = 0x00;
constexpr uint16_t TASK_FN_CREATE = 0x01;
constexpr uint16_t TASK_FN_EXIT = 0x02;
constexpr uint16_t TASK_FN_INFO = 0x03;
constexpr uint16_t TASK_FN_REGISTER = 0xF0;
constexpr uint16_t TASK_FN_DEREGISTER = 0xF1;
constexpr uint16_t TASK_FN_DOS_CALL = 0xF2;
constexpr uint16_t TASK_FN_ONLY_CLIENT = 0xF3;

constexpr uint16_t TASK_ERR_NO_SLOT = 164;
constexpr uint16_t TASK_ERR_NO_CLIENT = 498;
constexpr uint16_t TASK_ERR_STILL_REGISTERED = 499;

constexpr int TASK_SLOTS = 16;
// What the clock gains at each BIOS tick.
constexpr uint32_t TASK_TICK_MS = 55;
// The clock's offset in the information area.
constexpr uint16_t TASK_CLOCK_OFFSET = 4;

// Bytes 2 and 3 of a resident kernel's INT 6Fh handler (after a short jump
// over them).
bool task_kernel_resident(pc::Machine& m);

class TaskKernel;

// One program as a client of the kernel.
struct TaskClient {
    pc::FarPtr saved_vector;            // INT 6Fh as found when this program installed the kernel
    bool installed = false;             // this program's built-in kernel is on INT 6Fh
    uint8_t count = 0;                  // registrations
    uint8_t status = 0;                 // answer of function F3h
    std::shared_ptr<TaskKernel> kernel; // the built-in kernel while this program has it
    // Eight bytes of the program's memory where the kernel stores what it
    // hands back through far pointers (the information segment, a task
    // number). The program's PSP has room at 5Ch.
    pc::FarPtr scratch{pc::map::kPspSeg, 0x5C};

    TaskClient();
    ~TaskClient();
    TaskClient(const TaskClient&) = delete;
    TaskClient& operator=(const TaskClient&) = delete;
};

// One INT 6Fh call; returns AX.
uint16_t task_call(pc::Machine& m, uint16_t function, std::initializer_list<uint16_t> args = {});

// 0 or the kernel's error.
uint16_t task_register(pc::Machine& m, TaskClient& c);
// 0, or 499 while the program stays registered.
uint16_t task_unregister(pc::Machine& m, TaskClient& c);
// Without a registration it returns at once.
void task_sleep(pc::Machine& m, TaskClient& c, uint32_t ms);
[[noreturn]] void task_exit(pc::Machine& m, TaskClient& c, uint16_t code);
// The information area (offset 0), or a null pointer without a registration.
pc::FarPtr task_info_area(pc::Machine& m, TaskClient& c);

// The player's own client, one each run.
TaskClient& task_player(pc::Machine& m);
uint16_t task_register(pc::Machine& m);
uint16_t task_unregister(pc::Machine& m);
void task_sleep(pc::Machine& m, uint32_t ms);
[[noreturn]] void task_exit(pc::Machine& m, uint16_t code);

} // namespace player
