// QVPlainTrackMix: a single player's tracks read plainly into its extended
// block, its first frames taken from the kept overlap tail when the block
// continues the previous one; a lone track's goes straight into the block
// the caller takes.

#include "engine/audio/QVPlainTrackMix.h"

#include "engine/tracks/QVObjectTrack.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/signal/QVSig.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

constexpr unsigned int kCacheLineBytes = 64;
// How many tracks ahead of its compare the frames a kept tail was read from
// are asked for (FetchTailFramesAhead).
constexpr unsigned int kTailFramesAhead = 4;
// Past this many bytes between a resampled tail's frames, they are not asked for.
constexpr unsigned long long kAheadBytesMax = 1u << 20;

// The first frames of one buffer copied into another, channel by channel:
// the shapes were checked when the mix was set up.
void CopyFrames(QXSampleBuffer<double>* to, QXSampleBuffer<double> const& from, unsigned long long count)
{
    if (count == 0)
        return;
    for (unsigned int c = 0; c < to->ChannelCount(); ++c) {
        double* const out = to->SamplePtr(c, 0);
        double const* const in = from.SamplePtrConst(c, 0);
        if (out != nullptr && in != nullptr)
            std::memcpy(out, in, static_cast<size_t>(count) * sizeof(double));
    }
}

// Fetches the samples a continued read of the record's track reads first
// into the cache (a hint: nothing is read, and an address whose sound is
// gone is dropped). The record's read was kept by the tail's block. Always
// inlined: gcc drops a call to a function that only prefetches, as a call
// without effects.
__attribute__((always_inline)) inline void FetchAhead(QVPlainTrackRead const& kept, unsigned long long serial)
{
    if (kept.serial != serial || kept.ahead == nullptr)
        return;
    auto const* const bytes = static_cast<char const*>(kept.ahead);
    // The frames the block's own tail is read from end them: asked for
    // first, for a block looking at files keeps their bytes before it reads.
    __builtin_prefetch(bytes + kept.aheadTailBytes);
    __builtin_prefetch(bytes + kept.aheadBytes - 1);
    // A resampled read's frames stream through its kernel, which the
    // machine's own prefetch follows: only the tail's frames are asked for.
    if (kept.resampled)
        return;
    unsigned int offset = 0;
    // Four lines a round: a block's samples are a few kilobytes.
    for (; offset + 4 * kCacheLineBytes <= kept.aheadBytes; offset += 4 * kCacheLineBytes) {
        __builtin_prefetch(bytes + offset);
        __builtin_prefetch(bytes + offset + kCacheLineBytes);
        __builtin_prefetch(bytes + offset + 2 * kCacheLineBytes);
        __builtin_prefetch(bytes + offset + 3 * kCacheLineBytes);
    }
    for (; offset < kept.aheadBytes; offset += kCacheLineBytes)
        __builtin_prefetch(bytes + offset);
}

// Fetches the frames the record's kept tail was read from, which a continued
// block compares once it has read but does not read: lines the previous
// block loaded, out of the nearer caches by now. Asked for kTailFramesAhead
// tracks ahead of their compare rather than one: asked for next to the
// samples of the track before it, they wait behind them, and the block
// waits longer than for the two lines alone. A hint, as FetchAhead. Asked
// for under a lease too, where nothing compares them: the block is faster
// for it (the last one lies next to the first samples the block reads).
__attribute__((always_inline)) inline void FetchTailFramesAhead(QVPlainTrackRead const& kept, unsigned long long serial)
{
    if (kept.serial != serial)
        return;
    for (unsigned char const* const where : kept.tailFrames.where)
        if (where != nullptr)
            __builtin_prefetch(where);
}

// The sound frame a resampled read's frame is read around (its kernel's
// position, rounded down): where the frames a tail is read from are kept.
long long ResampledSourceFrame(QVPlainTrackRead const& read, long long frame)
{
    return read.origin + static_cast<long long>(std::floor(static_cast<double>(frame) * read.ratio + read.phase));
}

// A resampled read carried on into the next block keeps the bytes of the
// frames its tail is read from before it reads (KeepTailFrames): frames at
// the end of what it reads, which its kernel's stream has not reached then.
// Where they lie in the sound's mapped samples (see QVPlainTrackRead::ahead).
void SetResampledAhead(QVPlainTrackRead* read, unsigned long long tailFrames, unsigned long long blockFrames)
{
    QVProviderSound const* const sound = read->sound;
    if (tailFrames == 0 || sound->frameBytesAt == nullptr)
        return;
    long long const frame = read->next + static_cast<long long>(blockFrames);
    long long const first = ResampledSourceFrame(*read, frame);
    long long const last = ResampledSourceFrame(*read, frame + static_cast<long long>(tailFrames) - 1);
    if (first < 0 || last < first || static_cast<unsigned long long>(last) >= sound->wordFrames ||
        static_cast<unsigned long long>(last - first) * sound->bytesPerFrame >= kAheadBytesMax)
        return;
    read->ahead = sound->frameBytesAt + static_cast<unsigned long long>(first) * sound->bytesPerFrame;
    read->aheadBytes =
        static_cast<unsigned int>(static_cast<unsigned long long>(last - first) * sound->bytesPerFrame + 1);
    read->aheadTailBytes = 0;
}

// Where a continued read of an exact copy starts, in the sound's mapped
// samples, or where a carried resampled read's tail is read from (see
// QVPlainTrackRead::ahead).
void SetAhead(QVPlainTrackRead* read, unsigned long long tailFrames, unsigned long long blockFrames)
{
    QVProviderSound const* const sound = read->sound;
    if (sound == nullptr || read->next < 0)
        return;
    if (read->resampled) {
        SetResampledAhead(read, tailFrames, blockFrames);
        return;
    }
    if (static_cast<unsigned long long>(read->next) + tailFrames + blockFrames > sound->frameCount)
        return;
    size_t const first = (static_cast<size_t>(read->next) + tailFrames) * read->channels;
    size_t const samples = blockFrames * read->channels;
    size_t const tailAt = (blockFrames - tailFrames) * read->channels;
    if (sound->nativeFloats != nullptr) {
        read->ahead = sound->nativeFloats + first;
        read->aheadBytes = static_cast<unsigned int>(samples * sizeof(float));
        read->aheadTailBytes = static_cast<unsigned int>(tailAt * sizeof(float));
    } else if (sound->nativeInt16 != nullptr) {
        read->ahead = sound->nativeInt16 + first;
        read->aheadBytes = static_cast<unsigned int>(samples * sizeof(int16_t));
        read->aheadTailBytes = static_cast<unsigned int>(tailAt * sizeof(int16_t));
    }
}

// Keeps the bytes of the frames of a mapped sound that the read's tail is
// read from (see QVPlainTrackRead::tailFrames), before the tail is read.
void KeepTailFrames(QVPlainTrackRead* read, QVProviderFrameReader const& frames, unsigned long long tailFrames)
{
    if (read->sound == nullptr || read->sound->header == nullptr || tailFrames == 0)
        return;
    unsigned long long const offsets[2] = {0, tailFrames - 1};
    long long at[2];
    for (unsigned int i = 0; i < 2; ++i) {
        long long const frame = static_cast<long long>(read->next + static_cast<long long>(offsets[i]));
        at[i] = read->resampled ? ResampledSourceFrame(*read, frame) : frame;
    }
    frames.KeepFrameBytes(at, read->tailFrames.where, read->tailFrames.word);
    read->tailFrames.guard = frames.GetGuardSeen();
}

}  // namespace

QVPlainTrackMix::QVPlainTrackMix(QVTrackReader const& reader, QXSampleBuffer<double>* extended,
                                 unsigned long long blockFrames, QVOverlapTail const& tail, bool enabled, bool reuse)
    : mReader(reader), mExtended(extended), mBlockFrames(blockFrames), mTail(tail.buffer), mSerial(tail.serial)
{
    if (!enabled || mExtended == nullptr || mTail == nullptr || mTail->IsEmpty())
        return;
    mTailFrames = mTail->FrameCount();
    mPlanning = mExtended->FrameCount() == mBlockFrames + mTailFrames && mTailFrames <= mBlockFrames &&
                mTail->ChannelCount() == mExtended->ChannelCount();
    mContinuing = mPlanning && reuse;
    QXSampleBuffer<double>* const block = tail.block;
    if (mContinuing && block != nullptr &&
        (block == mExtended ||
         (block->FrameCount() == mBlockFrames && block->ChannelCount() == mExtended->ChannelCount())))
        mBlock = block;
}

void QVPlainTrackMix::RenderLeftFrames(QVAudioPoolArray const& subs, unsigned int end)
{
    // The tracks mixed so far are the records this block kept a read in.
    for (unsigned int i = 0; i < end; ++i) {
        QVPlainTrackRead const& read = subs[i].plainRead;
        if (!subs[i].IsDead() && read.serial == mSerial + 1)
            mReader.RenderPlainRead(mExtended, read, 0, mTailFrames);
    }
}

void QVPlainTrackMix::RenderStraight(QVPlainTrackRead const& read, QVProviderFrameReader const& frames)
{
    CopyFrames(mBlock, *mTail, mTailFrames);
    mStraight = true;
    // An exact copy written at a gain of 1 (a lone track's usual read): the
    // block's frames and the new tail's in one write, the shapes checked
    // when the mix was set up.
    if (!read.resampled && read.writes && QVSig::IsUnityGain(read.gain, read.gain) && mTailFrames < mBlockFrames) {
        bool const stereo = read.channels == 2;
        double* const head[2] = {mBlock->SamplePtr(0, mTailFrames),
                                 stereo ? mBlock->SamplePtr(1, mTailFrames) : nullptr};
        double* const tail[2] = {mTail->SamplePtr(0, 0), stereo ? mTail->SamplePtr(1, 0) : nullptr};
        if (head[0] != nullptr && tail[0] != nullptr && (!stereo || (head[1] != nullptr && tail[1] != nullptr))) {
            frames.WriteFramesSplit(read.start + static_cast<long long>(mTailFrames),
                                    static_cast<unsigned int>(mBlockFrames - mTailFrames), head,
                                    static_cast<unsigned int>(mTailFrames), tail);
            return;
        }
    }
    mReader.RenderPlainReadAt(mBlock, mTailFrames, read, mTailFrames, mBlockFrames, frames);
    mReader.RenderPlainReadAt(mTail, 0, read, mBlockFrames, mBlockFrames + mTailFrames, frames);
}

void QVPlainTrackMix::Discontinue(QVAudioPoolArray const& subs, unsigned int index, QVPlainTrackRead const& read,
                                  QVProviderFrameReader const& frames)
{
    mContinuing = false;
    if (!mStraight) {
        RenderLeftFrames(subs, index + 1);
        return;
    }
    // The kept tail went into the block's first frames and the overlap took
    // the new tail: the kept one goes back to the overlap, and the track is
    // read whole into the extended block.
    mStraight = false;
    CopyFrames(mTail, *mBlock, mTailFrames);
    mReader.RenderPlainRead(mExtended, read, 0, mExtended->FrameCount(), frames);
}

bool QVPlainTrackMix::Mix(QVAudioPoolArray& subs, unsigned int index, QVObjectTrack const* track, AKTimeIntv intv,
                          double speed, double pan, unsigned int* hint, bool exactAllowed, bool writes, bool* exact)
{
    if (!mPlanning)
        return false;
    QVAudioPool& sub = subs[index];
    // The next track's samples are fetched while this one is planned and
    // added (and the first track's while it is planned), and the frames the
    // kept tail of the track kTailFramesAhead further was read from (the
    // first few tracks' while the first is planned): a block of many tracks
    // waits on memory otherwise. A lone track has nothing to overlap.
    if (index + 1 < subs.size()) {
        if (index == 0) {
            FetchAhead(sub.plainRead, mSerial);
            for (unsigned int k = 0; k < kTailFramesAhead && k < subs.size(); ++k)
                FetchTailFramesAhead(subs[k].plainRead, mSerial);
        }
        FetchAhead(subs[index + 1].plainRead, mSerial);
        if (index + kTailFramesAhead < subs.size())
            FetchTailFramesAhead(subs[index + kTailFramesAhead].plainRead, mSerial);
    }
    bool plain = false;
    // A track fading in or out as its record is born or dies is the caller's.
    if (track != nullptr && sub.life == kQVAudioPoolLife) {
        QVTrackReadSource source;
        source.zones = track->LockTrackZonesForAudioCallback();
        source.revision = QVObjectTrack::GetLockedTrackZonesRevision(source.zones);
        source.cache = &sub.readCache;
        source.zoneFade = track->GetZoneFadeDuration();
        source.gain = track->GetUserTrackGain();
        source.routeOptions = track->GetUserRouteOptions();
        source.routeOffset = track->GetUserRouteOffset();
        QVPlainTrackRead read;
        std::optional<QVProviderFrameReader> frames;
        plain = mReader.PlanPlainRead(source, intv, speed, pan, hint, exactAllowed, *mExtended, writes, &read, &frames);
        if (plain) {
            // A resampled read goes on from where the previous block's
            // read of the track stands, whether or not the tail is reused.
            if (read.resampled && sub.plainRead.serial == mSerial)
                QVTrackReader::CarryPlainRead(sub.plainRead, &read, mExtended->FrameCount());
            *exact = !read.resampled;
            bool const continues = mContinuing && Continues(sub.plainRead, read);
            QVPlainTrackTailFrames const keptFrames = sub.plainRead.tailFrames;
            if (mContinuing && !continues) {
                RenderLeftFrames(subs, index);
                mContinuing = false;
            }
            read.serial = mSerial + 1;
            read.next = read.start + static_cast<long long>(mBlockFrames);
            SetAhead(&read, mTailFrames, mBlockFrames);
            KeepTailFrames(&read, *frames, mTailFrames);
            sub.plainRead = read;
            // A lone track's continued block goes straight where it ends
            // up; for more tracks, each one's second render would cost more
            // than the copies it saves.
            if (continues && mBlock != nullptr && subs.size() == 1)
                RenderStraight(read, *frames);
            else
                mReader.RenderPlainRead(mExtended, read, continues ? mTailFrames : 0, mExtended->FrameCount(), *frames);
            // Checked after the read, not before: a file written in place
            // between a check and the read would give a block that starts
            // with the old samples of the tail and goes on with the new ones.
            // Its writer writes the frames of the tail before the ones after
            // them, so a block read after them still holds them all as the
            // tail was read; else it is rendered whole, crossfaded from the tail.
            if (continues && !frames->KeptFramesHold(keptFrames.where, keptFrames.word, keptFrames.guard))
                Discontinue(subs, index, read, *frames);
        }
        track->UnlockTrackZonesForAudioCallback(source.zones);
    }
    if (!plain) {
        if (mContinuing)
            RenderLeftFrames(subs, index);
        mPlanning = false;
        mContinuing = false;
    }
    return plain;
}

void QVPlainTrackMix::Finish(QVAudioPoolArray const& subs, unsigned int rendered, QVOverlapTail* tail)
{
    tail->use = QVOverlapTailUse::kNotContinued;
    // A track rendered straight sounded: rendered is above 0 then.
    if (!mContinuing || rendered == 0)
        return;
    if (mStraight) {
        tail->use = QVOverlapTailUse::kContinuedStraight;
        return;
    }
    if (mBlock != nullptr && mBlock != mExtended) {
        tail->use = QVOverlapTailUse::kContinuedHeadInTail;
        return;
    }
    QVSampleRange const start = QVSampleRangeMake(kQVSampleRangeAllChannels, 0, mTailFrames);
    if (mExtended->Copy(*mTail, start, start)) {
        tail->use = QVOverlapTailUse::kContinued;
        return;
    }
    RenderLeftFrames(subs, static_cast<unsigned int>(subs.size()));
}
