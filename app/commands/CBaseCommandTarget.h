#pragma once

// CBaseCommandTarget: the base of every command target of the program. The
// targets form the toolkit's command chain: in a document window the focused
// component leads to the document view's target, whose next target is the
// document window's; without a document window the chain ends at the main
// window's application target. Every target starts getCommandInfo with the
// command's toolkit info (CCommands) and ends it inactive while the
// application's commands are silent; perform does nothing then. Main thread
// only.

#include <juce_gui_basics/juce_gui_basics.h>

class CBaseCommandTarget : public juce::ApplicationCommandTarget
{
public:
    CBaseCommandTarget() = default;
    ~CBaseCommandTarget() override = default;

    CBaseCommandTarget(CBaseCommandTarget const&) = delete;
    CBaseCommandTarget& operator=(CBaseCommandTarget const&) = delete;

    // Registers the target's commands with the application's command
    // manager; a target that is also a component then hears the manager's
    // key mappings, so its shortcuts work while it or a child has the focus.
    // Every window or view that is a target calls it at the end of its
    // construction. Nothing without the application's command manager.
    void FinishSetupCommandTarget();

    // The first parent component that is a target.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    void getAllCommands(juce::Array<juce::CommandID>& commands) override = 0;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override = 0;
    bool perform(InvocationInfo const& info) override = 0;

protected:
    // Whether the application silences every command.
    static bool AreCommandsSilent();
    // Makes the info inactive while the commands are silent.
    static void ApplySilence(juce::ApplicationCommandInfo& info);
};
