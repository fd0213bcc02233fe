#pragma once

// The platform types behind the off-screen back end, named without pulling in
// the rasteriser's header: a drawing target is a Cairo context over an image
// surface, and a native image is a Cairo image surface (ARGB32 or RGB24,
// premultiplied, first memory row at the top).

struct _cairo;
struct _cairo_surface;

typedef struct _cairo AGNativePort;
typedef struct _cairo_surface AGNativeImage;

// How a fill or stroke is left out (a bit set): 0 fills and strokes.
typedef unsigned int AGDrawMode;
constexpr AGDrawMode kAGDrawModeFillAndStroke = 0;
constexpr AGDrawMode kAGDrawModeNoStroke = 1;
constexpr AGDrawMode kAGDrawModeNoFill = 2;

// Image interpolation: 0 the rasteriser's default, 1 and 2 low, 3 and 4 high;
// any other value the default. Image caches render quality 4 at twice the
// resolution.
typedef unsigned int AGImageQuality;
constexpr AGImageQuality kAGImageQualityDefault = 0;
constexpr AGImageQuality kAGImageQualityLow = 1;
constexpr AGImageQuality kAGImageQualityMedium = 2;
constexpr AGImageQuality kAGImageQualityHigh = 3;
constexpr AGImageQuality kAGImageQualityBest = 4;
