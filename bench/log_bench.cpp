// Cost of a log call that the filter drops: the common case on hot paths.
#include <benchmark/benchmark.h>

#include "common/log.hpp"

static void BM_FilteredLogLine(benchmark::State& state) {
    ov::log::set_filter(ov::log::Filter::parse("warn"));
    auto& lg = ov::log::get("ov_client::bench");
    int i = 0;
    for (auto _ : state) {
        lg.debug("bench: i={}", i++);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FilteredLogLine);

BENCHMARK_MAIN();
