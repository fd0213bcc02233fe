// Link (move) actions of the history.

#include "tree/history/AKTreeHistoryActionOnLink.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/files/AKFileChunk.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/history/internal/AKTreeHistoryActionIO.h"
#include "tree/history/AKHistoryFile.h"
#include "tree/selection/AKTreeSelWithNode.h"

// Records a move as the moved nodes' IDs plus their links before and after it, and replays it by
// relinking the same nodes. Stack writes the three lists and drops them from memory. Undo and Redo
// both go through Relink, which differs only in the list it applies. Relink reads and checks
// everything first, then unlinks, applies the links and updates the stamps.
AKTreeHistoryActionOnLink::AKTreeHistoryActionOnLink(int commandID, AKString const& name, AKTreeSel const& selection,
                                                     AKNodeIDArray const& oldLinks, AKNodeIDArray const& newLinks)
    : AKTreeHistoryAction(kAKTreeHistoryActionLink, commandID, name, selection), fOldLinks(oldLinks),
      fNewLinks(newLinks)
{}

int AKTreeHistoryActionOnLink::Stack(AKHistoryFile& file)
{
    int status = AKTreeHistoryCheckTreeSel(fTreeSel, fTree);
    // Tested before the signature is written, so that a refused action leaves nothing in the file.
    if (status == 0 && (fOldLinks.IsEmpty() || fNewLinks.IsEmpty()))
        status = kAKErrorTreeHandlerEmptyTreeSel;
    AKNodeIDArray nodeIDs;
    fTreeSel.GetNodes().GrabNodeIDs(&nodeIDs);
    if (status == 0)
        status = AKFileWriteSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, nodeIDs);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, fOldLinks);
    if (status == 0)
        status = AKTreeHistoryWriteNodeIDs(file, fNewLinks);
    ForgetTreeSel();
    // The lists are emptied on failure too; from here on Relink depends on the file alone.
    fOldLinks = AKNodeIDArray();
    fNewLinks = AKNodeIDArray();
    return status;
}

unsigned int AKTreeHistoryActionOnLink::ActionKindOnUndone() const { return kAKTreeActionLinked | kAKTreeActionUndone; }

unsigned int AKTreeHistoryActionOnLink::ActionKindOnRedone() const { return kAKTreeActionLinked | kAKTreeActionRedone; }

int AKTreeHistoryActionOnLink::Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                    AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    // True selects the links from before the move.
    return Relink(file, true, inGroup, resultSel);
}

int AKTreeHistoryActionOnLink::Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                    AKDictionary* moreInfo)
{
    *resultSel = kAKNullTreeSel;
    *moreInfo = kAKNullDictionary;
    return Relink(file, false, inGroup, resultSel);
}

// Each node takes three consecutive link IDs, so two moved nodes need exactly six. Any other count
// is refused before the tree is touched.
int AKTreeHistoryActionOnLink::Relink(AKFile const& file, bool useOldLinks, bool inGroup, AKTreeSel* resultSel)
{
    if (fTree == nullptr)
        return kAKErrorMiscellaneous;
    AKNodeIDArray nodeIDs;
    AKNodeIDArray oldLinks;
    AKNodeIDArray newLinks;
    int status = AKFileCheckSignat32(file, fSignature);
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, &nodeIDs);
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, &oldLinks);
    // Both lists are read whichever one is used, so a record with a damaged second list fails in
    // either direction.
    if (status == 0)
        status = AKTreeHistoryReadNodeIDs(file, &newLinks);
    AKNodeIDArray const& links = useOldLinks ? oldLinks : newLinks;

    AKNodeArray nodes;
    if (status == 0)
        status = nodes.FillWithNodesOfID(nodeIDs, fTree->GetNodes());
    // Every parent and brother the nodes go back to must exist, and every
    // node have its three links, before anything moves.
    if (status == 0 && links.Count() != 3 * nodes.Count())
        status = kAKErrorMiscellaneous;
    // The extra array is empty because a move creates no nodes: link targets must already be in
    // the tree, and moved nodes may be targets of one another.
    if (status == 0)
        status = AKTreeHistoryCheckLinkTargets(links, *fTree, AKNodeArray());
    AKTreeSelWithRawSelNodes selection(fTree, nodes);
    // Prepared once here with the nodes at their present places and again after the move. This is
    // the last step that can fail with the tree unchanged.
    if (status == 0)
        status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionLinked);
    if (status != 0)
        return status;

    // All moved nodes are taken out before new links are applied, so that nodes changing places
    // with one another do not meet half-changed links.
    nodes.UnlinkNodes();
    nodes.ApplyNodeLinkIDs(links);
    fTree->GetNodes().RelinkNodesWithNegativeLinkIDs();

    // The selection was built before the move and must be brought up to date before the stamps are
    // prepared from it again.
    selection.UpdateAfterMoved();
    status = AKTreeHistoryPrepareStamps(fNotifier, selection, kAKTreeActionLinked);
    AKTreeHistoryUpdateStamps(fNotifier, inGroup);
    *resultSel = selection;
    return status;
}
