// Bitmap glyph text.

#include "graphics/gl/AGLGraphicsLow.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLHelpers.h"
#include "graphics/gl/internal/AGLDrawState.h"
#include "graphics/gl/internal/AGLGlut.h"
#include "graphics/gl/internal/AGLOpenGL.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "graphics/text/AGFont.h"

#include <GL/freeglut_std.h>

#include <cmath>
#include <cstdlib>

namespace {

// Goes from false to true once and is not cleared, because glutInit may run only once in a
// process.
bool sGlutReady = false;

// The cases match the sizes AGLBitmapFontPixelSize returns; its 10 is served by the default.
void* BitmapFont(int pixelSize)
{
    switch (pixelSize) {
    case 24:
        return GLUT_BITMAP_TIMES_ROMAN_24;
    case 18:
        return GLUT_BITMAP_HELVETICA_18;
    case 12:
        return GLUT_BITMAP_HELVETICA_12;
    default:
        return GLUT_BITMAP_HELVETICA_10;
    }
}

// Moves the raster position to the point. A point outside the viewport makes
// glRasterPos invalid and the whole text would vanish; the window position
// of the same point keeps the glyphs that fall inside.
void SetRasterPosition(AGPoint p)
{
    glRasterPos2d(p.x, p.y);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (valid)
        return;
    GLdouble m[16], pr[16];
    GLint v[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, v);
    // OpenGL stores matrices by column. The point has z = 0 and w = 1, so the third column (m[8]
    // to m[11]) drops out.
    double const ex = m[0] * p.x + m[4] * p.y + m[12], ey = m[1] * p.x + m[5] * p.y + m[13];
    double const ez = m[2] * p.x + m[6] * p.y + m[14], ew = m[3] * p.x + m[7] * p.y + m[15];
    double const cx = pr[0] * ex + pr[4] * ey + pr[8] * ez + pr[12] * ew;
    double const cy = pr[1] * ex + pr[5] * ey + pr[9] * ez + pr[13] * ew;
    double const cw = pr[3] * ex + pr[7] * ey + pr[11] * ez + pr[15] * ew;
    // Such a point has no window position, so the raster position stays invalid and the glyphs are
    // not drawn.
    if (cw == 0.0)
        return;
    // Maps -1..1 onto the viewport; unlike glRasterPos, glWindowPos accepts positions outside it.
    // With a viewport 800 wide at x = 0, cx / cw = -1.25 gives x = -100.
    glWindowPos2d(v[0] + (cx / cw + 1.0) * v[2] / 2.0, v[1] + (cy / cw + 1.0) * v[3] / 2.0);
}

}  // namespace

bool AGLGlutStart()
{
    if (sGlutReady)
        return true;
    // glutInit ends the process when it cannot open a display, so a missing or empty name is
    // turned away first. The flag stays false then, and a later call looks again.
    char const* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return false;
    // The library wants a command line; it gets a name and no options.
    char name[] = "Orvel-Player";
    char* argv[] = {name, nullptr};
    int argc = 1;
    glutInit(&argc, argv);
    sGlutReady = true;
    return true;
}

bool AGLGlutIsReady() { return sGlutReady; }

int AGLGraphicsLow::AGLBitmapFontPixelSize(double points)
{
    // Rounds to the nearest whole pixel, then picks the nearest font size, the smaller one on a
    // tie. 13.5 points at a display scale of 1.5 give 20.25, so 20 pixels and the 18 font; 21 also
    // gives 18, 22 gives 24.
    int const px = static_cast<int>(std::floor(points * gAGDisplayScale + 0.5));
    if (px > 21)
        return 24;
    if (px > 15)
        return 18;
    return px > 10 ? 12 : 10;
}

bool AGLGraphicsLow::AGLContextDrawText(AGLContext const& context, AKString const& text, AGFont const& font,
                                        AGPoint const& point, AGTextAlignment alignment)
{
    // Written as a negated comparison so that a size that is not a number is refused too.
    if (context.opacity < kAGLMinOpacity || !context.brush.Appears() || text.IsEmpty() || !(font.GetSize() > 0.0))
        return false;
    AGColor const color = AGLTintColor(context.brush.GetColor(), context.tint);
    double const alpha = AGLAlpha(color, context.opacity);
    if (alpha < kAGLMinOpacity || context.brush.GetStyle() == kAGBrushStyleNone || !sGlutReady)
        return false;
    void* const glyphs = BitmapFont(AGLBitmapFontPixelSize(font.GetSize()));
    // Must come before SetRasterPosition, which depends on the viewport and projection set here.
    // Its destructor puts them back on return.
    AGLBitmapLocker locker(context.frame, context.width, context.height);
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(text.c_str());
    AGPoint at = point;
    if (alignment == kAGTextAlignCenter || alignment == kAGTextAlignRight) {
        double const length = glutBitmapLength(glyphs, bytes);
        // A text 80 long placed at x = 200 starts at 160 when centred and at 120 when
        // right-aligned.
        at.x -= alignment == kAGTextAlignCenter ? length / 2.0 : length;
    }
    AGLDrawState state;
    if (alpha <= kAGLOpaqueAlpha)
        state.BlendStraight();
    // OpenGL latches the current colour when the raster position is set, so the colour has to be
    // chosen before SetRasterPosition.
    AGLSetColor(color, context.opacity);
    // Only the starting point goes through the transform; bitmap glyphs are not scaled or rotated
    // by it.
    AGPoint const raster = AGAffineTransformApply(context.transform, at);
    SetRasterPosition(raster);
    // Each call moves the raster position on by the glyph's width, so the position is set just
    // once.
    for (unsigned int k = 0; k < text.Length(); ++k)
        glutBitmapCharacter(glyphs, bytes[k]);
    return true;
}
