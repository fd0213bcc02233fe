#pragma once

// AGImageCacheInfo: the base of every image cache. A cache keeps the pixels
// a drawing procedure rendered and draws them again until their size, scale
// or quality changes or the owner says the content changed. Its pixels per
// point are render scale x display scale, where the render scale is the
// owner's image scale, doubled at quality 4.
//
// The setters are const: the owner tunes a cache it draws through a const
// reference, and dropping the cached pixels does not change what it shows.

#include "graphics/cairo/AGNativeTypes.h"

// Which way scrolled content moves: 0 horizontally, any other value
// vertically.
typedef unsigned int AGOrientation;
constexpr AGOrientation kAGOrientationHorizontal = 0;
constexpr AGOrientation kAGOrientationVertical = 1;

// The range of the image scale.
constexpr double kAGImageCacheMinImageScale = 0.125;
constexpr double kAGImageCacheMaxImageScale = 8.0;

class AGImageCacheInfo
{
public:
    // Image scale 1; the display scale is read now, once.
    explicit AGImageCacheInfo(AGImageQuality quality);
    AGImageCacheInfo(AGImageCacheInfo const&) = delete;
    AGImageCacheInfo& operator=(AGImageCacheInfo const&) = delete;
    virtual ~AGImageCacheInfo();

    AGImageQuality GetImageQuality() const { return fImageQuality; }
    double GetRenderScale() const { return fRenderScale; }
    double GetImageScale() const { return fImageScale; }
    double GetDisplayScale() const { return fDisplayScale; }
    // Pixels per point of what is cached.
    double GetPixelsPerPoint() const { return fRenderScale * fDisplayScale; }

    // False when unchanged; otherwise stores the value, recomputes the
    // render scale, drops what is cached and returns true. The image scale
    // is clamped to 0.125..8 first; a value that is not a number changes
    // nothing.
    bool SetImageQuality(AGImageQuality quality) const;
    bool SetImageScale(double scale) const;

    // Drops whatever is cached.
    virtual void LowInvalidate() const = 0;

private:
    void UpdateRenderScale() const;

    mutable AGImageQuality fImageQuality;
    mutable double fRenderScale;
    mutable double fImageScale = 1.0;
    double fDisplayScale;
};
