#pragma once

// AGImageCache: the pixels of one drawing, rendered by its procedure at the
// cache's pixels per point and drawn back at their size in points. The image
// is rendered again only when the drawn size in pixels changes, the scale or
// quality changes, or the owner invalidates it.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/images/AGImageCacheInfo.h"
#include "graphics/images/AGImageProcs.h"

#include <memory>

class AGContext;
class AGImage;

class AGImageCache : public AGImageCacheInfo
{
public:
    // Nothing cached; the name is not kept.
    AGImageCache(AGImageDrawProc proc, AGImageQuality quality, AKString const& name);
    ~AGImageCache() override;

    // Draws the content over the rectangle, its lower-left corner at (x1, y1)
    // and its size |x2 - x1| x |y2 - y1| in points, rendering it first when
    // nothing of that pixel size is cached. False when nothing could be
    // rendered or drawn.
    bool Draw(AGContext const& context, AGRect const& rect, void const* userData) const;
    // The owner's content changed.
    void Invalidate() { LowInvalidate(); }
    // Hands the cached image over (the caller deletes it); null when none.
    AGImage* Detach();
    // A new image of the procedure's content at the scale (times the display
    // scale), owned by the caller; the cache is not touched.
    AGImage* CreateImage(AGRect const& rect, double scale, void const* userData) const;
    AGImage const* GetCachedImage() const { return fImage.get(); }

    void LowInvalidate() const override;

private:
    AGImageDrawProc fProc;
    mutable std::unique_ptr<AGImage> fImage;
};
