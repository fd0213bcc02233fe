/*
 * Lays the slider's track as a straight bar along the longer side of the panel and converts
 * between points and normalised positions. ResizePanelSelf picks the direction, LowRebuildPathRamp
 * stores the bar in fRampRect, and the other geometry methods read both, so they depend on that
 * order.
 */
#include "graphics/gl/AGLPath.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LSlider.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

}  // namespace

LSliderLinear::LSliderLinear(LPanel* parent, AKString const& style) : LSlider(parent, style)
{
    UpdatePanelFromAppearence();
}

void LSliderLinear::ResizePanelSelf()
{
    AGRect const& b = GetLocalBounds();
    // Must be settled before the base class rebuilds the ramp, which reads it. A square panel
    // counts as horizontal.
    fVertical = b.y2 - b.y1 > b.x2 - b.x1;
    LSlider::ResizePanelSelf();
}

AGLPath LSliderLinear::LowRebuildPathRamp()
{
    fRampRect = kAGNullRect;
    AGLPath path;
    if (GetRangeStart() == GetRangeEnd())
        return path;
    AGRect const& b = GetLocalBounds();
    double const t = Appearence().fRampThickness * 0.5;
    double const k = Appearence().fKnobSize * 0.5;
    double const cx = (b.x1 + b.x2) * 0.5;
    double const cy = (b.y1 + b.y2) * 0.5;
    // Each end is pulled in by half the knob size so the knob stays inside at both extremes: a
    // width of 200 with a knob of 20 gives a ramp from 10 to 190.
    AGRect const ramp =
        fVertical ? AGRect{cx - t, b.y1 + k, cx + t, b.y2 - k} : AGRect{b.x1 + k, cy - t, b.x2 - k, cy + t};
    if (LRectIsEmpty(ramp))
        return path;
    fRampRect = ramp;
    path.AddRoundedRect(ramp, Appearence().GetBorderRounding(), true);
    return path;
}

AGPoint LSliderLinear::LowComputeCurrentKnobPos(double p) const
{
    AGRect const& r = fRampRect;
    if (fVertical)
        return AGPoint{(r.x1 + r.x2) * 0.5, r.y1 + (r.y2 - r.y1) * p};
    return AGPoint{r.x1 + (r.x2 - r.x1) * p, (r.y1 + r.y2) * 0.5};
}

// The knob is built wider than high, which already crosses a vertical track; a horizontal one
// needs a quarter turn.
double LSliderLinear::LowCurrentKnobAngle(double) const { return fVertical ? 0.0 : -kHalfPi; }

double LSliderLinear::LowGetCurrentKnobNormalizedValue(AGPoint p) const
{
    AGRect const& r = fRampRect;
    // An empty ramp gives 0 instead of dividing by zero. Points past the ends give results below 0
    // or above 1, which the response curve clamps later.
    if (fVertical)
        return r.y2 > r.y1 ? (p.y - r.y1) / (r.y2 - r.y1) : 0.0;
    return r.x2 > r.x1 ? (p.x - r.x1) / (r.x2 - r.x1) : 0.0;
}

double LSliderLinear::LowCurrentRampDistance(AGPoint p) const
{
    AGRect const& r = fRampRect;
    double const t = Appearence().fRampThickness * 0.5;
    // Along the ramp: a and its ends a1, a2; across it: c and the centre line.
    double const a = fVertical ? p.y : p.x;
    double const a1 = fVertical ? r.y1 : r.x1;
    double const a2 = fVertical ? r.y2 : r.x2;
    double const c = fVertical ? p.x : p.y;
    double const line = fVertical ? (r.x1 + r.x2) * 0.5 : (r.y1 + r.y2) * 0.5;
    // Beyond an end, the distance runs to the end point of the centre line; alongside the ramp it
    // is counted from the edge, and is 0 on the track itself.
    if (a < a1)
        return std::hypot(a1 - a, c - line);
    if (a > a2)
        return std::hypot(a - a2, c - line);
    return std::max(0.0, std::fabs(c - line) - t);
}
