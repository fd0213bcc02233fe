#pragma once

// CFloatingCommandTarget: a target for windows that float above the document
// windows: it lists every command and hands each question and each command
// to the active document window's target, or answers with the application
// commands' rules when no document window is active. Main thread only.

#include "app/commands/CAppCommandTarget.h"

class CFloatingCommandTarget : public CAppCommandTarget
{
public:
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;

private:
    // The active document window's target, or null.
    static juce::ApplicationCommandTarget* ActiveDocumentTarget();
};
