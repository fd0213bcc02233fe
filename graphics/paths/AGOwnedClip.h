#pragma once

// AGOwnedClip: the clip a drawing context keeps, a path of its own or none.
// Copying a context copies its clip, so that a copy clipped further leaves
// the original as it was. Path is either back end's path type (AddRect,
// IsEmpty and copyable); it need only be complete where the clip is made,
// copied or destroyed.

#include "foundation/geometry/AGRect.h"
#include "graphics/brushes/AGOwnedCopy.h"

#include <algorithm>

template <class Path>
class AGOwnedClip
{
public:
    void Reset() { fPath.Reset(); }
    bool IsSet() const { return fPath && !fPath->IsEmpty(); }
    Path const* Get() const { return fPath.Get(); }

    // The rectangle normalised; one without width or height leaves no clip.
    void SetRect(AGRect const& rect)
    {
        Reset();
        AGRect const r{std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                       std::max(rect.y1, rect.y2)};
        if (!(r.x2 - r.x1 > 0.0) || !(r.y2 - r.y1 > 0.0))
            return;
        fPath.SetDefault();
        fPath->AddRect(r, false);
    }

    // An empty path leaves no clip.
    void SetPath(Path const& path)
    {
        Reset();
        if (!path.IsEmpty())
            fPath.Set(path);
    }

private:
    AGOwnedCopy<Path> fPath;
};
