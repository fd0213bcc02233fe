// AKClassMgr: the registration pass and the look-ups of the registered classes.

#include "tree/objects/AKClassMgr.h"

#include "foundation/system/AKLog.h"
#include "tree/objects/AKObject.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKStringArray.h"

#include <algorithm>

AKClassMgr AKClassMgr::sShared;
std::atomic<unsigned int> AKClassMgr::sGeneration{1};

namespace {

constexpr unsigned int kPendingReserve = 20;
constexpr unsigned int kRejectedReserve = 8;
constexpr unsigned int kLineageReserve = 8;

int LogRegisterClosed() { return AKLogError(kAKErrorClassRegisterClosed, "Registering classes stuff is closed"); }

bool IsIDCharacter(char c)
{
    // Explicit ASCII ranges do not depend on the locale, and a byte above 127 fails them whether
    // char is signed or not.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// This sort order and the binary search in GetClassOfID both rest on AKClassID's operator<;
// changing one alone would make look-ups miss classes.
bool LessByID(AKClass const* a, AKClass const* b) { return a->GetClassID() < b->GetClassID(); }

}  // namespace

AKClassMgr::~AKClassMgr() { Terminate(); }

// The increment pairs with the acquire load in GetGeneration: a thread that sees the new number
// also sees the records written before it. Callers therefore bump last.
void AKClassMgr::BumpGeneration() { sGeneration.fetch_add(1, std::memory_order_acq_rel); }

// --- Registration ---

int AKClassMgr::RegisterBegin()
{
    if (fComplete || !fClasses.IsEmpty() || !fPending.IsEmpty())
        return LogRegisterClosed();
    fPending.Reserve(kPendingReserve);
    fRejected.Reserve(kRejectedReserve);
    return 0;
}

// The record is only stored here; its ID, duplicates and super-class are checked in
// RegisterComplete, so a class may be registered before its super-class. A pointer received in
// `outClass` dies when the class is rejected or the registry terminated.
int AKClassMgr::RegisterClass(AKClassInfo const& info, bool external, AKClass** outClass)
{
    if (outClass != nullptr)
        *outClass = nullptr;
    if (fComplete)
        return LogRegisterClosed();
    // One bit per class: the 65th pending class and later ones get none
    // (a shift by 64 or more would be undefined).
    unsigned int index = fPending.Count();
    // The third class, index 2, gets 1 << 2 = 4. The bit stays with the record even when other
    // classes are rejected.
    AKClassQCast flag = index < kAKClassQCastMaxCount ? (AKClassQCast(1) << index) : kAKNullClassQCast;
    AKClass* aClass = new AKClass(info, external, flag);
    fPending.Push(aClass);
    if (outClass != nullptr)
        *outClass = aClass;
    return 0;
}

// A step runs only if those before it succeeded. Faulty external classes are set aside and the
// pass goes on; a faulty built-in class gives a non-zero status, and the whole registry is
// emptied.
int AKClassMgr::RegisterComplete(AKStringArray* rejected)
{
    if (fComplete)
        return LogRegisterClosed();

    // Counted before CheckPendingIDs shortens the list: with 65 pending and one bad ID among the
    // first 64, 64 remain, yet the last still has no bit and must be found.
    unsigned int pendingAtStart = fPending.Count();
    int status = CheckPendingIDs();
    if (status == 0 && pendingAtStart >= kAKClassQCastMaxCount)
        status = CheckPendingCount();
    if (status == 0) {
        // The records change owner here. fPending must be cleared as well, or Terminate would
        // delete them twice.
        fClasses.Append(fPending);
        fPending.Clear();
        status = RejectDuplicates();
    }
    if (status == 0) {
        // The look-up is a binary search, so it must follow the sort in RejectDuplicates;
        // LinkSuperClasses in turn needs the top class to know where the chains end.
        fTopClass = GetClassOfID(AKObject::_ClassID());
        status = LinkSuperClasses();
    }
    if (status == 0)
        CompleteClasses();

    // Done on failure too, and before DeleteRecords frees the records that hold the names.
    if (rejected != nullptr) {
        for (AKClass const* aClass : fRejected)
            rejected->Push(aClass->GetSourceName());
    }
    DeleteRecords(fRejected);

    if (status != 0) {
        Terminate();
        return status;
    }
    fComplete = true;
    BumpGeneration();
    return 0;
}

// Also run by the destructor and by a failed completion, at whatever step that stopped. A record
// then sits in just one of the three lists, so none is deleted twice.
void AKClassMgr::Terminate()
{
    DeleteRecords(fClasses);
    DeleteRecords(fPending);
    DeleteRecords(fRejected);
    fTopClass = nullptr;
    fComplete = false;
    BumpGeneration();
}

void AKClassMgr::DeleteRecords(ATArray<AKClass*>& records)
{
    for (AKClass* aClass : records)
        delete aClass;
    records.Clear();
}

// After a removal the next class sits at `index`, so callers loop again without advancing. A
// built-in class stays in `from`, where Terminate will delete it.
int AKClassMgr::RejectOrFail(AKClass* aClass, ATArray<AKClass*>& from, unsigned int index)
{
    if (aClass->IsBuiltIn())
        return AKLogError(kAKErrorClassInternalFatalError, "Internal classes bad coherency (Fatal Error)");
    from.Remove(index);
    fRejected.Push(aClass);
    return 0;
}

int AKClassMgr::CheckPendingIDs()
{
    for (unsigned int i = 0; i < fPending.Count();) {
        AKClass* aClass = fPending[i];
        AKString reason;
        if (CheckClassID(aClass->GetClassID(), !aClass->IsBuiltIn(), &reason)) {
            ++i;
            continue;
        }
        AKLogError(kAKErrorClassBadFormatedID, "In class <%s>, %s", aClass->GetSourceName().c_str(), reason.c_str());
        int status = RejectOrFail(aClass, fPending, i);
        if (status != 0)
            return status;
    }
    return 0;
}

int AKClassMgr::CheckPendingCount()
{
    for (unsigned int i = 0; i < fPending.Count();) {
        AKClass* aClass = fPending[i];
        // A null bit marks a class registered after the first 64. Bits of classes rejected by
        // CheckPendingIDs are not handed on.
        if (aClass->GetQCastFlag() != kAKNullClassQCast) {
            ++i;
            continue;
        }
        AKLogError(kAKErrorClassTooManyClasses, "Too many classes");
        int status = RejectOrFail(aClass, fPending, i);
        if (status != 0)
            return status;
    }
    return 0;
}

int AKClassMgr::RejectDuplicates()
{
    // Stable: among equal IDs the class registered first stays first.
    std::stable_sort(fClasses.begin(), fClasses.end(), LessByID);
    for (unsigned int i = 1; i < fClasses.Count();) {
        AKClass* earlier = fClasses[i - 1];
        AKClass* later = fClasses[i];
        if (earlier->GetClassID() != later->GetClassID()) {
            ++i;
            continue;
        }
        AKLogError(kAKErrorClassAlreadyExistID, "Classes <%s> and <%s> has the same unique ID <%s>",
                   earlier->GetSourceName().c_str(), later->GetSourceName().c_str(),
                   later->GetClassID().GetName().c_str());
        // A built-in class wins over an external one whatever the order of registration. Between
        // two external classes the later goes; between two built-in ones `earlier` is built-in
        // too, and RejectOrFail answers the fatal error.
        int status;
        if (!later->IsBuiltIn())
            status = RejectOrFail(later, fClasses, i);
        else
            status = RejectOrFail(earlier, fClasses, i - 1);
        if (status != 0)
            return status;
        // The survivor is now compared with its next neighbour.
    }
    return 0;
}

int AKClassMgr::LinkSuperClasses()
{
    // Rejecting a class orphans its subclasses: repeat until a pass rejects nothing.
    for (bool rejectedSome = true; rejectedSome;) {
        rejectedSome = false;
        for (unsigned int i = 0; i < fClasses.Count();) {
            AKClass* aClass = fClasses[i];
            if (aClass == fTopClass) {
                aClass->fSupClass = nullptr;
                ++i;
                continue;
            }
            // Looked up afresh on each pass, as the class linked last time may have been rejected
            // since. If X derives from Y and Y from an unknown class, X may link to Y before Y is
            // rejected; the next pass then rejects X.
            AKClass* supClass = GetClassOfID(aClass->GetSupClassID());
            if (supClass != nullptr) {
                aClass->fSupClass = supClass;
                ++i;
                continue;
            }
            AKLogError(kAKErrorClassUnknownSupClass, "In class <%s>, super-class <%s> is unknown",
                       aClass->GetSourceName().c_str(), aClass->GetSupClassID().GetName().c_str());
            int status = RejectOrFail(aClass, fClasses, i);
            if (status != 0)
                return status;
            rejectedSome = true;
        }
        if (!rejectedSome) {
            // Cycles are searched only once every class but the top one has a super-class. The
            // answer is a count when positive and an error when negative, so this relies on fatal
            // statuses being below zero.
            int status = RejectCycles();
            if (status < 0)
                return status;
            rejectedSome = status > 0;
        }
    }
    return 0;
}

// A class whose super-classes never reach the top class (a class naming
// itself or a loop of classes) would make the completion walk forever: it
// is refused like a class whose super-class is unknown. Returns the number
// of classes rejected, or the fatal status.
int AKClassMgr::RejectCycles()
{
    int rejectedCount = 0;
    unsigned int count = fClasses.Count();
    for (unsigned int i = 0; i < fClasses.Count();) {
        AKClass* aClass = fClasses[i];
        AKClass const* walk = aClass;
        unsigned int steps = 0;
        // A sound chain reaches the top in fewer than `count` steps, so more steps mean a loop:
        // with 3 classes the walk gives up after 4. It may pass through classes rejected a moment
        // ago, whose records live until RegisterComplete deletes them.
        while (walk != nullptr && walk != fTopClass && steps <= count) {
            walk = walk->fSupClass;
            ++steps;
        }
        // The null test matters when there is no top class: a null `walk` would otherwise equal
        // fTopClass and pass as sound.
        if (walk == fTopClass && walk != nullptr) {
            ++i;
            continue;
        }
        AKLogError(kAKErrorClassUnknownSupClass, "In class <%s>, super-class <%s> is unknown",
                   aClass->GetSourceName().c_str(), aClass->GetSupClassID().GetName().c_str());
        int status = RejectOrFail(aClass, fClasses, i);
        if (status != 0)
            return status;
        ++rejectedCount;
    }
    return rejectedCount;
}

void AKClassMgr::CompleteClasses()
{
    for (AKClass* aClass : fClasses) {
        aClass->fLineage.Clear();
        aClass->fLineage.Reserve(kLineageReserve);
        AKClassQCast mask = kAKNullClassQCast;
        AKClassID family;
        // Walks from the class up to the top, inserting at the front so that the lineage runs top
        // first. The family is the nearest built-in class, the class itself included. For an
        // external E under built-in B under top T, with bits 32, 2 and 1, the lineage is T, B, E,
        // the mask 35, the family B's ID and the depth 2.
        for (AKClass const* walk = aClass; walk != nullptr; walk = walk->fSupClass) {
            aClass->fLineage.Insert(0, walk);
            mask |= walk->fQCastFlag;
            if (family.IsNull() && walk->IsBuiltIn())
                family = walk->fClassID;
        }
        aClass->fQCastMask = mask;
        aClass->fFamilyID = family;
        aClass->fDepth = aClass->fLineage.Count() - 1;
    }
    // A separate loop, so no class is marked complete before all have their mask, lineage, family
    // and depth.
    for (AKClass* aClass : fClasses)
        aClass->fFlags |= kAKClassFlagComplete;
}

// --- Look-ups ---

AKClass* AKClassMgr::GetClassOfID(AKClassID id) const
{
    if (id.IsNull())
        return nullptr;
    // Finds the first class whose ID is not below the key; that may be a larger ID, or the end,
    // hence the test that follows. fClasses must be sorted by ID.
    auto it = std::lower_bound(fClasses.begin(), fClasses.end(), id,
                               [](AKClass const* aClass, AKClassID const& key) { return aClass->GetClassID() < key; });
    if (it == fClasses.end() || (*it)->GetClassID() != id)
        return nullptr;
    return *it;
}

void AKClassMgr::GetClassCollection(AKClassArray* array, AKClass const* base, unsigned int flags) const
{
    array->Clear();
    if (base == nullptr)
        return;
    for (AKClass const* aClass : fClasses) {
        if (aClass->IsKindOfClass(base) && aClass->HasFlags(flags))
            array->Push(aClass);
    }
}

bool AKClassMgr::CheckClassID(AKClassID id, bool external, AKString* message)
{
    char const* bytes = id.fBytes;
    constexpr unsigned int kSize = sizeof(id.fBytes);
    unsigned int length = 0;
    while (length < kSize && bytes[length] != '\0')
        ++length;

    // The first fault found is the one reported. kNullCharacter covers both a stray byte after the
    // first NUL and 8 characters without any NUL. An ID of 8 NULs has length 0, passes the two
    // byte tests and ends as too short.
    enum { kValid, kReserved, kBadCharacter, kNullCharacter, kTooShort } fault = kValid;
    if (bytes[0] == '_' && external)
        fault = kReserved;
    else if (!std::all_of(bytes, bytes + length, IsIDCharacter))
        fault = kBadCharacter;
    else if (length == kSize || !std::all_of(bytes + length, bytes + kSize, [](char c) { return c == '\0'; }))
        fault = kNullCharacter;
    else if (length < 2)
        fault = kTooShort;
    if (fault == kValid)
        return true;
    if (message != nullptr) {
        AKString name = id.GetName();
        switch (fault) {
        case kReserved:
            message->Assignf("ID <%s> is reserved", name.c_str());
            break;
        case kBadCharacter:
            message->Assignf("ID <%s> contains a bad character", name.c_str());
            break;
        case kNullCharacter:
            message->Assignf("ID <%s> contains a null character", name.c_str());
            break;
        default:
            message->Assignf("ID <%s> is too short (2 chars min)", name.c_str());
            break;
        }
    }
    return false;
}
