// QVAudioCallback: the real-time mix of a document's sequences and players.

#include "engine/audio/QVAudioCallback.h"

#include "engine/audio/QVAudioMemory.h"
#include "engine/audio/QVAtomicBlockPlan.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/params/QVParams.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/providers/QVProviderLeases.h"
#include "audio/signal/QVSig.h"
#include "engine/preferences/QVRealTimePrefs.h"

#include <algorithm>
#include <cmath>

namespace {

// Exact copies need a live interval longer than this (seconds).
constexpr double kTrueCopySpanDurMin = 0.5;

// The old gain over the new for the overlap's cross-fade between levels; 1
// (no cross-fade of levels) when they are one or either is silence (a
// player born or dying fades on its own).
double LevelRatio(double previous, double current)
{
    return previous != current && current > 1e-9 && previous > 1e-9 && std::isfinite(previous) ? previous / current
                                                                                               : 1.0;
}

QVObjectPlayable* PlayableOf(QVAudioPool const& pool)
{
    QVObjectPoolable* const object = pool.object;
    return object != nullptr && object->IsKindOfT<QVObjectPlayable>() ? static_cast<QVObjectPlayable*>(object)
                                                                      : nullptr;
}

// Own gain ramp, then the plug-in: what a level with a plug-in slot reports.
bool ApplyOwnGainAndPlugin(QXSampleBuffer<double>* buffer, QVObjectPlayable const* playable, bool hasSound,
                           QVAudioMemory const& memory, bool* tail)
{
    if (hasSound)
        buffer->ApplyGain(playable->GetRTPrevState().gain, playable->GetRTCurrState().gain, kQVSampleRangeAll);
    QVPluginInstance* const plugin = playable->GetPluginInstance();
    if (plugin == nullptr)
        return hasSound;
    if (!hasSound && !(plugin->GetTailDuration() > 0.0))
        return false;
    bool const result = plugin->ApplyRTFilter(buffer, hasSound, memory);
    *tail = plugin->GetTailDuration() > 0.0;
    return result;
}

// Lends the reader a read section for as long as it lives.
class ReadSectionGuard
{
public:
    ReadSectionGuard(QVTrackReader* reader, QVProviderReaders::Scope const* section) : mReader(reader)
    {
        mReader->SetReadSection(section);
    }
    ~ReadSectionGuard() { mReader->SetReadSection(nullptr); }
    ReadSectionGuard(ReadSectionGuard const&) = delete;
    ReadSectionGuard& operator=(ReadSectionGuard const&) = delete;

private:
    QVTrackReader* const mReader;
};

}  // namespace

int QVSetAudioTest(int) { return 0; }

QVAudioCallback::QVAudioCallback(QVAudioMemory const& memory, bool doubleBuffered)
    : mMemory(memory), mDoubleBuffered(doubleBuffered), mLow(memory, doubleBuffered), mReader(memory)
{}

double QVAudioCallback::BlockDuration(QXSampleBuffer<double> const& buffer)
{
    double const rate = buffer.SampleRate();
    return rate > 0.0 ? static_cast<double>(buffer.FrameCount()) / rate : 0.0;
}

// --- Message thread ---

bool QVAudioCallback::SetMasterVolume(double volume)
{
    if (std::isnan(volume))
        return false;
    volume = std::min(std::max(volume, kQVEngineVolumeMin), kQVEngineVolumeMax);
    if (volume == mMasterVolume.load(std::memory_order_relaxed))
        return false;
    mMasterVolume.store(volume, std::memory_order_relaxed);
    mTargetMasterGain.store(QVParamGainFromVolume(volume), std::memory_order_relaxed);
    mChangeStamp.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void QVAudioCallback::ForceUpdatePoolsRTState(QVAudioSourcePool* pool)
{
    if (mDoubleBuffered)
        return;
    for (QVAudioPool const& sequence : pool->pools)
        UpdateSequenceSubsRTState(sequence, 0.0, true);
}

// --- States ---

void QVAudioCallback::UpdateSequenceSubsRTState(QVAudioPool const& sequencePool, double dt, bool reset, bool resumed)
{
    QVObjectPlayable* const sequence = PlayableOf(sequencePool);
    if (sequencePool.IsDead() || sequence == nullptr)
        return;
    QVPlayableRTState const sequenceState = sequence->ComputeRTCurrState(kQVNullPlayableRTState, dt, reset, resumed);
    // A player's state is computed once a block, by the record that renders
    // it: a record that died unheard or handed its player over computes
    // nothing, and one that took a player over carries its state on (its
    // time, its levels ramped from the old place's) instead of starting
    // afresh.
    for (QVAudioPool const& sub : sequencePool.subPools) {
        QVObjectPlayable* const player = PlayableOf(sub);
        if (sub.IsDead() || player == nullptr || sub.IsSilentDying())
            continue;
        bool const subReset = reset || (sub.life == kQVAudioPoolBorn && !sub.TakesOver());
        QVPlayableRTState const playerState =
            player->ComputeRTCurrState(sequenceState, dt, subReset, resumed && !sub.TakesOver());
        if (!sub.subsArePlayers)
            continue;
        for (QVAudioPool const& subSub : sub.subPools) {
            QVObjectPlayable* const atomic = PlayableOf(subSub);
            if (subSub.IsDead() || atomic == nullptr || subSub.IsSilentDying())
                continue;
            bool const atomicReset = subReset && !subSub.TakesOver();
            atomic->ComputeRTCurrState(playerState, dt, atomicReset, resumed && !subSub.TakesOver());
        }
    }
}

bool QVAudioCallback::rUpdatePoolsLivingState(QVAudioPoolArray& pools)
{
    bool died = false;
    for (QVAudioPool& pool : pools) {
        if (pool.IsDead())
            continue;
        bool const hadSubs = !pool.subPools.empty();
        // A hand-over lasts the block of the pair's trade.
        pool.ClearHandOverMarks();
        if (pool.life == kQVAudioPoolDying) {
            pool.life = kQVAudioPoolDead;
            if (pool.object != nullptr)
                pool.object->HoldRelease();
            pool.object = nullptr;
            died = true;
        } else if (pool.life == kQVAudioPoolBorn) {
            pool.life = kQVAudioPoolLife;
        }
        if (hadSubs && rUpdatePoolsLivingState(pool.subPools))
            died = true;
    }
    return died;
}

void QVAudioCallback::UpdatePoolsLivingState(QVAudioSourcePool* pool)
{
    if (rUpdatePoolsLivingState(pool->pools))
        pool->removeDead = true;
    pool->crossFadingHandOvers = 0;
}

// --- Blocks ---

bool QVAudioCallback::GrabAudioBlock(QVAudioSourcePool* pool, QXSampleBuffer<double>* block)
{
    // One read section of the sounds for the whole block, instead of one per
    // zone read: the sound pointers each read loads stay good to its end.
    QVProviderReaders::Scope const section;
    ReadSectionGuard const sectionGuard(&mReader, &section);
    // Reads of leased files compare nothing while the block trusts the leases.
    QVProviderLeases::BlockTrust const trust;
    // The first sequence grabbed writes every frame of the block; the block is
    // cleared at the end only when none sounded. The scratch for the later
    // ones is borrowed only when a second sequence comes.
    QXSampleBuffer<double>* scratch = nullptr;
    double const dt = BlockDuration(*block);
    unsigned int count = 0;
    unsigned int visits = 0;
    QVAudioVisitList& visit = pool->visit;
    visit.CatchWakes(pool->pools);
    // Hand-over work only in a block whose copy holds a cross-fading pair.
    QVAudioPoolArray* const pairs = pool->crossFadingHandOvers > 0 ? &pool->pools : nullptr;
    if (pairs != nullptr)
        ComputeStatesAhead(*pool, dt);
    for (unsigned int position = 0; position < visit.Count();) {
        unsigned int const index = visit[position];
        QVAudioPool* const record = index < pool->pools.size() ? &pool->pools[index] : nullptr;
        QVObjectPoolable* const object = record != nullptr ? record->object : nullptr;
        if (record == nullptr || record->IsDead() || object == nullptr || !object->IsKindOfT<QVObjectSequence>()) {
            visit.RemoveAt(position);
            continue;
        }
        auto* const sequence = static_cast<QVObjectSequence*>(object);
        // Read before the states: a wake after this read keeps the sequence
        // awake whatever this block finds.
        unsigned int const wakes = sequence->RTGetWakeCount();
        ++visits;
        if (count > 0 && scratch == nullptr)
            scratch = mMemory.RetainWorkingBufferSameAs(*block);
        QXSampleBuffer<double>* const target = count == 0 ? block : scratch;
        if (target != nullptr && GrabAudioBlockOfSequence(target, *record, sequence, pairs)) {
            if (target != block)
                block->CopyAdd(*scratch, kQVSampleRangeAll);
            ++count;
        }
        // A recall moves on even while the sequence is silent.
        QVPresetsBlock& presets = sequence->GetPresetsBlock();
        if (presets.GetRecallIndex() != -1)
            presets.DoSchedul(dt);
        if (IsSequenceAtRest(*record, sequence)) {
            sequence->RTSleep(wakes);
            visit.RemoveAt(position);
            continue;
        }
        ++position;
    }
    if (scratch != nullptr)
        mMemory.ReleaseWorkingBuffer(*scratch);
    // A block kept for a record the walk did not reach goes back too.
    if (pairs != nullptr)
        mMemory.ReleaseKeptBlocks();
    mLastBlockVisits.store(visits, std::memory_order_relaxed);
    // The process stood still past the block's trust in the leases: a file
    // may have been written under its reads unseen.
    if (!trust.HeldToTheEnd())
        count = 0;

    double const target = mTargetMasterGain.load(std::memory_order_relaxed);
    // A gain of 1 leaves the block as it is: not even its range is checked.
    if (count == 0)
        block->Zeroset(kQVSampleRangeAll);
    else if (!QVSig::IsUnityGain(mPrevMasterGain, target))
        block->ApplyGain(mPrevMasterGain, target, kQVSampleRangeAll);
    mPrevMasterGain = target;
    return count > 0;
}

void QVAudioCallback::ComputeStatesAhead(QVAudioSourcePool& pool, double dt)
{
    // A player handed over with a cross-fade may be reached first at its
    // old place, before the walk comes to its new one: the new place's
    // sequence has its states (the player's among them) computed first,
    // and its visit leaves them.
    QVAudioVisitList const& visit = pool.visit;
    for (unsigned int position = 0; position < visit.Count(); ++position) {
        unsigned int const index = visit[position];
        QVAudioPool* const record = index < pool.pools.size() ? &pool.pools[index] : nullptr;
        if (record == nullptr || !record->holdsCrossFadeArrival || record->IsDead() || record->object == nullptr ||
            !record->object->IsKindOfT<QVObjectSequence>())
            continue;
        auto* const sequence = static_cast<QVObjectSequence*>(record->object);
        UpdateSequenceSubsRTState(*record, dt, false, sequence->RTTakeRested());
        record->statesAhead.store(true, std::memory_order_relaxed);
    }
}

QVAudioPool* QVAudioCallback::PartnerOf(QVAudioPool const& record, QVAudioPoolArray& pairs)
{
    QVAudioPoolPlace const& place = record.partner;
    if (place.sequence >= pairs.size())
        return nullptr;
    QVAudioPoolArray& players = pairs[place.sequence].subPools;
    if (place.player >= players.size())
        return nullptr;
    QVAudioPool* partner = &players[place.player];
    if (place.sub != kQVAudioPoolNoSub)
        partner = place.sub < partner->subPools.size() ? &partner->subPools[place.sub] : nullptr;
    return partner != nullptr && partner->object == record.object ? partner : nullptr;
}

bool QVAudioCallback::IsSequenceAtRest(QVAudioPool const& record, QVObjectSequence const* sequence)
{
    // A playing sequence answers at its first playing player: only a silent
    // one walks its whole branch, every track record, for a life change.
    if (QVSequenceMixesOwnGains(*sequence) || sequence->GetPresetsBlock().GetRecallIndex() != -1 ||
        sequence->GetRTCurrState().scrubbing)
        return false;
    for (QVAudioPool const& sub : record.subPools) {
        QVObjectPlayable const* const player = PlayableOf(sub);
        if (player == nullptr)
            continue;
        if (player->GetRTPrevState().playing || player->GetRTCurrState().playing)
            return false;
        if (!sub.subsArePlayers)
            continue;
        for (QVAudioPool const& subSub : sub.subPools) {
            QVObjectPlayable const* const atomic = PlayableOf(subSub);
            if (atomic != nullptr && (atomic->GetRTPrevState().playing || atomic->GetRTCurrState().playing))
                return false;
        }
    }
    return !QVAudioVisitList::HasLifeChange(record);
}

unsigned int QVAudioCallback::MixSubPlayers(QXSampleBuffer<double>* buffer, QVAudioPool& pool, double parentSpeed,
                                            bool ownGain, bool subsOfCursor, QVAudioPoolArray* pairs)
{
    // Borrowed only when a second sub-player needs a buffer of its own.
    QXSampleBuffer<double>* scratch = nullptr;
    unsigned int count = 0;
    // Every grab writes each frame of its target, so the buffer is cleared
    // only when no sub-player was grabbed into it.
    bool written = false;
    // The first sub-player that sounds renders into the buffer itself, each
    // later one into the scratch buffer, which is then added to the sum.
    auto const nextTarget = [&]() -> QXSampleBuffer<double>* {
        if (count > 0 && scratch == nullptr)
            scratch = mMemory.RetainWorkingBufferSameAs(*buffer);
        return count == 0 ? buffer : scratch;
    };
    auto const takeGrab = [&](QXSampleBuffer<double>* target, bool sounded) {
        written = written || target == buffer;
        if (!sounded)
            return;
        if (target != buffer)
            buffer->CopyAdd(*target, kQVSampleRangeAll);
        ++count;
    };
    for (QVAudioPool& sub : pool.subPools) {
        QVObjectPoolable* const object = sub.object;
        if (sub.IsDead() || object == nullptr)
            continue;
        QVHandOverPlan const handOver = pairs != nullptr ? QVPlanHandOver(sub) : QVHandOverPlan();
        if (handOver.crossFade) {
            QXSampleBuffer<double>* const target = nextTarget();
            if (target == nullptr)
                break;
            bool sounded = false;
            if (GrabHandedOverPlayer(target, sub, PlayableOf(pool), parentSpeed, ownGain, handOver, *pairs, &sounded)) {
                takeGrab(target, sounded);
                continue;
            }
        }
        // A player renders once a block: at the record that carries it.
        if (sub.IsSilentDying())
            continue;
        if (count > 0 && !ownGain && object->IsKindOfT<QVObjectAtomic>()) {
            // Later single players add their blocks straight into the sum.
            if (AddAudioBlockOfAtomic(buffer, sub, static_cast<QVObjectAtomic*>(object), parentSpeed))
                ++count;
            continue;
        }
        QXSampleBuffer<double>* const target = nextTarget();
        if (target == nullptr)
            break;
        if (object->IsKindOfT<QVObjectAtomic>())
            takeGrab(target,
                     GrabAudioBlockOfAtomic(target, sub, static_cast<QVObjectAtomic*>(object), parentSpeed, ownGain));
        else if (!subsOfCursor && object->IsKindOfT<QVObjectCursor>())
            takeGrab(target, GrabAudioBlockOfCursor(target, sub, static_cast<QVObjectCursor*>(object), ownGain, pairs));
    }
    if (scratch != nullptr)
        mMemory.ReleaseWorkingBuffer(*scratch);
    if (!written)
        buffer->Zeroset(kQVSampleRangeAll);
    return count;
}

bool QVAudioCallback::GrabAudioBlockOfSequence(QXSampleBuffer<double>* buffer, QVAudioPool& pool,
                                               QVObjectSequence* sequence, QVAudioPoolArray* pairs)
{
    // Every door that wakes a sequence (a transport, a recall, a plug-in, an
    // edit) leads here: the first visit after a rest takes the levels set
    // while the blocks left the sequence out.
    if (pairs != nullptr && pool.statesAhead.load(std::memory_order_relaxed))
        pool.statesAhead.store(false, std::memory_order_relaxed);
    else
        UpdateSequenceSubsRTState(pool, BlockDuration(*buffer), false, sequence->RTTakeRested());
    QVPlayableRTState const& current = sequence->GetRTCurrState();
    bool const ownGain = QVSequenceMixesOwnGains(*sequence);
    unsigned int const count = MixSubPlayers(buffer, pool, current.speed, ownGain, false, pairs);
    bool result = count > 0;
    bool tail = false;
    if (ownGain)
        result = ApplyOwnGainAndPlugin(buffer, sequence, count > 0, mMemory, &tail);
    sequence->SetRTCurrentInfo(current.active, result, tail, false, 0);
    return result;
}

bool QVAudioCallback::GrabAudioBlockOfCursor(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectCursor* multi,
                                             bool ownGain, QVAudioPoolArray* pairs)
{
    QVPlayableRTState const& current = multi->GetRTCurrState();
    unsigned int const count = MixSubPlayers(buffer, pool, current.speed, ownGain, true, pairs);
    bool result = count > 0;
    bool tail = false;
    if (ownGain)
        result = ApplyOwnGainAndPlugin(buffer, multi, count > 0, mMemory, &tail);
    multi->SetRTCurrentInfo(current.active, result, tail, false, 0);
    return result;
}

unsigned int QVAudioCallback::LowMixTracksOfAtomic(QXSampleBuffer<double>* extended, unsigned long long blockFrames,
                                                   QVAudioPool& pool, QVObjectAtomic const* player, double parentSpeed,
                                                   QVAtomicBlockPlan const& plan, unsigned long long* trackMask,
                                                   QVOverlapTail* tail)
{
    QVPlayableRTState const& current = player->GetRTCurrState();
    // Each track read writes or zeroes every frame of its target: the first
    // one needs no clear before it.
    bool extendedWritten = false;
    double const dt = BlockDuration(*extended);
    double const live = current.liveEnd - current.liveBeg;
    QVAudioLoopDesc& loop = mMemory.GetLoopDesc();
    if (current.looping) {
        double fade = QVRealTimePrefs::sShared.engineSpanFadeDuration.Get();
        if (QVPlayableKindIsSub(player->GetKind()))
            fade = std::max(fade, current.fade * live);
        QVTrackReader::ComputeLoopDesc(&loop, {current.liveBeg, current.liveEnd}, fade, current.timeBeg, dt,
                                       parentSpeed, current.speed);
    }
    // A loop that this block plays in one whole pass without fades reads
    // each track as that plain stretch, as the loop's read would: worked
    // out once for all the player's tracks.
    bool const onePass =
        current.looping && loop.Count() == 1 && loop[0].DesIsFull && !loop[0].DesHasFadi && !loop[0].DesHasFado;
    bool const inLoop = current.looping && !onePass;
    // The buffer for the tracks after the first, borrowed when one comes.
    QXSampleBuffer<double>* second = nullptr;
    bool const exactAllowed = live > kTrueCopySpanDurMin;
    AKTimeIntv const span =
        onePass ? loop[0].SrcPlayTimeIntv : AKTimeIntv{current.timeBeg, current.timeBeg + dt * current.speed};
    // The track class's bit, looked up once for all the tracks.
    AKClassQCast const trackKind = QVObjectTrack::_ClassQCastFlag();
    // Plain reads need the stretch each track reads over the whole block: a
    // loop passes through its point with fades in other blocks.
    QVPlainTrackMix plain(mReader, extended, blockFrames, tail != nullptr ? *tail : QVOverlapTail(),
                          tail != nullptr && !inLoop, mTailReuse.load(std::memory_order_relaxed));
    unsigned int rendered = 0;
    for (unsigned int i = 0; i < pool.subPools.size(); ++i) {
        QVAudioPool& sub = pool.subPools[i];
        QVObjectPoolable* const object = sub.object;
        // A track record that died unheard has nothing to fade out.
        if (sub.IsDead() || object == nullptr || sub.IsSilentDying() || !object->IsKindOfQCast(trackKind))
            continue;
        if (rendered > 0 && second == nullptr)
            second = mMemory.RetainWorkingBufferSameAs(*extended);
        QXSampleBuffer<double>* const target = rendered == 0 ? extended : second;
        if (target == nullptr)
            break;
        auto const* const track = static_cast<QVObjectTrack const*>(object);
        unsigned int hint = sub.zoneHint.load(std::memory_order_relaxed);
        bool exact = false;
        bool const bornFade = sub.life == kQVAudioPoolBorn && plan.trackBornFades;
        bool const deadFade = sub.life == kQVAudioPoolDying && plan.trackDeadFades;
        bool sounded = false;
        if (plain.Mix(pool.subPools, i, track, span, current.speed, current.pan, &hint, exactAllowed, rendered == 0,
                      &exact)) {
            sounded = true;
        } else if (target != extended && !bornFade && !deadFade) {
            // A track without a fade of its own is added into the player's
            // mix as it is read.
            sounded = inLoop
                          ? mReader.AddAudioBlockOfTrackInLoop(extended, second, track, loop, current.speed,
                                                               current.pan, &hint, exactAllowed, &exact, &sub.readCache)
                          : mReader.AddAudioBlockOfTrack(extended, second, track, span, current.speed, current.pan,
                                                         &hint, exactAllowed, &exact, &sub.readCache);
        } else {
            sounded = inLoop ? mReader.GrabAudioBlockOfTrackInLoop(target, track, loop, current.speed, current.pan,
                                                                   &hint, exactAllowed, &exact, &sub.readCache)
                             : mReader.GrabAudioBlockOfTrack(target, track, span, current.speed, current.pan, &hint,
                                                             exactAllowed, &exact, &sub.readCache);
            if (sounded) {
                if (bornFade)
                    mLow.ApplyOnBornBufferFadeIn(target, blockFrames, false);
                if (deadFade)
                    mLow.ApplyOnDeadBufferFadeOut(target, blockFrames, false);
                if (target != extended)
                    extended->CopyAdd(*second, kQVSampleRangeAll);
            }
        }
        sub.zoneHint.store(hint, std::memory_order_relaxed);
        extendedWritten = true;
        if (!sounded)
            continue;
        ++rendered;
        if (exact)
            QVTrackExactMaskSet(trackMask, i);
    }
    if (second != nullptr)
        mMemory.ReleaseWorkingBuffer(*second);
    if (!extendedWritten)
        extended->Zeroset(kQVSampleRangeAll);
    if (tail != nullptr)
        plain.Finish(pool.subPools, rendered, tail);
    return rendered;
}

bool QVAudioCallback::LowKeepOverlapTail(QXSampleBuffer<double>* extended, QXSampleBuffer<double>* block,
                                         unsigned long long blockFrames, QVObjectAtomic* player,
                                         QVOverlapTail const& tail, bool apply, double levelRatio, bool* leveled)
{
    // A block that continued the tail starts with it, to the bit: nothing to
    // smooth; one rendered straight into the block and the overlap is in place.
    bool const check = apply && !tail.Continued();
    bool smoothed = false;
    *leveled = false;
    bool const fades = tail.use != QVOverlapTailUse::kContinuedStraight &&
                       (block == nullptr || tail.use != QVOverlapTailUse::kContinuedHeadInTail);
    if (check && fades && levelRatio != 1.0 && tail.buffer != nullptr && !tail.buffer->IsEmpty()) {
        unsigned long long const kept = std::min(tail.buffer->FrameCount(), blockFrames);
        QVSampleRange const start = QVSampleRangeMake(kQVSampleRangeAllChannels, 0, kept);
        // The tail is replaced by the new one below: scaled, it is spent.
        if (!extended->IsAlmostEqual(*tail.buffer, start, 0.0001)) {
            tail.buffer->ApplyGain(levelRatio, start);
            *leveled = true;
        }
    }
    if (tail.use == QVOverlapTailUse::kContinuedStraight) {
        // The block and the new tail are where they belong.
    } else if (block == nullptr) {
        smoothed = QVTrackReader::LowApplyOlapsysInPlace(extended, blockFrames, tail.buffer, check);
    } else if (tail.use == QVOverlapTailUse::kContinuedHeadInTail) {
        QVTrackReader::LowDispatchContinuedExtBuffer(*extended, block, tail.buffer);
    } else {
        smoothed = QVTrackReader::LowDispatchExtBufferAndAppyOlapsys(*extended, block, tail.buffer, check);
    }
    // Whatever the block read, the tail it kept is a new one.
    if (tail.buffer != nullptr && !tail.buffer->IsEmpty())
        player->MoveOverlapSerial(tail.serial, tail.buffer);
    if (tail.Continued())
        mContinuedBlocks.store(mContinuedBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return smoothed;
}

bool QVAudioCallback::LowRenderAtomic(QXSampleBuffer<double>* extended, QXSampleBuffer<double>* block,
                                      unsigned long long blockFrames, QVAudioPool& pool, QVObjectAtomic* player,
                                      double parentSpeed, QVAtomicBlockPlan const& plan, unsigned long long* trackMask,
                                      bool* smoothed, double levelRatio, bool* leveled)
{
    // The buffer first, then its serial.
    QVOverlapTail tail;
    tail.buffer = player->GetOverlapBuffer();
    tail.serial = player->GetOverlapSerial();
    // A continued block (its tail, or its one track straight) goes into the
    // block when it has the extended block's channels (the plain reads
    // check); in place, into its place in the extended block.
    tail.block = block != nullptr ? block : extended;
    unsigned int const rendered =
        LowMixTracksOfAtomic(extended, blockFrames, pool, player, parentSpeed, plan, trackMask, &tail);
    *smoothed = LowKeepOverlapTail(extended, block, blockFrames, player, tail, plan.smooth, levelRatio, leveled);
    if (rendered == 0 || !(plan.fadeIn || plan.fadeOut))
        return rendered > 0;
    // The fades cover the block's frames: its own buffer, or the extended
    // block's first frames.
    QXSampleBuffer<double>* const faded = block != nullptr ? block : extended;
    if (block == nullptr && !extended->StackWorkingSubRange(0, blockFrames))
        return true;
    if (plan.fadeIn)
        mLow.ApplyOnBornBufferFadeIn(faded, blockFrames, false);
    if (plan.fadeOut)
        mLow.ApplyOnDeadBufferFadeOut(faded, blockFrames, false);
    if (block == nullptr)
        extended->UnstackWorkingSubRange();
    return true;
}

bool QVAudioCallback::GrabHandedOverPlayer(QXSampleBuffer<double>* buffer, QVAudioPool& pool,
                                           QVObjectPlayable const* parent, double parentSpeed, bool ownGain,
                                           QVHandOverPlan const& handOver, QVAudioPoolArray& pairs, bool* sounded)
{
    unsigned int slot = handOver.slot;
    QXSampleBuffer<double>* kept = nullptr;
    if (handOver.first) {
        QVAudioPool* const partner = PartnerOf(pool, pairs);
        if (partner == nullptr || parent == nullptr)
            return false;
        kept = mMemory.RetainKeptBlock(&slot);
        if (kept != nullptr && !kept->CopyWorkingSubRanges(*buffer)) {
            mMemory.ReleaseKeptBlock(slot);
            kept = nullptr;
        }
        if (kept == nullptr) {
            // The pair does as without a cross-fade, at both records.
            partner->handOver.store(kQVHandOverDeclined, std::memory_order_relaxed);
            return false;
        }
        QVAudioPool& born = pool.life == kQVAudioPoolBorn ? pool : *partner;
        mKeptSounding[slot] = LowGrabOwnGainBlock(kept, born, parentSpeed, pairs);
        partner->handOverSlot.store(slot, std::memory_order_relaxed);
        partner->handOver.store(kQVHandOverKept, std::memory_order_relaxed);
    } else {
        kept = mMemory.GetKeptBlock(slot);
        if (kept == nullptr || parent == nullptr)
            return false;
    }
    *sounded = mKeptSounding[slot];
    buffer->Copy(*kept, kQVSampleRangeAll);
    // A chain that mixes total gains applies in each player what the
    // levels above it apply in one that mixes own gains.
    if (*sounded && !ownGain)
        buffer->ApplyGain(parent->GetRTPrevState().totalGain, parent->GetRTCurrState().totalGain, kQVSampleRangeAll);
    QVSampleRange const block = QVSampleRangeMake(kQVSampleRangeAllChannels, 0, buffer->FrameCount());
    if (handOver.fadeIn)
        buffer->ApplyFadeIn(0.0, 1.0, block);
    else
        buffer->ApplyFadeOut(0.0, 1.0, block);
    if (!handOver.first)
        mMemory.ReleaseKeptBlock(slot);
    return true;
}

bool QVAudioCallback::LowGrabOwnGainBlock(QXSampleBuffer<double>* buffer, QVAudioPool& born, double parentSpeed,
                                          QVAudioPoolArray& pairs)
{
    QVObjectPoolable* const object = born.object;
    if (object->IsKindOfT<QVObjectCursor>())
        return GrabAudioBlockOfCursor(buffer, born, static_cast<QVObjectCursor*>(object), true, &pairs);
    if (!object->IsKindOfT<QVObjectAtomic>()) {
        buffer->Zeroset(kQVSampleRangeAll);
        return false;
    }
    return GrabAudioBlockOfAtomic(buffer, born, static_cast<QVObjectAtomic*>(object), parentSpeed, true);
}

bool QVAudioCallback::GrabAudioBlockOfAtomic(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectAtomic* player,
                                             double parentSpeed, bool ownGain)
{
    QVPlayableRTState const& previous = player->GetRTPrevState();
    QVPlayableRTState const& current = player->GetRTCurrState();
    QVAtomicBlockPlan const plan = QVPlanAtomicBlock(pool, previous, current);
    if (plan.skip) {
        buffer->Zeroset(kQVSampleRangeAll);
        return false;
    }
    // The overlap step writes every frame of the block; other paths clear it.
    bool written = false;
    unsigned long long trackMask = 0;
    bool smoothed = false;
    bool leveled = false;
    double const ratio = ownGain ? 1.0 : LevelRatio(previous.totalGain, current.totalGain);
    if (plan.render) {
        QXSampleBuffer<double>* const extended = mMemory.RetainWorkingBuffer(2);
        if (extended != nullptr) {
            LowRenderAtomic(extended, buffer, buffer->FrameCount(), pool, player, parentSpeed, plan, &trackMask,
                            &smoothed, ratio, &leveled);
            written = true;
            mMemory.ReleaseWorkingBuffer(*extended);
        }
    }
    if (!written)
        buffer->Zeroset(kQVSampleRangeAll);
    bool result = plan.sounding;
    bool tail = false;
    double const startGain = leveled ? current.totalGain : previous.totalGain;
    if (ownGain)
        result = ApplyOwnGainAndPlugin(buffer, player, plan.sounding, mMemory, &tail);
    else if (plan.sounding && !QVSig::IsUnityGain(startGain, current.totalGain))
        buffer->ApplyGain(startGain, current.totalGain, kQVSampleRangeAll);
    player->SetRTCurrentInfo(current.active, result, tail, smoothed, trackMask);
    return result;
}

bool QVAudioCallback::AddAudioBlockOfAtomic(QXSampleBuffer<double>* buffer, QVAudioPool& pool, QVObjectAtomic* player,
                                            double parentSpeed)
{
    QVPlayableRTState const& previous = player->GetRTPrevState();
    QVPlayableRTState const& current = player->GetRTCurrState();
    QVAtomicBlockPlan const plan = QVPlanAtomicBlock(pool, previous, current);
    if (plan.skip)
        return false;
    unsigned long long trackMask = 0;
    bool smoothed = false;
    bool leveled = false;
    unsigned long long const blockFrames = buffer->FrameCount();
    // The player's extended mix is kept in place: its first frames are the
    // player's block, smoothed, faded and added with the gain into the
    // buffer in one pass; a player with nothing to render adds silence.
    QXSampleBuffer<double>* const extended = plan.sounding ? mMemory.RetainWorkingBuffer(2) : nullptr;
    if (extended != nullptr) {
        QVSampleRange const block = QVSampleRangeMake(kQVSampleRangeAllChannels, 0, blockFrames);
        if (plan.render)
            LowRenderAtomic(extended, nullptr, blockFrames, pool, player, parentSpeed, plan, &trackMask, &smoothed,
                            LevelRatio(previous.totalGain, current.totalGain), &leveled);
        else
            extended->Zeroset(block);
        buffer->CopyAddWithGainRamp(*extended, leveled ? current.totalGain : previous.totalGain, current.totalGain,
                                    kQVSampleRangeAll, block);
        mMemory.ReleaseWorkingBuffer(*extended);
    }
    player->SetRTCurrentInfo(current.active, plan.sounding, false, smoothed, trackMask);
    return plan.sounding;
}
