#include "docview/tracks/CTrackTouchDrops.h"

#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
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

}  // namespace

int CTrackCommandSink::RunTrackCommand(int commandID, QVGandlerParam& param)
{
    QVGandler& handler = QVGandler::sShared;
    switch (commandID) {
    case kQVCmdID_TrackPartMoveOrCopy:
        return handler.DoCmd_TrackPartMoveOrCopy(param);
    case kQVCmdID_TrackReinitWithSound:
        return handler.DoCmd_TrackReinitWithSound(param, false);
    case kQVCmdID_EditPasteModel:
        return handler.DoCmd_EditPasteModel(param);
    case kQVCmdID_SmartAssociateObjects:
        return handler.DoCmd_SmartAssociateObjects(param);
    case kQVCmdID_DragTrackMarkerMove:
        return handler.DoCmd_EditRevise(param);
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
    QVGandlerParam param(document);
    param.GetTreeActionParam().WithTreeSel(selection).WithTargetObject(target, kAKLinkModeLastChildren);
    // A dropped part is always copied, whatever the keys.
    param.WithOptionAsAKTime("TimeAt", time).WithOptionAsBool("CopyMode", true);
    return sink.RunTrackCommand(kQVCmdID_TrackPartMoveOrCopy, param) == 0;
}

bool CTrackDropSound(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track)
{
    if (TreeOf(document) == nullptr || track == nullptr)
        return false;
    AKString path;
    path.Assignf("#%u", LDragSourceExtractParameterRawID(drag));
    QVGandlerParam param(document);
    param.GetTreeActionParam().WithTreeObject(track);
    param.WithOptionAsAKFilePath("SoundPath", AKFilePath(path));
    return sink.RunTrackCommand(kQVCmdID_TrackReinitWithSound, param) == 0;
}

bool CTrackDropModel(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                     double time)
{
    QVObjectSequence* const target = SequenceOf(track);
    if (TreeOf(document) == nullptr || target == nullptr)
        return false;
    QVGandlerParam param(document);
    param.GetTreeActionParam().WithTargetObject(target, kAKLinkModeLastChildren);
    param.WithOptionAsUInt("ModelID", LDragSourceExtractParameterRawID(drag)).WithOptionAsAKTime("TimeAt", time);
    return sink.RunTrackCommand(kQVCmdID_EditPasteModel, param) == 0;
}

bool CTrackDropObject(CTrackCommandSink& sink, QVDocument* document, LDragSource const& drag, QVObjectTrack* track,
                      double time, bool copy)
{
    AKTree* const tree = TreeOf(document);
    QVObjectSequence* const target = SequenceOf(track);
    QVObjectPoolable* const object = tree != nullptr ? LDragSourceExtractParameterObject(drag, tree) : nullptr;
    if (object == nullptr || target == nullptr)
        return false;
    QVGandlerParam param(document);
    param.GetTreeActionParam().WithTreeObject(object).WithTargetObject(target, kAKLinkModeLastChildren);
    param.WithOptionAsBool("CopyMode", copy).WithOptionAsAKTime("TimeAt", time);
    return sink.RunTrackCommand(kQVCmdID_SmartAssociateObjects, param) == 0;
}

bool CTrackRecordMarkerMove(CTrackCommandSink& sink, QVDocument* document, QVObjectTrack* track)
{
    if (TreeOf(document) == nullptr || track == nullptr)
        return false;
    QVGandlerParam param(document);
    AKTreeActionParam& action = param.GetTreeActionParam();
    action.SetActionName(kQVCmd_DragTrackMarkerMove);
    action.WithTreeObject(track).WithOverrideHistory(true);
    return sink.RunTrackCommand(kQVCmdID_DragTrackMarkerMove, param) == 0;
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
