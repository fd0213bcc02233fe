#pragma once

// CFloatingCommandTarget: a target for windows that float above the document
// windows (the plug-in windows, the utility windows): it lists every command
// and hands each question and each command to the active document window's
// target, or answers with the application commands' rules when no document
// window is active, so that the application's and the document's keys work
// from such a window as from the document's own. Close is the floating
// window's own when it closes itself (CloseFloatingWindow): Command-W hides
// the window in front, never the document behind it. Main thread only.

#include "app/commands/CAppCommandTarget.h"

class CFloatingCommandTarget : public CAppCommandTarget
{
public:
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;

protected:
    // Closes (or hides) the floating window; false when it has none to
    // close, and Close then goes to the document.
    virtual bool CloseFloatingWindow() { return false; }
    // Whether CloseFloatingWindow closes a window.
    virtual bool HasFloatingWindowToClose() const { return false; }

private:
    // The active document window's target, or null.
    static juce::ApplicationCommandTarget* ActiveDocumentTarget();
};
