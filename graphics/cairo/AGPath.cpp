// The path as a whole: construction, transforms, bounds and hit tests.

#include "graphics/cairo/AGPath.h"

#include "graphics/cairo/AGFitTransform.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/geometry/AGAffineTransform.h"

#include <algorithm>
#include <cmath>

AGRect AGRectNormalised(AGRect const& rect)
{
    return AGRect{std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                  std::max(rect.y1, rect.y2)};
}

AGPath::AGPath(AGNativePath const* path, AGPoint const& origin) : fFlags(kFlagOriginSet), fOrigin(origin)
{
    if (path != nullptr)
        fNative = *path;
}

void AGPath::Clear()
{
    fNative.Clear();
    fFlags = 0;
    fOrigin = kAGNullPoint;
    fBounds = kAGNullRect;
    fTightBounds = kAGNullRect;
    fResourceName.Clear();
}

// A stored point p means origin + p, so applying t in full to the origin and only its linear part
// to p gives the same absolute point. With a scale of 2 and a shift of 10 along x, origin 5 and
// stored 1 become origin 20 and stored 2: 22, which is 2 * 6 + 10. Leaving the shift in the linear
// part would add it twice.
void AGPath::ApplyTransform(AGAffineTransform const& t)
{
    if (IsEmpty())
        return;
    fOrigin = AGAffineTransformApply(t, fOrigin);
    AGAffineTransform const linear = {t.a, t.b, t.c, t.d, 0.0, 0.0};
    fNative = fNative.CopyTransformed(linear);
    Changed();
}

void AGPath::PutInBounds(AGRect const& rect, bool keepAspect)
{
    if (IsEmpty())
        return;
    ApplyTransform(AGComputeFitTransform(GetBoundingBox(), rect, keepAspect));
}

AGNativePath* AGPath::NativePathToModify()
{
    // The caches are dropped when the pointer is handed out, not when it is used. If a bounding
    // box is read in between, ask for the pointer again before editing further, or the cached box
    // goes stale.
    Changed();
    return &fNative;
}

AGRect AGPath::GetBoundingBox() const
{
    if (IsEmpty())
        return kAGNullRect;
    if ((fFlags & kFlagBoundsCached) == 0) {
        fBounds = AGGraphicsLow::AGPathGetBoundingBox(*this, false);
        fFlags |= kFlagBoundsCached;
    }
    return fBounds;
}

AGRect AGPath::GetFlattenedBoundingBox() const
{
    if (IsEmpty())
        return kAGNullRect;
    if ((fFlags & kFlagTightBoundsCached) == 0) {
        fTightBounds = AGGraphicsLow::AGPathGetBoundingBox(*this, true);
        fFlags |= kFlagTightBoundsCached;
    }
    return fTightBounds;
}

bool AGPath::IsPointInPath(AGPoint const& p, AGBrushFillMode fillMode) const
{
    if (IsEmpty())
        return false;
    // Shifting the one tested point is enough; the stored points stay as they are.
    return fNative.ContainsPoint(ToLocal(p), fillMode == kAGBrushFillModeEvenOdd);
}

bool AGPath::IsPointOnPath(AGPoint const& p, double tolerance, AGAffineTransform const* t) const
{
    if (IsEmpty())
        return false;
    // Here the point goes in unshifted, together with the whole path and so its origin.
    return AGGraphicsLow::AGPathIsPointOnPath(*this, p, tolerance, t != nullptr ? *t : kAGAffineTransformIdentity);
}
