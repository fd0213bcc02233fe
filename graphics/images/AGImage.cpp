/*
 * Fills, copies, releases and saves an image whose kind decides who answers for the native
 * surface. Owned surfaces come in through TakeOwned, which counts them, and leave through Clear,
 * which uncounts and destroys them. Shared surfaces belong to the table in AGSharedImages: a value
 * registers the name once and unregisters it once. Size and name are kept beside the surface and
 * change together with it.
 */
#include "graphics/images/AGImage.h"

#include "foundation/files/AKFileReplacement.h"
#include "foundation/system/AKLog.h"
#include "graphics/cairo/AGBitmap.h"
#include "graphics/cairo/internal/AGCairo.h"
#include "graphics/images/AGImageDecode.h"
#include "graphics/images/AGSharedImages.h"
#include "graphics/images/internal/AGImageCodecs.h"

#include <vector>

unsigned int AGImage::sImageOptions = 0;

namespace {

// Diagnostics only: the native images alive and their bytes.
unsigned int sImageCount = 0;
long long sImageBytes = 0;

// Counts four bytes a pixel whatever the surface's format or row padding, so 100 x 50 counts as
// 20000. Adding and subtracting use the same formula, which lets the total return to zero.
long long BytesOf(AGNativeImage* image)
{
    return 4LL * cairo_image_surface_get_width(image) * cairo_image_surface_get_height(image);
}

}  // namespace

// --- Counters and options ---

AGNativeImage* AGImage::LowCounted(AGNativeImage* image)
{
    if (image != nullptr) {
        ++sImageCount;
        sImageBytes += BytesOf(image);
    }
    return image;
}

void AGImage::LowReleaseCounted(AGNativeImage* image)
{
    if (image == nullptr)
        return;
    --sImageCount;
    // Measured before the destroy, which may free the surface.
    sImageBytes -= BytesOf(image);
    cairo_surface_destroy(image);
}

unsigned int AGImage::GetImageGlobalCount() { return sImageCount; }

long long AGImage::GetImageGlobalBytes() { return sImageBytes; }

unsigned int AGImage::GetImageGlobalSharedCount() { return AGSharedImages::sShared.Count(); }

void AGImage::SetOption(unsigned int bits, bool on)
{
    sImageOptions = on ? (sImageOptions | bits) : (sImageOptions & ~bits);
}

// A start word of 0x107 leaves 0x100 here; the low byte is dropped.
void AGImage::LowInitialize(unsigned int options) { sImageOptions = options & 0xFF00; }

void AGImage::LowTerminate()
{
    AGSharedImages::sShared.DeleteAllImages();
    sImageOptions = 0;
}

// --- Life ---

AGImage::AGImage(AGImage const& other) { Assign(other); }

AGImage::AGImage(AGBitmapBase const& bitmap) { SetupFromBitmap(bitmap); }

AGImage& AGImage::operator=(AGImage const& other)
{
    Assign(other);
    return *this;
}

AGImage::~AGImage() { Clear(); }

void AGImage::Clear()
{
    // The table finds its entry by name, so this has to run before the name is cleared below.
    if (fKind == kAGImageKindShared)
        AGSharedImages::sShared.UnregisterImage(fResourceName);
    else if (fKind == kAGImageKindOwned)
        LowReleaseCounted(fNative);
    fNative = nullptr;
    fKind = kAGImageKindEmpty;
    fWidth = fHeight = 0;
    fResourceName.Clear();
}

// Takes over the caller's reference without adding one, so the caller must not destroy the surface
// afterwards. Null just leaves the image empty.
void AGImage::TakeOwned(AGNativeImage* image)
{
    Clear();
    if (image == nullptr)
        return;
    fNative = LowCounted(image);
    fKind = kAGImageKindOwned;
    fWidth = unsigned(cairo_image_surface_get_width(image));
    fHeight = unsigned(cairo_image_surface_get_height(image));
}

void AGImage::Assign(AGImage const& other)
{
    if (this == &other)
        return;
    switch (other.fKind) {
    case kAGImageKindShared:
        SetupFromResources(other.fResourceName);
        break;
    case kAGImageKindOwned:
        // The copy is made before TakeOwned clears this image, and a null copy leaves it empty.
        TakeOwned(AGCairo::CopyImageSurface(other.fNative));
        break;
    default:
        Clear();
        break;
    }
}

bool AGImage::SetupFromBitmap(AGBitmapBase const& bitmap)
{
    // The old image goes before the snapshot is taken, so both need not be in memory at once; if
    // no snapshot comes, the image stays empty.
    Clear();
    TakeOwned(bitmap.CreateSnapshotImage());
    return !IsEmpty();
}

bool AGImage::SetupFromResources(AKString const& name)
{
    if (fKind == kAGImageKindOwned)
        Clear();
    if (name.IsEmpty()) {
        Clear();
        return false;
    }
    // Returning without registering again keeps one registration per value, matching the single
    // unregister in Clear.
    if (fKind == kAGImageKindShared && fResourceName == name)
        return true;
    // Register the new name before releasing the old one, so that an image
    // both names share is never dropped and loaded again.
    AGNativeImage* image = AGSharedImages::sShared.RegisterImage(name);
    if (fKind == kAGImageKindShared)
        AGSharedImages::sShared.UnregisterImage(fResourceName);
    // A failed load ends here too: the old name has already been released, so the image becomes
    // empty rather than keeping its former picture.
    fNative = image;
    fKind = image != nullptr ? kAGImageKindShared : kAGImageKindEmpty;
    fResourceName = image != nullptr ? name : AKString();
    fWidth = image != nullptr ? unsigned(cairo_image_surface_get_width(image)) : 0;
    fHeight = image != nullptr ? unsigned(cairo_image_surface_get_height(image)) : 0;
    return fKind == kAGImageKindShared;
}

bool AGImage::SetupFromFile(AKFilePath const& path)
{
    Clear();
    TakeOwned(AGImageDecodeFile(path));
    return !IsEmpty();
}

bool AGImage::SaveToFile(AKFilePath const& path, AGImageFileFormat format, double quality, bool highResolution) const
{
    if (IsEmpty() || path.IsEmpty())
        return false;
    // The whole file is encoded in memory first, so an encoding that fails never touches what is
    // on disk.
    std::vector<unsigned char> bytes;
    bool made = false;
    switch (format) {
    case kAGImageFileFormatJPEG:
        made = AGImageCodecs::EncodeJPEG(fNative, quality, highResolution, &bytes);
        break;
    case kAGImageFileFormatPNG:
        made = AGImageCodecs::EncodePNG(fNative, highResolution, &bytes);
        break;
    case kAGImageFileFormatTIFF:
        made = AGImageCodecs::EncodeTIFF(fNative, highResolution, &bytes);
        break;
    default:
        return false;
    }
    if (!made)
        return false;
    // Failures are answered by the result only.
    AKLogErrorMute();
    // The status is kept and judged only after the unmute, so that no return leaves logging muted.
    int const status = AKFileReplaceContent(path, bytes.data(), bytes.size());
    AKLogErrorUnmute();
    return status == 0;
}
