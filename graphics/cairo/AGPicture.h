#pragma once

// AGPicture: a path or an image, what a named appearance resource resolves
// to. Only the member named by the kind counts; the operations keep the
// other one empty. Drawn by AGContext::DrawPicture.

#include "foundation/text/AKString.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/images/AGImage.h"

#include <cstdint>

typedef uint32_t AGPictureKind;
constexpr AGPictureKind kAGPictureKindNone = 0;
constexpr AGPictureKind kAGPictureKindPath = 1;
constexpr AGPictureKind kAGPictureKindImage = 2;

class AGPicture
{
public:
    AGPicture() = default;
    explicit AGPicture(AGPath const& path);
    // The image is shared or copied as AGImage::Assign does.
    explicit AGPicture(AGImage const& image);
    AGPicture(AGPicture const& other) = default;
    AGPicture& operator=(AGPicture const& other) = default;
    ~AGPicture() = default;

    void Assign(AGPicture const& other) { *this = other; }
    // A picture of no kind, or whose path or image is empty.
    bool IsEmpty() const;
    void Clear();

    AGPictureKind GetKind() const { return fKind; }
    // The path of a path picture. Of any other picture: null, or with
    // convert, the picture becomes an empty path picture and that path is
    // returned for the caller to fill.
    AGPath* GetAsPath(bool convert);
    AGPath const* GetAsPath() const { return fKind == kAGPictureKindPath ? &fPath : nullptr; }
    // The same for images.
    AGImage* GetAsImage(bool convert);
    AGImage const* GetAsImage() const { return fKind == kAGPictureKindImage ? &fImage : nullptr; }

    // Pictures keep no resource name of their own: always empty.
    AKString const& RsrcName() const;

private:
    AGPictureKind fKind = kAGPictureKindNone;
    AGPath fPath;
    AGImage fImage;
};
