/*
 * Computes with places: it turns them into transforms, compares and blends them, clamps them to
 * their ranges, converts points, resizes and zooms about fixed points, and rounds to what the
 * preferences permit. Each operation copies the place it is given and returns the changed copy.
 * Most of the geometry rests on one relation, that a local point lands at the origin plus its
 * rotated and scaled distance from the anchor. The only state kept between calls is the grid step,
 * read from the preferences on first use.
 */
#include "widgets/geometry/LGeoPlace.h"

#include "graphics/geometry/AGAngle.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The steps must stay in ascending order for the binary search, and their ends match the zoom
// limits.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};
constexpr double kZoomStepTolerance = 0.01;
// The nudge must exceed the tolerance, or a zoom sitting on a step would be taken as still on it
// and never leave.
constexpr double kZoomStepNudge = 0.05;

// A separate flag is needed because 0 is a possible preference and cannot mean unread.
bool sGridStepRead = false;
unsigned int sGridStep = 0;

// The two rotations with one of them moved by a turn, so that going from
// the first to the second takes the short way.
void Unwrap(double* a, double* b)
{
    // One turn at most is corrected, which is enough for rotations within [0, 2 pi]. From 0.1 to
    // 6.2 the difference 6.1 exceeds pi, so the second becomes about -0.08 and the way is short.
    double const delta = *b - *a;
    if (delta > kAGPi)
        *b -= kAG2Pi;
    else if (delta < -kAGPi)
        *a -= kAG2Pi;
}

// Turns and scales a distance, without any translation; callers add the origin themselves.
AGPoint Rotated(AGPoint v, double zoom, double rotation)
{
    double const c = std::cos(rotation);
    double const s = std::sin(rotation);
    return AGPoint{zoom * (v.x * c - v.y * s), zoom * (v.x * s + v.y * c)};
}

double ClampZoom(double zoom) { return std::clamp(zoom, kLGeoZoomMin, kLGeoZoomMax); }

double ConstrainZoom(double zoom, uint8_t mode, int direction)
{
    switch (mode) {
    case 1:
        return LGeoPlaceScaleGetConstrained(zoom, direction);
    case 2:
        return 1.0;
    case 3:
        return 0.25;
    default:
        return zoom;
    }
}

double ConstrainRotation(double rotation, uint8_t mode, int direction)
{
    if (mode >= 2)
        return 0.0;
    if (mode != 1)
        return rotation;
    // A rotation of 0.5 is 1.27 steps: down and nearest give one step, 0.393, and up gives two,
    // 0.785.
    double const steps = rotation / kRotaMulRound;
    if (direction < 0)
        return std::floor(steps) * kRotaMulRound;
    if (direction > 0)
        return std::ceil(steps) * kRotaMulRound;
    return std::round(steps) * kRotaMulRound;
}

// Rounding half up onto a multiple of the step.
double Snap(double value, double step) { return std::floor(value / step + 0.5) * step; }

}  // namespace

AGAffineTransform LGeoPlaceGetAffineTransform(LGeoPlace const& place)
{
    double const z = place.zoom;
    double const c = std::cos(place.rotation);
    double const s = std::sin(place.rotation);
    double const ax = place.anchor.x;
    double const ay = place.anchor.y;
    // The translation is the origin minus the transformed anchor, so the anchor lands on the
    // origin. With zoom 2, no rotation, anchor x 10 and origin x 100 it is 80, and 2 * 10 + 80 =
    // 100.
    return AGAffineTransform{
        z * c, z * s, -z * s, z * c, place.origin.x - z * (ax * c - ay * s), place.origin.y - z * (ax * s + ay * c)};
}

bool LGeoPlaceIsAlmostEqual(LGeoPlace const& a, LGeoPlace const& b, LGeoPlace const& tolerance)
{
    double ra = a.rotation;
    double rb = b.rotation;
    Unwrap(&ra, &rb);
    return std::fabs(b.origin.x - a.origin.x) <= tolerance.origin.x &&
           std::fabs(b.origin.y - a.origin.y) <= tolerance.origin.y &&
           std::fabs(b.anchor.x - a.anchor.x) <= tolerance.anchor.x &&
           std::fabs(b.anchor.y - a.anchor.y) <= tolerance.anchor.y && std::fabs(rb - ra) <= tolerance.rotation &&
           std::fabs(b.zoom / a.zoom - 1.0) <= tolerance.zoom;
}

// Midway from zoom 1 to 4 the geometric way gives 2 and the linear one 2.5. The rotation is not
// normalised and may come out negative; t is not clamped, so values outside [0, 1] extrapolate.
LGeoPlace LGeoPlaceInterpolate(LGeoPlace const& a, LGeoPlace const& b, double t, bool linearZoom)
{
    double ra = a.rotation;
    double rb = b.rotation;
    Unwrap(&ra, &rb);
    LGeoPlace r;
    r.origin = AGPoint{a.origin.x + (b.origin.x - a.origin.x) * t, a.origin.y + (b.origin.y - a.origin.y) * t};
    r.anchor = AGPoint{a.anchor.x + (b.anchor.x - a.anchor.x) * t, a.anchor.y + (b.anchor.y - a.anchor.y) * t};
    r.rotation = ra + (rb - ra) * t;
    // A geometric step needs two zooms above 0; anything else goes linearly.
    if (linearZoom || !(a.zoom > 0.0) || !(b.zoom > 0.0))
        r.zoom = a.zoom + (b.zoom - a.zoom) * t;
    else
        r.zoom = a.zoom * std::pow(b.zoom / a.zoom, t);
    return r;
}

double LGeoPlaceNormalizeRotation(double rotation)
{
    if (rotation >= 0.0)
        return std::fmod(rotation, kAG2Pi);
    // fmod keeps the sign of its first argument, so the rotation is negated first: -pi / 2 gives 3
    // pi / 2.
    return kAG2Pi - std::fmod(-rotation, kAG2Pi);
}

LGeoPlace LGeoPlaceSlateClamp(LGeoPlace const& place)
{
    LGeoPlace r = place;
    // A slate's origin is a layer point and gets both bounds, while its anchor is half a size and
    // only has to be non-negative. The layer clamp swaps these roles, as there the anchor is the
    // layer point.
    r.origin.x = std::clamp(place.origin.x, 0.0, kLGeoLayerSize);
    r.origin.y = std::clamp(place.origin.y, 0.0, kLGeoLayerSize);
    r.zoom = ClampZoom(place.zoom);
    r.rotation = LGeoPlaceNormalizeRotation(place.rotation);
    r.anchor.x = std::max(place.anchor.x, 0.0);
    r.anchor.y = std::max(place.anchor.y, 0.0);
    return r;
}

LGeoPlace LGeoPlaceLayerClamp(LGeoPlace const& place)
{
    LGeoPlace r = place;
    r.origin.x = std::max(place.origin.x, 0.0);
    r.origin.y = std::max(place.origin.y, 0.0);
    r.zoom = ClampZoom(place.zoom);
    r.rotation = LGeoPlaceNormalizeRotation(place.rotation);
    r.anchor.x = std::clamp(place.anchor.x, 0.0, kLGeoLayerSize);
    r.anchor.y = std::clamp(place.anchor.y, 0.0, kLGeoLayerSize);
    return r;
}

AGPoint LGeoPlaceSlateGetGlobalPosInLayer(LGeoPlace const& place, AGPoint local, bool clampToSlate)
{
    if (clampToSlate) {
        // The extent is twice the anchor, so this relies on the anchor being the centre. Taking
        // the minimum first makes a negative anchor give 0.
        local.x = std::max(0.0, std::min(local.x, 2.0 * place.anchor.x));
        local.y = std::max(0.0, std::min(local.y, 2.0 * place.anchor.y));
    }
    AGPoint const v = Rotated(AGPoint{local.x - place.anchor.x, local.y - place.anchor.y}, place.zoom, place.rotation);
    return AGPoint{place.origin.x + v.x, place.origin.y + v.y};
}

AGPoint LGeoPlaceSlateGetOriginInLayer(LGeoPlace const& place, AGPoint local, AGPoint target, bool clampToSlate)
{
    // The point's offset from the origin does not depend on where the origin is, so it can be
    // measured at the present place and subtracted from the target.
    AGPoint const pos = LGeoPlaceSlateGetGlobalPosInLayer(place, local, clampToSlate);
    return AGPoint{target.x - (pos.x - place.origin.x), target.y - (pos.y - place.origin.y)};
}

LGeoPlace LGeoPlaceSlateApplySize(LGeoPlace const& place, AGSize size, int fixedX, int fixedY)
{
    if (size.width < 0.0 || size.height < 0.0)
        return place;
    LGeoPlace r = place;
    r.anchor = AGPoint{size.width / 2.0, size.height / 2.0};
    if (fixedX != 0 || fixedY != 0) {
        double const dx = r.anchor.x - place.anchor.x;
        double const dy = r.anchor.y - place.anchor.y;
        // The anchor is the centre, so keeping an edge means moving the origin by half the growth.
        // From width 100 to 200 with the left edge kept, dx is 50: at zoom 1 the edge stays at
        // origin - 50, since the new origin is 50 further and the half width 100. Rotating the
        // shift keeps the edge in place on a turned slate too.
        AGPoint const shift{fixedX < 0 ? dx : (fixedX > 0 ? -dx : 0.0), fixedY < 0 ? dy : (fixedY > 0 ? -dy : 0.0)};
        AGPoint const v = Rotated(shift, place.zoom, place.rotation);
        r.origin = AGPoint{place.origin.x + v.x, place.origin.y + v.y};
    }
    return r;
}

LGeoPlace LGeoPlaceLayerApplyScale(LGeoPlace const& place, AGPoint pivot, double factor)
{
    double const zoom = ClampZoom(place.zoom * factor);
    if (zoom == place.zoom)
        return place;
    // The ratio uses the clamped zoom, so the pivot stays put even when the factor is cut short.
    // Going from zoom 1 to 2 about 100 with the anchor at 300 gives 100 + 0.5 * 200 = 200, and the
    // pivot is 200 units from the view's centre before and after.
    double const k = place.zoom / zoom;
    LGeoPlace r = place;
    r.zoom = zoom;
    r.anchor = AGPoint{pivot.x + k * (place.anchor.x - pivot.x), pivot.y + k * (place.anchor.y - pivot.y)};
    return r;
}

double LGeoPlaceScaleGetConstrained(double zoom, int direction)
{
    if (direction < -1)
        zoom -= kZoomStepNudge;
    else if (direction > 1)
        zoom += kZoomStepNudge;
    auto const first = std::begin(kZoomSteps);
    auto const end = std::end(kZoomSteps);
    // Finds the first step not below the zoom. From 1.0, direction 1 finds 1.0 itself and stays,
    // while direction 2 searches for 1.05 and gives 1.5. Beyond either end the outermost step is
    // returned, so the reads of both neighbours below stay inside the table.
    auto const at = std::lower_bound(first, end, zoom);
    if (at == first)
        return *first;
    if (at == end)
        return *(end - 1);
    double const below = *(at - 1);
    double const above = *at;
    if (std::fabs(below - zoom) <= kZoomStepTolerance)
        return below;
    if (std::fabs(above - zoom) <= kZoomStepTolerance)
        return above;
    if (direction > 0)
        return above;
    if (direction < 0)
        return below;
    // The strict comparison sends a tie upwards: 1.25 lies midway between 1.0 and 1.5 and gives
    // 1.5.
    return zoom - below < above - zoom ? below : above;
}

LGeoPlace LGeoPlaceLayerGetConstrained(LGeoPlace const& place, LGeoConstraint constraint, int direction)
{
    if (constraint.zoomMode == 0 && constraint.rotationMode == 0)
        return place;
    LGeoPlace r = place;
    r.zoom = ConstrainZoom(place.zoom, constraint.zoomMode, direction);
    r.rotation = ConstrainRotation(place.rotation, constraint.rotationMode, direction);
    return r;
}

LGeoPlace LGeoPlaceSlateGetConstrained(LGeoPlace const& place, LGeoConstraint constraint)
{
    if (constraint.positionGrid == 0 && constraint.zoomMode == 0 && constraint.rotationMode == 0)
        return place;
    LGeoPlace r = place;
    r.zoom = ConstrainZoom(place.zoom, constraint.zoomMode, 0);
    r.rotation = ConstrainRotation(place.rotation, constraint.rotationMode, 0);
    double const step = LGeoPlaceGetGridStep();
    // A step below 1 (a preference of 0) is no grid: dividing by it would
    // give places of NaN or infinities, which documents would then keep.
    if (constraint.positionGrid != 0 && step >= 1.0) {
        double const z = ClampZoom(r.zoom);
        // The half size at the slate's zoom leads from the centre to the left and top edges, y
        // growing upwards. The edge is snapped and the centre put back: with step 20, origin 133
        // and half width 50, the left edge 83 goes to 80 and the origin to 130.
        double const ax = r.anchor.x * z;
        double const ay = r.anchor.y * z;
        r.origin.x = Snap(r.origin.x - ax, step) + ax;
        r.origin.y = Snap(r.origin.y + ay, step) - ay;
    }
    return r;
}

LGeoPlace LGeoPlaceSlateGetConstrainedToFit(LGeoPlace const& slate, LGeoPlace const& layer, AGSize const& viewSize,
                                            bool larger)
{
    double const d = larger ? 1.5 : 1.0;
    LGeoPlace r;
    r.zoom = d;
    r.rotation = 0.0;
    // Dividing by the zoom makes the scaled width match the view: 900 wide at 1.5 gives an anchor
    // of 300, and 2 * 300 * 1.5 = 900. The height stays the slate's own.
    r.anchor = AGPoint{viewSize.width / d / 2.0, slate.anchor.y};
    // The layer's anchor is the point at the view's centre. For a view 600 high, zoom 1.5 and
    // anchor y 100, the origin lies 150 above it and the top edge another 150, which is half the
    // view.
    r.origin = AGPoint{layer.anchor.x, layer.anchor.y + (viewSize.height - 2.0 * d * slate.anchor.y) / 2.0};
    return r;
}

unsigned int LGeoPlaceGetGridStep()
{
    if (!sGridStepRead) {
        sGridStep = LWidgetServices::Get().GetPrefBackgroundGridStep();
        sGridStepRead = true;
    }
    return sGridStep;
}

void LGeoPlaceForgetGridStep() { sGridStepRead = false; }
