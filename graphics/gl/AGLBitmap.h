#pragma once

// Bitmaps of the OpenGL back end: a framebuffer object with an RGBA colour
// renderbuffer, drawn into through a framebuffer context and turned into
// textures. Their pixels live in GL: there is no pixel access.

#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLTypes.h"

#include <cstdint>

class AGLContext;
class AGLImage;

class AGLBitmapBase
{
public:
    AGLBitmapBase() = default;
    AGLBitmapBase(AGLBitmapBase const&) = delete;
    AGLBitmapBase& operator=(AGLBitmapBase const&) = delete;
    virtual ~AGLBitmapBase() = 0;

    // Clears the framebuffer (when there is one) to transparent black or to
    // the colour.
    void ClearPixels() const { ClearPixels(AGColor(0)); }
    void ClearPixels(AGColor color) const;
    // Does nothing.
    void ClearPixelsRect(AGColor color, AGRect const& rect) const;

    // Pixel access is not available: each logs -1990 once per process and
    // gives null, nothing or colour 0.
    void* BaseAddress() const;
    void SetPixelColor(unsigned int x, unsigned int y, AGColor color);
    AGColor GetPixelColor(unsigned int x, unsigned int y) const;

    AGLFrameID GetFrameID() const { return fFrame; }
    uint32_t GetByteCount() const { return fByteCount; }
    uint32_t GetRowLength() const { return fRowLength; }
    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    AGSize GetSize() const { return AGSize{double(fWidth), double(fHeight)}; }

protected:
    void LowResetMembers();

    AGLFrameID fFrame = kAGLNullFrameID;
    AGLRenderID fRender = kAGLNullRenderID;
    uint32_t fByteCount = 0;
    uint32_t fBytesPerPixel = 0;
    uint32_t fRowLength = 0;
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
};

class AGLBitmap : public AGLBitmapBase
{
public:
    AGLBitmap() = default;
    // Each side rounded to whole pixels, negatives taken as 0.
    explicit AGLBitmap(AGSize const& size);
    // A framebuffer cleared to transparent black; without one (a zero side
    // or a GL failure, logged) the bitmap stays without frame and size.
    AGLBitmap(unsigned int width, unsigned int height);
    // A framebuffer of the image's pixel size holding the image, unblended.
    explicit AGLBitmap(AGLImage const& image);
    ~AGLBitmap() override;

    void LowDeleteBitmap();
    // A context drawing into this framebuffer, sized in its pixels.
    AGLContext GetContextOfBitmap() const;

private:
    void Build(unsigned int width, unsigned int height);
};
