#pragma once

// AGLImage: an image of the OpenGL back end, a texture shared by counted
// reference between copies. Textures are made from a framebuffer bitmap, an
// off-screen bitmap (which also carries decoded files and resource images)
// or a raw pixel buffer, and hold premultiplied pixels whose first row is
// the bottom of the picture.
//
// An image is empty when its width or height is 0; a failed upload leaves
// it empty. Texture names belong to the GL context current when they were
// made.

#include "foundation/files/AKFilePath.h"
#include "foundation/text/AKString.h"
#include "graphics/gl/AGLSharedObject.h"
#include "graphics/gl/AGLTypes.h"

#include <cstdint>

class AGBitmap;
class AGImage;
class AGLBitmap;
class AGLBitmapRaw;

class AGLSharedImage : public AGLSharedObject<AGLTexID>
{
public:
    explicit AGLSharedImage(AGLBitmap const& bitmap);
    explicit AGLSharedImage(AGLBitmapRaw const& bitmap);
    explicit AGLSharedImage(AGBitmap const& bitmap);
    // Deletes the texture.
    ~AGLSharedImage() override;

    static int GetGlobalCount() { return sAGLSharedImageCount; }
    static long long GetGlobalBytes() { return sAGLSharedImageBytes; }

private:
    void Count(uint32_t sourceBytes);

    // Bytes of the source; 0 when no texture was made.
    uint32_t fByteCount = 0;

    static int sAGLSharedImageCount;
    static long long sAGLSharedImageBytes;
};

class AGLImage
{
public:
    AGLImage() = default;
    AGLImage(AGLImage const& other);
    explicit AGLImage(AGLBitmap const& bitmap);
    explicit AGLImage(AGLBitmapRaw const& bitmap);
    explicit AGLImage(AGBitmap const& bitmap);
    explicit AGLImage(AGImage const& image);
    AGLImage& operator=(AGLImage const& other)
    {
        Assign(other);
        return *this;
    }
    ~AGLImage();

    // Each replaces the image; false (and empty) when no texture was made.
    bool SetupFromBitmap(AGLBitmap const& bitmap);
    // The bitmap's pixels copied into the image's own texture when no other
    // image shares it and it has the bitmap's size (no texture is made);
    // otherwise SetupFromBitmap. For content redrawn every frame.
    bool RefreshFromBitmap(AGLBitmap const& bitmap);
    bool SetupFromBitmapRaw(AGLBitmapRaw const& bitmap);
    bool SetupFromBitmapStd(AGBitmap const& bitmap);
    // The image drawn upright into a temporary bitmap and uploaded.
    bool SetupFromImageStd(AGImage const& image);
    // A PNG, JPEG or TIFF file; the resource name is the file's.
    bool SetupFromFile(AKFilePath const& path);
    // A named image of the resources folder.
    bool SetupFromResources(AKString const& name);

    bool IsEmpty() const { return fWidth == 0 || fHeight == 0; }
    void Clear();
    void Assign(AGLImage const& other);

    uint32_t GetWidth() const { return fWidth; }
    uint32_t GetHeight() const { return fHeight; }
    AKString const& GetResourceName() const { return fResourceName; }
    AGLTexID GetGLTexID() const { return fShared != nullptr ? fShared->GetName() : kAGLNullTexID; }
    int GetGLRefCount() const { return fShared != nullptr ? fShared->GetRefCount() : 0; }

    // Shared images alive and the bytes of their sources.
    static int GetImageGlobalCount() { return AGLSharedImage::GetGlobalCount(); }
    static long long GetImageGlobalBytes() { return AGLSharedImage::GetGlobalBytes(); }

private:
    // Takes over the new shared image; keeps the size when it has a texture.
    bool Adopt(AGLSharedImage* shared, uint32_t width, uint32_t height);

    AGLSharedImage* fShared = nullptr;
    uint32_t fWidth = 0;
    uint32_t fHeight = 0;
    AKString fResourceName;
};
