/*
 * The table maps a resource name to one decoded image and a count of its users. RegisterImage adds
 * a user, decoding the file on a miss, and UnregisterImage takes one away. With the keep-resources
 * option an entry stays in the table at a count of zero, and the next registration finds it there
 * without reading the file again.
 */
#include "graphics/images/AGSharedImages.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "graphics/images/AGImage.h"
#include "graphics/images/AGImageDecode.h"

AGSharedImages AGSharedImages::sShared;

AGNativeImage* AGSharedImages::RegisterImage(AKString const& name)
{
    if (AGImageRec* rec = fTable.LowFindPair(name)) {
        ++rec->useCount;
        return rec->image;
    }
    AKFilePath const path = AKFileUtilsMacOS::GetApplicationBundleResourceFilePath(name);
    AGNativeImage* image = AKFileUtils::FileExists(path) ? AGImageDecodeFile(path) : nullptr;
    if (image == nullptr) {
        AKLogError(kAKErrorCantFindResource, "Can't find resource \"%s\"", name.c_str());
        return nullptr;
    }
    // This count is the table's own; UnregisterImage or DeleteAllImages gives it back.
    AGImage::LowCounted(image);
    fTable.LowAddOrReplacePair(name, AGImageRec{image, 1}, false);
    return image;
}

void AGSharedImages::UnregisterImage(AKString const& name)
{
    AGImageRec* rec = fTable.LowFindPair(name);
    if (rec == nullptr)
        return;
    bool const last = rec->useCount <= 1;
    --rec->useCount;
    if (!last || (AGImage::GetOptions() & kAGImageOptionKeepResources) != 0)
        return;
    // The pointer is copied out first, because rec points into the entry about to be removed.
    AGNativeImage* image = rec->image;
    fTable.LowRemovePair(name, nullptr);
    AGImage::LowReleaseCounted(image);
}

void AGSharedImages::DeleteAllImages()
{
    for (auto const& pair : fTable.GetPairs())
        AGImage::LowReleaseCounted(pair.fValue.image);
    fTable.Free();
}

int AGSharedImages::UseCount(AKString const& name) const
{
    AGImageRec const* rec = fTable.LowFindPair(name);
    return rec != nullptr ? rec->useCount : -1;
}
