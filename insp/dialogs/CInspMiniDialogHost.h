#pragma once

// CInspMiniDialogHost: what a mini dialog of a track-part command needs of
// the block that opens it: the time selection it works on, the document's
// history position, whether its command would refuse a result, and the
// gateway that runs its command and the undo.
//
// CInspMiniDialogSlot: a panel that takes the block's page while open.
//
// Message thread only.

#include "foundation/system/AKTimeIntv.h"
#include "foundation/values/AKDictionary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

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
    // The end of the longest of the tracks the command acts on (0 without).
    virtual double GetTracksEnd() const = 0;
    // Why the command would refuse the result of those options on the
    // tracks, as a person reads it (the command's own rule); "" when it
    // would run.
    virtual std::string WhyCommandRefuses(int commandID, AKDictionary const& options) const = 0;
    // Runs the command on the tracks: its status, and when it is refused
    // the reason the command handler gave, as a person reads it.
    virtual int ExecuteCommand(int commandID, AKDictionary const& options, std::string* refusal) = 0;
    virtual void ExecuteCommandUndo() = 0;
    virtual void CloseMiniDialog() = 0;
    // The open dialog's note (GetApplyNote) changed.
    virtual void UpdateMiniDialogNotice() = 0;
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
    // Why Apply is off, as a person reads it ("" when it is not, or when
    // nothing needs saying: a transform that would change nothing).
    std::string const& GetApplyNote() const { return mApplyNote; }

protected:
    std::string mApplyNote;
};
