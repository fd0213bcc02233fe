/*
 * Keeps one rendered image of a drawing procedure and draws it scaled back to points. Draw drops
 * the image when its pixel size no longer fits the rectangle, renders a new one when none is held,
 * and then draws it. A changed scale or quality reaches Draw as an empty cache, because the base's
 * setters call LowInvalidate.
 */
#include "graphics/images/AGImageCache.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/images/AGImage.h"

#include <cmath>

namespace {

double Rounded(double v) { return std::floor(v + 0.5); }

}  // namespace

AGImageCache::AGImageCache(AGImageDrawProc proc, AGImageQuality quality, AKString const&)
    : AGImageCacheInfo(quality), fProc(proc)
{}

AGImageCache::~AGImageCache() { LowInvalidate(); }

void AGImageCache::LowInvalidate() const { fImage.reset(); }

AGImage* AGImageCache::Detach() { return fImage.release(); }

AGImage* AGImageCache::CreateImage(AGRect const& rect, double scale, void const* userData) const
{
    AGSize const size = {std::fabs(rect.x2 - rect.x1), std::fabs(rect.y2 - rect.y1)};
    return AGImageCreateWithProc(fProc, size, scale, GetDisplayScale(), userData);
}

bool AGImageCache::Draw(AGContext const& context, AGRect const& rect, void const* userData) const
{
    AGSize const size = {std::fabs(rect.x2 - rect.x1), std::fabs(rect.y2 - rect.y1)};
    double const f = GetPixelsPerPoint();
    // The comparison is exact and in whole pixels: 10.3 points at 2 pixels per point is 20.6, so
    // the image must be 21 wide.
    if (fImage != nullptr &&
        (fImage->GetWidth() != Rounded(f * size.width) || fImage->GetHeight() != Rounded(f * size.height)))
        LowInvalidate();
    if (fImage == nullptr) {
        fImage.reset(AGImageCreateWithProc(fProc, size, GetRenderScale(), GetDisplayScale(), userData));
        // An empty image is not kept, so the next Draw tries to render again.
        if (fImage != nullptr && fImage->IsEmpty())
            fImage.reset();
        if (fImage == nullptr)
            return false;
    }
    if (f == 1.0)
        return AGGraphicsLow::AGContextDrawImage(context, *fImage, AGPoint{rect.x1, rect.y1},
                                                 kAGAffineTransformIdentity, GetImageQuality());
    // The 1 / f scale also applies to the position, so the corner is multiplied by f first: x1 =
    // 10 at f = 2 is passed as 20 and lands at 10.
    return AGGraphicsLow::AGContextDrawImage(context, *fImage, AGPoint{f * rect.x1, f * rect.y1},
                                             AGAffineTransformMakeScale(1.0 / f, 1.0 / f), GetImageQuality());
}
