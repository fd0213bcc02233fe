#pragma once

// CViewCommandTarget: the commands of a document view, on the view's current
// selection: undo and redo with the name of the action in their labels, the
// edit, sequence, player and track-part commands as the engine's command
// handler allows them, the document-wide resets, and the track display
// toggles, which the view itself enables. Main thread only.

#include "app/commands/CBaseCommandTarget.h"

class AKTreeSel;
class QVGandlerParam;

class CViewCommandTarget : public CBaseCommandTarget
{
public:
    // The 30 IDs of the view set.
    static juce::Array<juce::CommandID> const& GetViewCommandIDs();

    // The command parameter of the view's current selection, and that
    // selection.
    virtual QVGandlerParam const& GetCurrentGandlerParamForCommandTarget() const = 0;
    virtual AKTreeSel const& GetCurrentTreeSelForCommandTarget() const = 0;

    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(InvocationInfo const& info) override;
};
