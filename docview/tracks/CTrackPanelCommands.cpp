/*
 * Turns edits and drops on a track panel into commands of the shared handler. Each function first
 * checks that the renderer has a document with a tree and that its objects are usable, then fills
 * a parameter block on the stack and runs one command with it. A failed check returns before any
 * command is run. The drops reduce the command's status to a bool, while the edit record hands the
 * status itself back.
 */
#include "docview/tracks/CTrackPanelCommands.h"

#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSel.h"

namespace {

AKTree* TreeOf(CRenderer* renderer)
{
    // A null answer covers a missing renderer, document or tree alike, so callers that got a tree
    // may use the renderer's document without checking again.
    return renderer != nullptr && renderer->GetDocument() != nullptr ? renderer->GetDocument()->GetTree() : nullptr;
}

// The target sequence, after its children; false when it has no node.
bool Target(QVGandlerParam* param, QVObjectSequence* target)
{
    // Checked before the parameter is touched: the target is given as a place for last children,
    // which needs a node in the tree.
    if (target == nullptr || target->GetNodeOwner() == nullptr)
        return false;
    param->GetTreeActionParam().WithTargetObject(target, kAKLinkModeLastChildren);
    return true;
}

}  // namespace

int CTrackTellObjectWasRevised(CRenderer* renderer, QVObjectPoolable* object, int commandID, AKString const& name,
                               bool overrideHistory)
{
    // The same kind of value as the command's status, so the caller has one result to test for
    // both cases.
    if (TreeOf(renderer) == nullptr || object == nullptr)
        return kAKErrorMiscellaneous;
    QVGandlerParam param(renderer->GetDocument());
    AKTreeActionParam& action = param.GetTreeActionParam();
    action.SetActionName(commandID, name);
    action.WithTreeObject(object).WithOverrideHistory(overrideHistory);
    return QVGandler::sShared.DoCmd_EditRevise(param);
}

bool CTrackDropTrackPart(CRenderer* renderer, LDragSource const& drag, QVObjectSequence* target, double time)
{
    AKTree* const tree = TreeOf(renderer);
    auto* const source = tree != nullptr ? LDragSourceExtractParameterObjectT<QVObjectSequence>(drag, tree) : nullptr;
    // Written as a negated comparison so that a span that is not a number is refused along with
    // zero and negative ones.
    if (source == nullptr || !(source->GetUserSpan() > 0.0))
        return false;
    ATObjectArray<AKObject> tracks;
    if (!LDragSourceExtractParameterObjects(drag, tree, &tracks, 0) || tracks.IsEmpty())
        return false;
    QVGandlerParam param(renderer->GetDocument());
    if (!Target(&param, target))
        return false;
    // The user time is the middle of the selection, not its start: time 10 with span 4 selects 8
    // to 12.
    double const half = source->GetUserSpan() * 0.5;
    // Declared at function level so that the selection still exists while the command runs below.
    AKTreeSel selection(tree);
    selection.InitWithObjects(tracks);
    selection.SetTimeSel(AKTimeIntv{source->GetUserTime() - half, source->GetUserTime() + half});
    param.GetTreeActionParam().WithTreeSel(selection);
    // A dropped track part is always copied.
    param.WithOptionAsFloat64("TimeAt", time).WithOptionAsBool("CopyMode", true);
    return QVGandler::sShared.DoCmd_TrackPartMoveOrCopy(param) == 0;
}

bool CTrackDropReinitWithSound(CRenderer* renderer, LDragSource const& drag, QVObjectTrack* track)
{
    if (TreeOf(renderer) == nullptr || track == nullptr || track->GetNodeOwner() == nullptr)
        return false;
    QVGandlerParam param(renderer->GetDocument());
    param.GetTreeActionParam().WithTreeObject(track);
    AKString path;
    // The sound is named by its provider ID in place of a file path: ID 42 becomes "#42".
    path.Assignf("#%u", LDragSourceExtractParameterRawID(drag));
    param.WithOptionAsAKFilePath("SoundPath", AKFilePath(path));
    return QVGandler::sShared.DoCmd_TrackReinitWithSound(param, false) == 0;
}

bool CTrackDropPasteModel(CRenderer* renderer, LDragSource const& drag, QVObjectSequence* target, double time)
{
    if (TreeOf(renderer) == nullptr)
        return false;
    QVGandlerParam param(renderer->GetDocument());
    if (!Target(&param, target))
        return false;
    param.WithOptionAsUInt("ModelID", LDragSourceExtractParameterRawID(drag)).WithOptionAsFloat64("TimeAt", time);
    return QVGandler::sShared.DoCmd_EditPasteModel(param) == 0;
}

bool CTrackDropAssociateObject(CRenderer* renderer, LDragSource const& drag, QVObjectSequence* target, bool copy,
                               double time)
{
    AKTree* const tree = TreeOf(renderer);
    // Looked up in this renderer's tree, so an ID that yields no object there ends the drop here.
    QVObjectPoolable* const object = tree != nullptr ? LDragSourceExtractParameterObject(drag, tree) : nullptr;
    if (object == nullptr)
        return false;
    QVGandlerParam param(renderer->GetDocument());
    if (!Target(&param, target))
        return false;
    // The parameter now holds two objects with separate roles: the target sequence set by Target,
    // and the dragged object to associate with it.
    param.GetTreeActionParam().WithTreeObject(object);
    param.WithOptionAsBool("CopyMode", copy).WithOptionAsFloat64("TimeAt", time);
    return QVGandler::sShared.DoCmd_SmartAssociateObjects(param) == 0;
}
