/*
 * Keeps a picture as nothing, a path or an image, with the kind choosing which member answers each
 * query. Whenever the kind changes, both members are emptied or copied along with it, so the one
 * the kind does not name holds no stale content.
 */
#include "graphics/gl/AGLPicture.h"

bool AGLPicture::IsEmpty() const
{
    switch (fKind) {
    case kAGLPictureKindImage:
        return fImage.IsEmpty();
    case kAGLPictureKindPath:
        return fPath.IsEmpty();
    default:
        return true;
    }
}

AKString const& AGLPicture::RsrcName() const
{
    switch (fKind) {
    case kAGLPictureKindImage:
        return fImage.GetResourceName();
    case kAGLPictureKindPath:
        return fPath.GetGenericPath().GetName();
    default:
        return kAKNullString;
    }
}

void AGLPicture::Clear()
{
    fKind = kAGLPictureNone;
    fPath.Clear();
    fImage.Clear();
}

void AGLPicture::Assign(AGLPicture const& other)
{
    if (this == &other)
        return;
    fKind = other.fKind;
    fPath.Assign(other.fPath);
    fImage.Assign(other.fImage);
}

AGLPath* AGLPicture::GetAsPath(bool make)
{
    if (fKind == kAGLPictureKindPath)
        return &fPath;
    if (!make)
        return nullptr;
    // An image held until now is dropped here, so a pointer got earlier from GetAsImage sees it
    // emptied.
    fKind = kAGLPictureKindPath;
    fPath.Clear();
    fImage.Clear();
    return &fPath;
}

AGLImage* AGLPicture::GetAsImage(bool make)
{
    if (fKind == kAGLPictureKindImage)
        return &fImage;
    if (!make)
        return nullptr;
    fKind = kAGLPictureKindImage;
    fPath.Clear();
    fImage.Clear();
    return &fImage;
}
