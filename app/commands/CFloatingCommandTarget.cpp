/*
 * Passes commands on to the active document window, except a Close that the floating window takes
 * itself. The document target is looked up at each call, so no pointer kept here can go stale when
 * another window becomes active.
 */
#include "app/commands/CFloatingCommandTarget.h"

#include "app/commands/CCommands.h"
#include "app/shell/CApplication.h"
#include "control/commands/QVCommands.h"

void CFloatingCommandTarget::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id)
        commands.add(id);
}

void CFloatingCommandTarget::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    if (commandID == kQVCmdID_DocumentClose && HasFloatingWindowToClose()) {
        CCommands::SetupCommandInfo(commandID, info, false);
        info.setActive(true);
        ApplySilence(info);
        return;
    }
    if (juce::ApplicationCommandTarget* target = ActiveDocumentTarget())
        target->getCommandInfo(commandID, info);
    else
        CAppCommandTarget::getCommandInfo(commandID, info);
}

bool CFloatingCommandTarget::perform(InvocationInfo const& info)
{
    // Silence is tested first, so that && leaves the window open while commands are silent.
    if (info.commandID == kQVCmdID_DocumentClose && HasFloatingWindowToClose())
        return !AreCommandsSilent() && CloseFloatingWindow();
    if (juce::ApplicationCommandTarget* target = ActiveDocumentTarget())
        return target->perform(info);
    return CAppCommandTarget::perform(info);
}

juce::ApplicationCommandTarget* CFloatingCommandTarget::ActiveDocumentTarget()
{
    if (CApplication::sShared == nullptr)
        return nullptr;
    // The cast gives null both for no window and for a window that is no target; the callers then
    // use the application rules.
    return dynamic_cast<juce::ApplicationCommandTarget*>(CApplication::sShared->GetActiveDocWindow());
}
