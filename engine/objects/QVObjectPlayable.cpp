/*
 * Implements the user operations of a playback head, its links, the mute and solo rules and the
 * hooks used by the audio block. A typical setter limits the request, stores it only when it
 * differs, then goes through UserChanged to move the stamp and perhaps mark the object modified;
 * transport changes also wake the owning sequence. Mute and solo add a pass down the tree that
 * recomputes active flags under one shared lock. The scrubber is the one object swapped while
 * other threads may be inside it, so its uses are counted and its replacement waits for them.
 */
#include "engine/objects/QVObjectPlayable.h"

#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableRTStateCompute.h"
#include "engine/objects/QVPlayableScrubber.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/preferences/QVRealTimePrefs.h"

#include <cmath>
#include <cstdint>
#include <thread>

namespace {

// 0 clears, 1 sets, 2 or more toggles.
bool RequestedFlag(unsigned int request, bool current)
{
    if (request == 0)
        return false;
    if (request == 1)
        return true;
    return !current;
}

// Any difference, a NaN on either side included, is a change.
bool IsSameReal(double a, double b) { return a == b; }

// Counts a thread in while it uses the playable's scrubber, so that the one
// replacing it waits before deleting it. Announcing comes before loading the
// pointer, both sequentially consistent: a replacement either sees the count
// or is seen by the load.
class ScrubberUse
{
public:
    ScrubberUse(std::atomic<int>& users, std::atomic<QVPlayableScrubber*> const& scrubber) : mUsers(users)
    {
        mUsers.fetch_add(1, std::memory_order_seq_cst);
        mScrubber = scrubber.load(std::memory_order_seq_cst);
    }
    // The release order makes everything done with the scrubber happen before the replacing thread
    // reads a count of 0 and deletes it.
    ~ScrubberUse() { mUsers.fetch_sub(1, std::memory_order_release); }
    ScrubberUse(ScrubberUse const&) = delete;
    ScrubberUse& operator=(ScrubberUse const&) = delete;

    QVPlayableScrubber* Get() const { return mScrubber; }

private:
    std::atomic<int>& mUsers;
    QVPlayableScrubber* mScrubber;
};

}  // namespace

QVObjectPlayableArray const& QVNullObjectPlayableArrayShared()
{
    // Lets the subs pointer stay non-null, so the loops over subs need no test for a playable
    // without any.
    static QVObjectPlayableArray const sEmpty;
    return sEmpty;
}

// The object's address seeds the random draws, so two playables alive at once start from different
// seeds.
QVObjectPlayable::QVObjectPlayable(unsigned int options, QVPlayableKind kind)
    : QVObjectPoolable(options), mKind(kind), mSubPlayables(&kQVNullObjectPlayableArray),
      mRTRandom(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this)))
{
    QVPrefs const& prefs = QVPrefs::sShared;
    if (QVPlayableKindIsSequence(kind))
        return;  // every default of the table
    mLoop.Set(prefs.GetPlayerDefaultLoopMode());
    if (QVPlayableKindIsCursor(kind)) {
        mFadio.Set(1.0);
        mSpeed.Set(prefs.GetPlayerMultiDefaultSpeed());
        // The preference goes through the span rule, so a default shorter than the minimum is
        // raised to it.
        mSpan.Set(LowCheckSpanDuration(kind, prefs.GetPlayerMultiDefaultSpanDuration()));
    } else {
        mSpeed.Set(1.0);
    }
}

QVObjectPlayable::~QVObjectPlayable()
{
    // Unlike ReplaceScrubber, this does not wait for the scrubber's users: no other thread may
    // still be using the playable here.
    delete mScrubber.exchange(nullptr);
    QVPluginInstance* const instance = mPluginInstance.exchange(nullptr);
    if (instance != nullptr)
        QVPluginMgr::sShared.ReleasePluginInstance(instance);
}

// --- Stamps ---

std::atomic<unsigned int> QVObjectPlayable::sAnyStateStamp{kAKNullStampVers};

void QVObjectPlayable::RaiseStateStamp()
{
    sAnyStateStamp.fetch_add(1, std::memory_order_relaxed);
    unsigned int const value = mStateStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    // An increment that lands on a reserved stamp value is moved on to the first valid one. The
    // exchange happens only if the stamp still holds that value; otherwise another thread has
    // raised it since, and its newer value must stay.
    if (value == kAKNullStampSync || value == kAKUndefStampVers) {
        unsigned int expected = value;
        mStateStamp.compare_exchange_strong(expected, kAKNullStampVers, std::memory_order_relaxed);
    }
}

std::atomic<unsigned int> QVObjectPlayable::sRTWakeStamp{0};

void QVObjectPlayable::RTWakeSequence()
{
    // A sequence wakes itself, and a player the sequence it was last linked to. A player outside
    // any sequence moves only the shared stamp.
    QVObjectPlayable* const sequence =
        QVPlayableKindIsSequence(mKind.Get()) ? this : mOwningSequence.load(std::memory_order_acquire);
    // The sequence's count first: a block that sees the new stamp finds the
    // sequence awake.
    if (sequence != nullptr)
        sequence->mRTWakes.fetch_add(1, std::memory_order_seq_cst);
    sRTWakeStamp.fetch_add(1, std::memory_order_seq_cst);
}

void QVObjectPlayable::UserChanged(bool modified)
{
    RaiseStateStamp();
    if (modified)
        SetModified(true);
}

// --- Span rule ---

double QVObjectPlayable::LowCheckSpanDuration(QVPlayableKind kind, double span)
{
    if (!QVPlayableKindHasSpan(kind))
        return 0.0;
    // Tested before the minimum, so that a sequence can have no span at all. With a minimum of
    // 0.5, a span of 0 stays 0 for a sequence but becomes 0.5 for a multi-player.
    if (QVPlayableKindIsSequence(kind) && std::fabs(span) <= kQVPlayableSpanZeroTolerance)
        return 0.0;
    // Also run by the presets recall on the audio thread: the published copy.
    double const minimum = QVRealTimePrefs::sShared.playerMultiMinSpanDuration.Get();
    // NaN needs its own test: it compares false with everything and would pass both limits.
    // Negative spans end at the minimum too, and an infinite one at the far limit below.
    if (std::isnan(span) || span < minimum)
        return minimum;
    return span > kQVPlayableTimeFar ? kQVPlayableTimeFar : span;
}

// --- Setters ---

bool QVObjectPlayable::LowSetReal(QVPlayableValue<double>* member, double value, double min, double max)
{
    // Refused before limiting, because NaN would slip through the comparisons and an infinity
    // would turn into a valid limit.
    if (!std::isfinite(value))
        return false;
    value = value < min ? min : (value > max ? max : value);
    // Compared after limiting: with the volume at its maximum of 12, a request for 20 becomes 12
    // and answers false, with no stamp moved and nothing marked modified.
    if (IsSameReal(member->Get(), value))
        return false;
    member->Set(value);
    return true;
}

bool QVObjectPlayable::LowSetFlag(QVPlayableValue<bool>* member, unsigned int request)
{
    bool const value = RequestedFlag(request, member->Get());
    if (value == member->Get())
        return false;
    member->Set(value);
    return true;
}

bool QVObjectPlayable::SetUserPlay(unsigned int play)
{
    bool const seeking = mRewind.Get() || mForward.Get();
    bool value;
    // Toggling while rewinding gives true even if Play is already set, so the head returns to
    // normal play instead of stopping.
    if (play >= 2)
        value = !mPlay.Get() || seeking;
    else
        value = play == 1;
    // While seeking, an equal value still goes on: a stop asked during a rewind from rest finds
    // Play already clear, yet must end the rewind.
    if (value == mPlay.Get() && !seeking)
        return false;
    mPlay.Set(value);
    mRewind.Set(false);
    mForward.Set(false);
    UserChanged(false);
    // Woken after the flags are stored. A block that answered an earlier wake could find nothing
    // playing and put the sequence back to sleep, and the start would go unheard.
    RTWakeSequence();
    return true;
}

bool QVObjectPlayable::LowSetRewindOrForward(QVPlayableValue<bool>* member, QVPlayableValue<bool>* other,
                                             unsigned int request)
{
    bool const was = member->Get();
    bool const value = RequestedFlag(request, was);
    if (value == was)
        return false;
    // Turning one direction on ends the other; turning it off leaves the other alone. Play is
    // never touched, so a head that was playing goes on playing after the seek.
    if (value) {
        other->Set(false);
        // While playing, a speed of -1.5 starts the ramp at 1.5 and a speed of 0.02 starts it at
        // 0.1; at rest it starts at 1 whatever the speed.
        mRwdFwdSpeed.Set(mPlay.Get() ? std::fmax(0.1, std::fabs(mSpeed.Get())) : 1.0);
    }
    member->Set(value);
    UserChanged(false);
    RTWakeSequence();
    return true;
}

bool QVObjectPlayable::SetUserRewind(unsigned int rewind) { return LowSetRewindOrForward(&mRewind, &mForward, rewind); }

bool QVObjectPlayable::SetUserForward(unsigned int forward)
{
    return LowSetRewindOrForward(&mForward, &mRewind, forward);
}

bool QVObjectPlayable::SetUserScrubMode(unsigned int scrub)
{
    bool const value = RequestedFlag(scrub, mScrub.Get());
    // Setting scrub mode again while it is on keeps the present scrubber and the target it is
    // moving to.
    if (value == mScrub.Get())
        return false;
    if (value) {
        bool const scratch = QVPrefs::sShared.GetPlayerScratchEnabled() && QVPlayableKindIsStandalone(mKind.Get());
        QVPlayableScrubber* const scrubber = QVPlayableScrubber::NewScrubber(scratch, mTime.Get());
        // Both values are set before the scrubber is published. Once ReplaceScrubber has run, the
        // audio thread may advance it and write the scrub speed, which a later reset would
        // overwrite.
        mScrubFollow.Set(scrubber->IsFollow());
        mScrubSpeed.Set(0.0);
        ReplaceScrubber(scrubber);
    } else {
        // Here the scrubber goes first: ReplaceScrubber returns only when no thread is inside it,
        // so no late write can follow the reset of the speed to 0.
        ReplaceScrubber(nullptr);
        mScrubSpeed.Set(0.0);
        mScrubFollow.Set(false);
    }
    mScrub.Set(value);
    UserChanged(false);
    RTWakeSequence();
    return true;
}

// Takes ownership of the new scrubber. It must not be called by a thread that holds a ScrubberUse
// on this playable, since the wait would then be for itself and never end.
void QVObjectPlayable::ReplaceScrubber(QVPlayableScrubber* scrubber)
{
    QVPlayableScrubber* const old = mScrubber.exchange(scrubber, std::memory_order_seq_cst);
    if (old == nullptr)
        return;
    // A thread that took the old scrubber before the exchange uses it for a
    // few arithmetic operations; none can take it any more.
    while (mScrubberUsers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete old;
}

bool QVObjectPlayable::RTAdvanceScrubber(double dt, bool* stop)
{
    *stop = false;
    bool changed = false;
    {
        // The inner block ends the use before the stamp is raised, which keeps a replacing thread
        // waiting no longer than the scrubber is needed.
        ScrubberUse const use(mScrubberUsers, mScrubber);
        if (use.Get() != nullptr) {
            double time = mTime.Get();
            double speed = mScrubSpeed.Get();
            changed = use.Get()->ComputeCurrentRTScrub(dt, &time, &speed, stop);
            if (*stop)
                mTime.Set(time);  // the scrubber writes the time only when it stops
            mScrubSpeed.Set(speed);
        }
    }
    if (changed)
        RaiseStateStamp();
    return changed;
}

bool QVObjectPlayable::SetUserLoop(unsigned int loop)
{
    if (!LowSetFlag(&mLoop, loop))
        return false;
    UserChanged(true);
    return true;
}

bool QVObjectPlayable::SetUserStated(unsigned int stated)
{
    if (!LowSetFlag(&mStated, stated))
        return false;
    UserChanged(true);
    return true;
}

bool QVObjectPlayable::SetUserMute(unsigned int mute)
{
    // Held from the flag to the end of the pass over the subs, so no other thread decides active
    // flags from a half-applied mute.
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    if (!LowSetFlag(&mMute, mute))
        return false;
    UserChanged(true);
    // Muting a player already silenced by a soloed sibling leaves its active flag false, so
    // without force the pass stops there and its subs are not visited.
    if (mParentPlayable != nullptr)
        rUpdateRActiveFlag(false, mParentPlayable->IsRActive(), mParentPlayable->GetSoloCount() > 0);
    else
        rUpdateRActiveFlag(false, true, false);
    return true;
}

bool QVObjectPlayable::SetUserSolo(unsigned int solo)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    if (!LowSetFlag(&mSolo, solo))
        return false;
    UserChanged(true);
    QVObjectPlayable* const parent = mParentPlayable;
    // Without a parent playable there is no count to renew, and no active flag is recomputed here.
    if (parent == nullptr)
        return true;
    // The resulting flag is what goes on to the sequence, not the request: a toggle passed on
    // would flip the sequence by its own state and could leave the two opposed.
    bool const value = mSolo.Get();
    // Counted from the flags rather than moved by one: a flag read from a
    // document or reset below never went through here.
    parent->RecountSolos();
    // Needs the fresh count, from which it tells each sub whether a sibling is soloed. With
    // players A and B, soloing A makes the count 1: A stays active by its own solo and B falls
    // silent. This playable's own flag is settled in the same pass.
    parent->UpdateRActiveFlagOfSubs(false);
    // Soloing the only player of a sequence solos the sequence among the
    // other sequences.
    // A sequence also notes the player it follows, so that the solo leaves
    // with it; a playable of the sequence kind that is no sequence object
    // only takes the value.
    if (QVPlayableKindIsSequence(parent->GetKind()) && parent->GetFLSubPlayables().Count() == 1) {
        if (auto* const sequence = dynamic_cast<QVObjectSequence*>(parent))
            sequence->FollowSoloOfOnlyPlayer(*this, value);
        else
            parent->SetUserSolo(value ? 1 : 0);
    }
    return true;
}

bool QVObjectPlayable::SetUserVolume(double volume)
{
    if (!LowSetReal(&mVolume, volume, kQVEngineVolumeMin, kQVEngineVolumeMax))
        return false;
    // Derived from the stored volume, since the argument may lie outside the limits.
    mGain.Set(QVPlayableGainFromVolume(mVolume.Get()));
    UserChanged(true);
    return true;
}

bool QVObjectPlayable::SetUserGain(double gain)
{
    if (!LowSetReal(&mGain, gain, 0.0, kQVEngineGainMax))
        return false;
    // Setting either of volume and gain rewrites the other directly, not through its setter, which
    // would limit it and send the change back.
    mVolume.Set(QVPlayableVolumeFromGain(mGain.Get()));
    UserChanged(true);
    return true;
}

// For values that have fixed limits and nothing else to update; the speeds are written out below
// because their limits are preferences read at each call.
#define QV_PLAYABLE_REAL_SETTER(Name, member, min, max)                                                                \
    bool QVObjectPlayable::SetUser##Name(double value)                                                                 \
    {                                                                                                                  \
        if (!LowSetReal(&member, value, min, max))                                                                     \
            return false;                                                                                              \
        UserChanged(true);                                                                                             \
        return true;                                                                                                   \
    }

QV_PLAYABLE_REAL_SETTER(Panora, mPanora, kQVPlayablePanoraMin, kQVPlayablePanoraMax)
QV_PLAYABLE_REAL_SETTER(Fadio, mFadio, 0.0, kQVPlayableFadioMax)
QV_PLAYABLE_REAL_SETTER(SpeedWow, mSpeedWow, 0.0, kQVPlayableSpeedWowMax)

bool QVObjectPlayable::SetUserSpeed(double speed)
{
    double const max = QVRealTimePrefs::sShared.playerSpeedMax.Get();
    if (!LowSetReal(&mSpeed, speed, -max, max))
        return false;
    UserChanged(true);
    return true;
}

bool QVObjectPlayable::SetUserSpeedSubx(double subx)
{
    double const max = QVRealTimePrefs::sShared.playerSpeedSubxMax.Get();
    if (!LowSetReal(&mSpeedSubx, subx, -max, max))
        return false;
    UserChanged(true);
    return true;
}

bool QVObjectPlayable::DoUserSpeedSens()
{
    // The limits of the speed are symmetric, so the negated value needs no check.
    mSpeed.Set(-mSpeed.Get());
    UserChanged(true);
    return true;
}

bool QVObjectPlayable::LowSetUserTimeAndSpan(double time, double span, bool placeSubs)
{
    // Taken before anything changes: the subs' places are measured against this window. At time 10
    // with span 4 it runs from 8 to 12.
    AKTimeIntv const oldWindow{mTime.Get() - mSpan.Get() / 2.0, mTime.Get() + mSpan.Get() / 2.0};
    bool changed = false;
    bool spanChanged = false;
    if (QVPlayableKindHasSpan(mKind.Get()) && std::isfinite(span)) {
        // The rule runs before the comparison, so a request raised to a minimum the span already
        // has is no change.
        span = LowCheckSpanDuration(mKind.Get(), span);
        if (!IsSameReal(mSpan.Get(), span)) {
            mSpan.Set(span);
            spanChanged = true;
            changed = true;
        }
    }
    if (std::isfinite(time)) {
        time = QVPlayableLimitTime(time);
        // Limited ahead of the scrub test, so that a scrubber's target is confined like a time set
        // directly.
        if (QVPlayableKindIsSub(mKind.Get()))
            time = LowLimitTimeOfSub(time);
        if (mScrub.Get()) {
            ScrubberUse const use(mScrubberUsers, mScrubber);
            QVPlayableScrubber* const scrubber = use.Get();
            bool follow = false;
            // The scrubber can be missing while the flag is still set, because SetUserScrubMode
            // removes it before clearing the flag. The time is then stored directly.
            if (scrubber != nullptr) {
                double speed = mScrubSpeed.Get();
                if (scrubber->SetCurrentTargetTime(time, mTime.Get(), &speed))
                    changed = true;
                mScrubSpeed.Set(speed);
                // Asked of the scrubber in use rather than read from the stored flag, which may
                // already describe its replacement.
                follow = scrubber->IsFollow();
            }
            if (!follow && !IsSameReal(mTime.Get(), time)) {
                mTime.Set(time);
                changed = true;
            }
        } else if (!IsSameReal(mTime.Get(), time)) {
            mTime.Set(time);
            // The release store comes after the time, so a block that takes the flag also reads
            // the new time instead of carrying on from its own.
            mTimeSet.store(true, std::memory_order_release);
            changed = true;
        }
    }
    // A multi-player carries its subs along, unless they are playing on
    // their own in its window.
    if (QVPlayableKindIsCursor(mKind.Get())) {
        bool const moving = mPlay.Get() || mRewind.Get() || mForward.Get() ||
                            (mScrub.Get() && QVRealTimePrefs::sShared.playerMultiAutoPlayWhenScrub.Get());
        // Moving the centre from 10 to 15 with span 4 turns the window 8..12 into 13..17; a sub at
        // 9, a quarter of the way in, belongs at 14.
        AKTimeIntv const newWindow{mTime.Get() - mSpan.Get() / 2.0, mTime.Get() + mSpan.Get() / 2.0};
        if ((placeSubs || !moving) && LowAdaptateTimeOfSubs(placeSubs, oldWindow, newWindow))
            changed = true;
    }
    // Only a span change marks the object modified; a new time, or subs carried along, just moves
    // the stamp.
    if (changed)
        UserChanged(spanChanged);
    return changed;
}

// --- Links ---

void QVObjectPlayable::SetFLLinks(QVObjectPlayable* owningSequence, QVObjectPlayable* owningCursor,
                                  QVObjectPlayable* parent, unsigned int index)
{
    // SetUserSolo follows the parent link under this lock on any thread.
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    // Atomic because RTWakeSequence reads it without the lock; the other links are plain members.
    mOwningSequence.store(owningSequence, std::memory_order_release);
    mOwningCursor = owningCursor;
    mParentPlayable = parent;
    mIndex = index;
}

void QVObjectPlayable::SetFLSubPlayables(QVObjectPlayableArray const* subs)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    // The array is not copied. The swap is done under the lock because passes on other threads
    // walk the subs, and the count must then be renewed since it described the former array.
    mSubPlayables = subs != nullptr ? subs : &kQVNullObjectPlayableArray;
    RecountSolos();
}

void QVObjectPlayable::ChangeFLPluginCarrierCount(int) {}

// --- Mute and solo ---

std::recursive_mutex& QVObjectPlayable::MuteSoloMutex()
{
    // One mutex serves all playables of the process, so a pass can go up to a parent and down
    // through subs without taking locks in any order.
    static std::recursive_mutex sMutex;
    return sMutex;
}

void QVObjectPlayable::RecountSolos()
{
    int count = 0;
    // Only direct subs count. The sum is stored once at the end, so a reader without the lock
    // never sees a partial count.
    for (QVObjectPlayable* sub : *mSubPlayables)
        count += sub->IsUserSolo() ? 1 : 0;
    mSoloCount.store(count, std::memory_order_relaxed);
}

void QVObjectPlayable::rUpdateRActiveFlag(bool force, bool parentActive, bool siblingSoloed)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    // Mute wins over the playable's own solo, and an inactive parent over both: a soloed player in
    // a muted sequence stays inactive.
    bool const active = parentActive && !mMute.Get() && (mSolo.Get() || !siblingSoloed);
    if (active != mRActive.Get()) {
        mRActive.Set(active);
        RaiseStateStamp();
    } else if (!force) {
        // The branch can be skipped because the subs depend on this flag and on this playable's
        // solo count alone. After a change of the count, call UpdateRActiveFlagOfSubs directly, as
        // SetUserSolo does, since this test would stop the pass.
        return;
    }
    UpdateRActiveFlagOfSubs(force);
}

void QVObjectPlayable::UpdateRActiveFlagOfSubs(bool force)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    bool const active = mRActive.Get();
    bool const soloed = GetSoloCount() > 0;
    // Each sub comes back here for its own subs, so the pass goes down the whole branch; every
    // level takes the lock again, which its recursive kind allows.
    for (QVObjectPlayable* sub : *mSubPlayables)
        sub->rUpdateRActiveFlag(force, active, soloed);
}

void QVObjectPlayable::UpdateRActiveFlagOfArray(QVObjectPoolableArray const& playables, bool force, bool parentActive,
                                                bool siblingSoloed)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    for (QVObjectPoolable* poolable : playables) {
        // The array is typed for poolables, so the kind is checked before the cast; null entries
        // and other poolables are passed over.
        if (poolable != nullptr && poolable->IsKindOfT<QVObjectPlayable>())
            static_cast<QVObjectPlayable*>(poolable)->rUpdateRActiveFlag(force, parentActive, siblingSoloed);
    }
}

void QVObjectPlayable::rResetAllMutesAndSolos()
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    // A playable already in the reset state is neither stamped nor marked modified, but its subs
    // are still visited, as they may hold flags of their own. The active flag is set without
    // asking the parent, so start from a level whose parents are active or are being reset too.
    if (!mRActive.Get() || mMute.Get() || mSolo.Get()) {
        mRActive.Set(true);
        mMute.Set(false);
        mSolo.Set(false);
        UserChanged(true);
    }
    for (QVObjectPlayable* sub : *mSubPlayables)
        sub->rResetAllMutesAndSolos();
    // No recount is needed: the loop has just cleared every sub's solo.
    mSoloCount.store(0, std::memory_order_relaxed);
}

// --- Real-time state ---

QVPlayableRTState QVObjectPlayable::ComputeRTCurrState(QVPlayableRTState const& parent, double dt, bool reset,
                                                       bool resumed)
{
    return QVComputeRTCurrState(*this, parent, dt, reset, resumed);
}

QVPlayableRTState QVObjectPlayable::ComputeRTCurrStateSelf(QVPlayableRTState const&, QVPlayableRTState const&,
                                                           double) const
{
    QVPlayableRTState state = kQVNullPlayableRTState;
    // Equal begin and end times make a block in which the head does not move.
    state.timeBeg = state.timeEnd = mTime.Get();
    return state;
}

AKTimeIntv QVObjectPlayable::GetRTLiveTimeIntvForSub(bool* bounded) const
{
    if (bounded != nullptr)
        *bounded = false;
    return AKTimeIntv{0.0, 0.0};
}

// Reads the preferences' real-time copy, as this runs on the audio thread.
double QVObjectPlayable::RTGetRwdFwdTarget() const { return QVRealTimePrefs::sShared.playerRwdFwdSpeed.Get(); }

void QVObjectPlayable::SetRTCurrentInfo(bool active, bool sounding, bool pluginTail, bool markNow,
                                        unsigned long long trackMask) const
{
    // The report is a mutable member, so rendering code that holds a const playable can still fill
    // it in.
    QVSetPlayableRTInfo(&mRTInfo, active, sounding, pluginTail, markNow, trackMask);
}
