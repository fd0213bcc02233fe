// What the block's own look at the files of mapped sounds costs: the mix of
// one scene with the look and without it, on the same sounds. Compared
// (checked:1: the sounds as they are loaded, their leases set aside), every read of a mapped sound compares the
// file's header bytes with the ones it was read with once it has read (a
// resampled read once after all its runs), and a player's block that takes
// its first frames from the kept overlap tail compares, after its read, two
// frames of the sound with the bytes they held when the tail was read.
// Leased (checked:2: the sounds as they are loaded, where the system leases
// their files), the look is the sounds' guard words (QVProviderLeases) in
// place of those compares; the row says which share of the sounds is leased
// ("leased"). Without it (checked:0), the sounds' kept headers
// are taken away, as for decoded sounds (whose samples never change): the
// mix then reads as it did before the look existed. The lines the look asks
// for ahead (a kept tail's frames, a few tracks ahead) are asked for only with
// it; the header's are not asked for ahead (loaded after the read, they cost
// the block less than a fetch just before it); the samples a block reads,
// its tail's frames among them (a resampled read's too), are asked for ahead
// in both rows. The kept runs of the header lie in lines of the sound that
// both rows load.
//
// Scene: 8 sequences x 4 single players x 4 tracks (128 player-tracks), each
// track one zone over its own 10 s stereo sound mapped for it alone, at a
// 48 kHz device with blocks of 512 frames. Kinds: 0, 32-bit floats at
// 48 kHz (exact copies); 1, 16-bit integers at 48 kHz (exact copies); 2,
// 32-bit floats at 44.1 kHz (resampled).
//
// After the run: each kind's CPU time with the look, compared and leased,
// over its time without (the median of the repetitions when there are some).
// Run: taskset -c N bench_engine_WrittenOverCheckBench --benchmark_repetitions=5
// On a busy machine, ORVEL_BENCH_ALTERNATE=n compares the two rows in short
// runs taken in turn instead (MixAlternately).
// ORVEL_BENCH_BLOCKS=n mixes exactly n blocks a row, the same blocks with
// the look and without it: what an instruction count (valgrind
// --tool=callgrind --toggle-collect='*MixBlock*') compares.

#include "bench/engine/support/EngineBenchFixtures.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "foundation/system/AKIdlingCenter.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/providers/QVProviderLeases.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kChannels = 2;
constexpr unsigned long long kBlockFrames = 512;
constexpr double kRate = 48000.0;
constexpr unsigned int kSequences = 8;
constexpr unsigned int kPlayers = 4;
constexpr unsigned int kTracks = 4;
constexpr int kWarmBlocks = 16;

// The scene of one kind, built once and kept for both rows.
struct KindScene {
    int kind = -1;
    QVDocument* document = nullptr;
    QVAudioSource* source = nullptr;
    std::vector<QVProviderSound*> sounds;
    std::vector<unsigned char const*> headers;
};

KindScene* SceneOf(int kind)
{
    static KindScene sScenes[3];
    KindScene& scene = sScenes[kind];
    if (scene.document != nullptr)
        return &scene;
    StartEngineForBench();
    int const rate = kind == 2 ? 44100 : 48000;
    auto* const document = new QVDocument(0, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
    document->OnDocumentNew(AKString("Bench"), 0, false);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    std::vector<QVObjectPlayable*> players;
    for (unsigned int s = 0; s < kSequences; ++s) {
        QVObjectTrackArray list;
        for (unsigned int t = 0; t < kTracks; ++t) {
            QVProvider* const sound = NewEngineBenchSound(rate, kind == 1, 0.01);
            if (sound == nullptr)
                return nullptr;
            QVProviderFrameReader const reader(*sound);
            scene.sounds.push_back(const_cast<QVProviderSound*>(reader.GetSound()));
            scene.headers.push_back(reader.GetSound() != nullptr ? reader.GetSound()->header : nullptr);
            list.Push(NewOneZoneBenchTrack(sound));
        }
        QVObjectSequence* sequence = nullptr;
        handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Seq"), &list);
        for (unsigned int p = 0; p < kPlayers; ++p) {
            QVObjectPlayable* player = nullptr;
            handler->DoEasyNewCursor(&player, AKString(), 0, (p + 0.5) * kEngineBenchSoundSeconds / kPlayers, sequence,
                                     kAKLinkModeLastChildren);
            if (player != nullptr)
                players.push_back(player);
        }
    }
    document->SynchronizeAllAndNotifyGandlerListeners();
    for (QVObjectPlayable* player : players) {
        player->SetUserLoop(1);
        player->SetUserPlay(1);
    }
    QVAudioInfo info;
    info.Setup(kChannels, kBlockFrames, kRate);
    scene.source = static_cast<QVAudioSource*>(document->GetAudioSource());
    scene.source->PrepareAudioResources(info);
    AKIdlingCenter::sShared.DoGlobalIdling();
    scene.document = document;
    scene.kind = kind;
    return &scene;
}

__attribute__((noinline)) void MixBlock(QVAudioSource* source)
{
    source->PullAudioBlockWith(0, [](QXSampleBuffer<double>& block, QVAudioInfo const&) {
        benchmark::DoNotOptimize(block.SamplePtrConst(0, 0));
    });
}

// How the blocks look at the files.
constexpr int kLookNone = 0;
constexpr int kLookCompared = 1;
constexpr int kLookLeased = 2;

// Gives the sounds their kept headers, or takes them away, and their leases
// or sets them aside. Nothing reads the sounds between blocks; the share of
// the sounds leased.
double SetLook(KindScene* scene, int look)
{
    unsigned int leased = 0;
    for (size_t i = 0; i < scene->sounds.size(); ++i) {
        QVProviderSound* const sound = scene->sounds[i];
        if (sound == nullptr)
            continue;
        sound->header = look != kLookNone ? scene->headers[i] : nullptr;
        QVProviderLeases::SetAsideForMeasure(sound, look != kLookLeased);
        leased += QVProviderLeases::IsGuarded(*sound) ? 1u : 0u;
    }
    return static_cast<double>(leased) / static_cast<double>(std::max<size_t>(scene->sounds.size(), 1));
}

// args: kind, and whether the blocks look at the files.
void Mix(benchmark::State& state)
{
    KindScene* const scene = SceneOf(static_cast<int>(state.range(0)));
    if (scene == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    int const look = static_cast<int>(state.range(1));
    state.counters["leased"] = SetLook(scene, look);
    for (int i = 0; i < kWarmBlocks; ++i)
        scene->source->PullAudioBlockWith(0, [](QXSampleBuffer<double>&, QVAudioInfo const&) {});
    std::vector<double> times;
    times.reserve(1 << 16);
    unsigned long long const continuedBefore = scene->source->GetCallback().GetContinuedBlockCount();
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        MixBlock(scene->source);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    unsigned long long const continued = scene->source->GetCallback().GetContinuedBlockCount() - continuedBefore;
    state.counters["continued"] =
        static_cast<double>(continued) / static_cast<double>(std::max<size_t>(times.size(), 1) * kSequences * kPlayers);
    SetBlockTimeCounters(state, std::move(times));
    SetLook(scene, kLookLeased);
}

// ORVEL_BENCH_ALTERNATE=n: each kind's blocks with the look and without it
// in n rounds of short runs, one after the other in one process, so that
// what other programs do to the machine falls on both alike (on a busy
// machine the rows, a second or more each, see different loads). Prints the
// ratios of the block times' first quartile, median and mean of the fastest
// 90 %, and returns false when the mode is not asked for.
bool MixAlternately()
{
    char const* const rounds = std::getenv("ORVEL_BENCH_ALTERNATE");
    if (rounds == nullptr || std::atoi(rounds) <= 0)
        return false;
    constexpr int kRunBlocks = 32;
    for (int kind = 0; kind < 3; ++kind) {
        KindScene* const scene = SceneOf(kind);
        if (scene == nullptr)
            continue;
        std::vector<double> times[3];
        // The order of the rows turns from round to round: a row never
        // always follows the same one.
        for (int r = 0; r < std::atoi(rounds); ++r)
            for (int k = 0; k < 3; ++k) {
                int const look = (k + r) % 3;
                SetLook(scene, look);
                for (int i = 0; i < kRunBlocks + 4; ++i) {
                    auto const start = std::chrono::steady_clock::now();
                    MixBlock(scene->source);
                    if (i >= 4)
                        times[look].push_back(
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                }
            }
        double const leased = SetLook(scene, kLookLeased);
        double figures[3][3];
        for (int look = kLookNone; look <= kLookLeased; ++look) {
            std::vector<double>& t = times[look];
            std::sort(t.begin(), t.end());
            size_t const fastest = t.size() * 9 / 10;
            double sum = 0.0;
            for (size_t i = 0; i < fastest; ++i)
                sum += t[i];
            figures[look][0] = t[t.size() / 4];
            figures[look][1] = t[t.size() / 2];
            figures[look][2] = sum / static_cast<double>(std::max<size_t>(fastest, 1));
        }
        for (int look = kLookCompared; look <= kLookLeased; ++look)
            std::printf("kind %d  %s / without the look: quartile %.4f  median %.4f  mean %.4f  (median %.1f us)\n",
                        kind, look == kLookLeased ? "leased" : "compared", figures[look][0] / figures[0][0],
                        figures[look][1] / figures[0][1], figures[look][2] / figures[0][2], figures[0][1] * 1e6);
        std::printf("kind %d  sounds leased: %.2f\n", kind, leased);
    }
    return true;
}

class RatioReporter : public BenchRowTimesReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (int look = kLookCompared; look <= kLookLeased; ++look) {
            std::printf("\nCPU time per block with the look, %s / without it:\n",
                        look == kLookLeased ? "leased" : "compared");
            for (int kind = 0; kind < 3; ++kind) {
                std::string const base = "Mix/kind:" + std::to_string(kind);
                Row const* const with = Find(base + "/checked:" + std::to_string(look));
                Row const* const without = Find(base + "/checked:0");
                if (with == nullptr || without == nullptr || without->seconds <= 0.0)
                    continue;
                std::printf("  kind %d  %.4f", kind, with->seconds / without->seconds);
                if (with->p50Seconds > 0.0 && without->p50Seconds > 0.0)
                    std::printf("  (median blocks %.4f)", with->p50Seconds / without->p50Seconds);
                std::printf("\n");
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (MixAlternately())
        return 0;
    char const* const blocks = std::getenv("ORVEL_BENCH_BLOCKS");
    long const fixed = blocks != nullptr ? std::atol(blocks) : 0;
    for (int kind = 0; kind < 3; ++kind)
        for (int look = kLookNone; look <= kLookLeased; ++look) {
            benchmark::internal::Benchmark* const row = benchmark::RegisterBenchmark("Mix", Mix)
                                                            ->ArgNames({"kind", "checked"})
                                                            ->Args({kind, look})
                                                            ->Unit(benchmark::kMicrosecond);
            if (fixed > 0)
                row->Iterations(fixed);
        }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
