/*
 * Moves geometry between GL paths and generic paths or element arrays. Converting from a generic
 * path leaves the lists to the first draw, while building from elements compiles them at once.
 */
#include "graphics/gl/AGLPathConverter.h"

#include "graphics/gl/AGLPath.h"

namespace {

template <class Element>
bool Build(AGLPath* path, Element const* elements, unsigned int count)
{
    // Cleared first, so a description that cannot be built leaves the path empty. Precompute comes
    // last because SetGenericPath takes an unbuilt pair.
    path->Clear();
    AGPathGeneric generic;
    if (!AGPathGenericHelpers::BuildPathFromExternalDescription(&generic, elements, count))
        return false;
    path->SetGenericPath(generic);
    path->Precompute();
    return true;
}

}  // namespace

bool AGLPathConverter::ConvertToGeneric(AGPathGeneric* generic, AGLPath const& path)
{
    *generic = path.GetGenericPath();
    return true;
}

bool AGLPathConverter::ConvertFromGeneric(AGLPath* path, AGPathGeneric const& generic)
{
    path->SetGenericPath(generic);
    return true;
}

bool AGLPathConverter::BuildFromExternalDescription(AGLPath* path, AGPathElement const* elements, unsigned int count)
{
    return Build(path, elements, count);
}

bool AGLPathConverter::BuildFromExternalDescription(AGLPath* path, AGPathElementInt const* elements, unsigned int count)
{
    return Build(path, elements, count);
}
