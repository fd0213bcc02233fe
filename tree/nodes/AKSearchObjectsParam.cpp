// Searching objects by class and name.

#include "tree/nodes/AKSearchObjectsParam.h"

#include "tree/objects/AKClass.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"

bool AKSearchObjectsParam::CanSearch() const
{
    // The modes run from 0 to 2, so this one comparison rejects every unknown value.
    if (fMode > kAKSearchModeRestrict)
        return false;
    if (fByClass) {
        if (fClassID.IsNull())
            return false;
        if (!fByName)
            return true;
    } else if (!fByName) {
        return false;
    }
    // Reached only for a search by name, with or without a class.
    return !fName.IsEmpty() && fNameMatch <= kAKSearchNameContains;
}

bool AKSearchObjectsParam::ObjectMatch(AKObject const* object) const
{
    if (object == nullptr)
        return false;
    if (fByClass) {
        // A class ID that leads to no class matches nothing, rather than dropping the class test.
        AKClass const* aClass = AKClass::GetClassOfID(fClassID);
        if (aClass == nullptr || !object->IsKindOf(aClass))
            return false;
    }
    // With both tests off, every non-null object would match; CanSearch refuses such a search, so
    // ask it first.
    if (!fByName)
        return true;
    AKString name = object->akmGetName();
    switch (fNameMatch) {
    case kAKSearchNameEquals:
        return name.IsEqual(fName, fCaseSensitive);
    case kAKSearchNameContains:
        return name.Contains(fName, fCaseSensitive);
    default:
        return false;
    }
}

bool AKSearchObjectsParam::ObjectMatch(AKNode const* node) const
{
    return node != nullptr && ObjectMatch(node->GetObject());
}
