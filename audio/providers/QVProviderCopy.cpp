// QVProvider: copies of the samples for the mixing path, the displays and the
// C-style interface. Nothing here allocates, locks or logs.

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderReadCheck.h"
#include "audio/providers/QVProviderReaders.h"
#include "audio/signal/QVSig.h"

#include <algorithm>
#include <cstring>

// State and frame count are separate atomics, so the state is looked at on both sides of the
// count: a count read just before the load ended could be too small for the finished sound. With
// 100000 frames and 40000 published, the answer is 40000 while loading and 100000 afterwards.
unsigned long long QVProvider::ReadableFrames(QVProviderSound const& sound) const
{
    if (sound.mode != kQVProviderModeDecoded || GetState() != kQVProviderStateLoading)
        return sound.frameCount;
    unsigned long long const loaded = mLoadedFrames.load(std::memory_order_acquire);
    // Ended meanwhile: every frame is in, published with the state.
    if (GetState() != kQVProviderStateLoading)
        return sound.frameCount;
    return std::min(loaded, sound.frameCount);
}

// The destination's frame count sets how much is wanted. With 512 wanted at position -100 from a
// sound of 300 frames, first is 0, end 300, length 300 and offset 100: frames 0 to 99 and 400 to
// 511 are zeroed and the sound lands in 100 to 399. The margins are zeroed whatever `zero` says;
// that flag governs only the calls that answer false.
template <class T>
bool QVProvider::CopySampleBuffer(QXSampleBuffer<T>* destination, int destinationChannel, int sourceChannel,
                                  long long position, bool zero, unsigned long long* copied) const
{
    if (destination == nullptr)
        return false;
    // One load of the pointer, inside a read section: the sound stays whole
    // for this call even when it is taken back meanwhile.
    QVProviderReaders::Scope const reading;
    // Can be null in a state other than idle, as while the loader still checks a mapped sound of
    // floats. Channels and total are then 0: a given source channel is refused, and -1 finds no
    // frames and answers false.
    QVProviderSound const* const sound = GetState() != kQVProviderStateIdle ? GetSound() : nullptr;
    unsigned int const channels = sound != nullptr ? sound->channelCount : 0;
    bool const refused =
        GetState() == kQVProviderStateIdle ||
        (destinationChannel != -1 &&
         (destinationChannel < 0 || static_cast<unsigned int>(destinationChannel) >= destination->ChannelCount())) ||
        (sourceChannel != -1 && (sourceChannel < 0 || static_cast<unsigned int>(sourceChannel) >= channels));
    if (refused) {
        if (zero)
            destination->Zeroset(kQVSampleRangeAll);
        return false;
    }

    // Signed, so that a negative position compares correctly with the bounds of the sound.
    long long const wanted = static_cast<long long>(destination->FrameCount());
    long long const total = sound != nullptr ? static_cast<long long>(sound->frameCount) : 0;
    long long const first = std::max(position, 0ll);
    long long const end = std::min(position + wanted, total);
    bool done = false;
    unsigned long long length = 0;
    if (wanted > 0 && end > first) {
        length = static_cast<unsigned long long>(end - first);
        unsigned long long const offset = position < 0 ? static_cast<unsigned long long>(-position) : 0;
        if (length < static_cast<unsigned long long>(wanted)) {
            destination->Zeroset(QVSampleRangeMake(-1, 0, offset));
            destination->Zeroset(
                QVSampleRangeMake(-1, offset + length, static_cast<unsigned long long>(wanted) - offset - length));
        }
        // Frames the loader has not published yet read as silence.
        unsigned long long const readable = ReadableFrames(*sound);
        unsigned long long const start = static_cast<unsigned long long>(first);
        // The comparison comes first because the unsigned difference would wrap when the loader is
        // still behind the start. With 1000 readable, start 900 and length 300, known is 100 and
        // the other 200 frames are silence.
        unsigned long long const known = readable > start ? std::min(length, readable - start) : 0;
        if (known < length)
            destination->Zeroset(QVSampleRangeMake(destinationChannel, offset + known, length - known));
        QVSampleRange const des = QVSampleRangeMake(destinationChannel, offset, known);
        QVSampleRange const src = QVSampleRangeMake(sourceChannel, start, known);
        // Mapped samples are kept only when they are the file as it stood
        // at one instant under the header they were read with, looked at
        // after the copy (which covers a change before it): copied again
        // once, else silence, as the pages of a cut file read
        // (QVProviderReadCheck).
        if (sound->mode == kQVProviderModeMapped) {
            bool held = false;
            // Each attempt takes a fresh check, notes the frames before copying and asks
            // afterwards whether they held; a sound that may not be read again gets one attempt.
            for (unsigned int read = 0; read < QVProviderReadCheck::kReadsMax && !held; ++read) {
                QVProviderReadCheck check;
                check.KeepFrames(*sound, start, known);
                done = destination->CopyCastDeinterleavePCMData(sound->rawData, des, src);
                held = check.Holds(*sound);
                if (!QVProviderReadCheck::MayReadAgain(*sound))
                    break;
            }
            // Silence counts as a successful copy here, so the caller still gets the full length
            // and true.
            if (!held) {
                destination->Zeroset(des);
                done = true;
            }
        } else if (sound->mode == kQVProviderModeDecoded)
            done = known == 0 || destination->CopyCast(sound->samples, des, src);
    }
    // Reached without success when the range misses the sound or a copy call failed.
    if (!done && zero)
        destination->Zeroset(kQVSampleRangeAll);
    // Includes frames the loader has not published yet: it tells how far the sound covers the
    // destination, not how much is loaded.
    if (copied != nullptr)
        *copied = done ? length : 0;
    return done;
}

// The destination must hold the wanted frames times the sound's channel count, since the part past
// the copied frames is written too. Wanting 0 frames answers true and touches nothing.
template <class T>
bool QVProvider::CopyRawInterleavedSampleBuffer(T* destination, unsigned long long* count,
                                                unsigned long long first) const
{
    QVProviderReaders::Scope const reading;
    QVProviderSound const* const sound = GetState() != kQVProviderStateIdle ? GetSound() : nullptr;
    if (GetState() == kQVProviderStateIdle || destination == nullptr || count == nullptr) {
        if (count != nullptr)
            *count = 0;
        return false;
    }
    unsigned long long const wanted = *count;
    if (wanted == 0)
        return true;
    unsigned int const channels = sound != nullptr ? sound->channelCount : 0;
    unsigned long long const total = sound != nullptr ? sound->frameCount : 0;
    bool done = false;
    unsigned int copiedFrames = 0;
    // A start exactly at the end is accepted and answers true with 0 frames; one beyond the end
    // answers false.
    if (sound != nullptr && first <= total) {
        copiedFrames = static_cast<unsigned int>(std::min(wanted, total - first));
        if (sound->mode == kQVProviderModeMapped) {
            // The file at one instant under the header the sound was read
            // with, as above.
            bool held = copiedFrames == 0;
            done = held;
            for (unsigned int read = 0; read < QVProviderReadCheck::kReadsMax && !held; ++read) {
                QVProviderReadCheck check;
                check.KeepFrames(*sound, first, copiedFrames);
                // The run is copied as a single channel of frames times channels samples, the
                // source being interleaved like the destination: 256 stereo frames are 512
                // samples.
                done = QVSig::CopyCastInterleavePCMData(destination, sound->rawData.FramePtrConst(first),
                                                        sound->rawData.PCMInfo(), 0, 1, copiedFrames * channels);
                held = check.Holds(*sound);
                if (!QVProviderReadCheck::MayReadAgain(*sound))
                    break;
            }
            if (!held) {
                std::memset(destination, 0, static_cast<size_t>(copiedFrames) * channels * sizeof(T));
                done = true;
            }
        } else if (sound->mode == kQVProviderModeDecoded) {
            // Frames the loader has not published yet read as silence.
            unsigned long long const readable = ReadableFrames(*sound);
            unsigned int const known = static_cast<unsigned int>(
                readable > first ? std::min<unsigned long long>(copiedFrames, readable - first) : 0);
            // Decoded samples lie channel by channel, so each pass fills one channel's slots in
            // the interleaved destination.
            for (unsigned int channel = 0; channel < channels && known > 0; ++channel)
                QVSig::CopyCastInterleave(destination, sound->samples.SamplePtrConst(channel, first), channel, channels,
                                          known);
            if (known < copiedFrames)
                std::memset(destination + static_cast<unsigned long long>(known) * channels, 0,
                            static_cast<size_t>(copiedFrames - known) * channels * sizeof(T));
            done = true;
        }
    }
    if (!done)
        copiedFrames = 0;
    // With 512 wanted from frame 900 of 1000, 100 frames are copied, 412 zeroed and the count
    // answers 100. Without a sound the channel count is 0, the size of a frame is unknown and the
    // destination stays as it was.
    if (channels > 0 && wanted > copiedFrames)
        std::memset(destination + static_cast<unsigned long long>(copiedFrames) * channels, 0,
                    static_cast<size_t>((wanted - copiedFrames) * channels) * sizeof(T));
    *count = copiedFrames;
    return done;
}

// The template bodies live in this file, so other files can link only the sample types
// instantiated here; a further type needs its own lines.
template bool QVProvider::CopySampleBuffer<float>(QXSampleBuffer<float>*, int, int, long long, bool,
                                                  unsigned long long*) const;
template bool QVProvider::CopySampleBuffer<double>(QXSampleBuffer<double>*, int, int, long long, bool,
                                                   unsigned long long*) const;
template bool QVProvider::CopyRawInterleavedSampleBuffer<float>(float*, unsigned long long*, unsigned long long) const;
template bool QVProvider::CopyRawInterleavedSampleBuffer<double>(double*, unsigned long long*,
                                                                 unsigned long long) const;
