#pragma once

// CPanelDrawerHelpers: the content of the control layer's help drawer. It
// shows a picture of the keyboard and mouse shortcuts under a title, with
// three buttons at the top (close the drawer, show or hide the commands
// drawer, stop every player of the window's document on a double click)
// and, at the bottom, a button that turns the tooltips on. It keeps no
// state of its own.
//
// Message thread only.

#include "docview/drawers/CCommandButton.h"
#include "widgets/controls/LButton.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/panels/LPanel.h"

class CRenderer;
class LStaticPicture;
class LStaticText;

constexpr unsigned int kCHelpDrawerTooltipID = 84;
constexpr double kCHelpDrawerPictureOpacity = 0.9;

class CPanelDrawerHelpers : public LPanel, public LDelegate
{
public:
    explicit CPanelDrawerHelpers(LDrawerForLayer* drawer);

    LButtonPush* GetCloseButton() const { return fClose; }
    LButtonPush* GetCommandsButton() const { return fCommands; }
    LButtonPush* GetPanicButton() const { return fPanic; }
    LStaticText* GetTitle() const { return fTitle; }
    LStaticPicture* GetPicture() const { return fPicture; }
    CCommandButton* GetTooltipsButton() const { return fTooltips; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const&) const override {}
    void ListenToNotifier(LNotifier* from, LMessage const* message) override;

private:
    LDrawerForLayer* fDrawer;
    CRenderer* fRenderer;
    LButtonPush* fClose;
    LButtonPush* fCommands;
    LButtonPush* fPanic;
    LStaticText* fTitle;
    LStaticPicture* fPicture;
    CCommandButton* fTooltips;
};
