#pragma once

// The libsndfile side of the loading benchmarks: a stereo sine written in a
// given format, and the least a decoded load can cost, a bare
// sf_readf_float loop over the whole file in blocks of interleaved floats.

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace BareSndFile {

// A new temporary folder named after `prefix`; empty when none can be made.
inline std::string MakeFolder(char const* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// `frames` of a stereo sine (441 Hz left at 0.5, 1000 Hz right at 0.25).
inline std::vector<float> SineFrames(unsigned long long frames, int rate)
{
    std::vector<float> samples(frames * 2);
    for (unsigned long long f = 0; f < frames; ++f) {
        samples[f * 2] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 441.0 * f / rate));
        samples[f * 2 + 1] = static_cast<float>(0.25 * std::sin(2.0 * M_PI * 1000.0 * f / rate));
    }
    return samples;
}

// Writes the stereo frames in the libsndfile format; false when the file
// cannot be written.
inline bool WriteFile(std::string const& path, int format, std::vector<float> const& samples, int rate)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    sf_count_t const frames = static_cast<sf_count_t>(samples.size() / 2);
    bool const written = sf_writef_float(handle, samples.data(), frames) == frames;
    sf_close(handle);
    return written;
}

// Reads the whole file in blocks of `block.size() / channels` frames; the
// frames read, or -1 when libsndfile refuses the file.
inline long long ReadWhole(std::string const& path, std::vector<float>& block, unsigned int channels)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (handle == nullptr)
        return -1;
    sf_count_t const blockFrames = static_cast<sf_count_t>(block.size() / channels);
    long long total = 0;
    for (;;) {
        sf_count_t const count = sf_readf_float(handle, block.data(), blockFrames);
        if (count <= 0)
            break;
        total += count;
    }
    sf_close(handle);
    return total;
}

// The least a decoded load into a sound's own memory can cost: the whole
// file read with sf_readf_float in runs of `run.size() / 2` stereo frames,
// each run spread into two fresh channel blocks that read as silence until
// written (calloc), freed at the end; the frames read, or -1 when
// libsndfile refuses the file or memory is short.
inline long long ReadWholeIntoChannels(std::string const& path, std::vector<float>& run)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (handle == nullptr)
        return -1;
    size_t const frames = static_cast<size_t>(info.frames);
    auto* const left = static_cast<float*>(std::calloc(frames, sizeof(float)));
    auto* const right = static_cast<float*>(std::calloc(frames, sizeof(float)));
    sf_count_t const runFrames = static_cast<sf_count_t>(run.size() / 2);
    long long total = 0;
    while (left != nullptr && right != nullptr && info.channels == 2) {
        sf_count_t const count = sf_readf_float(handle, run.data(), runFrames);
        if (count <= 0 || static_cast<size_t>(total + count) > frames)
            break;
        for (sf_count_t i = 0; i < count; ++i) {
            left[total + i] = run[2 * i];
            right[total + i] = run[2 * i + 1];
        }
        total += count;
    }
    sf_close(handle);
    bool const allocated = left != nullptr && right != nullptr;
    std::free(left);
    std::free(right);
    return allocated ? total : -1;
}

// Times whole loads by `load` (the frames it read, or < 0 when libsndfile
// refused the file), each checked to give `frames` frames.
template <typename Load>
void TimeWholeLoads(benchmark::State& state, unsigned long long frames, Load load)
{
    for (auto _ : state) {
        long long const total = load();
        if (total < 0) {
            state.SkipWithError("libsndfile refused the file");
            return;
        }
        if (static_cast<unsigned long long>(total) != frames)
            state.SkipWithError("short load");
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace BareSndFile
