// TIFF files through libtiff: the first directory is decoded through its
// RGBA interface (every photometric kind it knows, alpha made premultiplied);
// images encode as 8-bit RGB strips without compression.

#include "graphics/images/AGImageDecode.h"
#include "graphics/images/internal/AGImageCodecs.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// libtiff refuses any single allocation above this.
constexpr tmsize_t kMaxSingleAllocation = 512L * 1024 * 1024;

// A file in memory, read or grown by libtiff through the client callbacks.
struct MemoryStream {
    // Set for decoding only, as writeBytes is for encoding; the callback of the other direction
    // finds null and moves no bytes.
    unsigned char const* readBytes = nullptr;
    std::vector<unsigned char>* writeBytes = nullptr;
    // When writing, this is the end of the furthest write so far, which Seek needs for SEEK_END.
    uint64_t size = 0;
    uint64_t position = 0;
};

tmsize_t Read(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* s = static_cast<MemoryStream*>(handle);
    // The position may lie past the end after a Seek, so it is tested before the unsigned
    // subtraction below, which would wrap round.
    if (s->readBytes == nullptr || count < 0 || s->position >= s->size)
        return 0;
    // A read across the end is cut short: size 100, position 90 and a count of 20 give 10 bytes.
    uint64_t const n = std::min<uint64_t>(uint64_t(count), s->size - s->position);
    std::memcpy(buffer, s->readBytes + s->position, size_t(n));
    s->position += n;
    return tmsize_t(n);
}

tmsize_t Write(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* s = static_cast<MemoryStream*>(handle);
    if (s->writeBytes == nullptr || count < 0)
        return 0;
    // The position may be beyond the vector's end, and resize then fills the gap with zeros: 4
    // bytes held, position 10 and a count of 2 grow it to 12. A write over earlier bytes leaves
    // the length alone, which lets libtiff go back and patch offsets.
    uint64_t const end = s->position + uint64_t(count);
    if (end > s->writeBytes->size())
        s->writeBytes->resize(size_t(end));
    std::memcpy(s->writeBytes->data() + s->position, buffer, size_t(count));
    s->position = end;
    s->size = std::max(s->size, end);
    return count;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->position;
    else if (whence == SEEK_END)
        base = s->size;
    // The offset is unsigned, so a step back arrives wrapped and the addition wraps it back: base
    // 100 and an offset of -8 give 92. A target before the start becomes a huge number and is
    // refused by the limit below, as is a jump past 2^40.
    uint64_t const target = base + offset;
    // Reading past the end is refused by Read; writing past it grows the file.
    if (target > (uint64_t(1) << 40))
        return toff_t(-1);
    s->position = target;
    return target;
}

// The stream is a local variable of the decoder or encoder, so there is nothing to release here.
int Close(thandle_t) { return 0; }

toff_t Size(thandle_t handle) { return static_cast<MemoryStream*>(handle)->size; }

// Zero tells libtiff that no mapping is available, and it falls back on Read.
int NoMap(thandle_t, void**, toff_t*) { return 0; }

void NoUnmap(thandle_t, void*, toff_t) {}

// Failures are reported by the result alone: nothing is printed.
int QuietHandler(TIFF*, void*, char const*, char const*, va_list) { return 1; }

TIFF* OpenStream(MemoryStream* stream, char const* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    // The limit and the handlers must be in the options before the file is opened, since opening
    // already reads the header and the first directory. The handlers' result of 1 also keeps
    // libtiff from calling its global ones.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, &QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &QuietHandler, nullptr);
    TIFF* tiff =
        TIFFClientOpenExt("image", mode, stream, &Read, &Write, &Seek, &Close, &Size, &NoMap, &NoUnmap, options);
    // The options matter only during the open call, so they are freed whether or not it succeeded.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// An extra sample of unspecified meaning does not count as alpha. The kinds array belongs to the
// TIFF handle and must not be freed.
bool HasAlpha(TIFF* tiff)
{
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || kinds == nullptr)
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA)
            return true;
    }
    return false;
}

}  // namespace

cairo_surface_t* AGImageCodecs::DecodeTIFF(unsigned char const* bytes, size_t size)
{
    MemoryStream stream;
    stream.readBytes = bytes;
    stream.size = size;
    // The m turns off memory mapping, so the bytes come through Read.
    TIFF* tiff = OpenStream(&stream, "rm");
    if (tiff == nullptr)
        return nullptr;
    uint32_t width = 0, height = 0;
    cairo_surface_t* surface = nullptr;
    char message[1024];
    // The size is checked before a surface is allocated for it, because the two numbers come
    // straight from the file. The text left in message is not used.
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) == 1 &&
        SizeAccepted(width, height) && TIFFRGBAImageOK(tiff, message)) {
        bool const alpha = HasAlpha(tiff);
        surface = CreateSurface(width, height, alpha);
    }
    if (surface != nullptr) {
        // The RGBA interface packs R in the low byte and A in the high one,
        // premultiplied; the rasteriser wants A, R, G, B from the high byte.
        uint32_t* raster = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        // libtiff writes its rows without gaps, straight into the surface, so a row must take
        // exactly width * 4 bytes. The last argument of 1 stops at the first error, which makes a
        // damaged file give null and not half a picture.
        bool ok = cairo_image_surface_get_stride(surface) == int(width * 4) &&
                  TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1) == 1;
        if (ok) {
            size_t const count = size_t(width) * height;
            for (size_t i = 0; i < count; ++i) {
                uint32_t const p = raster[i];
                // A file's associated alpha may be smaller than its colours:
                // no colour may exceed the alpha of a premultiplied pixel.
                uint32_t const a = p >> 24;
                uint32_t const r = std::min(p & 0xFF, a), g = std::min((p >> 8) & 0xFF, a),
                               b = std::min((p >> 16) & 0xFF, a);
                // For p = 0x80FF4020 the alpha is 0x80, blue 0xFF is cut to 0x80, green is 0x40
                // and red 0x20, giving 0x80204080.
                raster[i] = (a << 24) | (r << 16) | (g << 8) | b;
            }
            // The pixels were changed without cairo's knowledge, so it has to be told before the
            // surface is drawn with.
            cairo_surface_mark_dirty(surface);
        } else {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
    }
    TIFFClose(tiff);
    return surface;
}

bool AGImageCodecs::EncodeTIFF(cairo_surface_t* image, bool highResolution, std::vector<unsigned char>* out)
{
    uint32_t const width = uint32_t(cairo_image_surface_get_width(image));
    uint32_t const height = uint32_t(cairo_image_surface_get_height(image));
    std::vector<unsigned char> rgb;
    // The rows are packed at 3 bytes a pixel without padding, which the row offset y * width * 3
    // below relies on.
    ReadRGBRows(image, &rgb);

    // The file is built apart from out, so a failure leaves the caller's bytes as they were.
    std::vector<unsigned char> file;
    MemoryStream stream;
    stream.writeBytes = &file;
    TIFF* tiff = OpenStream(&stream, "w");
    if (tiff == nullptr)
        return false;
    float const dpi = highResolution ? float(kHighResolutionDPI) : 72.0f;
    // The order matters: the tags must be set before the first row is written, and
    // TIFFDefaultStripSize works from the row size, which follows from the width, samples and bits
    // set ahead of it. The first failure skips the rest.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) == 1 && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) &&
              TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi) && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi) &&
              TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    for (uint32_t y = 0; ok && y < height; ++y)
        ok = TIFFWriteScanline(tiff, rgb.data() + size_t(y) * width * 3, y, 0) == 1;
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    // Closing flushes what libtiff may still hold into file, so the bytes are copied only
    // afterwards.
    TIFFClose(tiff);
    if (ok)
        out->insert(out->end(), file.begin(), file.end());
    return ok;
}
