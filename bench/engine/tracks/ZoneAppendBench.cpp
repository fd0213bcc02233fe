// Appending zones to one track, one edit per zone, as a person building a
// long track does: each edit inserts a zone of a loaded sound at the end of
// the track and publishes the list to the audio side.
//
// Rows:
//   append/<n>   one run of n appends to an empty track; counters:
//       us_at_1000, us_at_6500, us_at_12000   mean processor time of one
//                    append over the 100 appends ending at that zone count
//       ratio_12000_1000   us_at_12000 / us_at_1000 (the growth of an edit)
// Run: bench_engine_ZoneAppendBench [--benchmark_filter=...]

#include "bench/engine/support/EngineBenchFixtures.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace {

// This thread's processor time (s): the machine's other work does not count.
double ThreadSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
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
    StartEngineForBench();
    auto const count = static_cast<unsigned int>(state.range(0));
    // Silence: the zones link to a loaded sound as a person's zones do.
    QVProvider* const sound = EngineBenchSound(48000, false, 0.0);
    if (sound == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    std::vector<double> sums(count, 0.0);
    unsigned int runs = 0;
    for (auto _ : state) {
        QVObjectTrack* const track = AKNew<QVObjectTrack>("%s", "");
        for (unsigned int i = 0; i < count; ++i) {
            QVTrackZone zone = QVTrackZone::Make(sound->GetID(), 0.05 * (i % 5), 0.25);
            zone.SetProvider(sound);
            double const end = track->GetTrackZones().GetEndTime();
            double const start = ThreadSeconds();
            bool const done = track->DoTrackPartInsert(zone, end, 1);
            sums[i] += ThreadSeconds() - start;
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
