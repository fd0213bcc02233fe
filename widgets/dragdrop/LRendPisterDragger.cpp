/*
 * Runs one drag at a time, begun by a panel or by files from the system. TreatEvent turns pointer
 * events into enter, over, leave and drop notices, which LowNotifyDropTarget delivers along with
 * the tip's label. DoSchedule follows the alt key and draws the tip towards the pointer between
 * events. fActive alone means a running drag; with fEnded also set, the drag is over but its
 * events are still swallowed until the release.
 */
#include "widgets/dragdrop/LRendPisterDragger.h"

#include "foundation/values/AKValueTyped.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/panels/LPanel.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

char const* const kTipFontName = "Lucida Grande";

namespace {

constexpr double kTipFontSize = 18.0;
// The tip's offset shrinks by this factor a frame and snaps to the pointer
// within this many points.
constexpr double kOffsetDecay = 0.75;
constexpr double kOffsetSnap = 4.0;

}  // namespace

LRendPisterDragger::LRendPisterDragger(LRenderer* renderer)
    : fRenderer(renderer), fTip(renderer, kLFloatingTipBorderRounded)
{}

LDropTarget* LRendPisterDragger::FindDropTargetPanel(LPanel const* root, AGPoint p, AKString const& type)
{
    ATArray<LPanel*> chain;
    if (root == nullptr || !root->GrabPanelsChainAtPosition(&chain, p))
        return nullptr;
    for (LPanel* panel : chain) {
        // The first panel that catches the type settles the search. If it is not an LDropTarget
        // the cast gives null, and panels further along the chain are not tried.
        if (panel->DoDragCatchSelf(type))
            return dynamic_cast<LDropTarget*>(panel);
    }
    return nullptr;
}

void LRendPisterDragger::Reset()
{
    fActive = fEnded = false;
    fSourcePanel = nullptr;
    fSource.Clear();
    fCopyKind = kLDragCopyWithAlt;
    fCopying = false;
    fTip.Invalidate();
    fPosition = fOffset = kAGNullPoint;
    SetTarget(nullptr);
}

void LRendPisterDragger::SetTarget(LDropTarget* target)
{
    fTarget = target;
    // This is null for a target that is no panel; such a target gets the position unconverted.
    fTargetPanel = dynamic_cast<LPanel*>(target);
}

bool LRendPisterDragger::StartDragAndDrop(LPanel* source, AGPoint position, AGPoint at, LDragSource const& drag,
                                          LDragCopyKind kind)
{
    if (fActive)
        return false;
    fSource = drag;
    // The offset runs from the pointer to the tip's start: position (100, 50) and at (80, 40) give
    // (-20, -10).
    LowBeginDrag(source, kind, position, AGPoint{at.x - position.x, at.y - position.y});
    return true;
}

bool LRendPisterDragger::StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p)
{
    if (fActive)
        return false;
    AKString label;
    if (paths.IsEmpty())
        label = "NO FILE";
    else if (paths.Count() == 1)
        label = paths[0].FileName();
    else
        label.Assignf("%u Items", paths.Count());
    AKDictionary parameters;
    AKValue type;
    type.SetasAKString(AKString(kLDragSourceTypeSystemFiles));
    parameters.SetValue(kLDragSourceKeyType, type);
    parameters.SetValue(kLDragSourceFilePaths, AKValueSetasAKFilePathArray(paths));
    fSource.Setup(label, parameters);
    // There is no source panel to pass on, and with kLDragCopyNever the alt key has no effect.
    LowBeginDrag(nullptr, kLDragCopyNever, p, kAGNullPoint);
    return true;
}

void LRendPisterDragger::LowBeginDrag(LPanel* source, LDragCopyKind kind, AGPoint position, AGPoint offset)
{
    fActive = true;
    fEnded = false;
    fSourcePanel = source;
    fCopyKind = kind;
    fCopying = false;
    double const scale = fRenderer != nullptr ? fRenderer->GetMainScaleFactor() : 1.0;
    fTip.SetFont(kTipFontName, kTipFontSize * scale);
    fTip.SetLabel(fSource.GetLabel());
    fPosition = position;
    fOffset = offset;
    SetTarget(nullptr);
}

bool LRendPisterDragger::UpdateCopying(LKeyModifier mods)
{
    bool const copying =
        fCopyKind == kLDragCopyAlways || (fCopyKind == kLDragCopyWithAlt && (mods & kLModifierAlt) != 0);
    // The cursor is set only on a change, and the result lets DoSchedule notify the target just
    // then.
    if (copying == fCopying)
        return false;
    fCopying = copying;
    if (copying)
        LSetSystemCursorDragCopy();
    else
        LSetSystemCursorDefault();
    return true;
}

void LRendPisterDragger::DropAborted()
{
    if (fRenderer != nullptr)
        fRenderer->DoDragEventDropAborted(fPosition);
}

void LRendPisterDragger::TreatEvent(LDropTarget* target, LTouchState state, LKeyModifier mods, AGPoint p,
                                    AGRect const& bounds)
{
    if (!fActive)
        return;
    // The release that ends the swallowing also clears fActive, which lets a new drag start.
    if (fEnded) {
        if (state == kLTouchUp)
            fActive = fEnded = false;
        return;
    }
    // Position and copy state come first because the notices below pass them to the target.
    fPosition = p;
    UpdateCopying(mods);
    if (state == kLTouchDrag) {
        if (target == fTarget) {
            LowNotifyDropTarget(kLDragOver);
        } else {
            // The leave must go out before SetTarget, while fTarget is still the old target. A
            // null target on either side is skipped by LowNotifyDropTarget.
            LowNotifyDropTarget(kLDragLeave);
            SetTarget(target);
            LowNotifyDropTarget(kLDragEnter);
        }
    } else if (state == kLTouchUp) {
        // The release can come where no drag event came first (the pointer
        // jumped): the panel under it, not the one last dragged over, takes
        // the drop, so a drawer in front of a slate catches what is
        // released over it.
        if (target != fTarget) {
            LowNotifyDropTarget(kLDragLeave);
            SetTarget(target);
            LowNotifyDropTarget(kLDragEnter);
        }
        // The edges count as inside. A target released on outside the bounds gets a leave instead
        // of a drop, and the drag is aborted.
        bool const inside = p.x >= bounds.x1 && p.x <= bounds.x2 && p.y >= bounds.y1 && p.y <= bounds.y2;
        if (fTarget != nullptr && inside) {
            // The drag is over once released: its tip goes from the frames
            // the drop's command may draw while it runs (a read of sound
            // files, the windows live), and the events meanwhile are
            // swallowed.
            fEnded = true;
            if (fRenderer != nullptr)
                fRenderer->SetShouldRefresh();
            bool const accepted = LowNotifyDropTarget(kLDragDrop);
            LSetSystemCursorDefault();
            if (!accepted)
                DropAborted();
        } else {
            if (fTarget != nullptr)
                LowNotifyDropTarget(kLDragLeave);
            LSetSystemCursorDefault();
            DropAborted();
        }
        // Reset comes last, as DropAborted still needs fPosition. It clears both flags, since the
        // release has already been seen.
        Reset();
    }
}

bool LRendPisterDragger::LowNotifyDropTarget(LDragMode mode)
{
    AKString hint;
    bool result = false;
    LPanel* targetPanel = fTargetPanel;
    // The source panel gets no notices about its own drag, so the result stays false and a release
    // over it counts as aborted.
    if (fTarget != nullptr && (targetPanel == nullptr || targetPanel != fSourcePanel)) {
        AGPoint const point = targetPanel != nullptr ? targetPanel->ConvertCoordinatesFromWindow(fPosition) : fPosition;
        result = fTarget->ListenToDragSource(fSourcePanel, mode, fCopying, point, fSource, hint);
    }
    // A hint "Add" with the label "Kick" shows as "Add Kick". An empty hint, a leave or a drop
    // brings back the plain label.
    if ((mode == kLDragEnter || mode == kLDragOver) && !hint.IsEmpty()) {
        AKString text(hint);
        text.Append(" ");
        text.Append(fSource.GetLabel());
        fTip.SetLabel(text);
    } else {
        fTip.SetLabel(fSource.GetLabel());
    }
    return result;
}

void LRendPisterDragger::DoSchedule(double, LKeyModifier mods)
{
    // Alt can change while the pointer rests, so the target is told here without waiting for a
    // pointer event.
    if (fCopyKind == kLDragCopyWithAlt && UpdateCopying(mods))
        LowNotifyDropTarget(kLDragOver);
    if (fOffset.x != 0.0 || fOffset.y != 0.0) {
        fOffset = AGPoint{fOffset.x * kOffsetDecay, fOffset.y * kOffsetDecay};
        // Both axes must be within the limit. An offset of (16, 0) runs 12, 9, 6.75, 5.06 and then
        // 3.80, which snaps to zero on the fifth call and ends the refreshes.
        if (std::max(std::fabs(fOffset.x), std::fabs(fOffset.y)) <= kOffsetSnap)
            fOffset = kAGNullPoint;
        if (fRenderer != nullptr)
            fRenderer->SetShouldRefresh();
    }
}

bool LRendPisterDragger::AbortCurrentDragging()
{
    if (!fActive || fEnded)
        return false;
    if (fTarget != nullptr)
        LowNotifyDropTarget(kLDragLeave);
    LSetSystemCursorDefault();
    DropAborted();
    Reset();
    // Set after Reset, which clears both flags: TreatEvent then swallows the rest of the gesture
    // up to its release.
    fActive = true;
    fEnded = true;
    return true;
}

void LRendPisterDragger::DrawDraggingStuff(AGLContext const& context) const
{
    if (!fActive || fEnded)
        return;
    // Half the width is added so that the tip starts at the pointer once the offset is gone: x 100
    // and width 60 put the centre at 130.
    AGPoint const centre{fPosition.x + fOffset.x + fTip.GetWidth() / 2.0, fPosition.y + fOffset.y};
    fTip.Draw(context, centre, kAGImageQualityHigh);
}

void LRendPisterDragger::NotifyPanelIsDeleted(LPanel const* p)
{
    if (p == nullptr)
        return;
    if (p == fSourcePanel)
        fSourcePanel = nullptr;
    // The target is dropped without a leave notice, and the drag goes on without it.
    if (fTargetPanel == p)
        SetTarget(nullptr);
}
