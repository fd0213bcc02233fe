#pragma once

// The envelope bars of a waveform lane reduced to what a fill without
// anti-aliasing shows of them: the engine gives several minimum/maximum
// entries per pixel, and filling thousands of overlapping bars makes Cairo
// sort every edge of every bar. A pixel is lit when its centre lies in a
// bar (edges on Cairo's grid of 1/256 pixel, a centre on an edge decided as
// Cairo decides it), so the union of the bars is, column by column, a few
// runs of whole rows; those runs, joined across neighbouring columns that
// show the same rows, are filled instead: the same pixels, about one
// rectangle per column at most.

#include "foundation/geometry/AGRect.h"
#include "graphics/geometry/AGGeometryArrays.h"

// The pixel rectangles lit by the bars (in the units `toPixels` maps to
// target pixels), within the columns whose centres lie in [left, right) of
// those units, written to `out` in the same units, with edges on pixel
// boundaries. False, `out` untouched, when `toPixels` rotates or shears or
// does not map the units to a non-empty pixel area: the bars are then
// filled as they are.
bool CTrackBarsInPixelColumns(AGRectArray const& bars, AGAffineTransform const& toPixels, double left, double right,
                              AGRectArray* out);

// A polyline of the waveform reduced likewise, for a stroke one pixel wide:
// each run of points in one pixel column (one pass of the line over it)
// keeps its ends and its lowest and highest points, in their order, which
// the stroke covers as it covered the whole run to within a pixel's part.
// A run that crosses its heights across its whole width, as several
// minimum/maximum pairs to a pixel do, becomes instead full-height vertical
// strokes at its ends joined along its minimum, entered and left with a
// square corner rather than a slant from a point less than a pixel away,
// so that a line of them keeps to vertical and horizontal strokes, which
// Cairo lays as boxes rather than scan-converting. Runs of three points or
// fewer stay as they are. False, `out` untouched, as above.
bool CTrackPolylineInPixelColumns(AGPointArray const& points, AGAffineTransform const& toPixels, AGPointArray* out);
