#pragma once

// The table of named resource images shared by every AGImage that shows
// them: each name is loaded once from the resources folder and counted by
// its users. Destroying the table at exit releases nothing; the graphics
// layer's shut-down does.

#include "foundation/containers/ATFastMap.h"
#include "foundation/text/AKString.h"
#include "graphics/cairo/AGNativeTypes.h"

class AGSharedImages
{
public:
    struct AGImageRec {
        AGNativeImage* image;
        int useCount;
    };

    // The image of that name with one more user, loading it on first use;
    // null (logged, -895) when the file is missing or cannot be decoded.
    AGNativeImage* RegisterImage(AKString const& name);
    // One user less; at none the image is released and forgotten unless
    // the keep-resources option is set.
    void UnregisterImage(AKString const& name);
    // Releases every image and empties the table.
    void DeleteAllImages();
    void DebugPrint() const {}

    unsigned int Count() const { return fTable.Count(); }
    // The users of a name, or -1 when the table does not hold it.
    int UseCount(AKString const& name) const;

    static AGSharedImages sShared;

private:
    ATFastMap<AKString, AGImageRec> fTable;
};
