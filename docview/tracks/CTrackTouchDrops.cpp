/*
 * Turns a drop on a track into one command of the view. Each drop first resolves what it needs,
 * such as the document's tree, the track's parent sequence and the objects named by the drag, and
 * gives up before any command runs when one is missing. Only then is the command called, and its
 * status 0 becomes true. The label for the drag tip is worked out separately, from the drag's type
 * alone.
 */
#include "docview/tracks/CTrackTouchDrops.h"

#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CViewCommands.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/environment/QVLocale.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSel.h"

namespace {

AKTree* TreeOf(QVDocument* document) { return document != nullptr ? document->GetTree() : nullptr; }

// The kind is checked before the cast, so a track whose parent is some other object gives null, as
// a track without parent does.
QVObjectSequence* SequenceOf(QVObjectTrack const* track)
{
    AKObject* const parent = track != nullptr ? track->GetFLParentSequence() : nullptr;
    return parent != nullptr && parent->IsKindOfT<QVObjectSequence>() ? static_cast<QVObjectSequence*>(parent)
                                                                      : nullptr;
}

}  // namespace

bool CTrackDropTrackPart(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track, double time)
{
    AKTree* const tree = TreeOf(commands.GetDocument());
    QVObjectSequence* const target = SequenceOf(track);
    if (tree == nullptr || target == nullptr || target->GetID() == kAKNullNodeID)
        return false;
    auto* const source = LDragSourceExtractParameterObjectT<QVObjectSequence>(drag, tree);
    // The part the view shows, never what lies before the tracks.
    AKTimeIntv const part = source != nullptr ? source->GetShownTimeSel() : kAKNullTimeIntv;
    // Negated so that a span holding NaN is refused like an empty one.
    if (!(part.end > part.beg))
        return false;
    ATObjectArray<AKObject> tracks;
    if (!LDragSourceExtractParameterObjects(drag, tree, &tracks, 0) || tracks.IsEmpty())
        return false;
    AKTreeSel selection(tree);
    selection.InitWithObjects(tracks);
    selection.SetTimeSel(part);
    // A dropped part is always copied, whatever the keys.
    return commands.MoveOrCopyTrackPart(selection, target, time, true) == 0;
}

bool CTrackDropSound(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track)
{
    if (TreeOf(commands.GetDocument()) == nullptr || track == nullptr)
        return false;
    AKString path;
    // The provider travels as a path made of its number: ID 12 becomes "#12".
    path.Assignf("#%u", LDragSourceExtractParameterRawID(drag));
    return commands.ReinitTrackWithSound(track, AKFilePath(path)) == 0;
}

bool CTrackDropModel(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track, double time)
{
    QVObjectSequence* const target = SequenceOf(track);
    // The tree only proves that there is a document here; the model is passed on by its raw ID and
    // not looked up first.
    if (TreeOf(commands.GetDocument()) == nullptr || target == nullptr)
        return false;
    return commands.PasteModelAt(target, LDragSourceExtractParameterRawID(drag), time) == 0;
}

bool CTrackDropObject(CViewCommands commands, LDragSource const& drag, QVObjectTrack* track, double time, bool copy)
{
    AKTree* const tree = TreeOf(commands.GetDocument());
    QVObjectSequence* const target = SequenceOf(track);
    // Without a tree the object stays null, so the one test below covers a missing document as
    // well.
    QVObjectPoolable* const object = tree != nullptr ? LDragSourceExtractParameterObject(drag, tree) : nullptr;
    if (object == nullptr || target == nullptr)
        return false;
    return commands.AssociateAt(object, target, time, copy) == 0;
}

bool CTrackRecordMarkerMove(CViewCommands commands, QVObjectTrack* track)
{
    if (TreeOf(commands.GetDocument()) == nullptr || track == nullptr)
        return false;
    return commands.RecordMarkerMove(track) == 0;
}

AKString CTrackDropLabel(AKString const& type, bool copy)
{
    char const* label = "";
    if (type == AKString("TrackPart"))
        label = "Copy and Insert";
    else if (type == AKString("Provider"))
        label = "Replace by";
    else if (type == AKString("CursorModel"))
        label = "Add";
    else if (type == AKString("Cursor") || type == AKString("Atomic"))
        label = copy ? "Copy" : "Move";
    return AKString(QVLocaleGetString(label));
}
