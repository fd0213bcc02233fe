/*
 * Stores the IDs of tree objects in a drag source's parameters and finds the objects again from
 * them. As IDs are kept and not pointers, each extraction looks them up in the tree the caller
 * gives, as it is at that moment. A single item is read from kLDragSourceKeyID, a list is written
 * and read under kLDragSourceKeySubIDs.
 */
#include "docview/dragdrop/LDragSourceObjects.h"

#include "foundation/values/AKValueTyped.h"
#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeIDArray.h"
#include "tree/objects/AKObject.h"

#include <cstring>

char const* const kLDragSourceKeySubIDs = "SubIDs";
char const* const kLDragSourceTypeProvider = "Provider";
char const* const kLDragSourceTypeCursorModel = "CursorModel";
char const* const kLDragSourceTypeAudioPlugin = "AudioPlugin";
char const* const kLDragSourceTypeObjectSequence = "Sequence";
char const* const kLDragSourceTypeObjectCluster = "Cluster";
char const* const kLDragSourceTypeObjectCursor = "Cursor";
char const* const kLDragSourceTypeObjectAtomic = "Atomic";
char const* const kLDragSourceTypeObjectTrack = "Track";
char const* const kLDragSourceTypeTrackPart = "TrackPart";

// The provider, cursor model, audio plug-in and track part types give false.
bool LDragSourceIsTypeOfTreeObject(AKString const& type)
{
    char const* const kinds[] = {kLDragSourceTypeObjectSequence, kLDragSourceTypeObjectCluster,
                                 kLDragSourceTypeObjectCursor, kLDragSourceTypeObjectAtomic,
                                 kLDragSourceTypeObjectTrack};
    for (char const* kind : kinds)
        if (type == AKString(kind))
            return true;
    return false;
}

unsigned int LDragSourceExtractParameterRawID(LDragSource const& source)
{
    unsigned int id = 0;
    // 0 also stands for failure, so a caller cannot tell a stored 0 from an entry that could not
    // be read.
    if (!AKValueGetasUInt(source.GetParameters().GetValue(kLDragSourceKeyID), &id, true))
        return 0;
    return id;
}

AKNodeID LDragSourceExtractParameterNodeID(LDragSource const& source)
{
    AKNodeID id = kAKNullNodeID;
    if (!AKValueGetasAKNodeID(source.GetParameters().GetValue(kLDragSourceKeyID), &id))
        return kAKNullNodeID;
    return id;
}

QVObjectPoolable* LDragSourceExtractParameterObject(LDragSource const& source, AKTree const* tree)
{
    AKNodeID const id = LDragSourceExtractParameterNodeID(source);
    // The comparison by order also rejects IDs below the null one.
    if (tree == nullptr || id <= kAKNullNodeID)
        return nullptr;
    AKNode const* node = tree->GetNode(id);
    // Node, object and kind are checked in turn, since the ID may lead to no node, to a node
    // without an object or to an object of another kind.
    AKObject* object = node != nullptr ? node->GetObject() : nullptr;
    return object != nullptr && object->IsKindOfT<QVObjectPoolable>() ? static_cast<QVObjectPoolable*>(object)
                                                                      : nullptr;
}

void LDragSourcePushParameterObjects(LDragSource* source, ATObjectArray<AKObject> const& objects)
{
    // An empty list leaves a SubIDs entry already in the source as it is.
    if (source == nullptr || objects.IsEmpty())
        return;
    AKNodeIDArray ids;
    ATObjectArray_GrabNodeIDs(objects, &ids);
    source->SetParameter(kLDragSourceKeySubIDs, AKValueSetasAKNodeIDArray(ids));
}

bool LDragSourceExtractParameterObjects(LDragSource const& source, AKTree const* tree, ATObjectArray<AKObject>* objects,
                                        AKClassQCast mask)
{
    if (objects == nullptr)
        return false;
    // Cleared before the lookup and again after a failure, so the caller is left with neither old
    // entries nor a partly filled list.
    objects->Clear();
    AKNodeIDArray ids;
    if (tree == nullptr || !AKValueGetasAKNodeIDArray(source.GetParameters().GetValue(kLDragSourceKeySubIDs), &ids) ||
        !tree->GetObjects(ids, objects, mask)) {
        objects->Clear();
        return false;
    }
    return true;
}
