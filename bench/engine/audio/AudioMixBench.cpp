// The real-time mix of one document through its audio source, beside a
// summing loop over the very samples it reads, on a 48 kHz stereo device with
// blocks of 512 frames. Scenes are sequences x single players per sequence x
// tracks per sequence; every player plays every track of its sequence (a
// player-track), each track one zone over the whole of its own 10 s stereo
// sound (a file mapped for it alone), the players of a sequence spread evenly
// over it, so that a block reads samples no other block nor player-track read
// lately, as a real scene does. Kinds: 0, 32-bit floats at 48 kHz, speed 1
// (exact copies); 1, 32-bit floats at 44.1 kHz, speed 1; 2, 32-bit floats at
// 48 kHz, speed 0.9 (both resampled); 3, 16-bit integers at 48 kHz, speed 1
// (exact copies, converted as they are read). With shared:1, every track
// plays one sound and the players stand 0.1 s apart: the few hundred
// kilobytes they read stay in the processor's caches (shown, never decisive).
//
// Rows (time per device block):
//   MixScene/<scene>   QVAudioSource::PullAudioBlock; counters:
//       rtf            block duration / block time (real-time factor)
//       load           block time / block duration
//       ptracks_per_s  player-tracks mixed per second of one core
//       continued      player blocks that took their first frames from the
//                      kept overlap tail, per player block (near 1: the
//                      tracks read only the block's new frames)
//       min_us, p50_us, p99_us, max_us
//                      block times over the run (after 16 blocks unmeasured)
//   SumScene/<scene>   reference, for the exact kinds (block times as
//       above): the samples the scene's player-tracks read in a block, in
//       the order the mix takes them, read where the provider publishes them
//       (mapped floats or 16-bit integers, interleaved) from each player's
//       position, which advances a block at a time and wraps at the sound's
//       end, widened to doubles (and scaled, for integers) and added into one
//       stereo block of planar doubles, built for the same instruction sets
//       as the mix's adders.
// Each scene's reference runs right after it, on the same sounds. After the
// run: each exact scene's CPU time over its reference's (x_sum; like for
// like but for the shared scenes), then the ratios of their median and
// fastest blocks (steadier on a busy machine, whose other programs take
// the memory bus and caches in bursts), and each scene's CPU time over the
// block's duration (the share of the block budget one core spends).
// Run: bench_engine_AudioMixBench [--benchmark_filter=...], pinned to one
// core (taskset -c N) for steadier times.

#include "bench/engine/support/EngineBenchFixtures.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKTargetClones.h"
#include "audio/providers/QVProviderFrameReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr unsigned int kChannels = 2;
constexpr unsigned long long kBlockFrames = 512;
constexpr double kRate = 48000.0;
// Blocks mixed before the timed ones.
constexpr int kWarmBlocks = 16;

struct Scene {
    unsigned int sequences;
    unsigned int players;
    unsigned int tracks;
    int kind;
    bool shared;

    explicit Scene(benchmark::State const& state)
        : sequences(static_cast<unsigned int>(state.range(0))), players(static_cast<unsigned int>(state.range(1))),
          tracks(static_cast<unsigned int>(state.range(2))), kind(static_cast<int>(state.range(3))),
          shared(state.range(4) != 0)
    {}
    int SoundRate() const { return kind == 1 ? 44100 : 48000; }
    bool Integers() const { return kind == 3; }
    double Speed() const { return kind == 2 ? 0.9 : 1.0; }
    unsigned int PlayerTracks() const { return sequences * players * tracks; }
    // Track t of sequence s plays this sound of the scene's list.
    unsigned int SoundIndex(unsigned int s, unsigned int t) const { return shared ? 0 : s * tracks + t; }
    unsigned int SoundCount() const { return shared ? 1 : sequences * tracks; }
    // Where player p of a sequence starts (s).
    double PlayerTime(unsigned int p) const
    {
        return shared ? 0.5 + 0.1 * p : (p + 0.5) * kEngineBenchSoundSeconds / players;
    }
};

// Reads a byte of every page of a mapped sound's samples, so that the
// first blocks of a scene do not take the page faults of its first pass (a
// scene playing for a while has them all mapped; a player loops over 10 s).
void TouchMappedPages(QVProvider const& provider)
{
    QVProviderFrameReader const reader(provider);
    QVProviderSound const* const sound = reader.GetSound();
    if (sound == nullptr)
        return;
    auto const* bytes = sound->nativeFloats != nullptr ? reinterpret_cast<unsigned char const*>(sound->nativeFloats)
                                                       : reinterpret_cast<unsigned char const*>(sound->nativeInt16);
    if (bytes == nullptr)
        return;
    size_t const size = sound->frameCount * sound->channelCount * (sound->nativeFloats != nullptr ? 4 : 2);
    unsigned int sum = 0;
    for (size_t i = 0; i < size; i += 4096)
        sum += bytes[i];
    benchmark::DoNotOptimize(sum);
}

// The sounds of the scenes of one rate and sample type, made as scenes ask
// for more and shared by the scenes after; the sounds of another kind are
// removed first, so that one kind's are mapped at a time (the largest scene
// maps half a gigabyte).
std::vector<QVProvider*> const* SceneSounds(Scene const& scene)
{
    static int sRate = 0;
    static bool sIntegers = false;
    static std::vector<QVProvider*> sSounds;
    if (sRate != scene.SoundRate() || sIntegers != scene.Integers()) {
        for (QVProvider* sound : sSounds)
            QVProviderMgr::sShared.RemoveProvider(sound);
        sSounds.clear();
        AKIdlingCenter::sShared.DoGlobalIdling();
        sRate = scene.SoundRate();
        sIntegers = scene.Integers();
    }
    while (sSounds.size() < scene.SoundCount()) {
        QVProvider* const sound = NewEngineBenchSound(sRate, sIntegers, 0.01);
        if (sound == nullptr)
            return nullptr;
        TouchMappedPages(*sound);
        sSounds.push_back(sound);
    }
    return &sSounds;
}

// One block of the mix (a function of its own, for profilers).
__attribute__((noinline)) void MixBlock(QVAudioSource* source)
{
    source->PullAudioBlockWith(0, [](QXSampleBuffer<double>& block, QVAudioInfo const&) {
        benchmark::DoNotOptimize(block.SamplePtrConst(0, 0));
    });
}

void MixScene(benchmark::State& state)
{
    StartEngineForBench();
    Scene const scene(state);
    std::vector<QVProvider*> const* const sounds = SceneSounds(scene);
    if (sounds == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    auto* const document = new QVDocument(0, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
    document->OnDocumentNew(AKString("Bench"), 0, false);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    std::vector<QVObjectPlayable*> all;
    for (unsigned int s = 0; s < scene.sequences; ++s) {
        QVObjectTrackArray list;
        for (unsigned int t = 0; t < scene.tracks; ++t)
            list.Push(NewOneZoneBenchTrack((*sounds)[scene.SoundIndex(s, t)]));
        QVObjectSequence* sequence = nullptr;
        handler->DoEasyNewSequenceWithNewTracks(&sequence, AKString("Seq"), &list);
        for (unsigned int p = 0; p < scene.players; ++p) {
            QVObjectPlayable* player = nullptr;
            handler->DoEasyNewCursor(&player, AKString(), 0, scene.PlayerTime(p), sequence, kAKLinkModeLastChildren);
            if (player != nullptr)
                all.push_back(player);
        }
    }
    document->SynchronizeAllAndNotifyGandlerListeners();
    for (QVObjectPlayable* player : all) {
        player->SetUserLoop(1);
        player->SetUserSpeed(scene.Speed());
        player->SetUserPlay(1);
    }
    QVAudioInfo info;
    info.Setup(kChannels, kBlockFrames, kRate);
    auto* const source = static_cast<QVAudioSource*>(document->GetAudioSource());
    source->PrepareAudioResources(info);
    AKIdlingCenter::sShared.DoGlobalIdling();
    // Past the records' births and the first reads of the tracks.
    for (int i = 0; i < kWarmBlocks; ++i)
        source->PullAudioBlockWith(0, [](QXSampleBuffer<double>&, QVAudioInfo const&) {});

    unsigned long long const continuedBefore = source->GetCallback().GetContinuedBlockCount();
    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        MixBlock(source);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    double total = 0.0;
    for (double t : times)
        total += t;
    double const mean = times.empty() ? 0.0 : total / times.size();
    double const blockSeconds = kBlockFrames / kRate;
    state.counters["rtf"] = mean > 0.0 ? blockSeconds / mean : 0.0;
    state.counters["ptracks_per_s"] =
        benchmark::Counter(static_cast<double>(scene.PlayerTracks()), benchmark::Counter::kIsIterationInvariantRate);
    // Player blocks that took their first frames from the kept tail, per player block.
    auto const playerBlocks = static_cast<double>(times.size()) * scene.sequences * scene.players;
    state.counters["continued"] =
        playerBlocks > 0.0
            ? static_cast<double>(source->GetCallback().GetContinuedBlockCount() - continuedBefore) / playerBlocks
            : 0.0;
    SetBlockTimeCounters(state, std::move(times));
    state.counters["load"] = mean / blockSeconds;
    document->Delete();
    AKIdlingCenter::sShared.DoGlobalIdling();
}

// One player-track of the reference: the samples it reads and where.
struct SumRead {
    float const* floats;  // interleaved stereo, or null
    int16_t const* ints;  // interleaved stereo, or null
    unsigned long long frames;
    unsigned long long position;
};

// left[i] += frame i's left sample, right[i] += its right one, widened (and
// scaled for integers) as the mix's adders widen them.
AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddStereoFloats(double* left, double* right, float const* frames, unsigned long long count)
{
    for (unsigned long long i = 0; i < count; ++i) {
        left[i] += static_cast<double>(frames[2 * i]);
        right[i] += static_cast<double>(frames[2 * i + 1]);
    }
}

AK_TARGET_CLONES("avx512f", "avx2", "default")
void AddStereoInt16(double* left, double* right, int16_t const* frames, unsigned long long count)
{
    constexpr double kScale = 1.0 / 32768.0;
    for (unsigned long long i = 0; i < count; ++i) {
        left[i] += static_cast<double>(frames[2 * i]) * kScale;
        right[i] += static_cast<double>(frames[2 * i + 1]) * kScale;
    }
}

void AddStretch(SumRead const& read, unsigned long long first, double* left, double* right, unsigned long long count)
{
    if (read.floats != nullptr)
        AddStereoFloats(left, right, read.floats + 2 * first, count);
    else
        AddStereoInt16(left, right, read.ints + 2 * first, count);
}

// One block of the reference (a function of its own, for profilers).
__attribute__((noinline)) void SumBlock(std::vector<SumRead>* reads, double* left, double* right)
{
    std::fill(left, left + kBlockFrames, 0.0);
    std::fill(right, right + kBlockFrames, 0.0);
    for (SumRead& read : *reads) {
        unsigned long long const first = std::min(kBlockFrames, read.frames - read.position);
        AddStretch(read, read.position, left, right, first);
        if (first < kBlockFrames)
            AddStretch(read, 0, left + first, right + first, kBlockFrames - first);
        read.position = (read.position + kBlockFrames) % read.frames;
    }
}

void SumScene(benchmark::State& state)
{
    StartEngineForBench();
    Scene const scene(state);
    std::vector<QVProvider*> const* const sounds = SceneSounds(scene);
    if (sounds == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    // Each sound's published samples: the sounds stay loaded, and so
    // published, for the whole run.
    std::vector<SumRead> reads;
    for (unsigned int s = 0; s < scene.sequences; ++s)
        for (unsigned int p = 0; p < scene.players; ++p)
            for (unsigned int t = 0; t < scene.tracks; ++t) {
                QVProviderFrameReader const reader(*(*sounds)[scene.SoundIndex(s, t)]);
                QVProviderSound const* const sound = reader.GetSound();
                if (sound == nullptr || sound->channelCount != 2 || sound->frameCount < kBlockFrames ||
                    (sound->nativeFloats == nullptr && sound->nativeInt16 == nullptr)) {
                    state.SkipWithError("no mapped stereo samples");
                    return;
                }
                auto const position =
                    static_cast<unsigned long long>(std::llround(scene.PlayerTime(p) * scene.SoundRate()));
                reads.push_back({sound->nativeFloats, sound->nativeFloats == nullptr ? sound->nativeInt16 : nullptr,
                                 sound->frameCount, position % sound->frameCount});
            }
    std::vector<double> block(kChannels * kBlockFrames);
    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        SumBlock(&reads, block.data(), block.data() + kBlockFrames);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["ptracks_per_s"] =
        benchmark::Counter(static_cast<double>(scene.PlayerTracks()), benchmark::Counter::kIsIterationInvariantRate);
    SetBlockTimeCounters(state, std::move(times));
}

// Prints the usual table, then the ratios of the header.
class RatioReporter : public BenchRowTimesReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nscene CPU time / its summing loop's CPU time, and CPU time / block duration:\n");
        for (Row const& row : Rows()) {
            unsigned int s = 0, p = 0, t = 0, kind = 0, shared = 0;
            if (std::sscanf(row.name.c_str(), "MixScene/seq:%u/players:%u/tracks:%u/kind:%u/shared:%u", &s, &p, &t,
                            &kind, &shared) != 5)
                continue;
            std::printf("  %-56s %5u player-tracks  budget %.4f", row.name.c_str(), s * p * t,
                        row.seconds / (kBlockFrames / kRate));
            Row const* const sum = Find("SumScene" + row.name.substr(row.name.find('/')));
            if (sum != nullptr && sum->seconds > 0.0)
                std::printf("  x_sum %.2f%s", row.seconds / sum->seconds, shared != 0 ? " (cached)" : "");
            if (sum != nullptr && sum->p50Seconds > 0.0 && sum->minSeconds > 0.0)
                std::printf("  blocks x_sum median %.2f fastest %.2f", row.p50Seconds / sum->p50Seconds,
                            row.minSeconds / sum->minSeconds);
            std::printf("\n");
        }
    }
};

// Each scene, followed by its reference when it is an exact one.
void RegisterScenes()
{
    struct Args {
        int sequences, players, tracks, kind, shared;
    };
    // Grouped by sound kind, so that each kind's sounds are made once.
    static Args const kScenes[] = {
        {1, 1, 1, 0, 0},   {1, 4, 8, 0, 0},  {4, 8, 16, 0, 0}, {8, 16, 16, 0, 0}, {8, 16, 16, 0, 1},
        {1, 4, 8, 2, 0},   {4, 8, 16, 2, 0}, {1, 1, 1, 1, 0},  {1, 4, 8, 1, 0},   {4, 8, 16, 1, 0},
        {8, 16, 16, 1, 0}, {1, 4, 8, 3, 0},  {4, 8, 16, 3, 0}, {8, 16, 16, 3, 0},
    };
    for (Args const& a : kScenes) {
        std::vector<int64_t> const args = {a.sequences, a.players, a.tracks, a.kind, a.shared};
        std::vector<std::string> const names = {"seq", "players", "tracks", "kind", "shared"};
        benchmark::RegisterBenchmark("MixScene", MixScene)->ArgNames(names)->Args(args)->Unit(benchmark::kMicrosecond);
        if (a.kind == 0 || a.kind == 3)
            benchmark::RegisterBenchmark("SumScene", SumScene)
                ->ArgNames(names)
                ->Args(args)
                ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterScenes();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
