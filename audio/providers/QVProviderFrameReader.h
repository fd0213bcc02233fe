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
// Each read of a mapped sound keeps a few of the bytes it reads before it
// reads them, and looks after it has read (QVProviderReadCheck): what it read
// stands when the file held those bytes all along, no fault was caught in
// the mapping and the file still holds the header the sound was read with
// (the look after covers a change made before the read). A write or copy
// that does not stand is read again once, the file then past the change;
// else, and for an add, what was read is written or added as silence (an add
// silences the frames it added to), and so is every later read of a sound
// whose header changed or whose mapping faulted. Where the file is leased,
// the look is the sound's guard word, loaded when the reader takes the sound
// and again after each read, in place of the compares (QVProviderLeases).

#include "audio/providers/QVProviderLeases.h"
#include "audio/providers/QVProviderReadCheck.h"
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
    // ReadFrames without the look after it: for a caller that reads a
    // block's frames in runs (the resampling kernel) and looks once after its
    // last run (KeepsHeader), silencing what it read when that fails.
    void ReadFramesUnchecked(long long first, unsigned int count, double* frames) const;
    // After unchecked reads: whether what they read stands
    // (QVProviderReadCheck), or the sound is not mapped.
    bool KeepsHeader() const { return mSound == nullptr || HeaderHolds(); }
    // The guard word loaded when the reader took the sound (odd: leased),
    // 0 when not readable.
    uint32_t GetGuardSeen() const { return mGuard; }
    // After reads: whether the file could not have been written since the
    // reader took the sound (QVProviderLeases::Held); only for a readable one.
    bool IsGuarded() const { return QVProviderLeases::Held(*mSound, mGuard); }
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

    // Where two frames of a mapped sound start in its mapping, and the 8
    // bytes from there (the frame and what follows it: a change of either is
    // a change), for a reader to find later whether the frames it read are
    // still the file's (FrameBytesHold); null and 0 for a frame of which 8
    // bytes do not lie inside the samples, both for a sound not mapped.
    // Inline: a player's block calls it for every track.
    void KeepFrameBytes(long long const* at, unsigned char const** where, unsigned long long* words) const
    {
        where[0] = where[1] = nullptr;
        words[0] = words[1] = 0;
        // wordFrames is 0 for a sound not mapped (or never described); a
        // negative frame compares as a large one.
        unsigned long long const frames = mSound != nullptr ? mSound->wordFrames : 0;
        for (unsigned int i = 0; i < 2; ++i)
            if (static_cast<unsigned long long>(at[i]) < frames) {
                where[i] = mSound->frameBytesAt + static_cast<unsigned long long>(at[i]) * mSound->bytesPerFrame;
                words[i] = QVProviderLoadWord(where[i], 8);
            }
    }
    // Whether the bytes KeepFrameBytes kept are still there; only for this
    // reader's sound, the one they were kept of, still published.
    static bool FrameBytesHold(unsigned char const* const* where, unsigned long long const* words)
    {
        unsigned long long diff = 0;
        for (unsigned int i = 0; i < 2; ++i)
            if (where[i] != nullptr)
                diff |= QVProviderLoadWord(where[i], 8) ^ words[i];
        return diff == 0;
    }
    // After this reader's reads: FrameBytesHold, or without a compare when
    // the bytes were kept by a reader that saw the same odd guard word
    // (`keptGuard`) and the file was leased all along since.
    bool KeptFramesHold(unsigned char const* const* where, unsigned long long const* words, uint32_t keptGuard) const
    {
        if ((keptGuard & 1u) != 0 && keptGuard == mGuard && IsGuarded())
            return true;
        return FrameBytesHold(where, words);
    }

private:
    // Reads the sound when its layout can be read: a sound described before
    // it was published has its layout copied, inline (every read of a mix
    // block makes a reader). The header's lines are not asked for ahead
    // here: a block of many tracks is slower for it, the look's loads after
    // the read waiting less than a fetch just before the read.
    void Take(QVProviderSound const* sound)
    {
        if (sound == nullptr || !sound->framesDescribed) {
            TakeUndescribed(sound);
        } else if (sound->framesReadable) {
            mSound = sound;
            mNativeFloats = sound->nativeFloats;
            mNativeInt16 = sound->nativeInt16;
            mGuard = QVProviderLeases::Seen(*sound);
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
    // The same without the look at the header after it.
    void WriteMappedFramesUnchecked(long long from, unsigned int count, double* const* destinations) const;
    // After a read of mapped samples: whether the header still holds; if
    // not, `count` frames of every channel from `offset` are set to 0.
    // Inline: every read of a mix block ends with it.
    bool KeptHeader(double* const* destinations, size_t offset, size_t count) const
    {
        if (HeaderHolds())
            return true;
        Silence(destinations, offset, count);
        return false;
    }
    // Before a read of `count` mapped frames from `from`: a few of their
    // bytes kept for the look after it (HeaderHolds).
    void KeepFrames(long long from, unsigned int count) const
    {
        mCheck.KeepFrames(*mSound, static_cast<unsigned long long>(from), count);
    }
    // After reads of a mapped sound: what they read stands, by the file's
    // lease or by the compares (QVProviderReadCheck).
    bool HeaderHolds() const
    {
        if (!IsGuarded())
            return mCheck.Holds(*mSound);
        mCheck.Clear();
        return true;
    }
    // `count` frames of every channel from `offset` set to 0.
    void Silence(double* const* destinations, size_t offset, size_t count) const;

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
    uint32_t mGuard = 0;                    // the sound's guard word when taken (QVProviderLeases)
    mutable QVProviderReadCheck mCheck;     // kept before each read, looked at after
};

// A frame reader read in runs by the resampling kernel, without the look at
// the header after each run: the caller looks once after the kernel's last
// run (QVProviderFrameReader::KeepsHeader) and silences what it wrote or
// added when the header changed. Block thread; as long as the reader.
class QVProviderFrameRuns final : public QVResampleFrameReader
{
public:
    explicit QVProviderFrameRuns(QVProviderFrameReader const& reader) : mReader(reader) {}
    unsigned int FrameChannelCount() const override { return mReader.FrameChannelCount(); }
    void ReadFrames(long long first, unsigned int count, double* frames) const override
    {
        mReader.ReadFramesUnchecked(first, count, frames);
    }

private:
    QVProviderFrameReader const& mReader;
};
