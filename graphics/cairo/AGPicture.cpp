/*
 * Holds a path or an image under a kind tag that decides which member is read, and empties both
 * members whenever a getter converts to the other kind.
 */
#include "graphics/cairo/AGPicture.h"

AGPicture::AGPicture(AGPath const& path) : fKind(kAGPictureKindPath), fPath(path) {}

AGPicture::AGPicture(AGImage const& image) : fKind(kAGPictureKindImage), fImage(image) {}

bool AGPicture::IsEmpty() const
{
    switch (fKind) {
    case kAGPictureKindPath:
        return fPath.IsEmpty();
    case kAGPictureKindImage:
        return fImage.IsEmpty();
    default:
        return true;
    }
}

void AGPicture::Clear()
{
    fKind = kAGPictureKindNone;
    fPath.Clear();
    fImage.Clear();
}

AGPath* AGPicture::GetAsPath(bool convert)
{
    if (fKind == kAGPictureKindPath)
        return &fPath;
    if (!convert)
        return nullptr;
    // Discards the old content. Clear also resets the kind, so the new kind has to be set after
    // it.
    Clear();
    fKind = kAGPictureKindPath;
    return &fPath;
}

AGImage* AGPicture::GetAsImage(bool convert)
{
    if (fKind == kAGPictureKindImage)
        return &fImage;
    if (!convert)
        return nullptr;
    Clear();
    fKind = kAGPictureKindImage;
    return &fImage;
}

AKString const& AGPicture::RsrcName() const { return kAKNullString; }
