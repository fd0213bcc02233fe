// Fuzz target: the view settings of a document (its "GUI" dictionary with
// "Layer", and an object's peer dictionary with "Slate") turned into the
// places of the layer and of a slate, without any window. Every place must
// be finite with a positive zoom, scale and size, and writing a place then
// reading it back must give the same place.

#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/geometry/LViewLayerPlace.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool Finite(AGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > 16384)
        return 0;
    AKDictionary settings;
    if (settings.LoadFromXmlString(AKString(std::string(reinterpret_cast<char const*>(data), size)), false) != 0)
        return 0;
    AKDictionary const gui = AKValueGetasAKDictionary(settings.GetValue(AKString("GUI")));

    LViewLayerPlace const layer = LViewLayerPlaceFromSettings(AKValueGetasAKDictionary(gui.GetValue(AKString("Layer"))),
                                                              LViewLayerPlace{{50000.0, 50000.0}, 1.0, 0.0});
    Require(Finite(layer.centre) && std::isfinite(layer.zoom) && layer.zoom > 0.0 && std::isfinite(layer.rotation));
    LViewLayerPlace const layerAgain =
        LViewLayerPlaceFromSettings(LViewLayerPlaceToSettings(layer), LViewLayerPlace{{0.0, 0.0}, 1.0, 0.0});
    Require(layerAgain.centre == layer.centre && layerAgain.zoom == layer.zoom &&
            layerAgain.rotation == layer.rotation);

    LViewSlatePlace const defaults{{50000.0, 50000.0}, 1.5, 0.0, {560.0, 120.0}, true, false};
    LViewSlatePlace const slate =
        LViewSlatePlaceFromDescription(AKValueGetasAKDictionary(settings.GetValue(AKString("Slate"))), defaults);
    Require(Finite(slate.centre) && std::isfinite(slate.scale) && slate.scale > 0.0 && std::isfinite(slate.rotation));
    Require(std::isfinite(slate.size.width) && slate.size.width > 0.0 && std::isfinite(slate.size.height) &&
            slate.size.height > 0.0);
    LViewSlatePlace const slateAgain = LViewSlatePlaceFromDescription(LViewSlatePlaceToDescription(slate), defaults);
    Require(slateAgain.positionStored);
    Require(slateAgain.centre == slate.centre && slateAgain.scale == slate.scale &&
            slateAgain.rotation == slate.rotation && slateAgain.size == slate.size &&
            slateAgain.visible == slate.visible);
    return 0;
}
