// A machine switched on anew against one reset (which builds a new set of
// devices on the machine's own storage), and the key prompt run on each:
// what a whole-program fuzzer or a batch of runs pays per run.
#include "host/headless/headless_host.h"
#include "keyprompt/waehle.h"
#include "pc/machine.h"
#include "pc/memory.h"

#include <benchmark/benchmark.h>

namespace {

pc::MachineConfig config() {
    pc::MachineConfig cfg;
    cfg.start_ticks = 0;
    cfg.args = {"JN"};
    return cfg;
}

void BM_NewMachine(benchmark::State& state) {
    host::HeadlessHost host;
    for (auto _ : state) {
        pc::Machine m(host, config());
        benchmark::DoNotOptimize(m.mem.at(uint32_t(0)));
    }
}
BENCHMARK(BM_NewMachine);

void BM_ResetMachine(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine m(host, config());
    for (auto _ : state) {
        m.reset(config());
        benchmark::DoNotOptimize(m.mem.at(uint32_t(0)));
    }
}
BENCHMARK(BM_ResetMachine);

void BM_PromptOnNewMachine(benchmark::State& state) {
    for (auto _ : state) {
        host::HeadlessHost host({{host::ScriptKey::Kind::Word, 'n', {}}});
        pc::Machine m(host, config());
        benchmark::DoNotOptimize(m.run(waehle_main));
    }
}
BENCHMARK(BM_PromptOnNewMachine);

void BM_PromptOnResetMachine(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine m(host, config());
    for (auto _ : state) {
        m.reset(config());
        host.add_keys({{host::ScriptKey::Kind::Word, 'n', {}}});
        benchmark::DoNotOptimize(m.run(waehle_main));
    }
}
BENCHMARK(BM_PromptOnResetMachine);

} // namespace

BENCHMARK_MAIN();
