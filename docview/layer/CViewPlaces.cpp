/*
 * Turns the place of a layer's view, and that of a slate, into a dictionary and back. Both readers
 * start from the caller's defaults and replace a field only when its entry passes the checks, so
 * one bad entry costs that field alone. Readers and writers share their keys, so a key must change
 * on both sides together.
 */
#include "docview/layer/CViewPlaces.h"

#include "foundation/values/AKValueTyped.h"

#include <cmath>

// On false, *value is left as it was, so callers can pass a field that already holds its default.
bool CViewReadFinite(AKDictionary const& dictionary, char const* key, double* value)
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

CLayerViewPlace CLayerViewPlaceFromSettings(AKDictionary const& layer, CLayerViewPlace const& defaults)
{
    CLayerViewPlace place = defaults;
    if (layer.IsEmpty())
        return place;
    CViewReadFinite(layer, "PosX", &place.centre.x);
    CViewReadFinite(layer, "PosY", &place.centre.y);
    // Read aside first: a stored 0 or -2 is finite but must not replace the default zoom.
    double zoom = 0.0;
    if (CViewReadFinite(layer, "Zoom", &zoom) && zoom > 0.0)
        place.zoom = zoom;
    CViewReadFinite(layer, "Rotation", &place.rotation);
    return place;
}

AKDictionary CLayerViewPlaceToSettings(CLayerViewPlace const& place)
{
    AKDictionary out;
    out.SetValue(AKString("PosX"), AKValueSetasFloat64(place.centre.x));
    out.SetValue(AKString("PosY"), AKValueSetasFloat64(place.centre.y));
    out.SetValue(AKString("Zoom"), AKValueSetasFloat64(place.zoom));
    out.SetValue(AKString("Rotation"), AKValueSetasFloat64(place.rotation));
    return out;
}

CSlateViewPlace CSlateViewPlaceFromDescription(AKDictionary const& slate, CSlateViewPlace const& defaults)
{
    CSlateViewPlace place = defaults;
    place.positionStored = false;
    if (slate.IsEmpty())
        return place;
    bool const hasX = CViewReadFinite(slate, "PosX", &place.centre.x);
    bool const hasY = CViewReadFinite(slate, "PosY", &place.centre.y);
    // With PosX alone, centre.x is still taken, but the position counts as not stored.
    place.positionStored = hasX && hasY;
    double scale = 0.0;
    if (CViewReadFinite(slate, "Scale", &scale) && scale > 0.0)
        place.scale = scale;
    CViewReadFinite(slate, "Rotation", &place.rotation);
    double size = 0.0;
    if (CViewReadFinite(slate, "SizeW", &size) && size > 0.0)
        place.size.width = size;
    // When SizeH is missing, size still holds the width; the failed read ends the test before it
    // could become the height.
    if (CViewReadFinite(slate, "SizeH", &size) && size > 0.0)
        place.size.height = size;
    AKValue const& visible = slate.GetValue(AKString("Visible"));
    if (!visible.IsEmpty())
        AKValueGetasBool(visible, &place.visible, true);
    return place;
}

// positionStored is not written: the reader derives it from PosX and PosY, so a finite centre
// reads back as stored even if the flag was false here.
AKDictionary CSlateViewPlaceToDescription(CSlateViewPlace const& place)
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
