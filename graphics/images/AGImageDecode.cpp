/*
 * Recognises an image by its first bytes and passes it to the PNG, JPEG or TIFF decoder. Files are
 * read whole into memory and take the same path as byte buffers; AGImageDecodeFilePixels then
 * copies the surface into a plain vector and destroys it. The helpers at the top serve the codecs:
 * they enforce the size limits, create the surfaces to decode into and unpack pixels for encoding.
 */
#include "graphics/images/AGImageDecode.h"

#include "foundation/files/AKFileReplacement.h"
#include "foundation/files/AKFileUtils.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/images/internal/AGImageCodecs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// A pixel is one native word with alpha on top, so 0xFF102030 lies in memory as 30 20 10 FF.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the decoders write the rasteriser's 32-bit pixels as B, G, R, A bytes");

namespace AGImageCodecs {

bool SizeAccepted(uint64_t width, uint64_t height)
{
    // The sides are tested before the product, which therefore cannot overflow. 16384 x 4096 is
    // exactly the pixel limit and passes; 16384 x 4097 does not.
    return width > 0 && height > 0 && width <= kAGImageMaxSide && height <= kAGImageMaxSide &&
           width * height <= kAGImageMaxPixels;
}

cairo_surface_t* CreateSurface(unsigned int width, unsigned int height, bool hasAlpha)
{
    if (!SizeAccepted(width, height))
        return nullptr;
    cairo_surface_t* s =
        cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(width), int(height));
    // On failure cairo returns a surface in an error state rather than null, so its status is
    // checked and it is still destroyed.
    if (!AGCairo::IsValid(s)) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are written directly; the decoder marks the surface
    // dirty once it has filled it.
    cairo_surface_flush(s);
    return s;
}

// Expects 32-bit pixels and ignores the top byte, so premultiplied colours come out as if drawn
// over black: half-transparent white, 0x80808080, gives 128, 128, 128.
void ReadRGBRows(cairo_surface_t* image, std::vector<unsigned char>* rgb)
{
    cairo_surface_flush(image);
    int const width = cairo_image_surface_get_width(image);
    int const height = cairo_image_surface_get_height(image);
    int const stride = cairo_image_surface_get_stride(image);
    unsigned char const* data = cairo_image_surface_get_data(image);
    rgb->resize(size_t(width) * size_t(height) * 3);
    unsigned char* to = rgb->data();
    for (int y = 0; y < height; ++y) {
        uint32_t const* row = reinterpret_cast<uint32_t const*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t const w = row[x];
            *to++ = (w >> 16) & 0xFF;
            *to++ = (w >> 8) & 0xFF;
            *to++ = w & 0xFF;
        }
    }
}

}  // namespace AGImageCodecs

AGNativeImage* AGImageDecodeBytes(unsigned char const* bytes, size_t size)
{
    // Four bytes are enough for the JPEG and TIFF tests below; the PNG test checks for its own
    // eight.
    if (bytes == nullptr || size < 4)
        return nullptr;
    static unsigned char const kPNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(bytes, kPNG, 8) == 0)
        return AGImageCodecs::DecodePNG(bytes, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return AGImageCodecs::DecodeJPEG(bytes, size);
    // Classic and big TIFF, in either byte order.
    bool const intel = bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0;
    bool const motorola = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
    if (intel || motorola)
        return AGImageCodecs::DecodeTIFF(bytes, size);
    return nullptr;
}

AGNativeImage* AGImageDecodeFile(AKFilePath const& path)
{
    // An image saved over a file with several links and cut short is
    // completed first, or read from the copy that save kept.
    AKFilePath copy;
    AKFileCompleteInterruptedSave(path, &copy);
    char systemPath[kAKSystemPathMaxSize];
    if (!AKFileUtils::GetAsSystemPath(systemPath, copy.IsEmpty() ? path : copy, false))
        return nullptr;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(systemPath, "rb"), &std::fclose);
    if (!file)
        return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Tested before the chunk is added, so the buffer never grows past the limit, whatever
        // size the file is said to have.
        if (bytes.size() + n > kAGImageMaxFileBytes)
            return nullptr;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error; without this check a partly read file would
    // be decoded as if it were complete.
    if (std::ferror(file.get()))
        return nullptr;
    return AGImageDecodeBytes(bytes.data(), bytes.size());
}

bool AGImageDecodeFilePixels(AKFilePath const& path, unsigned int* width, unsigned int* height,
                             std::vector<uint32_t>* pixels)
{
    *width = 0;
    *height = 0;
    pixels->clear();
    cairo_surface_t* const image = AGImageDecodeFile(path);
    if (image == nullptr)
        return false;
    cairo_surface_flush(image);
    int const w = cairo_image_surface_get_width(image);
    int const h = cairo_image_surface_get_height(image);
    int const stride = cairo_image_surface_get_stride(image);
    // RGB24 leaves the top byte undefined: such an image is opaque.
    uint32_t const opaque = cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0u;
    unsigned char const* data = cairo_image_surface_get_data(image);
    pixels->resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // Source rows are stride bytes apart and may be padded, while the copied rows follow each
        // other without gaps.
        uint32_t const* row = reinterpret_cast<uint32_t const*>(data + size_t(y) * size_t(stride));
        uint32_t* to = pixels->data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            to[x] = row[x] | opaque;
    }
    // Only now, as data points into the surface's own memory.
    cairo_surface_destroy(image);
    *width = unsigned(w);
    *height = unsigned(h);
    return true;
}
