/*
 * Draws a bar with two arrows and a knob, and turns touches on them into page changes of the
 * unique scale. Drags change the page at once, while a held arrow or a flick starts an animation
 * whose steps arrive in ListenToAnimation. Each path changes the scale first and notifies it only
 * if the page moved; the scale then calls its listeners, and ListenToSharedScale moves the knob.
 * Layout comes before the knob, since the knob is computed from fTrackRect.
 */
#include "widgets/scales/LScrollbar.h"

#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/scales/LScaleKnobSkate.h"
#include "widgets/scales/LSharedScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Touches this close to an arrow or the knob still press it.
constexpr double kTouchTolerance = 4.0;
// Glyphs are fitted into their rectangle less this share on every side.
constexpr double kGlyphInset = 0.3;

// Negative distances enlarge the rectangle, which is how the touch tolerance is applied.
AGRect Inset(AGRect const& r, double dx, double dy) { return AGRect{r.x1 + dx, r.y1 + dy, r.x2 - dx, r.y2 - dy}; }
AGRect InsetShare(AGRect const& r, double share) { return Inset(r, (r.x2 - r.x1) * share, (r.y2 - r.y1) * share); }
bool Contains(AGRect const& r, AGPoint const& p) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }
// Written as a negation so that a rectangle with a NaN edge also counts as empty.
bool IsEmpty(AGRect const& r) { return !(r.x2 > r.x1 && r.y2 > r.y1); }

void MakeTriangle(AGLPath* path, AGPoint a, AGPoint b, AGPoint c)
{
    path->Clear();
    path->StartSubPath(a);
    path->AddLine(b);
    path->AddLine(c);
    path->CloseSubPath();
}

}  // namespace

LScrollbar::LScrollbar(LPanel* parent, LSharedScale* scale, AKString const& styleName)
    : LPanelScalable(parent, scale, kLPanelScalableOptionWheelScroll), LAnimated(GetRenderer()),
      LAppearenceClient(fAppearence, styleName)
{
    RebuildPaths();
    UpdatePanelFromAppearence();
}

LScrollbar::~LScrollbar() = default;

// Without a unique scale the bar is laid out and drawn as horizontal, so the rectangles are
// defined even when detached.
bool LScrollbar::IsHorizontalBar() const { return GetScale() == nullptr || GetScale()->IsHorizontal(); }

AGColor LScrollbar::GetDarkenedColor() const
{
    AGColor const c = fAppearence.fNormalStrokeColor;
    auto dark = [](unsigned int v) { return (unsigned int)std::lround(v * 0.6); };
    return AGColor::FromRGBA(dark(c.GetRed()), dark(c.GetGreen()), dark(c.GetBlue()), c.GetAlpha());
}

void LScrollbar::RebuildPaths()
{
    // Glyph coordinates are centred on one axis and have no relation to the bar's size, because
    // DrawArrow fits them into the arrow's rectangle. The tips show the direction of the axes: the
    // bottom arrow points to negative y.
    MakeTriangle(&fArrowLeft, {0, -10}, {-20, 0}, {0, 10});
    MakeTriangle(&fArrowBottom, {-10, 0}, {0, -20}, {10, 0});
    MakeTriangle(&fArrowRight, {0, -10}, {20, 0}, {0, 10});
    MakeTriangle(&fArrowTop, {-10, 0}, {0, 20}, {10, 0});
    fGripPath.Clear();
    // Four squares of side 10 with a gap of 10 between them: each axis is covered from -15 to -5
    // and from 5 to 15.
    for (double x : {-15.0, 5.0}) {
        for (double y : {-15.0, 5.0})
            fGripPath.AddRect(AGRect{x, y, x + 10.0, y + 10.0}, true);
    }
    RebuildKnob();
}

void LScrollbar::LayoutRects()
{
    AGRect const b = GetLocalBounds();
    fDecrementRect = fIncrementRect = fTrackRect = b;
    if (IsHorizontalBar()) {
        // Arrows are squares as wide as the bar is thick, but take at most half its length each,
        // so they can't overlap. A bar of 100 by 16 gives arrows of 16 and a track of 68; one of
        // 20 by 16 gives arrows of 10 and an empty track, hence no knob.
        double const a = std::min(b.y2 - b.y1, (b.x2 - b.x1) / 2.0);
        fDecrementRect.x2 = b.x1 + a;
        fIncrementRect.x1 = b.x2 - a;
        fTrackRect.x1 = b.x1 + a;
        fTrackRect.x2 = b.x2 - a;
    } else {
        double const a = std::min(b.x2 - b.x1, (b.y2 - b.y1) / 2.0);
        fDecrementRect.y2 = b.y1 + a;
        fIncrementRect.y1 = b.y2 - a;
        fTrackRect.y1 = b.y1 + a;
        fTrackRect.y2 = b.y2 - a;
    }
}

void LScrollbar::UpdateKnobBounds()
{
    // Cleared first, so that each early return below leaves no knob to draw or to hit.
    fKnobRect = kAGNullRect;
    LSharedScale const* scale = GetScale();
    if (scale == nullptr || !scale->IsValid() || IsEmpty(fTrackRect))
        return;
    AGInterval const n = scale->NormalizedPageInterval();
    double const nl = n.end - n.beg;
    if (nl <= 0.0)
        return;
    bool const horizontal = IsHorizontalBar();
    double const length = horizontal ? fTrackRect.x2 - fTrackRect.x1 : fTrackRect.y2 - fTrackRect.y1;
    double const thickness = horizontal ? fTrackRect.y2 - fTrackRect.y1 : fTrackRect.x2 - fTrackRect.x1;
    // The knob is never shorter than the track is thick, so that it can still be grasped, and the
    // offset is capped to keep its end on the track. On a track of 200 by 16, a page of 0.25..0.5
    // gives a knob of 50 at offset 50. A page of 0.95..1 would give 10 at 190, but becomes 16 at
    // 184.
    double const knob = nl * length > thickness ? std::min(length, nl * length) : thickness;
    double const offset = n.beg * length > 0.0 ? std::min(length - knob, n.beg * length) : 0.0;
    AGRect r = fTrackRect;
    if (horizontal) {
        r.x1 = fTrackRect.x1 + offset;
        r.x2 = r.x1 + knob;
    } else {
        r.y1 = fTrackRect.y1 + offset;
        r.y2 = r.y1 + knob;
    }
    fKnobRect = Inset(r, 1.0, 1.0);
}

// The path starts at the origin and carries only the knob's size; its place comes from fKnobRect
// when drawing. A change of size therefore needs this method, while a mere move needs
// UpdateKnobBounds alone.
void LScrollbar::RebuildKnob()
{
    UpdateKnobBounds();
    fKnobPath.Clear();
    if (!IsEmpty(fKnobRect))
        fKnobPath.AddRect(AGRect{0.0, 0.0, fKnobRect.x2 - fKnobRect.x1, fKnobRect.y2 - fKnobRect.y1}, true);
}

void LScrollbar::ResizePanelSelf()
{
    LayoutRects();
    RebuildKnob();
}

void LScrollbar::ListenToAppearenceChanged()
{
    RebuildPaths();
    SetShouldRefresh();
}

void LScrollbar::ListenToSharedScale(LScalable*, LSharedScale*, LMessage const* message)
{
    // The sender isn't looked at, so the bar also follows the changes it made itself. Codes that
    // leave the knob where it is return before the refresh. The message must not be null.
    switch (message->code) {
    case kLScaleMessageFull:
    case kLScaleMessagePageSize:
        RebuildKnob();
        break;
    case kLScaleMessagePagePosition:
        UpdateKnobBounds();
        break;
    default:
        return;
    }
    SetShouldRefresh();
}

AGRect const& LScrollbar::ArrowRect(unsigned int part) const
{
    return part == kLScrollbarPartDecrement ? fDecrementRect : fIncrementRect;
}

void LScrollbar::DrawArrow(AGLContext const& context, AGLPath const& glyph, AGRect const& rect, unsigned int part) const
{
    AGLContext c(context);
    c.pen = kAGNullPen;
    // Pressed arrows swap the two colours, but only while the touch is still over them. The
    // context is a copy, so the pen and brush set here don't reach the caller's.
    if (fPressedPart == part && fPressedInside) {
        c.brush.SetStyleSolid(fAppearence.fNormalStrokeColor);
        c.DrawRect(Inset(rect, 1.0, 1.0));
        c.brush.SetStyleSolid(fAppearence.fNormalFillColor);
    } else {
        c.brush.SetStyleSolid(fAppearence.fNormalStrokeColor);
    }
    c.DrawPath(glyph, InsetShare(rect, kGlyphInset), true);
}

void LScrollbar::DrawPanelSelf(AGLContext const& context) const
{
    AGLContext boxes(context);
    boxes.brush.SetStyleSolid(fAppearence.fNormalFillColor);
    boxes.pen.SetStyleSolid(fAppearence.fBorderColor, fAppearence.fBorderSize);
    // The boxes go first, as the arrows, the knob and its grip are painted over them.
    for (AGRect const* r : {&fDecrementRect, &fTrackRect, &fIncrementRect})
        boxes.DrawRect(*r);

    bool const horizontal = IsHorizontalBar();
    DrawArrow(context, horizontal ? fArrowLeft : fArrowBottom, fDecrementRect, kLScrollbarPartDecrement);
    DrawArrow(context, horizontal ? fArrowRight : fArrowTop, fIncrementRect, kLScrollbarPartIncrement);

    if (IsEmpty(fKnobRect))
        return;
    AGLContext knob(context);
    knob.pen = kAGNullPen;
    AGColor const dark = GetDarkenedColor();
    // While the knob is pressed it has the same dark colour as the grip, which then no longer
    // stands out.
    knob.brush.SetStyleSolid(fPressedPart == kLScrollbarPartKnob ? dark : fAppearence.fNormalStrokeColor);
    knob.DrawPath(fKnobPath, fKnobRect, false);
    knob.brush.SetStyleSolid(dark);
    knob.DrawPath(fGripPath, InsetShare(fKnobRect, kGlyphInset), true);
}

// Accepts the touch wherever it is and whatever the click count; require is written without a test
// and must not be null.
bool LScrollbar::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require = 0;
    return true;
}

void LScrollbar::DoTouchEventSelf(LTouchEvent const& event)
{
    LSharedScale* const scale = GetScale();
    switch (event.state) {
    case kLTouchDown: {
        AGPoint const p = event.localPosition;
        // The emptiness test has to come before the enlargement, or an empty rectangle would grow
        // into a target 8 wide.
        auto hit = [&](AGRect const& r) {
            return !IsEmpty(r) && Contains(Inset(r, -kTouchTolerance, -kTouchTolerance), p);
        };
        // Arrows are tested before the knob and win where the tolerances overlap, with the
        // decrement arrow first. A touch on the bare track presses nothing, so the drags that
        // follow it have no effect.
        if (hit(fDecrementRect) || hit(fIncrementRect)) {
            fPressedPart = hit(fDecrementRect) ? kLScrollbarPartDecrement : kLScrollbarPartIncrement;
            fPressedInside = true;
            StartAnimationAutoScroll(fPressedPart);
        } else if (hit(fKnobRect)) {
            fPressedPart = kLScrollbarPartKnob;
            fPressedInside = true;
            // The page at the press is the fixed reference for the whole drag. It is taken before
            // the running animations are stopped.
            fPageAtPress = ScalePageInterval();
            KillAnimations();
        }
        SetShouldRefresh();
        break;
    }
    case kLTouchDrag:
        if (fPressedPart == kLScrollbarPartKnob) {
            // The delta is counted from the touch down, not from the last event, and is applied to
            // fPageAtPress. Steps therefore don't add up rounding errors, and a knob dragged past
            // the end returns in step with the finger.
            AGPoint const delta = {event.localPosition.x - event.localDown.x,
                                   event.localPosition.y - event.localDown.y};
            if (scale != nullptr && scale->SetPagePositionByScrolling(fTrackRect, delta, true, fPageAtPress))
                scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePagePosition));
        } else if (fPressedPart != kLScrollbarPartNone) {
            bool const inside = Contains(ArrowRect(fPressedPart), event.localPosition);
            // Only a crossing of the arrow's edge acts: leaving stops the scroll and coming back
            // restarts it, while a drag that stays inside doesn't restart the animation at each
            // event.
            if (inside != fPressedInside) {
                fPressedInside = inside;
                if (inside)
                    StartAnimationAutoScroll(fPressedPart);
                else
                    KillAnimations();
                SetShouldRefresh();
            }
        }
        break;
    case kLTouchUp:
    case kLTouchAbort:
        if (fPressedPart == kLScrollbarPartKnob) {
            AGPoint speed;
            // If a skate starts, the end message is held back until ListenToAnimation finds the
            // animation dead. Otherwise the change is over now and is reported here.
            bool const skates = event.IsMotionToSkateOnLocal(&speed) && DoAnimatedKnobSkate(speed, true);
            if (!skates && scale != nullptr)
                scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
        } else {
            KillAnimations();
        }
        SetShouldRefresh();
        fPressedPart = kLScrollbarPartNone;
        fPressedInside = false;
        break;
    default:
        break;
    }
}

bool LScrollbar::StartAnimationAutoScroll(unsigned int part)
{
    if ((part != kLScrollbarPartDecrement && part != kLScrollbarPartIncrement) || GetScale() == nullptr ||
        !GetScale()->IsValid())
        return false;
    return StartAnimation(new LAnimationAutoScroll(this, part == kLScrollbarPartDecrement ? -1 : 1), true);
}

bool LScrollbar::DoAnimatedKnobSkate(AGPoint const& speed, bool direct)
{
    return LScaleKnobSkate::Start(this, *this, speed, direct);
}

void LScrollbar::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    LSharedScale* const scale = GetScale();
    if (scale == nullptr || !scale->IsValid())
        return;
    if (message->code == kLAnimationAutoScrollMessage || message->code == kLAnimationSkateMessage) {
        // A dead animation makes no further step; it only reports the end of the change.
        if (animation->IsDead()) {
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
            return;
        }
        bool moved = false;
        if (message->code == kLAnimationAutoScrollMessage) {
            AGInterval const page = scale->GetPageInterval();
            // message->x is a share of the page length, so the speed follows the zoom: with a page
            // of 20..30 and x of 0.1 the page becomes 21..31. At the end of the full interval the
            // scale holds the page, nothing moves and no message is sent.
            double const by = message->x * (page.end - page.beg);
            moved = scale->SetPageInterval(AGInterval{page.beg + by, page.end + by});
        } else {
            moved = LScaleKnobSkate::Step(*this, animation);
        }
        if (moved) {
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePagePosition));
            SetShouldRefresh();
        }
    }
}
