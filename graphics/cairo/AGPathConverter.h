#pragma once

// Conversions between the system's generic paths and the back end's paths
// (see AGPathGenericLow::BuildPathFromStandardPath and
// ConvertPathToStandardPath).

class AGPath;
class AGPathGeneric;

class AGPathConverter
{
public:
    static bool ConvertToGeneric(AGPathGeneric* out, AGPath const& path);
    static bool ConvertFromGeneric(AGPath* out, AGPathGeneric const& path);
};
