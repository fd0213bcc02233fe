/*
 * Keeps 32-bit pixels in one heap buffer, row after row with no padding, so pixel (x, y) is at y *
 * fWidth + x. Both constructors go through Resize, which allocates, and the destructor frees.
 * Colours pass through SwapRedBlue on the way in and out, and a null fPixels means there is
 * nothing to draw on.
 */
#include "graphics/gl/AGLBitmapRaw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

unsigned int RoundedSide(double v) { return v > 0.0 ? static_cast<unsigned int>(std::floor(v + 0.5)) : 0u; }

// AGColor keeps red in the low byte; the buffer keeps blue there.
uint32_t SwapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu); }

}  // namespace

AGLBitmapRaw::AGLBitmapRaw(unsigned int width, unsigned int height, bool clear) { Resize(width, height, clear); }

AGLBitmapRaw::AGLBitmapRaw(AGSize const& size, bool clear) { Resize(size, clear); }

AGLBitmapRaw::~AGLBitmapRaw() { std::free(fPixels); }

bool AGLBitmapRaw::Resize(AGSize const& size, bool clear)
{
    return Resize(RoundedSide(size.width), RoundedSide(size.height), clear);
}

// The result tells whether the size differed from the current one, not whether memory was
// obtained. Old pixels are not rearranged for the new size.
bool AGLBitmapRaw::Resize(unsigned int width, unsigned int height, bool clear)
{
    if (width == fWidth && height == fHeight)
        return false;
    // Widened before multiplying: 65536 by 65536 pixels need 17179869184 bytes, which would wrap
    // to 0 in 32 bits and pass the check.
    uint64_t const bytes = uint64_t(width) * height * 4;
    if (bytes > 0xFFFFFFFFu) {
        // The byte count is a 32-bit field: such a size cannot be held.
        width = height = 0;
    }
    uint32_t const byteCount = uint32_t(uint64_t(width) * height * 4);
    fWidth = width;
    fHeight = height;
    // Shapes with equal byte counts share the buffer: 4 by 2 and 2 by 4 both take 32 bytes, and
    // only the row length changes.
    if (byteCount == fByteCount)
        return true;
    std::free(fPixels);
    fPixels = nullptr;
    fByteCount = byteCount;
    if (byteCount > 0) {
        fPixels = static_cast<uint32_t*>(clear ? std::calloc(byteCount, 1) : std::malloc(byteCount));
        // Zeroing the sizes keeps them in step with the null pointer, so later calls see an empty
        // bitmap.
        if (fPixels == nullptr)
            fWidth = fHeight = fByteCount = 0;
    }
    return true;
}

AGColor AGLBitmapRaw::GetPixel(int x, int y) const
{
    if (!Inside(x, y))
        return AGColor(0);
    // The swap is its own inverse, so one function serves reading and writing: 0x11223344 becomes
    // 0x11443322 and back.
    return AGColor(SwapRedBlue(fPixels[size_t(y) * fWidth + size_t(x)]));
}

void AGLBitmapRaw::DrawPixel(int x, int y, AGColor color)
{
    if (Inside(x, y))
        fPixels[size_t(y) * fWidth + size_t(x)] = SwapRedBlue(color.value);
}

void AGLBitmapRaw::DrawHorLine(int y, int xa, int xb, AGColor color)
{
    if (fPixels == nullptr || y < 0 || y >= int(fHeight))
        return;
    int const last = int(fWidth) - 1;
    if ((xa < 0 || xa > last) && (xb < 0 || xb > last))
        return;
    // The ends may come in either order and both are drawn. In a width of 10, xa = 7 and xb = -3
    // fill columns 0 to 7; the + 1 below is there because std::fill stops before its end.
    int const from = std::max(std::min(xa, xb), 0);
    int const to = std::min(std::max(xa, xb), last);
    std::fill(fPixels + size_t(y) * fWidth + from, fPixels + size_t(y) * fWidth + to + 1, SwapRedBlue(color.value));
}

void AGLBitmapRaw::DrawVerLine(int x, int ya, int yb, AGColor color)
{
    if (fPixels == nullptr || x < 0 || x >= int(fWidth))
        return;
    int const last = int(fHeight) - 1;
    if ((ya < 0 || ya > last) && (yb < 0 || yb > last))
        return;
    int const from = std::max(std::min(ya, yb), 0);
    int const to = std::min(std::max(ya, yb), last);
    uint32_t const v = SwapRedBlue(color.value);
    // A column's pixels lie fWidth apart, so they are set one by one, with the colour converted
    // once beforehand.
    for (int y = from; y <= to; ++y)
        fPixels[size_t(y) * fWidth + x] = v;
}

void AGLBitmapRaw::FillRect(int, int, int, int, AGColor) {}

void AGLBitmapRaw::ClearPixels(AGColor color)
{
    if (fPixels != nullptr)
        std::fill(fPixels, fPixels + size_t(fWidth) * fHeight, SwapRedBlue(color.value));
}

void AGLBitmapRaw::ScrollPixels(int dx, int dy, bool clear)
{
    if ((dx == 0 && dy == 0) || fPixels == nullptr)
        return;
    // A shift by the whole width or more keeps no pixel. Leaving here also guarantees that the
    // unsigned fWidth - shift below cannot wrap.
    if (std::abs(dx) >= int(fWidth) || std::abs(dy) >= int(fHeight)) {
        if (clear)
            std::memset(fPixels, 0, fByteCount);
        return;
    }
    if (dx == 0)
        return;
    size_t const shift = size_t(std::abs(dx));
    size_t const keep = fWidth - shift;
    for (uint32_t y = 0; y < fHeight; ++y) {
        uint32_t* row = fPixels + size_t(y) * fWidth;
        if (dx > 0) {
            // Source and destination overlap within the row, hence memmove. In a row of 5 with dx
            // = 2, pixels 0 to 2 move to 2 to 4 and 0 to 1 are zeroed; without clear those two
            // keep their old values.
            std::memmove(row + shift, row, keep * 4);
            if (clear)
                std::memset(row, 0, shift * 4);
        } else {
            std::memmove(row, row + shift, keep * 4);
            if (clear)
                std::memset(row + keep, 0, shift * 4);
        }
    }
}
