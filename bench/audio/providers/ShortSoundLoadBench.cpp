// Loading short raw PCM sounds through providers, mapped, as a document of
// thousands of short sounds does: what one load costs beside the bytes it
// reads, with the waveform envelope built as it loads.
//
// Rows (CPU time of one whole load, provider made and deleted outside it):
//   short_mapped/<frames>  QVProvider::LoadSoundSync of a stereo 16-bit WAV
//                          of that many frames at 44.1 kHz, mapped;
//   short_decoded/<frames> the same file decoded, for comparison.
// The files are written into a temporary folder, removed at the end.
// Run: bench_audio_ShortSoundLoadBench [--benchmark_filter=...]

#include "foundation/system/AKLog.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/services/QVAudioServices.h"
#include "bench/audio/soundfiles/BareSndFile.h"
#include "bench/audio/providers/ProviderLoadTiming.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRate = 44100;
constexpr long kFrameCounts[] = {300, 4096, 44100};

class BenchServices final : public QVAudioServices
{
public:
    bool IsWaveformBuildingOn() const override { return true; }
};

BenchServices sServices;
std::string sFolder;

std::string PathOf(long frames) { return sFolder + "/short" + std::to_string(frames) + ".wav"; }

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
    for (long frames : kFrameCounts) {
        benchmark::RegisterBenchmark("short_mapped", ShortLoad, true)->Arg(frames)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("short_decoded", ShortLoad, false)->Arg(frames)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVAudioServices::Install(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(sFolder, ignored);
    return 0;
}
