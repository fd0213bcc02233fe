// Fuzz target: the PNG, JPEG and TIFF decoders behind AGImage, chosen by the
// input's first bytes.
//
// A decoded image must stay within the decoders' size limits, be one of the
// two pixel formats, hold valid premultiplied pixels (no colour above its
// alpha, opaque when the format has no alpha), and draw, scaled and turned,
// into a small bitmap.

#include "graphics/cairo/AGBitmap.h"
#include "graphics/images/AGImageDecode.h"

#include <cairo/cairo.h>

#include <cstddef>
#include <cstdint>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckPixels(cairo_surface_t* image)
{
    cairo_format_t const format = cairo_image_surface_get_format(image);
    Require(format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24);
    int const width = cairo_image_surface_get_width(image);
    int const height = cairo_image_surface_get_height(image);
    Require(width > 0 && height > 0 && unsigned(width) <= kAGImageMaxSide && unsigned(height) <= kAGImageMaxSide);
    Require(uint64_t(width) * uint64_t(height) <= kAGImageMaxPixels);
    if (format != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(image);
    unsigned char const* data = cairo_image_surface_get_data(image);
    int const stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
        uint32_t const* row = reinterpret_cast<uint32_t const*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t const p = row[x];
            uint32_t const a = p >> 24;
            Require(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    cairo_surface_t* image = AGImageDecodeBytes(data, size);
    if (image == nullptr)
        return 0;
    CheckPixels(image);

    AGBitmap target(16u, 16u, kAGBitmapOptionClear);
    cairo_t* cr = target.GetNativePort();
    Require(cr != nullptr);
    cairo_save(cr);
    cairo_translate(cr, 8, 8);
    cairo_rotate(cr, 0.3);
    cairo_scale(cr, 16.0 / cairo_image_surface_get_width(image), 16.0 / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, -8, -8);
    cairo_paint(cr);
    cairo_restore(cr);
    Require(cairo_status(cr) == CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
    return 0;
}
