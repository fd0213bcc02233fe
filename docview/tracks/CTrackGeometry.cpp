/*
 * Converts between a panel's local X and seconds through its map-to-panel transform, and maps
 * coordinates linearly from one rectangle to another. The functions keep no state and answer 0
 * where there is no panel, no inverse or no map range to divide by, so a caller cannot tell such a
 * failure from a true 0.
 */
#include "docview/tracks/CTrackGeometry.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/scales/LPanelScalable.h"

#include <cmath>

namespace CPanelSeqTrackHelpers {

double ComputeTimeFromPanelLocalPos(LPanelScalable const* panel, AGPoint local)
{
    AGAffineTransform inverse;
    if (panel == nullptr || !AGAffineTransformInvert(panel->GetMapToCtxAFT(), &inverse))
        return 0.0;
    return AGAffineTransformApply(inverse, local).x * kAGMapUnitToSecond;
}

double ComputeDeltaTimeFromPanelLocalPos(LPanelScalable const* panel, AGPoint delta)
{
    AGAffineTransform inverse;
    if (panel == nullptr || !AGAffineTransformInvert(panel->GetMapToCtxAFT(), &inverse))
        return 0.0;
    return AGAffineTransformApplyToVector(inverse, delta).x * kAGMapUnitToSecond;
}

double ComputePanelLocalPosFromTime(LPanelScalable const* panel, double time)
{
    if (panel == nullptr)
        return 0.0;
    return AGAffineTransformApply(panel->GetMapToCtxAFT(), AGPoint{time * kAGSecondToMapUnit, 0.0}).x;
}

void GetFindKit(LPanelScalable const* panel, AGAffineTransform* inverse, double* pixelScale, double* secondsPerUnit,
                double* secondsPerPixel)
{
    // These starting values make each requested output 0 when the panel is null.
    AGAffineTransform inv = kAGNullAffineTransform;
    double scale = 0.0;
    if (panel != nullptr) {
        AGAffineTransformInvert(panel->GetMapToCtxAFT(), &inv);
        scale = LTransformScale(panel->GetWindowTransform());
    }
    double const perUnit = inv.a * kAGMapUnitToSecond;
    if (inverse != nullptr)
        *inverse = inv;
    if (pixelScale != nullptr)
        *pixelScale = scale;
    if (secondsPerUnit != nullptr)
        *secondsPerUnit = perUnit;
    // With 0.01 s per local unit and 2 pixels per unit, one pixel lasts 0.005 s. The test avoids
    // dividing by a zero scale.
    if (secondsPerPixel != nullptr)
        *secondsPerPixel = scale > 0.0 ? perUnit / scale : 0.0;
}

double MapXToPixel(double x, AGRect const& pixelRect, AGRect const& mapRect)
{
    double const span = mapRect.x2 - mapRect.x1;
    if (span == 0.0)
        return 0.0;
    // Not clamped: 150 in 100 to 200 maps to 200 in 0 to 400, and 250 maps to 600, beyond the
    // rectangle. Callers clip.
    return pixelRect.x1 + (x - mapRect.x1) * (pixelRect.x2 - pixelRect.x1) / span;
}

double MapYToPixel(double y, AGRect const& pixelRect, AGRect const& mapRect)
{
    double const span = mapRect.y2 - mapRect.y1;
    if (span == 0.0)
        return 0.0;
    return pixelRect.y1 + (y - mapRect.y1) * (pixelRect.y2 - pixelRect.y1) / span;
}

}  // namespace CPanelSeqTrackHelpers
