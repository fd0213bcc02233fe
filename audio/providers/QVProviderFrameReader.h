#pragma once

// QVProviderFrameReader: a provider's published sound read as interleaved
// double frames, converted as they are read, for the mixing path to sum
// straight into its blocks (resampled through QVSig's frame kernel, or
// added as they are). The frames are the ones QVProvider::CopySampleBuffer
// gives, to the bit: the same conversion, and 0 where the sound has no frame.
//
// It loads the provider's sound pointer once, like a copy does, and reads
// that sound for as long as it lives, inside a read section of its own
// (QVProviderReaders), or inside the caller's when it is given one that
// stays open as long as the reader: keep it for one block at most. Reading
// allocates, locks and logs nothing.
//
// A mapped sound is taken only while its file keeps the header it was read
// with, and each read checks it again after it: what was read while the
// header changed is written or added as silence (an add silences the
// frames it added to), and the sound is never read again
// (QVProviderSoundHeaderHolds).

#include "audio/providers/QVProviderReaders.h"
#include "audio/providers/QVProviderSound.h"
#include "audio/resampling/QVResampleFrameReader.h"

#include <cstdint>
#include <optional>

class QVProvider;

class QVProviderFrameReader final : public QVResampleFrameReader
{
public:
    // section: a read section the caller holds open for as long as the
    // reader lives; null opens one of the reader's own.
    explicit QVProviderFrameReader(QVProvider const& provider, QVProviderReaders::Scope const* section = nullptr);
    // A sound some reader loaded inside the read section the caller still
    // holds open (the sound stays good until that section ends, whatever
    // its provider publishes meanwhile).
    QVProviderFrameReader(QVProviderSound const& sound, QVProviderReaders::Scope const&) { Take(&sound); }

    // Works out how readers read the sound; a provider calls it before it
    // publishes the sound (a sound never described is worked out at each read).
    static void DescribeSound(QVProviderSound* sound);

    // A sound is published and its samples can be converted.
    bool IsReadable() const { return mSound != nullptr; }
    unsigned int FrameChannelCount() const override { return mSound != nullptr ? mSound->channelCount : 0; }
    long long FrameCount() const { return mSound != nullptr ? static_cast<long long>(mSound->frameCount) : 0; }
    // The sound read (null when not readable).
    QVProviderSound const* GetSound() const { return mSound; }
    // Which samples the sound holds now (QVProviderSound::generation; 0
    // when not readable): load it before the frames it stands for.
    unsigned long long GetSoundGeneration() const
    {
        return mSound != nullptr ? mSound->generation.load(std::memory_order_acquire) : 0;
    }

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
    // WriteFrames of `count` frames from `first` into destinations, then of
    // the `more` frames after them into next: a block and its overlap tail,
    // checked once when they lie inside a mapped sound. False when either
    // write is (both are tried).
    bool WriteFramesSplit(long long first, unsigned int count, double* const* destinations, unsigned int more,
                          double* const* next) const;
    // Whether WriteFrames writes this sound (else it returns false).
    bool CanWriteFrames() const;

    // The raw bytes of three frames of a mapped sound (of each its first 8,
    // 4, 2 or 1: the most that fit in the frame), 0 for a frame it has not,
    // all 0 for a sound not mapped: what a reader keeps to find whether the
    // frames it read are still the file's. Inline: a player's block calls it
    // twice a track.
    void FrameWords(long long const* at, unsigned long long* words) const
    {
        words[0] = words[1] = words[2] = 0;
        if (mSound == nullptr || mSound->mode != kQVProviderModeMapped)
            return;
        QVSampleRawPCMData const& raw = mSound->rawData;
        unsigned char const* const data = raw.Data();
        unsigned int const bytes = raw.BytesPerSample() * raw.ChannelCount();
        unsigned long long const frames = mSound->frameCount;
        for (unsigned int i = 0; i < 3; ++i)
            if (static_cast<unsigned long long>(at[i]) < frames)
                words[i] = QVProviderLoadWord(data + static_cast<unsigned long long>(at[i]) * bytes, bytes);
    }

private:
    // Reads the sound when its layout can be read: a sound described before
    // it was published has its layout copied, inline (every read of a mix
    // block makes a reader).
    void Take(QVProviderSound const* sound)
    {
        if (sound == nullptr || !sound->framesDescribed) {
            TakeUndescribed(sound);
        } else if (sound->framesReadable && QVProviderSoundHeaderHolds(*sound)) {
            mSound = sound;
            mNativeFloats = sound->nativeFloats;
            mNativeInt16 = sound->nativeInt16;
        }
    }
    // Take for a sound never described: its layout worked out.
    void TakeUndescribed(QVProviderSound const* sound);
    // AddFrames of a stretch that crosses an end of the sound, or of a
    // layout converted first.
    void AddFramesOtherwise(long long first, unsigned int count, double* const* destinations, double gain) const;

    // Frames [from, from + count), all inside the sound, of mapped floats or
    // 16-bit integers of at most two channels, written.
    void WriteMappedFrames(long long from, unsigned int count, double* const* destinations) const;
    // After a read of mapped samples: whether the header still holds; if
    // not, `count` frames of every channel from `offset` are set to 0.
    bool KeptHeader(double* const* destinations, size_t offset, size_t count) const;

    // The frames [first, first + count) that lie inside the sound.
    bool Inside(long long first, unsigned int count, long long* from, long long* to) const
    {
        *from = first > 0 ? first : 0;
        long long const end = first + static_cast<long long>(count);
        long long const frames = FrameCount();
        *to = end < frames ? end : frames;
        return *to > *from;
    }

    // Opened before the pointer is loaded, closed after the last read,
    // unless the caller holds one.
    std::optional<QVProviderReaders::Scope> mReading;
    QVProviderSound const* mSound = nullptr;
    float const* mNativeFloats = nullptr;   // mapped 32-bit floats in this machine's order, else null
    int16_t const* mNativeInt16 = nullptr;  // mapped 16-bit integers in this machine's order, else null
};
