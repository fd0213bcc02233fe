/*
 * Offers commands on a dragged tree object as a row of icons and runs the one the object is
 * dropped on. Creation computes the command list, loads one icon per command and places the row;
 * after that the slot index ties commands, icons, hover and tip together. Two inputs drive the
 * state: drag messages switch between shown and hovered, and the per-frame evaluation starts the
 * fade once the drag ends or goes far away. The fade's animation messages then lead to the
 * finished state, which the owner polls before deleting the panel.
 */
#include "docview/drawers/CFloatPanelPopupCmd.h"

#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectCursor.h"
#include "engine/objects/QVObjectSequence.h"
#include "foundation/values/AKValueTyped.h"
#include "graphics/gl/AGLContext.h"
#include "tree/nodes/AKNode.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tree/selection/AKTreeSel.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/controls/LControlResources.h"
#include "widgets/dragdrop/LRendPisterDragger.h"
#include "widgets/renderer/LRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Above and below the point where the drag began.
constexpr double kAbovePoint = 34.0;
constexpr double kShowDelay = 0.05;
constexpr double kFadeDuration = 0.2;
constexpr double kRoundness = 0.3;

// The same sequence object can be dragged as a sequence or as a cluster, so the class alone does
// not decide and the type word must match too. The object must not be null.
bool IsSequenceDraggedAs(QVObjectPoolable const* object, AKString const& type, char const* word)
{
    return object->IsKindOfT<QVObjectSequence>() && type == AKString(word);
}

AKTree* TreeOf(CRenderer const* renderer)
{
    return renderer != nullptr && renderer->GetDocument() != nullptr ? renderer->GetDocument()->GetTree() : nullptr;
}

}  // namespace

// --- Commands ---

std::vector<QVCommandInfo const*> CFloatPanelPopupCmd::ComputeCommandList(QVObjectPoolable const* object,
                                                                          AKString const& type)
{
    std::vector<QVCommandInfo const*> commands;
    if (object == nullptr)
        return commands;
    bool const asSequence = IsSequenceDraggedAs(object, type, kLDragSourceTypeObjectSequence);
    bool const asCluster = IsSequenceDraggedAs(object, type, kLDragSourceTypeObjectCluster);
    auto add = [&commands](int id) { commands.push_back(QVCommands::GetByID(id)); };
    add(kQVCmdID_EditDelete);
    add(kQVCmdID_EditCut);
    add(kQVCmdID_EditCopy);
    // Paste appears only when the pasteboard's content can be linked as last child of this
    // object's node, so the row's width can differ between two drags of the same object.
    if (AKTreePasteboard::sShared.CanLink(object->GetNodeOwner(), kAKLinkModeLastChildren))
        add(kQVCmdID_EditPaste);
    add(kQVCmdID_EditDuplicate);
    if (object->IsKindOfT<QVObjectCursor>())
        add(kQVCmdID_CursorAddNewAtomic);
    // A sequence dragged as "Cluster" gets the new-cursor command but neither bounce nor fit,
    // which are reserved for the "Sequence" drag.
    if (asSequence || asCluster)
        add(kQVCmdID_SequenceAddNewCursor);
    if (asSequence) {
        add(kQVCmdID_SequenceBounce);
        add(kQVCmdID_ViewSequenceToFit);
    }
    return commands;
}

void CFloatPanelPopupCmd::BuildCommandParam(int commandID, CRenderer* renderer, QVObjectPoolable* object,
                                            AKString const& type, QVGandlerParam* param)
{
    param->Reset(renderer != nullptr ? renderer->GetDocument() : nullptr);
    AKTreeActionParam& action = param->GetTreeActionParam();
    if (commandID == kQVCmdID_EditPaste || commandID == kQVCmdID_SequenceAddNewCursor ||
        commandID == kQVCmdID_CursorAddNewAtomic) {
        // These commands put something inside the dragged object, so it is passed as the target
        // and not as the thing acted on.
        action.WithTargetObject(object, kAKLinkModeLastChildren);
    } else if (commandID == kQVCmdID_SequenceBounce && object->IsKindOfT<QVObjectSequence>()) {
        auto* const sequence = static_cast<QVObjectSequence*>(object);
        AKTreeSel selection(TreeOf(renderer));
        selection.InitWithObject(sequence);
        double const span = sequence->GetUserSpan();
        double const time = sequence->GetUserTime();
        // The user time is the middle of the selection, not its start: time 10 with span 4 gives
        // the interval 8 to 12. A span of zero or less means there is no selection and takes the
        // full interval.
        selection.SetTimeSel(span > 0.0 ? AKTimeIntv{time - span / 2.0, time + span / 2.0} : sequence->GetFLFullIntv());
        action.WithTreeSel(selection);
        param->WithOptionAsAKFilePath("ExportPath", AKFilePath(AKString("#AUTO#")));
    } else if (IsSequenceDraggedAs(object, type, kLDragSourceTypeObjectCluster)) {
        // The commands left here, such as delete, cut or copy, must act on the players inside and
        // leave the sequence that holds them in place.
        ATObjectArray<AKObject> players;
        for (QVObjectPlayable* player : static_cast<QVObjectSequence*>(object)->GetFLSubPlayers())
            players.Push(player);
        action.WithTreeObjects(players);
    } else {
        action.WithTreeObject(object);
    }
}

bool CFloatPanelPopupCmd::ExecuteCommand(int commandID, CRenderer* renderer, QVObjectPoolable* object,
                                         AKString const& type)
{
    // The object can be null here, because a drop looks it up again and it may have gone from the
    // tree since the drag began.
    if (commandID == 0 || renderer == nullptr || object == nullptr)
        return false;
    // Fit is a matter of this view, so it goes straight to the renderer and skips the command
    // handler.
    if (IsSequenceDraggedAs(object, type, kLDragSourceTypeObjectSequence) && commandID == kQVCmdID_ViewSequenceToFit)
        return renderer->DoMasterModeExclusiveWithSequence(static_cast<QVObjectSequence*>(object));
    QVGandlerParam param(renderer->GetDocument());
    BuildCommandParam(commandID, renderer, object, type, &param);
    // The handler answers 0 for success, hence the comparison.
    return QVGandler::sShared.DoCommand(commandID, param, QVGandlerDoor::kSelectionWithDialogs) == 0;
}

// --- Creation and place ---

AGRect CFloatPanelPopupCmd::ComputePlace(AGPoint const& p, double width, AGSize const& view)
{
    // The y axis points up: the row starts 34 above the point. With five commands it is 332 wide,
    // so a point at (100, 200) gives x from -66 to 266 and y from 234 to 302.
    AGRect r{p.x - width / 2.0, p.y + kAbovePoint, p.x + width / 2.0, p.y + kAbovePoint + kCPopupHeight};
    double const m = kCPopupMargin;
    // A view of 32 units or less in either direction has no room between its margins, so the row
    // stays where the point puts it. Writing the test as a negation makes NaN sizes end here as
    // well.
    if (!(view.width - m > m && view.height - m > m))
        return r;
    // The shift keeps the width. A left edge at -66 moves by 82 to reach 16. The left side is
    // tested first, so a row wider than the view keeps its left margin and runs over on the right.
    double dx = 0.0;
    if (r.x1 < m)
        dx = m - r.x1;
    else if (r.x2 > view.width - m)
        dx = view.width - m - r.x2;
    double dy = 0.0;
    // Too high a row flips to the other side of the point. In a view 600 high, a point at y 560
    // gives 594 to 662, past the limit of 584; the shift of -136 moves it to 458 to 526, whose top
    // is 34 below the point.
    if (r.y1 < m)
        dy = m - r.y1;
    else if (r.y2 > view.height - m)
        dy = -2.0 * kAbovePoint - kCPopupHeight;  // below the point instead
    return AGRect{r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy};
}

CFloatPanelPopupCmd* CFloatPanelPopupCmd::CreateAndShow(LPanel* parent, QVObjectPoolable* object, AKString const& type,
                                                        AGPoint const& windowPoint)
{
    if (object == nullptr || parent == nullptr)
        return nullptr;
    // The cast gives null when the parent's renderer is not a document renderer. The row still
    // shows then, but ExecuteCommand refuses to run anything.
    auto* const popup = new CFloatPanelPopupCmd(parent, dynamic_cast<CRenderer*>(parent->GetRenderer()), object, type);
    AGSize view{0.0, 0.0};
    if (LRenderer const* renderer = parent->GetRenderer()) {
        AGRect const& b = renderer->GetRendererBounds();
        double const scale = renderer->GetMainScaleFactor();
        // Dividing by the main scale brings the renderer's bounds into the units in which margin
        // and height are given.
        view = AGSize{(b.x2 - b.x1) / scale, (b.y2 - b.y1) / scale};
    }
    AGPoint const p = parent->ConvertCoordinatesFromWindow(windowPoint);
    popup->SetBounds(ComputePlace(p, popup->GetPanelExpectedSize().width, view));
    popup->StartAnimationShowHide(true);
    return popup;
}

// Keeps the node ID and not the object pointer, so an object deleted during the drag leaves
// nothing dangling. The command list is computed in the initializers because LoadIcons in the body
// sizes the icons by it.
CFloatPanelPopupCmd::CFloatPanelPopupCmd(LPanel* parent, CRenderer* renderer, QVObjectPoolable* object,
                                         AKString const& type)
    : LPanel(parent, kLPanelOptionDrawPost), LAnimated(parent->GetRenderer()), fRenderer(renderer),
      fObjectID(object->GetNodeOwner() != nullptr ? object->GetNodeOwner()->GetID() : kAKNullNodeID), fType(type),
      fCommands(ComputeCommandList(object, type))
{
    fTip.SetFont(AKString("Lucida Grande"), 24.0);
    fTip.SetTextColor(AGColor(0xffffffffu));
    fTip.SetBackgroundColor(kCPopupShadowColor);
    LoadIcons();
}

CFloatPanelPopupCmd::~CFloatPanelPopupCmd() = default;

AGSize CFloatPanelPopupCmd::GetPanelExpectedSize() const
{
    return AGSize{kCPopupSlotWidth * static_cast<double>(fCommands.size()) + 2.0 * kCPopupMargin, kCPopupHeight};
}

void CFloatPanelPopupCmd::LoadIcons()
{
    // Icons and commands share one index, so both vectors must keep the same length and order.
    fIcons.assign(fCommands.size(), AGLPicture());
    for (size_t i = 0; i < fCommands.size(); ++i)
        LControlLoadPicture(*this, fCommands[i]->GetIconFileName(), &fIcons[i]);
}

int CFloatPanelPopupCmd::SlotAt(double x) const
{
    // Slot 0 covers x from 16 up to but not including 76. For x = 100 the quotient is 1.4, which
    // gives slot 1. The negated test below also sends NaN to "no slot" before the conversion to
    // int.
    double const s = (x - kCPopupMargin) / kCPopupSlotWidth;
    if (!(s >= 0.0) || s >= static_cast<double>(fCommands.size()))
        return -1;
    return static_cast<int>(std::floor(s));
}

AGRect CFloatPanelPopupCmd::IconRect(int slot, bool hovered) const
{
    double const x = kCPopupSlotWidth * slot;
    // Both sizes share the slot's centre, 46 + 60 * slot across and 34 up: a hovered icon grows
    // from 40 to 48 units without moving.
    return hovered ? AGRect{22.0 + x, 10.0, 70.0 + x, 58.0} : AGRect{26.0 + x, 14.0, 66.0 + x, 54.0};
}

// --- Life ---

void CFloatPanelPopupCmd::StartAnimationShowHide(bool show)
{
    if (show) {
        // Set before the animation starts, so the row is not seen at full opacity during the show
        // delay.
        SetOpacity(0.0);
        StartAnimation(new LAnimationShowHide(this, true, 0.0, kShowDelay, kFadeDuration), true);
        return;
    }
    // Set first, because from here on the drop handler refuses drags and EvaluateState does not
    // start a second fade.
    fState = kCPopupStateHiding;
    // After a drop on an icon the hovered slot is still set, so its label is kept as an image for
    // the fade. After the drag has left the row the slot is -1 and nothing is kept.
    if (fHovered >= 0 && !fTip.GetLabel().IsEmpty()) {
        fDetachedSize = AGSize{fTip.GetWidth(), fTip.GetHeight()};
        fDetached.reset(fTip.DetachCurrentImage());
    }
    fHilite.Stop();
    // Without a running animation no message would arrive to end the fade, so the state goes to
    // finished at once and the owner can delete the row.
    if (!StartAnimation(new LAnimationShowHide(this, false, GetOpacity(), 0.0, kFadeDuration), true))
        fState = kCPopupStateFinished;
}

void CFloatPanelPopupCmd::EvaluateState(LRendPisterDragger const& dragger)
{
    // A hovering drag keeps the row open whatever its distance, and a row already fading must not
    // start again.
    if (fState != kCPopupStateShown)
        return;
    if (!dragger.IsActive() || dragger.IsEnded()) {
        StartAnimationShowHide(false);
        return;
    }
    AGPoint const at = dragger.GetPosition();
    // A resting pointer needs no new distance test.
    if (at == fLastDragPosition)
        return;
    fLastDragPosition = at;
    LPanel const* const parent = GetParent();
    AGPoint const p = parent != nullptr ? parent->ConvertCoordinatesFromWindow(at) : at;
    AGRect const& b = GetBounds();
    double const toLowerLeft = std::hypot(p.x - b.x1, p.y - b.y1);
    double const toUpperRight = std::hypot(p.x - b.x2, p.y - b.y2);
    // Both corners must be far. A drag 250 to the left of the lower left corner keeps a 332 wide
    // row open, although the upper right corner is over 580 away; at 310 to the left the row
    // fades.
    if (toLowerLeft > kCPopupLeaveDistance && toUpperRight > kCPopupLeaveDistance)
        StartAnimationShowHide(false);
}

void CFloatPanelPopupCmd::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code == kLAnimationShowMessage) {
        SetOpacity(message->x);
    } else if (message->code == kLAnimationHideMessage) {
        SetOpacity(message->x);
        // Kept apart from the panel's opacity because the detached label is scaled and faded by
        // it.
        fHideRamp = message->x;
        if (animation->IsDead())
            fState = kCPopupStateFinished;
    } else if (!fHilite.Animate(animation, message)) {
        // The message belonged neither to the fade nor to the highlight, so there is nothing to
        // redraw.
        return;
    }
    SetShouldRefresh();
}

// --- Drops ---

bool CFloatPanelPopupCmd::DoDragCatchSelf(AKString const& type) const { return LDragSourceIsTypeOfTreeObject(type); }

// Accepts the drag of the object the row was made for and no other. True is returned solely for a
// drop whose command ran without error; the other modes update the hover and return false.
bool CFloatPanelPopupCmd::ListenToDragSource(LPanel*, LDragMode mode, bool, AGPoint const& point,
                                             LDragSource const& drag, AKString& hint)
{
    if (!DoDragCatchSelf(drag.GetType()) || LDragSourceExtractParameterNodeID(drag) != fObjectID ||
        fState == kCPopupStateHiding || fState == kCPopupStateFinished)
        return false;
    bool ran = false;
    switch (mode) {
    case kLDragEnter:
        fState = kCPopupStateHovered;
        fHovered = SlotAt(point.x);
        ShowTipOfSlot();
        fHilite.Start();
        break;
    case kLDragOver:
        // The label is set again only when the slot changes, not on each move inside one icon.
        if (SlotAt(point.x) != fHovered) {
            fHovered = SlotAt(point.x);
            ShowTipOfSlot();
        }
        break;
    case kLDragLeave:
        // Back to shown, so EvaluateState watches the drag's distance again.
        fState = kCPopupStateShown;
        fHovered = -1;
        fHilite.Stop();
        break;
    case kLDragDrop:
        if (fHovered >= 0) {
            // The object is looked up again from the drag's ID, as the tree may have changed since
            // the row opened.
            QVObjectPoolable* const object = LDragSourceExtractParameterObject(drag, TreeOf(fRenderer));
            ran = ExecuteCommand(fCommands[static_cast<size_t>(fHovered)]->GetCommandID(), fRenderer, object,
                                 drag.GetType());
        }
        // The hovered slot is left set on purpose of the next fade: once the drag reports its end,
        // EvaluateState starts hiding and the chosen label is taken from that slot.
        fState = kCPopupStateShown;
        fHilite.Stop();
        break;
    default:
        break;
    }
    if (fHovered >= 0 && mode != kLDragLeave)
        hint = fCommands[static_cast<size_t>(fHovered)]->GetPopupTip();
    SetShouldRefresh();
    return ran;
}

// --- Drawing ---

void CFloatPanelPopupCmd::ShowTipOfSlot()
{
    fTip.SetLabel(fHovered >= 0 ? fCommands[static_cast<size_t>(fHovered)]->GetPopupTip() : AKString());
}

void CFloatPanelPopupCmd::ResizePanelSelf() { SetShouldRefresh(); }

void CFloatPanelPopupCmd::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const b = GetLocalBounds();
    AGLContext c(context);
    c.pen = kAGNullPen;
    c.brush.SetStyleSolid(kCPopupShadowColor);
    c.DrawRoundedRect(AGRect{b.x1 - 4.0, b.y1 - 4.0, b.x2 + 4.0, b.y2 + 4.0}, kRoundness);
    c.brush.SetStyleSolid(kCPopupBackColor);
    c.DrawRoundedRect(b, kRoundness);
    for (size_t i = 0; i < fIcons.size(); ++i) {
        bool const hovered = static_cast<int>(i) == fHovered;
        AGLContext icon(context);
        // Icons outside the pointer stay a little dimmer, at 0.9 times the panel's opacity.
        icon.opacity = context.opacity * (hovered ? 1.0 : std::clamp(0.9 * GetOpacity(), 0.0, 1.0));
        icon.DrawPicture(fIcons[i], IconRect(static_cast<int>(i), hovered), true, kAGImageQualityMedium);
    }
}

void CFloatPanelPopupCmd::DrawPanelPostSelf(AGLContext const& context) const
{
    // Above the hovered slot, over the popup's top edge.
    double const x = kCPopupSlotWidth * fHovered + 46.0;
    if (fState == kCPopupStateHiding && fDetached != nullptr) {
        // The chosen label grows to twice its size as it fades.
        double const f = std::clamp(fHideRamp, 0.0, 1.0);
        // The growth is tied to the fade: at f = 1 the factor is 1, at 0.5 it is about 1.22, and
        // at 0 it is 2.
        double const g = std::pow(2.0 - f, 1.0 - f);
        // This centre puts the lower edge of an unscaled label at 72 whatever its height, 4 above
        // the row's top at 68: a label 30 high is centred at 87.
        double const y = (kCPopupHeight + fDetachedSize.height) / 2.0 + 38.0;
        double const w = fDetachedSize.width * g / 2.0;
        double const h = fDetachedSize.height * g / 2.0;
        AGLContext faded(context);
        faded.opacity = context.opacity * f;
        faded.DrawImage(*fDetached, AGRect{x - w, y - h, x + w, y + h}, false, kAGImageQualityMedium);
    } else if (fHilite.IsRunning() && fHovered >= 0) {
        AGLContext tip(context);
        tip.opacity = context.opacity * fHilite.CurrentOpacity();
        fTip.Draw(tip, AGPoint{x, (kCPopupHeight + fTip.GetHeight()) / 2.0 + 38.0}, kAGImageQualityMedium);
    }
    if (fState == kCPopupStateHovered && fHilite.IsRunning())
        fHilite.Draw(context, GetLocalBounds());
}
