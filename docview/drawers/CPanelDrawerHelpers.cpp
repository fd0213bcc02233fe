#include "docview/drawers/CPanelDrawerHelpers.h"

#include "docview/host/CViewCommands.h"
#include "docview/host/CRenderer.h"
#include "widgets/controls/LStaticPicture.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/layout/LAutoResizer.h"

namespace {

constexpr AGRect kReference{0.0, 0.0, 336.0, 800.0};
constexpr unsigned int kFlagsStretchTop = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight;        // 7
constexpr unsigned int kFlagsTopRight = kLAutoResizeTop | kLAutoResizeRight;                             // 6
constexpr unsigned int kFlagsStretchBottom = kLAutoResizeLeft | kLAutoResizeRight | kLAutoResizeBottom;  // 13

}  // namespace

CPanelDrawerHelpers::CPanelDrawerHelpers(LDrawerForLayer* drawer)
    : LPanel(drawer, 0), fDrawer(drawer), fRenderer(dynamic_cast<CRenderer*>(drawer->GetRenderer()))
{
    SetTooltipID(kCHelpDrawerTooltipID);
    fClose = new LButtonPush(this, AKString("DrawerHelpButClose"));
    fClose->SetTooltipID(85);
    fCommands = new LButtonPush(this, AKString("LayerButDrawerCmdsOpen"));
    fCommands->SetTooltipID(86);
    fPanic = new LButtonPush(this, AKString("LayerButCmdPanic"));
    fPanic->SetTooltipID(87);
    fTitle = new LStaticText(this, AKString("DrawerSttTitle"));
    fTitle->SetText(AKString("Shortcuts"));
    // The shortcuts' picture, the largest of the view, is read and made a
    // texture only as the drawer first opens: every window is made with
    // its help drawer closed.
    fPicture = new LStaticPicture(this, AKString("DrawerHelpImgEmbedHelp"), true);
    fPicture->SetOpacity(kCHelpDrawerPictureOpacity);
    fTooltips = new CCommandButton(this, kQVCmd_ViewShowHideTooltips, false);
    fTooltips->SetTooltipID(88);
    for (LPanel* panel : {static_cast<LPanel*>(fClose), static_cast<LPanel*>(fCommands), static_cast<LPanel*>(fPanic),
                          static_cast<LPanel*>(fTooltips)})
        panel->SetDelegate(this);
}

void CPanelDrawerHelpers::ResizePanelSelf()
{
    LAutoResizer const resizer(kReference, GetLocalBounds(), 0);
    resizer.SetBounds(fTitle, 4, 748, 134, 30, kFlagsStretchTop);
    resizer.SetBounds(fClose, 140, 736, 56, 56, kFlagsTopRight);
    resizer.SetBounds(fCommands, 206, 736, 56, 56, kFlagsTopRight);
    resizer.SetBounds(fPanic, 272, 736, 56, 56, kFlagsTopRight);
    resizer.SetBounds(fTooltips, 78, 30, 180, 32, kFlagsStretchBottom);
    // The picture keeps its distances to the title and to the Tooltips
    // button, so that at any height nothing covers it; it is drawn whole,
    // smaller when the view is lower than the reference.
    resizer.SetBounds(fPicture, 0, 92, 336, 640, kFlagsStretchTop | kLAutoResizeBottom);
}

void CPanelDrawerHelpers::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    unsigned int const code = message->code;
    if (from == fClose) {
        if (code == kLButtonMsgRelease)
            fDrawer->DoAnimatedDrawerClose();
        return;
    }
    if (fRenderer == nullptr)
        return;
    if (from == fCommands) {
        if (code == kLButtonMsgRelease)
            fRenderer->DoMenuCommand(kQVCmdID_ViewShowHideCommands);
    } else if (from == fPanic) {
        // Disruptive: a double click only, on the window's own document.
        if (code == kLButtonMsgDoubleTap)
            fRenderer->GetCommands().StopAllPlayers();
    } else if (from == fTooltips && code == kCCommandButtonMsg) {
        // This button only ever turns them on; the menu toggles.
        fRenderer->SetShowTooltips(1);
        fRenderer->SetDocumentNeedsUpdateMenuBar();
    }
}
