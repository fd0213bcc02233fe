#pragma once

// LAppearenceGLCache: the OpenGL paths and images that one renderer's
// appearance centre made from resources, by resource name. Each document
// window has its own GL context, and display lists and textures belong to
// the context that made them, so every renderer keeps its own cache; the
// panels only share the cached objects (they are counted). Emptying the
// cache deletes the GL objects no panel still shares: the renderer's
// context must then be current.

#include "foundation/containers/ATFastMap.h"
#include "foundation/text/AKString.h"

class AGLImage;
class AGLPath;

class LAppearenceGLCache
{
public:
    LAppearenceGLCache() = default;
    ~LAppearenceGLCache() { Release(); }

    LAppearenceGLCache(LAppearenceGLCache const&) = delete;
    LAppearenceGLCache& operator=(LAppearenceGLCache const&) = delete;

    // The cached object of that name, or null.
    AGLPath const* FindPath(AKString const& name) const;
    AGLImage const* FindImage(AKString const& name) const;

    // Files an object made for that name; the cache owns it from then on. A
    // name is filed once (the centre asks before making).
    AGLPath const* AddPath(AKString const& name, AGLPath* path);
    AGLImage const* AddImage(AKString const& name, AGLImage* image);

    unsigned int GetPathCount() const { return fPaths.Count(); }
    unsigned int GetImageCount() const { return fImages.Count(); }
    ATFastMap<AKString, AGLPath*> const& GetPaths() const { return fPaths; }
    ATFastMap<AKString, AGLImage*> const& GetImages() const { return fImages; }

    // Deletes every cached path and image.
    void Release();

private:
    ATFastMap<AKString, AGLPath*> fPaths;
    ATFastMap<AKString, AGLImage*> fImages;
};
