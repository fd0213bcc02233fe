#pragma once

// The players of a sequence drawn over one of its tracks: the span
// rectangles of the sequence (its time selection) and of its multi-players,
// one line per single-player, and the fade curve of the player in focus.
//
// The shapes are first collected in pixel coordinates (CollectAttached...
// and ComputeFadioCurvePoints, plain arithmetic that tests read), then drawn
// in one pass with the GL context; the map rectangle is the track's page in
// map units (X: seconds × 100), the pixel rectangle where it is drawn.

#include "foundation/geometry/AGRect.h"
#include "foundation/system/AKTimeIntv.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/nodes/AKNodeID.h"

#include <vector>

class AGLContext;
class QVObjectSequence;

// White at alpha 0x50: the sequence's own span (the time selection).
constexpr AGColor kSeqSelectionColor = AGColor(0x50FFFFFFu);
// White at alpha 0xB4: the subs of multi-players.
constexpr AGColor kAtomicSubColor = AGColor(0xB4FFFFFFu);
// Ramp points of the fade curve (the sine table's length).
constexpr unsigned int kFadioCurveSteps = 40;

struct CTrackIntvShape {
    enum Kind { kLine, kSpan, kFadio, kSelection };
    Kind kind;
    AGRect rect;  // kLine: the segment (x1, y1) to (x2, y2); kSpan, kSelection: the rectangle
    AGColor color;
    double width;         // pen width
    AGPointArray points;  // kFadio: the polyline in pixels
};

namespace CPanelSeqTrackHelpers {

// sSinusCurve: k = 0..39, (sin(-pi/2 + k pi/40) + 1) / 2.
double const* GetSinusCurve();

// The fade ramps of an interval [u, v] (seconds) with fade f: each ramp is
// (v - u) × f long and centred on its edge; points in map coordinates,
// rising ramp, flat top at the map rectangle's top, falling ramp, clipped
// to its X range. Empty when nothing shows.
void ComputeFadioCurvePoints(AGRect const& mapRect, AKTimeIntv const& interval, double fade, AGPointArray* points);
// Appends the points of one ramp [a0, a1] (map units) over the map
// rectangle, its first and last segments cut at the rectangle's ends.
void LowFillFadioCurvePoints(AGPointArray* points, AGRect const& mapRect, AGInterval const& ramp, bool falling);
// When the limit lies strictly between the X values of segment
// (index, index + 1), moves its first point (its second with cutSecond)
// onto the segment at the limit.
void LowCutCurveAtLimit(AGPointArray* points, unsigned int index, bool cutSecond, double limit);

// The shapes DrawAttachedPlayableIntvs draws, in drawing order.
void CollectAttachedPlayableShapes(QVObjectSequence const* sequence, AGRect const& pixelRect, AGRect const& mapRect,
                                   bool selected, AKNodeID fadeFocus, std::vector<CTrackIntvShape>* shapes);
void DrawAttachedPlayableIntvs(QVObjectSequence const* sequence, AGLContext const& context, AGRect const& pixelRect,
                               AGRect const& mapRect, bool selected, AKNodeID fadeFocus);
void DrawFadioOfPlayable(AGLContext const& context, AGRect const& pixelRect, AGRect const& mapRect,
                         AKTimeIntv const& interval, double fade, AGColor color);
void DrawIntvShapes(AGLContext const& context, std::vector<CTrackIntvShape> const& shapes);

}  // namespace CPanelSeqTrackHelpers
