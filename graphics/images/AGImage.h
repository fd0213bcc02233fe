#pragma once

// AGImage: one image of the off-screen back end. Either empty, or owning its
// native image (a snapshot of a bitmap, a decoded file, a copy), or sharing a
// named image of the resources folder through the shared image table. Every
// native image it makes or loads is counted (number and bytes) for
// diagnostics.

#include "foundation/files/AKFilePath.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"
#include "graphics/cairo/AGNativeTypes.h"

class AGBitmapBase;

typedef unsigned int AGImageKind;
constexpr AGImageKind kAGImageKindEmpty = 0;
constexpr AGImageKind kAGImageKindOwned = 1;
constexpr AGImageKind kAGImageKindShared = 2;

typedef unsigned int AGImageFileFormat;
constexpr AGImageFileFormat kAGImageFileFormatJPEG = 1;
constexpr AGImageFileFormat kAGImageFileFormatPNG = 2;
constexpr AGImageFileFormat kAGImageFileFormatTIFF = 3;

// Image option: a shared resource image stays loaded after its last user
// lets it go, until the graphics layer stops.
constexpr unsigned int kAGImageOptionKeepResources = 0x100;

class AGImage
{
public:
    AGImage() = default;
    AGImage(AGImage const& other);
    explicit AGImage(AGBitmapBase const& bitmap);
    AGImage& operator=(AGImage const& other);
    ~AGImage();

    // Lets the native image go (a shared one back to the table); empty.
    void Clear();
    bool IsEmpty() const { return fNative == nullptr; }
    // A shared image is shared once more under its name; an owned one is
    // copied pixel for pixel.
    void Assign(AGImage const& other);

    // A snapshot of the bitmap's pixels: later drawing into the bitmap does
    // not change the image. False without pixels.
    bool SetupFromBitmap(AGBitmapBase const& bitmap);
    // Shares the image of that file name in the resources folder, loading it
    // on first use; a missing or undecodable file is logged (-895) and
    // leaves the image empty. The current name returns true at once.
    bool SetupFromResources(AKString const& name);
    // The first image of a PNG, JPEG or TIFF file; false, without a log
    // line, when it cannot be read.
    bool SetupFromFile(AKFilePath const& path);

    // Writes the image as JPEG (at quality 0 to 1), PNG or TIFF, without
    // alpha, marked 144 pixels per inch when highResolution. The file is
    // replaced whole or left as it was. False for an empty image or path,
    // another format, or any failure; nothing is logged.
    bool SaveToFile(AKFilePath const& path, AGImageFileFormat format, double quality, bool highResolution) const;

    AGNativeImage* GetNativeImage() const { return fNative; }
    AGImageKind GetKind() const { return fKind; }
    unsigned int GetWidth() const { return fWidth; }
    unsigned int GetHeight() const { return fHeight; }
    AGSize GetSize() const { return AGSize{double(fWidth), double(fHeight)}; }
    // The name a shared image is registered under; empty otherwise.
    AKString const& GetResourceName() const { return fResourceName; }

    // --- Counters and options ---

    static unsigned int GetImageGlobalCount();
    static long long GetImageGlobalBytes();
    // Entries of the shared table.
    static unsigned int GetImageGlobalSharedCount();
    static void DebugPrintImageGlobalShareds() {}
    static unsigned int GetOptions() { return sImageOptions; }
    static void SetOption(unsigned int bits, bool on);
    // Keeps the option word's image bits (0xFF00).
    static void LowInitialize(unsigned int options);
    // Releases every shared image and clears the options.
    static void LowTerminate();

    // Counts a native image made here; LowReleaseCounted uncounts and
    // releases it.
    static AGNativeImage* LowCounted(AGNativeImage* image);
    static void LowReleaseCounted(AGNativeImage* image);

private:
    void TakeOwned(AGNativeImage* image);

    static unsigned int sImageOptions;

    AGNativeImage* fNative = nullptr;
    AGImageKind fKind = kAGImageKindEmpty;
    unsigned int fWidth = 0;
    unsigned int fHeight = 0;
    AKString fResourceName;
};
