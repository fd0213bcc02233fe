/*
 * Floats scroll knobs over a content panel and lets a strip beneath that content scroll the same
 * scale. Both panels follow one course: a press stores the page, drags move the scale from that
 * stored page, and a release either starts a skate or ends the change. The strip sends its scale
 * messages in the overlay's name and leaves skating to it, so scrolling from either one comes back
 * to the overlay's scale listener, which places, shows and fades the knobs. The two hold plain
 * pointers to each other, and each clears the other's in its destructor.
 */
#include "widgets/scales/LSandwichScroller.h"

#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/events/LWheelEvent.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/scales/LScaleKnobSkate.h"
#include "widgets/scales/LSharedScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Touches this close to a visible knob take it.
constexpr double kTouchTolerance = 4.0;
// The knob's shape is rebuilt when its length changes by more than this.
constexpr double kKnobPathTolerance = 0.1;

// Written as a negated test so that a rectangle with a NaN coordinate counts as empty too.
bool IsEmpty(AGRect const& r) { return !(r.x2 > r.x1 && r.y2 > r.y1); }
bool ContainsGrown(AGRect const& r, AGPoint const& p, double by)
{
    // The empty test comes first because growing would give even a zero-sized rectangle an area of
    // 8 by 8 that takes touches.
    return !IsEmpty(r) && p.x >= r.x1 - by && p.x <= r.x2 + by && p.y >= r.y1 - by && p.y <= r.y2 + by;
}

}  // namespace

// --- Overlay ---

LSandwichScroller::LSandwichScroller(LPanel* parent, LSharedScale* scale, LSandwichScrollerBottom* bottom,
                                     AKString const& styleName)
    : LPanelScalable(parent, scale, 0), LAnimated(GetRenderer()), LAppearenceClient(fAppearence, styleName),
      fBottom(bottom)
{
    // The strip needs this link before it can scroll: without a scroller it ignores touches.
    if (fBottom != nullptr)
        fBottom->LowSetScroller(this);
    RebuildKnob();
    UpdatePanelFromAppearence();
}

LSandwichScroller::~LSandwichScroller()
{
    if (fBottom != nullptr)
        fBottom->LowSetScroller(nullptr);
}

// Derives both knob rectangles from the normalized page and the local bounds. It has to run again
// after a change of page, full interval, bounds or appearance, since drawing and hit testing only
// read the stored results.
void LSandwichScroller::RebuildKnob()
{
    fFirstKnobRect = fSecondKnobRect = kAGNullRect;
    LSharedScale const* scale = GetScale();
    AGRect const& b = GetLocalBounds();
    AGInterval const n = scale != nullptr ? scale->NormalizedPageInterval() : kAGNullInterval;
    double const nl = n.end - n.beg;
    // No knob for a missing or invalid scale, empty bounds, an empty page or one above 0.95 of the
    // whole. The rectangles are already null here, so nothing is drawn or hit.
    if (scale == nullptr || !scale->IsValid() || IsEmpty(b) || !(nl > 0.0 && nl <= kLSandwichScrollerMaxPageShare)) {
        fKnobPath.Clear();
        fKnobPathLength = 0.0;
        return;
    }
    bool const horizontal = scale->IsHorizontal();
    double const length = horizontal ? b.x2 - b.x1 : b.y2 - b.y1;
    double const margin = fAppearence.fKnobMargin;
    double const thick = fAppearence.fKnobThickness;
    // The knob is never shorter than twice its thickness, so it stays easy to grasp on a tiny
    // page. With length 400 and thickness 6, a page from 0.25 to 0.5 gives a knob of 100 at offset
    // 100. A page from 0.99 to 1.0 would give 4, so the knob becomes 12, and its offset is held at
    // 388 instead of 396 to end at the bar's end.
    double const knob = nl * length > 2.0 * thick ? std::min(length, nl * length) : 2.0 * thick;
    double const offset = n.beg * length > 0.0 ? std::min(length - knob, n.beg * length) : 0.0;
    if (horizontal) {
        double const x1 = b.x1 + offset;
        fFirstKnobRect = AGRect{x1, b.y1 + margin, x1 + knob, b.y1 + margin + thick};
        fSecondKnobRect = AGRect{x1, b.y2 - margin - thick, x1 + knob, b.y2 - margin};
    } else {
        double const y1 = b.y1 + offset;
        fFirstKnobRect = AGRect{b.x1 + margin, y1, b.x1 + margin + thick, y1 + knob};
        fSecondKnobRect = AGRect{b.x2 - margin - thick, y1, b.x2 - margin, y1 + knob};
    }
    // A null rectangle is how a knob is left out, as drawing and hit testing both skip empty ones.
    // With both options set, neither knob remains.
    if ((GetOptions() & kLSandwichScrollerOptionSecondKnobOnly) != 0)
        fFirstKnobRect = kAGNullRect;
    if ((GetOptions() & kLSandwichScrollerOptionFirstKnobOnly) != 0)
        fSecondKnobRect = kAGNullRect;
    // One path at the origin serves both knobs, which have the same size, so a mere move needs no
    // new path. The length is compared with that of the last build, not of the last call, so small
    // changes add up: two steps of 0.06 make 0.12 and rebuild it.
    if (fKnobPath.IsEmpty() || std::fabs(knob - fKnobPathLength) > kKnobPathTolerance) {
        AGSize const size = horizontal ? AGSize{knob, thick} : AGSize{thick, knob};
        fKnobPath.Clear();
        fKnobPath.AddRoundedRect(AGRect{0.0, 0.0, size.width, size.height}, fAppearence.GetBorderRounding(), true);
        fKnobPathLength = knob;
    }
}

void LSandwichScroller::ResizePanelSelf()
{
    // The strip takes the same bounds, which works because both are children of one parent and
    // share its coordinates.
    if (fBottom != nullptr)
        fBottom->SetBounds(GetBounds());
    RebuildKnob();
}

void LSandwichScroller::ListenToAppearenceChanged()
{
    // Thickness or rounding may have changed while the length did not, and the length test alone
    // would then keep the old shape.
    fKnobPath.Clear();
    RebuildKnob();
    SetShouldRefresh();
}

void LSandwichScroller::DrawPanelSelf(AGLContext const& context) const
{
    if (fKnobVisible) {
        AGColor color = fAppearence.fNormalFillColor;
        // The added 0.5 rounds to the nearest integer in the conversion below: alpha 201 at
        // visibility 0.5 gives 101. At full visibility 255 becomes 255.5, which the upper limit
        // brings back to 255.
        double const alpha = color.GetAlpha() * fKnobVisibility + 0.5;
        color.SetAlpha(alpha > 0.0 ? (unsigned int)std::min(alpha, 255.0) : 0u);
        AGLContext knob(context);
        knob.pen = kAGNullPen;
        knob.brush.SetStyleSolid(color);
        for (AGRect const* r : {&fFirstKnobRect, &fSecondKnobRect}) {
            if (!IsEmpty(*r))
                knob.DrawPath(fKnobPath, *r, false);
        }
    }
    if (fAppearence.fBorderColor.GetAlpha() != 0 && fAppearence.fBorderSize > 0.0 &&
        (GetOptions() & kLSandwichScrollerOptionNoBorder) == 0) {
        AGLContext framed(context);
        framed.brush = kAGNullBrush;
        framed.pen.SetStyleSolid(fAppearence.fBorderColor, 1.0);
        framed.DrawRect(GetLocalBounds());
    }
}

bool LSandwichScroller::HitsKnob(AGPoint const& local) const
{
    // Hidden knobs take no touch, even though their rectangles may still be set.
    return fKnobVisible && (ContainsGrown(fFirstKnobRect, local, kTouchTolerance) ||
                            ContainsGrown(fSecondKnobRect, local, kTouchTolerance));
}

bool LSandwichScroller::DoTouchCatchSelf(AGPoint const& local, unsigned int, LKeyModifier,
                                         LTouchEventRequire* require) const
{
    *require = 0;
    return HitsKnob(local);
}

void LSandwichScroller::DoTouchEventSelf(LTouchEvent const& event)
{
    LSharedScale* const scale = GetScale();
    if (scale == nullptr || !scale->IsValid())
        return;
    switch (event.state) {
    case kLTouchDown:
        fDragging = true;
        // Each drag event applies the whole distance since the press to this page, so rounding or
        // limiting in one step doesn't build up over the drag.
        fPageAtPress = scale->GetPageInterval();
        // Stopped before the drag state is set: the end of a skate sets the scale to idle, and
        // that must not come last.
        KillAnimationOfID(kLAnimationSkateID);
        scale->SetInteractionState(kLScaleStateScrollerDrag);
        break;
    case kLTouchDrag: {
        if (!fDragging)
            break;
        AGPoint const delta = {event.localPosition.x - event.localDown.x, event.localPosition.y - event.localDown.y};
        if (scale->SetPagePositionByScrolling(GetLocalBounds(), delta, true, fPageAtPress))
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePagePosition));
        break;
    }
    case kLTouchUp:
    case kLTouchAbort: {
        if (!fDragging)
            break;
        AGPoint speed;
        // The order of the tests matters: the speed is filled in by the motion test and used by
        // the skate. When a skate starts, the ended message is left to the skate's own end in
        // ListenToAnimation; otherwise it is sent here.
        if (scale->IsScrollable() && event.IsMotionToSkateOnLocal(&speed) && DoAnimatedKnobSkate(speed, true)) {
            scale->SetInteractionState(kLScaleStateSkating);
        } else {
            scale->SetInteractionState(kLScaleStateIdle);
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
        }
        fDragging = false;
        fPageAtPress = kAGNullInterval;
        break;
    }
    default:
        break;
    }
}

void LSandwichScroller::DoWheelEventSelf(LWheelEvent const& event)
{
    // A skate still running would move the page against the wheel.
    if (event.state == kLWheelBegin)
        KillAnimationOfID(kLAnimationSkateID);
    LPanelScalable::DoWheelEventSelf(event);
}

void LSandwichScroller::ListenToSharedScale(LScalable* sender, LSharedScale*, LMessage const* message)
{
    // The strip passes this scroller as the sender, so its drags count as the overlay's own and
    // show the knobs. For other senders the rectangles are left as they are; the next size or
    // position message of the overlay's own rebuilds them before showing the knobs.
    if (sender != this) {
        if (fKnobVisible) {
            KillAnimations();
            fKnobVisible = false;
            fKnobVisibility = 0.0;
        }
        return;
    }
    switch (message->code) {
    case kLScaleMessagePageSize:
    case kLScaleMessagePagePosition:
        RebuildKnob();
        LowSetKnobVisible(true);
        SetShouldRefresh();
        break;
    case kLScaleMessageFull:
        RebuildKnob();
        SetShouldRefresh();
        break;
    case kLScaleMessageEnded:
        // If the fade cannot start, no animation message would ever hide the knobs, so they are
        // hidden at once.
        if (fKnobVisible && !DoAnimatedKnobHide()) {
            LowSetKnobVisible(false);
            SetShouldRefresh();
        }
        break;
    default:
        break;
    }
}

void LSandwichScroller::LowSetKnobVisible(bool visible)
{
    // A fade left running would go on lowering the visibility just set to 1.
    if (visible)
        KillAnimationOfID(kLAnimationShowHideID);
    fKnobVisible = visible;
    fKnobVisibility = visible ? 1.0 : 0.0;
}

bool LSandwichScroller::DoAnimatedKnobHide()
{
    return StartAnimation(
        new LAnimationShowHide(this, false, kLSandwichScrollerFadeDelay, kLSandwichScrollerFadeDuration), true);
}

bool LSandwichScroller::DoAnimatedKnobSkate(AGPoint const& speed, bool direct)
{
    return LScaleKnobSkate::Start(this, *this, speed, direct);
}

void LSandwichScroller::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    LSharedScale* const scale = GetScale();
    // While the fade runs, the message's x carries the visibility. Its end also clears the visible
    // flag, so that the knobs stop taking touches.
    if (message->code == kLAnimationHideMessage) {
        if (animation->IsDead()) {
            fKnobVisible = false;
            fKnobVisibility = 0.0;
        } else {
            fKnobVisibility = message->x;
        }
        SetShouldRefresh();
    } else if (message->code == kLAnimationSkateMessage && scale != nullptr && scale->IsValid()) {
        // The end of a skate completes what the release left open. The ended message comes back to
        // ListenToSharedScale, which then starts the fade.
        if (animation->IsDead()) {
            scale->SetInteractionState(kLScaleStateIdle);
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
        } else if (LScaleKnobSkate::Step(*this, animation)) {
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePagePosition));
            SetShouldRefresh();
        }
    }
}

// --- Bottom strip ---

LSandwichScrollerBottom::LSandwichScrollerBottom(LPanel* parent, LSharedScale* scale) : LPanelScalable(parent, scale, 0)
{}

LSandwichScrollerBottom::~LSandwichScrollerBottom()
{
    if (fScroller != nullptr)
        fScroller->LowForgetBottom();
}

void LSandwichScrollerBottom::DrawPanelSelf(AGLContext const&) const {}

// Looked up afresh for each touch event instead of being kept from the press, since the content
// may go during a drag.
LPanel* LSandwichScrollerBottom::LiveContentPanel() const
{
    // The content is a sibling: one deleted meanwhile is no longer among
    // the parent's children and is never touched.
    LPanel* const content = fScroller != nullptr ? fScroller->GetContentPanel() : nullptr;
    if (content == nullptr || GetParent() == nullptr)
        return nullptr;
    for (LPanel* child : GetParent()->GetChildren()) {
        if (child == content)
            return content;
    }
    return nullptr;
}

// The strip draws nothing, so a change of the scale leaves it nothing to update.
void LSandwichScrollerBottom::ListenToSharedScale(LScalable*, LSharedScale*, LMessage const*) {}

bool LSandwichScrollerBottom::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier,
                                               LTouchEventRequire* require) const
{
    *require = kLTouchRequireThreshold;
    // Takes a touch at any position, unlike the overlay, which takes only those at a visible knob.
    return true;
}

void LSandwichScrollerBottom::DoTouchEventSelf(LTouchEvent const& event)
{
    LSharedScale* const scale = GetScale();
    if (scale == nullptr || !scale->IsValid() || fScroller == nullptr)
        return;
    LPanel* const content = LiveContentPanel();
    switch (event.state) {
    case kLTouchDown:
        fDragging = true;
        fPageAtPress = scale->GetPageInterval();
        // Skates started from the strip run on the overlay too, so this stops a skate from either
        // source.
        fScroller->KillAnimationOfID(kLAnimationSkateID);
        scale->SetInteractionState(kLScaleStateScrollerDrag);
        break;
    case kLTouchDrag: {
        if (!fDragging)
            break;
        AGPoint const delta = {event.localPosition.x - event.localDown.x, event.localPosition.y - event.localDown.y};
        bool const horizontal = scale->IsHorizontal();
        double const along = std::fabs(horizontal ? delta.x : delta.y);
        double const across = std::fabs(horizontal ? delta.y : delta.x);
        // Tested on every drag event, so a drag that began as scrolling can still be handed over.
        // On a horizontal scale a delta of (3, -10) is offered to the content, while (3, 3)
        // scrolls, as a tie stays with the strip. If the renderer declines, scrolling goes on.
        if (content != nullptr && across > along && GetRenderer() != nullptr &&
            GetRenderer()->DoTouchEventPassToPanel(content)) {
            // The content takes the touch over: this strip is done with it.
            fDragging = false;
            fPageAtPress = kAGNullInterval;
            scale->SetInteractionState(kLScaleStateIdle);
            break;
        }
        if (scale->SetPagePositionByScrolling(GetLocalBounds(), delta, false, fPageAtPress))
            scale->NotifyScaleHasChanged(fScroller, LMessage(kLScaleMessagePagePosition));
        break;
    }
    case kLTouchHold:
        if (fDragging && content != nullptr && GetRenderer() != nullptr &&
            GetRenderer()->DoTouchEventPassToPanel(content)) {
            fDragging = false;
            fPageAtPress = kAGNullInterval;
            scale->SetInteractionState(kLScaleStateIdle);
        }
        break;
    case kLTouchUp:
    case kLTouchAbort:
        // After a handover the flag is down, so a later release here neither ends the change a
        // second time nor sends a tap.
        if (fDragging)
            EndDrag(event);
        break;
    default:
        break;
    }
}

// Needs a valid scale and a scroller, which DoTouchEventSelf has checked before calling.
void LSandwichScrollerBottom::EndDrag(LTouchEvent const& event)
{
    LSharedScale* const scale = GetScale();
    AGPoint speed;
    if (scale->IsScrollable() && event.IsMotionToSkateOnLocal(&speed) && fScroller->DoAnimatedKnobSkate(speed, false)) {
        scale->SetInteractionState(kLScaleStateSkating);
    } else {
        scale->SetInteractionState(kLScaleStateIdle);
        scale->NotifyScaleHasChanged(fScroller, LMessage(kLScaleMessageEnded));
    }
    // An aborted touch is never a tap. When no skate starts, listeners get the ended message
    // before the tap.
    if (event.state == kLTouchUp && event.HasJustTapped())
        scale->NotifyScaleHasChanged(fScroller, LMessage(kLScaleMessageTap));
    fDragging = false;
    fPageAtPress = kAGNullInterval;
}
