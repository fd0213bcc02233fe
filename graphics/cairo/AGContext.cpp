/*
 * Holds the drawing state and turns each drawing call into one call of the AGGraphicsLow
 * primitives, which read that state from the context passed to them. Shapes, lines and rectangles
 * are first gathered into a temporary AGPath; images are passed on directly. The overloads that
 * take a target rectangle compute a fitting transform first and then follow the same route, and
 * pictures go to the image or path overloads according to their content. Drawing never changes the
 * context, so state and clip must be set before the call.
 */
#include "graphics/cairo/AGContext.h"

#include "graphics/cairo/AGFitTransform.h"
#include "graphics/cairo/AGGraphicsLow.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/AGPicture.h"
#include "graphics/images/AGImage.h"

#include <cmath>

namespace {

// Halves go up, so a side of 99.5 becomes 100.
double RoundedSide(double v) { return std::floor(v + 0.5); }

}  // namespace

// The port is stored as a bare pointer and not used here, so a null one is accepted.
AGContext::AGContext(AGNativePort* aPort, AGSize const& aSize)
    : port(aPort), options(kAGContextOptionAntiAlias), opacity(1.0),
      tint(1.0), size{RoundedSide(aSize.width), RoundedSide(aSize.height)}, transform(kAGAffineTransformIdentity),
      brush(kAGNullBrush), pen(kAGNullPen), patternPhase(kAGNullPoint)
{}

// The copy gets the same port pointer, so it draws on the same target as the original.
AGContext::AGContext(AGContext const& other) = default;
AGContext& AGContext::operator=(AGContext const& other) = default;
// Does not destroy the port, so whoever created the Cairo context must release it, and must keep
// it alive while any copy still draws.
AGContext::~AGContext() = default;

// Assigning a newly constructed context also drops the clip, and covers a field added later as
// long as the constructor sets it.
int AGContext::ResetAll()
{
    // The construction values, from the constructor itself; the port and
    // the size (as it is, not rounded again) stay.
    AGContext fresh(port, size);
    // The constructor has just rounded the size: a public size set to 10.4 would otherwise come
    // back as 10.
    fresh.size = size;
    *this = fresh;
    return 0;
}

void AGContext::ResetClip() { fClip.Reset(); }

bool AGContext::HasClip() const { return fClip.IsSet(); }

void AGContext::SetClipRect(AGRect const& rect) { fClip.SetRect(rect); }

void AGContext::SetClipPath(AGPath const& path) { fClip.SetPath(path); }

bool AGContext::ClearPixels() const { return ClearPixels(kAGNullColor); }

bool AGContext::ClearPixels(AGColor color) const
{
    return AGGraphicsLow::AGContextClearPixels(*this, color, AGRect{0.0, 0.0, size.width, size.height});
}

bool AGContext::ClearPixelsRect(AGColor color, AGRect const& rect) const
{
    return AGGraphicsLow::AGContextClearPixels(*this, color, rect);
}

// Tells whether a shape could show at all, so that callers can skip building a path. With
// needsBrush either the brush or the pen is enough; without it only the pen counts. The negated
// comparison also turns away a NaN opacity, which a plain "less than" test would let through.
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

namespace {
constexpr unsigned int kAGContextShapeRect = 0;
constexpr unsigned int kAGContextShapeRounded = 1;
constexpr unsigned int kAGContextShapeEllipse = 2;
}  // namespace

// Sorting the corners first lets a reversed rectangle draw like a normal one. A shape value other
// than rounded or ellipse falls through to the plain rectangle, and only the rounded shape uses
// roundness.
void AGContext::DrawShapeInRect(AGRect const& rect, unsigned int shape, double roundness) const
{
    AGRect const r = AGRectNormalised(rect);
    if (r.x2 == r.x1 || r.y2 == r.y1 || !CanDrawShape(true))
        return;
    AGPath path;
    if (shape == kAGContextShapeRounded)
        path.AddRoundedRect(r, roundness, false);
    else if (shape == kAGContextShapeEllipse)
        path.AddEllipseInRect(r, false);
    else
        path.AddRect(r, false);
    DrawShape(path);
}

void AGContext::DrawRect(AGRect const& rect) const { DrawShapeInRect(rect, kAGContextShapeRect, 0.0); }

void AGContext::DrawRoundedRect(AGRect const& rect, double roundness) const
{
    DrawShapeInRect(rect, kAGContextShapeRounded, roundness);
}

void AGContext::DrawEllipseInRect(AGRect const& rect) const { DrawShapeInRect(rect, kAGContextShapeEllipse, 0.0); }

void AGContext::DrawSegment(AGPoint const& p1, AGPoint const& p2) const
{
    if (!CanDrawShape(false))
        return;
    AGPath path;
    path.AddSegment(p1, p2);
    // A segment encloses no area, so the fill is switched off and a context with a brush but no
    // pen draws nothing.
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

// The fit is computed from the path's bounding box, so a path whose box is flat, such as a single
// horizontal line, gets the null transform and is not drawn, even with a visible pen.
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

// All rectangles form one path and are painted in one go, so an overlap is not faded twice at
// partial opacity. With a solid or pattern brush in even-odd mode, the overlap of two rectangles
// stays unfilled.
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
    // The box starts at (0, 0) to match the null point passed below, so the fitting transform
    // alone places the image.
    AGRect const box = {0.0, 0.0, double(image.GetWidth()), double(image.GetHeight())};
    AGAffineTransform const t = AGComputeFitTransform(box, rect, keepAspect);
    if (t == kAGNullAffineTransform)
        return false;
    return AGGraphicsLow::AGContextDrawImage(*this, image, kAGNullPoint, t, quality);
}

// The image is asked for first and the path second; when both are null nothing is drawn. The
// result of DrawImage is dropped, so the caller cannot learn of a failure.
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
