/*
 * Keeps a sequence's cached arrays of its tree children and runs the play, mute and solo commands
 * over them. SynchronizeFLFastLinks drives the cache: when the link stamps have moved it refills
 * the typed arrays, has the children refresh their own links, then rebuilds what derives from
 * them, namely the list of all playables, the plug-in count and the intervals. The followed player
 * and the intervals are found by position in those arrays, so they have to be worked out again
 * after a refill. Mute, solo and refills share one recursive lock, because a refill can itself
 * change the Solo.
 */
#include "engine/objects/QVObjectSequence.h"

#include "tree/objects/AKClassMgr.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKTreeRenum.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/objects/QVPlayableRTStateInputs.h"
#include "engine/preferences/QVRealTimePrefs.h"

#include <algorithm>

namespace {

constexpr unsigned int kChildCapacity = 8;
constexpr unsigned int kAllPlayablesCapacity = 16;
// One bit per real label: with 8 labels, (1 << 9) - 1 is 0x1FF, and dropping bit 0, the unlabelled
// case, leaves 0x1FE.
constexpr unsigned int kAllLabelsMask = ((1u << (kQVColorLabelMax + 1)) - 1) & ~1u;

// The track class and the player base, looked up again whenever the
// registry was filled anew.
AKClass const** SequenceChildClasses()
{
    static unsigned int sGeneration = 0;
    static AKClass const* sList[3] = {nullptr, nullptr, nullptr};
    unsigned int const generation = AKClassMgr::GetGeneration();
    // A null entry forces another look-up even in the same generation, so a class that was not
    // found is asked for again on the next call.
    if (generation != sGeneration || sList[0] == nullptr || sList[1] == nullptr) {
        sList[0] = AKClassOfID(AKClassID("track"));
        sList[1] = AKClassOfID(AKClassID(kQVClassIDZlayer));
        sList[2] = nullptr;
        sGeneration = generation;
    }
    return sList;
}

AKTimeIntv PlayableIntv(QVObjectPlayable const* playable)
{
    // Time is the middle of the interval: time 10 with span 4 gives 8 to 12. A kind without a span
    // gives the empty interval 10 to 10.
    double const time = playable->GetUserTime();
    double const half = QVPlayableKindHasSpan(playable->GetKind()) ? 0.5 * playable->GetUserSpan() : 0.0;
    return AKTimeIntv{time - half, time + half};
}

// Any difference, a NaN on either side included, is a move.
bool SameIntv(AKTimeIntv const& a, AKTimeIntv const& b) { return a.beg == b.beg && a.end == b.end; }

// One ID per object, 0 for a negative one.
template <class Array>
void FillIDs(AKNodeIDArray* ids, Array const& objects)
{
    // Appends without clearing, so the array has to be empty on entry. Each ID keeps the position
    // of its object, which is why a negative one is replaced rather than skipped.
    ids->Reserve(objects.Count());
    for (auto const* object : objects) {
        AKNodeID const id = object->GetID();
        ids->Push(id < 0 ? kAKNullNodeID : id);
    }
}

}  // namespace

QVObjectSequence::QVObjectSequence() : QVObjectPlayable(kAKObjectOptionRenumberNodeIDs, kQVPlayableKindSequence)
{
    mTracks.Reserve(kChildCapacity);
    mTrackPoolables.Reserve(kChildCapacity);
    mPlayers.Reserve(kChildCapacity);
    mPlayerPoolables.Reserve(kChildCapacity);
    mAllPlayables.Reserve(kAllPlayablesCapacity);
    mPlayerIntvs.Reserve(kChildCapacity);
    mAllIntvs.Reserve(kAllPlayablesCapacity);
}

QVObjectSequence::~QVObjectSequence() = default;

// --- Object protocol ---

AKClass const** QVObjectSequence::akmGetAuthoChildClasses() const { return SequenceChildClasses(); }

AKString QVObjectSequence::akmGetName() const
{
    return fName.IsEmpty() ? AKString(QVLocaleGetString("Sequence")) : fName;
}

int QVObjectSequence::akmRenumberExtraNodeIDs(AKTreeRenum const& renum)
{
    // The followed ID names another node of the tree, so it has to be renumbered with it or it
    // would point at the wrong player. The presets block then does the same for the IDs it keeps.
    if (mFollowID != kAKNullNodeID)
        renum.MatchID(&mFollowID, true);
    return mPresetsBlock.RenumberExtraNodeIDs(renum);
}

// --- Poolable ---

AKString QVObjectSequence::GetFLDynamicName(bool ignoreName, bool* isName) const
{
    if (isName != nullptr)
        *isName = true;
    if (!ignoreName && !fName.IsEmpty())
        return fName;
    return AKString(QVLocaleGetString("Sequence"));
}

unsigned int QVObjectSequence::PoolableStampSubLinks() const { return GetSubLinksStamp(); }

unsigned int QVObjectSequence::PoolableStampFarSubLinks() const { return GetFarSubLinksStamp(); }

void QVObjectSequence::SynchronizeFLFastLinks(AKObject* parent, unsigned int)
{
    // A mute or solo set meanwhile on another thread (OSC, MIDI) finds the
    // folder, the players and their parent links all old or all new.
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    // Under a parent of another kind the folder is null, and mute and solo then leave out their
    // folder part.
    mFolder = parent != nullptr && parent->IsKindOfT<QVObjectFolderSequence>()
                  ? static_cast<QVObjectFolderSequence*>(parent)
                  : nullptr;
    unsigned int const farSubLinks = GetFarSubLinksStamp();
    // The near stamp is looked at only once the far one has moved, so this relies on the far stamp
    // moving whenever the direct children change.
    if (farSubLinks != mFarSubLinksSeen) {
        mFarSubLinksSeen = farSubLinks;
        unsigned int const subLinks = GetSubLinksStamp();
        if (subLinks != mSubLinksSeen) {
            mSubLinksSeen = subLinks;
            RefillChildren();
        }
        for (unsigned int i = 0; i < mTracks.Count(); ++i)
            mTracks[i]->SynchronizeFLFastLinks(this, i + 1);
        // The players refresh their own sub-playables here, so this has to come before
        // RebuildAllPlayables, which reads them.
        for (unsigned int i = 0; i < mPlayers.Count(); ++i)
            mPlayers[i]->SynchronizeFLFastLinks(this, i + 1);
        RebuildAllPlayables();
        mPresetsBlock.SynchronizeFLFastLinks();
        RecountPlugins();
        // Both arrays are sized to the new lists before the update writes one interval per entry.
        mPlayerIntvs.SetCount(mPlayers.Count());
        mAllIntvs.SetCount(mAllPlayables.Count());
        UpdateRTPlayableIntvs();
    }
    // Outside the stamp test, so a track whose interval changed without moving a link stamp is
    // still taken into account.
    SynchronizeFLFullIntv();
}

bool QVObjectSequence::LimitTimeCarriedIn(QVObjectPlayable& player) const
{
    double const time = player.GetUserTime();
    double const full = QVObjectTrackArray_GetUnionTimeIntv(mTracks).end;
    // Without tracks of some length the end is 0, and every finite time is brought to 0. With
    // tracks ending at 10, a time of 12 becomes 10 and -1 becomes 0.
    double const end = full > 0.0 ? full : 0.0;
    double const limited = time < 0.0 ? 0.0 : (time > end ? end : time);
    // A time already within the limits skips the setter, so the result is false and nothing is
    // written.
    return limited != time && player.LowSetUserTimeAndSpan(limited, player.GetUserSpan(), false);
}

void QVObjectSequence::RefillChildren()
{
    // Taken again when SynchronizeFLFastLinks is the caller, which the recursive mutex allows;
    // AutoSetupPlayableFollow arrives without it.
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    AKNodeID const soloing = mSoloingPlayer;
    bool const first = !mPlayersFilled;
    mPlayersFilled = true;
    ATObjectArray<AKObject> children;
    GrabChildren(&children);
    mTracks.Clear();
    mTrackPoolables.Clear();
    mPlayers.Clear();
    mPlayerPoolables.Clear();
    for (AKObject* child : children) {
        if (child == nullptr)
            continue;
        // Tree order is kept, and each typed array and its poolable twin get the same object at
        // the same index. Children of other classes are left out.
        if (child->IsKindOfT<QVObjectTrack>()) {
            mTracks.Push(static_cast<QVObjectTrack*>(child));
            mTrackPoolables.Push(static_cast<QVObjectPoolable*>(child));
        } else if (child->IsKindOfT<QVObjectZlayer>()) {
            mPlayers.Push(static_cast<QVObjectPlayable*>(child));
            mPlayerPoolables.Push(static_cast<QVObjectPoolable*>(child));
        }
    }
    // Emptied only: the ID getters fill them again on their next call.
    mTrackIDs.Clear();
    mPlayerIDs.Clear();
    // Also recounts the soloed players.
    SetFLSubPlayables(&mPlayers);
    SetSubPoolables(&mPlayerPoolables);
    CompleteColorLabels();
    // The index is a position in mPlayers, so it is searched again after each refill.
    FindFollowIndex();
    CarrySoloAcrossRefill(soloing, first);
}

// A soloed player alone in the sequence soloed it; once that player is gone
// (moved, detached, deleted, undone) the sequence's Solo goes with it, or
// the empty sequence would silence every other one. A soloed player that
// arrives alone solos the sequence as soloing it there would have; the
// first fill (a document read) keeps the Solo it was given.
void QVObjectSequence::CarrySoloAcrossRefill(AKNodeID soloing, bool first)
{
    if (soloing != kAKNullNodeID) {
        for (QVObjectPlayable const* player : mPlayers) {
            // The player is still here, so its link to the Solo stands, even if other players have
            // joined it.
            if (player->GetID() == soloing)
                return;
        }
        // Does not return afterwards: if the one player now left is soloed too, the test below
        // makes it the new owner and sets the Solo again.
        mSoloingPlayer = kAKNullNodeID;
        if (IsUserSolo())
            SetUserSolo(0);
    }
    if (mPlayers.Count() != 1 || !mPlayers[0]->IsUserSolo())
        return;
    mSoloingPlayer = mPlayers[0]->GetID();
    if (!first)
        SetUserSolo(1);
}

void QVObjectSequence::FollowSoloOfOnlyPlayer(QVObjectPlayable const& player, bool solo)
{
    // Held over both writes, so that no other thread under this lock sees the remembered player
    // and the Solo disagree.
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    mSoloingPlayer = solo ? player.GetID() : kAKNullNodeID;
    SetUserSolo(solo ? 1 : 0);
}

void QVObjectSequence::CompleteColorLabels()
{
    unsigned int used = 0;
    bool someUnlabelled = false;
    for (QVObjectPlayable const* player : mPlayers) {
        unsigned int const label = player->GetUIColorLabel();
        if (label == 0)
            someUnlabelled = true;
        else
            used |= 1u << label;
    }
    // Nothing to give, or nothing left to give: existing labels are not changed, even when two
    // players share one.
    if (!someUnlabelled || (used & kAllLabelsMask) == kAllLabelsMask)
        return;
    unsigned int next = 1;
    for (QVObjectPlayable* player : mPlayers) {
        if (player->GetUIColorLabel() != 0)
            continue;
        // The search only moves forward, since every label below next is already used. Players
        // labelled 1, 0, 3, 0 end up as 1, 2, 3, 4.
        while (next <= kQVColorLabelMax && (used & (1u << next)) != 0)
            ++next;
        // More players than labels: the remaining ones stay at 0.
        if (next > kQVColorLabelMax)
            break;
        player->SetUserUIColorLabel(next);
        used |= 1u << next;
    }
}

void QVObjectSequence::RebuildAllPlayables()
{
    mAllPlayables.Clear();
    mAllPlayables.Reserve(1 + 4 * mPlayers.Count());
    // The sequence has to stay at index 0, since RecountPlugins skips that entry. Two players A
    // and B, where A has subs c and d, give: sequence, A, B, c, d.
    mAllPlayables.Push(this);
    for (QVObjectPlayable* player : mPlayers)
        mAllPlayables.Push(player);
    for (QVObjectPlayable* player : mPlayers)
        for (QVObjectPlayable* sub : player->GetFLSubPlayables())
            mAllPlayables.Push(sub);
}

void QVObjectSequence::RecountPlugins()
{
    int count = 0;
    // Starts at 1 to leave out the sequence itself, whose own plug-in is not part of this count.
    for (unsigned int i = 1; i < mAllPlayables.Count(); ++i)
        count += mAllPlayables[i]->GetPluginInstance() != nullptr ? 1 : 0;
    mPluginCount.Set(count);
}

void QVObjectSequence::ChangeFLPluginCarrierCount(int delta)
{
    // Adjusts the count between two full recounts, with a floor of 0.
    mPluginCount.Set(std::max(mPluginCount.Get() + delta, 0));
}

AKNodeIDArray const& QVObjectSequence::GetFLSubTrackIDs() const
{
    // Empty IDs beside a non-empty track list mean that a refill cleared them, so they are built
    // on demand.
    if (mTrackIDs.IsEmpty() && !mTracks.IsEmpty())
        FillIDs(&mTrackIDs, mTracks);
    return mTrackIDs;
}

AKNodeIDArray const& QVObjectSequence::GetFLSubPlayableIDs() const
{
    if (mPlayerIDs.IsEmpty() && !mPlayers.IsEmpty())
        FillIDs(&mPlayerIDs, mPlayers);
    return mPlayerIDs;
}

bool QVObjectSequence::IsFLSomeSubPlaying() const
{
    for (QVObjectPlayable const* player : mPlayers)
        if (player->IsUserPlay() || player->IsUserRewind() || player->IsUserForward() || player->IsUserScrub())
            return true;
    return false;
}

// --- Intervals ---

void QVObjectSequence::SynchronizeFLFullIntv() { mFullIntvEnd.Set(QVObjectTrackArray_GetUnionTimeIntv(mTracks).end); }

bool QVObjectSequence::UpdateRTPlayableIntvs()
{
    // The lists can have changed length since the last synchronisation, as AutoSetupPlayableFollow
    // refills the players alone, so the sizes are checked before writing by index.
    if (mPlayerIntvs.Count() != mPlayers.Count())
        mPlayerIntvs.SetCount(mPlayers.Count());
    if (mAllIntvs.Count() != mAllPlayables.Count())
        mAllIntvs.SetCount(mAllPlayables.Count());
    // Moves are not reported from this loop; the players are also entries of the all-playables
    // list, where the loop below compares them.
    for (unsigned int i = 0; i < mPlayers.Count(); ++i)
        mPlayerIntvs[i] = PlayableIntv(mPlayers[i]);
    bool moved = false;
    for (unsigned int i = 0; i < mAllPlayables.Count(); ++i) {
        AKTimeIntv const intv = PlayableIntv(mAllPlayables[i]);
        if (!SameIntv(intv, mAllIntvs[i])) {
            mAllIntvs[i] = intv;
            moved = true;
        }
    }
    return moved;
}

// --- Playable ---

bool QVObjectSequence::SetUserPlay(unsigned int play)
{
    // With 2, one playing player is enough to make start false, so all of them stop; if none
    // plays, all start.
    bool const start = play >= 2 ? !IsFLSomeSubPlaying() : play == 1;
    bool changed = false;
    // The setter stands left of the ||, so it runs for every player even after one has reported a
    // change.
    for (QVObjectPlayable* player : mPlayers)
        changed = player->SetUserPlay(start ? 1 : 0) || changed;
    // A stopped sequence ends its presets recall.
    if (!start)
        mPresetsBlock.DoPresetRecallingStop();
    return changed;
}

bool QVObjectSequence::SetUserMute(unsigned int mute)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    // A base call that reports no change ends here, without refreshing the active flag.
    if (!QVObjectPlayable::SetUserMute(mute))
        return false;
    // The active flag also depends on whether the folder has soloed sequences, so that is read
    // under the same lock.
    rUpdateRActiveFlag(false, true, mFolder != nullptr && mFolder->GetSoloCount() > 0);
    return true;
}

bool QVObjectSequence::SetUserSolo(unsigned int solo)
{
    std::lock_guard<std::recursive_mutex> const lock(MuteSoloMutex());
    if (!QVObjectPlayable::SetUserSolo(solo))
        return false;
    // The folder counts its soloed sequences again.
    if (mFolder != nullptr)
        mFolder->UpdateRActiveFlagOfSubs(false);
    return true;
}

// --- Followed player ---

void QVObjectSequence::FindFollowIndex()
{
    // Reset first, so that each way out without a match leaves -1. The ID itself is kept, and a
    // player that comes back, for instance by an undo, is found again at the next refill.
    mFollowIndex = -1;
    if (mFollowID == kAKNullNodeID)
        return;
    for (unsigned int i = 0; i < mPlayers.Count(); ++i) {
        if (mPlayers[i]->GetID() == mFollowID) {
            mFollowIndex = static_cast<int>(i);
            return;
        }
    }
}

void QVObjectSequence::AutoSetupPlayableFollow()
{
    // Called by the edits that gave the sequence players, inside their undo
    // step: the players are taken from the node now, not at the next refresh
    // of the fast links, so that the new players get their colour labels and
    // the followed player its index while the edit can still record them.
    RefillChildren();
    // With no player or several, the followed ID stays as it was.
    if (mPlayers.Count() == 1)
        SetPlayableFollow(mPlayers[0]->GetID());
}

bool QVObjectSequence::SetPlayableFollow(AKNodeID id)
{
    if (id == mFollowID)
        return false;
    mFollowID = id;
    FindFollowIndex();
    return true;
}

QVObjectPlayable* QVObjectSequence::GetPlayableFollow(double* centre) const
{
    if (centre != nullptr)
        *centre = 0.0;
    // The index is checked against the current array before it is used, and -1 is caught first
    // because the cast would turn it into a large number.
    if (mFollowIndex < 0 || static_cast<unsigned int>(mFollowIndex) >= mPlayers.Count())
        return nullptr;
    unsigned int const index = static_cast<unsigned int>(mFollowIndex);
    // The intervals can be shorter than the player list until their next update; the centre then
    // stays 0 although a player is returned. An interval of 8 to 12 gives 10.
    if (centre != nullptr && index < mPlayerIntvs.Count())
        *centre = 0.5 * (mPlayerIntvs[index].beg + mPlayerIntvs[index].end);
    return mPlayers[index];
}

AKNodeID QVObjectSequence::GetPlayableFollowID(double* centre) const
{
    QVObjectPlayable const* const player = GetPlayableFollow(centre);
    return player != nullptr ? player->GetID() : kAKNullNodeID;
}

// --- Log ---

void QVObjectSequence::LogInfo(unsigned int level) const
{
    AKLog("| Sequence:  #%d \"%s\"\n", GetID(), akmGetName().c_str());
    AKLog("| Playing:   %d\n", IsUserPlay() ? 1 : 0);
    AKLog("| Mute:      %d\n", IsUserMute() ? 1 : 0);
    AKLog("| Solo:      %d\n", IsUserSolo() ? 1 : 0);
    AKLog("| Time:      %.3lf\n", GetUserTime());
    AKLog("| Span:      %.3lf\n", GetUserSpan());
    AKLog("| Volume:    %.2lf\n", GetUserVolume());
    AKLog("| Gain:      %.2lf\n", GetUserGain());
    AKLog("+----------------------------------------------------------------------------------+\n");
    for (QVObjectTrack const* track : mTracks)
        track->LogInfo(level);
}

// --- Real-time state ---

QVPlayableRTState QVObjectSequence::ComputeRTCurrStateSelf(QVPlayableRTState const&, QVPlayableRTState const&,
                                                           double) const
{
    // The parent state, the previous state and the time step are not used: the result is worked
    // out afresh from the current values, the preferences and the full interval.
    return QVComputeSequenceRTState(QVReadPlayableRTInputs(*this), QVReadPlayableRTPrefs(QVRealTimePrefs::sShared),
                                    GetFLFullIntv());
}

AKTimeIntv QVObjectSequence::GetRTLiveTimeIntvForSub(bool* bounded) const
{
    double const span = GetUserSpan();
    bool const windowed = span > 0.0;
    if (bounded != nullptr)
        *bounded = windowed;
    if (!windowed)
        return GetFLFullIntv();
    // Time 10 with span 4 gives 8 to 12. The window is not cut to the tracks, so time 1 with span
    // 4 begins at -1.
    double const beg = GetUserTime() - span / 2.0;
    return AKTimeIntv{beg, beg + span};
}
