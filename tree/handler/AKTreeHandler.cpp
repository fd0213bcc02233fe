// The tree handler: construction, the history, undo and redo, the tests,
// idling and the command groups. The checks, the actions and the steps under
// the current command have files of their own.

#include "tree/handler/AKTreeHandler.h"

#include "foundation/values/AKDictionary.h"
#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKStatus.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreePasteboard.h"

// The members are built in the order the class declares them, so fNotifier exists before fHistory
// receives its address. Keep that order when adding or moving members; destruction runs the other
// way, so the history goes before the notifier it points to.
AKTreeHandler::AKTreeHandler(AKTree* tree) : fTree(tree), fNotifier(tree), fHistory(tree, &fNotifier) {}

// The body runs before any member is destroyed, so the history closes while the notifier is still
// alive. The tree must still exist here too.
AKTreeHandler::~AKTreeHandler() { fHistory.Close(); }

// --- History ---

bool AKTreeHandler::IsHistoryOpened() const { return fHistory.IsOpened(); }

int AKTreeHandler::ReopenHistory() { return fHistory.Reopen(); }

void AKTreeHandler::CloseHistory() { fHistory.Close(); }

bool AKTreeHandler::IsHistoryEnabled() const { return fHistory.IsEnabled(); }

// The history keeps a count, not a switch, so each call needs its own
// SetHistoryTemporarilyDisabledOff: after two calls here and one there, the count is 1 and
// IsHistoryEnabled still answers false. CloseHistory resets the count.
int AKTreeHandler::SetHistoryTemporarilyDisabled()
{
    fHistory.SetTemporarilyDisabled();
    return 0;
}

int AKTreeHandler::SetHistoryTemporarilyDisabledOff()
{
    fHistory.SetTemporarilyDisabledOff();
    return 0;
}

void AKTreeHandler::DebugPrintHistory() const {}

bool AKTreeHandler::CanUndo(int* commandID, AKString* name) const
{
    int ignoredID = 0;
    AKString ignoredName;
    // A null output is replaced by a local one, so the history is given two usable pointers
    // whatever the caller passed.
    int* const idOut = commandID != nullptr ? commandID : &ignoredID;
    AKString* const nameOut = name != nullptr ? name : &ignoredName;
    // The outputs are reset before leaving, so a caller that reuses its variables doesn't keep the
    // name of an earlier step.
    if (IsReadOnly()) {
        *idOut = 0;
        *nameOut = AKString();
        return false;
    }
    return fHistory.GetUndoState(idOut, nameOut);
}

bool AKTreeHandler::CanRedo(int* commandID, AKString* name) const
{
    int ignoredID = 0;
    AKString ignoredName;
    int* const idOut = commandID != nullptr ? commandID : &ignoredID;
    AKString* const nameOut = name != nullptr ? name : &ignoredName;
    if (IsReadOnly()) {
        *idOut = 0;
        *nameOut = AKString();
        return false;
    }
    return fHistory.GetRedoState(idOut, nameOut);
}

namespace {

// Fills the record with what an undo or redo reported.
void SetReplayResults(AKTreeActionParam& param, int commandID, AKString const& name, unsigned int flags,
                      AKTreeSel const& selection, AKDictionary const& moreInfo)
{
    param.SetActionName(commandID, name);
    param.SetResultFlags(flags);
    param.SetResultTreeSel(selection);
    param.SetMoreInfo(moreInfo);
    // Comes last because it takes the time range from the more info set just above.
    param.LowUpdateResultTreeSelTimeSelFromMoreInfo();
}

}  // namespace

int AKTreeHandler::DoUndo(AKTreeActionParam& param)
{
    if (IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    int commandID = 0;
    AKString name;
    unsigned int flags = 0;
    AKTreeSel selection;
    AKDictionary moreInfo;
    // The history fills locals, and the record is touched only on status 0, so a failed undo
    // leaves the results of the previous action in place.
    int status = fHistory.CallUndo(&commandID, &name, &flags, &selection, &moreInfo);
    if (status == 0)
        SetReplayResults(param, commandID, name, flags, selection, moreInfo);
    return status;
}

int AKTreeHandler::DoRedo(AKTreeActionParam& param)
{
    if (IsReadOnly())
        return kAKErrorTreeHandlerReadOnly;
    int commandID = 0;
    AKString name;
    unsigned int flags = 0;
    AKTreeSel selection;
    AKDictionary moreInfo;
    int status = fHistory.CallRedo(&commandID, &name, &flags, &selection, &moreInfo);
    // As in DoUndo, the record keeps its earlier results unless the redo succeeded.
    if (status == 0)
        SetReplayResults(param, commandID, name, flags, selection, moreInfo);
    return status;
}

// --- Tests ---

bool AKTreeHandler::CanBeModified() const { return CheckCanBeModified() == 0; }

// Goes through the virtual check, so a subclass that overrides CheckDelete changes this answer as
// well; the other tests work the same way.
bool AKTreeHandler::CanDelete(AKTreeActionParam const& param) const { return CheckDelete(param) == 0; }

bool AKTreeHandler::CanRename(AKTreeActionParam const& param) const { return CheckRename(param) == 0; }

bool AKTreeHandler::CanCutToPasteboard(AKTreeActionParam const& param) const
{
    return CheckCutToPasteboard(param) == 0;
}

bool AKTreeHandler::CanCopyToPasteboard(AKTreeActionParam const& param) const
{
    return CheckCopyToPasteboard(param) == 0;
}

bool AKTreeHandler::CanPasteFromPasteboard(AKTreeActionParam const& param) const
{
    // The null outputs drop the resolved target and mode, as only the status matters here.
    return CheckPasteFromPasteboard(param, &AKTreePasteboard::sShared, nullptr, nullptr) == 0;
}

bool AKTreeHandler::CanDuplicate(AKTreeActionParam const& param) const { return CheckDuplicate(param) == 0; }

bool AKTreeHandler::CanMoveTo(AKTreeActionParam const& param) const
{
    return CheckMoveTo(param, nullptr, nullptr) == 0;
}

bool AKTreeHandler::CanCopyTo(AKTreeActionParam const& param) const
{
    return CheckCopyTo(param, nullptr, nullptr) == 0;
}

bool AKTreeHandler::CanAddNewObjects(AKTreeActionParam const& param) const { return CheckAddNewObjects(param) == 0; }

bool AKTreeHandler::CanReviseObjects(AKTreeActionParam const& param) const { return CheckReviseObjects(param) == 0; }

// --- Idling and default folders ---

void AKTreeHandler::StartIdlingObjects() { fNotifier.GiveMeIdling(true); }

// With this base answer, a move or copy whose record has no target ends in
// kAKErrorTreeHandlerNoTargetNode. A subclass overrides it to offer a folder.
AKNode* AKTreeHandler::GetDefaultFolderTargetNode(AKClass const*, bool) const { return nullptr; }

// --- Commands ---

int AKTreeHandler::DoEasyStart(QVCommandInfo const& command, AKTreeActionPostTreatmentClient* client)
{
    // Set before the group opens, and kept until DoEasyEnd, because the group is named only when
    // it closes. There is one slot, so compound steps inside a command use DoEasyActionGroupBegin
    // instead of a second start.
    fCurrentCommand = command;
    fCurrentClient = client;
    return fHistory.ActionGroupBegin();
}

unsigned int AKTreeHandler::DoEasyEnd()
{
    unsigned int result = 0;
    // Must precede the reset below, which would otherwise leave the undo step with the null
    // entry's ID and label.
    fHistory.ActionGroupEnd(fCurrentCommand.GetCommandID(), fCurrentCommand.GetMenuLabel(), &result);
    fCurrentCommand = kQVNullCommandInfo;
    fCurrentClient = nullptr;
    return result;
}

int AKTreeHandler::DoEasyActionGroupBegin() { return fHistory.ActionGroupBegin(); }

int AKTreeHandler::DoEasyActionGroupEnd(unsigned int* result)
{
    unsigned int flags = 0;
    // The current command is read but not reset, so the steps that follow in the enclosing group
    // still run under it.
    int status = fHistory.ActionGroupEnd(fCurrentCommand.GetCommandID(), fCurrentCommand.GetMenuLabel(), &flags);
    // The flags are handed over even when the status is not 0; they start at 0.
    if (result != nullptr)
        *result = flags;
    return status;
}

// --- Helpers ---

bool AKTreeHandler::IsReadOnly() const { return fTree != nullptr && fTree->IsReadOnly(); }

// True from DoEasyStart to DoEasyEnd, nested groups included: closing an inner group takes the
// depth from 2 to 1, which still counts as inside.
bool AKTreeHandler::IsInGroup() const { return fHistory.GetGroupDepth() > 0; }
