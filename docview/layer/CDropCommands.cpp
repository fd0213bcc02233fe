/*
 * Carries out drops: each function takes what it needs from the drag source, checks that the
 * renderer has a document with a tree, and runs one command of the renderer's CViewCommands. False
 * means either that the drag could not be resolved, in which case no command was run, or that the
 * command returned a status other than 0. A null target is passed on and leaves the command
 * without one.
 */
#include "docview/layer/CDropCommands.h"

#include "docview/host/CViewCommands.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectSequence.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/selection/AKTreeSel.h"

namespace {

AKTree* TreeOf(CRenderer* renderer)
{
    // A non-null answer also proves that the renderer and its document exist, which is why the
    // callers use the renderer without testing it again.
    return renderer != nullptr && renderer->GetDocument() != nullptr ? renderer->GetDocument()->GetTree() : nullptr;
}

AKString ProviderPath(LDragSource const& drag)
{
    AKString path;
    // A provider is named by a path made of its ID: 42 becomes "#42".
    path.Assignf("#%u", LDragSourceExtractParameterRawID(drag));
    return path;
}

}  // namespace

bool CDropAssociateObject(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target, bool cluster,
                          bool copy)
{
    AKTree* const tree = TreeOf(renderer);
    QVObjectPoolable* const object = tree != nullptr ? LDragSourceExtractParameterObject(drag, tree) : nullptr;
    if (object == nullptr)
        return false;
    return renderer->GetCommands().AssociateClustered(object, target, cluster, copy) == 0;
}

bool CDropTrackParts(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target, bool copy)
{
    AKTree* const tree = TreeOf(renderer);
    auto* const sequence = tree != nullptr ? LDragSourceExtractParameterObjectT<QVObjectSequence>(drag, tree) : nullptr;
    // The part the view shows, never what lies before the tracks.
    AKTimeIntv const part = sequence != nullptr ? sequence->GetShownTimeSel() : kAKNullTimeIntv;
    // Written as a negation so that a NaN end is refused along with an empty or reversed range: 10
    // to 14 passes, 10 to 10 does not.
    if (!(part.end > part.beg))
        return false;
    ATObjectArray<AKObject> tracks;
    if (!LDragSourceExtractParameterObjects(drag, tree, &tracks, 0) || tracks.IsEmpty())
        return false;
    AKTreeSel selection(tree);
    selection.InitWithObjects(tracks);
    selection.SetTimeSel(part);
    return renderer->GetCommands().NewSequenceWithTrackParts(selection, target, copy) == 0;
}

bool CDropPasteModel(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target)
{
    // The model's ID is not looked up in the tree; the test only makes sure there is a document to
    // paste into.
    if (TreeOf(renderer) == nullptr)
        return false;
    return renderer->GetCommands().PasteModel(target, LDragSourceExtractParameterRawID(drag)) == 0;
}

bool CDropNewSequenceWithSound(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target)
{
    if (TreeOf(renderer) == nullptr)
        return false;
    return renderer->GetCommands().NewSequenceWithSound(target, AKFilePath(ProviderPath(drag))) == 0;
}

bool CDropAddTrackWithSound(CRenderer* renderer, LDragSource const& drag, QVObjectPoolable* target)
{
    if (TreeOf(renderer) == nullptr)
        return false;
    return renderer->GetCommands().AddTrackWithSound(target, AKFilePath(ProviderPath(drag))) == 0;
}

bool CDropNewSequencesWithFiles(CRenderer* renderer, LDragSource const& drag)
{
    if (TreeOf(renderer) == nullptr)
        return false;
    AKFilePathArray paths;
    // Nothing runs unless the drag's parameter can be read as an array of paths.
    if (!AKValueGetasAKFilePathArray(drag.GetParameters().GetValue(AKString(kLDragSourceFilePaths)), &paths))
        return false;
    return renderer->GetCommands().NewSequencesWithSounds(paths) == 0;
}
