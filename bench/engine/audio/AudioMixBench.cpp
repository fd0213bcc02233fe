// The real-time mix of one document through its audio source, beside a
// plain summing loop, on a 48 kHz stereo device with blocks of 512 frames.
// Scenes are sequences x single players per sequence x tracks per sequence;
// every player plays every track of its sequence (a player-track), each
// track one zone of a 10 s stereo sound of 32-bit floats: resampled 0, a
// 48 kHz sound at speed 1 (exact copies); 1, a 44.1 kHz sound at speed 1; 2,
// a 48 kHz sound at speed 0.9 (both resampled); 3, a 48 kHz sound of 16-bit
// integers at speed 1 (exact copies, converted as they are read).
//
// Rows (time per device block):
//   mix/<s>/<p>/<t>/<resampled>   QVAudioSource::GetNextAudioBlock; counters:
//       rtf            block duration / block time (real-time factor)
//       ptracks_per_s  player-tracks mixed per second of one core
//       p99_us, max_us block time percentiles over the run
//   sum/<n>   reference: a plain loop adding n stereo blocks of 512 frames
//             into one, sample by sample (ptracks_per_s comparable).
// After the run: for each exact scene (resampled 0 and 3) its CPU time over the summing loop of
// as many player-tracks, and for each scene its CPU time over the block's
// duration (the share of the block budget one core spends).
// Run: bench_engine_AudioMixBench [--benchmark_filter=...]

#include "bench/engine/support/EngineBenchFixtures.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "foundation/system/AKIdlingCenter.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned int kChannels = 2;
constexpr unsigned long long kBlockFrames = 512;
constexpr double kRate = 48000.0;

void MixScene(benchmark::State& state)
{
    StartEngineForBench();
    auto const sequences = static_cast<unsigned int>(state.range(0));
    auto const players = static_cast<unsigned int>(state.range(1));
    auto const tracks = static_cast<unsigned int>(state.range(2));
    int const mode = static_cast<int>(state.range(3));
    double const speed = mode == 2 ? 0.9 : 1.0;
    QVProvider* const sound = EngineBenchSound(mode == 1 ? 44100 : 48000, mode == 3, 0.01);
    if (sound == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    auto* const document = new QVDocument(0, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
    document->OnDocumentNew(AKString("Bench"), 0, false);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    std::vector<QVObjectPlayable*> all;
    for (unsigned int s = 0; s < sequences; ++s) {
        QVObjectTrackArray list;
        for (unsigned int t = 0; t < tracks; ++t) {
            list.Push(NewOneZoneBenchTrack(sound));
        }
        QVObjectSequence* sequence = nullptr;
        handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Seq"), &list);
        for (unsigned int p = 0; p < players; ++p) {
            QVObjectPlayable* player = nullptr;
            handler->DoEasyNewCursor(&player, AKString(), 0, 0.5 + 0.1 * p, sequence, kAKLinkModeLastChildren);
            if (player != nullptr)
                all.push_back(player);
        }
    }
    document->SynchronizeAllAndNotifyGandlerListeners();
    for (QVObjectPlayable* player : all) {
        player->SetUserLoop(1);
        player->SetUserSpeed(speed);
        player->SetUserPlay(1);
    }
    QVAudioInfo info;
    info.Setup(kChannels, kBlockFrames, kRate);
    auto* const source = static_cast<QVAudioSource*>(document->GetAudioSource());
    source->PrepareAudioResources(info);
    AKIdlingCenter::sShared.DoGlobalIdling();
    source->GetNextAudioBlock(0);

    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(source->GetNextAudioBlock(0));
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double total = 0.0;
    for (double t : times)
        total += t;
    double const mean = times.empty() ? 0.0 : total / times.size();
    double const blockSeconds = kBlockFrames / kRate;
    state.counters["rtf"] = mean > 0.0 ? blockSeconds / mean : 0.0;
    state.counters["ptracks_per_s"] = benchmark::Counter(static_cast<double>(sequences * players * tracks),
                                                         benchmark::Counter::kIsIterationInvariantRate);
    SetBlockTimeCounters(state, std::move(times));
    state.counters["load"] = mean / blockSeconds;
    document->Delete();
    AKIdlingCenter::sShared.DoGlobalIdling();
}

void SumLoop(benchmark::State& state)
{
    auto const n = static_cast<unsigned int>(state.range(0));
    std::vector<std::vector<double>> inputs(n * kChannels, std::vector<double>(kBlockFrames, 0.001));
    std::vector<std::vector<double>> mix(kChannels, std::vector<double>(kBlockFrames));
    for (auto _ : state) {
        for (auto& channel : mix)
            std::fill(channel.begin(), channel.end(), 0.0);
        for (unsigned int i = 0; i < n; ++i)
            for (unsigned int c = 0; c < kChannels; ++c) {
                double* const out = mix[c].data();
                double const* const in = inputs[i * kChannels + c].data();
                for (unsigned long long f = 0; f < kBlockFrames; ++f)
                    out[f] += in[f];
            }
        benchmark::DoNotOptimize(mix.data());
        benchmark::ClobberMemory();
    }
    state.counters["ptracks_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints the usual table, then the ratios of the header.
class RatioReporter : public BenchRowTimesReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nscene CPU time / summing loop CPU time, and CPU time / block duration:\n");
        for (Row const& row : Rows()) {
            unsigned int s = 0, p = 0, t = 0, mode = 0;
            if (std::sscanf(row.name.c_str(), "MixScene/seq:%u/players:%u/tracks:%u/resampled:%u", &s, &p, &t, &mode) !=
                4)
                continue;
            std::printf("  %-50s %5u player-tracks  budget %.4f", row.name.c_str(), s * p * t,
                        row.seconds / (kBlockFrames / kRate));
            Row const* const sum = Find("SumLoop/" + std::to_string(s * p * t));
            if ((mode == 0 || mode == 3) && sum != nullptr && sum->seconds > 0.0)
                std::printf("  x_sum %.2f", row.seconds / sum->seconds);
            std::printf("\n");
        }
    }
};

}  // namespace

BENCHMARK(MixScene)
    ->ArgNames({"seq", "players", "tracks", "resampled"})
    ->Args({1, 1, 1, 0})
    ->Args({1, 4, 8, 0})
    ->Args({4, 8, 16, 0})
    ->Args({8, 16, 16, 0})
    ->Args({1, 1, 1, 1})
    ->Args({1, 4, 8, 1})
    ->Args({4, 8, 16, 1})
    ->Args({8, 16, 16, 1})
    ->Args({1, 4, 8, 2})
    ->Args({4, 8, 16, 2})
    ->Args({1, 4, 8, 3})
    ->Args({4, 8, 16, 3})
    ->Args({8, 16, 16, 3})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SumLoop)->Arg(1)->Arg(32)->Arg(512)->Arg(2048)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
