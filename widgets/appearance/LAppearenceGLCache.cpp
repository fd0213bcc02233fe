#include "widgets/appearance/LAppearenceGLCache.h"

#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"

AGLPath const* LAppearenceGLCache::FindPath(AKString const& name) const
{
    AGLPath* const* found = fPaths.LowFindPair(name);
    return found != nullptr ? *found : nullptr;
}

AGLImage const* LAppearenceGLCache::FindImage(AKString const& name) const
{
    AGLImage* const* found = fImages.LowFindPair(name);
    return found != nullptr ? *found : nullptr;
}

AGLPath const* LAppearenceGLCache::AddPath(AKString const& name, AGLPath* path)
{
    if (!fPaths.LowAddOrReplacePair(name, path, false)) {
        delete path;
        return FindPath(name);
    }
    return path;
}

AGLImage const* LAppearenceGLCache::AddImage(AKString const& name, AGLImage* image)
{
    if (!fImages.LowAddOrReplacePair(name, image, false)) {
        delete image;
        return FindImage(name);
    }
    return image;
}

void LAppearenceGLCache::Release()
{
    fPaths.DeleteAllValuesAsObjects();
    fImages.DeleteAllValuesAsObjects();
}
