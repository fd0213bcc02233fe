// AKClassArray: look-ups, sorts and conversions of lists of classes.

#include "tree/objects/AKClassArray.h"

#include "tree/objects/AKClassMgr.h"
#include "foundation/text/AKStringArray.h"

namespace {

constexpr unsigned int kTextBytesPerClass = 10;

// Whether `aClass` derives from `base` by their masks (the later class's
// mask holds the whole mask of the candidate base).
bool MaskDerivesFrom(AKClass const* aClass, AKClass const* base)
{
    // Every bit of the base must be present: a base mask of 0x5 accepts a class mask of 0xD, but
    // not 0x9, which shares only 0x1. A class passes against itself.
    AKClassQCast baseMask = base->GetQCastMask();
    return (aClass->GetQCastMask() & baseMask) == baseMask;
}

}  // namespace

bool AKClassArray::FindClass(AKClass const* aClass, unsigned int* index) const
{
    // Null is never found, even when the list holds null entries, as the non-strict fills below
    // can leave.
    if (aClass == nullptr) {
        if (index != nullptr)
            *index = kNotFound;
        return false;
    }
    return Find(aClass, index);
}

bool AKClassArray::FindClassByID(AKClassID id, unsigned int* index) const
{
    if (id.IsNull()) {
        if (index != nullptr)
            *index = kNotFound;
        return false;
    }
    return FindIf([id](AKClass const* aClass) { return aClass != nullptr && aClass->GetClassID() == id; }, index);
}

void AKClassArray::SortByID()
{
    Sort(
        [](AKClass const* a, AKClass const* b) {
            // A null entry counts as number 0, the lowest unsigned value, so it sorts to the
            // front.
            unsigned long long na = a != nullptr ? a->GetClassID().Number() : 0;
            unsigned long long nb = b != nullptr ? b->GetClassID().Number() : 0;
            return na < nb;
        },
        true);
}

void AKClassArray::SortByUserName()
{
    Sort(
        [](AKClass const* a, AKClass const* b) {
            // Nulls come before all classes, and two nulls compare as equal, which keeps the
            // ordering consistent. The key for the rest is the display name.
            if (a == nullptr || b == nullptr)
                return a == nullptr && b != nullptr;
            return a->GetDisplayName() < b->GetDisplayName();
        },
        true);
}

// Keeps one candidate, starting with the first non-null class, and lifts it until each further
// class derives from it. For Circle and Square, both under Shape, Circle is lifted once and Shape
// is the answer. An empty or all-null list gives the top class; without a top class the answer is
// null.
AKClass* AKClassArray::GetCommonBaseClass() const
{
    AKClass* top = AKClassMgr::sShared.GetTopClass();
    if (top == nullptr)
        return nullptr;
    AKClass* answer = nullptr;
    for (AKClass const* aClass : *this) {
        if (aClass == nullptr)
            continue;
        if (answer == nullptr) {
            answer = const_cast<AKClass*>(aClass);
            continue;
        }
        // Nothing lies above the top class, so the remaining entries cannot change the answer.
        if (answer == top)
            break;
        while (answer != nullptr && answer != top && !MaskDerivesFrom(aClass, answer))
            answer = answer->GetSupClass();
        // The super-class chain ended without meeting the top class; the top class then stands in.
        if (answer == nullptr)
            answer = top;
    }
    return answer != nullptr ? answer : top;
}

// Strict leaves null entries out and returns false if there were some; otherwise each becomes a
// null ID, so indexes still match this list, and the result is true.
bool AKClassArray::GrabClassIDs(AKClassIDArray* ids, bool strict) const
{
    ids->Clear();
    ids->Reserve(Count());
    bool complete = true;
    for (AKClass const* aClass : *this) {
        if (aClass != nullptr) {
            ids->Push(aClass->GetClassID());
        } else if (strict) {
            complete = false;
        } else {
            ids->Push(kAKNullClassID);
        }
    }
    return complete;
}

bool AKClassArray::FillWithClassIDs(AKClassIDArray const& ids, bool strict)
{
    Clear();
    Reserve(ids.Count());
    bool complete = true;
    for (AKClassID const& id : ids) {
        AKClass const* aClass = AKClassMgr::sShared.GetClassOfID(id);
        // Without strict, an unknown ID is kept as a null entry to hold its position; with strict
        // it is dropped and the result turns false.
        if (aClass != nullptr || !strict)
            Push(aClass);
        else
            complete = false;
    }
    return complete;
}

bool AKClassArray::GrabAsStringList(AKString* text, bool strict) const
{
    text->Clear();
    text->SetCapacity(Count() * kTextBytesPerClass);
    bool complete = true;
    for (AKClass const* aClass : *this) {
        if (aClass == nullptr && strict) {
            complete = false;
            continue;
        }
        if (aClass != nullptr)
            text->Append(aClass->GetClassID().GetName());
        // The separator follows null entries too, so a non-strict list of A, null, B reads "A; ;
        // B" once the final separator is cut off.
        text->Append("; ");
    }
    text->RemoveLastChars(2);
    return complete;
}

bool AKClassArray::FillWithStringList(AKString const& text, bool strict)
{
    Clear();
    // Commas are accepted as well as the semicolons GrabAsStringList writes.
    AKStringArray pieces = text.SplitToArray(",;", nullptr);
    bool complete = true;
    for (AKString const& piece : pieces) {
        AKClass const* aClass = AKClassMgr::sShared.GetClassOfID(AKClassID(piece.c_str()));
        if (aClass != nullptr || !strict)
            Push(aClass);
        else
            complete = false;
    }
    return complete;
}
