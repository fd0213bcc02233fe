#pragma once

// The 16-bit stereo WAV files the engine and control benchmarks open,
// register and undo over: silence by default, or the samples a function
// gives.

#include <sndfile.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace BenchStereoSound {

// `frames` frames at that rate; sample i of the interleaved samples is
// sample(i), 0 without a function. A file that cannot be written ends the
// benchmark: its figures would be of nothing.
inline void Write(std::string const& path, int rate, sf_count_t frames,
                  std::function<float(std::size_t)> const& sample = nullptr)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        std::abort();
    std::vector<float> samples(2 * static_cast<std::size_t>(frames), 0.0f);
    if (sample)
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = sample(i);
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
}

}  // namespace BenchStereoSound
