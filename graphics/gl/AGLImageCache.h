#pragma once

// AGLImageCache: the texture of one content area, rendered by a drawing
// procedure and drawn as one textured quad in every frame. The procedure is
// written either against the GL context (drawn into a framebuffer object)
// or against the off-screen context (drawn into an off-screen bitmap and
// uploaded). The texture holds render scale x display scale pixels per
// drawing unit.
//
// The cache does not notice content changes by itself: the texture is
// rendered again only when the pixel size it would get changes (the drawn
// size, or the scale or quality through the base's setters) or when the
// owner calls Invalidate. Textures belong to the GL context current when
// they were rendered; draw a cache only in the view that made it.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/gl/AGLImageProcs.h"
#include "graphics/images/AGImageCacheInfo.h"
#include "graphics/images/AGImageProcs.h"

#include <memory>

class AGLContext;
class AGLImage;

class AGLImageCache : public AGImageCacheInfo
{
public:
    // Nothing cached; the name is not kept.
    AGLImageCache(AGLImageDrawProc proc, AGImageQuality quality, AKString const& name);
    AGLImageCache(AGImageDrawProc proc, AGImageQuality quality, AKString const& name);
    ~AGLImageCache() override;

    // Draws the content of size |x2 - x1| x |y2 - y1| with its lower-left
    // corner at (x1, y1), rendering it first when no texture of that pixel
    // size is cached. True when a texture was drawn.
    bool Draw(AGLContext const& context, AGRect const& rect, void const* userData) const;
    // The owner's content changed: the next Draw renders again.
    void Invalidate() { LowInvalidate(); }
    // Hands the cached image over (the caller deletes it); null when none.
    AGLImage* Detach();
    // A new image of the content of the rectangle's size at the scale (times
    // the display scale), owned by the caller; the cache is not touched.
    // Null without a procedure or for a size without area.
    AGLImage* CreateImage(AGRect const& rect, double scale, void const* userData) const;
    AGLImage const* GetCachedImage() const { return fImage.get(); }

    // Deletes the cached image.
    void LowInvalidate() const override;

private:
    AGLImageDrawProc fGLProc = nullptr;
    AGImageDrawProc fProc = nullptr;
    mutable std::unique_ptr<AGLImage> fImage;
};
