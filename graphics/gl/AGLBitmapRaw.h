#pragma once

// AGLBitmapRaw: 32-bit pixels in main memory that can be uploaded as a
// texture. Rows run from the first line up, without padding; each pixel is
// stored blue, green, red, alpha in memory (red and blue swapped against
// AGColor), the order the texture upload declares. Coordinates outside the
// bitmap read 0 and write nothing.

#include "foundation/geometry/AGRect.h"

#include <cstdint>

class AGLBitmapRaw
{
public:
    AGLBitmapRaw() = default;
    AGLBitmapRaw(unsigned int width, unsigned int height, bool clear);
    // Each side rounded to whole pixels, negatives taken as 0.
    AGLBitmapRaw(AGSize const& size, bool clear);
    AGLBitmapRaw(AGLBitmapRaw const&) = delete;
    AGLBitmapRaw& operator=(AGLBitmapRaw const&) = delete;
    virtual ~AGLBitmapRaw();

    // False when the size is unchanged. A new size of the same byte count
    // keeps the pixels as they are (even when clear is asked); any other
    // gets a new buffer, zero-filled when clear is set, none for 0 bytes.
    bool Resize(unsigned int width, unsigned int height, bool clear);
    bool Resize(AGSize const& size, bool clear);
    // Frees the pixels.
    void Clear() { Resize(0, 0, false); }

    AGColor GetPixel(int x, int y) const;
    void DrawPixel(int x, int y, AGColor color);
    // Row y from min(xa, xb) to max(xa, xb), both included and clipped to the
    // row; nothing when both ends lie outside the columns.
    void DrawHorLine(int y, int xa, int xb, AGColor color);
    // The same for column x.
    void DrawVerLine(int x, int ya, int yb, AGColor color);
    // Not supported: does nothing.
    void FillRect(int x1, int y1, int x2, int y2, AGColor color);
    void ClearPixels(AGColor color);
    // Moves every row's content by dx pixels (right for dx > 0); with clear,
    // the uncovered pixels become 0. dy only counts in the range test: an
    // offset of a whole width or height moves everything out (cleared with
    // clear, else untouched). Rows never move vertically.
    void ScrollPixels(int dx, int dy, bool clear);

    uint32_t const* GetPixels() const { return fPixels; }
    uint32_t GetByteCount() const { return fByteCount; }
    uint32_t GetBytesPerPixel() const { return fBytesPerPixel; }
    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    bool IsBGRA() const { return fBGRA; }

private:
    bool Inside(int x, int y) const
    {
        return fPixels != nullptr && x >= 0 && y >= 0 && x < int(fWidth) && y < int(fHeight);
    }

    uint32_t* fPixels = nullptr;
    uint32_t fByteCount = 0;
    uint32_t fBytesPerPixel = 4;
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    bool fBGRA = true;
};
