// Free functions over lists of objects.

#include "tree/objects/AKObject.h"

#include "tree/objects/AKClassArray.h"

// Searches and summarises lists of object pointers, skipping null entries in the lookups. Classes
// come from each object's cached class pointer, and IDs from its owner node. The lists do not own
// their objects, and only AKDeletes destroys them, going through their class.
bool ATObjectArray_FindObjectByID(ATObjectArray<AKObject> const& objects, AKNodeID id, unsigned int* index)
{
    if (id == 0) {
        if (index != nullptr)
            *index = ATObjectArray<AKObject>::kNotFound;
        return false;
    }
    return objects.FindIf([id](AKObject const* object) { return object != nullptr && object->NodeOwnerID() == id; },
                          index);
}

AKClass const* ATObjectArray_GetCommonBaseClass(ATObjectArray<AKObject> const& objects)
{
    AKClass const* top = AKClass::GetTopClass();
    AKClass const* answer = nullptr;
    for (AKObject const* object : objects) {
        AKClass const* aClass = object != nullptr ? object->GetClass() : nullptr;
        if (aClass == nullptr)
            continue;
        if (answer == nullptr) {
            answer = aClass;
            continue;
        }
        // Nothing lies above the top class, so the remaining objects cannot change the answer.
        if (answer == top)
            break;
        // Climbs from the current answer until it is also a base of this class. If B derives from
        // the top class, and C and D derive from B, a list of C then D starts at C and climbs once
        // to B.
        while (answer != nullptr && answer != top && !aClass->IsKindOfClass(answer))
            answer = answer->GetSupClass();
        if (answer == nullptr)
            answer = top;
    }
    return answer != nullptr ? answer : top;
}

void ATObjectArray_GrabClasses(ATObjectArray<AKObject> const& objects, AKClassArray* classes)
{
    classes->Clear();
    for (AKObject const* object : objects) {
        AKClass const* aClass = object != nullptr ? object->GetClass() : nullptr;
        if (aClass != nullptr)
            classes->PushUniqueItem(aClass);
    }
}

void ATObjectArray_GrabObjectsOfClass(ATObjectArray<AKObject> const& objects, ATObjectArray<AKObject>* result,
                                      AKClass const* aClass)
{
    // Cleared before the source is read, so result must not be the same list as objects.
    result->Clear();
    if (aClass == nullptr)
        return;
    for (AKObject* object : objects) {
        if (object != nullptr && object->IsKindOf(aClass))
            result->Push(object);
    }
}

void AKDeletes(ATObjectArray<AKObject>& objects) { objects.DeleteAllObjectsWithDeleter<_AKObjectDeleter>(); }
