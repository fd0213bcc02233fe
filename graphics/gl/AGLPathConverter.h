#pragma once

// Moves paths between the generic form, compiled element lists and AGLPath.

#include "graphics/paths/AGPathGeneric.h"
#include "graphics/paths/AGPathElement.h"

class AGLPath;

class AGLPathConverter
{
public:
    static bool ConvertToGeneric(AGPathGeneric* generic, AGLPath const& path);
    static bool ConvertFromGeneric(AGLPath* path, AGPathGeneric const& generic);
    // The path becomes the list's elements, with its bounds and both display
    // lists made at once; false, with the path empty, for a list that gives
    // no path.
    static bool BuildFromExternalDescription(AGLPath* path, AGPathElement const* elements, unsigned int count);
    static bool BuildFromExternalDescription(AGLPath* path, AGPathElementInt const* elements, unsigned int count);
};
