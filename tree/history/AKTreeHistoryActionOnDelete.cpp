// Deletion actions of the history: a creation's payload, replayed crosswise.

#include "tree/history/AKTreeHistoryActionOnCreate.h"

#include "tree/selection/AKTreeActionParam.h"

// Records a deletion with the creation's payload under its own signature, and swaps the two
// replays: undo runs the base class's redo and redo runs its undo.
AKTreeHistoryActionOnDelete::AKTreeHistoryActionOnDelete(int commandID, AKString const& name,
                                                         AKTreeSel const& selection)
    : AKTreeHistoryActionOnCreate(kAKTreeHistoryActionDelete, commandID, name, selection)
{}

int AKTreeHistoryActionOnDelete::Undo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    // The base call is qualified on purpose; an unqualified Redo would come back to this class's
    // override and remove the nodes.
    return AKTreeHistoryActionOnCreate::Redo(file, inGroup, resultSel, moreInfo);
}

int AKTreeHistoryActionOnDelete::Redo(AKHistoryFile const& file, bool inGroup, AKTreeSel* resultSel,
                                      AKDictionary* moreInfo)
{
    return AKTreeHistoryActionOnCreate::Undo(file, inGroup, resultSel, moreInfo);
}

unsigned int AKTreeHistoryActionOnDelete::ActionKindOnUndone() const
{
    // Undoing a deletion brings nodes back, so it is reported as a creation.
    return kAKTreeActionCreated | kAKTreeActionUndone;
}

unsigned int AKTreeHistoryActionOnDelete::ActionKindOnRedone() const
{
    return kAKTreeActionDeleted | kAKTreeActionRedone;
}
