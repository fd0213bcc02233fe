#pragma once

// The Cairo face of a native font, for the text drawing.

#include "graphics/text/AGNativeFont.h"

#include <cairo/cairo.h>

// The face's Cairo font face, made on first use and kept with the face
// (not referenced for the caller); null when Cairo refuses it. Its glyphs
// are in the face's own units scaled by the font matrix the caller sets.
cairo_font_face_t* AGNativeFontGetCairoFace(AGNativeFont font);
