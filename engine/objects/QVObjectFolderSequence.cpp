/*
 * Implements the document's top folders. The sequence and player folders each hold their children
 * in a QVFolderFastLinks, and a refresh that finds a change also brings the children's active
 * flags up to date. Look-ups by name read that cache, so they see the children as of the last
 * refresh. The sequence folder also keeps a count of soloed sequences, written under the mute and
 * solo mutex.
 */
#include "engine/objects/QVObjectFolderSequence.h"

#include "tree/objects/AKClassMgr.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/preferences/QVPrefs.h"

namespace {

// A null-ended list of one class, looked up again whenever the registry was
// filled anew.
class AuthoList
{
public:
    explicit AuthoList(AKClassID id) : mID(id) {}

    AKClass const** Get()
    {
        unsigned int const generation = AKClassMgr::GetGeneration();
        // A null first entry is looked up again at each call, so a list asked for before its class
        // is known can still fill later.
        if (generation != mGeneration || mList[0] == nullptr) {
            mList[0] = AKClassOfID(mID);
            mList[1] = nullptr;
            mGeneration = generation;
        }
        return mList;
    }

private:
    AKClassID mID;
    unsigned int mGeneration = 0;
    AKClass const* mList[2] = {nullptr, nullptr};
};

bool NameCaseSensitive() { return QVPrefs::sShared.GetInternalObjectNameCaseSensitive(); }

void ResetPlayables(QVObjectPoolableArray const& children)
{
    // The cached children are only known to be poolable, so the class is tested before the cast.
    for (QVObjectPoolable* child : children)
        if (child->IsKindOfT<QVObjectPlayable>())
            static_cast<QVObjectPlayable*>(child)->rResetAllMutesAndSolos();
}

}  // namespace

// --- Sequence folder ---

QVObjectFolderSequence::QVObjectFolderSequence() : AKObject(0), mLinks(40) {}

AKClass const** QVObjectFolderSequence::akmGetAuthoChildClasses() const
{
    static AuthoList sList{AKClassID(kQVClassIDSequence)};
    return sList.Get();
}

void QVObjectFolderSequence::SynchronizeFLFastLinks()
{
    // A soloed sequence may have come or gone, so the flags are forced. When no stamp moved,
    // Synchronize returns false and they are left alone.
    if (mLinks.Synchronize(this, AKClassOfID(AKClassID(kQVClassIDSequence))))
        UpdateRActiveFlagOfSubs(true);
}

// Takes no lock itself; UpdateRActiveFlagOfSubs calls it with the mutex held.
int QVObjectFolderSequence::CountSolos() const
{
    int count = 0;
    for (QVObjectPoolable const* child : mLinks.GetChildren())
        if (child->IsKindOfT<QVObjectPlayable>() && static_cast<QVObjectPlayable const*>(child)->IsUserSolo())
            ++count;
    return count;
}

void QVObjectFolderSequence::UpdateRActiveFlagOfSubs(bool force)
{
    std::lock_guard<std::recursive_mutex> const lock(QVObjectPlayable::MuteSoloMutex());
    // Sequences toggle their Solo without telling the folder: count again.
    int const count = CountSolos();
    mSoloCount.store(count, std::memory_order_relaxed);
    // The last argument says whether some sequence is soloed: one solo among three sequences gives
    // true, none gives false.
    QVObjectPlayable::UpdateRActiveFlagOfArray(mLinks.GetChildren(), force, true, count > 0);
}

void QVObjectFolderSequence::ResetAllMutesAndSolos()
{
    // One lock covers both steps, so a thread that takes the mutex never meets cleared flags
    // beside the old count.
    std::lock_guard<std::recursive_mutex> const lock(QVObjectPlayable::MuteSoloMutex());
    ResetPlayables(mLinks.GetChildren());
    mSoloCount.store(0, std::memory_order_relaxed);
}

QVObjectPoolable* QVObjectFolderSequence::FindSequenceByName(AKString const& name) const
{
    // The preference is asked at each look-up and not kept here.
    return FindSequenceByName(name, NameCaseSensitive());
}

QVObjectPoolable* QVObjectFolderSequence::FindSequenceByName(AKString const& name, bool caseSensitive) const
{
    return mLinks.FindByName(name, caseSensitive, AKClassOfID(AKClassID(kQVClassIDSequence)));
}

// --- Player folder ---

QVObjectFolderCursor::QVObjectFolderCursor() : AKObject(0), mLinks(40) {}

AKClass const** QVObjectFolderCursor::akmGetAuthoChildClasses() const
{
    static AuthoList sList{AKClassID(kQVClassIDZlayer)};
    return sList.Get();
}

void QVObjectFolderCursor::SynchronizeFLFastLinks()
{
    if (mLinks.Synchronize(this, AKClassOfID(AKClassID(kQVClassIDZlayer))))
        UpdateRActiveFlagOfSubs(true);
}

void QVObjectFolderCursor::UpdateRActiveFlagOfSubs(bool force)
{
    // Unlike in the sequence folder, the last argument is fixed at false: solos among these
    // players are not counted.
    QVObjectPlayable::UpdateRActiveFlagOfArray(mLinks.GetChildren(), force, true, false);
}

void QVObjectFolderCursor::ResetAllMutesAndSolos() { ResetPlayables(mLinks.GetChildren()); }

QVObjectPoolable* QVObjectFolderCursor::FindCursorByName(AKString const& name) const
{
    return FindCursorByName(name, NameCaseSensitive());
}

QVObjectPoolable* QVObjectFolderCursor::FindCursorByName(AKString const& name, bool caseSensitive) const
{
    // Narrower than the cached list: Synchronize collects kQVClassIDZlayer children, and only
    // those that are also kQVClassIDCursor can be found here.
    return mLinks.FindByName(name, caseSensitive, AKClassOfID(AKClassID(kQVClassIDCursor)));
}

// --- Temporary folder ---

QVObjectFolderTemp::QVObjectFolderTemp() : AKObject(kAKObjectOptionNoDictionary) {}

AKClass const** QVObjectFolderTemp::akmGetAuthoChildClasses() const
{
    // Names the base class of the tree's objects, so the list sets no narrower limit on the
    // children.
    static AuthoList sList{AKObject::_ClassID()};
    return sList.Get();
}
