#pragma once

// The GL headers of the back end, with the prototypes of the extension entry
// points (framebuffer objects): the program links whichever library exports
// them (libGL in the application, OSMesa in the headless tests).

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include "foundation/geometry/AGRect.h"

// The column-major 4 x 4 form of an affine transform, for glLoadMatrixd.
inline void AGLMatrixFromTransform(AGAffineTransform const& t, double m[16])
{
    double const values[16] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    for (int k = 0; k < 16; ++k)
        m[k] = values[k];
}
