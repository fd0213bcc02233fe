#include "graphics/gl/AGLImageCache.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLImage.h"

#include <cmath>

namespace {

AGSize SizeOf(AGRect const& r) { return AGSize{std::fabs(r.x2 - r.x1), std::fabs(r.y2 - r.y1)}; }

// The pixels a side of that many units gets at f pixels per unit.
double Pixels(double units, double f) { return std::floor(units * f + 0.5); }

}  // namespace

AGLImageCache::AGLImageCache(AGLImageDrawProc proc, AGImageQuality quality, AKString const&)
    : AGImageCacheInfo(quality), fGLProc(proc)
{}

AGLImageCache::AGLImageCache(AGImageDrawProc proc, AGImageQuality quality, AKString const&)
    : AGImageCacheInfo(quality), fProc(proc)
{}

AGLImageCache::~AGLImageCache() { LowInvalidate(); }

void AGLImageCache::LowInvalidate() const { fImage.reset(); }

AGLImage* AGLImageCache::Detach() { return fImage.release(); }

AGLImage* AGLImageCache::CreateImage(AGRect const& rect, double scale, void const* userData) const
{
    AGSize const size = {rect.x2 - rect.x1, rect.y2 - rect.y1};
    if (fGLProc != nullptr)
        return AGLImageCreateWithProc(fGLProc, size, scale, GetDisplayScale(), userData);
    if (fProc != nullptr)
        return AGLImageCreateWithProc(fProc, size, scale, GetDisplayScale(), userData);
    return nullptr;
}

bool AGLImageCache::Draw(AGLContext const& context, AGRect const& rect, void const* userData) const
{
    AGSize const size = SizeOf(rect);
    double const f = GetPixelsPerPoint();
    if (fImage != nullptr &&
        (fImage->GetWidth() != Pixels(size.width, f) || fImage->GetHeight() != Pixels(size.height, f)))
        LowInvalidate();
    if (fImage == nullptr) {
        // An empty image (a size that rounds to no pixels, a GL failure) is
        // kept too: it draws nothing until the size changes.
        if (fGLProc != nullptr)
            fImage.reset(AGLImageCreateWithProc(fGLProc, size, GetRenderScale(), GetDisplayScale(), userData));
        else if (fProc != nullptr)
            fImage.reset(AGLImageCreateWithProc(fProc, size, GetRenderScale(), GetDisplayScale(), userData));
        if (fImage == nullptr)
            return false;
    }
    // One texture pixel covers 1 / f units: the texture lands on the
    // rectangle.
    if (f == 1.0)
        return AGLGraphicsLow::AGLContextDrawImage(context, *fImage, AGPoint{rect.x1, rect.y1},
                                                   kAGAffineTransformIdentity, GetImageQuality(), true);
    return AGLGraphicsLow::AGLContextDrawImage(context, *fImage, AGPoint{f * rect.x1, f * rect.y1},
                                               AGAffineTransformMakeScale(1.0 / f, 1.0 / f), GetImageQuality(), true);
}
