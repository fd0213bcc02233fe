#pragma once

// One display of an OpenGL view, apart from the window system: the view's
// GL context is current and its drawable has the given size in points.
// A context is built for that size; when the size differs from the one of
// the last display, the 2-D viewport is set (whole pixels, truncated) and
// the owner is told first; then the owner paints. Finishing the frame (the
// buffer swap) is the caller's.

#include "foundation/geometry/AGRect.h"

class JCNativeComponent;

class JCNativeViewFrame
{
public:
    void Draw(JCNativeComponent& owner, AGSize const& size);

private:
    // The bounds {0, 0, width, height} of the last viewport; null before the
    // first display, so that the first one always tells the owner.
    AGRect mCurrBounds{0, 0, 0, 0};
};
