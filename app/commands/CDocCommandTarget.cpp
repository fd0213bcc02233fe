/*
 * Answers for the file commands of one document and leaves the rest to the application target.
 * getCommandInfo sorts the commands by ID range, perform by a switch whose default goes to
 * PerformAppCommand. Both work on mDocument, whichever document is active.
 */
#include "app/commands/CDocCommandTarget.h"

#include "app/commands/CCommands.h"
#include "app/shell/CApplication.h"
#include "app/toolkit/JCTextEditor.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocument.h"

void CDocCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    CAppCommandTarget::getAllCommands(commands);
    commands.add(kQVCmdID_DocumentClose, kQVCmdID_DocumentSave, kQVCmdID_DocumentSaveAs);
}

void CDocCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    // Depends on the numeric order of the IDs. Those between the two bounds are answered here and
    // start active, so a new ID placed among them would be enabled without a rule of its own.
    if (commandID < kQVCmdID_DocumentClose || commandID > kQVCmdID_DocumentShowProperties) {
        CAppCommandTarget::getCommandInfo(commandID, info);
        return;
    }
    CCommands::SetupCommandInfo(commandID, info, false);
    bool active = true;
    // A value being typed in a field of the document's window is a change
    // too: the save commits it first. A change of the view alone (its
    // place, its slates' order) marks nothing, but Save keeps it.
    if (commandID == kQVCmdID_DocumentSave)
        active = mDocument != nullptr && (mDocument->IsModified() || mDocument->IsModifiedWeak() ||
                                          JCTextEditor::isEditInProgressWithin(static_cast<juce::Component const*>(
                                              mDocument->GetUIFrameworkWindowPtr())));
    info.setActive(active);
    ApplySilence(info);
}

bool CDocCommandTarget::perform(InvocationInfo const& info)
{
    if (AreCommandsSilent())
        return false;
    // Binds the handler's commands to this window's document; the application commands get an
    // empty parameter in PerformAppCommand instead.
    QVGandlerParam param(mDocument);
    switch (info.commandID) {
    case kQVCmdID_DocumentClose:
        QVGandler::sShared.DoCmd_DocumentClose(param, true);
        return true;
    case kQVCmdID_DocumentSave:
        QVGandler::sShared.DoCmd_DocumentSave(param, true);
        return true;
    case kQVCmdID_DocumentSaveAs:
        QVGandler::sShared.DoCmd_DocumentSaveAs(param, true);
        return true;
    case kQVCmdID_DocumentShowProperties:
        if (CApplication::sShared != nullptr)
            CApplication::sShared->DoCmd_DocumentShowProperties(mDocument);
        return true;
    default:
        // Called directly instead of CAppCommandTarget::perform, as the silence test has already
        // been made above.
        return PerformAppCommand(info.commandID);
    }
}
