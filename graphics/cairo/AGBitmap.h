#pragma once

// Pixel bitmaps of the off-screen back end.
//
// AGBitmap owns a block of 32-bit premultiplied pixels and a Cairo context
// drawing into it. The memory is always the rasteriser's own layout: on this
// (little-endian) machine each pixel reads B, G, R, A, rows follow each other
// without padding and the first memory row is the top of the picture. The
// context's base space has y growing upwards from the bottom-left corner.
//
// Option 1 asks for little-endian words (what OpenGL reads as BGRA) and, with
// the image constructor, a picture stored bottom row first. Without option 1
// the words would be big-endian (A, R, G, B in memory), which the rasteriser
// cannot draw: such bitmaps keep the native memory too, and only their flag
// differs. Pixel access packs every colour for the memory actually used, so
// what is set is what drawing would have written and what is read back.
//
// AGBitmapOfContext views the pixels of a context made elsewhere (1-, 2- or
// 4-byte pixels) and owns nothing.

#include "foundation/geometry/AGRect.h"
#include "graphics/cairo/AGNativeTypes.h"

#include <cstddef>
#include <cstdint>

class AGContext;
class AGImage;

// Construction options of AGBitmap (a bit set).
constexpr unsigned int kAGBitmapOptionLittleEndian = 1;
constexpr unsigned int kAGBitmapOptionClear = 2;

// The largest bitmap made: at most this many pixels a side (the rasteriser's
// own limit) and at most this many bytes of pixels. Larger requests are
// refused with a log line and give a bitmap without pixels.
constexpr unsigned int kAGBitmapMaxSide = 32767;
constexpr uint64_t kAGBitmapMaxBytes = uint64_t(1) << 30;

class AGBitmapBase
{
public:
    AGBitmapBase() = default;
    AGBitmapBase(AGBitmapBase const&) = delete;
    AGBitmapBase& operator=(AGBitmapBase const&) = delete;
    virtual ~AGBitmapBase() = 0;

    AGNativePort* GetNativePort() const { return fPort; }
    bool HasPixels() const { return fPort != nullptr; }
    uint32_t* GetPixels() const { return fPixels; }
    size_t GetByteCount() const { return fByteCount; }
    unsigned int GetBytesPerPixel() const { return fBytesPerPixel; }
    // Pixels per memory row (bytes per row / bytes per pixel).
    unsigned int GetRowLength() const { return fRowLength; }
    size_t GetBytesPerRow() const { return size_t(fRowLength) * fBytesPerPixel; }
    unsigned int GetWidth() const { return fWidth; }
    unsigned int GetHeight() const { return fHeight; }
    AGSize GetSize() const { return AGSize{double(fWidth), double(fHeight)}; }
    bool IsLittleEndian() const { return fLittleEndian; }

    // Every byte to 0 (any pixel size).
    void ClearPixels();
    // 4-byte pixels only: colour 0 clears every byte; any other colour is
    // packed and written into every pixel as given (no premultiplication).
    void ClearPixels(AGColor color);
    // 4-byte pixels only. y counts from the bottom; the rectangle is rounded
    // to whole pixels and clipped to the bitmap.
    void ClearPixelsRect(AGColor color, AGRect const& rect);

    // y counts from the bottom (0 is the last memory row). Outside the
    // bitmap, or on a bitmap without 4-byte pixels, nothing is written and
    // 0 is read. The colour is stored as given.
    void SetPixelColor(unsigned int x, unsigned int y, AGColor color);
    AGColor GetPixelColor(unsigned int x, unsigned int y) const;

    // Whether a blit onto a context keeps its snapshot for the next one.
    bool IsBitmapCacheUsed() const { return fBitmapCacheUsed; }
    void SetBitmapCacheUsed(bool used);
    // Drops the kept snapshot (call it after drawing into the bitmap).
    void InvalidateBitmapCache();
    // The kept snapshot, or null.
    AGNativeImage* GetCachedImage() const { return fCachedImage; }
    // Keeps the snapshot when the cache is used; takes over the reference.
    // Returns whether it was kept (the caller releases it otherwise). The
    // cache is not part of the bitmap's value: a const bitmap keeps one too.
    bool LowKeepCachedImage(AGNativeImage* image) const;

    // A new image holding a copy of the pixels (the caller releases it), or
    // null without pixels.
    AGNativeImage* CreateSnapshotImage() const;

    // Tells the rasteriser that the memory is about to be read, or was
    // written, behind its back.
    void LowWillAccessPixels() const;
    void LowDidWritePixels() const;

protected:
    void LowResetMembers();

    AGNativePort* fPort = nullptr;
    uint32_t* fPixels = nullptr;
    size_t fByteCount = 0;
    unsigned int fBytesPerPixel = 0;
    unsigned int fRowLength = 0;
    unsigned int fWidth = 0;
    unsigned int fHeight = 0;
    bool fLittleEndian = false;
    bool fBitmapCacheUsed = false;
    mutable AGNativeImage* fCachedImage = nullptr;

private:
    uint32_t* PixelAddress(unsigned int x, unsigned int y) const;
};

class AGBitmap : public AGBitmapBase
{
public:
    AGBitmap() = default;
    // Each side rounded (floor(v + 0.5)); negative sizes count as 0.
    AGBitmap(AGSize const& size, unsigned int options);
    // width x height pixels; a zero side, a refused size or a failed
    // allocation leave the bitmap without pixels.
    AGBitmap(unsigned int width, unsigned int height, unsigned int options);
    // The image's pixel size, cleared when it has alpha, with the image drawn
    // over it (upside down with option 1). Nothing for an empty image.
    AGBitmap(AGImage const& image, unsigned int options);
    ~AGBitmap() override;

    // A context over the bitmap, sized in pixels, with the identity transform.
    AGContext GetContextOfBitmap() const;

private:
    void Allocate(unsigned int width, unsigned int height, unsigned int options);
    void Release();
};

class AGBitmapOfContext : public AGBitmapBase
{
public:
    // The options are not used.
    AGBitmapOfContext(AGNativePort* port, unsigned int options);
    AGBitmapOfContext(AGContext const& context, unsigned int options);
    ~AGBitmapOfContext() override;

private:
    void Attach(AGNativePort* port);
};
