// The handler's one door: every command of the dispatch table
// (QVGandlerDispatchRow.h) runs through DoCommand, which reads the table for
// the executor, the door rules, the lock list and what CanGenericCommand
// answers.

#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "control/commands/QVCommands.h"
#include "engine/documents/QVDocument.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerDispatchRow.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/handler/QVTreeHandler.h"

namespace {

// A null row or a null document is not refused here, so callers must turn an unknown command away
// themselves.
bool LockRefuses(QVGandlerDispatchRow const* row, QVDocument const* document)
{
    return row != nullptr && row->lockable && document != nullptr && document->IsDocumentMasterModeLocked();
}

}  // namespace

// Turns a plain edit command into its track-part twin when the selection calls for it. The row is
// looked up after this step, so a cut on a time selection follows the lock rule and test of
// kQVCmdID_TrackPartCut, not those of kQVCmdID_EditCut.
int QVGandler::ConvertCommandID(int commandID, AKTreeSel const& selection)
{
    if (selection.HasTimeSel()) {
        switch (commandID) {
        case kQVCmdID_EditCut:
            return kQVCmdID_TrackPartCut;
        case kQVCmdID_EditCopy:
            return kQVCmdID_TrackPartCopy;
        case kQVCmdID_EditPaste:
            return kQVCmdID_TrackPartPaste;
        case kQVCmdID_EditDuplicate:
            return kQVCmdID_TrackPartDuplicate;
        case kQVCmdID_EditDelete:
            return kQVCmdID_TrackPartDelete;
        default:
            return commandID;
        }
    }
    // Reached only without a time selection. Paste alone changes here: onto selected tracks it
    // becomes a track-part paste, while an empty selection keeps the plain paste.
    if (commandID == kQVCmdID_EditPaste && !selection.IsEmpty() &&
        selection.HasAllNodesOfClass(QVObjectTrack::_Class()))
        return kQVCmdID_TrackPartPaste;
    return commandID;
}

bool QVGandler::IsGenericCommand(int commandID)
{
    QVGandlerDispatchRow const* const row = QVGandlerFindDispatchRow(commandID);
    return row != nullptr && row->selection;
}

// Makes the same checks as the selection doors of DoCommand, in the same order, then adds the
// row's own test, which DoCommand does not call.
bool QVGandler::CanGenericCommand(int commandID, QVGandlerParam const& param) const
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    QVTreeHandler* const handler = TreeHandlerOf(document);
    if (handler == nullptr)
        return false;
    AKTreeActionParam const& action = param.GetTreeActionParam();
    int const converted = ConvertCommandID(commandID, action.GetTreeSel());
    QVGandlerDispatchRow const* const row = QVGandlerFindDispatchRow(converted);
    if (row == nullptr || row->run == nullptr || !row->selection)
        return false;
    if (LockRefuses(row, document))
        return false;
    return row->can == nullptr || row->can(*handler, converted, action);
}

// Judges the ID as given, without ConvertCommandID; an unlisted ID or a null document counts as
// not locked.
bool QVGandler::IsCommandLocked(int commandID, QVDocument const* document)
{
    return LockRefuses(QVGandlerFindDispatchRow(commandID), document);
}

int QVGandler::DoCommand(int commandID, QVGandlerParam& param, QVGandlerDoor door)
{
    QVDocument* const document = GetTargetOrDefaultDocument(param);
    bool const given = door == QVGandlerDoor::kGivenNoDialogs || door == QVGandlerDoor::kGivenWithDialogs;
    bool const withDialogs = door == QVGandlerDoor::kSelectionWithDialogs || door == QVGandlerDoor::kGivenWithDialogs;
    // The selection doors need a tree handler; the given doors may go on without one.
    if (!given && TreeHandlerOf(document) == nullptr)
        return -1;
    // The given doors name the exact command, so the selection does not change it.
    int const converted = given ? commandID : ConvertCommandID(commandID, param.GetTreeActionParam().GetTreeSel());
    QVGandlerDispatchRow const* const row = QVGandlerFindDispatchRow(converted);
    if (row == nullptr || row->run == nullptr || (!given && !row->selection))
        return -1;
    if (LockRefuses(row, document))
        return -1;
    // Only this door takes the substitute; a selection door without dialogs still goes to `run`,
    // with withDialogs false.
    if (door == QVGandlerDoor::kGivenNoDialogs && row->givenNoDialogs != nullptr)
        return row->givenNoDialogs(*this, param);
    return row->run(*this, converted, param, withDialogs);
}

// For a command other than undo and redo the label becomes empty and the answer is false.
bool QVGandler::GetUndoRedoState(int commandID, QVGandlerParam const& param, AKString* label) const
{
    AKString text;
    bool possible = false;
    if (commandID == kQVCmdID_EditUndo || commandID == kQVCmdID_EditRedo) {
        bool const redo = commandID == kQVCmdID_EditRedo;
        text = QVCommands::GetByID(commandID)->GetMenuLabel();
        QVTreeHandler* const handler = TreeHandlerOf(GetTargetOrDefaultDocument(param));
        if (handler != nullptr) {
            AKString name;
            possible = redo ? handler->CanRedo(nullptr, &name) : handler->CanUndo(nullptr, &name);
            // With a menu label "Undo" and a step named "Cut" the text is "Undo Cut"; without a
            // name the menu label stands alone.
            if (!name.IsEmpty())
                text = text + AKString(" ") + name;
        }
    }
    if (label != nullptr)
        *label = text;
    return possible;
}
