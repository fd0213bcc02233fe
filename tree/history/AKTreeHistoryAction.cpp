// The action record shared by the four kinds, and the history's array of them.

#include "tree/history/AKTreeHistoryAction.h"

#include "tree/history/AKTreeHistory.h"

namespace {

// A record's identity, label and file position are kept by this base, while the derived kinds
// write and replay the payload. The history draws an ID from this counter unless the step merges,
// and passes it to Setup before calling Stack.
unsigned int sLastActionID = kAKTreeHistoryFirstActionIDBase;

}  // namespace

AKString const& AKTreeHistoryUnnamedActionShared()
{
    static AKString const sName("Unnamed Action");
    return sName;
}

unsigned int AKTreeHistoryAction::NextActionID() { return ++sLastActionID; }

AKTreeHistoryAction::AKTreeHistoryAction(unsigned int signature, int commandID, AKString const& name,
                                         AKTreeSel const& selection)
    : fTreeSel(selection), fTreeSelID(static_cast<unsigned int>(selection.GetTreeSelID())), fSignature(signature)
{
    SetActionName(commandID, name);
}

AKTreeHistoryAction::~AKTreeHistoryAction() = default;

void AKTreeHistoryAction::Setup(AKTreeHistory const* history, unsigned int actionID, unsigned int groupNumber,
                                unsigned long long chunkPosition)
{
    fTree = history != nullptr ? history->GetTree() : nullptr;
    fNotifier = history != nullptr ? history->GetNotifier() : nullptr;
    fActionID = actionID;
    fGroupNumber = groupNumber;
    fChunkPosition = chunkPosition;
}

void AKTreeHistoryAction::SetActionName(int commandID, AKString const& name)
{
    fCommandID = commandID;
    // Runs again for each step when its group ends, so an empty group name replaces the step's own
    // name with the fallback.
    fName = name.IsEmpty() ? kAKTreeHistoryUnnamedAction : name;
}

// fTreeSelID stays: RegisterAction reads it after Stack, and CanMerge compares it with the next
// action's.
void AKTreeHistoryAction::ForgetTreeSel() { fTreeSel = kAKNullTreeSel; }

void AKTreeHistoryActionArray::DeleteActionsFrom(unsigned int index)
{
    // With 5 records and index 3, record 4 goes first, then record 3.
    while (Count() > index) {
        delete Last();
        Pop();
    }
}
