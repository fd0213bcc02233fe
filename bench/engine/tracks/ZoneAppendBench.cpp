// Appending zones to one track, one edit per zone, as a person building a
// long track does: each edit inserts a zone at the end of the track and
// publishes the whole list to the audio side.
//
// Rows:
//   append/<n>   one run of n appends to an empty track; counters:
//       us_at_1000, us_at_6500, us_at_12000   mean time of one append over
//                    the 100 appends ending at that zone count (when reached)
//       ratio_12000_1000   us_at_12000 / us_at_1000 (the growth of an edit)
// Run: bench_engine_ZoneAppendBench [--benchmark_filter=...]

#include "engine/environment/QVLibEnv.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

struct Engine {
    Engine() { QVLibEnv::Initialize(false); }
    ~Engine() { QVLibEnv::Terminate(); }
};

Engine& SharedEngine()
{
    static Engine sEngine;
    return sEngine;
}

// Mean seconds of the 100 appends ending at count (0 when not reached).
double MeanEndingAt(std::vector<double> const& times, unsigned int count)
{
    if (count > times.size() || count < 100)
        return 0.0;
    double total = 0.0;
    for (unsigned int i = count - 100; i < count; ++i)
        total += times[i];
    return total / 100.0;
}

void Append(benchmark::State& state)
{
    SharedEngine();
    auto const count = static_cast<unsigned int>(state.range(0));
    std::vector<double> sums(count, 0.0);
    unsigned int runs = 0;
    for (auto _ : state) {
        QVObjectTrack* const track = AKNew<QVObjectTrack>("%s", "");
        for (unsigned int i = 0; i < count; ++i) {
            QVTrackZone const zone = QVTrackZone::Make(static_cast<QVProviderID>(1 + i % 5), 0.0, 0.25);
            double const end = track->GetTrackZones().GetEndTime();
            auto const start = std::chrono::steady_clock::now();
            bool const done = track->DoTrackPartInsert(zone, end, 1);
            sums[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(done);
        }
        AKClass::DeleteObject(track);
        ++runs;
    }
    for (double& sum : sums)
        sum /= runs > 0 ? runs : 1;
    double const at1000 = MeanEndingAt(sums, 1000);
    double const at12000 = MeanEndingAt(sums, 12000);
    state.counters["us_at_1000"] = at1000 * 1e6;
    state.counters["us_at_6500"] = MeanEndingAt(sums, 6500) * 1e6;
    state.counters["us_at_12000"] = at12000 * 1e6;
    state.counters["ratio_12000_1000"] = at1000 > 0.0 ? at12000 / at1000 : 0.0;
}

}  // namespace

BENCHMARK(Append)->Name("append")->Arg(12000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
