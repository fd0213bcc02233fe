/*
 * Lays the slider's track along a circle and converts between angles and normalised positions.
 * Angles are kept in radians as a start and a non-negative span, and points are measured as a turn
 * from that start. LowRebuildPathRamp also sets fRingRadius, on which the knob position and the
 * distance test depend, so it must run before them.
 */
#include "graphics/gl/AGLPath.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LSlider.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Into [0, 2π).
double Turn(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    // A tiny negative angle plus a full turn can round to exactly 2π, which would fall outside the
    // half-open range.
    return angle >= kTwoPi ? 0.0 : angle;
}

void NormaliseAngles(double startDegrees, double spanDegrees, double* start, double* span)
{
    // A negative span is turned around: start 90 with span -60 becomes start 30 with span 60.
    // Spans beyond a full turn are cut to one.
    double const s = spanDegrees >= 0.0 ? startDegrees : startDegrees + spanDegrees;
    *start = Turn(Radians(s));
    *span = std::min(std::fabs(Radians(spanDegrees)), kTwoPi);
}

}  // namespace

LSliderCircular::LSliderCircular(LPanel* parent, double startDegrees, double spanDegrees, AKString const& style)
    : LSlider(parent, style)
{
    NormaliseAngles(startDegrees, spanDegrees, &fStartAngle, &fSpanAngle);
    UpdatePanelFromAppearence();
}

bool LSliderCircular::SetRampAngles(double startDegrees, double spanDegrees)
{
    double start = 0.0;
    double span = 0.0;
    NormaliseAngles(startDegrees, spanDegrees, &start, &span);
    // Compared after normalising, so 90 with -60 counts as no change from 30 with 60.
    if (start == fStartAngle && span == fSpanAngle)
        return false;
    fStartAngle = start;
    fSpanAngle = span;
    RebuildRampAndKnob();
    SetShouldRefresh();
    return true;
}

AGPoint LSliderCircular::GetRingCentre() const
{
    AGRect const& b = GetLocalBounds();
    return AGPoint{(b.x1 + b.x2) * 0.5, (b.y1 + b.y2) * 0.5};
}

AGPoint LSliderCircular::PointAt(double angle) const
{
    AGPoint const c = GetRingCentre();
    return AGPoint{c.x + fRingRadius * std::cos(angle), c.y + fRingRadius * std::sin(angle)};
}

AGLPath LSliderCircular::LowRebuildPathRamp()
{
    // Reset first, so that an early return does not leave the radius of an earlier build.
    fRingRadius = 0.0;
    AGLPath path;
    if (GetRangeStart() == GetRangeEnd())
        return path;
    AGRect const& b = GetLocalBounds();
    double const side = std::min(b.x2 - b.x1, b.y2 - b.y1);
    double const t = Appearence().fRampThickness;
    // Leaves room for the wider of track and knob: side 100, thickness 6 and knob 20 give r = 40,
    // with edges at 43 and 37.
    double const r = (side - std::max(t, Appearence().fKnobSize)) * 0.5;
    if (!(r > 2.0 * t))
        return path;
    fRingRadius = r;
    AGPoint const c = GetRingCentre();
    double const outer = r + t * 0.5;
    double const inner = r - t * 0.5;
    double const a0 = fStartAngle;
    double const span = fSpanAngle;
    if (span >= kTwoPi) {
        path.AddEllipseInRect(AGRect{c.x - outer, c.y - outer, c.x + outer, c.y + outer}, true);
        path.AddEllipseInRect(AGRect{c.x - inner, c.y - inner, c.x + inner, c.y + inner}, true);
        return path;
    }
    // The outline runs along the outer edge, around the far end, back along the inner edge and
    // around the start. Each round cap is a half circle centred on the middle line, beginning at
    // the edge just drawn, so fRingRadius must be set before PointAt is used.
    path.StartSubPath(AGPoint{c.x + outer * std::cos(a0), c.y + outer * std::sin(a0)});
    path.AddArc(c, outer, a0, span);
    if (Appearence().fBorderShape == kLAppearShapeFullyRounded)
        path.AddArc(PointAt(a0 + span), t * 0.5, a0 + span, kPi);
    path.AddArc(c, inner, a0 + span, -span);
    if (Appearence().fBorderShape == kLAppearShapeFullyRounded)
        path.AddArc(PointAt(a0), t * 0.5, a0 + kPi, kPi);
    path.CloseSubPath();
    return path;
}

AGPoint LSliderCircular::LowComputeCurrentKnobPos(double p) const { return PointAt(fStartAngle + p * fSpanAngle); }

// The same angle as the knob's position on the ring, which lays its width along the radius.
double LSliderCircular::LowCurrentKnobAngle(double p) const { return fStartAngle + p * fSpanAngle; }

double LSliderCircular::AngleFromStart(AGPoint p) const
{
    AGPoint const c = GetRingCentre();
    return Turn(std::atan2(p.y - c.y, p.x - c.x) - fStartAngle);
}

double LSliderCircular::LowGetCurrentKnobNormalizedValue(AGPoint p) const
{
    if (fSpanAngle == 0.0)
        return 0.0;
    double const a = AngleFromStart(p);
    if (a <= fSpanAngle)
        return a / fSpanAngle;
    // Points in the gap go to the nearer end. With a span of 270 degrees the gap's middle is at
    // 135 + 180 = 315: a point at 300 gives 1, one at 330 gives 0.
    return a > fSpanAngle * 0.5 + kPi ? 0.0 : 1.0;
}

double LSliderCircular::LowCurrentRampDistance(AGPoint p) const
{
    AGPoint const c = GetRingCentre();
    double const a = AngleFromStart(p);
    if (a <= fSpanAngle) {
        double const d = std::hypot(p.x - c.x, p.y - c.y);
        return std::max(0.0, std::fabs(d - fRingRadius) - Appearence().fRampThickness * 0.5);
    }
    // Splits the gap at the same middle as the normalised value, so the distance is measured to
    // the very end the knob would go to.
    AGPoint const end = a <= fSpanAngle * 0.5 + kPi ? PointAt(fStartAngle + fSpanAngle) : PointAt(fStartAngle);
    return std::hypot(p.x - end.x, p.y - end.y);
}
