#pragma once

// A stereo sound whose every frame tells its gain and its phase apart: a
// sine on the left and its cosine on the right (left = g·A·sin θ, right =
// g·A·cos θ, θ moving by a known step per frame). Written as the bytes of a
// sound file in any format, and heard back frame by frame: what a player
// gives is the sound scaled by a gain that moves smoothly, or it is noise,
// swapped channels, another pitch or a jump.

#include "tests/support/SoundFixtures.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace QuadratureSound {

constexpr double kAmplitude = 0.5;
constexpr double kHertz = 150.0;

// The sound as bytes of a file: `format` (libsndfile's), at `rate`, that many
// seconds, its samples times `sign`; a mono sound keeps the sine alone.
// Written through a scratch file so that the caller decides how they reach
// the played file.
inline std::vector<unsigned char> Bytes(std::string const& scratch, int format, double rate, double sign,
                                        double seconds, int channels = 2)
{
    SF_INFO info = {};
    info.channels = channels;
    info.samplerate = static_cast<int>(rate);
    info.format = format;
    SNDFILE* const file = sf_open(scratch.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return {};
    auto const frames = static_cast<sf_count_t>(seconds * rate);
    auto const width = static_cast<size_t>(channels);
    std::vector<double> samples(static_cast<size_t>(frames) * width);
    for (sf_count_t i = 0; i < frames; ++i) {
        double const theta = 2.0 * M_PI * kHertz * static_cast<double>(i) / rate;
        samples[static_cast<size_t>(i) * width] = sign * kAmplitude * std::sin(theta);
        if (width > 1)
            samples[static_cast<size_t>(i) * width + 1] = sign * kAmplitude * std::cos(theta);
    }
    bool const written = sf_writef_double(file, samples.data(), frames) == frames;
    sf_close(file);
    if (!written)
        return {};
    std::vector<unsigned char> bytes = SoundFixtures::ReadBytes(scratch);
    ::unlink(scratch.c_str());
    return bytes;
}

// The bytes WriteAt writes with one call.
constexpr size_t kWriteRun = 128 * 1024;

// The bytes from `offset` on written at that offset of the file, cut first
// or not, in runs as cp writes.
inline bool WriteAt(std::string const& path, std::vector<unsigned char> const& bytes, size_t offset, bool truncate)
{
    if (bytes.empty() || offset > bytes.size())
        return false;
    int const fd = ::open(path.c_str(), O_WRONLY | (truncate ? O_TRUNC : 0) | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = offset;
    while (done < bytes.size()) {
        size_t const run = std::min(kWriteRun, bytes.size() - done);
        ssize_t const wrote = ::pwrite(fd, bytes.data() + done, run, static_cast<off_t>(done));
        if (wrote <= 0)
            break;
        done += static_cast<size_t>(wrote);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

// Whether a writer writing a file in place from byte `from`, front to back
// as WriteAt does, may be seen standing just before byte `at`: anywhere past
// `from`. It may wait between two of its runs or two pages, and a reader of
// the file's pages sees a page while the system copies the write into it,
// so a block can read any prefix of the new bytes (a step was heard half a
// page past a page's start). The file then holds the new bytes before `at`
// and the old ones from it on; a step from the old samples into the new is
// never the file's.
inline bool WriterMayStopBefore(size_t at, size_t from) { return at > from; }

// Two channels of heard frames, each `stride` samples apart (1: one buffer
// a channel; 2: interleaved).
struct Channels {
    float const* left = nullptr;
    float const* right = nullptr;
    size_t stride = 1;

    float Left(size_t frame) const { return left[frame * stride]; }
    float Right(size_t frame) const { return right[frame * stride]; }
};

// How a hearing judges: the sound's amplitude as heard (kAmplitude times the
// output's gain), how far a frame may stand from g times the sound, and how
// much g may move from one frame to the next (a crossfade moves it by far
// less; a jump between the old samples and the new, by up to 2). `block`
// only names places in the fault.
struct Judge {
    double rate = 48000.0;
    double amplitude = kAmplitude;
    double frameTolerance = 0.02;
    double gainStepMax = 0.05;
    size_t block = 256;
    // The heard frames just before which the file's writer, writing new
    // samples over the old ones in place front to back, may stand still
    // (WriterMayStopBefore); empty: none. A block read meanwhile holds the
    // step the file then holds, from the new samples into the old ones at
    // full level: heard there, that step is the file's, not a jump.
    std::function<bool(size_t)> writerMayStopBefore;
};

// What was heard from a reference block on: the fault and its frame, empty
// when none, and the mean gain of the last block.
struct Heard {
    std::string fault;
    size_t at = 0;
    double endGain = 0.0;
};

// The phase at frame `reference`, from the block there, where the sound
// plays whole at a steady gain: the mean of each frame's phase taken back
// to the block's start.
inline double PhaseAt(Channels const& heard, size_t reference, Judge const& judge)
{
    double const step = 2.0 * M_PI * kHertz / judge.rate;
    double s = 0.0;
    double c = 0.0;
    for (size_t i = 0; i < judge.block; ++i) {
        double const theta =
            std::atan2(heard.Left(reference + i), heard.Right(reference + i)) - step * static_cast<double>(i);
        s += std::sin(theta);
        c += std::cos(theta);
    }
    return std::atan2(s, c);
}

// Hears the frames from `reference` (the start of a block of the sound
// whole) to `end`, each frame against the sound's phase carried on from the
// reference: every frame is g times the sound, and g moves by little from
// frame to frame except into silence (both channels 0, what a sound written
// over may turn into at once). `from`: where the hearing starts when it is
// before the reference (the phase carried back to it); the first frame heard
// is then taken to follow a frame at g = 1 or 0, whichever is nearer.
inline Heard Hear(Channels const& heard, size_t reference, size_t end, Judge const& judge,
                  size_t from = static_cast<size_t>(-1))
{
    Heard result;
    double const step = 2.0 * M_PI * kHertz / judge.rate;
    double const origin = PhaseAt(heard, reference, judge);
    double last = 1.0;
    if (from > reference) {
        from = reference;
    } else {
        double const theta = origin - step * static_cast<double>(reference - from);
        double const gain =
            (heard.Left(from) * std::sin(theta) + heard.Right(from) * std::cos(theta)) / judge.amplitude;
        last = std::fabs(gain) < 0.5 ? 0.0 : 1.0;
    }
    char text[256];
    for (size_t f = from; f < end; ++f) {
        double const theta = origin + step * (static_cast<double>(f) - static_cast<double>(reference));
        double const l = heard.Left(f) / judge.amplitude;
        double const r = heard.Right(f) / judge.amplitude;
        double const gain = l * std::sin(theta) + r * std::cos(theta);
        double const off = std::fabs(l - gain * std::sin(theta)) + std::fabs(r - gain * std::cos(theta));
        bool const silent = heard.Left(f) == 0.0f && heard.Right(f) == 0.0f;
        bool const step = !silent && std::fabs(gain - last) > judge.gainStepMax;
        bool const held = step && std::fabs(gain - 1.0) <= judge.gainStepMax && judge.writerMayStopBefore &&
                          judge.writerMayStopBefore(f);
        if (off * judge.amplitude > judge.frameTolerance || std::fabs(gain) > 1.0 + judge.frameTolerance ||
            (step && !held)) {
            std::snprintf(text, sizeof text,
                          "block %zu frame %zu (heard from block %zu): heard %.4f %.4f, the sound times %.3f "
                          "(%.3f the frame before) with %.4f left over",
                          f / judge.block, f % judge.block, reference / judge.block, heard.Left(f), heard.Right(f),
                          gain, last, off * judge.amplitude);
            result.fault = text;
            result.at = f;
            return result;
        }
        last = gain;
    }
    double sum = 0.0;
    size_t const lastBlock = end - std::min(end - reference, judge.block);
    for (size_t f = lastBlock; f < end; ++f) {
        double const theta = origin + step * static_cast<double>(f - reference);
        sum += (heard.Left(f) * std::sin(theta) + heard.Right(f) * std::cos(theta)) / judge.amplitude;
    }
    result.endGain = end > lastBlock ? sum / static_cast<double>(end - lastBlock) : 0.0;
    return result;
}

}  // namespace QuadratureSound
