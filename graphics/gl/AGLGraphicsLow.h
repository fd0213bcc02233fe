#pragma once

// The OpenGL calls behind AGLContext, on the legacy fixed-function
// pipeline: display lists compiled from client vertex arrays, GL_POLYGON
// fills, polygon stipple for pattern brushes, one loaded matrix per draw,
// textured quads, framebuffer objects of the EXT extension and bitmap
// glyphs for text. Also the process-wide render options.
//
// Every function needs the view's GL context current (main thread only).

#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/cairo/AGNativeTypes.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/gl/AGLTypes.h"
#include "graphics/text/AGTextAlignment.h"

class AGBitmap;
class AGFont;
class AGLBitmap;
class AGLBitmapRaw;
class AGLContext;
class AGLImage;
class AGLPath;

class AGLGraphicsLow
{
public:
    static void LowInitialize() {}
    static void LowTerminate() {}

    // --- Render options (initially kAGLRenderOptionsDefault) ---

    static void SetRenderOptions(unsigned int options);
    static unsigned int GetRenderOptions();
    // Sets or clears the bits; returns (and stores in wasOn) whether all of
    // them were set before.
    static bool SetRenderOption(AGLRenderOption option, bool on, bool* wasOn = nullptr);
    static bool IsRenderOption(AGLRenderOption option);

    // --- Display lists of paths ---

    // Two consecutive lists; 0 when GL gives none.
    static AGLListID AGLPathReserveGLList();
    static void AGLPathDeleteGLList(AGLListID list);
    // Compiles the fill list (kAGLPathListFill, list n) and the stroke list
    // (kAGLPathListStroke, n + 1) from the flattened path. An empty path
    // compiles nothing. Always true.
    static bool AGLPathBuildGLList(AGLListID list, AGLPath const& path, unsigned int what, unsigned int unused = 0);

    // --- Drawing: true when something was drawn ---

    // Fills with the brush, strokes with the pen, through the context's
    // transform after the one given. An anti-aliased fill without a stroke
    // gets a one-pixel outline in its colour to smooth its edge.
    static bool AGLContextDrawPath(AGLContext const& context, AGLPath const& path, AGAffineTransform const& transform,
                                   AGLDrawMode mode);
    static bool AGLContextDrawLines(AGLContext const& context, AGPointArray const& points,
                                    AGAffineTransform const& transform, AGLDrawMode mode, bool closed);
    static bool AGLContextDrawRects(AGLContext const& context, AGRectArray const& rects,
                                    AGAffineTransform const& transform, AGLDrawMode mode);
    // One textured quad; the image's pixel (0, 0) lands at transform(point).
    // Textures hold premultiplied pixels.
    static bool AGLContextDrawImage(AGLContext const& context, AGLImage const& image, AGPoint const& point,
                                    AGAffineTransform const& transform, AGImageQuality quality, bool blend);
    // Bitmap glyphs at the context's transform of the point (no other
    // transform); nothing before the glyph fonts are started.
    static bool AGLContextDrawText(AGLContext const& context, AKString const& text, AGFont const& font,
                                   AGPoint const& point, AGTextAlignment alignment);

    // --- Textures and framebuffers ---

    // A texture copied from the framebuffer, or uploaded from the pixels; 0
    // when there is nothing to take or GL gives no name.
    static AGLTexID AGLImageBuildGLTex(AGLBitmap const& bitmap);
    // Copies the framebuffer's pixels into an existing texture of the same
    // size, as AGLImageBuildGLTex would have made it, without making a new
    // one; false (nothing done) without a framebuffer or a texture.
    static bool AGLImageCopyGLTex(AGLTexID texture, AGLBitmap const& bitmap);
    static AGLTexID AGLImageBuildGLTex(AGLBitmapRaw const& bitmap);
    static AGLTexID AGLImageBuildGLTex(AGBitmap const& bitmap);
    static void AGLImageDeleteGLTex(AGLTexID texture);
    // A framebuffer with an RGBA colour renderbuffer of w x h pixels,
    // cleared to transparent black. On failure (logged, -1989 to -1985)
    // nothing is left behind, both names are 0 and the result is false.
    static bool AGLBitmapBuildGLFrame(AGLFrameID* frame, AGLRenderID* render, unsigned int width, unsigned int height);
    static void AGLBitmapDeleteGLFrame(AGLFrameID frame, AGLRenderID render);

    // The bitmap font the text drawing uses for a size in points (at the
    // display scale): 10, 12 or 18 for Helvetica, 24 for Times Roman.
    static int AGLBitmapFontPixelSize(double points);
};
