#pragma once

// Placement of slates and of the slates layer. A slate is placed on the
// layer, and the layer in the view, by the same record: the local point
// `anchor` goes to `origin`, scaled by `zoom` and turned by `rotation`
// (radians, counter-clockwise) about it. For a slate the anchor is normally
// its centre (half its size), and its local extent is [0, 2 x anchor]; for
// the layer the origin is the view's centre and the anchor the layer point
// shown there.
//
// The functions are pure: they take places and give new ones. Ranges: the
// layer is the square [0, 100000] x [0, 100000], zoom runs from 0.25 to 4,
// and the clamps bring rotations into [0, 2 pi].

#include "foundation/geometry/AGRect.h"

#include <cstdint>

struct LGeoPlace {
    AGPoint origin;
    double zoom;
    double rotation;
    AGPoint anchor;
};

// What the preferences allow a place to be: three bytes.
//   positionGrid  0 free; otherwise slate corners snap to the background grid
//   zoomMode      0 free; 1 zoom steps; 2 fixed at 1; 3 fixed at 0.25
//   rotationMode  0 free; 1 multiples of kRotaMulRound; 2 or more fixed at 0
// All zero changes nothing; the layer uses the zoom and rotation bytes only.
struct LGeoConstraint {
    uint8_t positionGrid;
    uint8_t zoomMode;
    uint8_t rotationMode;
};

inline bool operator==(LGeoPlace const& a, LGeoPlace const& b)
{
    return a.origin == b.origin && a.zoom == b.zoom && a.rotation == b.rotation && a.anchor == b.anchor;
}
inline bool operator!=(LGeoPlace const& a, LGeoPlace const& b) { return !(a == b); }
inline bool operator==(LGeoConstraint a, LGeoConstraint b)
{
    return a.positionGrid == b.positionGrid && a.zoomMode == b.zoomMode && a.rotationMode == b.rotationMode;
}
inline bool operator!=(LGeoConstraint a, LGeoConstraint b) { return !(a == b); }

constexpr double kRotaMulRound = 0.39269908169872414;  // pi / 8
constexpr double kLGeoLayerSize = 100000.0;
constexpr double kLGeoZoomMin = 0.25;
constexpr double kLGeoZoomMax = 4.0;

// x' = origin + zoom * R(rotation) * (p - anchor).
AGAffineTransform LGeoPlaceGetAffineTransform(LGeoPlace const& place);

// Field by field within the tolerance's fields: origin, anchor and rotation
// (unwrapped the short way) as differences, the zoom as the ratio's distance
// from 1.
bool LGeoPlaceIsAlmostEqual(LGeoPlace const& a, LGeoPlace const& b, LGeoPlace const& tolerance);

// The place between a (t = 0) and b (t = 1); the rotation turns the short
// way; the zoom is linear or geometric (even-looking zoom animations).
LGeoPlace LGeoPlaceInterpolate(LGeoPlace const& a, LGeoPlace const& b, double t, bool linearZoom);

// r >= 0: fmod(r, 2 pi); r < 0: 2 pi - fmod(-r, 2 pi), so -2 pi gives 2 pi.
double LGeoPlaceNormalizeRotation(double rotation);

// Origin into the layer, zoom into its range, rotation normalised, anchor
// not negative.
LGeoPlace LGeoPlaceSlateClamp(LGeoPlace const& place);
// Origin not negative, zoom into its range, rotation normalised, anchor into
// the layer.
LGeoPlace LGeoPlaceLayerClamp(LGeoPlace const& place);

// The layer position of a local point of the slate (first brought into the
// slate's extent when asked).
AGPoint LGeoPlaceSlateGetGlobalPosInLayer(LGeoPlace const& place, AGPoint local, bool clampToSlate);
// The origin that puts that local point on the target.
AGPoint LGeoPlaceSlateGetOriginInLayer(LGeoPlace const& place, AGPoint local, AGPoint target, bool clampToSlate);

// The slate resized: the anchor becomes half the size; fixedX < 0 keeps the
// left edge where it was, > 0 the right edge, 0 the centre (fixedY likewise
// with the bottom and top edges). A negative size changes nothing.
LGeoPlace LGeoPlaceSlateApplySize(LGeoPlace const& place, AGSize size, int fixedX, int fixedY);

// The layer zoomed by a factor about a layer point, which keeps its place in
// the view. Unchanged when the clamped zoom equals the present one.
LGeoPlace LGeoPlaceLayerApplyScale(LGeoPlace const& place, AGPoint pivot, double factor);

// The zoom step for a zoom: the nearest (direction 0, a tie going up), the
// next one up (direction > 0) or down (< 0); a direction beyond +-1 moves a
// whole step from a zoom that sits on one. Within 0.01 of a step is on it.
double LGeoPlaceScaleGetConstrained(double zoom, int direction);

// The layer after the zoom and rotation bytes; the direction picks the step
// (rotations round down for direction < 0, up for > 0, to the nearest for 0).
LGeoPlace LGeoPlaceLayerGetConstrained(LGeoPlace const& place, LGeoConstraint constraint, int direction);

// The slate after the constraint: zoom and rotation to the nearest steps,
// and with the grid byte the left and top edges of the unrotated slate on
// the background grid. A grid step below 1 means no grid.
LGeoPlace LGeoPlaceSlateGetConstrained(LGeoPlace const& place, LGeoConstraint constraint);

// The slate shown alone across the view (zoom 1.5 when larger, else 1; no
// rotation): at layer zoom 1 it spans the view's width, centred, with its
// top edge on the view's top edge.
LGeoPlace LGeoPlaceSlateGetConstrainedToFit(LGeoPlace const& slate, LGeoPlace const& layer, AGSize const& viewSize,
                                            bool larger);

// The background grid step, in layer units: the preference read the first
// time a slate is constrained and kept for the rest of the run.
unsigned int LGeoPlaceGetGridStep();
// Forgets the step read, so that the next constrained slate reads the
// preference again (tests that change it).
void LGeoPlaceForgetGridStep();
