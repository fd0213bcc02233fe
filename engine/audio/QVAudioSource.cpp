// QVAudioSource: the pool copies, their trade and the document's blocks.

#include "engine/audio/QVAudioSource.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKSys.h"
#include "engine/recording/QVAudioRecorder.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/handler/QVTreeHandler.h"

#include <chrono>
#include <thread>

namespace {

// Microseconds to seconds, the unit of kQVAudioSourceTradeTimeOut that trade ages are compared
// with.
double NowSec() { return AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6; }

}  // namespace

// A null document is accepted: no recorder, one copy, no log lines. mMemory must stay declared
// before mAppSide and mCallback, which are constructed from it.
QVAudioSource::QVAudioSource(QVDocument* document)
    : AKIdlingClient("QVAudioSource", false), mDocument(document),
      mRecorder(document != nullptr ? document->GetAudioRecorder() : nullptr),
      mDoubleBuffered(document != nullptr && document->IsRealTimeAudio()),
      mVerbose(document != nullptr && !document->IsPrivate()), mMemory(document), mAppSide(mMemory),
      mCallback(mMemory, mDoubleBuffered)
{
    // The array of atomics has no initialiser of its own, so each meter gets its first value here.
    for (std::atomic<double>& meter : mMeters)
        meter.store(0.0, std::memory_order_relaxed);
}

QVAudioSource::~QVAudioSource()
{
    // Idling ends first, so that no idle pass trades the copies during the teardown.
    GiveMeIdling(false);
    AcquireGate();
    mPrepared.store(false, std::memory_order_release);
    // Edits not yet traded are the newest structure: they stand for it.
    if (mSpareReady)
        mLive.store(1 - mLive.load(std::memory_order_relaxed), std::memory_order_relaxed);
    QVAudioSourcePool& live = mCopies[mLive.load(std::memory_order_relaxed)];
    // With a null folder no record has an object left to stand for; the living-state pass that
    // follows then carries out the deaths while the gate still keeps blocks away.
    mAppSide.SynchronizeSourcePool(&live, nullptr);
    QVAudioCallback::UpdatePoolsLivingState(&live);
    ReleaseGate();
}

QVDocumentAudioSource* QVAudioSource::Make(QVDocument* document) { return new QVAudioSource(document); }

// --- Gate ---

void QVAudioSource::AcquireGate()
{
    // The gate is not recursive: a caller that already holds it would wait here for ever. A failed
    // exchange overwrites expected, so it is set afresh on each turn.
    unsigned int steps = 0;
    for (;;) {
        int expected = kGateFree;
        if (mGate.compare_exchange_weak(expected, kGateMessage, std::memory_order_acq_rel))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(10));
        // Testing for equality logs the warning when the count reaches 5000, nominally 50 ms.
        // Sleeps may last longer than asked, so the printed time is a lower bound.
        if (++steps == kQVAudioSourceWaitLimit)
            AKLog("# AUDIO Warning: Time-out of %.3lf ms, waiting for (%s).\n", steps * 0.01, "mIsInCallback");
    }
}

bool QVAudioSource::TryAcquireGate()
{
    int expected = kGateFree;
    // The strong form, because a single try must not fail spuriously on a free gate.
    return mGate.compare_exchange_strong(expected, kGateMessage, std::memory_order_acq_rel);
}

// Holds the message thread's gate for a scope, so that early returns, such as a failed
// preparation, open it again. A copy would open it twice, hence none is allowed.
class QVAudioSource::GateScope
{
public:
    explicit GateScope(QVAudioSource& source) : mSource(source) { mSource.AcquireGate(); }
    ~GateScope() { mSource.ReleaseGate(); }
    GateScope(GateScope const&) = delete;
    GateScope& operator=(GateScope const&) = delete;

private:
    QVAudioSource& mSource;
};

// --- Preparation ---

void QVAudioSource::PrepareAudioResources(QVAudioInfo const& format)
{
    QVAudioInfo const& current = mMemory.GetAudioInfo();
    // The format alone is not enough: after a failed preparation mPrepared is false, and the same
    // format must be tried again.
    if (IsPrepared() && current.channelCount == format.channelCount && current.frameCount == format.frameCount &&
        current.sampleRate == format.sampleRate)
        return;
    {
        GateScope gate(*this);
        // Cleared before the memory changes, so a failure below leaves the source unprepared and
        // pulls yield nothing.
        mPrepared.store(false, std::memory_order_release);
        if (!mMemory.PrepareAudioResources(format))
            return;
        if (mRecorder != nullptr)
            mRecorder->PrepareAudioResources(format);
        // One level per channel of the format, without the limit of the meters: 40 channels give
        // 40 levels but 32 meters.
        mLevels.Clear();
        for (unsigned int channel = 0; channel < format.channelCount; ++channel)
            mLevels.Push(0.0);
        mMeterCount.store(std::min(format.channelCount, kQVAudioSourceMeterChannelMax), std::memory_order_release);
        ZeroMeters();
        mClip.store(false, std::memory_order_relaxed);
        mLastBlockHadSound = false;
        mHadSound.store(false, std::memory_order_relaxed);
        // Set last, with release order, so a thread that reads true also sees the resources and
        // meters prepared above.
        mPrepared.store(true, std::memory_order_release);
    }
    if (mVerbose)
        AKLog("# AUDIO: Has inited document with ChannelCount:%u BufferSize:%llu SampleRate:%.0lf.\n",
              format.channelCount, format.frameCount, format.sampleRate);
}

void QVAudioSource::ReleaseAudioResources()
{
    if (!IsPrepared())
        return;
    {
        GateScope gate(*this);
        mPrepared.store(false, std::memory_order_release);
        if (mRecorder != nullptr)
            mRecorder->ReleaseAudioResources();
        // Freed under the gate because a pull reads its block out of this memory until it leaves
        // the gate.
        mMemory.ReleaseAudioResources();
        mLevels.Clear();
        ZeroMeters();
        mMeterCount.store(0, std::memory_order_release);
        mClip.store(false, std::memory_order_relaxed);
        mHadSound.store(false, std::memory_order_relaxed);
    }
    // A trade left waiting is finished by the next idle pass.
    UpdateIdlingRequest();
    if (mVerbose)
        AKLog("# AUDIO: Has released document audio resources.\n");
}

void QVAudioSource::ZeroMeters()
{
    for (std::atomic<double>& meter : mMeters)
        meter.store(0.0, std::memory_order_relaxed);
}

double QVAudioSource::GetMeter(unsigned int channel) const
{
    // The count never exceeds the array's 32 entries, so this test also bounds the index.
    return channel < GetMeterCount() ? mMeters[channel].load(std::memory_order_relaxed) : 0.0;
}

bool QVAudioSource::SetMasterVolume(double volume)
{
    if (!mCallback.SetMasterVolume(volume))
        return false;
    if (mDocument != nullptr)
        mDocument->SetModified(kQVDocumentModifiedStrong);
    return true;
}

void QVAudioSource::ForceUpdatePoolsRTState()
{
    // With two copies the block thread works on the live one, so only the single copy is updated
    // from here, under the gate.
    if (mDoubleBuffered)
        return;
    GateScope gate(*this);
    mCallback.ForceUpdatePoolsRTState(&mCopies[mLive.load(std::memory_order_relaxed)]);
}

// --- Synchronisation and trade ---

QVObjectFolderSequence const* QVAudioSource::SequenceFolder() const
{
    QVTreeHandler const* const handler = mDocument != nullptr ? QVTreeHandlerOfDocument(mDocument) : nullptr;
    return handler != nullptr ? handler->GetFolderSequence() : nullptr;
}

bool QVAudioSource::SpareIsFree() const
{
    // Equal indices mean that no block reads the other copy. With live 0 and ack 0, copy 1 is
    // free; a trade makes live 1, and copy 0 stays untouched until ack is 1 too. The acquire pairs
    // with the release store of mAck, so the block thread's last accesses to the old copy come
    // before new writes.
    return mAck.load(std::memory_order_acquire) == mLive.load(std::memory_order_relaxed);
}

bool QVAudioSource::IsTradePending() const { return !SpareIsFree(); }

bool QVAudioSource::TrySyncSpare()
{
    // mSyncPending keeps its value on this path, which is how DoIdling knows to try again.
    if (!SpareIsFree())
        return false;
    unsigned int const live = mLive.load(std::memory_order_relaxed);
    // The first edit since the trade starts from the live structure; the
    // block thread writes nothing there now but the zone hints.
    if (!mSpareReady)
        mCopies[1 - live] = mCopies[live];
    mAppSide.SynchronizeSourcePool(&mCopies[1 - live], SequenceFolder());
    mSpareReady = true;
    mSyncPending = false;
    ++mSyncCount;
    return true;
}

void QVAudioSource::Trade()
{
    // Needs a spare that is free and synchronised. The release pairs with the acquire load in
    // RenderBlock, so a block that sees the new index sees the finished structure. mAck is left
    // behind on purpose: the difference marks the trade as pending.
    mLive.store(1 - mLive.load(std::memory_order_relaxed), std::memory_order_release);
    mSpareReady = false;
    mSyncCount = 0;
    mTradeTime = NowSec();
}

void QVAudioSource::FinishTradeHere()
{
    unsigned int const live = mLive.load(std::memory_order_relaxed);
    // Nothing is pending when the indices agree, so callers need not ask first. Otherwise the pass
    // runs before the acknowledgement, in the same order as in RenderBlock.
    if (mAck.load(std::memory_order_relaxed) == live)
        return;
    QVAudioCallback::UpdatePoolsLivingState(&mCopies[live]);
    mAck.store(live, std::memory_order_release);
}

void QVAudioSource::UpdateIdlingRequest()
{
    // Idling is asked for only while an edit, a ready spare or an unacknowledged trade remains.
    bool const busy = mSyncPending || mSpareReady || !SpareIsFree();
    if (busy != IsIdlingRegistered())
        GiveMeIdling(busy);
}

void QVAudioSource::SynchronizeWithDoc(bool force)
{
    if (!mDoubleBuffered) {
        // One copy: the thread pulling the blocks sees the edit at its next
        // block, which runs the living-state pass.
        GateScope gate(*this);
        unsigned int const live = mLive.load(std::memory_order_relaxed);
        mAppSide.SynchronizeSourcePool(&mCopies[live], SequenceFolder());
        // An index that differs from the live one marks a pending pass: live stays 0 in this mode,
        // so ack becomes 1, and the next block runs the pass and sets it back to 0.
        mAck.store(1 - live, std::memory_order_release);
        return;
    }
    mSyncPending = true;
    if (force) {
        // Finishing the earlier trade first makes the spare free, so the synchronisation cannot be
        // refused and the trade always has a fresh copy. When prepared, the next block
        // acknowledges; otherwise none would come, and the new trade is finished here as well.
        GateScope gate(*this);
        FinishTradeHere();
        TrySyncSpare();
        Trade();
        if (!IsPrepared())
            FinishTradeHere();
    } else {
        TrySyncSpare();
    }
    UpdateIdlingRequest();
}

void QVAudioSource::DoIdling()
{
    if (mDoubleBuffered) {
        if (mSyncPending)
            TrySyncSpare();
        // A ready spare is also a free one, since TrySyncSpare sets the flag only then and Trade
        // clears it; no further test is needed. An idle pass only tries the gate and never waits
        // for a block.
        if (mSpareReady) {
            Trade();
            // Nothing pulls blocks before the preparation: the pass is ours.
            if (!IsPrepared() && TryAcquireGate()) {
                FinishTradeHere();
                ReleaseGate();
            }
        } else if (!SpareIsFree() && (!IsPrepared() || NowSec() - mTradeTime > kQVAudioSourceTradeTimeOut)) {
            // No block came to acknowledge the trade: finish it here when no
            // block runs, else on a later pass.
            if (TryAcquireGate()) {
                FinishTradeHere();
                ReleaseGate();
            }
        }
    }
    UpdateIdlingRequest();
}

// --- Blocks ---

bool QVAudioSource::TryEnterAudioGate()
{
    if (!mPrepared.load(std::memory_order_acquire))
        return false;
    int expected = kGateFree;
    if (!mGate.compare_exchange_strong(expected, kGateAudio, std::memory_order_acquire))
        return false;
    // Asked again because a release or failed preparation may have run between the first test and
    // the gate. Holding the gate, the answer can no longer change.
    if (!mPrepared.load(std::memory_order_relaxed)) {
        mGate.store(kGateFree, std::memory_order_release);
        return false;
    }
    return true;
}

void QVAudioSource::LeaveAudioGate(QXSampleBuffer<double>* block)
{
    if (block != nullptr) {
        mMemory.DebugAssertAllWorkingBuffersAndMatrixesAreReleased();
        // Given back before the gate opens, since the memory may be freed as soon as it does.
        mMemory.ReleaseWorkingBuffer(*block);
    }
    mGate.store(kGateFree, std::memory_order_release);
}

bool QVAudioSource::PullAudioBlock(unsigned long long, BlockReader& reader)
{
    if (!TryEnterAudioGate())
        return false;
    QXSampleBuffer<double>* const block = RenderBlock();
    // The reader copies out before anything can change the format or free
    // the block: both wait for the gate.
    if (block != nullptr)
        reader.ReadBlock(*block, mMemory.GetAudioInfo());
    LeaveAudioGate(block);
    // The buffer has been given back by now: the pointer may be compared with null but not read.
    return block != nullptr;
}

QXSampleBuffer<double>* QVAudioSource::RenderBlock()
{
    QXSampleBuffer<double>* const block = mMemory.RetainWorkingBuffer(1);
    if (block == nullptr)
        return nullptr;

    // Read once, so the whole block uses one copy. If a trade comes midway, tradePending stays
    // false, this block acknowledges nothing and its copy remains untouched until a later block
    // has moved on.
    unsigned int const live = mLive.load(std::memory_order_acquire);
    bool const tradePending = mAck.load(std::memory_order_relaxed) != live;
    QVAudioSourcePool& pool = mCopies[live];
    unsigned int const meters = mMeterCount.load(std::memory_order_relaxed);
    if (pool.pools.empty()) {
        // The mixer clears the block itself when there is something to mix.
        block->Zeroset(kQVSampleRangeAll);
        // The meters are reset only on the first empty block after sound; later ones find them at
        // zero.
        if (mLastBlockHadSound) {
            for (unsigned int channel = 0; channel < meters; ++channel)
                mMeters[channel].store(0.0, std::memory_order_relaxed);
            mClip.store(false, std::memory_order_relaxed);
            mLastBlockHadSound = false;
            mHadSound.store(false, std::memory_order_relaxed);
        }
    } else {
        bool const sound = mCallback.GrabAudioBlock(&pool, block);
        bool clip = false;
        if (sound && !mLevels.IsEmpty()) {
            // Levels are taken before clipping, so a peak of 1.5 shows as 1.5 on the meter while
            // the sample goes out as 1.0.
            block->GetMaxLevels(&mLevels, &clip, kQVSampleRangeAll);
            for (unsigned int channel = 0; channel < meters; ++channel)
                mMeters[channel].store(mLevels[channel], std::memory_order_relaxed);
            if (clip)
                block->ApplyClip(-1.0, 1.0, kQVSampleRangeAll);
        } else {
            block->Zeroset(kQVSampleRangeAll);
            for (unsigned int channel = 0; channel < meters; ++channel)
                mMeters[channel].store(0.0, std::memory_order_relaxed);
        }
        mClip.store(clip, std::memory_order_relaxed);
        mLastBlockHadSound = sound;
        mHadSound.store(sound, std::memory_order_relaxed);
        // After the mix, so that Born and Dying records are rendered once in that state before it
        // is settled.
        if (tradePending)
            QVAudioCallback::UpdatePoolsLivingState(&pool);
    }
    // Last use of the trade state: from here on the message thread may write the other copy. An
    // empty structure acknowledges too, or edits would wait for the time-out.
    if (tradePending)
        mAck.store(live, std::memory_order_release);

    // The recorder receives the block as it is heard, after clipping and with silent blocks
    // included.
    if (mRecorder != nullptr && mRecorder->IsRecording())
        mRecorder->PushNextAudioBlock(*block);
    return block;
}
