#pragma once

// The 2-D set-up of the OpenGL back end and the binding of framebuffer
// objects for the span of one draw.

#include "foundation/geometry/AGRect.h"
#include "graphics/gl/AGLTypes.h"

class AGLHelpers
{
public:
    // Viewport (0, 0, w, h), an orthographic projection of one unit per
    // pixel with the origin at the bottom left and y up, the identity
    // model-view, no depth test.
    static void SetViewPortFor2D(unsigned int width, unsigned int height);
    // The bound viewport's (width - x, height - y).
    static AGSize GetViewPortSize();
    static AGSize GetViewPortSizeMax();
    // Clears whatever framebuffer is bound to the colour.
    static void ClearPixels(AGColor color);
};

// Binds a framebuffer object while it lives and binds the window's (0) when
// it ends; an earlier binding is not restored. A null frame does nothing,
// so a window context draws into whatever is bound.
//
// Given the framebuffer's size, it also sets the viewport and the 2-D
// projection to that size while the framebuffer is bound, and restores the
// window's afterwards: content larger than the window is not clipped.
class AGLBitmapLocker
{
public:
    explicit AGLBitmapLocker(AGLFrameID frame);
    AGLBitmapLocker(AGLFrameID frame, double width, double height);
    ~AGLBitmapLocker();

    AGLBitmapLocker(AGLBitmapLocker const&) = delete;
    AGLBitmapLocker& operator=(AGLBitmapLocker const&) = delete;

private:
    AGLFrameID fFrame;
    bool fViewSaved = false;
    int fViewport[4] = {0, 0, 0, 0};
    double fProjection[16] = {};
    int fMatrixMode = 0;
};
