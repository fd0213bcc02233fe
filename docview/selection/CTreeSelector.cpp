/*
 * Keeps one client's selection as flags on the tree's nodes, under fClientID, and as a copy in
 * fCurrentSel. User actions change the flags first; LowRebuildCurrentTreeSel then reads them back
 * and reports whether the nodes form a known kind. ApplyResultTreeSel goes the other way, from a
 * command's result to the flags. Whenever fCurrentSel changes, fChangeStamp goes up and
 * fCurrentParam is filled again, so that commands get the same selection.
 */
#include "docview/selection/CTreeSelector.h"

#include "control/commands/QVCommands.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreeSelWithNode.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

namespace {

template <class T>
bool NodeHolds(AKNode const* node)
{
    return node != nullptr && node->GetObject() != nullptr && node->GetObject()->IsKindOfT<T>();
}

// A single player inside a multi-player stands for its multi-player.
AKNode* PlayerUnit(AKNode* node)
{
    AKNode* parent = node->Parent();
    return NodeHolds<QVObjectCursor>(parent) ? parent : node;
}

// Looks only at the root's direct children and returns the first match, or null without a tree, a
// root or a match.
template <class T>
AKNode* TopFolder(AKTree const* tree)
{
    AKNode* root = tree != nullptr ? tree->GetRootNode() : nullptr;
    for (AKNode* node = root != nullptr ? root->GetSub() : nullptr; node != nullptr; node = node->GetNext())
        if (NodeHolds<T>(node))
            return node;
    return nullptr;
}

}  // namespace

// Registering with the tree gives the ID under which all flags of this selector are kept; the
// destructor gives it back. Without a tree the selector works on empty selections.
CTreeSelector::CTreeSelector(LRenderer* renderer, QVDocument* document, AKTree* tree)
    : fRenderer(renderer), fDocument(document), fTree(tree), fCurrentParam(document), fCurrentSel(tree)
{
    if (fTree != nullptr)
        fClientID = fTree->GetTreeNState().RegisterGUIClient(this);
}

CTreeSelector::~CTreeSelector()
{
    if (fTree != nullptr)
        fTree->GetTreeNState().UnregisterGUIClient(this);
}

// --- Select mode ---

bool CTreeSelector::SetTreeSelectMode(unsigned int bits, bool on)
{
    if (bits == 0)
        return false;
    unsigned int const mode = on ? (fSelectMode | bits) : (fSelectMode & ~bits);
    if (mode == fSelectMode)
        return false;
    fSelectMode = mode;
    // Clearing the last bit ends selecting and empties the selection. From mode 3, switching off
    // bit 1 leaves 2 and keeps the selection; switching off 3 leaves 0 and clears it.
    if (fSelectMode == 0) {
        DeselectAllNodes();
        ResetCurrentTreeSel();
    }
    RequestRefresh();
    return true;
}

// --- Commands ---

void CTreeSelector::DoSelectAll()
{
    if (fSelectMode == 0)
        return;
    unsigned int const kind = GetCurrentKind();
    AKNode* owner = fCurrentSel.GetCommonParent();
    // With nothing selected, the command acts as at top level and takes the children of both
    // folders.
    if (kind == kCTreeSelKindTopLevel || fCurrentSel.IsEmpty()) {
        for (AKNode* folder : {TopFolder<QVObjectFolderSequence>(fTree), TopFolder<QVObjectFolderCursor>(fTree)})
            for (AKNode* node = folder != nullptr ? folder->GetSub() : nullptr; node != nullptr; node = node->GetNext())
                SetNodeSelected(node, true);
    } else if (kind == kCTreeSelKindTrackPart) {
        // The time range widens to the whole sequence.
        if (QVObjectSequence* sequence = OwnerSequence())
            sequence->SetUserTimeSel(sequence->GetFLFullIntv());
    } else if (kind == kCTreeSelKindTracks) {
        // No null test is needed here: this kind is only given when the common parent holds a
        // sequence.
        for (AKNode* node = owner->GetSub(); node != nullptr; node = node->GetNext())
            if (NodeHolds<QVObjectTrack>(node))
                SetNodeSelected(node, true);
    } else if (owner != nullptr && owner->GetObject() != nullptr) {
        // A sequence holds tracks and players side by side, and a selection must not mix them. The
        // first selected node decides which of the two is taken.
        bool const inSequence = NodeHolds<QVObjectSequence>(owner);
        bool const tracks = NodeHolds<QVObjectTrack>(fCurrentSel.FirstNode());
        // All children are cleared first, so that nodes of the sort not wanted do not stay
        // selected.
        for (AKNode* node = owner->GetSub(); node != nullptr; node = node->GetNext())
            SetNodeSelected(node, false);
        for (AKNode* node = owner->GetSub(); node != nullptr; node = node->GetNext()) {
            bool const taken =
                !inSequence || (tracks ? NodeHolds<QVObjectTrack>(node) : NodeHolds<QVObjectZlayer>(node));
            if (taken)
                SetNodeSelected(node, true);
        }
    }
    // Only a track part asks for a time range, which the rebuild then takes from the sequence just
    // widened.
    LowRebuildCurrentTreeSel(kind == kCTreeSelKindTrackPart);
    RequestRefresh();
}

void CTreeSelector::DoDeselect(bool resetTime)
{
    if (fSelectMode == 0)
        return;
    // The time selection goes first: the kind and OwnerSequence are both read from fCurrentSel,
    // which the reset below empties.
    if (resetTime && GetCurrentKind() == kCTreeSelKindTrackPart)
        if (QVObjectSequence* sequence = OwnerSequence())
            sequence->SetUserTimeSel(kAKNullTimeIntv);
    DeselectAllNodes();
    ResetCurrentTreeSel();
    RequestRefresh();
}

void CTreeSelector::DoDeselectAuto()
{
    if (fSelectMode == 0)
        return;
    // Shift, Command or both keep the selection so that it can be extended. Alt in any combination
    // does not match, so Shift with Alt deselects as a plain click does.
    unsigned int const mods = LKeyGetCurrentModifiers() & (kLModifierShift | kLModifierAlt | kLModifierCommand);
    bool const extends =
        mods == kLModifierShift || mods == kLModifierCommand || mods == (kLModifierShift | kLModifierCommand);
    if (!extends)
        DoDeselect(false);
}

// --- Objects ---

bool CTreeSelector::IsUniqueSequenceSelected() const
{
    return fSelectMode != 0 && fCurrentSel.GetObjects().Count() == 1 &&
           fCurrentSel.GetObjects()[0]->IsKindOfT<QVObjectSequence>();
}

// The time test concerns the selection as a whole: with withTime, a selected object counts only
// while fCurrentSel has a time range.
bool CTreeSelector::LowIsObjectSelected(QVObjectPoolable const* object, bool withTime) const
{
    if (object == nullptr || fSelectMode == 0 || object->GetNodeOwner() == nullptr)
        return false;
    bool const selected = object->GetNodeOwner()->GetNState().IsSelected(fClientID);
    return withTime ? selected && fCurrentSel.HasTimeSel() : selected;
}

// Mode 0 deselects, 1 selects and any higher value toggles. Returns false when nothing had to
// change.
bool CTreeSelector::LowDoObjectSelect(QVObjectPoolable* object, bool withTime, unsigned int mode)
{
    if (object == nullptr || fSelectMode == 0 || object->GetNodeOwner() == nullptr)
        return false;
    AKNode* node = object->GetNodeOwner();
    bool const current = node->GetNState().IsSelected(fClientID);
    bool const wanted = mode <= 1 ? mode == 1 : !current;
    // Read now, because the rebuild below replaces fCurrentSel.
    bool const previousTime = fCurrentSel.HasTimeSel();
    bool answer = true;
    if (wanted != current) {
        SetNodeSelected(node, wanted);
    } else {
        // Even with the flag already right, there is work when time is involved: a track picked
        // again without time, while the selection has a range, must drop that range.
        answer = withTime || previousTime;
        if (!answer)
            return false;
    }
    // With a track selected, adding a player gives no known kind, so the rebuild answers false and
    // only the player remains. If the object was being deselected, nothing remains.
    bool const coherent = LowRebuildCurrentTreeSel(withTime);
    if (withTime != previousTime || !coherent) {
        // Another kind, or a switch between time and plain selection of
        // tracks: the object alone replaces the selection.
        DeselectAllNodes();
        SetNodeSelected(node, wanted);
        LowRebuildCurrentTreeSel(withTime);
    }
    RequestRefresh();
    return answer;
}

bool CTreeSelector::IsObjectOpened(QVObjectPoolable const* object) const
{
    return object != nullptr && object->IsUIOpened();
}

// Takes the same modes as LowDoObjectSelect, and returns true only when the open state was
// changed.
bool CTreeSelector::LowDoObjectOpen(QVObjectPoolable* object, unsigned int mode)
{
    if (object == nullptr)
        return false;
    bool const current = object->IsUIOpened();
    bool const wanted = mode <= 1 ? mode == 1 : !current;
    if (wanted == current)
        return false;
    object->SetUserUIOpened(wanted);
    // Closing an object also clears the selection flags of its children, and the rebuild makes
    // fCurrentSel follow. It passes false, so the selection has no time range afterwards.
    if (!wanted && fSelectMode != 0 && object->GetNodeOwner() != nullptr) {
        object->GetNodeOwner()->GetNState().SetRChildrenSelectedNot(fClientID);
        LowRebuildCurrentTreeSel(false);
    }
    return true;
}

// --- Command results ---

void CTreeSelector::ApplyResultTreeSel(AKTreeActionParam const& param)
{
    // Outside select mode, results are ignored, except those of moving or copying a track part.
    if (fSelectMode == 0 && param.GetCommandID() != kQVCmdID_TrackPartMoveOrCopy)
        return;
    fCurrentSel = param.GetResultTreeSel();
    UpdateCurrentParam();
    ++fChangeStamp;
    // Here the copy is set first and the flags follow it, the reverse of LowRebuildCurrentTreeSel.
    if (fTree != nullptr)
        fTree->GetTreeNState().ApplyTreeSel(fClientID, fCurrentSel, true);
    if (fCurrentSel.HasTimeSel()) {
        AKNode* owner = fCurrentSel.GetCommonParent();
        if (NodeHolds<QVObjectSequence>(owner)) {
            auto* sequence = static_cast<QVObjectSequence*>(owner->GetObject());
            // A playing sequence keeps its playhead. The range becomes the
            // time selection as one a person gave (an undo or a redo too).
            if (!sequence->IsFLSomeSubPlaying())
                sequence->SetUserTimeSel(fCurrentSel.GetTimeRange());
        }
    }
    RequestRefresh();
}

// --- Kinds and rebuild ---

unsigned int CTreeSelector::GetCurrentKind() const
{
    return LowComputeTreeSelType(fCurrentSel, fCurrentSel.HasTimeSel());
}

// Sorts a selection into one kind, testing tracks, then top level, then players. An empty
// selection and a forbidden mix both give None, so a caller that must tell them apart tests for
// empty itself.
unsigned int CTreeSelector::LowComputeTreeSelType(AKTreeSel const& selection, bool withTime)
{
    if (selection.GetTree() == nullptr || selection.IsEmpty())
        return kCTreeSelKindNone;
    AKNodeArray const& nodes = selection.GetNodes();

    bool allTracks = true;
    for (unsigned int i = 0; i < nodes.Count() && allTracks; ++i)
        allTracks = NodeHolds<QVObjectTrack>(nodes[i]);
    if (allTracks && NodeHolds<QVObjectSequence>(selection.GetCommonParent()))
        return withTime ? kCTreeSelKindTrackPart : kCTreeSelKindTracks;
    // A time range belongs to tracks of one sequence only; with any other nodes it makes the
    // selection invalid.
    if (withTime)
        return kCTreeSelKindNone;

    bool topLevel = true;
    for (unsigned int i = 0; i < nodes.Count() && topLevel; ++i) {
        AKNode const* parent = nodes[i]->Parent();
        topLevel = NodeHolds<QVObjectFolderSequence>(parent) || NodeHolds<QVObjectFolderCursor>(parent);
    }
    if (topLevel)
        return kCTreeSelKindTopLevel;

    AKNode* shared = nullptr;
    for (unsigned int i = 0; i < nodes.Count(); ++i) {
        if (!NodeHolds<QVObjectZlayer>(nodes[i]))
            return kCTreeSelKindNone;
        // A sub counts by the place of its multi-player. A sub of a multi-player in a sequence and
        // a plain player of that sequence both lead to the sequence and may be selected together;
        // players of two sequences may not.
        AKNode* parent = PlayerUnit(nodes[i])->Parent();
        if (shared == nullptr)
            shared = parent;
        else if (parent != shared)
            return kCTreeSelKindNone;
    }
    if (NodeHolds<QVObjectSequence>(shared))
        return kCTreeSelKindSeqPlayers;
    if (NodeHolds<QVObjectFolderCursor>(shared))
        return kCTreeSelKindSubPlayers;
    return kCTreeSelKindNone;
}

// Makes fCurrentSel anew from the node flags and returns whether it is empty or of a known kind.
// An incoherent selection is stored all the same, so a caller that can cause one has to act on the
// answer.
bool CTreeSelector::LowRebuildCurrentTreeSel(bool withTime)
{
    if (fTree != nullptr)
        fCurrentSel = AKTreeSelWithNState(fTree, fClientID);
    else
        fCurrentSel = AKTreeSel();
    ++fChangeStamp;
    bool const coherent = fCurrentSel.IsEmpty() || LowComputeTreeSelType(fCurrentSel, withTime) != kCTreeSelKindNone;
    if (coherent && withTime) {
        // The commands over the selection take the part the view shows.
        if (QVObjectSequence* sequence = OwnerSequence())
            fCurrentSel.SetTimeSel(sequence->GetShownTimeSel());
    }
    // Comes after the time range is set, so that the command parameter gets the range too.
    UpdateCurrentParam();
    return coherent;
}

// --- Helpers ---

void CTreeSelector::ResetCurrentTreeSel()
{
    // Empties only the copy; the flags on the nodes stay, which is why callers run
    // DeselectAllNodes first.
    fCurrentSel = AKTreeSel(fTree);
    ++fChangeStamp;
    UpdateCurrentParam();
}

void CTreeSelector::UpdateCurrentParam()
{
    // The reset removes the target of the selection before. A target is set only for a single
    // node; with several nodes the command gets the selection alone.
    fCurrentParam.Reset(fDocument);
    AKTreeActionParam& action = fCurrentParam.GetTreeActionParam();
    action.WithTreeSel(fCurrentSel);
    if (fCurrentSel.CountNodes() == 1)
        action.WithTargetNode(fCurrentSel.FirstNode(), kAKLinkModeLastChildren);
}

void CTreeSelector::DeselectAllNodes()
{
    if (fTree != nullptr)
        fTree->GetTreeNState().DeselectAll(fClientID);
}

// Changes the flag only. fCurrentSel is out of date until LowRebuildCurrentTreeSel runs, so
// several nodes can be set before one rebuild.
void CTreeSelector::SetNodeSelected(AKNode* node, bool selected)
{
    if (node != nullptr)
        node->GetNState().SetSelected(fClientID, selected, false);
}

void CTreeSelector::RequestRefresh()
{
    if (fRenderer != nullptr)
        fRenderer->SetShouldRefresh();
}

// Null unless the common parent holds a sequence, so callers test the result before they touch its
// time selection.
QVObjectSequence* CTreeSelector::OwnerSequence() const
{
    AKNode* owner = fCurrentSel.GetCommonParent();
    return NodeHolds<QVObjectSequence>(owner) ? static_cast<QVObjectSequence*>(owner->GetObject()) : nullptr;
}
