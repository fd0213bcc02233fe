#pragma once

// LAppearenceGLCache: the OpenGL paths and images that one renderer's
// appearance centre made from resources, by resource name. Each document
// window has its own GL context, and display lists and textures belong to
// the context that made them, so every renderer keeps its own cache; the
// panels only share the cached objects (they are counted). Emptying the
// cache deletes the GL objects no panel still shares: the renderer's
// context must then be current.
//
// It also keeps the shapes that many panels draw alike (the outline of a
// button or a slate of a given size, the marks of a slate), so that equal
// panels share one path and its display lists rather than each building
// and compiling its own.

#include "foundation/containers/ATFastMap.h"
#include "foundation/geometry/AGRect.h"
#include "foundation/text/AKString.h"

#include <array>
#include <map>
#include <utility>

class AGLImage;
class AGLPath;

// A shape many panels draw alike: the builder that makes it and up to five
// numbers it is made from (a size, a rounding, an angle...). Equal builder
// and numbers mean equal paths.
using LAppearShapeValues = std::array<double, 5>;
using LAppearShapeBuilder = void (*)(AGLPath* path, LAppearShapeValues const& values);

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

    // The shape the builder makes from those numbers, made at its first
    // request and kept while panels share it.
    AGLPath const& GetShape(LAppearShapeBuilder build, LAppearShapeValues const& values);

    unsigned int GetPathCount() const { return fPaths.Count(); }
    unsigned int GetShapeCount() const { return unsigned(fShapes.size()); }
    unsigned int GetImageCount() const { return fImages.Count(); }
    ATFastMap<AKString, AGLPath*> const& GetPaths() const { return fPaths; }
    ATFastMap<AKString, AGLImage*> const& GetImages() const { return fImages; }

    // Deletes every cached path, shape and image.
    void Release();

private:
    using ShapeKey = std::pair<LAppearShapeBuilder, LAppearShapeValues>;

    // Deletes the shapes no panel shares any more.
    void ForgetUnsharedShapes();

    ATFastMap<AKString, AGLPath*> fPaths;
    ATFastMap<AKString, AGLImage*> fImages;
    std::map<ShapeKey, AGLPath*> fShapes;
};
