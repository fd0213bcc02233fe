#pragma once

// AGContext: the drawing context of the off-screen back end. A small value
// naming its target (a Cairo context over a bitmap) and carrying the drawing
// state. Drawing code receives it by const reference; to draw with another
// brush, pen, opacity, tint or transform it copies the context, changes the
// public fields of the copy and draws with the copy, so the caller's context
// never changes.
//
// Coordinates have y growing upwards from the bottom-left corner of the
// target; the context's transform maps them to target pixels and is applied
// after the transform given to a single call. A null port, an opacity below
// 0.004, or a brush and pen that do not appear make the drawing operations
// draw nothing; none reports an error.

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "foundation/text/AKStringArray.h"
#include "foundation/text/AKUniString.h"
#include "graphics/brushes/AGBrush.h"
#include "graphics/brushes/AGPen.h"
#include "graphics/cairo/AGNativeTypes.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/paths/AGOwnedClip.h"
#include "graphics/text/AGTextAlignment.h"

class AGFont;
class AGImage;
class AGPath;
class AGPicture;

// Bit 0 of the options: anti-aliasing on.
constexpr unsigned int kAGContextOptionAntiAlias = 1;

// Below this opacity nothing is drawn; within this of 1 a tint does nothing.
constexpr double kAGContextMinOpacity = 0.004;
constexpr double kAGContextTintEpsilon = 0.004;

class AGContext
{
public:
    // Options 1, opacity 1, tint 1, identity transform, the null brush and
    // pen, phase (0, 0), no clip; the size rounded to whole pixels.
    AGContext(AGNativePort* port, AGSize const& size);
    // The clip path is copied too: each context owns its own.
    AGContext(AGContext const& other);
    AGContext& operator=(AGContext const& other);
    ~AGContext();

    // Back to the construction values; the port and the size stay. Returns 0.
    int ResetAll();

    // --- Clip: a path in the caller's coordinates, non-zero winding ---

    void ResetClip();
    bool HasClip() const;
    // A rectangle without width or height leaves the context unclipped.
    void SetClipRect(AGRect const& rect);
    // An empty path leaves the context unclipped.
    void SetClipPath(AGPath const& path);
    AGPath const* GetClipPath() const { return fClip.Get(); }

    // --- Clearing: target pixels, opaque, transform, opacity and clip unused ---

    // Opaque black over the whole target.
    bool ClearPixels() const;
    bool ClearPixels(AGColor color) const;
    bool ClearPixelsRect(AGColor color, AGRect const& rect) const;

    // --- Shapes (fill and stroke) ---

    // The rectangle with its corners sorted; nothing without width or height.
    void DrawRect(AGRect const& rect) const;
    // Roundness 0 to 1 (1 gives fully round ends).
    void DrawRoundedRect(AGRect const& rect, double roundness) const;
    void DrawEllipseInRect(AGRect const& rect) const;
    // Stroke only.
    void DrawSegment(AGPoint const& p1, AGPoint const& p2) const;
    void DrawPath(AGPath const& path) const;
    void DrawPath(AGPath const& path, AGAffineTransform const& transform) const;
    // The path's bounding box fitted into the rectangle (a reversed one
    // mirrors), uniformly scaled and centred with keepAspect.
    void DrawPath(AGPath const& path, AGRect const& rect, bool keepAspect) const;
    void DrawLines(AGPointArray const& points, bool closed) const;
    void DrawLines(AGPointArray const& points, bool closed, AGAffineTransform const& transform) const;
    // The rectangles as given (not normalised).
    void DrawRects(AGRectArray const& rects) const;
    void DrawRects(AGRectArray const& rects, AGAffineTransform const& transform) const;

    // --- Images ---

    // The whole image, one pixel per unit, its lower-left corner at point,
    // through the call's transform and then the context's.
    bool DrawImage(AGImage const& image, AGPoint const& point, AGAffineTransform const& transform,
                   AGImageQuality quality) const;
    // The image's pixel box fitted into the rectangle.
    bool DrawImage(AGImage const& image, AGRect const& rect, bool keepAspect, AGImageQuality quality) const;

    // --- Pictures: an image picture as DrawImage at (0, 0), a path picture as
    // DrawPath; an empty picture draws nothing ---

    void DrawPicture(AGPicture const& picture, AGAffineTransform const& transform, AGImageQuality quality) const;
    // Fitted into the rectangle.
    void DrawPicture(AGPicture const& picture, AGRect const& rect, bool keepAspect, AGImageQuality quality) const;

    // --- Text (filled with the brush, outlined with the pen; see
    // graphics/text/AGGraphicsLowText.h) ---

    // Engine (Mac Roman) or UTF-16 text at an anchor through the call's
    // transform; several lines when it holds a CR or an LF.
    bool DrawText(AKString const& text, AGFont const& font, AGPoint const& point, AGAffineTransform const& transform,
                  AGTextAlignment alignment) const;
    bool DrawUText(AKUniChars const& text, AGFont const& font, AGPoint const& point, AGAffineTransform const& transform,
                   AGTextAlignment alignment) const;
    // The text placed in a rectangle by the font (AGFont::GetTextPosInBounds):
    // hAlign < 0 left, > 0 right, 0 centre; vAlign likewise bottom, top and
    // middle.
    bool DrawText(AKString const& text, AGFont const& font, AGRect const& rect, int hAlign, int vAlign) const;
    bool DrawUText(AKUniChars const& text, AGFont const& font, AGRect const& rect, int hAlign, int vAlign) const;
    // One line per point, as many as there are both strings and points.
    bool DrawStrings(AKStringArray const& strings, AGFont const& font, AGPointArray const& points,
                     AGAffineTransform const& transform, AGTextAlignment alignment) const;

    // --- State (public: set it on a copy) ---

    AGNativePort* port;
    unsigned int options;
    double opacity;
    double tint;
    AGSize size;
    AGAffineTransform transform;
    AGBrush brush;
    AGPen pen;
    AGPoint patternPhase;

private:
    bool CanDrawShape(bool needsBrush) const;
    void DrawShape(AGPath const& path) const;
    // A rectangle, rounded rectangle or ellipse filling a rectangle; nothing
    // for an empty rectangle.
    void DrawShapeInRect(AGRect const& rect, unsigned int shape, double roundness) const;

    AGOwnedClip<AGPath> fClip;
};
