#pragma once

// QVAudioCallback: the mixer of one document. Once per block it walks the
// live pool tree of the document's audio source: every sequence of the
// live copy's visit list (those that may sound, QVAudioVisitList), its
// players, the subs of each multi-player and the tracks each single player
// reads. It first brings every playable's real-time state up to date for
// the block, then renders from the bottom up: the tracks of a single player,
// the player's overlap step, fades and gain, a multi-player's sum, the
// sequence's sum, plug-ins where present, the presets recall of each
// sequence and the document's master gain.
//
// Every decision compares two real-time states per playable, the previous
// block's and the current one's, so that a start, a stop, a mute or a pool
// being born or dying becomes a fade within the block, never a click.
// A player renders once a block, by one plan (QVAtomicBlockPlan): a record
// that died unheard or handed its player over to a born record (the player
// changed place) renders nothing, and the born record carries it on; where
// one of the two places mixes its own gains, the record reached first
// renders the block, keeps it (a kept block of the working memory) and
// both give it to their chains, faded out at the old place and in at the
// new one.
//
// Gains: without a plug-in anywhere in a sequence, each single player
// applies its total gain once (its own times its parents'); in own-gain mode
// (the sequence, or one of its players, carries a plug-in) each level
// applies only its own gain, then its own plug-in, so that every plug-in
// sees the signal at its own level.
//
// Threads: the block operations run on the thread computing the document's
// blocks, inside the source's callback; they allocate, lock and wait for
// nothing (every buffer is lent by the working memory and given back in the
// reverse order). SetMasterVolume runs on the message thread and only
// stores the target gain, read at the next block.

#include "engine/audio/QVAudioCallbackLow.h"
#include "engine/audio/QVAudioMemory.h"
#include "engine/audio/QVAudioPool.h"
#include "engine/audio/QVPlainTrackMix.h"
#include "engine/audio/QVTrackReader.h"

#include <atomic>

struct QVAtomicBlockPlan;
struct QVHandOverPlan;
class QVObjectAtomic;
class QVObjectCursor;
class QVObjectPlayable;
class QVObjectSequence;

class QVAudioCallback
{
public:
    QVAudioCallback(QVAudioMemory const& memory, bool doubleBuffered);

    QVAudioCallback(QVAudioCallback const&) = delete;
    QVAudioCallback& operator=(QVAudioCallback const&) = delete;

    // --- Message thread ---

    // Clamped to -48..12 dB; false when unchanged. The target gain follows
    // and the change stamp moves.
    bool SetMasterVolume(double volume);
    double GetMasterVolume() const { return mMasterVolume.load(std::memory_order_relaxed); }
    double GetTargetMasterGain() const { return mTargetMasterGain.load(std::memory_order_relaxed); }
    unsigned int GetChangeStamp() const { return mChangeStamp.load(std::memory_order_relaxed); }

    // Without the double-buffered flag only: every pool's state computed now,
    // with dt 0 and reset (players start from their stored state).
    void ForceUpdatePoolsRTState(QVAudioSourcePool* pool);

    // --- Block thread ---

    // The states of a sequence and everything below it for dt seconds;
    // resumed for the first block after the sequence rested (the level
    // ramps start at the levels set during the rest).
    void UpdateSequenceSubsRTState(QVAudioPool const& sequencePool, double dt, bool reset, bool resumed = false);
    // Born records become living, Dying ones die and let go of their
    // objects, hand-overs end; the copy's remove-dead flag tells whether
    // one died.
    static void UpdatePoolsLivingState(QVAudioSourcePool* pool);

    // The document's block; true when some sequence sounded.
    bool GrabAudioBlock(QVAudioSourcePool* pool, QXSampleBuffer<double>* block);
    // `pairs`: the block's records when its copy holds a cross-fading
    // hand-over, else null: the mix then plans no hand-over, takes no
    // states computed ahead and lends no kept block.
    bool GrabAudioBlockOfSequence(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectSequence* sequence,
                                  QVAudioPoolArray* pairs);
    bool GrabAudioBlockOfCursor(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectCursor* multi, bool ownGain,
                                QVAudioPoolArray* pairs);
    bool GrabAudioBlockOfAtomic(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectAtomic* player,
                                double parentSpeed, bool ownGain);

    // Block duration: working frames / rate, 0 without a positive rate.
    static double BlockDuration(QXSampleBuffer<double> const& buffer);

    // Sequence records the last block visited (any thread): those that
    // sounded, faded, rang or changed life, and those just woken.
    unsigned int GetLastBlockSequenceVisits() const { return mLastBlockVisits.load(std::memory_order_relaxed); }

    // Whether a single player's block that continues the previous one frame
    // for frame takes its first frames from the kept overlap tail instead of
    // reading them again (QVPlainTrackMix): on unless turned off, when every
    // block is read whole, to the same bits (a reference for the tests);
    // resampled reads carry on from block to block either way.
    void SetTailReuse(bool reuse) { mTailReuse.store(reuse, std::memory_order_relaxed); }
    // Single players' blocks that took their first frames from the tail, since the start (any thread).
    unsigned long long GetContinuedBlockCount() const { return mContinuedBlocks.load(std::memory_order_relaxed); }

private:
    static bool rUpdatePoolsLivingState(QVAudioPoolArray& pools);
    // The states of the sequences that hold the new place of a player
    // handed over with a cross-fade, before the walk.
    void ComputeStatesAhead(QVAudioSourcePool& pool, double dt);
    // The other record of a hand-over pair, in the block's records; null
    // when it is not there.
    static QVAudioPool* PartnerOf(QVAudioPool const& record, QVAudioPoolArray& pairs);
    // A record of a cross-fading pair (QVPlanHandOver), under `parent`: the
    // player's block given to this place's chain with this place's fade;
    // the record reached first renders it once and keeps it for the other.
    // False, with nothing written, when the pair does without the
    // cross-fade.
    bool GrabHandedOverPlayer(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectPlayable const* parent,
                              double parentSpeed, bool ownGain, QVHandOverPlan const& handOver, QVAudioPoolArray& pairs,
                              bool* sounded);
    // A player's block (a single or a multi-player) rendered by its born
    // record as a chain that mixes own gains renders it: up to its own gain
    // and plug-in. True when it sounded.
    bool LowGrabOwnGainBlock(QXSampleBuffer<double>* buffer, QVAudioPool& born, double parentSpeed,
                             QVAudioPoolArray& pairs);
    // After its block: nothing in the sequence plays, fades, rings, recalls
    // or changes life, so the next blocks may leave it asleep.
    static bool IsSequenceAtRest(QVAudioPool const& record, QVObjectSequence const* sequence);
    // The single player's block added into buffer, outside own-gain mode:
    // the same bits as GrabAudioBlockOfAtomic into a buffer of its own,
    // added into this one, without the copies. True when it sounded.
    bool AddAudioBlockOfAtomic(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectAtomic* player,
                               double parentSpeed);
    // A single player's tracks summed into its extended buffer (block frames
    // plus the overlap), with the whole-player fades the tracks leave to it;
    // the tracks that rendered. The tail tells whether the block continued
    // the player's overlap tail (its first frames are then that tail), and
    // whether it went straight into the tail's block and the overlap.
    unsigned int LowMixTracksOfAtomic(QXSampleBuffer<double>* extended, unsigned long long blockFrames,
                                      QVAudioPool& pool, QVObjectAtomic const* player, double parentSpeed,
                                      QVAtomicBlockPlan const& plan, unsigned long long* trackMask,
                                      QVOverlapTail* tail);
    // The player's block by its plan: tracks, overlap step and whole-player
    // fades, into `block` (its own buffer) or in place in the extended
    // block's first frames when null, the one difference between a block
    // written and a block added. True when some track rendered.
    // levelRatio and leveled as LowKeepOverlapTail's.
    bool LowRenderAtomic(QXSampleBuffer<double>* extended, QXSampleBuffer<double>* block,
                         unsigned long long blockFrames, QVAudioPool& pool, QVObjectAtomic* player, double parentSpeed,
                         QVAtomicBlockPlan const& plan, unsigned long long* trackMask, bool* smoothed,
                         double levelRatio, bool* leveled);
    // The player's overlap step on its extended mix, block part copied into
    // `block` (or smoothed in place when null): nothing to smooth in a
    // block that continued the tail, nothing to move in one rendered
    // straight. True when a discontinuity was smoothed.
    // A jump whose gain changes in the same block (a player moved to a
    // sequence of another level) cross-fades between the two levels: the
    // old stream's tail is scaled by levelRatio (the old gain over the new)
    // and `leveled` tells the caller to apply the new gain flat, not the
    // ramp. A ramp over the cross-fade would play the new stream at the
    // old gain for a while, louder than both levels when the new sound is
    // the louder one.
    bool LowKeepOverlapTail(QXSampleBuffer<double>* extended, QXSampleBuffer<double>* block,
                            unsigned long long blockFrames, QVObjectAtomic* player, QVOverlapTail const& tail,
                            bool apply, double levelRatio, bool* leveled);
    // The sum of a level's players into buffer; count of sounding ones.
    unsigned int MixSubPlayers(QXSampleBuffer<double>* buffer, QVAudioPool& pool, double parentSpeed, bool ownGain,
                               bool subsOfCursor, QVAudioPoolArray* pairs);

    QVAudioMemory const& mMemory;
    bool const mDoubleBuffered;
    QVAudioCallbackLow mLow;
    QVTrackReader mReader;
    double mPrevMasterGain = 1.0;
    std::atomic<double> mTargetMasterGain{1.0};
    std::atomic<double> mMasterVolume{0.0};
    std::atomic<unsigned int> mChangeStamp{kAKNullStampVers};
    std::atomic<unsigned int> mLastBlockVisits{0};
    std::atomic<bool> mTailReuse{true};
    std::atomic<unsigned long long> mContinuedBlocks{0};
    // Whether the player's block kept in each slot sounded.
    bool mKeptSounding[kQVAudioKeptBlockCount] = {};
};

// A test hook: does nothing and returns 0.
int QVSetAudioTest(int value);
