#include "graphics/cairo/AGPath.h"

#include "graphics/cairo/AGFitTransform.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGAngle.h"
#include "graphics/paths/AGPathGenericLow.h"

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
    fResourceName.Clear();
}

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
    Changed();
    return &fNative;
}

AGRect AGPath::GetBoundingBox() const
{
    if (IsEmpty())
        return kAGNullRect;
    if ((fFlags & kFlagBoundsCached) == 0) {
        AGRect const box = fNative.GetBoundingBox();
        fBounds = AGRect{box.x1 + fOrigin.x, box.y1 + fOrigin.y, box.x2 + fOrigin.x, box.y2 + fOrigin.y};
        fFlags |= kFlagBoundsCached;
    }
    return fBounds;
}

AGPoint AGPath::Local(AGPoint const& p)
{
    UpdateOrigin(p);
    return ToLocal(p);
}

void AGPath::UpdateOrigin(AGPoint const& p)
{
    if (HasOrigin())
        return;
    fOrigin = p;
    fFlags |= kFlagOriginSet;
}

void AGPath::StartSubPath(AGPoint const& p)
{
    fNative.MoveTo(Local(p));
    Changed();
}

void AGPath::CloseSubPath()
{
    fNative.Close();
    Changed();
}

void AGPath::AddLine(AGPoint const& p)
{
    fNative.LineTo(Local(p));
    Changed();
}

void AGPath::AddQuadBezier(AGPoint const& control, AGPoint const& end)
{
    UpdateOrigin(end);
    fNative.QuadTo(ToLocal(control), ToLocal(end));
    Changed();
}

void AGPath::AddCubicBezier(AGPoint const& control1, AGPoint const& control2, AGPoint const& end)
{
    UpdateOrigin(end);
    fNative.CubicTo(ToLocal(control1), ToLocal(control2), ToLocal(end));
    Changed();
}

void AGPath::AddSegment(AGPoint const& p1, AGPoint const& p2)
{
    UpdateOrigin(p1);
    fNative.MoveTo(ToLocal(p1));
    fNative.LineTo(ToLocal(p2));
    Changed();
}

void AGPath::AddLines(AGPointArray const& points, bool closed)
{
    unsigned int const count = points.Count();
    if (count < 2)
        return;
    AGPoint const first = Local(points[0]);
    if (fNative.IsEmpty())
        fNative.MoveTo(first);
    else
        fNative.LineTo(first);
    fNative.MoveTo(first);
    for (unsigned int i = 1; i < count; ++i)
        fNative.LineTo(ToLocal(points[i]));
    if (closed)
        fNative.Close();
    Changed();
}

void AGPath::AddRect(AGRect const& rect, bool normalise)
{
    AGRect const r = normalise ? AGRectNormalised(rect) : rect;
    AGPoint const corner = Local(AGPoint{r.x1, r.y1});
    fNative.AddRect(corner.x, corner.y, r.x2 - r.x1, r.y2 - r.y1);
    Changed();
}

void AGPath::AddRects(AGRectArray const& rects, bool normalise)
{
    for (AGRect const& rect : rects)
        AddRect(rect, normalise);
}

void AGPath::AddLocalArc(AGPoint centre, double radius, double start, double sweep)
{
    AGPointArray curve;
    AGPathGenericLow::ComputeCubicBeziersForArc(&curve, nullptr, centre, AGSize{radius, radius}, start, sweep);
    if (curve.Count() < 4)
        return;
    fNative.LineTo(curve[0]);
    for (unsigned int i = 1; i + 2 < curve.Count(); i += 3)
        fNative.CubicTo(curve[i], curve[i + 1], curve[i + 2]);
}

void AGPath::AddRoundedRect(AGRect const& rect, double roundness, bool normalise)
{
    if (roundness <= 0.02) {
        AddRect(rect, normalise);
        return;
    }
    AGRect const r = normalise ? AGRectNormalised(rect) : rect;
    AGPoint const a = Local(AGPoint{r.x1, r.y1});
    double const w = r.x2 - r.x1;
    double const h = r.y2 - r.y1;
    double const radius = std::min(w, h) * std::min(roundness, 1.0) * 0.5;
    double const x1 = a.x, y1 = a.y, x2 = a.x + w, y2 = a.y + h;
    double const half = kAGPi / 2.0;

    fNative.MoveTo(AGPoint{x2, (y1 + y2) / 2.0});
    AddLocalArc(AGPoint{x2 - radius, y2 - radius}, radius, 0.0, half);
    AddLocalArc(AGPoint{x1 + radius, y2 - radius}, radius, half, half);
    AddLocalArc(AGPoint{x1 + radius, y1 + radius}, radius, kAGPi, half);
    AddLocalArc(AGPoint{x2 - radius, y1 + radius}, radius, 3.0 * half, half);
    fNative.Close();
    Changed();
}

void AGPath::AddEllipseInRect(AGRect const& rect, bool normalise)
{
    AGRect const r = normalise ? AGRectNormalised(rect) : rect;
    AGPoint const a = Local(AGPoint{r.x1, r.y1});
    AGSize const radii = {(r.x2 - r.x1) / 2.0, (r.y2 - r.y1) / 2.0};
    AGPointArray curve;
    AGPathGenericLow::ComputeCubicBeziersForArc(&curve, nullptr, AGPoint{a.x + radii.width, a.y + radii.height},
                                                AGSize{std::fabs(radii.width), std::fabs(radii.height)}, 0.0, kAG2Pi);
    if (curve.Count() < 4)
        return;
    fNative.MoveTo(curve[0]);
    for (unsigned int i = 1; i + 2 < curve.Count(); i += 3)
        fNative.CubicTo(curve[i], curve[i + 1], curve[i + 2]);
    fNative.Close();
    Changed();
}

void AGPath::AddPath(AGPath const& other)
{
    if (other.IsEmpty())
        return;
    UpdateOrigin(other.fOrigin);
    AGAffineTransform const shift = {1.0, 0.0, 0.0, 1.0, other.fOrigin.x - fOrigin.x, other.fOrigin.y - fOrigin.y};
    fNative.AppendTransformed(other.fNative, shift);
    Changed();
}

void AGPath::AddPath(AGPath const& other, AGAffineTransform const& t)
{
    if (other.IsEmpty())
        return;
    AGPoint const moved = AGAffineTransformApply(t, other.fOrigin);
    UpdateOrigin(moved);
    AGAffineTransform const m = {t.a, t.b, t.c, t.d, moved.x - fOrigin.x, moved.y - fOrigin.y};
    fNative.AppendTransformed(other.fNative, m);
    Changed();
}
