/*
 * Evaluates quadratic and cubic Bezier curves, finds their bounding boxes and turns them into
 * polylines. A resampling mode is first translated into either a point count or a precision, which
 * selects the regular or the adaptive form. The regular form evaluates the curve at even parameter
 * steps. The adaptive form halves the curve until each piece passes a flatness test, with the
 * recursive helpers appending interior points and their callers adding the two ends. Points are
 * appended in order of rising parameter, so the curves of a path can share one array.
 */
#include "graphics/geometry/AGBezier.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this a cross product counts as zero: the control point lies on the
// chord's line.
constexpr double kCrossEpsilon = 1e-30;

// The flatness test of a curve whose control points lie on its chord's line:
// its midpoint near the chord's middle.
bool MidpointNearChord(double midx, double midy, double ax, double ay, double ex, double ey, double threshold)
{
    // Compares squared distances, so no square root is needed: a threshold of 0.25 allows the
    // midpoint to lie 0.5 units from the chord's middle.
    double const dx = midx - (ax + ex) / 2.0;
    double const dy = midy - (ay + ey) / 2.0;
    return dx * dx + dy * dy <= threshold;
}

// A resampling mode in decoded form: count matters when regular is true, precision when it is
// false, and the unused one is 0.
struct ModeChoice {
    bool regular;
    unsigned int count;
    double precision;
};

ModeChoice ChooseMode(AGBezierResampleMode mode)
{
    switch (mode) {
    case 1:
        return {true, 5, 0.0};
    case 2:
        return {true, 9, 0.0};
    case 3:
        return {true, 17, 0.0};
    case 4:
        return {false, 0, 1.0};
    case 6:
        return {false, 0, 4.0};
    default:
        return {false, 0, 2.0};
    }
}

// The flatness threshold of a precision: 0.25 / p^2, p within [0.25, 16].
double Threshold(double precision)
{
    // NaN is replaced first because clamp would let it through, and a NaN threshold fails every
    // flatness comparison, forcing halving down to the depth limit. Precision 2 gives 0.25 / 4 =
    // 0.0625, the square of a 0.25 unit distance.
    double p = std::isnan(precision) ? 2.0 : std::clamp(precision, 0.25, 16.0);
    return 0.25 / (p * p);
}

// The steps of a regular resampling, or 0 when nothing is appended.
unsigned int RegularSteps(unsigned int count) { return count < 2 ? 0 : std::min(count, kAGBezierMaxRegularPoints) - 1; }

// Folds the point into the box.
void Fold(AGPoint p, AGPoint* lo, AGPoint* hi)
{
    lo->x = std::min(lo->x, p.x);
    lo->y = std::min(lo->y, p.y);
    hi->x = std::max(hi->x, p.x);
    hi->y = std::max(hi->y, p.y);
}

void GiveBox(AGPoint lo, AGPoint hi, AGPoint* outMin, AGPoint* outMax)
{
    if (outMin != nullptr)
        *outMin = lo;
    if (outMax != nullptr)
        *outMax = hi;
}

// The roots in (0, 1) of the derivative of a cubic on one axis.
int CubicAxisRoots(double p0, double c1, double c2, double p1, double roots[2])
{
    // These are the coefficients of a t^2 + b t + c, the derivative divided by 3, which has the
    // same roots.
    double const a = -p0 + 3.0 * c1 - 3.0 * c2 + p1;
    double const b = 2.0 * (p0 - 2.0 * c1 + c2);
    double const c = c1 - p0;
    double found[2];
    int n = 0;
    // With a = 0 the derivative is linear. Values 0, 1, 1, 0 give a = 0, b = -2, c = 1 and the
    // single root 0.5. If b is 0 too, the derivative is constant and there is no turning point to
    // report.
    if (a != 0.0) {
        double const disc = b * b - 4.0 * a * c;
        // A negative discriminant means the curve never turns on this axis, so its end points
        // already bound it.
        if (disc >= 0.0) {
            double const s = std::sqrt(disc);
            found[n++] = (-b + s) / (2.0 * a);
            found[n++] = (-b - s) / (2.0 * a);
        }
    } else if (b != 0.0) {
        found[n++] = -c / b;
    }
    int inside = 0;
    for (int i = 0; i < n; ++i) {
        // Roots at or beyond 0 and 1 are dropped, since the callers start their box from both end
        // points. A double root may be returned twice, which is harmless when folded into a box.
        if (found[i] > 0.0 && found[i] < 1.0)
            roots[inside++] = found[i];
    }
    return inside;
}

}  // namespace

// --- Quadratic ---

AGPoint AGBezierQuadGetPoint(AGPoint p0, AGPoint c, AGPoint p1, double t)
{
    double const u = 1.0 - t;
    double const w0 = u * u;
    double const w1 = 2.0 * t * u;
    double const w2 = t * t;
    return AGPoint{w0 * p0.x + w1 * c.x + w2 * p1.x, w0 * p0.y + w1 * c.y + w2 * p1.y};
}

void AGBezierQuadGetMinimax(AGPoint p0, AGPoint c, AGPoint p1, AGPoint* outMin, AGPoint* outMax)
{
    AGPoint lo = {std::min(p0.x, p1.x), std::min(p0.y, p1.y)};
    AGPoint hi = {std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    // The derivative on one axis is zero at (p0 - c) / (p0 - 2c + p1). For x values 0, 10, 0 that
    // is -10 / -20 = 0.5, where x is 5, so the box reaches 5 and not the control point's 10. A
    // zero denominator means no turning point, and the substitute 0 fails the range test below.
    double const denX = p0.x - 2.0 * c.x + p1.x;
    double const denY = p0.y - 2.0 * c.y + p1.y;
    double const tx = denX != 0.0 ? (p0.x - c.x) / denX : 0.0;
    double const ty = denY != 0.0 ? (p0.y - c.y) / denY : 0.0;
    // The whole point is folded although just one axis turns here; it lies on the curve, so its
    // other coordinate cannot make the box too large.
    if (tx > 0.0 && tx < 1.0)
        Fold(AGBezierQuadGetPoint(p0, c, p1, tx), &lo, &hi);
    if (ty > 0.0 && ty < 1.0)
        Fold(AGBezierQuadGetPoint(p0, c, p1, ty), &lo, &hi);
    GiveBox(lo, hi, outMin, outMax);
}

void AGBezierQuadAppendResampled(AGPointArray* array, AGPoint p0, AGPoint c, AGPoint p1, AGBezierResampleMode mode,
                                 bool includeStart)
{
    ModeChoice const choice = ChooseMode(mode);
    if (choice.regular)
        AGBezierQuadAppendResampledRegular(array, p0, c, p1, choice.count, includeStart);
    else
        AGBezierQuadAppendResampledAdaptive(array, p0, c, p1, choice.precision, includeStart);
}

AGPointArray AGBezierQuadGetResampled(AGPoint p0, AGPoint c, AGPoint p1, AGBezierResampleMode mode, bool includeStart)
{
    AGPointArray array;
    AGBezierQuadAppendResampled(&array, p0, c, p1, mode, includeStart);
    return array;
}

void AGBezierQuadAppendResampledRegular(AGPointArray* array, AGPoint p0, AGPoint c, AGPoint p1, unsigned int count,
                                        bool includeStart)
{
    unsigned int const steps = RegularSteps(count);
    if (steps == 0)
        return;
    array->Reserve(array->Count() + steps + 1);
    // Leaving out the start lets a curve continue an array that already ends at p0 without a
    // duplicate point. At j = steps t is exactly 1, the other weights vanish and the last point is
    // p1. A count of 5 without the start gives t = 0.25, 0.5, 0.75 and 1.
    for (unsigned int j = includeStart ? 0 : 1; j <= steps; ++j)
        array->Push(AGBezierQuadGetPoint(p0, c, p1, static_cast<double>(j) / steps));
}

AGPointArray AGBezierQuadGetResampledRegular(AGPoint p0, AGPoint c, AGPoint p1, unsigned int count, bool includeStart)
{
    AGPointArray array;
    AGBezierQuadAppendResampledRegular(&array, p0, c, p1, count, includeStart);
    return array;
}

void AGBezierQuadAppendResampledAdaptive(AGPointArray* array, AGPoint p0, AGPoint c, AGPoint p1, double precision,
                                         bool includeStart)
{
    if (includeStart)
        array->Push(p0);
    // The helper appends interior points only, so p0 is pushed before it and p1 after it.
    _LowBezierQuadResampledAdaptive(array, Threshold(precision), 0, p0.x, p0.y, c.x, c.y, p1.x, p1.y);
    array->Push(p1);
}

AGPointArray AGBezierQuadGetResampledAdaptive(AGPoint p0, AGPoint c, AGPoint p1, double precision, bool includeStart)
{
    AGPointArray array;
    AGBezierQuadAppendResampledAdaptive(&array, p0, c, p1, precision, includeStart);
    return array;
}

void _LowBezierQuadResampledAdaptive(AGPointArray* array, double threshold, unsigned int depth, double ax, double ay,
                                     double bx, double by, double ex, double ey)
{
    for (;;) {
        // Halves the curve at t = 1/2 by repeated midpoints: (a, m1, mid) is the first half and
        // (mid, m2, e) the second.
        double const m1x = (ax + bx) / 2.0, m1y = (ay + by) / 2.0;
        double const m2x = (bx + ex) / 2.0, m2y = (by + ey) / 2.0;
        double const midx = (m1x + m2x) / 2.0, midy = (m1y + m2y) / 2.0;

        // Forces the end of halving at depth 9, so one curve yields at most 2^9 = 512 midpoints,
        // even when its coordinates never satisfy the test.
        bool flat = depth > kAGBezierMaxAdaptiveDepth;
        if (!flat) {
            // The cross product k is the chord length times the control point's distance from the
            // chord's line. Comparing k^2 with chord2 * threshold thus compares squared distance
            // with threshold, without a division that a zero chord would break. For a chord from
            // (0, 0) to (4, 0) and control (2, 0.2), k^2 is 0.64 against 16 * 0.0625 = 1, so the
            // piece is flat.
            double const k = (bx - ex) * (ey - ay) - (by - ey) * (ex - ax);
            if (std::fabs(k) > kCrossEpsilon) {
                double const chord2 = (ex - ax) * (ex - ax) + (ey - ay) * (ey - ay);
                flat = k * k <= chord2 * threshold;
            } else {
                // On the chord's line the distance is 0 even if the curve runs out past its ends.
                // With x values 0, 10, 0 on a line the midpoint is at 5 and the chord's middle at
                // 0, so the piece is still split.
                flat = MidpointNearChord(midx, midy, ax, ay, ex, ey, threshold);
            }
        }
        if (flat) {
            array->Push(AGPoint{midx, midy});
            return;
        }
        // The first half must be finished before the second so that points arrive in curve order.
        _LowBezierQuadResampledAdaptive(array, threshold, depth + 1, ax, ay, m1x, m1y, midx, midy);
        // The second half continues in this call.
        ax = midx, ay = midy, bx = m2x, by = m2y;
        // Keeps the depth equal for both halves; without it the continued half would escape the
        // limit.
        ++depth;
    }
}

// --- Cubic ---

AGPoint AGBezierCubicGetPoint(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, double t)
{
    double const u = 1.0 - t;
    double const w0 = u * u * u;
    double const w1 = 3.0 * t * u * u;
    double const w2 = 3.0 * t * t * u;
    double const w3 = t * t * t;
    return AGPoint{w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p1.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p1.y};
}

void AGBezierCubicGetMinimax(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, AGPoint* outMin, AGPoint* outMax)
{
    AGPoint lo = {std::min(p0.x, p1.x), std::min(p0.y, p1.y)};
    AGPoint hi = {std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    double roots[2];
    // Each axis is solved separately, and the roots array is reused once the x turning points have
    // been folded in.
    int n = CubicAxisRoots(p0.x, c1.x, c2.x, p1.x, roots);
    for (int i = 0; i < n; ++i)
        Fold(AGBezierCubicGetPoint(p0, c1, c2, p1, roots[i]), &lo, &hi);
    n = CubicAxisRoots(p0.y, c1.y, c2.y, p1.y, roots);
    for (int i = 0; i < n; ++i)
        Fold(AGBezierCubicGetPoint(p0, c1, c2, p1, roots[i]), &lo, &hi);
    GiveBox(lo, hi, outMin, outMax);
}

void AGBezierCubicAppendResampled(AGPointArray* array, AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1,
                                  AGBezierResampleMode mode, bool includeStart)
{
    ModeChoice const choice = ChooseMode(mode);
    if (choice.regular)
        AGBezierCubicAppendResampledRegular(array, p0, c1, c2, p1, choice.count, includeStart);
    else
        AGBezierCubicAppendResampledAdaptive(array, p0, c1, c2, p1, choice.precision, includeStart);
}

AGPointArray AGBezierCubicGetResampled(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, AGBezierResampleMode mode,
                                       bool includeStart)
{
    AGPointArray array;
    AGBezierCubicAppendResampled(&array, p0, c1, c2, p1, mode, includeStart);
    return array;
}

void AGBezierCubicAppendResampledRegular(AGPointArray* array, AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1,
                                         unsigned int count, bool includeStart)
{
    unsigned int const steps = RegularSteps(count);
    if (steps == 0)
        return;
    array->Reserve(array->Count() + steps + 1);
    // As for the quadratic, t reaches exactly 1 on the last step, so the polyline ends on p1.
    for (unsigned int j = includeStart ? 0 : 1; j <= steps; ++j)
        array->Push(AGBezierCubicGetPoint(p0, c1, c2, p1, static_cast<double>(j) / steps));
}

AGPointArray AGBezierCubicGetResampledRegular(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, unsigned int count,
                                              bool includeStart)
{
    AGPointArray array;
    AGBezierCubicAppendResampledRegular(&array, p0, c1, c2, p1, count, includeStart);
    return array;
}

void AGBezierCubicAppendResampledAdaptive(AGPointArray* array, AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1,
                                          double precision, bool includeStart)
{
    if (includeStart)
        array->Push(p0);
    _LowBezierCubicResampledAdaptive(array, Threshold(precision), 0, p0.x, p0.y, c1.x, c1.y, c2.x, c2.y, p1.x, p1.y);
    array->Push(p1);
}

AGPointArray AGBezierCubicGetResampledAdaptive(AGPoint p0, AGPoint c1, AGPoint c2, AGPoint p1, double precision,
                                               bool includeStart)
{
    AGPointArray array;
    AGBezierCubicAppendResampledAdaptive(&array, p0, c1, c2, p1, precision, includeStart);
    return array;
}

void _LowBezierCubicResampledAdaptive(AGPointArray* array, double threshold, unsigned int depth, double ax, double ay,
                                      double bx, double by, double cx, double cy, double ex, double ey)
{
    for (;;) {
        // One halving step for a cubic: the first half is (a, m1, q1, mid) and the second (mid,
        // q2, m3, e).
        double const m1x = (ax + bx) / 2.0, m1y = (ay + by) / 2.0;
        double const m2x = (bx + cx) / 2.0, m2y = (by + cy) / 2.0;
        double const m3x = (cx + ex) / 2.0, m3y = (cy + ey) / 2.0;
        double const q1x = (m1x + m2x) / 2.0, q1y = (m1y + m2y) / 2.0;
        double const q2x = (m2x + m3x) / 2.0, q2y = (m2y + m3y) / 2.0;
        double const midx = (q1x + q2x) / 2.0, midy = (q1y + q2y) / 2.0;

        bool flat = depth > kAGBezierMaxAdaptiveDepth;
        // The whole curve is split at least once because its midpoint can mislead. Values 0, 30,
        // -20, 10 along a line have their midpoint at 40 / 8 = 5, exactly the chord's middle, yet
        // the curve runs to 10 and back to 0 before it ends.
        if (!flat && depth > 0) {
            double const hx = ex - ax, hy = ey - ay;
            double const chord2 = hx * hx + hy * hy;
            // k2 and k3 are the chord length times the distance of each control point from the
            // chord's line. Absolute values stop controls on opposite sides, as in an S shape,
            // from cancelling in the sum below.
            double const k2 = std::fabs((bx - ex) * hy - (by - ey) * hx);
            double const k3 = std::fabs((cx - ex) * hy - (cy - ey) * hx);
            bool const big2 = k2 > kCrossEpsilon;
            bool const big3 = k3 > kCrossEpsilon;
            if (big2 && big3) {
                // The two distances are added before the test: at precision 2 the sum may reach
                // 0.25, so 0.1 and 0.1 pass while 0.15 and 0.15 cause a split.
                flat = (k2 + k3) * (k2 + k3) <= chord2 * threshold;
            } else if (big2 || big3) {
                // One control point lies on the chord's line, so the other alone decides.
                double const k = big2 ? k2 : k3;
                flat = k * k <= chord2 * threshold;
            } else {
                flat = MidpointNearChord(midx, midy, ax, ay, ex, ey, threshold);
            }
        }
        if (flat) {
            // Just the midpoint is stored; the joints between neighbouring pieces are not, and the
            // polyline runs from midpoint to midpoint.
            array->Push(AGPoint{midx, midy});
            return;
        }
        _LowBezierCubicResampledAdaptive(array, threshold, depth + 1, ax, ay, m1x, m1y, q1x, q1y, midx, midy);
        // The second half continues in this call.
        ax = midx, ay = midy, bx = q2x, by = q2y, cx = m3x, cy = m3y;
        // The continued half counts as one level deeper, like the recursive one, so both meet the
        // same limit.
        ++depth;
    }
}
