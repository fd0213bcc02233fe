#pragma once

// Track time geometry: the conversions between a track panel's local
// positions and the sequence's time, and the "find kit" every hit test of a
// track starts from (the inverse transform and the duration of one screen
// pixel). Plain functions over a scalable panel: the track panel, the
// sequence overview and the tests pass any panel on a time scale whose map
// units are 1/100 s.
//
// Tolerances of the hit tests are counted in screen pixels: callers take
// the seconds per pixel from GetFindKit and the tests multiply it by their
// pixel counts.

#include "foundation/geometry/AGRect.h"

class LPanelScalable;

namespace CPanelSeqTrackHelpers {

// The time (seconds) under a local point: the X map coordinate of the point
// through the inverse of the panel's map-to-panel transform, × 0.01; 0 when
// the transform cannot be inverted.
double ComputeTimeFromPanelLocalPos(LPanelScalable const* panel, AGPoint local);
// The same for a displacement: the translation is ignored.
double ComputeDeltaTimeFromPanelLocalPos(LPanelScalable const* panel, AGPoint delta);
// The local X of a time (seconds): the forward map-to-panel transform.
double ComputePanelLocalPosFromTime(LPanelScalable const* panel, double time);

// Every output may be null. inverse: of the map-to-panel transform (all 0
// when not invertible); pixelScale: the scale of the panel's transform to
// the window, sqrt((a² + b² + c² + d²) / 2); secondsPerUnit: seconds per
// local unit on X; secondsPerPixel: secondsPerUnit / pixelScale (0 when
// the panel has no extent on screen).
void GetFindKit(LPanelScalable const* panel, AGAffineTransform* inverse, double* pixelScale, double* secondsPerUnit,
                double* secondsPerPixel);

// A linear map of x from the map rectangle's X range to the pixel
// rectangle's, and of y likewise; a degenerate map range maps to 0.
double MapXToPixel(double x, AGRect const& pixelRect, AGRect const& mapRect);
double MapYToPixel(double y, AGRect const& pixelRect, AGRect const& mapRect);

}  // namespace CPanelSeqTrackHelpers
