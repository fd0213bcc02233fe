#include "graphics/cairo/AGContext.h"

#include "graphics/cairo/AGFitTransform.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/AGPicture.h"
#include "graphics/images/AGImage.h"

#include <cmath>

namespace {

double RoundedSide(double v) { return std::floor(v + 0.5); }

}  // namespace

AGContext::AGContext(AGNativePort* aPort, AGSize const& aSize)
    : port(aPort), options(kAGContextOptionAntiAlias), opacity(1.0),
      tint(1.0), size{RoundedSide(aSize.width), RoundedSide(aSize.height)}, transform(kAGAffineTransformIdentity),
      brush(kAGNullBrush), pen(kAGNullPen), patternPhase(kAGNullPoint)
{}

AGContext::AGContext(AGContext const& other)
    : port(other.port), options(other.options), opacity(other.opacity), tint(other.tint), size(other.size),
      transform(other.transform), brush(other.brush), pen(other.pen), patternPhase(other.patternPhase),
      fClipPath(other.fClipPath ? std::make_unique<AGPath>(*other.fClipPath) : nullptr)
{}

AGContext& AGContext::operator=(AGContext const& other)
{
    if (this == &other)
        return *this;
    fClipPath.reset();
    port = other.port;
    options = other.options;
    opacity = other.opacity;
    tint = other.tint;
    size = other.size;
    transform = other.transform;
    brush = other.brush;
    pen = other.pen;
    patternPhase = other.patternPhase;
    if (other.fClipPath)
        fClipPath = std::make_unique<AGPath>(*other.fClipPath);
    return *this;
}

AGContext::~AGContext() = default;

int AGContext::ResetAll()
{
    ResetClip();
    options = kAGContextOptionAntiAlias;
    opacity = 1.0;
    tint = 1.0;
    transform = kAGAffineTransformIdentity;
    brush = kAGNullBrush;
    pen = kAGNullPen;
    patternPhase = kAGNullPoint;
    return 0;
}

void AGContext::ResetClip() { fClipPath.reset(); }

bool AGContext::HasClip() const { return fClipPath && !fClipPath->IsEmpty(); }

void AGContext::SetClipRect(AGRect const& rect)
{
    ResetClip();
    AGRect const r = AGRectNormalised(rect);
    if (!(r.x2 - r.x1 > 0.0) || !(r.y2 - r.y1 > 0.0))
        return;
    fClipPath = std::make_unique<AGPath>();
    fClipPath->AddRect(r, false);
}

void AGContext::SetClipPath(AGPath const& path)
{
    ResetClip();
    if (!path.IsEmpty())
        fClipPath = std::make_unique<AGPath>(path);
}

bool AGContext::ClearPixels() const { return ClearPixels(kAGNullColor); }

bool AGContext::ClearPixels(AGColor color) const
{
    return AGGraphicsLow::AGContextClearPixels(*this, color, AGRect{0.0, 0.0, size.width, size.height});
}

bool AGContext::ClearPixelsRect(AGColor color, AGRect const& rect) const
{
    return AGGraphicsLow::AGContextClearPixels(*this, color, rect);
}

bool AGContext::CanDrawShape(bool needsBrush) const
{
    if (port == nullptr || !(opacity >= kAGContextMinOpacity))
        return false;
    return pen.Appears() || (needsBrush && brush.Appears());
}

void AGContext::DrawShape(AGPath const& path) const
{
    AGGraphicsLow::AGContextDrawPath(*this, path, kAGAffineTransformIdentity, kAGDrawModeFillAndStroke);
}

void AGContext::DrawRect(AGRect const& rect) const
{
    AGRect const r = AGRectNormalised(rect);
    if (r.x2 == r.x1 || r.y2 == r.y1 || !CanDrawShape(true))
        return;
    AGPath path;
    path.AddRect(r, false);
    DrawShape(path);
}

void AGContext::DrawRoundedRect(AGRect const& rect, double roundness) const
{
    AGRect const r = AGRectNormalised(rect);
    if (r.x2 == r.x1 || r.y2 == r.y1 || !CanDrawShape(true))
        return;
    AGPath path;
    path.AddRoundedRect(r, roundness, false);
    DrawShape(path);
}

void AGContext::DrawEllipseInRect(AGRect const& rect) const
{
    AGRect const r = AGRectNormalised(rect);
    if (r.x2 == r.x1 || r.y2 == r.y1 || !CanDrawShape(true))
        return;
    AGPath path;
    path.AddEllipseInRect(r, false);
    DrawShape(path);
}

void AGContext::DrawSegment(AGPoint const& p1, AGPoint const& p2) const
{
    if (!CanDrawShape(false))
        return;
    AGPath path;
    path.AddSegment(p1, p2);
    AGGraphicsLow::AGContextDrawPath(*this, path, kAGAffineTransformIdentity, kAGDrawModeNoFill);
}

void AGContext::DrawPath(AGPath const& path) const
{
    AGGraphicsLow::AGContextDrawPath(*this, path, kAGAffineTransformIdentity, kAGDrawModeFillAndStroke);
}

void AGContext::DrawPath(AGPath const& path, AGAffineTransform const& t) const
{
    AGGraphicsLow::AGContextDrawPath(*this, path, t, kAGDrawModeFillAndStroke);
}

void AGContext::DrawPath(AGPath const& path, AGRect const& rect, bool keepAspect) const
{
    if (path.IsEmpty())
        return;
    AGAffineTransform const t = AGComputeFitTransform(path.GetBoundingBox(), rect, keepAspect);
    if (t == kAGNullAffineTransform)
        return;
    AGGraphicsLow::AGContextDrawPath(*this, path, t, kAGDrawModeFillAndStroke);
}

void AGContext::DrawLines(AGPointArray const& points, bool closed) const
{
    DrawLines(points, closed, kAGAffineTransformIdentity);
}

void AGContext::DrawLines(AGPointArray const& points, bool closed, AGAffineTransform const& t) const
{
    AGPath path;
    path.AddLines(points, closed);
    AGGraphicsLow::AGContextDrawPath(*this, path, t, kAGDrawModeFillAndStroke);
}

void AGContext::DrawRects(AGRectArray const& rects) const { DrawRects(rects, kAGAffineTransformIdentity); }

void AGContext::DrawRects(AGRectArray const& rects, AGAffineTransform const& t) const
{
    AGPath path;
    path.AddRects(rects, false);
    AGGraphicsLow::AGContextDrawPath(*this, path, t, kAGDrawModeFillAndStroke);
}

bool AGContext::DrawImage(AGImage const& image, AGPoint const& point, AGAffineTransform const& t,
                          AGImageQuality quality) const
{
    return AGGraphicsLow::AGContextDrawImage(*this, image, point, t, quality);
}

bool AGContext::DrawImage(AGImage const& image, AGRect const& rect, bool keepAspect, AGImageQuality quality) const
{
    if (image.IsEmpty())
        return false;
    AGRect const box = {0.0, 0.0, double(image.GetWidth()), double(image.GetHeight())};
    AGAffineTransform const t = AGComputeFitTransform(box, rect, keepAspect);
    if (t == kAGNullAffineTransform)
        return false;
    return AGGraphicsLow::AGContextDrawImage(*this, image, kAGNullPoint, t, quality);
}

void AGContext::DrawPicture(AGPicture const& picture, AGAffineTransform const& t, AGImageQuality quality) const
{
    if (AGImage const* image = picture.GetAsImage()) {
        DrawImage(*image, kAGNullPoint, t, quality);
    } else if (AGPath const* path = picture.GetAsPath()) {
        DrawPath(*path, t);
    }
}

void AGContext::DrawPicture(AGPicture const& picture, AGRect const& rect, bool keepAspect, AGImageQuality quality) const
{
    if (AGImage const* image = picture.GetAsImage()) {
        DrawImage(*image, rect, keepAspect, quality);
    } else if (AGPath const* path = picture.GetAsPath()) {
        DrawPath(*path, rect, keepAspect);
    }
}
