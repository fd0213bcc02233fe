// PNG files through libpng: decoding with its simplified interface (which
// handles every colour type, bit depth, palette and transparency chunk),
// encoding as 8-bit RGB.

#include "graphics/images/AGImageDecode.h"
#include "graphics/images/internal/AGImageCodecs.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>

namespace {

// Straight B, G, R, A bytes into premultiplied native words.
void PremultiplyRows(unsigned char* data, int width, int height, int stride)
{
    for (int y = 0; y < height; ++y) {
        unsigned char* p = data + size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 4) {
            unsigned int const a = p[3];
            // Opaque pixels are the same in both forms.
            if (a == 255)
                continue;
            // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 101, where plain
            // division would give 100. A colour never ends up above its alpha, as premultiplied
            // pixels require.
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<unsigned char>((p[k] * a + 127) / 255);
        }
    }
}

void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    // The pointer is the vector EncodePNG gave to png_set_write_fn. Bytes go after what it already
    // holds and stay there if a later step fails, so the result counts only when EncodePNG returns
    // true.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed instead of null, for which libpng would use its own flush, meant for a FILE.
void NoFlush(png_structp) {}

// Failures are reported by the result alone: nothing is printed.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void QuietWarning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back here: this frame holds nothing that
// needs destroying.
bool WriteRows(png_structp png, png_infop info, unsigned int width, unsigned int height, bool highResolution,
               png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (highResolution) {
        // PNG states resolution per metre and an inch is 0.0254 m, so 100 dots per inch would be
        // 3937. It has to be set before png_write_info, which writes the chunk.
        png_uint_32 const perMetre = static_cast<png_uint_32>(std::lround(AGImageCodecs::kHighResolutionDPI / 0.0254));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

cairo_surface_t* AGImageCodecs::DecodePNG(unsigned char const* bytes, size_t size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return nullptr;
    // Read before the next line replaces the file's format with the one wanted for the output.
    bool const hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Four bytes a pixel even for an opaque file, because an RGB24 surface also uses 32-bit
    // pixels.
    image.format = PNG_FORMAT_BGRA;
    // Only the header has been read so far, so an image beyond the limits is refused before its
    // pixels are decoded.
    cairo_surface_t* surface = CreateSurface(image.width, image.height, hasAlpha);
    if (surface == nullptr) {
        png_image_free(&image);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(surface);
    int const stride = cairo_image_surface_get_stride(surface);
    // The stride counts components, which are single bytes in this format, so cairo's stride fits
    // as it is.
    if (!png_image_finish_read(&image, nullptr, data, stride, nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // libpng delivers straight alpha in 8-bit formats, while cairo expects premultiplied colours.
    if (hasAlpha)
        PremultiplyRows(data, int(image.width), int(image.height), stride);
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool AGImageCodecs::EncodePNG(cairo_surface_t* image, bool highResolution, std::vector<unsigned char>* out)
{
    unsigned int const width = unsigned(cairo_image_surface_get_width(image));
    unsigned int const height = unsigned(cairo_image_surface_get_height(image));
    std::vector<unsigned char> rgb;
    ReadRGBRows(image, &rgb);
    std::vector<png_bytep> rows(height);
    // The rows point into rgb, which must stay alive and unresized until WriteRows returns.
    for (unsigned int y = 0; y < height; ++y)
        rows[y] = rgb.data() + size_t(y) * width * 3;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &QuietWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info != nullptr) {
        png_set_write_fn(png, out, &AppendBytes, &NoFlush);
        // The vectors belong to this frame, not to WriteRows, so a jump back into WriteRows skips
        // none of their destructors.
        ok = WriteRows(png, info, width, height, highResolution, rows.data());
    }
    // Reached on every path; with a null png the call does nothing.
    png_destroy_write_struct(&png, &info);
    return ok;
}
