#pragma once

// Setting one field of a place in place, as slates and the slates layer do
// when they are told a new origin, anchor, zoom or rotation: a value that is
// not finite is refused, others are brought into range (points into the
// layer, the zoom into its range, the rotation normalised). Each says
// whether the place changed.

#include "widgets/geometry/LGeoPlace.h"

// Every coordinate, the zoom and the rotation finite.
bool LGeoPlaceIsFinite(LGeoPlace const& place);

bool LGeoPlaceSetOrigin(LGeoPlace& place, AGPoint const& origin);
bool LGeoPlaceSetAnchor(LGeoPlace& place, AGPoint const& anchor);
bool LGeoPlaceSetZoom(LGeoPlace& place, double zoom);
bool LGeoPlaceSetRotation(LGeoPlace& place, double rotation);
