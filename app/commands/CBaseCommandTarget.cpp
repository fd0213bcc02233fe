/*
 * Ties a target to the application's command manager and to its parent target, and gives derived
 * targets the silence test.
 */
#include "app/commands/CBaseCommandTarget.h"

#include "app/shell/CApplication.h"

void CBaseCommandTarget::FinishSetupCommandTarget()
{
    juce::ApplicationCommandManager* manager = CApplication::GetCommandManagerIfReady();
    if (manager == nullptr)
        return;
    // Calls getAllCommands and getCommandInfo back, so the object must be fully built and the
    // CCommands table filled.
    manager->registerAllCommandsForTarget(this);
    if (auto* component = dynamic_cast<juce::Component*>(this))
        component->addKeyListener(manager->getKeyMappings());
}

juce::ApplicationCommandTarget* CBaseCommandTarget::getNextCommandTarget() { return findFirstTargetParentComponent(); }

bool CBaseCommandTarget::AreCommandsSilent()
{
    return CApplication::sShared != nullptr && CApplication::sShared->IsCommandManagerSilent();
}

// Can only switch off, so it belongs after the last setActive.
void CBaseCommandTarget::ApplySilence(juce::ApplicationCommandInfo& info)
{
    if (AreCommandsSilent())
        info.setActive(false);
}
