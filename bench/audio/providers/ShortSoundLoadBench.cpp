// Loading short raw PCM sounds through providers, mapped, as a document of
// thousands of short sounds does: what one load costs beside the bytes it
// reads, with the waveform envelope built as it loads.
//
// Rows (CPU time of one whole load, provider made and deleted outside it):
//   short_mapped/<frames>  QVProvider::LoadSoundSync of a stereo 16-bit WAV
//                          of that many frames at 44.1 kHz, mapped;
//   short_decoded/<frames> the same file decoded, for comparison.
//   held_mapped/<held>     one 0.1 s stereo 16-bit WAV registered and loaded
//                          mapped through the provider manager, as a
//                          command loading a sound does (register, load the
//                          sounds asked for, find it by path and by ID),
//                          with that many sounds already held, mapped: the
//                          rows' ratio is what the sounds held cost a load.
// The files are written into a temporary folder, removed at the end.
// Run: bench_audio_ShortSoundLoadBench [--benchmark_filter=...]

#include "foundation/system/AKLog.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderReleaseQueue.h"
#include "audio/services/QVAudioServices.h"
#include "bench/audio/soundfiles/BareSndFile.h"
#include "bench/audio/providers/ProviderLoadTiming.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr long kFrameCounts[] = {300, 4096, 44100};
constexpr long kHeldCounts[] = {100, 30000};
// The sounds held are short: only their count matters to a load.
constexpr unsigned long long kHeldFrames = 64;
constexpr unsigned long long kLoadedFrames = kRate / 10;

class BenchServices final : public QVAudioServices
{
public:
    bool IsWaveformBuildingOn() const override { return true; }
};

BenchServices sServices;
std::string sFolder;

std::string PathOf(long frames) { return sFolder + "/short" + std::to_string(frames) + ".wav"; }
std::string HeldPathOf(long i) { return sFolder + "/held" + std::to_string(i) + ".wav"; }
std::string LoadedPath() { return sFolder + "/loaded.wav"; }

bool WriteHeldFiles()
{
    std::vector<float> const held = BareSndFile::SineFrames(kHeldFrames, kRate);
    for (long i = 0; i < kHeldCounts[std::size(kHeldCounts) - 1]; ++i)
        if (!BareSndFile::WriteFile(HeldPathOf(i), SF_FORMAT_WAV | SF_FORMAT_PCM_16, held, kRate))
            return false;
    return BareSndFile::WriteFile(LoadedPath(), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                  BareSndFile::SineFrames(kLoadedFrames, kRate), kRate);
}

void HeldLoad(benchmark::State& state)
{
    QVProviderMgr& manager = QVProviderMgr::sShared;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
    manager.RemoveAllProviders(nullptr);
    QVProviderReleaseQueue::sShared.ForcePurge();
    long const held = state.range(0);
    for (long i = 0; i < held; ++i)
        manager.RegisterProvider(AKFilePath(HeldPathOf(i).c_str()));
    manager.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    if (manager.GetFinishedCount() != static_cast<unsigned int>(held)) {
        state.SkipWithError("the sounds held did not load");
        return;
    }
    AKFilePath const path(LoadedPath().c_str());
    for (auto _ : state) {
        QVProvider* const provider = manager.RegisterProvider(path);
        manager.LoadAllProvidersSoundFile(kQVProviderLoadNow);
        bool const found =
            manager.GetProviderByPath(path, true) == provider && manager.GetProviderByID(provider->GetID()) == provider;
        state.PauseTiming();
        bool const loaded =
            found && provider->GetMode() == kQVProviderModeMapped && provider->LoadingFrameCount() == kLoadedFrames;
        manager.RemoveProvider(provider);
        QVProviderReleaseQueue::sShared.ForcePurge();
        state.ResumeTiming();
        if (!loaded) {
            state.SkipWithError("the provider did not load the whole sound mapped");
            break;
        }
    }
    manager.RemoveAllProviders(nullptr);
    QVProviderReleaseQueue::sShared.ForcePurge();
}

void ShortLoad(benchmark::State& state, bool mapped)
{
    long const frames = state.range(0);
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapped;
    AKFilePath const path(PathOf(frames).c_str());
    unsigned int const mode = mapped ? kQVProviderModeMapped : kQVProviderModeDecoded;
    ProviderLoadTiming::TimeLoads(state, path, [&](QVProvider& provider) {
        return provider.GetMode() == mode && provider.GetError() == kQVProviderErrorNone &&
               provider.LoadingFrameCount() == static_cast<unsigned long long>(frames);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    AKLogErrorMute();
    QVAudioServices::Install(&sServices);
    sFolder = BareSndFile::MakeFolder("orvel-shortloadbench");
    for (long frames : kFrameCounts) {
        if (sFolder.empty() ||
            !BareSndFile::WriteFile(PathOf(frames), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                    BareSndFile::SineFrames(static_cast<unsigned long long>(frames), kRate), kRate)) {
            std::fprintf(stderr, "can't write the benchmark files\n");
            return 1;
        }
    }
    if (!WriteHeldFiles()) {
        std::fprintf(stderr, "can't write the benchmark files\n");
        return 1;
    }
    for (long frames : kFrameCounts) {
        benchmark::RegisterBenchmark("short_mapped", ShortLoad, true)->Arg(frames)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("short_decoded", ShortLoad, false)->Arg(frames)->Unit(benchmark::kMicrosecond);
    }
    for (long held : kHeldCounts)
        benchmark::RegisterBenchmark("held_mapped", HeldLoad)->Arg(held)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVAudioServices::Install(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(sFolder, ignored);
    return 0;
}
