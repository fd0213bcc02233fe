// The client registry of a tree: registering and unregistering clients, the
// operations that change one client's bits in every node, and showing a
// selection to a client.

#include "tree/nodes/AKTreeNState.h"

#include "tree/nodes/AKNode.h"
#include "tree/nodes/AKNodeNState.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeSel.h"

namespace {

// Calls change(state) for every node of the tree.
template <class Change>
void ForEachState(AKTree const* tree, Change change)
{
    // Without a tree the registry still hands out and frees slots; there are just no node bits to
    // change.
    if (tree == nullptr)
        return;
    for (AKNode const* node : tree->GetNodes())
        change(node->GetNState());
}

}  // namespace

AKNSClientID AKTreeNState::RegisterGUIClient(void const* client)
{
    if (client == nullptr)
        return kAKNullNSClientID;
    unsigned int slot = FindSlot(client);
    if (slot == kAKNSClientMaxCount) {
        // The scan starts at 1 because slot 0 is the tree's own. The empty body leaves `slot` at
        // the first free one, or at kAKNSClientMaxCount when all are taken.
        for (slot = 1; slot < kAKNSClientMaxCount && fClients[slot] != nullptr; ++slot) {
        }
        if (slot == kAKNSClientMaxCount)
            return kAKNullNSClientID;
        fClients[slot] = client;
    }
    // IDs count from 1 and slots from 0: slot 1 gives index 2, while index 1 stays with the tree.
    AKNSClientID id = AKNSClientIDOfIndex(slot + 1);
    AKNSClientFG flag = AKNSClientFlagOf(id);
    // This also runs for a client that was already registered, so registering again discards its
    // selection and its closed nodes.
    ForEachState(fTree, [flag](AKNodeNState& state) { state.ResetClientBits(flag); });
    return id;
}

void AKTreeNState::UnregisterGUIClient(void const* client)
{
    unsigned int slot = FindSlot(client);
    if (slot == kAKNSClientMaxCount)
        return;
    fClients[slot] = nullptr;
    // The flag comes from the slot number alone, so it can still be worked out after the slot has
    // been emptied.
    AKNSClientFG flag = AKNSClientFlagOf(AKNSClientIDOfIndex(slot + 1));
    ForEachState(fTree, [flag](AKNodeNState& state) { state.ClearClientBits(flag); });
}

void AKTreeNState::DeselectAll(AKNSClientID id)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0)
        return;
    // SetSelected is used rather than SetBits because it marks the nodes that lose the bit dirty,
    // so the client knows to redraw them.
    ForEachState(fTree, [id](AKNodeNState& state) { state.SetSelected(id, false, false); });
}

void AKTreeNState::Clone(AKNSClientID to, AKNSClientID from)
{
    AKNSClientFG toFlag = AKNSClientFlagOf(to);
    AKNSClientFG fromFlag = AKNSClientFlagOf(from);
    if (toFlag == 0 || fromFlag == 0 || toFlag == fromFlag)
        return;
    ForEachState(fTree, [toFlag, fromFlag](AKNodeNState& state) { state.CopyClientBits(toFlag, fromFlag); });
}

void AKTreeNState::OpenAll(AKNSClientID id)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag != 0)
        ForEachState(fTree, [flag](AKNodeNState& state) { state.SetBits(AKNodeNState::kOpened, flag, true); });
}

void AKTreeNState::CloseAll(AKNSClientID id)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag == 0 || fTree == nullptr)
        return;
    // The loop below relies on the root being at position 0 of the node array.
    AKNodeArray const& nodes = fTree->GetNodes();
    // The root stays open.
    for (unsigned int i = 1; i < nodes.Count(); ++i)
        nodes[i]->GetNState().SetBits(AKNodeNState::kDirty | AKNodeNState::kOpened | AKNodeNState::kSelected, flag,
                                      false);
}

void AKTreeNState::ResetAllDirty(AKNSClientID id)
{
    AKNSClientFG flag = AKNSClientFlagOf(id);
    if (flag != 0)
        ForEachState(fTree, [flag](AKNodeNState& state) { state.SetBits(AKNodeNState::kDirty, flag, false); });
}

// --- Showing a selection to a client ---

void AKTreeNState::ApplyTreeSel(AKNSClientID id, AKTreeSel const& selection, bool openParents)
{
    // Deselecting comes before the checks, so a selection of another tree, or of none, still
    // leaves a valid client with nothing selected.
    DeselectAll(id);
    if (!AKNSClientIsValid(id) || selection.GetTree() == nullptr || selection.GetTree() != fTree)
        return;
    AKNSClientFG flag = AKNSClientFlagOf(id);
    for (AKNode* node : selection.GetNodes()) {
        // With openParents the whole chain is opened and this stays false, so no node is skipped.
        // The ancestors get only the opened bit, without a dirty mark.
        bool underClosed = false;
        for (AKNode* ancestor = node->Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
            AKNodeNState& state = ancestor->GetNState();
            if (openParents)
                state.SetBits(AKNodeNState::kOpened, flag, true);
            else if (!state.IsOpened(id))
                underClosed = true;
        }
        AKNodeNState& state = node->GetNState();
        // A node that comes twice in the selection is already selected the second time and is left
        // alone.
        if (underClosed || state.IsSelected(id))
            continue;
        // SetBits does not mark nodes dirty by itself, so the dirty bit is named here. The
        // ancestor test of SetSelected is not needed, as the loop above has just done it.
        state.SetBits(AKNodeNState::kSelected | AKNodeNState::kDirty, flag, true);
    }
}
