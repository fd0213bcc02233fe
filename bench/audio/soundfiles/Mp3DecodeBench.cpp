// Loading an MP3 file through the MP3 reader, beside a bare libmad decoding
// loop over the same file (the whole file in memory, every frame decoded,
// synthesised and converted to float): the least a decoded load can cost.
// Each row reports:
//   ms/load     time of one whole load;
//   x_bare      time of one load / time of the bare decoding loop.
// Rows: the bare loop itself; a load whose exact frame count is cached (the
// provider's load, after it read the file's info); a first opening, which
// also counts the frames.
// The file: 60 s of a stereo sine at 44.1 kHz, 192 kbit/s, encoded once.
// Run: bench_audio_Mp3DecodeBench [--benchmark_filter=...]

#include "audio/soundfiles/QVSoundFileReaderLibMad.h"
#include "bench/audio/soundfiles/BareLibmad.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
// Frames per read, as a provider reads blocks of 8 MB of interleaved floats.
constexpr unsigned long long kBlockFrames = (8u << 20) / (2 * sizeof(float));

// Kept until exit, when the file is removed.
std::string const& FilePath()
{
    static std::string const& path = *new std::string([] {
        char pattern[] = "/tmp/mp3bench_XXXXXX";
        int const fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        std::string const name = std::string(pattern) + ".mp3";
        std::rename(pattern, name.c_str());
        if (!BareLibmad::WriteSineFile(name, kRate, kSeconds))
            std::abort();
        std::atexit([] { std::remove(FilePath().c_str()); });
        return name;
    }());
    return path;
}

unsigned long long BareLoad(std::vector<float>& out) { return BareLibmad::Load(FilePath(), out); }

double BareMsPerLoad()
{
    static double const ms = [] {
        std::vector<float> out(static_cast<size_t>(kRate) * (kSeconds + 1) * 2);
        double best = 1e300;
        for (int run = 0; run < 5; ++run) {
            auto const t0 = Clock::now();
            benchmark::DoNotOptimize(BareLoad(out));
            best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        return best;
    }();
    return ms;
}

// One load through the reader: open, read every frame block by block, close.
unsigned long long ReaderLoad(std::vector<float>& out)
{
    QVSoundFileReaderLibMad reader{AKFilePath(FilePath())};
    if (reader.Open() != 0)
        std::abort();
    unsigned long long const total = reader.GetFileInfo().frameCount;
    unsigned long long done = 0;
    while (done < total) {
        unsigned long long count = std::min(kBlockFrames, total - done);
        if (reader.ReadNextFrames(out.data() + done * 2, &count) != 0 || count == 0)
            break;
        done += count;
    }
    reader.Close();
    return done;
}

// Sets the counters of a row; the reference is measured on first use.
void SetCounters(benchmark::State& state, double ms)
{
    state.counters["ms/load"] = ms;
    state.counters["x_bare"] = ms / BareMsPerLoad();
}

void BM_BareLibmad(benchmark::State& state)
{
    std::vector<float> out(static_cast<size_t>(kRate) * (kSeconds + 1) * 2);
    BareMsPerLoad();  // encodes the file, outside the timing
    auto const t0 = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareLoad(out));
    SetCounters(state, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / state.iterations());
}
BENCHMARK(BM_BareLibmad)->Unit(benchmark::kMillisecond);

void BM_ReaderLoadCounted(benchmark::State& state)
{
    std::vector<float> out(static_cast<size_t>(kRate) * (kSeconds + 1) * 2);
    ReaderLoad(out);  // the count is cached from here on
    auto const t0 = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReaderLoad(out));
    SetCounters(state, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / state.iterations());
}
BENCHMARK(BM_ReaderLoadCounted)->Unit(benchmark::kMillisecond);

void BM_ReaderFirstOpen(benchmark::State& state)
{
    std::vector<float> out(static_cast<size_t>(kRate) * (kSeconds + 1) * 2);
    long long stamp = 1000000000;
    double ms = 0.0;
    for (auto _ : state) {
        // A new modification time makes the reader count the frames again.
        state.PauseTiming();
        timespec times[2] = {{static_cast<time_t>(++stamp), 0}, {static_cast<time_t>(stamp), 0}};
        utimensat(AT_FDCWD, FilePath().c_str(), times, 0);
        state.ResumeTiming();
        auto const t0 = Clock::now();
        benchmark::DoNotOptimize(ReaderLoad(out));
        ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    SetCounters(state, ms / state.iterations());
}
BENCHMARK(BM_ReaderFirstOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
