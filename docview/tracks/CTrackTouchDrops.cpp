#include "docview/tracks/CTrackTouchDrops.h"

#include "control/commands/QVCommands.h"
#include "docview/host/CViewCommands.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/environment/QVLocale.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSel.h"

namespace {

AKTree* TreeOf(QVDocument* document) { return document != nullptr ? document->GetTree() : nullptr; }

QVObjectSequence* SequenceOf(QVObjectTrack const* track)
{
    AKObject* const parent = track != nullptr ? track->GetFLParentSequence() : nullptr;
    return parent != nullptr && parent->IsKindOfT<QVObjectSequence>() ? static_cast<QVObjectSequence*>(parent)
                                                                      : nullptr;
}

// The view's commands handed to a track command sink, by their IDs.
class SinkRunner : public CViewCommandRunner
{
public:
    explicit SinkRunner(CTrackCommandSink& sink) : fSink(sink) {}
    int Run(CViewCommand command, QVGandlerParam& param) override
    {
        return fSink.RunTrackCommand(static_cast<int>(command), param);
    }

private:
    CTrackCommandSink& fSink;
};

}  // namespace

int CTrackCommandSink::RunTrackCommand(int commandID, QVGandlerParam& param)
{
    switch (commandID) {
    case kQVCmdID_TrackPartMoveOrCopy:
    case kQVCmdID_TrackReinitWithSound:
    case kQVCmdID_EditPasteModel:
    case kQVCmdID_SmartAssociateObjects:
    case kQVCmdID_DragTrackMarkerMove:
        return CViewCommandRunner::Shared().Run(static_cast<CViewCommand>(commandID), param);
    default:
        return -1;
    }
}

CTrackCommandSink& CTrackCommandSink::Shared()
{
    static CTrackCommandSink sink;
    return sink;
}

bool CTrackDropTrackPart(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                         double time)
{
    AKTree* const tree = TreeOf(document);
    QVObjectSequence* const target = SequenceOf(track);
    if (tree == nullptr || target == nullptr || target->GetID() == kAKNullNodeID)
        return false;
    auto* const source = LDragSourceExtractParameterObjectT<QVObjectSequence>(drag, tree);
    if (source == nullptr || !(source->GetUserSpan() > 0.0))
        return false;
    ATObjectArray<AKObject> tracks;
    if (!LDragSourceExtractParameterObjects(drag, tree, &tracks, 0) || tracks.IsEmpty())
        return false;
    double const half = source->GetUserSpan() * 0.5;
    AKTreeSel selection(tree);
    selection.InitWithObjects(tracks);
    selection.SetTimeSel(AKTimeIntv{source->GetUserTime() - half, source->GetUserTime() + half});
    SinkRunner runner(sink);
    // A dropped part is always copied, whatever the keys.
    return CViewCommands(document, runner).MoveOrCopyTrackPart(selection, target, time, true) == 0;
}

bool CTrackDropSound(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track)
{
    if (TreeOf(document) == nullptr || track == nullptr)
        return false;
    AKString path;
    path.Assignf("#%u", LDragSourceExtractParameterRawID(drag));
    SinkRunner runner(sink);
    return CViewCommands(document, runner).ReinitTrackWithSound(track, AKFilePath(path)) == 0;
}

bool CTrackDropModel(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                     double time)
{
    QVObjectSequence* const target = SequenceOf(track);
    if (TreeOf(document) == nullptr || target == nullptr)
        return false;
    SinkRunner runner(sink);
    return CViewCommands(document, runner).PasteModelAt(target, LDragSourceExtractParameterRawID(drag), time) == 0;
}

bool CTrackDropObject(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                      double time, bool copy)
{
    AKTree* const tree = TreeOf(document);
    QVObjectSequence* const target = SequenceOf(track);
    QVObjectPoolable* const object = tree != nullptr ? LDragSourceExtractParameterObject(drag, tree) : nullptr;
    if (object == nullptr || target == nullptr)
        return false;
    SinkRunner runner(sink);
    return CViewCommands(document, runner).AssociateAt(object, target, time, copy) == 0;
}

bool CTrackRecordMarkerMove(CTrackCommandSink& sink, QVDocument* document, QVObjectTrack* track)
{
    if (TreeOf(document) == nullptr || track == nullptr)
        return false;
    SinkRunner runner(sink);
    return CViewCommands(document, runner).RecordMarkerMove(track) == 0;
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
