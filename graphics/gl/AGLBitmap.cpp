/*
 * Manages the pair of GL ids behind a bitmap: Build obtains them and records the size only on
 * success, and LowDeleteBitmap hands them back and resets the fields. A null fFrame marks a bitmap
 * without storage, which clearing and image drawing check for first. The pixel access methods only
 * log and return empty results.
 */
#include "graphics/gl/AGLBitmap.h"

#include "foundation/system/AKLog.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLHelpers.h"
#include "graphics/gl/AGLImage.h"

#include <cmath>

namespace {

// Halves round up, so 2.5 becomes 3; NaN fails the comparison and gives 0.
unsigned int RoundedSide(double v) { return v > 0.0 ? static_cast<unsigned int>(std::floor(v + 0.5)) : 0u; }

// Pixel access on a GL bitmap is a programming error: said once per
// operation and process, not once per pixel.
void LogStubOnce(bool* logged, char const* name)
{
    if (*logged)
        return;
    *logged = true;
    AKLogError(kAGLErrorStubMethod, "OpenGL can't work with stub method AGLBitmap::%s()", name);
}

// Shared by all bitmaps, so once one has logged an operation the others stay silent about it.
bool sBaseAddressLogged = false;
bool sSetPixelLogged = false;
bool sGetPixelLogged = false;

}  // namespace

// Pure virtual in the class, yet a body is required because derived destructors call it.
AGLBitmapBase::~AGLBitmapBase() = default;

void AGLBitmapBase::ClearPixels(AGColor color) const
{
    if (fFrame == kAGLNullFrameID)
        return;
    // The clear takes no frame argument, so it has to run while this locker is in scope.
    AGLBitmapLocker locker(fFrame);
    AGLHelpers::ClearPixels(color);
}

void AGLBitmapBase::ClearPixelsRect(AGColor, AGRect const&) const {}

void* AGLBitmapBase::BaseAddress() const
{
    LogStubOnce(&sBaseAddressLogged, "BaseAddress");
    return nullptr;
}

void AGLBitmapBase::SetPixelColor(unsigned int, unsigned int, AGColor)
{
    LogStubOnce(&sSetPixelLogged, "SetPixelColor");
}

AGColor AGLBitmapBase::GetPixelColor(unsigned int, unsigned int) const
{
    LogStubOnce(&sGetPixelLogged, "GetPixelColor");
    return AGColor(0);
}

// Only forgets the ids without releasing anything in GL, so they must be deleted beforehand.
void AGLBitmapBase::LowResetMembers()
{
    fFrame = kAGLNullFrameID;
    fRender = kAGLNullRenderID;
    fByteCount = fBytesPerPixel = fRowLength = fWidth = fHeight = 0;
}

AGLBitmap::AGLBitmap(AGSize const& size) { Build(RoundedSide(size.width), RoundedSide(size.height)); }

AGLBitmap::AGLBitmap(unsigned int width, unsigned int height) { Build(width, height); }

AGLBitmap::AGLBitmap(AGLImage const& image)
{
    if (image.IsEmpty())
        return;
    Build(image.GetWidth(), image.GetHeight());
    if (fFrame == kAGLNullFrameID)
        return;
    // The context takes its size from the fields, so Build has to come first.
    AGLContext const context = GetContextOfBitmap();
    AGLGraphicsLow::AGLContextDrawImage(context, image, kAGNullPoint, kAGAffineTransformIdentity,
                                        kAGImageQualityDefault, false);
}

AGLBitmap::~AGLBitmap() { LowDeleteBitmap(); }

void AGLBitmap::Build(unsigned int width, unsigned int height)
{
    // Locals receive the ids, so a failed build leaves the members at their null values.
    AGLFrameID frame = kAGLNullFrameID;
    AGLRenderID render = kAGLNullRenderID;
    if (!AGLGraphicsLow::AGLBitmapBuildGLFrame(&frame, &render, width, height))
        return;
    fFrame = frame;
    fRender = render;
    fByteCount = width * height * 4;
    fBytesPerPixel = 4;
    fRowLength = width;
    fWidth = width;
    fHeight = height;
}

void AGLBitmap::LowDeleteBitmap()
{
    // The ids must be used before the reset; afterwards the destructor passes null ids instead of
    // deleted ones.
    AGLGraphicsLow::AGLBitmapDeleteGLFrame(fFrame, fRender);
    LowResetMembers();
}

AGLContext AGLBitmap::GetContextOfBitmap() const { return AGLContext(fFrame, GetSize()); }
