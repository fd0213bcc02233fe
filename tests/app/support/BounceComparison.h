#pragma once

// What the JACK tests compare: a capture of the program's outputs against
// the engine's offline bounce of the same sequence, both read whole as
// floats and compared from where each first sounds (a capture starts
// before the play does).

#include "engine/bounce/QVBounceMgr.h"
#include "engine/bounce/QVBounceParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectSequence.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelCache.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace BounceComparison {

// Every frame of a float sound file, interleaved, with its channel count.
struct Sound {
    int channels = 0;
    std::vector<float> samples;
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + channel]; }
    // The first frame holding a sample that is not 0 in any channel.
    size_t FirstSounding() const
    {
        for (size_t i = 0; i < samples.size(); ++i) {
            if (samples[i] != 0.0f)
                return i / static_cast<size_t>(channels);
        }
        return Frames();
    }
};

// The sound file at that path; no channels when it cannot be read.
inline Sound ReadSound(std::string const& path)
{
    Sound sound;
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return sound;
    sound.channels = info.channels;
    sound.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
    return sound;
}

// Whether both are stereo and hold that many frames from where each first
// sounds.
inline bool BothHold(Sound const& capture, Sound const& bounce, size_t frames)
{
    return capture.channels == 2 && bounce.channels == 2 && capture.Frames() >= capture.FirstSounding() + frames &&
           bounce.Frames() >= bounce.FirstSounding() + frames;
}

// The largest difference of two stereo sounds that both hold that many
// frames from where each first sounds; `at` takes the frame, counted from
// those starts.
inline double LargestDifference(Sound const& capture, Sound const& bounce, size_t frames, size_t* at)
{
    size_t const captureStart = capture.FirstSounding();
    size_t const bounceStart = bounce.FirstSounding();
    double worst = 0.0;
    *at = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < 2; ++c) {
            double const difference =
                std::fabs(static_cast<double>(capture.At(captureStart + f, c)) - bounce.At(bounceStart + f, c));
            if (difference > worst) {
                worst = difference;
                *at = f;
            }
        }
    }
    return worst;
}

// Whether the capture holds the bounce over that many frames within the
// tolerance.
inline bool SameWithin(Sound const& capture, Sound const& bounce, size_t frames, double tolerance)
{
    size_t at = 0;
    return BothHold(capture, bounce, frames) && LargestDifference(capture, bounce, frames, &at) <= tolerance;
}

// The engine's offline bounce of the sequence, that long, stereo 32-bit
// float WAV at that rate, written to `path` and read back.
inline void BounceSequence(QVDocument* document, QVObjectSequence* sequence, double seconds, double rate,
                           std::string const& path, Sound* bounce)
{
    AKTreeSel selection(document->GetTree());
    selection.InitWithObject(sequence);
    AKTreeSelCache store;
    ASSERT_EQ(document->GetTree()->WriteTreeSelToCache(&store, selection), 0);
    QVBounceParam param;
    param.soundFormat = QVAudioFormatFromAKString(AKString("wav"));
    param.pcmInfo = kQVAudioPCMInfoFloat | 32;
    param.channelCount = 2;
    param.sampleRate = rate;
    param.duration = seconds;
    ASSERT_EQ(QVBounceMgr::sShared.LaunchBounce(kQVBounceModeSync, store, AKFilePath(path.c_str()), param), 0);
    *bounce = ReadSound(path);
}

}  // namespace BounceComparison
