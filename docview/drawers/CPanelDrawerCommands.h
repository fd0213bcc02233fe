#pragma once

// CPanelDrawerCommands: the content of the control layer's commands drawer.
// It offers the editing commands as buttons, titles itself with a short
// description of the window's selection, enables each button when the
// command handler says its command can run, and shows either the object
// commands (mode 1) or the track-part commands (mode 2) depending on what
// is selected. An empty selection keeps the mode it had. While the drawer
// is closed it does nothing; it refreshes when the drawer opens and on
// every selection change while open.
//
// Message thread only.

#include "docview/drawers/CCommandButton.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LWatcher.h"

class CRenderer;
class CTreeSelector;

constexpr int kCCommandsModeObjects = 1;
constexpr int kCCommandsModeTrackParts = 2;
constexpr unsigned int kCCommandsDrawerTooltipID = 92;

class CPanelDrawerCommands : public LPanel, public LDelegate, public LWatcher
{
public:
    // Becomes the drawer's delegate.
    explicit CPanelDrawerCommands(LDrawerForLayer* drawer);
    ~CPanelDrawerCommands() override;

    // Title, mode, and every button's visibility and enabled state.
    void UpdateCommandsState();

    int GetMode() const { return fMode; }
    CCommandButton* GetCommandButton(int commandID) const { return fButtons.GetButton(commandID); }
    LButtonPush* GetCloseButton() const { return fClose; }
    LButtonPush* GetPanicButton() const { return fPanic; }
    LStaticText* GetTitle() const { return fTitle; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;
    void ListenToWatcher(LScheduleEvent const& event) override;

private:
    void RunCommand(int commandID);

    LDrawerForLayer* fDrawer;
    CRenderer* fRenderer;
    CTreeSelector* fSelector;
    int fMode = kCCommandsModeObjects;
    unsigned int fSelectorStamp;
    CCommandButtonArray fButtons;
    LButtonPush* fReveal;
    LButtonPush* fClose;
    LButtonPush* fPanic;
    LStaticText* fTitle;
};
