#pragma once

// Small bridges between the graphics types and Cairo, for the back end's own
// sources.

#include "foundation/geometry/AGRect.h"
#include "graphics/cairo/AGNativePath.h"

#include <cairo/cairo.h>

namespace AGCairo {

inline cairo_matrix_t Matrix(AGAffineTransform const& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

inline bool IsIdentity(AGAffineTransform const& t) { return t == kAGAffineTransformIdentity; }

// Multiplies t into the context's matrix: t is applied to user coordinates
// first, then the matrix the context had. A transform that cannot be
// inverted (it flattens everything, or holds a number that is not finite)
// is refused: Cairo would put the context in a lasting error state. Whatever
// it would have drawn has no area, so the caller draws nothing.
inline bool Concat(cairo_t* cr, AGAffineTransform const& t)
{
    if (IsIdentity(t))
        return true;
    cairo_matrix_t const m = Matrix(t);
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_transform(cr, &m);
    return true;
}

// Colour components as bytes / 255, straight alpha.
inline void SetSourceColor(cairo_t* cr, AGColor c)
{
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0, c.GetAlpha() / 255.0);
}

// The colour as a premultiplied ARGB32 word of the native memory.
uint32_t PremultipliedWord(AGColor c);

// Replaces the context's current path by the path (quadratic curves as
// cubic ones).
void SetPath(cairo_t* cr, AGNativePath const& path);

// A new image surface of the source's format and size holding a copy of its
// pixels; null when it cannot be made. The caller destroys it.
cairo_surface_t* CopyImageSurface(cairo_surface_t* source);

// Paints the image upright in the y-up user space of the context, one pixel
// per unit, its lower-left corner at (x, y); the filter when given.
void PaintImageAt(cairo_t* cr, cairo_surface_t* image, double x, double y, cairo_filter_t const* filter);

// A surface that Cairo accepted (a failed creation gives an error object).
inline bool IsValid(cairo_surface_t* s) { return s != nullptr && cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }

}  // namespace AGCairo
