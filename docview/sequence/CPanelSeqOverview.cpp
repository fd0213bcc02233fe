/*
 * Keeps a knob in fKnob that frames the shared scale's current page within its full interval.
 * Resizing and scale messages recompute that rectangle, while drawing and touch handling only read
 * it, so a change that does neither leaves it stale. A press inside the knob starts a grab, drags
 * move the page on the scale, and the release or abort tells the scale's listeners that the
 * interaction ended.
 */
#include "docview/sequence/CPanelSeqOverview.h"

#include "docview/tracks/CTrackIntvShape.h"
#include "engine/objects/QVObjectSequence.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/scales/LSharedScale.h"

#include <algorithm>

namespace {

constexpr AGRect kNoKnob{0.0, 0.0, 0.0, 0.0};

// The negated comparisons also make a rectangle with a NaN edge count as empty.
bool IsEmptyRect(AGRect const& r) { return !(r.x2 > r.x1) || !(r.y2 > r.y1); }

}  // namespace

CPanelSeqOverview::CPanelSeqOverview(LPanel* parent, LSharedScale* time, QVObjectSequence* sequence)
    : LPanelScalable(parent, time, kLPanelScalableOptionWheelScroll | kLPanelScalableOptionWheelZoom),
      fSequence(sequence)
{}

AGRect CPanelSeqOverview::ComputeKnobBounds(AGRect const& bounds, AGInterval const& full, AGInterval const& page)
{
    double const fullLength = full.end - full.beg;
    if (!(fullLength > 0.0) || !(page.end > page.beg) || IsEmptyRect(bounds))
        return kNoKnob;
    // The page becomes fractions of the full interval, then of the strip's width. With full 0 to
    // 1000, page 250 to 500 and a strip from 0 to 200, the knob runs from 50 to 100.
    double const p0 = (page.beg - full.beg) / fullLength;
    double const p1 = (page.end - full.beg) / fullLength;
    if (!(p1 > p0))
        return kNoKnob;
    double const w = bounds.x2 - bounds.x1;
    double x1 = bounds.x1 + w * std::min(p0, p1);
    double x2 = bounds.x1 + w * std::max(p0, p1);
    // A very short page still shows a knob that can be grabbed.
    double const minimum = (bounds.y2 - bounds.y1) / 2.0;
    // The minimum is half the strip's height: in a strip 12 high, a knob from 100 to 102 widens
    // about its centre to 98 to 104. Clipping comes afterwards, so a knob at either end of the
    // strip can be narrower.
    if (x2 - x1 < minimum) {
        double const centre = (x1 + x2) / 2.0;
        x1 = centre - minimum / 2.0;
        x2 = centre + minimum / 2.0;
    }
    AGRect knob{std::max(x1, bounds.x1), bounds.y1, std::min(x2, bounds.x2), bounds.y2};
    // A page wholly outside the full interval gives an inverted rectangle here, which counts as
    // empty.
    if (IsEmptyRect(knob) || (knob.x1 == bounds.x1 && knob.x2 == bounds.x2))
        return kNoKnob;
    return knob;
}

void CPanelSeqOverview::LowUpdateKnobBounds()
{
    LSharedScale const* scale = GetScale();
    fKnob = scale != nullptr && scale->IsValid()
                ? ComputeKnobBounds(GetLocalBounds(), scale->GetFullInterval(), scale->GetPageInterval())
                : kNoKnob;
}

void CPanelSeqOverview::ResizePanelSelf() { LowUpdateKnobBounds(); }

void CPanelSeqOverview::ListenToSharedScale(LScalable*, LSharedScale*, LMessage const* message)
{
    switch (message->code) {
    case kLScaleMessagePageSize:
    case kLScaleMessageEnded:
    case kLScaleMessageFull:
    case kLScaleMessagePagePosition:
        LowUpdateKnobBounds();
        SetShouldRefresh();
        return;
    default:
        return;
    }
}

void CPanelSeqOverview::DrawPanelSelf(AGLContext const& context) const
{
    AGRect const& bounds = GetLocalBounds();
    QVObjectSequence* const sequence = fSequence.Find();
    if (sequence != nullptr && GetScale() != nullptr) {
        AGInterval const& full = GetScale()->GetFullInterval();
        // Time units across and local units down: the map spans the full interval, so the drawing
        // does not depend on the page.
        AGRect const map{full.beg, bounds.y1, full.end, bounds.y2};
        CPanelSeqTrackHelpers::DrawAttachedPlayableIntvs(sequence, context, bounds, map, false, kAKNullNodeID);
    }
    if (IsEmptyRect(fKnob))
        return;
    // The caller's context is const, so the brush and pen are set on a copy.
    AGLContext copy(context);
    copy.brush = kAGNullBrush;
    copy.pen.SetStyleSolid(kCSeqOverviewKnobColor, 1.0);
    copy.DrawRect(fKnob);
}

bool CPanelSeqOverview::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire*) const
{
    return true;
}

void CPanelSeqOverview::EndGrab()
{
    LSharedScale* const scale = GetScale();
    // Cleared before the null test, so the grab ends even without a scale.
    fGrabbed = false;
    fGrabPage = AGInterval{0.0, 0.0};
    if (scale == nullptr)
        return;
    scale->SetInteractionState(0);
    scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessageEnded));
}

void CPanelSeqOverview::DoTouchEventSelf(LTouchEvent const& event)
{
    LSharedScale* const scale = GetScale();
    if (scale == nullptr || !scale->IsValid())
        return;
    switch (event.state) {
    case kLTouchDown: {
        AGPoint const p = event.localPosition;
        fGrabbed = !IsEmptyRect(fKnob) && p.x >= fKnob.x1 && p.x <= fKnob.x2 && p.y >= fKnob.y1 && p.y <= fKnob.y2;
        // Drag offsets are measured from the press, so they are paired with the page as it was
        // then, not with the page already moved.
        fGrabPage = scale->GetPageInterval();
        if (fGrabbed)
            scale->SetInteractionState(1);
        return;
    }
    case kLTouchDrag: {
        if (!fGrabbed)
            return;
        AGPoint const delta{event.localPosition.x - event.localDown.x, event.localPosition.y - event.localDown.y};
        if (scale->SetPagePositionByScrolling(GetLocalBounds(), delta, true, fGrabPage))
            scale->NotifyScaleHasChanged(this, LMessage(kLScaleMessagePagePosition));
        return;
    }
    case kLTouchUp:
    case kLTouchAbort:
        // A touch that began beside the knob never set the interaction state, so it sends no end
        // message.
        if (fGrabbed)
            EndGrab();
        return;
    default:
        return;
    }
}
