#pragma once

// QVProviderFrameReader: a provider's published sound read as interleaved
// double frames, converted as they are read, for the mixing path to sum
// straight into its blocks (resampled through QVSig's frame kernel, or
// added as they are). The frames are the ones QVProvider::CopySampleBuffer
// gives, to the bit: the same conversion, and 0 where the sound has no frame.
//
// It loads the provider's sound pointer once, like a copy does, and reads
// that sound for as long as it lives, inside a read section of its own
// (QVProviderReaders): keep it for one block at most. Reading allocates,
// locks and logs nothing.

#include "audio/providers/QVProviderReaders.h"
#include "audio/resampling/QVResampleFrameReader.h"

#include <cstdint>

class QVProvider;
struct QVProviderSound;

class QVProviderFrameReader final : public QVResampleFrameReader
{
public:
    explicit QVProviderFrameReader(QVProvider const& provider);

    // A sound is published and its samples can be converted.
    bool IsReadable() const { return mSound != nullptr; }
    unsigned int FrameChannelCount() const override;
    long long FrameCount() const;

    void ReadFrames(long long first, unsigned int count, double* frames) const override;
    // destinations[c][i] += channel c of frame first + i, times the gain
    // unless it is within 1e-6 of 1, for every channel; frames the sound has
    // not add 0: what copying the frames, applying the gain and adding the
    // copy gives, to the bit. Nothing when the sound is not readable (or
    // has more than 2048 channels).
    void AddFrames(long long first, unsigned int count, double* const* destinations, double gain) const;

    // destinations[c][i] = channel c of frame first + i, for every channel,
    // 0 where the sound has no frame: what CopySampleBuffer writes, to the
    // bit. Only 32-bit floats and 16-bit integers in this machine's order,
    // and decoded sounds, are written this way: false, nothing written, for
    // other layouts.
    bool WriteFrames(long long first, unsigned int count, double* const* destinations) const;

private:
    // The frames [first, first + count) that lie inside the sound.
    bool Inside(long long first, unsigned int count, long long* from, long long* to) const;

    // Opened before the pointer is loaded, closed after the last read.
    QVProviderReaders::Scope const mReading;
    QVProviderSound const* mSound = nullptr;
    float const* mNativeFloats = nullptr;   // mapped 32-bit floats in this machine's order, else null
    int16_t const* mNativeInt16 = nullptr;  // mapped 16-bit integers in this machine's order, else null
};
