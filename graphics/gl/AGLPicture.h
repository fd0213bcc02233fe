#pragma once

// AGLPicture: a picture of the OpenGL back end, either a path or an image,
// known by the resource name it was loaded under. Only the member its kind
// names is meaningful; the other is kept empty.

#include "foundation/text/AKString.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"

typedef int AGLPictureKind;
constexpr AGLPictureKind kAGLPictureNone = 0;
constexpr AGLPictureKind kAGLPictureKindPath = 1;
constexpr AGLPictureKind kAGLPictureKindImage = 2;

class AGLPicture
{
public:
    AGLPicture() = default;
    AGLPicture(AGLPicture const& other) = default;
    explicit AGLPicture(AGLPath const& path) : fKind(kAGLPictureKindPath), fPath(path) {}
    explicit AGLPicture(AGLImage const& image) : fKind(kAGLPictureKindImage), fImage(image) {}
    AGLPicture& operator=(AGLPicture const& other)
    {
        Assign(other);
        return *this;
    }
    ~AGLPicture() = default;

    AGLPictureKind GetKind() const { return fKind; }
    bool IsEmpty() const;
    // The image's or the path's resource name; empty for no picture.
    AKString const& RsrcName() const;
    void Clear();
    void Assign(AGLPicture const& other);

    // The path of a path picture. Otherwise null, or with make the picture
    // becomes an empty path picture and its path is given to fill.
    AGLPath* GetAsPath(bool make);
    AGLPath const* GetAsPath() const { return fKind == kAGLPictureKindPath ? &fPath : nullptr; }
    // The mirror for images.
    AGLImage* GetAsImage(bool make);
    AGLImage const* GetAsImage() const { return fKind == kAGLPictureKindImage ? &fImage : nullptr; }

private:
    AGLPictureKind fKind = kAGLPictureNone;
    AGLPath fPath;
    AGLImage fImage;
};
