/*
 * Provides pixels that Cairo draws into and that callers can also read and write directly.
 * Allocate reserves memory and wraps it in a context with y pointing up, while Attach borrows the
 * pixels of an existing image context; both fill the same base fields, which the pixel methods
 * then use. Direct access has a fixed order: flush Cairo's pending drawing, touch the memory, then
 * mark it dirty if it was written. The cached snapshot is a separate image that pixel writes do
 * not refresh, so it has to be invalidated explicitly.
 */
#include "graphics/cairo/AGBitmap.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/images/AGImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A pixel word in the native memory: A, R, G, B from the high byte down,
// which this machine stores as B, G, R, A.
uint32_t PackColor(AGColor c)
{
    // Opaque red packs to 0xFFFF0000, bytes 00 00 FF FF in memory. Channels go in as given, so a
    // translucent colour must already be premultiplied to match drawn pixels.
    return (uint32_t(c.GetAlpha()) << 24) | (uint32_t(c.GetRed()) << 16) | (uint32_t(c.GetGreen()) << 8) |
           uint32_t(c.GetBlue());
}

AGColor UnpackColor(uint32_t w) { return AGColor::FromRGBA((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, w >> 24); }

// floor(v + 0.5) of a size component, negative and not-a-number taken as 0,
// beyond the 32-bit range taken as its largest value (refused later).
unsigned int RoundedSide(double v)
{
    // Written as a negated test so that not-a-number, for which every comparison is false, also
    // ends here.
    if (!(v > 0.0))
        return 0;
    double const r = std::floor(v + 0.5);
    // Tested before the cast, because converting an out-of-range double is undefined.
    return r >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned int>(r);
}

long RoundedCoordinate(double v)
{
    // std::clamp would let not-a-number through to the cast.
    if (std::isnan(v))
        return 0;
    double const r = std::floor(v + 0.5);
    return static_cast<long>(std::clamp(r, -2147483648.0, 2147483647.0));
}

}  // namespace

// --- AGBitmapBase ---

AGBitmapBase::~AGBitmapBase() { InvalidateBitmapCache(); }

void AGBitmapBase::LowResetMembers()
{
    // Only forgets the pointers and frees nothing; an owner has to release its context and memory
    // first.
    fPort = nullptr;
    fPixels = nullptr;
    fByteCount = 0;
    fBytesPerPixel = 0;
    fRowLength = 0;
    fWidth = 0;
    fHeight = 0;
}

void AGBitmapBase::LowWillAccessPixels() const
{
    if (fPort != nullptr)
        cairo_surface_flush(cairo_get_target(fPort));
}

void AGBitmapBase::LowDidWritePixels() const
{
    // Without this Cairo may go on using what it remembers of the old contents.
    if (fPort != nullptr)
        cairo_surface_mark_dirty(cairo_get_target(fPort));
}

void AGBitmapBase::ClearPixels()
{
    if (fPixels == nullptr)
        return;
    LowWillAccessPixels();
    // Covers the whole block, including any padding at the row ends of an attached surface.
    std::memset(fPixels, 0, fByteCount);
    LowDidWritePixels();
}

void AGBitmapBase::ClearPixels(AGColor color)
{
    if (fPixels == nullptr || fBytesPerPixel != 4)
        return;
    if (color == kAGNullColor) {
        ClearPixels();
        return;
    }
    LowWillAccessPixels();
    uint32_t const word = PackColor(color);
    // Steps by the row length but fills only the width, so row padding stays untouched.
    for (unsigned int y = 0; y < fHeight; ++y)
        std::fill_n(fPixels + size_t(y) * fRowLength, fWidth, word);
    LowDidWritePixels();
}

void AGBitmapBase::ClearPixelsRect(AGColor color, AGRect const& rect)
{
    if (fPixels == nullptr || fBytesPerPixel != 4)
        return;
    long const h = long(fHeight);
    long const x1 = std::max(0L, RoundedCoordinate(rect.x1));
    long const x2 = std::min(long(fWidth), RoundedCoordinate(rect.x2));
    // y up: the rectangle's top edge y2 is the first memory row.
    long const row1 = std::max(0L, h - RoundedCoordinate(rect.y2));
    // With a height of 10, y1 = 2 and y2 = 5 give rows 5 to 7; row 8 is the exclusive end.
    long const row2 = std::min(h, h - RoundedCoordinate(rect.y1));
    // Also catches inverted rectangles and those wholly outside, so the fill count below is
    // positive.
    if (x1 >= x2 || row1 >= row2)
        return;
    LowWillAccessPixels();
    uint32_t const word = PackColor(color);
    for (long row = row1; row < row2; ++row)
        std::fill_n(fPixels + size_t(row) * fRowLength + x1, x2 - x1, word);
    LowDidWritePixels();
}

uint32_t* AGBitmapBase::PixelAddress(unsigned int x, unsigned int y) const
{
    if (fPixels == nullptr || fBytesPerPixel != 4 || x >= fWidth || y >= fHeight)
        return nullptr;
    // In a bitmap 10 high, y = 0 is memory row 9. The product is taken in size_t so it cannot wrap
    // at 32 bits.
    return fPixels + size_t(fHeight - 1 - y) * fRowLength + x;
}

void AGBitmapBase::SetPixelColor(unsigned int x, unsigned int y, AGColor color)
{
    uint32_t* p = PixelAddress(x, y);
    if (p == nullptr)
        return;
    LowWillAccessPixels();
    *p = PackColor(color);
    LowDidWritePixels();
}

AGColor AGBitmapBase::GetPixelColor(unsigned int x, unsigned int y) const
{
    uint32_t const* p = PixelAddress(x, y);
    if (p == nullptr)
        return kAGNullColor;
    // Drawing still pending in Cairo must reach the memory before it is read.
    LowWillAccessPixels();
    return UnpackColor(*p);
}

void AGBitmapBase::SetBitmapCacheUsed(bool used)
{
    if (!used)
        InvalidateBitmapCache();
    fBitmapCacheUsed = used;
}

void AGBitmapBase::InvalidateBitmapCache()
{
    if (fCachedImage != nullptr) {
        cairo_surface_destroy(fCachedImage);
        fCachedImage = nullptr;
    }
}

bool AGBitmapBase::LowKeepCachedImage(AGNativeImage* image) const
{
    if (!fBitmapCacheUsed || image == nullptr)
        return false;
    // Being handed the image already held changes nothing; destroying it first would drop the very
    // reference being kept.
    if (image != fCachedImage) {
        if (fCachedImage != nullptr)
            cairo_surface_destroy(fCachedImage);
        fCachedImage = image;
    }
    return true;
}

AGNativeImage* AGBitmapBase::CreateSnapshotImage() const
{
    if (fPort == nullptr)
        return nullptr;
    return AGCairo::CopyImageSurface(cairo_get_target(fPort));
}

// --- AGBitmap ---

AGBitmap::AGBitmap(AGSize const& size, unsigned int options)
{
    Allocate(RoundedSide(size.width), RoundedSide(size.height), options);
}

AGBitmap::AGBitmap(unsigned int width, unsigned int height, unsigned int options) { Allocate(width, height, options); }

AGBitmap::AGBitmap(AGImage const& image, unsigned int options)
{
    AGNativeImage* native = image.GetNativeImage();
    if (native == nullptr)
        return;
    // An RGB24 image is opaque and covers the whole bitmap, so only other formats need cleared
    // memory beneath them. The caller's own clear option is not consulted.
    bool const hasAlpha = cairo_image_surface_get_format(native) != CAIRO_FORMAT_RGB24;
    unsigned int const clear = hasAlpha ? kAGBitmapOptionClear : 0;
    Allocate(image.GetWidth(), image.GetHeight(), (options & kAGBitmapOptionLittleEndian) | clear);
    if (fPort == nullptr)
        return;
    cairo_save(fPort);
    if ((options & kAGBitmapOptionLittleEndian) != 0) {
        // Upside down: the image's bottom row becomes the first memory row.
        cairo_translate(fPort, 0.0, fHeight);
        // Cancels the flip made in Allocate: with a height of 10, y = 3 goes to 7 and then to
        // memory row 3.
        cairo_scale(fPort, 1.0, -1.0);
    }
    AGCairo::PaintImageAt(fPort, native, 0.0, 0.0, nullptr);
    cairo_restore(fPort);
    cairo_surface_flush(cairo_get_target(fPort));
}

AGBitmap::~AGBitmap() { Release(); }

void AGBitmap::Allocate(unsigned int width, unsigned int height, unsigned int options)
{
    // Done first, so each early return leaves a bitmap without pixels.
    LowResetMembers();
    if (width == 0 || height == 0)
        return;
    // Counted in 64 bits: a 32-bit product wraps for large sizes and would
    // allocate far less than the rows written later.
    uint64_t const bytes = uint64_t(width) * uint64_t(height) * 4u;
    // Both limits matter: 20000 x 20000 passes the side limit but needs 1.6 billion bytes and is
    // refused, while 16384 x 16384 needs exactly the maximum and is accepted.
    if (width > kAGBitmapMaxSide || height > kAGBitmapMaxSide || bytes > kAGBitmapMaxBytes) {
        AKLogError(kAKErrorNoMemory, "Bitmap of %u x %u pixels refused (at most %u a side and %llu bytes)", width,
                   height, kAGBitmapMaxSide, static_cast<unsigned long long>(kAGBitmapMaxBytes));
        return;
    }
    // The 4 extra bytes lie past the last row and are not counted in fByteCount.
    size_t const allocated = size_t(bytes) + 4;
    void* memory = (options & kAGBitmapOptionClear) != 0 ? std::calloc(allocated, 1) : std::malloc(allocated);
    if (memory == nullptr)
        return;
    // Cairo uses this memory without owning it, so it must outlive the surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(memory), CAIRO_FORMAT_ARGB32, int(width), int(height), int(width * 4));
    cairo_t* cr = AGCairo::IsValid(surface) ? cairo_create(surface) : nullptr;
    cairo_surface_destroy(surface);  // the context keeps its own reference
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        if (cr != nullptr)
            cairo_destroy(cr);
        std::free(memory);
        return;
    }
    // The base space has y growing upwards from the bottom-left corner.
    cairo_translate(cr, 0.0, height);
    // After the translation this maps y to height - y, putting the origin at the bottom left.
    cairo_scale(cr, 1.0, -1.0);

    // Set only once everything has succeeded, so a non-null port means usable pixels.
    fPort = cr;
    fPixels = static_cast<uint32_t*>(memory);
    fByteCount = size_t(bytes);
    fBytesPerPixel = 4;
    fRowLength = width;
    fWidth = width;
    fHeight = height;
    fLittleEndian = (options & kAGBitmapOptionLittleEndian) != 0;
}

void AGBitmap::Release()
{
    InvalidateBitmapCache();
    if (fPort != nullptr) {
        // Finishing detaches anything that still refers to the memory.
        cairo_surface_finish(cairo_get_target(fPort));
        cairo_destroy(fPort);
    }
    // Freed last, since Cairo may touch the memory until the surface is finished. Freeing null is
    // harmless.
    std::free(fPixels);
    LowResetMembers();
}

AGContext AGBitmap::GetContextOfBitmap() const { return AGContext(fPort, GetSize()); }

// --- AGBitmapOfContext ---

AGBitmapOfContext::AGBitmapOfContext(AGNativePort* port, unsigned int) { Attach(port); }

AGBitmapOfContext::AGBitmapOfContext(AGContext const& context, unsigned int) { Attach(context.port); }

AGBitmapOfContext::~AGBitmapOfContext()
{
    InvalidateBitmapCache();
    // Frees nothing: the port belongs to its maker and no reference was taken, so it must outlive
    // this view.
    LowResetMembers();
}

void AGBitmapOfContext::Attach(AGNativePort* port)
{
    LowResetMembers();
    if (port == nullptr)
        return;
    cairo_surface_t* target = cairo_get_target(port);
    // Only image surfaces expose their pixels in memory.
    if (!AGCairo::IsValid(target) || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    cairo_surface_flush(target);
    int const width = cairo_image_surface_get_width(target);
    int const height = cairo_image_surface_get_height(target);
    int const stride = cairo_image_surface_get_stride(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    unsigned int bytesPerPixel = 0;
    switch (cairo_image_surface_get_format(target)) {
    case CAIRO_FORMAT_ARGB32:
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
        bytesPerPixel = 4;
        break;
    case CAIRO_FORMAT_RGB16_565:
        bytesPerPixel = 2;
        break;
    case CAIRO_FORMAT_A8:
        bytesPerPixel = 1;
        break;
    default:
        break;
    }
    if (width <= 0 || height <= 0 || data == nullptr || bytesPerPixel == 0)
        return;
    fPort = port;
    fPixels = reinterpret_cast<uint32_t*>(data);
    // Counts the padding at the row ends too.
    fByteCount = size_t(height) * size_t(stride);
    fBytesPerPixel = bytesPerPixel;
    // In pixels, not bytes: 8-bit pixels 10 wide with a stride of 12 give 12, so this can exceed
    // the width.
    fRowLength = unsigned(stride) / bytesPerPixel;
    fWidth = unsigned(width);
    fHeight = unsigned(height);
    fLittleEndian = true;
}
