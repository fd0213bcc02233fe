#pragma once

// The drag vocabulary of the document view: the type words of the sources a
// document window drags (sounds, custom players, plug-ins, sequences,
// players, tracks and track parts) and the readers and writers of their
// parameters. "ID" names the dragged item (a node ID for tree objects, a raw
// number for sounds, custom players and plug-ins); "SubIDs" lists the
// tracks of a track part.

#include "engine/objects/QVObjectPoolable.h"
#include "foundation/containers/ATObjectArray.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNodeID.h"
#include "tree/objects/AKClassID.h"
#include "widgets/dragdrop/LDragSource.h"

class AKObject;

extern char const* const kLDragSourceKeySubIDs;           // "SubIDs"
extern char const* const kLDragSourceTypeProvider;        // "Provider"
extern char const* const kLDragSourceTypeCursorModel;     // "CursorModel"
extern char const* const kLDragSourceTypeAudioPlugin;     // "AudioPlugin"
extern char const* const kLDragSourceTypeObjectSequence;  // "Sequence"
extern char const* const kLDragSourceTypeObjectCluster;   // "Cluster"
extern char const* const kLDragSourceTypeObjectCursor;    // "Cursor"
extern char const* const kLDragSourceTypeObjectAtomic;    // "Atomic"
extern char const* const kLDragSourceTypeObjectTrack;     // "Track"
extern char const* const kLDragSourceTypeTrackPart;       // "TrackPart"

// Whether a drag of this type names one object of the tree under "ID" (a
// sequence, a cluster, a multi-player, a single player or a track): the
// renderer opens the command popup for such drags.
bool LDragSourceIsTypeOfTreeObject(AKString const& type);

// "ID" as an unsigned 32-bit number (provider, model or plug-in); 0 when
// absent or not a number.
unsigned int LDragSourceExtractParameterRawID(LDragSource const& source);
// "ID" as a node ID; kAKNullNodeID when absent or not an integer.
AKNodeID LDragSourceExtractParameterNodeID(LDragSource const& source);
// The poolable object of the node named by "ID"; null when the ID is
// absent, the node unknown, without object or holding another class (a
// folder, for example).
QVObjectPoolable* LDragSourceExtractParameterObject(LDragSource const& source, AKTree const* tree);

template <class T>
T* LDragSourceExtractParameterObjectT(LDragSource const& source, AKTree const* tree)
{
    QVObjectPoolable* object = LDragSourceExtractParameterObject(source, tree);
    return object != nullptr && object->IsKindOfT<T>() ? static_cast<T*>(object) : nullptr;
}

// Stores the node IDs of the objects, in order, under "SubIDs"; an empty
// array leaves the source unchanged.
void LDragSourcePushParameterObjects(LDragSource* source, ATObjectArray<AKObject> const& objects);
// The objects named by "SubIDs", kept by the class mask (0 keeps all).
// False, with the output emptied, when the key is missing or any ID no
// longer resolves (a track deleted since the drag started).
bool LDragSourceExtractParameterObjects(LDragSource const& source, AKTree const* tree, ATObjectArray<AKObject>* objects,
                                        AKClassQCast mask);
