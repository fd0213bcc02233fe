/*
 * Connects the view's selection to the engine's command handler. Both getCommandInfo and perform
 * fetch the current parameter from the derived view at each call and sort the ID into the
 * document-wide commands, the generic ones the handler knows, and the remainder. The remainder is
 * neither enabled nor performed here, so a derived view has to do both for it.
 */
#include "app/commands/CViewCommandTarget.h"

#include "app/commands/CCommands.h"
#include "app/toolkit/JCStrings.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"

juce::Array<juce::CommandID> const& CViewCommandTarget::GetViewCommandIDs()
{
    static juce::Array<juce::CommandID> const sIDs = {
        kQVCmdID_EditUndo,
        kQVCmdID_EditRedo,
        kQVCmdID_EditCut,
        kQVCmdID_EditCopy,
        kQVCmdID_EditPaste,
        kQVCmdID_EditDuplicate,
        kQVCmdID_EditDelete,
        kQVCmdID_SequenceNewWithEmptyTrack,
        kQVCmdID_SequenceNewWithSounds,
        kQVCmdID_SequenceNewWithRandom,
        kQVCmdID_SequenceAddNewCursor,
        kQVCmdID_SequenceAddNewTrack,
        kQVCmdID_SequenceGroup,
        kQVCmdID_CursorNew,
        kQVCmdID_CursorAddNewAtomic,
        kQVCmdID_CursorGroup,
        kQVCmdID_CursorAttach,
        kQVCmdID_CursorDetach,
        kQVCmdID_PlayablePlugNone,
        kQVCmdID_DocumentResetAllStartKeys,
        kQVCmdID_DocumentResetAllMutesAndSolos,
        kQVCmdID_DocumentStopAllPlayers,
        kQVCmdID_TrackShowHideDualChannels,
        kQVCmdID_TrackShowHideMarkers,
        kQVCmdID_TrackShowHideRegions,
        kQVCmdID_TrackPartExtract,
        kQVCmdID_TrackPartCrop,
        kQVCmdID_TrackPartErase,
        kQVCmdID_TrackPartReverse,
        kQVCmdID_TrackPartZxperMingle,
    };
    return sIDs;
}

void CViewCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray(GetViewCommandIDs());
}

void CViewCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    CCommands::SetupCommandInfo(commandID, info, false);
    QVGandlerParam const& param = GetCurrentGandlerParamForCommandTarget();
    if (commandID == kQVCmdID_EditUndo || commandID == kQVCmdID_EditRedo) {
        // The handler gives the state and the label in one call. The label then replaces the short
        // name whether or not the info already had one, so the text follows the undo history.
        AKString label;
        info.setActive(QVGandler::sShared.GetUndoRedoState(commandID, param, &label));
        info.shortName = AK2JCString(label);
    } else if (QVGandler::IsGenericCommand(commandID)) {
        info.setActive(QVGandler::sShared.CanGenericCommand(commandID, param));
    } else if (commandID == kQVCmdID_DocumentResetAllStartKeys || commandID == kQVCmdID_DocumentResetAllMutesAndSolos ||
               commandID == kQVCmdID_DocumentStopAllPlayers) {
        // Offered whatever is selected.
        info.setActive(true);
    }
    // A derived class that enables further commands after calling this has to apply the silence
    // again.
    ApplySilence(info);
}

bool CViewCommandTarget::perform(InvocationInfo const& info)
{
    if (AreCommandsSilent())
        return false;
    // Built from the view's parameter, so the handler works on a local object instead of the
    // view's own.
    QVGandlerParam param(GetCurrentGandlerParamForCommandTarget());
    juce::CommandID const id = info.commandID;
    // Sorted out before the generic test, so these three keep their own calls even if
    // IsGenericCommand accepts them too. Stopping the players goes through a door without dialogs,
    // the generic commands through the selection door with dialogs.
    switch (id) {
    case kQVCmdID_DocumentResetAllStartKeys:
        QVGandler::sShared.DoCmd_DocumentResetAllStartKeys(param);
        return true;
    case kQVCmdID_DocumentResetAllMutesAndSolos:
        QVGandler::sShared.DoCmd_DocumentResetAllMutesAndSolos(param);
        return true;
    case kQVCmdID_DocumentStopAllPlayers:
        QVGandler::sShared.DoCommand(id, param, QVGandlerDoor::kGivenNoDialogs);
        return true;
    default:
        break;
    }
    if (QVGandler::IsGenericCommand(id)) {
        QVGandler::sShared.DoCommand(id, param, QVGandlerDoor::kSelectionWithDialogs);
        return true;
    }
    return false;
}
