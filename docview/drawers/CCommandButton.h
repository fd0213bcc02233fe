#pragma once

// CCommandButton: a push button bound to one command of the command table.
// It shows the command's button label and tells its delegate 'CBUT' with
// the command ID when it fires: on a click released inside, or on a double
// click for commands that are disruptive or open a dialog.
//
// CCommandButtonArray: one slot per command ID (8193..8300) that refers to
// the buttons made through it; the buttons belong to their parent panel.
//
// Message thread only.

#include "control/commands/QVCommands.h"
#include "widgets/controls/LButton.h"
#include "widgets/panels/LMessage.h"
#include "widgets/panels/LPanel.h"

constexpr unsigned int kCCommandButtonMsg = LFourCC("CBUT");

class CCommandButton : public LPanel, public LDelegate
{
public:
    CCommandButton(LPanel* parent, QVCommandInfo const& command, bool fireOnDoubleClick);

    // The panel's visibility and the inner button's enabled state.
    void SetVisibleEnabled(bool visible, bool enabled);

    int GetCommandID() const { return fCommandID; }
    bool IsFiringOnDoubleClick() const { return fFireOnDoubleClick; }
    LButtonPush* GetButton() const { return fButton; }

    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}

private:
    int fCommandID;
    bool fFireOnDoubleClick;
    LButtonPush* fButton;
};

class CCommandButtonArray
{
public:
    static constexpr unsigned int kSlotCount = kQVCommandCount;

    CCommandButtonArray();

    // A button firing on a click, stored in the command's slot (a command
    // outside the table gets a button but no slot); the listener, when
    // given, becomes its delegate.
    CCommandButton* NewButton(LPanel* parent, LDelegate* listener, QVCommandInfo const& command);
    // Null for an ID without button or outside the table.
    CCommandButton* GetButton(int commandID) const;

private:
    CCommandButton* fSlots[kSlotCount];
};
