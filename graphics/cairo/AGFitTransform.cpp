/*
 * Computes the scale and shift that carry a source box onto a target rectangle, first shrinking or
 * widening one side of the target about its centre when the aspect is to be kept.
 */
#include "graphics/cairo/AGFitTransform.h"

#include <cmath>

AGAffineTransform AGComputeFitTransform(AGRect const& box, AGRect const& target, bool keepAspect)
{
    double const boxWidth = box.x2 - box.x1;
    double const boxHeight = box.y2 - box.y1;
    if (boxWidth == 0.0 || boxHeight == 0.0)
        return kAGNullAffineTransform;

    AGRect r = target;
    if (keepAspect) {
        double const aspect = r.x2 != r.x1 ? (r.y2 - r.y1) / (r.x2 - r.x1) : 0.0;
        double const source = boxHeight / boxWidth;
        // Keeps the mirroring of a target reversed on one axis. A 100 by 200 box in a 100 by 100
        // target has source 2 and half 50 / 2 = 25, so x runs from 25 to 75, or from 75 to 25 when
        // reversed.
        double const sign = aspect < 0.0 ? -1.0 : 1.0;
        if (source > std::fabs(aspect)) {
            // Taller than the target: full height, narrower width.
            double const cx = (r.x1 + r.x2) / 2.0;
            double const half = (r.y2 - r.y1) / 2.0 * sign / source;
            r.x1 = cx - half;
            r.x2 = cx + half;
        } else {
            double const cy = (r.y1 + r.y2) / 2.0;
            double const half = (r.x2 - r.x1) / 2.0 * sign * source;
            r.y1 = cy - half;
            r.y2 = cy + half;
        }
    }
    double const sx = (r.x2 - r.x1) / boxWidth;
    double const sy = (r.y2 - r.y1) / boxHeight;
    return AGAffineTransform{sx, 0.0, 0.0, sy, r.x1 - sx * box.x1, r.y1 - sy * box.y1};
}
