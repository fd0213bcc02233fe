#pragma once

// AGOffScreen: an off-screen buffer, a bitmap placed at a whole-pixel origin
// in a larger coordinate space. It can be resized, cleared, scrolled, copied
// from another buffer and drawn onto a context. Every operation that changes
// pixels here drops the bitmap's snapshot cache; drawing through the
// bitmap's context does not (call InvalidateBitmapCache after it).

#include "foundation/geometry/AGRect.h"

#include <memory>

class AGBitmap;
class AGContext;

class AGOffScreen
{
public:
    // An empty buffer at (0, 0).
    AGOffScreen();
    // The rectangle rounded to whole pixels; a bitmap of its size at (x1, y1)
    // (cleared when asked) when it has a positive width and height, else an
    // empty buffer.
    AGOffScreen(AGRect const& rect, bool clear);
    AGOffScreen(AGOffScreen const&) = delete;
    AGOffScreen& operator=(AGOffScreen const&) = delete;
    ~AGOffScreen();

    bool IsEmpty() const;
    AGSize BitmapSize() const;
    // {x, y, x + width, y + height} from the origin.
    AGRect BitmapBounds() const;
    AGPoint Origin() const { return fOrigin; }
    AGBitmap const& Bitmap() const { return *fBitmap; }

    bool IsBitmapCacheUsed() const;
    void SetBitmapCacheUsed(bool used);
    void InvalidateBitmapCache();

    // Moves the buffer to the rounded rectangle. False when nothing but the
    // origin changed (the pixels stay as they are); true when a new bitmap
    // of the new size was made (cleared when asked).
    bool ResizeBitmap(AGRect const& rect, bool clear);

    // The bitmap's context, translated so that the caller's coordinates land
    // in the buffer.
    AGContext GetContextOfBitmap() const;

    void ClearPixels();
    void ClearPixels(AGColor color);
    // The rectangle in the caller's coordinates.
    void ClearPixelsRect(AGColor color, AGRect const& rect);

    // Moves the content by (-dx, -dy) columns and memory rows; the uncovered
    // strip keeps its old pixels. False without pixels or for (0, 0).
    bool ScrollBitmapBy(double dx, double dy);
    // The other buffer's pixels at their place in this one.
    bool CopyFromBitmap(AGOffScreen const* other);
    // Only the part of the other buffer within rect.
    bool CopyFromBitmap(AGOffScreen const* other, AGRect const& rect);

    // The whole bitmap at its origin.
    bool DrawToContext(AGContext const& context) const;
    // The same, when rect meets the buffer.
    bool DrawToContext(AGContext const& context, AGRect const& rect) const;

private:
    std::unique_ptr<AGBitmap> fBitmap;
    AGPoint fOrigin = kAGNullPoint;
};
