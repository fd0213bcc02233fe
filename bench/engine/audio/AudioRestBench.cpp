// What a document's block costs for what plays in it, whatever its size:
// documents of sequences (one track of one 48 kHz stereo sound and one
// single player each) on a 48 kHz stereo device with blocks of 64 frames,
// k of the players playing, the others stopped.
//
// Rows (time per device block, QVAudioSource::PullAudioBlock):
//   block/<sequences>/<playing>    counters: p99_us, max_us, visits (the
//                                  sequences the last block visited)
// After the run: 3,000 stopped sequences over 1 stopped sequence (with the
// allowance of 2x + 5 us), and 50 playing among 3,000 over 50 among 50.
// Run: bench_engine_AudioRestBench [--benchmark_filter=...]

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
constexpr unsigned long long kBlockFrames = 64;
constexpr double kRate = 48000.0;

void Block(benchmark::State& state)
{
    StartEngineForBench();
    auto const sequences = static_cast<unsigned int>(state.range(0));
    auto const playing = static_cast<unsigned int>(state.range(1));
    QVProvider* const sound = EngineBenchSound(static_cast<int>(kRate), false, 0.001);
    if (sound == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    auto* const document = new QVDocument(0, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
    document->OnDocumentNew(AKString("Bench"), 0, false);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    std::vector<QVObjectPlayable*> players;
    for (unsigned int s = 0; s < sequences; ++s) {
        QVObjectTrack* track = NewOneZoneBenchTrack(sound);
        QVObjectSequence* sequence = nullptr;
        handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Seq"), &track);
        QVObjectPlayable* player = nullptr;
        handler->DoEasyNewCursor(&player, AKString(), 0, 0.5, sequence, kAKLinkModeLastChildren);
        if (player != nullptr)
            players.push_back(player);
    }
    document->SynchronizeAllAndNotifyGandlerListeners();
    // The playing ones spread over the document.
    for (unsigned int k = 0; k < playing && !players.empty(); ++k) {
        QVObjectPlayable* const player = players[(static_cast<unsigned long long>(k) * players.size()) / playing];
        player->SetUserLoop(1);
        player->SetUserPlay(1);
    }
    QVAudioInfo info;
    info.Setup(kChannels, kBlockFrames, kRate);
    auto* const source = static_cast<QVAudioSource*>(document->GetAudioSource());
    source->PrepareAudioResources(info);
    AKIdlingCenter::sShared.DoGlobalIdling();
    for (int i = 0; i < 4; ++i)
        source->PullAudioBlockWith(0, [](QXSampleBuffer<double>&, QVAudioInfo const&) {});

    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        source->PullAudioBlockWith(0, [](QXSampleBuffer<double>& block, QVAudioInfo const&) {
            benchmark::DoNotOptimize(block.SamplePtrConst(0, 0));
        });
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetBlockTimeCounters(state, std::move(times));
    state.counters["visits"] = source->GetCallback().GetLastBlockSequenceVisits();
    document->Delete();
    AKIdlingCenter::sShared.DoGlobalIdling();
}

// Prints the usual table, then the ratios of the header.
class RatioReporter : public BenchRowTimesReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        Compare("block/seq:3000/playing:0", "block/seq:1/playing:0", "3,000 stopped / 1 stopped");
        Compare("block/seq:3000/playing:50", "block/seq:50/playing:50", "50 playing among 3,000 / among 50");
    }

private:
    void Compare(std::string const& a, std::string const& b, char const* label) const
    {
        Row const* const x = Find(a);
        Row const* const y = Find(b);
        if (x == nullptr || y == nullptr || !(y->seconds > 0.0))
            return;
        std::printf("  %-36s %.2fx  (%.2f us against %.2f us; 2x + 5 us = %.2f us)\n", label, x->seconds / y->seconds,
                    x->seconds * 1e6, y->seconds * 1e6, 2.0 * y->seconds * 1e6 + 5.0);
    }
};

}  // namespace

BENCHMARK(Block)
    ->Name("block")
    ->ArgNames({"seq", "playing"})
    ->Args({1, 0})
    ->Args({500, 0})
    ->Args({3000, 0})
    ->Args({50, 50})
    ->Args({3000, 50})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
