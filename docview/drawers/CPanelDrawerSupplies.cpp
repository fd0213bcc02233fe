/*
 * Builds a strip of controls and ties it to the renderer and its document. The constructor finds
 * the audio source and recorder, hands them to the child panels and becomes the buttons' delegate.
 * Clicks reach ListenToNotifier and turn into requests to the dialog commands, the renderer or the
 * drawer, while the lock's look comes back separately through ListenToRenderer. The width follows
 * the meters, and the positions in ResizePanelSelf have to agree with the width constants.
 */
#include "docview/drawers/CPanelDrawerSupplies.h"

#include "docview/host/CViewCommands.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/supplies/CPanelLevelMeters.h"
#include "docview/supplies/CPanelMiniViewer.h"
#include "docview/supplies/CPanelRecorder.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "widgets/layout/LAutoResizer.h"
#include "widgets/renderer/LRendConstraints.h"

namespace {

constexpr AGRect kReference{0.0, 0.0, 600.0, 174.0};
constexpr unsigned int kFlagsBottomLeft = kLAutoResizeLeft | kLAutoResizeBottom;  // 9

// Everything left of the meters, and the gap before them.
constexpr double kWidthWithoutMeters = 523.0;
// The meters start at 522 and 9 is left around them, so 522 + 9 = 531. Without them the recorder
// ends at 234 + 280 = 514, and 514 + 9 = 523. Moving a child in ResizePanelSelf means changing
// both constants.
constexpr double kWidthBeforeMeters = 531.0;

}  // namespace

CPanelDrawerSupplies::CPanelDrawerSupplies(LDrawerForLayer* drawer, CLayerSlates* slates)
    : LPanel(drawer, 0), fDrawer(drawer), fRenderer(dynamic_cast<CRenderer*>(drawer->GetRenderer()))
{
    SetTooltipID(kCSuppliesDrawerTooltipID);
    QVDocument* const document = fRenderer != nullptr ? fRenderer->GetDocument() : nullptr;
    // Null when there is no document or the source is of another class; the children are still
    // created and receive the null.
    auto* const source = document != nullptr ? dynamic_cast<QVAudioSource*>(document->GetAudioSource()) : nullptr;
    QVAudioRecorder* const recorder = document != nullptr ? document->GetAudioRecorder() : nullptr;

    fPreferences = new LButtonPush(this, AKString("DrawerSuppButPrefs"));
    fPreferences->SetTooltipID(97);
    fLock = new LButtonToggle(this, AKString("DrawerSuppButLock"));
    fLock->SetButtonText(AKString("Lock"));
    // The renderer's master mode sets its state, not the click.
    fLock->SetOption(kLButtonOptionKeepState, true);
    fLock->SetTooltipID(98);
    fClose = new LButtonPush(this, AKString("DrawerSuppButClose"));
    fClose->SetTooltipID(99);
    fMiniViewer = new CPanelMiniViewer(this, slates, AKString());
    fMiniViewer->SetTooltipID(100);
    fRecorder = new CPanelRecorder(this, source, recorder);
    fMeters = new CPanelLevelMeters(this, source, AKString());
    fMeters->SetTooltipID(101);
    for (LButton* button :
         {static_cast<LButton*>(fPreferences), static_cast<LButton*>(fLock), static_cast<LButton*>(fClose)})
        button->SetDelegate(this);
    // The mode may already be on when the drawer is built, so it is read once here instead of
    // waiting for a message.
    UpdateLockButton();
}

AGSize CPanelDrawerSupplies::ExpectedSizeForMeters(AGSize const& meters)
{
    // Meters 60 wide give 531 + 60 = 591; a width of zero drops the gap as well and gives 523.
    double const width = meters.width > 0.0 ? kWidthBeforeMeters + meters.width : kWidthWithoutMeters;
    return AGSize{width, meters.height};
}

AGSize CPanelDrawerSupplies::GetPanelContentExpectedSize() const
{
    return ExpectedSizeForMeters(fMeters->GetPanelContentExpectedSize());
}

void CPanelDrawerSupplies::ResizePanelSelf()
{
    LAutoResizer const resizer(kReference, GetLocalBounds(), 0);
    resizer.SetBounds(fPreferences, 8, 108, 56, 56, kFlagsBottomLeft);
    resizer.SetBounds(fLock, 8, 44, 56, 56, kFlagsBottomLeft);
    resizer.SetBounds(fClose, 8, 8, 56, 28, kFlagsBottomLeft);
    resizer.SetBounds(fMiniViewer, 72, 10, 154, 154, kFlagsBottomLeft);
    resizer.SetBounds(fRecorder, 234, 10, 280, 154, kFlagsBottomLeft);
    // Takes the same width that ExpectedSizeForMeters adds, so the strip and its meters stay in
    // step.
    resizer.SetBounds(fMeters, 522, 10, fMeters->GetPanelContentExpectedSize().width, 154, kFlagsBottomLeft);
}

void CPanelDrawerSupplies::UpdateLockButton()
{
    // Without a renderer of the expected class the toggle shows unlocked.
    bool const locked = fRenderer != nullptr && fRenderer->GetMasterMode() > 0;
    if (fLock->SetState(locked ? 1 : 0))
        fLock->SetShouldRefresh();
}

void CPanelDrawerSupplies::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    unsigned int const code = message->code;
    if (from == fPreferences) {
        // Opens a dialog: a double click only.
        if (code == kLButtonMsgDoubleTap)
            CViewCommands(nullptr).ShowStandardDialog(kQVGandlerDialogAudioMidiSetup);
    } else if (from == fLock) {
        // Only asks for the mode; the toggle follows when the renderer's message leads to
        // UpdateLockButton.
        if (code == kLButtonMsgRelease && fRenderer != nullptr)
            fRenderer->SetMasterModeLocked(2);
    } else if (from == fClose) {
        if (code == kLButtonMsgRelease)
            fDrawer->DoAnimatedDrawerClose();
    }
}

void CPanelDrawerSupplies::ListenToRenderer(LMessage const* message)
{
    switch (message->code) {
    case kLRendMasterExclusiveBegan:
    case kLRendMasterExclusiveEnded:
    case kLRendMasterLockBegan:
    case kLRendMasterLockEnded:
        // The mode is read again rather than deduced from the code, since one kind of hold may end
        // while the mode is still above 0.
        UpdateLockButton();
        break;
    default:
        break;
    }
}
