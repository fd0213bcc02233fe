#pragma once

// Places read from the view settings of a document: the layer's ("Layer")
// and a slate's ("Slate"). A member missing, not a number or not finite
// keeps its default, so a damaged file cannot put NaN into places that are
// saved again.

#include "foundation/geometry/AGTypes.h"
#include "foundation/values/AKDictionary.h"

struct CLayerViewPlace {
    AGPoint centre;
    double zoom;
    double rotation;
};

struct CSlateViewPlace {
    AGPoint centre;
    double scale;
    double rotation;
    AGSize size;
    bool visible;
    // Both "PosX" and "PosY" were present.
    bool positionStored;
};

// The number under the key when it is present and finite.
bool CViewReadFinite(AKDictionary const& dictionary, char const* key, double* value);

// "Layer": {"PosX", "PosY", "Zoom", "Rotation"} over the defaults.
CLayerViewPlace CLayerViewPlaceFromSettings(AKDictionary const& layer, CLayerViewPlace const& defaults);
AKDictionary CLayerViewPlaceToSettings(CLayerViewPlace const& place);

// "Slate": {"Visible", "PosX", "PosY", "Scale", "Rotation", "SizeW", "SizeH"}
// over the defaults; sizes must be above 0.
CSlateViewPlace CSlateViewPlaceFromDescription(AKDictionary const& slate, CSlateViewPlace const& defaults);
AKDictionary CSlateViewPlaceToDescription(CSlateViewPlace const& place);
