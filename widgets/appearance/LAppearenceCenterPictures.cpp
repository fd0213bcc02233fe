// The appearance centre's resources by name: generic paths from the path
// text, and the pictures made from them and from images.

#include "widgets/appearance/LAppearenceCenter.h"

#include "foundation/containers/ATObjectArray.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/cairo/AGPicture.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPathConverter.h"
#include "graphics/gl/AGLPicture.h"
#include "graphics/images/AGImage.h"
#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathElement.h"
#include "widgets/panels/LPanel.h"

namespace {

int CantFind(AKString const& name)
{
    return AKLogError(kAKErrorCantFindResource, "Can't find resource \"%s\"", name.c_str());
}

}  // namespace

// An empty name does not end in the suffix, so the picture getters send it down the image route.
bool LAppearenceIsPathName(AKString const& name) { return name.EndsWith(AKString(kLAppearencePathResourcesExts)); }

void LAppearenceCenter::DeleteGenericPaths() { fGenericPaths.DeleteAllValuesAsObjects(); }

// The old paths go before the text is parsed, so a text that yields no path leaves the map empty.
// Pointers handed out earlier by GetGenericPath are dead from here on.
void LAppearenceCenter::LoadGraphicPathsFromText(AKString const& text)
{
    DeleteGenericPaths();
    ATObjectArray<AGPathGeneric> paths;
    AGPathGenericHelpers::BuildPathsFromTextExternalDescription(&paths, text);
    for (AGPathGeneric* path : paths) {
        // LowFindPair gives the address of the stored pointer, so a duplicate is replaced in its
        // slot. If the text holds "a.path" twice, the second finds the first one's slot, deletes
        // that path and puts itself there. The delete must come before the overwrite, which would
        // lose the old pointer.
        AGPathGeneric** filed = fGenericPaths.LowFindPair(path->GetName());
        if (filed != nullptr) {
            delete *filed;
            *filed = path;
        } else {
            fGenericPaths.LowAddOrReplacePair(path->GetName(), path, false);
        }
    }
}

AGPathGeneric const* LAppearenceCenter::GetGenericPath(AKString const& name) const
{
    AGPathGeneric* const* found = fGenericPaths.LowFindPair(name);
    return found != nullptr ? *found : nullptr;
}

// Tries the cheapest source first: the target itself, then the cache, then a conversion of the
// generic path, which is cached for the next panel that asks.
bool LAppearenceCenter::GetPathFromResources(AKString const& name, AGLPath* path) const
{
    if (name.IsEmpty()) {
        path->Clear();
        return false;
    }
    // The name of the generic path inside the target tells what it holds. While fForce is set an
    // equal name proves nothing, since the path behind it may have been read anew.
    if (!fForce && path->GetGenericPath().GetName() == name)
        return true;
    // Cleared before the lookups, so that a name that is not found leaves an empty target and not
    // the previous picture.
    path->Clear();
    if (AGLPath const* cached = fGLCache.FindPath(name)) {
        path->Assign(*cached);
        return true;
    }
    AGPathGeneric const* generic = GetGenericPath(name);
    if (generic == nullptr) {
        CantFind(name);
        return false;
    }
    AGLPath* made = new AGLPath;
    AGLPathConverter::ConvertFromGeneric(made, *generic);
    // AddPath may delete the new object and answer with one already filed, so the target shares
    // what it returns and "made" is not used afterwards.
    path->Assign(*fGLCache.AddPath(name, made));
    return true;
}

bool LAppearenceCenter::GetImageFromResources(AKString const& name, AGLImage* image) const
{
    if (name.IsEmpty()) {
        image->Clear();
        return false;
    }
    if (!fForce && image->GetResourceName() == name)
        return true;
    image->Clear();
    if (AGLImage const* cached = fGLCache.FindImage(name)) {
        image->Assign(*cached);
        return true;
    }
    AGLImage* made = new AGLImage;
    // A failed load is not remembered: nothing is filed under the name, and the next request tries
    // the loader again.
    if (!made->SetupFromResources(name)) {
        delete made;
        return false;
    }
    image->Assign(*fGLCache.AddImage(name, made));
    return true;
}

bool LAppearenceCenter::GetPictureFromResources(AKString const& name, AGLPicture* picture) const
{
    if (LAppearenceIsPathName(name))
        return GetPathFromResources(name, picture->GetAsPath(true));
    return GetImageFromResources(name, picture->GetAsImage(true));
}

void LAppearenceCenter::GetSharedShape(LAppearShapeBuilder build, LAppearShapeValues const& values, AGLPath* path) const
{
    // The reference is used at once, because a later GetShape may delete a shape that no path
    // shares yet.
    AGLPath const& shape = fGLCache.GetShape(build, values);
    // A target already sharing this shape's display list is left untouched, so asking again with
    // the same numbers costs only the lookup.
    if (!path->SharesGLListWith(shape))
        path->Assign(shape);
}

void LAppearShareShape(LPanel const& panel, LAppearShapeBuilder build, LAppearShapeValues const& values, AGLPath* path)
{
    if (LAppearenceCenter const* center = panel.AppearCenter()) {
        center->GetSharedShape(build, values, path);
        return;
    }
    // The cache hands its builders a new, empty path. Clearing here gives the builder the same
    // start, so nothing of an earlier shape stays in the target.
    path->Clear();
    build(path, values);
}

// Converts into the caller's own path and never touches the OpenGL cache, so it works from the
// generic paths alone.
bool LAppearenceCenter::GetPathFromResources(AKString const& name, AGPath* path) const
{
    if (name.IsEmpty()) {
        path->Clear();
        return false;
    }
    if (!fForce && path->RsrcName() == name)
        return true;
    path->Clear();
    AGPathGeneric const* generic = GetGenericPath(name);
    if (generic == nullptr) {
        CantFind(name);
        return false;
    }
    // A conversion that fails may have filled part of the path; clearing it keeps the rule that
    // false means an empty target.
    if (!AGPathGenericHelpers::ConvertPathToStandardPath(path, *generic)) {
        path->Clear();
        return false;
    }
    // Set only after the conversion succeeded, since the early return above takes this name as the
    // sign that the path already holds the resource.
    path->SetRsrcName(name);
    return true;
}

bool LAppearenceCenter::GetImageFromResources(AKString const& name, AGImage* image) const
{
    return image->SetupFromResources(name);
}

bool LAppearenceCenter::GetPictureFromResources(AKString const& name, AGPicture* picture) const
{
    if (LAppearenceIsPathName(name))
        return GetPathFromResources(name, picture->GetAsPath(true));
    return GetImageFromResources(name, picture->GetAsImage(true));
}
