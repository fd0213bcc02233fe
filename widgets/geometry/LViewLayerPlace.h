#pragma once

// Places read from the view settings of a document: the layer's ("Layer")
// and a slate's ("Slate"). A member missing, not a number or not finite
// keeps its default, so a damaged file cannot put NaN into places that are
// saved again.

#include "foundation/geometry/AGRect.h"
#include "foundation/values/AKDictionary.h"

struct LViewLayerPlace {
    AGPoint centre;
    double zoom;
    double rotation;
};

struct LViewSlatePlace {
    AGPoint centre;
    double scale;
    double rotation;
    AGSize size;
    bool visible;
    // Both "PosX" and "PosY" were present.
    bool positionStored;
};

// The number under the key when it is present and finite.
bool LViewReadFinite(AKDictionary const& dictionary, char const* key, double* value);

// "Layer": {"PosX", "PosY", "Zoom", "Rotation"} over the defaults.
LViewLayerPlace LViewLayerPlaceFromSettings(AKDictionary const& layer, LViewLayerPlace const& defaults);
AKDictionary LViewLayerPlaceToSettings(LViewLayerPlace const& place);

// "Slate": {"Visible", "PosX", "PosY", "Scale", "Rotation", "SizeW", "SizeH"}
// over the defaults; sizes must be above 0.
LViewSlatePlace LViewSlatePlaceFromDescription(AKDictionary const& slate, LViewSlatePlace const& defaults);
AKDictionary LViewSlatePlaceToDescription(LViewSlatePlace const& place);
