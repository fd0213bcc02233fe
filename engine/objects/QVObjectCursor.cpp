/*
 * Runs a group of single players as one: it lists its children as subs, stops them with itself and
 * gives them the window they play in. SynchronizeFLFastLinks fills the sub list on which the
 * names, the IDs, the stop and the log depend, so they answer as of the last refresh. Links are
 * set from the top down, because each sub takes its sequence from this object.
 */
#include "engine/objects/QVObjectCursor.h"

#include "tree/objects/AKClassMgr.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKTreeRenum.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/objects/QVPlayableRTStateInputs.h"
#include "engine/preferences/QVRealTimePrefs.h"

namespace {

constexpr unsigned int kSubCapacity = 8;

// Older documents: read for their upgrade, never written.
char const* const kKey_AttachableID = "AttachableID";
char const* const kKey_Deployed = "Deployed";

// One null-ended list shared by all multi-players. It is looked up again when the registry's
// generation moves, and also while the first entry is null, so a class that was not found is tried
// again at the next call.
AKClass const** CursorChildClasses()
{
    static unsigned int sGeneration = 0;
    static AKClass const* sList[2] = {nullptr, nullptr};
    unsigned int const generation = AKClassMgr::GetGeneration();
    if (generation != sGeneration || sList[0] == nullptr) {
        sList[0] = AKClassOfID(QVObjectAtomic::_ClassID());
        sList[1] = nullptr;
        sGeneration = generation;
    }
    return sList;
}

}  // namespace

QVObjectCursor::QVObjectCursor() : QVObjectZlayer(kAKObjectOptionRenumberNodeIDs, kQVPlayableKindCursor)
{
    mSubs.Reserve(kSubCapacity);
    mSubPoolables.Reserve(kSubCapacity);
}

QVObjectCursor::~QVObjectCursor() = default;

// --- Object protocol ---

int QVObjectCursor::akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind kind)
{
    int const status = QVObjectPlayable::akmInitFromDictionary(dictionary, kind);
    if (status != 0)
        return status;
    // Each value goes through a local and is stored only when the getter accepts it; otherwise the
    // member keeps what it had, which is its default on a new object.
    AKNodeID id = kAKNullNodeID;
    if (AKValueGetasAKNodeID(dictionary.GetValue(kKey_AttachableID), &id))
        mOldAttachedID = id;
    bool deployed = true;
    if (AKValueGetasBool(dictionary.GetValue(kKey_Deployed), &deployed, true))
        mOldDeployed = deployed;
    return 0;
}

int QVObjectCursor::akmRenumberExtraNodeIDs(AKTreeRenum const& renum)
{
    // The old ID names another node, so it has to follow when node IDs are renumbered; otherwise
    // the upgrade would look for the wrong object. The null ID names none and is left alone.
    if (mOldAttachedID != kAKNullNodeID)
        renum.MatchID(&mOldAttachedID, true);
    return 0;
}

AKClass const** QVObjectCursor::akmGetAuthoChildClasses() const { return CursorChildClasses(); }

AKString QVObjectCursor::akmGetName() const { return fName.IsEmpty() ? AKString(QVLocaleGetString("Player")) : fName; }

// --- Poolable ---

void QVObjectCursor::SynchronizeFLFastLinks(AKObject* parent, unsigned int index)
{
    QVObjectPlayable* const sequence =
        parent != nullptr && parent->IsKindOfT<QVObjectSequence>() ? static_cast<QVObjectSequence*>(parent) : nullptr;
    // Must come before the loop over the subs at the end, where each sub reads its sequence from
    // this object.
    SetFLLinks(sequence, nullptr, sequence, index);
    unsigned int const subLinks = GetSubLinksStamp();
    if (subLinks != mSubLinksSeen) {
        mSubLinksSeen = subLinks;
        ATObjectArray<AKObject> children;
        GrabChildren(&children);
        mSubs.Clear();
        mSubPoolables.Clear();
        for (AKObject* child : children) {
            // Both arrays take the same subs in the same order, once as playables and once as
            // poolables. The test keeps out null children and those of another class.
            if (child != nullptr && child->IsKindOfT<QVObjectAtomic>()) {
                mSubs.Push(static_cast<QVObjectAtomic*>(child));
                mSubPoolables.Push(static_cast<QVObjectAtomic*>(child));
            }
        }
        // Emptied so that GetFLSubAtomicIDs builds the IDs again from the new subs.
        mSubIDs.Clear();
        // Also recounts the soloed subs.
        SetFLSubPlayables(&mSubs);
        SetSubPoolables(&mSubPoolables);
    }
    // Runs even without a refill, since the sequence above may have changed while the children did
    // not. Positions start at 1: three subs get 1, 2 and 3.
    for (unsigned int i = 0; i < mSubs.Count(); ++i)
        mSubs[i]->SynchronizeFLFastLinks(this, i + 1);
}

AKString QVObjectCursor::GetFLDynamicName(bool ignoreName, bool* isName) const
{
    if (isName != nullptr)
        *isName = true;
    if (!ignoreName && !fName.IsEmpty())
        return fName;
    AKString name;
    name.Assignf("%s x %u", QVLocaleGetString("Player"), mSubs.Count());
    return name;
}

unsigned int QVObjectCursor::PoolableStampSubLinks() const { return GetSubLinksStamp(); }

unsigned int QVObjectCursor::PoolableStampFarSubLinks() const
{
    // The subs are its own children, but the tracks they read belong to the sequence, so the far
    // stamp comes from there.
    QVObjectPlayable const* const sequence = GetFLOwningSequence();
    return sequence != nullptr ? sequence->PoolableStampFarSubLinks() : kAKNullStampVers;
}

AKNodeIDArray const& QVObjectCursor::GetFLSubAtomicIDs() const
{
    if (mSubIDs.IsEmpty() && !mSubs.IsEmpty()) {
        mSubIDs.Reserve(mSubs.Count());
        for (QVObjectPlayable const* sub : mSubs) {
            AKNodeID const id = sub->GetID();
            // Negative IDs keep their place as null: subs 12, -3 and 14 give 12, 0 and 14, so an
            // index means the same sub in both arrays.
            mSubIDs.Push(id < 0 ? kAKNullNodeID : id);
        }
    }
    return mSubIDs;
}

// --- Playable ---

bool QVObjectCursor::SetUserPlay(unsigned int play)
{
    // 0 stops, 1 starts, 2 or more toggles. A toggle during rewind or forward counts as a start,
    // because the player is not playing normally then.
    bool const playsNormally = IsUserPlay() && !IsUserRewind() && !IsUserForward();
    bool const start = play >= 2 ? !playsNormally : play == 1;
    // The subs run because their multi-player runs: starting leaves their
    // own flags alone.
    if (start)
        return QVObjectPlayable::SetUserPlay(1);
    bool changed = false;
    // The call stands before the "or" on purpose: the other way round, the first sub that changed
    // would keep the following ones from being stopped.
    for (QVObjectPlayable* sub : mSubs)
        changed = sub->SetUserPlay(0) || changed;
    return QVObjectPlayable::SetUserPlay(0) || changed;
}

// --- Log ---

void QVObjectCursor::LogInfo(unsigned int level) const
{
    AKLog("| Cursor:    #%d \"%s\"\n", GetID(), akmGetName().c_str());
    AKLog("| Playing:   %d\n", IsUserPlay() ? 1 : 0);
    AKLog("| Loop:      %d\n", IsUserLoop() ? 1 : 0);
    AKLog("| Mute:      %d\n", IsUserMute() ? 1 : 0);
    AKLog("| Solo:      %d\n", IsUserSolo() ? 1 : 0);
    AKLog("| Time:      %.3lf\n", GetUserTime());
    AKLog("| Span:      %.3lf\n", GetUserSpan());
    AKLog("| Volume:    %.2lf\n", GetUserVolume());
    AKLog("| Gain:      %.2lf\n", GetUserGain());
    AKLog("| Speed:     %.2lf\n", GetUserSpeed());
    AKLog("| SpeedWow:  %.2lf\n", GetUserSpeedWow());
    AKLog("| SpeedSubx: %.2lf\n", GetUserSpeedSubx());
    AKLog("+----------------------------------------------------------------------------------+\n");
    // The cast relies on SynchronizeFLFastLinks, which puts nothing but QVObjectAtomic objects
    // into mSubs.
    for (QVObjectPlayable const* sub : mSubs)
        static_cast<QVObjectAtomic const*>(sub)->LogInfo(level);
}

// --- Real-time state ---

QVPlayableRTState QVObjectCursor::ComputeRTCurrStateSelf(QVPlayableRTState const& parent,
                                                         QVPlayableRTState const& previous, double dt) const
{
    return QVComputeCursorRTState(QVReadPlayableRTInputs(*this), QVReadPlayableRTPrefs(QVRealTimePrefs::sShared),
                                  parent, previous, dt);
}

AKTimeIntv QVObjectCursor::GetRTLiveTimeIntvForSub(bool* bounded) const
{
    if (bounded != nullptr)
        *bounded = true;
    // Time is the middle of the window: time 10 and span 4 give 8 to 12. Nothing is clipped here,
    // so time 1 with the same span begins at -1.
    double const span = GetUserSpan();
    double const beg = GetUserTime() - span / 2.0;
    return AKTimeIntv{beg, beg + span};
}
