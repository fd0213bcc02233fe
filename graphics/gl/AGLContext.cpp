/*
 * Checks and prepares drawing requests, then hands them, with the context itself, to
 * AGLGraphicsLow, which makes the OpenGL calls. Single rectangles are put in order; rounded
 * rectangles, ellipses and outlined text become a temporary AGLPath; drawing into a rectangle is
 * reduced to a fit transform. Short overloads funnel into fuller ones that carry a transform.
 * Drawing is const and reads the public fields at the moment of the call, so a changed field takes
 * effect with the next draw. Clearing takes another way: it binds the frame and clears through
 * AGLHelpers.
 */
#include "graphics/gl/AGLContext.h"

#include "foundation/text/AKUniString.h"
#include "graphics/cairo/AGFitTransform.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLHelpers.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "graphics/text/AGFont.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
double RoundedSide(double v) { return std::floor(v + 0.5); }

// Puts the smaller coordinate first on each axis, so (8, 5, 2, 9) becomes (2, 5, 8, 9). HasArea
// relies on this, since it counts a reversed side as negative.
AGRect Normalised(AGRect const& r)
{
    return AGRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

// Both sides must be strictly positive. A side that is NaN fails the comparison too, so such a
// rectangle is not drawn.
bool HasArea(AGRect const& r) { return r.x2 - r.x1 > 0.0 && r.y2 - r.y1 > 0.0; }

}  // namespace

AGLContext::AGLContext(AGLNativePort* aPort, AGSize const& size)
    : port(aPort), frame(kAGLNullFrameID), options(kAGLContextOptionAntiAlias), opacity(1.0), tint(1.0),
      width(RoundedSide(size.width)), height(RoundedSide(size.height)), transform(kAGAffineTransformIdentity),
      brush(kAGNullBrush), pen(kAGNullPen), patternPhase(kAGNullPoint)
{}

// Delegates for the shared defaults. C++ allows no member initialisers beside a delegating
// constructor, hence the frame is set in the body.
AGLContext::AGLContext(AGLFrameID aFrame, AGSize const& size) : AGLContext(static_cast<AGLNativePort*>(nullptr), size)
{
    frame = aFrame;
}

// Defaulted here, where AGLPath is a complete type; the header only declares it, and the clip
// member holds one.
AGLContext::AGLContext(AGLContext const& other) = default;
AGLContext& AGLContext::operator=(AGLContext const& other) = default;
AGLContext::~AGLContext() = default;

int AGLContext::ResetAll()
{
    // The construction values, from the constructor itself; the target and
    // its size (as they are, not rounded again) stay.
    AGLContext fresh(port, AGSize{width, height});
    // The constructor used above rounds the size and sets the null frame, so these three are put
    // back before the assignment. A width set to 10.4 would otherwise come back as 10.
    fresh.frame = frame;
    fresh.width = width;
    fresh.height = height;
    *this = fresh;
    return 0;
}

void AGLContext::ResetClip() { fClip.Reset(); }

void AGLContext::SetClipRect(AGRect const& rect) { fClip.SetRect(rect); }

void AGLContext::SetClipPath(AGLPath const& path) { fClip.SetPath(path); }

bool AGLContext::HasClip() const { return fClip.IsSet(); }

void AGLContext::ClearPixels() const { ClearPixels(kAGNullColor); }

void AGLContext::ClearPixels(AGColor color) const
{
    // Must live until the clear is done: the clear goes to whichever framebuffer is bound, and the
    // locker binds this context's frame.
    AGLBitmapLocker locker(frame);
    AGLHelpers::ClearPixels(color);
}

void AGLContext::ClearPixelsRect(AGColor, AGRect const&) const {}

// One of brush and pen is enough, so a caller that needs a particular one has to test it itself,
// as DrawSegment does.
bool AGLContext::IsVisible() const { return opacity >= kAGLMinOpacity && (brush.Appears() || pen.Appears()); }

void AGLContext::DrawRect(AGRect const& rect) const
{
    AGRect const r = Normalised(rect);
    if (!HasArea(r) || !IsVisible())
        return;
    AGRectArray rects;
    rects.Push(r);
    AGLGraphicsLow::AGLContextDrawRects(*this, rects, kAGAffineTransformIdentity, kAGLDrawModeFillAndStroke);
}

void AGLContext::DrawRects(AGRectArray const& rects) const { DrawRects(rects, kAGAffineTransformIdentity); }

void AGLContext::DrawRects(AGRectArray const& rects, AGAffineTransform const& t) const
{
    // No area test here: the rectangles go on in the order of corners they were given, and flat
    // ones are passed along as well.
    if (rects.IsEmpty() || !IsVisible())
        return;
    AGLGraphicsLow::AGLContextDrawRects(*this, rects, t, kAGLDrawModeFillAndStroke);
}

void AGLContext::DrawRoundedRect(AGRect const& rect, double roundness) const
{
    AGRect const r = Normalised(rect);
    if (!HasArea(r) || !IsVisible())
        return;
    AGLPath path;
    path.AddRoundedRect(r, roundness, false);
    AGLGraphicsLow::AGLContextDrawPath(*this, path, kAGAffineTransformIdentity, kAGLDrawModeFillAndStroke);
}

void AGLContext::DrawEllipseInRect(AGRect const& rect) const
{
    AGRect const r = Normalised(rect);
    if (!HasArea(r) || !IsVisible())
        return;
    AGLPath path;
    path.AddEllipseInRect(r, false);
    AGLGraphicsLow::AGLContextDrawPath(*this, path, kAGAffineTransformIdentity, kAGLDrawModeFillAndStroke);
}

void AGLContext::DrawSegment(AGPoint const& a, AGPoint const& b) const
{
    // IsVisible would let a context with just a brush through, hence the test of the pen alone.
    // The fill-and-stroke mode below still gives a bare line: a polygon of two points covers
    // nothing, and the edge outline of a fill is left out when there is a stroke.
    if (opacity < kAGLMinOpacity || !pen.Appears())
        return;
    AGPointArray points;
    points.Push(a);
    points.Push(b);
    AGLGraphicsLow::AGLContextDrawLines(*this, points, kAGAffineTransformIdentity, kAGLDrawModeFillAndStroke, false);
}

void AGLContext::DrawLines(AGPointArray const& points, bool closed) const
{
    DrawLines(points, kAGAffineTransformIdentity, closed);
}

void AGLContext::DrawLines(AGPointArray const& points, AGAffineTransform const& t, bool closed) const
{
    if (points.IsEmpty() || !IsVisible())
        return;
    AGLGraphicsLow::AGLContextDrawLines(*this, points, t, kAGLDrawModeFillAndStroke, closed);
}

void AGLContext::DrawPath(AGLPath const& path) const { DrawPath(path, kAGAffineTransformIdentity); }

void AGLContext::DrawPath(AGLPath const& path, AGAffineTransform const& t) const
{
    if (path.IsEmpty() || !IsVisible())
        return;
    AGLGraphicsLow::AGLContextDrawPath(*this, path, t, kAGLDrawModeFillAndStroke);
}

void AGLContext::DrawPath(AGLPath const& path, AGRect const& rect, bool keepAspect) const
{
    if (path.IsEmpty() || !IsVisible())
        return;
    // The fit goes in as the draw's own transform, so the context's transform still applies after
    // it. A 10 x 20 box put into 40 x 40 without keepAspect is scaled by 4 across and 2 up.
    AGAffineTransform const fit = AGComputeFitTransform(path.GetBoundingBox(), rect, keepAspect);
    AGLGraphicsLow::AGLContextDrawPath(*this, path, fit, kAGLDrawModeFillAndStroke);
}

void AGLContext::DrawImage(AGLImage const& image, AGPoint const& point, AGAffineTransform const& t,
                           AGImageQuality quality) const
{
    // IsVisible is not asked, because an image needs neither brush nor pen. The opacity is tested
    // in AGLContextDrawImage.
    if (image.IsEmpty())
        return;
    AGLGraphicsLow::AGLContextDrawImage(*this, image, point, t, quality, true);
}

void AGLContext::DrawImage(AGLImage const& image, AGRect const& rect, bool keepAspect, AGImageQuality quality) const
{
    if (image.IsEmpty())
        return;
    // The source box starts at the origin, which is why the image is drawn at the null point: the
    // fit alone places it.
    AGRect const box = {0.0, 0.0, double(image.GetWidth()), double(image.GetHeight())};
    AGAffineTransform const fit = AGComputeFitTransform(box, rect, keepAspect);
    AGLGraphicsLow::AGLContextDrawImage(*this, image, kAGNullPoint, fit, quality, true);
}

void AGLContext::DrawPicture(AGLPicture const& picture, AGAffineTransform const& t, AGImageQuality quality) const
{
    // An image is preferred over a path, and a picture that gives neither draws nothing. The empty
    // test is made here because this branch skips DrawImage; DrawPath makes its own.
    if (AGLImage const* image = picture.GetAsImage()) {
        if (!image->IsEmpty())
            AGLGraphicsLow::AGLContextDrawImage(*this, *image, kAGNullPoint, t, quality, true);
    } else if (AGLPath const* path = picture.GetAsPath()) {
        DrawPath(*path, t);
    }
}

void AGLContext::DrawPicture(AGLPicture const& picture, AGRect const& rect, bool keepAspect,
                             AGImageQuality quality) const
{
    if (AGLImage const* image = picture.GetAsImage())
        DrawImage(*image, rect, keepAspect, quality);
    else if (AGLPath const* path = picture.GetAsPath())
        DrawPath(*path, rect, keepAspect);
}

void AGLContext::DrawText(AKString const& text, AGFont const& font, AGPoint const& point, AGAffineTransform const& t,
                          AGTextAlignment alignment) const
{
    if (text.IsEmpty() || !IsVisible())
        return;
    // The option is read from AGFont, not from the context, so it switches every context between
    // outlines and bitmap glyphs.
    if (AGFont::GetOptions() & kAGFontOptionGLOutlines) {
        // Glyph outlines: filled with the brush, stroked with the pen.
        AGLPath outlines;
        if (outlines.AddText(text, font, point, alignment))
            AGLGraphicsLow::AGLContextDrawPath(*this, outlines, t, kAGLDrawModeFillAndStroke);
        // Leaves even when AddText fails: there is no fallback to bitmap glyphs.
        return;
    }
    // Bitmap glyphs: the transform given does not apply to them.
    AGLGraphicsLow::AGLContextDrawText(*this, text, font, point, alignment);
}

void AGLContext::DrawUText(ATNumberArray<unsigned short, unsigned short, 0> const& text, AGFont const& font,
                           AGPoint const& point, AGAffineTransform const& t, AGTextAlignment alignment) const
{
    if (text.IsEmpty() || !IsVisible())
        return;
    // The outline path takes the 16-bit text as it is, so the conversion further down concerns
    // bitmap glyphs alone.
    if (AGFont::GetOptions() & kAGFontOptionGLOutlines) {
        AGLPath outlines;
        if (outlines.AddUText(text, font, point, alignment))
            AGLGraphicsLow::AGLContextDrawPath(*this, outlines, t, kAGLDrawModeFillAndStroke);
        return;
    }
    // The glyph fonts hold Mac Roman characters only.
    DrawText(AKAsciiStringFromUniString(text), font, point, t, alignment);
}

namespace {

// Just the sign counts: -5 aligns like -1.
AGTextAlignment AlignmentInRect(int horizontal)
{
    if (horizontal < 0)
        return kAGTextAlignLeft;
    return horizontal > 0 ? kAGTextAlignRight : kAGTextAlignCenter;
}

}  // namespace

void AGLContext::DrawText(AKString const& text, AGFont const& font, AGRect const& rect, int horizontal,
                          int vertical) const
{
    if (text.IsEmpty() || !IsVisible())
        return;
    // The point and the alignment derive from the same horizontal value and have to stay paired; a
    // point meant for right-aligned text would misplace centred text.
    AGPoint const p = font.GetTextPosInBounds(rect, horizontal, vertical);
    DrawText(text, font, p, kAGAffineTransformIdentity, AlignmentInRect(horizontal));
}

void AGLContext::DrawUText(ATNumberArray<unsigned short, unsigned short, 0> const& text, AGFont const& font,
                           AGRect const& rect, int horizontal, int vertical) const
{
    if (text.IsEmpty() || !IsVisible())
        return;
    AGPoint const p = font.GetTextPosInBounds(rect, horizontal, vertical);
    DrawUText(text, font, p, kAGAffineTransformIdentity, AlignmentInRect(horizontal));
}
