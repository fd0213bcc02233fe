/*
 * Holds the quality and scales of a cache and has the derived class drop its pixels when one of
 * them really changes.
 */
#include "graphics/images/AGImageCacheInfo.h"

#include "graphics/images/AGGraphicsMgr.h"

#include <algorithm>
#include <cmath>

AGImageCacheInfo::AGImageCacheInfo(AGImageQuality quality)
    : fImageQuality(quality), fRenderScale(1.0), fDisplayScale(gAGDisplayScale)
{
    UpdateRenderScale();
}

AGImageCacheInfo::~AGImageCacheInfo() = default;

void AGImageCacheInfo::UpdateRenderScale() const
{
    fRenderScale = fImageScale * (fImageQuality == kAGImageQualityBest ? 2.0 : 1.0);
}

bool AGImageCacheInfo::SetImageQuality(AGImageQuality quality) const
{
    if (quality == fImageQuality)
        return false;
    fImageQuality = quality;
    UpdateRenderScale();
    LowInvalidate();
    return true;
}

bool AGImageCacheInfo::SetImageScale(double scale) const
{
    // std::clamp would let a NaN through, and as it equals nothing it would then be stored.
    if (std::isnan(scale))
        return false;
    scale = std::clamp(scale, kAGImageCacheMinImageScale, kAGImageCacheMaxImageScale);
    // Compared after clamping: asking for 20 when the scale is already 8 drops nothing.
    if (scale == fImageScale)
        return false;
    fImageScale = scale;
    UpdateRenderScale();
    LowInvalidate();
    return true;
}
