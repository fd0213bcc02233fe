/*
 * Writes single fields of an LGeoPlace through two shared helpers, one for points and one for
 * numbers. Both reject non-finite input, bring the value into range and compare it with the stored
 * one before writing, so the result tells whether the field really changed.
 */
#include "widgets/geometry/LGeoPlaceFields.h"

#include <algorithm>
#include <cmath>

namespace {

bool SetLayerPoint(AGPoint& field, AGPoint const& point)
{
    // One bad coordinate refuses the whole point, so x and y are taken together or not at all.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    AGPoint const p{std::clamp(point.x, 0.0, kLGeoLayerSize), std::clamp(point.y, 0.0, kLGeoLayerSize)};
    if (p == field)
        return false;
    field = p;
    return true;
}

template <class Bring>
bool SetNumber(double& field, double value, Bring bring)
{
    if (!std::isfinite(value))
        return false;
    // Comparing after this step means a zoom beyond kLGeoZoomMax reports no change when the place
    // is already at that maximum.
    double const v = bring(value);
    if (v == field)
        return false;
    field = v;
    return true;
}

}  // namespace

bool LGeoPlaceIsFinite(LGeoPlace const& place)
{
    return std::isfinite(place.origin.x) && std::isfinite(place.origin.y) && std::isfinite(place.zoom) &&
           std::isfinite(place.rotation) && std::isfinite(place.anchor.x) && std::isfinite(place.anchor.y);
}

bool LGeoPlaceSetOrigin(LGeoPlace& place, AGPoint const& origin) { return SetLayerPoint(place.origin, origin); }

bool LGeoPlaceSetAnchor(LGeoPlace& place, AGPoint const& anchor) { return SetLayerPoint(place.anchor, anchor); }

bool LGeoPlaceSetZoom(LGeoPlace& place, double zoom)
{
    return SetNumber(place.zoom, zoom, [](double z) { return std::clamp(z, kLGeoZoomMin, kLGeoZoomMax); });
}

bool LGeoPlaceSetRotation(LGeoPlace& place, double rotation)
{
    return SetNumber(place.rotation, rotation, LGeoPlaceNormalizeRotation);
}
