/*
 * Keeps named paths and images in two maps and built shapes in a third, all owned here through
 * plain pointers. Named entries stay until Release, while shapes may be dropped earlier, once many
 * have gathered and no panel shares them.
 */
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
    // A name already filed keeps its first object, which others may point to; the newcomer is
    // deleted and the first one returned.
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

namespace {

// Shapes are kept while panels share them; past this many, those no panel
// shares are let go (a panel resized through many sizes leaves a trail).
constexpr size_t kMaxKeptShapes = 256;

}  // namespace

AGLPath const& LAppearenceGLCache::GetShape(LAppearShapeBuilder build, LAppearShapeValues const& values)
{
    // The numbers are compared exactly: a width of 20.0 and one of 20.5 give two shapes, even from
    // the same builder.
    ShapeKey const key{build, values};
    auto found = fShapes.find(key);
    if (found != fShapes.end())
        return *found->second;
    // Runs before the new shape is made, which no panel shares yet and which would be deleted with
    // the rest. If all 256 are still shared, none goes and the map grows past the limit.
    if (fShapes.size() >= kMaxKeptShapes)
        ForgetUnsharedShapes();
    AGLPath* const shape = new AGLPath;
    build(shape, values);
    fShapes.emplace(key, shape);
    return *shape;
}

void LAppearenceGLCache::ForgetUnsharedShapes()
{
    for (auto it = fShapes.begin(); it != fShapes.end();) {
        // A count of 1 is the cache's own hold, so no panel is left; at 2 or more the shape stays.
        if (it->second->GetGLRefCount() <= 1) {
            delete it->second;
            // The erased iterator is no longer valid, so the loop goes on from the one erase
            // returns.
            it = fShapes.erase(it);
        } else {
            ++it;
        }
    }
}

void LAppearenceGLCache::Release()
{
    fPaths.DeleteAllValuesAsObjects();
    fImages.DeleteAllValuesAsObjects();
    for (auto& shape : fShapes)
        delete shape.second;
    fShapes.clear();
}
