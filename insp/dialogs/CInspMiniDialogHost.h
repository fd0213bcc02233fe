#pragma once

// CInspMiniDialogHost: what a mini dialog of a track-part command needs of
// the block that opens it: the time selection it works on, the document's
// history position, and the gateway that runs its command and the undo.
//
// CInspMiniDialogSlot: a panel that takes the block's page while open.
//
// Message thread only.

#include "foundation/system/AKTimeIntv.h"
#include "foundation/values/AKDictionary.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CInspMiniDialogHost
{
public:
    virtual ~CInspMiniDialogHost() = default;

    // {0, 0} without a time selection.
    virtual AKTimeIntv GetCurrentTimeSel() const = 0;
    // The time selection, else the sequence's full interval.
    virtual AKTimeIntv GetCurrentTimeSelOrFullIntv() const = 0;
    // The insertion time of a paste or silence mode; -1 when undefined.
    virtual double GetCurrentInsertTimeForMode(int mode) const = 0;
    // The number of actions of the document's history that can be undone.
    virtual unsigned int GetCurrentHistoryActionIndex() const = 0;
    // The command ID of the history action at that index; 0 for none.
    virtual int GetHistoryActionCommandID(unsigned int index) const = 0;
    virtual void ExecuteCommand(int commandID, AKDictionary const& options) = 0;
    virtual void ExecuteCommandUndo() = 0;
    virtual void CloseMiniDialog() = 0;
};

class CInspMiniDialogSlot : public juce::Component
{
public:
    virtual int GetCommandID() const = 0;
    // On: becomes visible with fresh values; off: hidden.
    virtual void ActivateMiniDialog(bool on) = 0;
    // Shows the Undo button only while its own command is the latest
    // history entry.
    virtual void UpdateButtonApplyState() = 0;
    virtual void RefreshAllParams() = 0;
};
