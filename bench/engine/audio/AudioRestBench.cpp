// What a document's block costs for what plays in it, whatever its size:
// documents of sequences (one track of one 48 kHz stereo sound and one
// single player each) on a 48 kHz stereo device with blocks of 64 frames,
// k of the players playing, the others stopped.
//
// Rows (time per device block, QVAudioSource::GetNextAudioBlock):
//   block/<sequences>/<playing>    counters: p99_us, max_us, visits (the
//                                  sequences the last block visited)
// After the run: 3,000 stopped sequences over 1 stopped sequence (with the
// allowance of 2x + 5 us), and 50 playing among 3,000 over 50 among 50.
// Run: bench_engine_AudioRestBench [--benchmark_filter=...]

#include "foundation/system/AKIdlingCenter.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "engine/handler/QVTreeHandler.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kChannels = 2;
constexpr unsigned long long kBlockFrames = 64;
constexpr double kRate = 48000.0;
constexpr double kSoundSeconds = 10.0;

struct Engine {
    Engine()
    {
        QVLibEnv::Initialize(false);
        QVPrefs::sShared.SetSequenceFullSeqInLoopMode(true);
    }
    ~Engine() { QVLibEnv::Terminate(); }
};

Engine& SharedEngine()
{
    static Engine sEngine;
    return sEngine;
}

QVProvider* Sound()
{
    static QVProvider* sSound = nullptr;
    if (sSound != nullptr)
        return sSound;
    std::string const path = "/tmp/orvel-restbench-" + std::to_string(getpid()) + ".wav";
    SF_INFO info = {};
    info.channels = kChannels;
    info.samplerate = static_cast<int>(kRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return nullptr;
    auto const frames = static_cast<unsigned long long>(kSoundSeconds * kRate);
    std::vector<float> samples(frames * kChannels);
    for (unsigned long long f = 0; f < frames; ++f)
        for (unsigned int c = 0; c < kChannels; ++c)
            samples[f * kChannels + c] = static_cast<float>(0.001 * std::sin(2.0 * M_PI * 440.0 * f / kRate + c));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(AKFilePath(path.c_str()));
    if (sound == nullptr || sound->LoadSoundSync() != 0)
        return nullptr;
    std::remove(path.c_str());
    sSound = sound;
    return sound;
}

void Block(benchmark::State& state)
{
    SharedEngine();
    auto const sequences = static_cast<unsigned int>(state.range(0));
    auto const playing = static_cast<unsigned int>(state.range(1));
    QVProvider* const sound = Sound();
    if (sound == nullptr) {
        state.SkipWithError("no sound");
        return;
    }
    auto* const document = new QVDocument(0, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
    document->OnDocumentNew(AKString("Bench"), 0, false);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    std::vector<QVObjectPlayable*> players;
    for (unsigned int s = 0; s < sequences; ++s) {
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        QVTrackZoneArray zones;
        QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), 0.0, kSoundSeconds, 1.0);
        zone.SetProvider(sound);
        zones.Push(zone);
        zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
        track->InitWithTrackZones(zones);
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
        source->GetNextAudioBlock(0);

    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(source->GetNextAudioBlock(0));
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100] * 1e6;
    state.counters["max_us"] = times.empty() ? 0.0 : times.back() * 1e6;
    state.counters["visits"] = source->GetCallback().GetLastBlockSequenceVisits();
    document->Delete();
    AKIdlingCenter::sShared.DoGlobalIdling();
}

// Prints the usual table, then the ratios of the header.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            if (run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median")
                mRuns.push_back({run.run_name.function_name + "/" + run.run_name.args,
                                 run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit)});
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        Compare("block/seq:3000/playing:0", "block/seq:1/playing:0", "3,000 stopped / 1 stopped");
        Compare("block/seq:3000/playing:50", "block/seq:50/playing:50", "50 playing among 3,000 / among 50");
    }

private:
    struct Entry {
        std::string name;
        double seconds;
    };
    Entry const* Find(std::string const& name) const
    {
        for (Entry const& entry : mRuns)
            if (entry.name == name)
                return &entry;
        return nullptr;
    }
    void Compare(std::string const& a, std::string const& b, char const* label) const
    {
        Entry const* const x = Find(a);
        Entry const* const y = Find(b);
        if (x == nullptr || y == nullptr || !(y->seconds > 0.0))
            return;
        std::printf("  %-36s %.2fx  (%.2f us against %.2f us; 2x + 5 us = %.2f us)\n", label, x->seconds / y->seconds,
                    x->seconds * 1e6, y->seconds * 1e6, 2.0 * y->seconds * 1e6 + 5.0);
    }
    std::vector<Entry> mRuns;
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
