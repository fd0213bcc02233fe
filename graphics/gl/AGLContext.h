#pragma once

// AGLContext: the drawing context of the OpenGL back end. A plain value
// naming its target (the current GL drawable, or a framebuffer object) and
// carrying the drawing state as public fields. Drawing code receives it by
// const reference; to draw differently it copies the context, changes the
// copy and draws through the copy.
//
// The target's origin is its bottom-left corner, y grows upwards; a window
// context measures in the view's points, a framebuffer context in the
// framebuffer's pixels. A drawing operation that would show nothing (opacity
// below 0.004, a brush and pen that do not appear, empty geometry) returns
// without touching OpenGL; none reports an error. The GL context of the view
// must be current.

#include "foundation/containers/ATNumberArray.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGNativeTypes.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/gl/AGLTypes.h"
#include "graphics/paths/AGOwnedClip.h"
#include "graphics/text/AGTextAlignment.h"

class AGFont;
class AGLImage;
class AGLPath;
class AGLPicture;

class AGLContext
{
public:
    // A window context (frame 0) and a framebuffer context (port null).
    // Options 1 (anti-aliasing), opacity 1, tint 1, identity transform, the
    // null brush and pen, no clip; each side rounded to a whole number.
    AGLContext(AGLNativePort* port, AGSize const& size);
    AGLContext(AGLFrameID frame, AGSize const& size);
    // The clip path is copied into a path of its own (sharing the lists).
    AGLContext(AGLContext const& other);
    AGLContext& operator=(AGLContext const& other);
    ~AGLContext();

    // Back to the construction state; port, frame and size stay. Returns 0.
    int ResetAll();

    // --- Clip: kept as state only; drawing does not apply it ---

    void ResetClip();
    // The rectangle normalised; one without width or height clears the clip.
    void SetClipRect(AGRect const& rect);
    // An empty path clears the clip.
    void SetClipPath(AGLPath const& path);
    bool HasClip() const;
    AGLPath const* GetClipPath() const { return fClip.Get(); }

    // --- Clearing the whole target (the framebuffer bound meanwhile) ---

    // Transparent black.
    void ClearPixels() const;
    void ClearPixels(AGColor color) const;
    // Does nothing.
    void ClearPixelsRect(AGColor color, AGRect const& rect) const;

    // --- Shapes ---

    // Normalised; nothing without width or height.
    void DrawRect(AGRect const& rect) const;
    // As given (not normalised).
    void DrawRects(AGRectArray const& rects) const;
    void DrawRects(AGRectArray const& rects, AGAffineTransform const& transform) const;
    // Corner roundness 0 to 1, as AGPathGeneric::AddRoundedRect.
    void DrawRoundedRect(AGRect const& rect, double roundness) const;
    void DrawEllipseInRect(AGRect const& rect) const;
    // Stroke only.
    void DrawSegment(AGPoint const& a, AGPoint const& b) const;
    void DrawLines(AGPointArray const& points, bool closed) const;
    void DrawLines(AGPointArray const& points, AGAffineTransform const& transform, bool closed) const;
    void DrawPath(AGLPath const& path) const;
    void DrawPath(AGLPath const& path, AGAffineTransform const& transform) const;
    // The path's bounding box fitted into the rectangle as given (a reversed
    // one mirrors); uniformly scaled and centred with keepAspect.
    void DrawPath(AGLPath const& path, AGRect const& rect, bool keepAspect) const;

    // --- Images and pictures ---

    // The image's pixel (0, 0) lands at transform(point), one pixel per unit.
    void DrawImage(AGLImage const& image, AGPoint const& point, AGAffineTransform const& transform,
                   AGImageQuality quality) const;
    // The image's pixel box fitted into the rectangle.
    void DrawImage(AGLImage const& image, AGRect const& rect, bool keepAspect, AGImageQuality quality) const;
    void DrawPicture(AGLPicture const& picture, AGAffineTransform const& transform, AGImageQuality quality) const;
    void DrawPicture(AGLPicture const& picture, AGRect const& rect, bool keepAspect, AGImageQuality quality) const;

    // --- Text (bitmap glyphs; the transform given is not applied to them) ---

    void DrawText(AKString const& text, AGFont const& font, AGPoint const& point, AGAffineTransform const& transform,
                  AGTextAlignment alignment) const;
    void DrawUText(ATNumberArray<unsigned short, unsigned short, 0> const& text, AGFont const& font,
                   AGPoint const& point, AGAffineTransform const& transform, AGTextAlignment alignment) const;
    // Placed in the rectangle: horizontal and vertical < 0 hug the left or
    // bottom, > 0 the right or top, 0 centres.
    void DrawText(AKString const& text, AGFont const& font, AGRect const& rect, int horizontal, int vertical) const;
    void DrawUText(ATNumberArray<unsigned short, unsigned short, 0> const& text, AGFont const& font, AGRect const& rect,
                   int horizontal, int vertical) const;

    // Whether a fill or a stroke would show.
    bool IsVisible() const;

    // --- State (public: set it on a copy) ---

    AGLNativePort* port;
    AGLFrameID frame;
    unsigned int options;
    double opacity;
    double tint;
    double width;
    double height;
    AGAffineTransform transform;
    AGBrush brush;
    AGPen pen;
    // Kept and copied only: the GL stipple is anchored to window pixels.
    AGPoint patternPhase;

private:
    AGOwnedClip<AGLPath> fClip;
};
