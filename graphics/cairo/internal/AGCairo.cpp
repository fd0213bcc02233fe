/*
 * Carries colours, paths and images over to Cairo. Paths are replayed element by element into a
 * context, while images are either copied row by row into a surface of their own or painted
 * through a flipped matrix. Nothing is kept between calls; the state lives in the Cairo objects
 * passed in.
 */
#include "graphics/cairo/internal/AGCairo.h"

#include <cstring>

namespace AGCairo {

uint32_t PremultipliedWord(AGColor c)
{
    unsigned int const a = c.GetAlpha();
    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where
    // plain division would give 100. A component of 255 yields exactly the alpha, so none exceeds
    // it, as premultiplied pixels require.
    auto mul = [a](unsigned int v) { return (v * a + 127) / 255; };
    return (a << 24) | (mul(c.GetRed()) << 16) | (mul(c.GetGreen()) << 8) | mul(c.GetBlue());
}

void SetPath(cairo_t* cr, AGNativePath const& path)
{
    cairo_new_path(cr);
    std::vector<AGPoint> const& points = path.Points();
    AGPoint current = kAGNullPoint;
    size_t at = 0;
    for (AGNativePath::Element element : path.Elements()) {
        AGPoint const* p = points.data() + at;
        // Moves on by the element's own number of points, after p was taken, so that p[0] is the
        // element's first point.
        at += AGNativePath::PointCount(element);
        switch (element) {
        case AGNativePath::kMove:
            cairo_move_to(cr, p[0].x, p[0].y);
            break;
        case AGNativePath::kLine:
            cairo_line_to(cr, p[0].x, p[0].y);
            break;
        case AGNativePath::kQuad: {
            // The cubic curve with the same shape: controls two thirds of
            // the way from each end towards the quadratic control.
            AGPoint const c1 = {current.x + 2.0 / 3.0 * (p[0].x - current.x),
                                current.y + 2.0 / 3.0 * (p[0].y - current.y)};
            // From (0, 0) with control (3, 3) and end (6, 0), the two cubic controls are (2, 2)
            // and (4, 2).
            AGPoint const c2 = {p[1].x + 2.0 / 3.0 * (p[0].x - p[1].x), p[1].y + 2.0 / 3.0 * (p[0].y - p[1].y)};
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p[1].x, p[1].y);
            break;
        }
        case AGNativePath::kCubic:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case AGNativePath::kClose:
            cairo_close_path(cr);
            break;
        }
        // Asking Cairo also covers a close, after which the current point is back at the start of
        // the sub-path. A quadratic curve that follows needs that point for its first control.
        if (cairo_has_current_point(cr))
            cairo_get_current_point(cr, &current.x, &current.y);
    }
}

cairo_surface_t* CopyImageSurface(cairo_surface_t* source)
{
    if (!IsValid(source) || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(source);
    cairo_format_t const format = cairo_image_surface_get_format(source);
    int const width = cairo_image_surface_get_width(source);
    int const height = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = cairo_image_surface_create(format, width, height);
    if (!IsValid(copy)) {
        // A failed creation still returns an object, which is released like any other.
        cairo_surface_destroy(copy);
        return nullptr;
    }
    unsigned char const* from = cairo_image_surface_get_data(source);
    unsigned char* to = cairo_image_surface_get_data(copy);
    int const fromStride = cairo_image_surface_get_stride(source);
    int const toStride = cairo_image_surface_get_stride(copy);
    // The two row lengths can differ in padding, so rows are copied one at a time, up to the
    // shorter length.
    int const rowBytes = fromStride < toStride ? fromStride : toStride;
    if (from != nullptr && to != nullptr) {
        for (int y = 0; y < height; ++y)
            std::memcpy(to + static_cast<size_t>(y) * toStride, from + static_cast<size_t>(y) * fromStride, rowBytes);
    }
    // Tells Cairo that the pixels were written behind its back.
    cairo_surface_mark_dirty(copy);
    return copy;
}

void PaintImageAt(cairo_t* cr, cairo_surface_t* image, double x, double y, cairo_filter_t const* filter)
{
    int const width = cairo_image_surface_get_width(image);
    int const height = cairo_image_surface_get_height(image);
    cairo_save(cr);
    // The image's first row is its top: flip it into the y-up space.
    cairo_translate(cr, x, y + height);
    // With y = 5 and a height of 10, the image's top edge lands at 15 and its bottom edge at 5.
    cairo_scale(cr, 1.0, -1.0);
    cairo_set_source_surface(cr, image, 0.0, 0.0);
    if (filter != nullptr)
        cairo_pattern_set_filter(cairo_get_source(cr), *filter);
    // The path is not part of what cairo_save keeps: a path the context still holds is filled
    // along with this rectangle, and the fill leaves the path empty.
    cairo_rectangle(cr, 0.0, 0.0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace AGCairo
