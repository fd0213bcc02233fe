// Paths, polylines and rectangles, filled with the brush and stroked with the
// pen. A path replays the display lists it keeps between frames; polylines
// and rectangle arrays are drawn once each, so they send their vertices
// straight away rather than compiling lists that would be deleted at once.

#include "graphics/gl/AGLGraphicsLow.h"

#include "graphics/brushes/AGBrush.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLHelpers.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/internal/AGLDrawState.h"
#include "graphics/gl/internal/AGLOpenGL.h"
#include "graphics/images/AGGraphicsMgr.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// One set of bits for the whole process, read anew by each draw. Changing it does not alter
// textures already built.
unsigned int sRenderOptions = kAGLRenderOptionsDefault;

// What one draw of a shape does.
struct ShapeDraw {
    // Whether the brush paints the inside.
    bool fill = false;
    // Whether the pen draws the outline.
    bool stroke = false;
    // An anti-aliased fill without a stroke: its outline smooths the edge.
    bool edge = false;
};

// The mode bits only take away: a part is drawn when brush or pen appears and its "no" bit is
// clear. An anti-aliased context with a brush and no pen gives fill and edge; adding a pen gives
// fill and stroke without edge, as the stroke then covers the rim. Too low an opacity turns off
// all three.
ShapeDraw DecideShape(AGLContext const& context, AGLDrawMode mode)
{
    ShapeDraw d;
    bool const visible = context.opacity >= kAGLMinOpacity;
    d.fill = visible && context.brush.Appears() && (mode & kAGLDrawModeNoFill) == 0;
    d.stroke = visible && context.pen.Appears() && (mode & kAGLDrawModeNoStroke) == 0;
    d.edge = d.fill && !d.stroke && (context.options & kAGLContextOptionAntiAlias) != 0;
    return d;
}

// A loop adds the line from the last point back to the first, so the first point must not be
// repeated at the end.
GLenum StrokeMode(bool closed) { return closed ? GL_LINE_LOOP : GL_LINE_STRIP; }

// The stride of 0 requires AGPoint to be exactly two doubles, x then y. The points are read during
// glDrawArrays; while a list is being compiled they are copied into it, so the array need not
// outlive the call. The client-state calls are executed at once and never become part of a list.
void DrawPoints(AGPoint const* points, unsigned int count, GLenum mode)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_DOUBLE, 0, points);
    glDrawArrays(mode, 0, GLsizei(count));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// One vertex-array draw per sub-path of a flattened path (the closing
// point of a closed sub-path is not counted).
void CompilePath(AGLListID list, AGPathGeneric const& flat, bool fill)
{
    AGPoint const* points = AGArrayData(flat.GetPoints());
    // Replaces whatever the list held before. Nothing is drawn while compiling, and the list takes
    // effect at glEndList.
    glNewList(list, GL_COMPILE);
    unsigned int first = 0, count = 0;
    uint32_t flags = 0;
    for (unsigned int i = 0; flat.GetElementPart(i, &first, &count, &flags, false); ++i) {
        // An empty sub-path is skipped, but the loop goes on: the end is told by GetElementPart
        // returning false, not by a count of 0.
        if (count == 0)
            continue;
        GLenum const mode = fill ? GL_POLYGON : StrokeMode((flags & kAGPathPartClosed) != 0);
        DrawPoints(points + first, count, mode);
    }
    glEndList();
}

// The corners run once around the rectangle, so the same order serves GL_POLYGON and GL_LINE_LOOP.
// One glBegin per rectangle keeps neighbours from being joined.
void SendRects(AGRectArray const& rects, GLenum mode)
{
    for (AGRect const& r : rects) {
        glBegin(mode);
        glVertex2d(r.x1, r.y1);
        glVertex2d(r.x2, r.y1);
        glVertex2d(r.x2, r.y2);
        glVertex2d(r.x1, r.y2);
        glEnd();
    }
}

// The geometry of one draw: its filled form and its outline.
class Geometry
{
public:
    virtual ~Geometry() = default;
    // Fill and Outline send vertices and nothing else. Colour, matrix, stipple and line width must
    // be set by the caller, which lets FillPattern send the same shape twice in two colours.
    virtual void Fill() const = 0;
    virtual void Outline() const = 0;
};

// A path's compiled pair: n fills, n + 1 outlines.
class ListGeometry final : public Geometry
{
public:
    // Outline may be called just when the stroke list was compiled too; AGLContextDrawPath asks
    // for it whenever there is a stroke or an edge.
    explicit ListGeometry(AGLListID list) : fList(list) {}
    void Fill() const override { glCallList(fList); }
    void Outline() const override { glCallList(fList + 1); }

private:
    AGLListID fList;
};

class PointGeometry final : public Geometry
{
public:
    PointGeometry(AGPointArray const& points, bool closed) : fPoints(points), fClosed(closed) {}
    void Fill() const override { DrawPoints(fPoints.Data(), fPoints.Count(), GL_POLYGON); }
    void Outline() const override { DrawPoints(fPoints.Data(), fPoints.Count(), StrokeMode(fClosed)); }

private:
    // A reference, not a copy: the object is meant to live for one draw call, during which the
    // caller's array must stay unchanged.
    AGPointArray const& fPoints;
    bool fClosed;
};

class RectGeometry final : public Geometry
{
public:
    explicit RectGeometry(AGRectArray const& rects) : fRects(rects) {}
    void Fill() const override { SendRects(fRects, GL_POLYGON); }
    void Outline() const override { SendRects(fRects, GL_LINE_LOOP); }

private:
    AGRectArray const& fRects;
};

// The 32 x 32 polygon stipple of a pattern: window row r takes pattern row
// r mod 8 in each of its 4 bytes, so the pattern keeps to window pixels.
void MakeStipple(unsigned int patternIndex, bool inverted, GLubyte stipple[128])
{
    unsigned char const* rows = AGBrushGetPattern(patternIndex);
    for (int r = 0; r < 32; ++r) {
        // The complement is computed as an int and cut back to a byte: 0xF0 becomes 0x0F. Window
        // row 9 takes pattern row 1 and fills bytes 36 to 39.
        GLubyte const row = GLubyte(inverted ? ~rows[r % 8] : rows[r % 8]);
        for (int k = 0; k < 4; ++k)
            stipple[r * 4 + k] = row;
    }
}

void FillSolid(AGLContext const& c, Geometry const& g, AGAffineTransform const& t, bool edge)
{
    AGColor const color = AGLTintColor(c.brush.GetColor(), c.tint);
    double const alpha = AGLAlpha(color, c.opacity);
    AGLDrawState state;
    if (edge)
        state.Smooth(AGLGraphicsLow::IsRenderOption(kAGLRenderOptionMultisample),
                     AGLGraphicsLow::IsRenderOption(kAGLRenderOptionLineSmooth));
    // Smoothing expresses partial coverage through alpha, so an edge needs blending even when the
    // colour is opaque. An opaque fill without an edge goes without it.
    if (edge || alpha <= kAGLOpaqueAlpha)
        state.BlendStraight();
    AGLPushTransform(c, t);
    // Set on each fill, so that the polygon is filled whatever mode was in force before.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    AGLSetColor(color, c.opacity);
    g.Fill();
    if (edge) {
        // The outline uses the colour and matrix of the fill; one pixel is enough to soften the
        // rim without visibly widening the shape.
        glLineWidth(1.0f);
        g.Outline();
    }
    AGLPopTransform();
}

// Paints in two passes. The second stipple is the exact complement of the first, so a pixel inside
// the shape belongs to one colour and is never painted by both. A colour too faint to show skips
// its pass and leaves its pixels as they were.
void FillPattern(AGLContext const& c, Geometry const& g, AGAffineTransform const& t)
{
    AGColor const color1 = AGLTintColor(c.brush.GetColor(), c.tint);
    AGColor const color2 = AGLTintColor(c.brush.GetColor2(), c.tint);
    // Freed when the draw ends.
    auto stipple = std::make_unique<GLubyte[]>(128);
    AGLDrawState state;
    state.Stipple();
    AGLPushTransform(c, t);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (AGLAlpha(color1, c.opacity) >= kAGLMinOpacity) {
        MakeStipple(c.brush.GetPatternIndex(), false, stipple.get());
        // GL copies the 128 bytes here, so the same buffer can be refilled for the second colour.
        glPolygonStipple(stipple.get());
        AGLSetColor(color1, c.opacity);
        g.Fill();
    }
    if (AGLAlpha(color2, c.opacity) >= kAGLMinOpacity) {
        MakeStipple(c.brush.GetPatternIndex(), true, stipple.get());
        glPolygonStipple(stipple.get());
        AGLSetColor(color2, c.opacity);
        g.Fill();
    }
    AGLPopTransform();
}

// The edge flag reaches solid and gradient fills; a pattern is drawn without a smoothing outline.
void FilledDraw(AGLContext const& c, Geometry const& g, AGAffineTransform const& t, bool edge)
{
    switch (c.brush.GetStyle()) {
    case kAGBrushStyleSolid:
    case kAGBrushStyleLinearGradient:
    case kAGBrushStyleRadialGradient:
        // Gradients show their first colour in this back end.
        FillSolid(c, g, t, edge);
        break;
    case kAGBrushStylePattern:
        FillPattern(c, g, t);
        break;
    default:
        break;
    }
}

// The width handed to glLineWidth: 1 up to 1, as given up to 3, 3 above.
float LineWidth(AGLContext const& c)
{
    double w = double(c.pen.GetSize()) * gAGDisplayScale;
    if (c.pen.GetSizeMode() == kAGPenSizeModeRelative) {
        AGAffineTransform const& m = c.transform;
        // The root mean square of the matrix's two axis lengths, so one width serves unequal
        // scales as well. A plain rotation gives sqrt(2 / 2) = 1, a scale of 2 gives sqrt(8 / 2) =
        // 2, and a pen of 1.2 at display scale 1 then becomes 2.4. Only the context's transform
        // counts, not the one passed to the draw.
        w *= std::sqrt((m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d) / 2.0);
    }
    if (w > 3.0)
        return 3.0f;
    return w > 1.0 ? float(w) : 1.0f;
}

void StrokedDraw(AGLContext const& c, Geometry const& g, AGAffineTransform const& t)
{
    AGBrush const& brush = c.pen.GetBrush();
    // Compares style values by their order, so renumbering the styles would change which pens
    // draw. It returns before any GL state is touched.
    if (brush.GetStyle() < kAGBrushStyleSolid || brush.GetStyle() > kAGBrushStyleRadialGradient)
        return;
    AGColor const color = AGLTintColor(brush.GetColor(), c.tint);
    bool const antiAlias = (c.options & kAGLContextOptionAntiAlias) != 0;
    AGLDrawState state;
    if (antiAlias)
        state.Smooth(AGLGraphicsLow::IsRenderOption(kAGLRenderOptionMultisample),
                     AGLGraphicsLow::IsRenderOption(kAGLRenderOptionLineSmooth));
    // As for fills, smoothed lines need blending even in an opaque colour.
    if (antiAlias || AGLAlpha(color, c.opacity) <= kAGLOpaqueAlpha)
        state.BlendStraight();
    AGLPushTransform(c, t);
    glLineWidth(LineWidth(c));
    AGLSetColor(color, c.opacity);
    g.Outline();
    // Back to GL's default width, so a wide pen does not carry over into later line drawing.
    glLineWidth(1.0f);
    AGLPopTransform();
}

bool DrawGeometry(AGLContext const& c, Geometry const& g, AGAffineTransform const& t, ShapeDraw const& d)
{
    // Fill before stroke: the line straddles the outline, and its inner half would be hidden if
    // the fill came second.
    if (d.fill)
        FilledDraw(c, g, t, d.edge);
    if (d.stroke)
        StrokedDraw(c, g, t);
    return d.fill || d.stroke;
}

}  // namespace

void AGLGraphicsLow::SetRenderOptions(unsigned int options) { sRenderOptions = options; }

unsigned int AGLGraphicsLow::GetRenderOptions() { return sRenderOptions; }

bool AGLGraphicsLow::SetRenderOption(AGLRenderOption option, bool on, bool* wasOn)
{
    // Read before the change, as the result describes the state on entry.
    bool const before = IsRenderOption(option);
    sRenderOptions = on ? (sRenderOptions | option) : (sRenderOptions & ~option);
    if (wasOn != nullptr)
        *wasOn = before;
    return before;
}

// For an option of several bits all must be set: with 1 set, asking for 3 gives false. An option
// of 0 gives true.
bool AGLGraphicsLow::IsRenderOption(AGLRenderOption option) { return (sRenderOptions & option) == option; }

AGLListID AGLGraphicsLow::AGLPathReserveGLList() { return glGenLists(2); }

void AGLGraphicsLow::AGLPathDeleteGLList(AGLListID list)
{
    // Frees the pair, matching the two names reserved together, so it must be given the first name
    // and not the stroke list's.
    if (list != kAGLNullListID)
        glDeleteLists(list, 2);
}

bool AGLGraphicsLow::AGLPathBuildGLList(AGLListID list, AGLPath const& path, unsigned int what, unsigned int)
{
    if (list == kAGLNullListID || path.IsEmpty() || (what & (kAGLPathListFill | kAGLPathListStroke)) == 0)
        return true;
    // Flattening turns curves into straight pieces, since the lists are made of plain vertices.
    AGPathGeneric const& flat = path.GetGenericPath().GetAsFlattened();
    if (flat.IsEmpty())
        return true;
    // The two lists are compiled independently, so a caller can have one built now and the other
    // at a later draw without redoing the first.
    if (what & kAGLPathListFill)
        CompilePath(list, flat, true);
    if (what & kAGLPathListStroke)
        CompilePath(list + 1, flat, false);
    return true;
}

bool AGLGraphicsLow::AGLContextDrawPath(AGLContext const& context, AGLPath const& path,
                                        AGAffineTransform const& transform, AGLDrawMode mode)
{
    // Decided before the locker is made, so a draw that shows nothing leaves the GL untouched.
    ShapeDraw const d = DecideShape(context, mode);
    if ((!d.fill && !d.stroke) || path.IsEmpty())
        return false;
    AGLBitmapLocker locker(context.frame, context.width, context.height);
    unsigned int lists = 0;
    if (d.fill)
        lists |= kAGLPathListFill;
    // The edge reuses the stroke list, so a fill can need both lists even without a pen.
    if (d.stroke || d.edge)
        lists |= kAGLPathListStroke;
    AGLListID const list = path.GenerateGLList(lists);
    if (list == kAGLNullListID)
        return false;
    return DrawGeometry(context, ListGeometry(list), transform, d);
}

bool AGLGraphicsLow::AGLContextDrawLines(AGLContext const& context, AGPointArray const& points,
                                         AGAffineTransform const& transform, AGLDrawMode mode, bool closed)
{
    ShapeDraw const d = DecideShape(context, mode);
    if ((!d.fill && !d.stroke) || points.IsEmpty())
        return false;
    AGLBitmapLocker locker(context.frame, context.width, context.height);
    // The temporary geometry lives until DrawGeometry returns, which is as long as its reference
    // to the points is used.
    return DrawGeometry(context, PointGeometry(points, closed), transform, d);
}

bool AGLGraphicsLow::AGLContextDrawRects(AGLContext const& context, AGRectArray const& rects,
                                         AGAffineTransform const& transform, AGLDrawMode mode)
{
    ShapeDraw const d = DecideShape(context, mode);
    if ((!d.fill && !d.stroke) || rects.IsEmpty())
        return false;
    AGLBitmapLocker locker(context.frame, context.width, context.height);
    return DrawGeometry(context, RectGeometry(rects), transform, d);
}
