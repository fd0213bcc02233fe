/*
 * Builds the commands drawer's buttons and keeps their visibility and enabled state in step with
 * the selection. The table kCommands drives creation, placement and updating alike, so those three
 * loops agree on which buttons exist. Presses come back through ListenToNotifier, which handles
 * reveal, close and panic itself and hands a command button's ID to RunCommand. The state is
 * refreshed by the drawer's opening message and by the watcher; both record fSelectorStamp, so a
 * selection change already shown is not worked out again.
 */
#include "docview/drawers/CPanelDrawerCommands.h"

#include "control/handler/QVGandler.h"
#include "docview/host/CViewCommands.h"
#include "docview/host/CRenderer.h"
#include "engine/handler/QVTreeHandler.h"
#include "foundation/values/AKStamps.h"
#include "widgets/layout/LAutoResizer.h"

namespace {

constexpr AGRect kReference{0.0, 0.0, 240.0, 800.0};
constexpr unsigned int kFlagsTopRight = kLAutoResizeTop | kLAutoResizeRight;
constexpr unsigned int kFlagsStretchTop = kLAutoResizeLeft | kLAutoResizeTop | kLAutoResizeRight;
constexpr unsigned int kFlagsButtons = kLAutoResizeTop | kLAutoResizeHCenter;

enum class Group { Always, Objects, TrackParts };

// The y is measured up from the bottom of the 240 × 800 reference, and rows within a block are 36
// apart: Cut at 456, Copy at 420. It decides the place whatever the order of the table:
// SequenceGroup, at 256, sits above CursorGroup, at 220, though it is created later. Objects and
// TrackParts may reuse a height because one mode never shows both.
struct CommandPlace {
    int id;
    double y;
    Group group;
};

// In creation order; the two groups share their places.
constexpr CommandPlace kCommands[] = {
    {kQVCmdID_EditSelectAll, 640, Group::Always},
    {kQVCmdID_EditSelectNone, 604, Group::Always},
    {kQVCmdID_EditUndo, 548, Group::Always},
    {kQVCmdID_EditRedo, 512, Group::Always},
    {kQVCmdID_EditCut, 456, Group::Always},
    {kQVCmdID_EditCopy, 420, Group::Always},
    {kQVCmdID_EditPaste, 384, Group::Always},
    {kQVCmdID_EditDuplicate, 348, Group::Always},
    {kQVCmdID_EditDelete, 312, Group::Always},
    {kQVCmdID_CursorGroup, 220, Group::Objects},
    {kQVCmdID_CursorAttach, 184, Group::Objects},
    {kQVCmdID_CursorDetach, 148, Group::Objects},
    {kQVCmdID_SequenceGroup, 256, Group::Objects},
    {kQVCmdID_TrackPartExtract, 256, Group::TrackParts},
    {kQVCmdID_TrackPartCrop, 220, Group::TrackParts},
    {kQVCmdID_TrackPartErase, 184, Group::TrackParts},
    {kQVCmdID_TrackPartReverse, 148, Group::TrackParts},
    {kQVCmdID_TrackPartZxperMingle, 112, Group::TrackParts},
};

// These two skip the command handler: they are enabled whatever it would answer, and RunCommand
// sends them to the renderer.
bool IsSelectionCommand(int id) { return id == kQVCmdID_EditSelectAll || id == kQVCmdID_EditSelectNone; }

}  // namespace

// fSelector is initialised from fRenderer, so fRenderer must stay declared before it in the class.
// Both are null when the drawer's renderer is not a CRenderer, which the other methods test for.
CPanelDrawerCommands::CPanelDrawerCommands(LDrawerForLayer* drawer)
    : LPanel(drawer, 0), LWatcher(0.0), fDrawer(drawer), fRenderer(dynamic_cast<CRenderer*>(drawer->GetRenderer())),
      fSelector(fRenderer != nullptr ? &fRenderer->GetTreeSelector() : nullptr), fSelectorStamp(kAKNullStampSync)
{
    SetTooltipID(kCCommandsDrawerTooltipID);
    fDrawer->SetDelegate(this);
    fReveal = new LButtonPush(this, AKString("DrawerCmdsButReveal"));
    fReveal->SetTooltipID(93);
    fClose = new LButtonPush(this, AKString("DrawerCmdsButClose"));
    fClose->SetTooltipID(94);
    fPanic = new LButtonPush(this, AKString("LayerButCmdPanic"));
    fPanic->SetTooltipID(95);
    fTitle = new LStaticText(this, AKString("DrawerCmdsSttTitle"));
    for (LButtonPush* button : {fReveal, fClose, fPanic})
        button->SetDelegate(this);
    // The result of GetByID is dereferenced at once, so an ID put in the table must be one that
    // QVCommands knows.
    for (CommandPlace const& place : kCommands)
        fButtons.NewButton(this, this, *QVCommands::GetByID(place.id));
    // Comes last because it writes to the title and walks the buttons, which must exist by then.
    UpdateCommandsState();
}

// The drawer outlives this panel only while the panel tree is taken down.
CPanelDrawerCommands::~CPanelDrawerCommands() { RemoveNotifier(fDrawer); }

void CPanelDrawerCommands::ResizePanelSelf()
{
    LAutoResizer const resizer(kReference, GetLocalBounds(), 0);
    resizer.SetBounds(fReveal, 44, 736, 56, 56, kFlagsTopRight);
    resizer.SetBounds(fClose, 110, 736, 56, 56, kFlagsTopRight);
    resizer.SetBounds(fPanic, 176, 736, 56, 56, kFlagsTopRight);
    resizer.SetBounds(fTitle, 8, 690, 224, 32, kFlagsStretchTop);
    // The command buttons share x 40 and width 160, which leaves 40 on either side of the 240
    // reference.
    for (CommandPlace const& place : kCommands)
        resizer.SetBounds(fButtons.GetButton(place.id), 40, place.y, 160, 32, kFlagsButtons);
}

// Takes the selection and the handler's parameter once, then sets the title, the mode and the
// buttons in that order, since visibility depends on the mode just chosen.
void CPanelDrawerCommands::UpdateCommandsState()
{
    // A selection without a tree is replaced by an empty one, so the title describes an empty
    // selection and the mode stays as it was.
    bool const withDocument = fSelector != nullptr && fSelector->GetCurrentTreeSel().GetTree() != nullptr;
    AKTreeSel const selection = withDocument ? fSelector->GetCurrentTreeSel() : AKTreeSel();
    QVGandlerParam const param = fSelector != nullptr ? fSelector->GetCurrentParam() : QVGandlerParam();

    fTitle->SetText(QVTreeSel_GetDescription1(selection));
    // The time selection is tested first, so a selection that has one shows the track-part
    // commands even if it is not empty otherwise.
    if (selection.HasTimeSel())
        fMode = kCCommandsModeTrackParts;
    else if (!selection.IsEmpty())
        fMode = kCCommandsModeObjects;

    for (CommandPlace const& place : kCommands) {
        CCommandButton* const button = fButtons.GetButton(place.id);
        if (button == nullptr)
            continue;
        bool const visible = place.group == Group::Always ||
                             (place.group == Group::Objects && fMode == kCCommandsModeObjects) ||
                             (place.group == Group::TrackParts && fMode == kCCommandsModeTrackParts);
        // Worked out for hidden buttons too, so a button's enabled state does not depend on the
        // mode.
        bool const enabled = IsSelectionCommand(place.id) || QVGandler::sShared.CanGenericCommand(place.id, param);
        button->SetVisibleEnabled(visible, enabled);
    }
}

void CPanelDrawerCommands::RunCommand(int commandID)
{
    // Zero stands for no command and is dropped before it can reach the renderer or the handler.
    if (commandID == 0)
        return;
    if (IsSelectionCommand(commandID)) {
        // Select all and deselect act on the view's own selection.
        if (fRenderer != nullptr)
            fRenderer->DoMenuCommand(commandID);
        return;
    }
    QVGandlerParam param = fSelector != nullptr ? fSelector->GetCurrentParam() : QVGandlerParam();
    QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionWithDialogs);
}

void CPanelDrawerCommands::ListenToNotifier(LNotifier* from, LMessage const* message)
{
    if (from == fDrawer) {
        if (message->code == kLDrawerOpens) {
            // Refreshes without comparing stamps, because the watcher ignores changes while the
            // drawer is closed. Recording the stamp afterwards keeps the next watch from repeating
            // the work.
            UpdateCommandsState();
            if (fSelector != nullptr)
                fSelectorStamp = fSelector->GetChangeStamp();
        }
        return;
    }
    if (from == fReveal && message->code == kLButtonMsgRelease) {
        if (fRenderer != nullptr)
            fRenderer->DoAnimatedRevealCurrentSelection();
    } else if (from == fClose && message->code == kLButtonMsgRelease) {
        fDrawer->DoAnimatedDrawerClose();
    } else if (from == fPanic && message->code == kLButtonMsgDoubleTap) {
        // The window's own document, not the active one.
        if (fRenderer != nullptr)
            fRenderer->GetCommands().StopAllPlayers();
    } else if (message->code == kCCommandButtonMsg) {
        // The ID travels as a coordinate, so it is rounded to the nearest integer. The cast cuts
        // toward zero, hence a half added away from zero: 11.9999 becomes 12.4999 and gives 12,
        // and -3 becomes -3.5 and gives -3.
        RunCommand(static_cast<int>(message->x + (message->x < 0 ? -0.5 : 0.5)));
    }
}

void CPanelDrawerCommands::ListenToWatcher(LScheduleEvent const&)
{
    // Leaves before the stamp is read, so a change made while the drawer is closed is not marked
    // as seen.
    if (!fDrawer->IsDrawerOpened() || fSelector == nullptr)
        return;
    unsigned int const stamp = fSelector->GetChangeStamp();
    if (stamp == fSelectorStamp)
        return;
    fSelectorStamp = stamp;
    UpdateCommandsState();
}
