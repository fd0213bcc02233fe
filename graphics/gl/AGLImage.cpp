/*
 * Builds textures from several kinds of source and shares them between image copies. Bitmap
 * sources go straight into a new AGLSharedImage, which uploads them and is handed to Adopt; files
 * and resources are first decoded into an AGImage, then drawn into an AGBitmap. Each AGLImage
 * holds one reference and gives it back in Clear. The shared image deletes the texture when it is
 * destroyed and keeps the global totals in step.
 */
#include "graphics/gl/AGLImage.h"

#include "graphics/cairo/AGBitmap.h"
#include "graphics/gl/AGLBitmap.h"
#include "graphics/gl/AGLBitmapRaw.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/images/AGImage.h"

int AGLSharedImage::sAGLSharedImageCount = 0;
long long AGLSharedImage::sAGLSharedImageBytes = 0;

AGLSharedImage::AGLSharedImage(AGLBitmap const& bitmap)
    : AGLSharedObject<AGLTexID>(AGLGraphicsLow::AGLImageBuildGLTex(bitmap))
{
    Count(bitmap.GetByteCount());
}

AGLSharedImage::AGLSharedImage(AGLBitmapRaw const& bitmap)
    : AGLSharedObject<AGLTexID>(AGLGraphicsLow::AGLImageBuildGLTex(bitmap))
{
    Count(bitmap.GetByteCount());
}

AGLSharedImage::AGLSharedImage(AGBitmap const& bitmap)
    : AGLSharedObject<AGLTexID>(AGLGraphicsLow::AGLImageBuildGLTex(bitmap))
{
    Count(uint32_t(bitmap.GetByteCount()));
}

AGLSharedImage::~AGLSharedImage()
{
    AGLGraphicsLow::AGLImageDeleteGLTex(fName);
    --sAGLSharedImageCount;
    sAGLSharedImageBytes -= fByteCount;
}

void AGLSharedImage::Count(uint32_t sourceBytes)
{
    // A failed upload still counts as a live object but adds no bytes. The destructor subtracts
    // this same stored value, so the totals balance.
    fByteCount = fName != kAGLNullTexID ? sourceBytes : 0;
    ++sAGLSharedImageCount;
    sAGLSharedImageBytes += fByteCount;
}

AGLImage::AGLImage(AGLImage const& other)
    : fShared(other.fShared), fWidth(other.fWidth), fHeight(other.fHeight), fResourceName(other.fResourceName)
{
    // The pointer was only copied above; this takes the reference that the new image's Clear will
    // release.
    if (fShared != nullptr)
        fShared->Retain();
}

AGLImage::AGLImage(AGLBitmap const& bitmap) { SetupFromBitmap(bitmap); }

AGLImage::AGLImage(AGLBitmapRaw const& bitmap) { SetupFromBitmapRaw(bitmap); }

AGLImage::AGLImage(AGBitmap const& bitmap) { SetupFromBitmapStd(bitmap); }

AGLImage::AGLImage(AGImage const& image) { SetupFromImageStd(image); }

AGLImage::~AGLImage() { Clear(); }

void AGLImage::Clear()
{
    if (fShared != nullptr)
        fShared->Release();
    fShared = nullptr;
    fWidth = fHeight = 0;
    fResourceName = kAKNullString;
}

void AGLImage::Assign(AGLImage const& other)
{
    if (this == &other)
        return;
    AGLSharedAssign(fShared, other.fShared);
    fWidth = other.fWidth;
    fHeight = other.fHeight;
    fResourceName = other.fResourceName;
}

bool AGLImage::Adopt(AGLSharedImage* shared, uint32_t width, uint32_t height)
{
    // Overwrites the pointer without releasing it, so callers must Clear first. When there is no
    // texture the object is still held, for the next Clear to release, and the size stays 0, which
    // makes the image empty.
    fShared = shared;
    if (shared->GetName() == kAGLNullTexID)
        return false;
    fWidth = width;
    fHeight = height;
    return true;
}

bool AGLImage::SetupFromBitmap(AGLBitmap const& bitmap)
{
    Clear();
    return Adopt(new AGLSharedImage(bitmap), bitmap.GetWidth(), bitmap.GetHeight());
}

bool AGLImage::RefreshFromBitmap(AGLBitmap const& bitmap)
{
    // Writing in place would change the picture of every copy, hence the reference count of 1. A
    // named image is not overwritten, since its name would no longer match its pixels. The copy is
    // tried last, and if it fails a new texture is made. A 640 x 480 texture given a 640 x 481
    // bitmap is replaced.
    if (fShared != nullptr && fShared->GetRefCount() == 1 && fResourceName.IsEmpty() && fWidth == bitmap.GetWidth() &&
        fHeight == bitmap.GetHeight() && AGLGraphicsLow::AGLImageCopyGLTex(GetGLTexID(), bitmap))
        return true;
    return SetupFromBitmap(bitmap);
}

bool AGLImage::SetupFromBitmapRaw(AGLBitmapRaw const& bitmap)
{
    Clear();
    return Adopt(new AGLSharedImage(bitmap), bitmap.GetWidth(), bitmap.GetHeight());
}

bool AGLImage::SetupFromBitmapStd(AGBitmap const& bitmap)
{
    Clear();
    return Adopt(new AGLSharedImage(bitmap), bitmap.GetWidth(), bitmap.GetHeight());
}

bool AGLImage::SetupFromImageStd(AGImage const& image)
{
    Clear();
    // Little-endian words (what GL reads as BGRA), bottom row first.
    AGBitmap const bitmap(image, kAGBitmapOptionLittleEndian);
    if (!bitmap.HasPixels())
        return false;
    return Adopt(new AGLSharedImage(bitmap), bitmap.GetWidth(), bitmap.GetHeight());
}

bool AGLImage::SetupFromFile(AKFilePath const& path)
{
    Clear();
    AGImage image;
    if (!image.SetupFromFile(path) || !SetupFromImageStd(image))
        return false;
    // Set last because SetupFromImageStd clears the name. A failed load therefore leaves the image
    // without one.
    fResourceName = image.GetResourceName();
    return true;
}

bool AGLImage::SetupFromResources(AKString const& name)
{
    Clear();
    AGImage image;
    // The upload runs only if the resource was found; either failure leaves the image cleared.
    if (!image.SetupFromResources(name) || !SetupFromImageStd(image))
        return false;
    fResourceName = image.GetResourceName();
    return true;
}
