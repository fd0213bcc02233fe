// Time to fill the signal kernels' curve tables, which every process using
// the engine pays once at start (QVSig::InitTables): a sinc table of each
// half-width and the fade curve, each built afresh in the row: a row's time
// is one build, allocation and release included.
// Run: bench_audio_TablesBench [--benchmark_filter=...]

#include "audio/signal/QVSigTables.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SincardTable(benchmark::State& state)
{
    int const halfWidth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QVSig::TableSincard<double> const table(QVSig::kSincardSteps, halfWidth);
        if (!table.Init())
            state.SkipWithError("no memory");
        benchmark::DoNotOptimize(table.Data());
    }
}
BENCHMARK(BM_SincardTable)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_SinbranchTable(benchmark::State& state)
{
    for (auto _ : state) {
        QVSig::TableSinbranch<double> const table(QVSig::kSinbranchSteps);
        if (!table.Init())
            state.SkipWithError("no memory");
        benchmark::DoNotOptimize(table.Data());
    }
}
BENCHMARK(BM_SinbranchTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
