// Loading a sound through a provider, the waveform envelope built as it
// loads, beside the least each kind of file can cost: a bare sf_readf_float
// loop for the files libsndfile reads, a bare libmad loop for MP3.
//
// Rows (CPU time of one whole load):
//   provider/<file>/<mode>       QVProvider::LoadSoundSync with the envelope;
//                                mode decoded (samples decoded to float in
//                                memory) or mapped (raw PCM files mapped);
//   provider_noenv/<file>/<mode> the same load without the envelope, to show
//                                what the envelope costs;
//   sndfile/<file>               sf_open, sf_readf_float to the end in the
//                                blocks a provider reads (8 MB of interleaved
//                                floats), sf_close;
//   sndfile_split/<file>         the least a decoded load into a sound's own
//                                memory costs: sf_readf_float in runs of
//                                32768 frames, each run spread into two
//                                fresh zeroed channel blocks (calloc), no
//                                envelope;
//   libmad/mp3                   the whole file read into memory, then every
//                                frame decoded, synthesised and converted to
//                                interleaved float.
// After the run, one line per load gives its time over its reference's.
// The files: 60 s of stereo at 44.1 kHz (and the raw PCM ones at 48 kHz too), written into a temporary folder
// (libsndfile and LAME), removed at the end.
// Run: bench_audio_ProviderLoadBench [--benchmark_filter=...]

#include "foundation/system/AKLog.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/services/QVAudioServices.h"
#include "bench/audio/soundfiles/BareLibmad.h"
#include "bench/audio/soundfiles/BareSndFile.h"
#include "bench/audio/providers/ProviderLoadTiming.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSeconds = 60;
constexpr unsigned int kChannels = 2;

struct BenchFile {
    char const* label;
    char const* name;
    int format;  // 0: MP3, written with LAME
    bool mappable;
    int rate;

    unsigned long long Frames() const { return static_cast<unsigned long long>(rate) * kSeconds; }
};

BenchFile const kFiles[] = {
    {"wav16", "bench16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, 44100},
    {"wav24", "bench24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, 44100},
    {"wavfloat", "benchfloat.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, 44100},
    {"wav16_48k", "bench16_48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, 48000},
    {"wav24_48k", "bench24_48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, true, 48000},
    {"wavfloat_48k", "benchfloat_48k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, 48000},
    {"flac16", "bench16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false, 44100},
    {"mp3", "bench.mp3", 0, false, 44100},
};

// The engine's answers a provider asks for: envelopes are built or not.
class BenchServices final : public QVAudioServices
{
public:
    bool IsWaveformBuildingOn() const override { return waveform; }
    bool waveform = true;
};

BenchServices& Services()
{
    static BenchServices sServices;
    return sServices;
}

std::string& Folder()
{
    static std::string sFolder;
    return sFolder;
}

std::string PathOf(BenchFile const& file) { return Folder() + "/" + file.name; }

bool WriteFiles()
{
    Folder() = BareSndFile::MakeFolder("orvel-loadbench");
    if (Folder().empty())
        return false;
    for (BenchFile const& file : kFiles) {
        bool const written = file.format == 0
                                 ? BareLibmad::WriteSineFile(PathOf(file), file.rate, kSeconds)
                                 : BareSndFile::WriteFile(PathOf(file), file.format,
                                                          BareSndFile::SineFrames(file.Frames(), file.rate), file.rate);
        if (!written)
            return false;
    }
    return true;
}

void ProviderLoad(benchmark::State& state, BenchFile const* file, bool mapped, bool envelope)
{
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapped;
    Services().waveform = envelope;
    AKFilePath const path(PathOf(*file).c_str());
    unsigned int const mode = mapped ? kQVProviderModeMapped : kQVProviderModeDecoded;
    ProviderLoadTiming::TimeLoads(state, path, [&](QVProvider& provider) {
        return provider.GetMode() == mode && provider.GetError() == kQVProviderErrorNone &&
               provider.LoadingFrameCount() >= file->Frames() - 4096 && (provider.GetEnvelope() != nullptr) == envelope;
    });
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(file->Frames()), benchmark::Counter::kIsIterationInvariantRate);
}

void SndFileLoad(benchmark::State& state, BenchFile const* file)
{
    // The blocks a provider reads: Provider.ReadBlockSizeMB of interleaved floats.
    unsigned long long const blockFrames =
        QVAudioResourcePrefs::sShared.providerReadBlockSizeMB * 1048576ull / (sizeof(float) * kChannels);
    std::vector<float> block(blockFrames * kChannels);
    std::string const path = PathOf(*file);
    BareSndFile::TimeWholeLoads(state, file->Frames(), [&] {
        long long const total = BareSndFile::ReadWhole(path, block, kChannels);
        benchmark::DoNotOptimize(block.data());
        return total;
    });
}

void SndFileSplitLoad(benchmark::State& state, BenchFile const* file)
{
    std::vector<float> run(32768 * kChannels);
    std::string const path = PathOf(*file);
    BareSndFile::TimeWholeLoads(state, file->Frames(), [&] {
        long long const total = BareSndFile::ReadWholeIntoChannels(path, run);
        benchmark::DoNotOptimize(run.data());
        return total;
    });
}

void LibmadLoad(benchmark::State& state, BenchFile const* file)
{
    std::vector<float> out(static_cast<size_t>(file->rate) * (kSeconds + 1) * kChannels);
    std::string const path = PathOf(*file);
    for (auto _ : state) {
        unsigned long long const frames = BareLibmad::Load(path, out);
        benchmark::DoNotOptimize(out.data());
        if (frames < file->Frames() - 4096) {
            state.SkipWithError("short decode");
            break;
        }
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(file->Frames()), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints the usual table, then each load's CPU time over its reference's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            // Single runs, or the median of repetitions.
            if (run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median")
                mTimes[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nload CPU time / reference CPU time:\n");
        for (BenchFile const& file : kFiles) {
            std::string const reference = file.format == 0 ? "libmad/mp3" : std::string("sndfile/") + file.label;
            auto const bare = mTimes.find(reference);
            if (bare == mTimes.end() || !(bare->second > 0.0))
                continue;
            auto const split = mTimes.find(std::string("sndfile_split/") + file.label);
            if (split != mTimes.end())
                std::printf("  %-32s %.3f  (over %s)\n", split->first.c_str(), split->second / bare->second,
                            reference.c_str());
            for (char const* kind : {"provider", "provider_noenv"}) {
                for (char const* mode : {"decoded", "mapped"}) {
                    std::string const name = std::string(kind) + "/" + file.label + "/" + mode;
                    auto const load = mTimes.find(name);
                    if (load != mTimes.end())
                        std::printf("  %-32s %.3f  (over %s)\n", name.c_str(), load->second / bare->second,
                                    reference.c_str());
                }
            }
        }
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv)
{
    AKLogErrorMute();
    QVAudioServices::Install(&Services());
    if (!WriteFiles()) {
        std::fprintf(stderr, "can't write the benchmark files\n");
        return 1;
    }
    for (BenchFile const& file : kFiles) {
        std::string const label = file.label;
        for (bool const envelope : {true, false}) {
            std::string const kind = envelope ? "provider/" : "provider_noenv/";
            benchmark::RegisterBenchmark((kind + label + "/decoded").c_str(), ProviderLoad, &file, false, envelope)
                ->Unit(benchmark::kMillisecond);
            if (file.mappable)
                benchmark::RegisterBenchmark((kind + label + "/mapped").c_str(), ProviderLoad, &file, true, envelope)
                    ->Unit(benchmark::kMillisecond);
        }
        if (file.format == 0)
            benchmark::RegisterBenchmark("libmad/mp3", LibmadLoad, &file)->Unit(benchmark::kMillisecond);
        else {
            benchmark::RegisterBenchmark(("sndfile/" + label).c_str(), SndFileLoad, &file)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("sndfile_split/" + label).c_str(), SndFileSplitLoad, &file)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    QVAudioServices::Install(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
