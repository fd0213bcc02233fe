// AKObject: construction, deletion, the base object protocol, names, stamps
// and the attachment of user-interface peers.

#include "tree/objects/AKObject.h"

#include "foundation/text/AKArgs.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/system/AKLog.h"
#include "tree/nodes/AKNode.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"

// Gives tree objects their common behaviour. The class identity is copied into the object at
// construction, and later class checks read that copy. The file and dictionary forms both handle
// the UI-peer data first and the name second, so in a file the reader and the writer must keep the
// same order. Renaming moves the modified mark, an atomic count that a save clears only if no
// writer has moved it since. Objects and peers point at each other, so attaching, detaching and
// destruction each update both sides.
AKObject::AKObject(unsigned int options)
    : fClass(_AKClassObjectTakeHiddenClassPtr(this)),
      fClassID(fClass != nullptr ? fClass->GetClassID() : kAKNullClassID),
      fQCastMask(fClass != nullptr ? fClass->GetQCastMask() : kAKNullClassQCast),
      fFamilyID(fClass != nullptr ? fClass->GetFamilyID() : kAKNullClassID), fOptions(options)
{
    // The array has no initialiser in the class, so without this loop the stamps would start with
    // indeterminate values.
    for (unsigned int& stamp : fStamps)
        stamp = kAKNullStampVers;
}

// The subclass parts are already destroyed when this body runs, so a virtual call made from here
// reaches the AKObject version, not an override.
AKObject::~AKObject()
{
    ClearUIPeerData();
    if (!fUIPeers.IsEmpty()) {
        // Peers are not owned and may outlive the object; cutting their back pointer keeps
        // GetObject from returning a deleted object.
        for (AKObjectUIPeer* peer : fUIPeers)
            peer->fObject = nullptr;
        fUIPeers.Clear();
        AKLogWarning(kAKWarningObjectDeletedStillPeered,
                     "Delete an object of class <%s> with some UI-Peers still attached", fClassID.GetName().c_str());
    }
    // The count is only reported: deletion goes ahead whatever its value, so holders must have
    // released the object beforehand.
    int holdCount = GetHoldCount();
    if (holdCount != 0)
        AKLogWarning(kAKWarningObjectDeletedStillHolded, "Delete an object of class <%s> with its hold-count to %d",
                     fClassID.GetName().c_str(), holdCount);
    if (fNodeOwner != nullptr) {
        ReleaseFromNodeOwner();
        AKLogWarning(kAKWarningObjectDeletedStillOwned, "Delete an object of class <%s> still owned by its node",
                     fClassID.GetName().c_str());
    }
}

// --- Base object protocol ---

int AKObject::akmInitWithArgs(AKArgs const& args)
{
    fName = args.GetParam("-name:");
    return 0;
}

int AKObject::akmInitFromFile(AKFile const& file, AKReadKind kind)
{
    // Both branches must leave the file position just after the chunk, because the name is read
    // from there.
    int status = AKReadKindIsNew(kind) ? AKObjectUIPeerHelpers::UIPeerReadFromFile(this, file)
                                       : AKObjectUIPeerHelpers::UIPeerSkipFromFile(file);
    // After a failed chunk the name is not read, and fName keeps its earlier value.
    if (status == 0)
        status = AKFileReadAKString(file, &fName);
    return status;
}

int AKObject::akmWriteToFile(AKFile& file) const
{
    int status = AKObjectUIPeerHelpers::UIPeerWriteToFile(this, file);
    if (status == 0)
        status = AKFileWriteAKString(file, fName);
    return status;
}

void AKObject::akmGrabKeptValues(AKDictionary&) const {}

bool AKObject::akmSetKeptValues(AKDictionary const&) { return false; }

bool AKObject::akmIsKeptValueRunning(AKString const&) const { return false; }

int AKObject::akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind)
{
    AKObjectUIPeerHelpers::UIPeerReadFromDictionary(this, dictionary);
    AKValueGetasAKString(dictionary.GetValue("Name"), &fName, false);
    return 0;
}

void AKObject::SetModified(bool modified)
{
    if (!modified) {
        fModifiedMark.store(0, std::memory_order_release);
        return;
    }
    // The count skips 0 as it wraps: a change is never read as none.
    AKModifiedMarkSeen seen = fModifiedMark.load(std::memory_order_relaxed);
    AKModifiedMarkSeen next;
    // A failed exchange reloads seen with the current count, so next is worked out again from it.
    // With a 32-bit count, 7 gives 8, and 4294967295 wraps to 0 and so gives 1. The release order
    // lets a reader that acquires the mark also see the value written before this call.
    do {
        next = seen + 1 != 0 ? seen + 1 : 1;
    } while (!fModifiedMark.compare_exchange_weak(seen, next, std::memory_order_release, std::memory_order_relaxed));
}

bool AKObject::ClearModifiedMarkIfUnchanged(AKModifiedMarkSeen seen)
{
    // A save that saw 0 has nothing to clear; the answer is just whether the object is still
    // unmarked.
    if (seen == 0)
        return fModifiedMark.load(std::memory_order_acquire) == 0;
    // If the save saw 3 and a writer has since moved the mark to 4, the exchange fails, 4 stays
    // and the result is false. The strong form is needed because there is no retry: a spurious
    // failure would leave an unchanged mark set.
    return fModifiedMark.compare_exchange_strong(seen, 0, std::memory_order_acq_rel, std::memory_order_relaxed);
}

int AKObject::akmWriteToDictionary(AKDictionary& dictionary) const
{
    AKObjectUIPeerHelpers::UIPeerWriteToDictionary(this, dictionary);
    return dictionary.SetValue("Name", AKValueSetasAKString(fName));
}

AKClass const** AKObject::akmGetAuthoChildClasses() const { return nullptr; }

bool AKObject::akmSetName(AKString const& name, bool onlyIfUnnamed)
{
    // Comparing with the current name keeps a rename to the same text from marking the object as
    // modified.
    if ((onlyIfUnnamed && !fName.IsEmpty()) || name == fName)
        return false;
    fName = name;
    SetModified(true);
    return true;
}

bool AKObject::akmSetDefaultName(AKString const& name) { return akmSetName(name, true); }

AKString AKObject::akmGetName() const { return fName; }

int AKObject::akmExecute(AKArgs const&) { return 0; }

int AKObject::akmExecute(char const* format, ...)
{
    AKString text;
    // A null format leaves the text empty, and akmExecute still runs with arguments built from it.
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        text.Appendv(format, args);
        va_end(args);
    }
    // The argument type selects the virtual overload, so a subclass's override receives the call.
    return akmExecute(AKArgs(text, true));
}

int AKObject::akmSetIdling(bool idling)
{
    // No change returns 0 before the tree is looked at, so turning idling off on a detached object
    // that is not idling gives 0, not -1.
    if (HasFlags(kAKObjectFlagIdling) == idling)
        return 0;
    AKNode const* root = fNodeOwner != nullptr ? fNodeOwner->TopRoot() : nullptr;
    AKObject* rootObject = root != nullptr ? root->GetObject() : nullptr;
    if (rootObject == nullptr) {
        // The flag is cleared for either request: an idling object that has left its tree stops
        // being marked even though the call returns -1.
        ClearFlags(kAKObjectFlagIdling);
        return -1;
    }
    if (idling)
        SetFlags(kAKObjectFlagIdling);
    else
        ClearFlags(kAKObjectFlagIdling);
    // The notifier rebuilds its list of idling objects.
    rootObject->SetFlags(kAKObjectFlagIdlingListChanged);
    return 0;
}

void AKObject::akmIdle() {}

void AKObject::akmListenToMessage(AKMessage const&) {}

int AKObject::akmRenumberExtraNodeIDs(AKTreeRenum const&) { return 0; }

unsigned char* AKObject::akmGetNStateChanums() const { return nullptr; }

// --- Class ---

bool AKObject::IsKindOf(AKClass const* aClass) const
{
    if (aClass == nullptr)
        return false;
    AKClassQCast mask = aClass->GetQCastMask();
    // All the class's bits must be present: an object mask of 0111 matches a class mask of 0011
    // but not 1001, where only one bit is shared. An empty mask is ruled out first, since it would
    // match every object.
    return mask != kAKNullClassQCast && (fQCastMask & mask) == mask;
}

// --- Stamps ---

unsigned int AKObject::RaiseStamp(AKObjectStamp stamp)
{
    // Unsigned addition wraps round at the top instead of overflowing, so the result can land on a
    // reserved value and is tested before it is stored.
    unsigned int value = fStamps[stamp] + 1;
    // Readers start from kAKNullStampSync and read kAKUndefStampVers for a
    // missing object: a live stamp never takes either.
    if (value == kAKNullStampSync || value == kAKUndefStampVers)
        value = kAKNullStampVers;
    fStamps[stamp] = value;
    return value;
}

// --- User-interface peers ---

bool AKObject::AttachUIPeer(AKObjectUIPeer* peer)
{
    // A peer attached to another object is refused too: it would stay in
    // that object's list while pointing here.
    if (peer == nullptr || peer->fObject != nullptr) {
        AKLogWarning(kAKWarningObjectCantAttachUIPeer, "Can't attach UI-Peer to object [%d]", NodeOwnerID());
        return false;
    }
    peer->fObject = this;
    fUIPeers.Push(peer);
    return true;
}

bool AKObject::DetachUIPeer(AKObjectUIPeer* peer)
{
    // The back pointer is cleared only after the peer was found in this list, so a peer attached
    // to another object keeps its link.
    if (peer == nullptr || !fUIPeers.RemoveUniqueItem(peer)) {
        AKLogWarning(kAKWarningObjectCantDetachUIPeer, "Can't detach UI-Peer from object [%d]", NodeOwnerID());
        return false;
    }
    peer->fObject = nullptr;
    if (fUIPeers.IsEmpty())
        ClearUIPeerData();
    return true;
}

void AKObject::ClearUIPeerData() { SetUIPeerData(nullptr); }

void AKObject::SetUIPeerData(AKDictionary* data)
{
    // Setting the pointer already held must return here, or the delete below would leave the
    // member pointing at freed memory.
    if (data == fUIPeerData)
        return;
    delete fUIPeerData;
    fUIPeerData = data;
}
