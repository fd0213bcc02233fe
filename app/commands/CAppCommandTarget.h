#pragma once

// CAppCommandTarget: the application commands (21 IDs), which work in every
// window: new and open, preferences, sounds, the utility windows, the
// console, scripts, help pages and quitting. They act on no document: the
// engine's commands get a fresh parameter (the active document), the others
// are the application's own operations. Main thread only.

#include "app/commands/CBaseCommandTarget.h"

class CAppCommandTarget : public CBaseCommandTarget
{
public:
    // The application set, in menu-independent order.
    static juce::Array<juce::CommandID> const& GetApplicationCommandIDs();

    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;

protected:
    // The enabling rules and actions of the application commands, shared by
    // the targets that extend the set.
    static void GetAppCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info);
    static bool PerformAppCommand(juce::CommandID commandID);
};
