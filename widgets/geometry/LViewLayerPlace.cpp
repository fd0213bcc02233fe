/*
 * Converts the places of the view layer and of slates to and from settings dictionaries. The
 * readers start from a copy of the defaults and overwrite a member only after its stored value has
 * passed the checks; the writers put the same keys back, so a written place can be read again.
 * Numbers are checked in one place, LViewReadFinite.
 */
#include "widgets/geometry/LViewLayerPlace.h"

#include "foundation/values/AKValueTyped.h"

#include <cmath>

// Leaves *value alone on failure, and the readers below rely on that: they pass the address of a
// member that already holds its default.
bool LViewReadFinite(AKDictionary const& dictionary, char const* key, double* value)
{
    AKValue const& stored = dictionary.GetValue(AKString(key));
    if (!stored.IsFloat() && !stored.IsInteger())
        return false;
    double number = 0.0;
    if (!AKValueGetasFloat64(stored, &number, true) || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

LViewLayerPlace LViewLayerPlaceFromSettings(AKDictionary const& layer, LViewLayerPlace const& defaults)
{
    LViewLayerPlace place = defaults;
    if (layer.IsEmpty())
        return place;
    LViewReadFinite(layer, "PosX", &place.centre.x);
    LViewReadFinite(layer, "PosY", &place.centre.y);
    double zoom = 0.0;
    // Read into a local first, since a finite zoom of 0 or below would otherwise already have
    // replaced the default.
    if (LViewReadFinite(layer, "Zoom", &zoom) && zoom > 0.0)
        place.zoom = zoom;
    LViewReadFinite(layer, "Rotation", &place.rotation);
    return place;
}

AKDictionary LViewLayerPlaceToSettings(LViewLayerPlace const& place)
{
    AKDictionary out;
    out.SetValue(AKString("PosX"), AKValueSetasFloat64(place.centre.x));
    out.SetValue(AKString("PosY"), AKValueSetasFloat64(place.centre.y));
    out.SetValue(AKString("Zoom"), AKValueSetasFloat64(place.zoom));
    out.SetValue(AKString("Rotation"), AKValueSetasFloat64(place.rotation));
    return out;
}

LViewSlatePlace LViewSlatePlaceFromDescription(AKDictionary const& slate, LViewSlatePlace const& defaults)
{
    LViewSlatePlace place = defaults;
    // The defaults may carry true here, so it is cleared before the early return for an empty
    // slate.
    place.positionStored = false;
    if (slate.IsEmpty())
        return place;
    bool const hasX = LViewReadFinite(slate, "PosX", &place.centre.x);
    bool const hasY = LViewReadFinite(slate, "PosY", &place.centre.y);
    // Both reads have run by now: a slate with only "PosY" takes that y, keeps the default x and
    // counts as having no stored position.
    place.positionStored = hasX && hasY;
    double scale = 0.0;
    if (LViewReadFinite(slate, "Scale", &scale) && scale > 0.0)
        place.scale = scale;
    LViewReadFinite(slate, "Rotation", &place.rotation);
    double size = 0.0;
    if (LViewReadFinite(slate, "SizeW", &size) && size > 0.0)
        place.size.width = size;
    if (LViewReadFinite(slate, "SizeH", &size) && size > 0.0)
        place.size.height = size;
    AKValue const& visible = slate.GetValue(AKString("Visible"));
    if (!visible.IsEmpty())
        AKValueGetasBool(visible, &place.visible, true);
    return place;
}

// positionStored is not written; reading the result back sets it from the two position keys.
AKDictionary LViewSlatePlaceToDescription(LViewSlatePlace const& place)
{
    AKDictionary out;
    out.SetValue(AKString("Visible"), AKValueSetasBool(place.visible));
    out.SetValue(AKString("PosX"), AKValueSetasFloat64(place.centre.x));
    out.SetValue(AKString("PosY"), AKValueSetasFloat64(place.centre.y));
    out.SetValue(AKString("Scale"), AKValueSetasFloat64(place.scale));
    out.SetValue(AKString("Rotation"), AKValueSetasFloat64(place.rotation));
    out.SetValue(AKString("SizeW"), AKValueSetasFloat64(place.size.width));
    out.SetValue(AKString("SizeH"), AKValueSetasFloat64(place.size.height));
    return out;
}
