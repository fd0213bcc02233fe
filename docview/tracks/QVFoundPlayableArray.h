#pragma once

// What lies under a time of a track: a zone marker, a stationary
// single-player to snap to, or a player, a span edge or the sequence's own
// span to catch. Plain functions over the engine's objects: the track's
// live zone list and the sequence's cached playable intervals (refreshed by
// QVObjectSequence::UpdateRTPlayableIntvs on every frame).
//
// Every tolerance is the duration of one screen pixel (GetFindKit); the
// functions multiply it by their pixel counts. Main thread only.

#include "foundation/containers/ATArray.h"
#include "foundation/system/AKTimeIntv.h"
#include "tree/nodes/AKNodeID.h"

class QVObjectPlayable;
class QVObjectSequence;
class QVObjectTrack;

// Catch kinds answered by FindPlayableAtTime.
constexpr int kCTrackCatchNone = 0;
constexpr int kCTrackCatchPoint = 1;      // a point of the sequence: the interval is [t, t]
constexpr int kCTrackCatchBeginEdge = 2;  // the begin edge of a span
constexpr int kCTrackCatchEndEdge = 3;    // the end edge of a span
constexpr int kCTrackCatchBody = 4;       // the body of a player or span

// Marker answers when none is found.
constexpr unsigned int kCTrackNoMarker = 0xFFFFFFFFu;

// Pixel counts of the tests.
constexpr double kCTrackMarkerPixels = 4.0;         // a marker or a single-player's start
constexpr double kCTrackPlayerPixels = 4.0;         // margin of a player's window
constexpr double kCTrackSequencePixels = 8.0;       // margin of the sequence's window
constexpr double kCTrackSpanEdgePixels = 20.0;      // a span with edge hits is at least this long
constexpr double kCTrackLiveWindowPixels = 30.0;    // a window this short holds its subs back
constexpr double kCTrackSequenceEdgePixels = 80.0;  // re-span margin around the time selection
constexpr double kCTrackBodyPageRatio = 1.2;        // a longer span is caught by its edges only

struct QVFoundPlayable {
    QVObjectPlayable* playable;
    AKTimeIntv interval;
    int kind;
    double distance;
};

constexpr QVFoundPlayable kQVNullFoundPlayable = {nullptr, {0.0, 0.0}, 0, 0.0};

class QVFoundPlayableArray : public ATArray<QVFoundPlayable>
{
public:
    // The smallest distance, the first on ties; the null entry when empty.
    QVFoundPlayable FindMinDistOnSegms() const;
    // The shortest interval, the first on ties; the null entry when empty.
    QVFoundPlayable FindMinSpanDur() const;
    // Among the entries at most `limit` long, the smallest distance (first
    // on ties); a single entry is answered without the length test.
    QVFoundPlayable FindMinDistOnSpans(double limit) const;
};

namespace CPanelSeqTrackHelpers {

// Playing, rewinding, forwarding or scrubbing; for a sub, also when a
// multi-player it belongs to is.
bool IsPlayableMoving(QVObjectPlayable const* playable);

// A zone boundary within 4 × tolerance of the time. With edgesOnly the
// track's begin (marker 0) and end (marker = zone count) are tried;
// otherwise the begin (marker = index) and then the end (index + 1) of the
// zone holding the time, the search clamped to the first or last zone. The
// first in the window answers; none: false, kCTrackNoMarker and 0. Either
// output may be null.
bool FindMarkerAtTime(QVObjectTrack const* track, double time, double tolerance, bool edgesOnly, unsigned int* marker,
                      double* markerTime);

// The attached single-player whose interval begin is nearest the time,
// strictly within 4 × tolerance; walked from the last player to the first,
// so on ties the later in the list wins. Unless withMoving, moving players
// are skipped. None: false, null and 0. Either output may be null.
bool FindAtomicSimpleAtTime(QVObjectSequence const* sequence, double time, double tolerance, bool withMoving,
                            QVObjectPlayable** player, double* playerTime);

// Snaps the time to a stationary single-player's start of the track's
// sequence; false, the time unchanged, without a sequence or a player near.
bool FindSnappedTimeOnAtomicSimples(QVObjectTrack const* track, double* time, double tolerance);
// Snaps the time to a marker (FindMarkerAtTime); false, unchanged, without.
bool FindSnappedTimeOnMarkers(QVObjectTrack const* track, double* time, double tolerance, bool edgesOnly);

// What FindPlayableAtTime may catch and how it answers a miss (or-ed).
constexpr unsigned int kCTrackFindSubs = 1u << 0;         // subs of multi-players (short windows still hold them back)
constexpr unsigned int kCTrackFindMovingSubs = 1u << 1;   // subs that move
constexpr unsigned int kCTrackFindPointOnMiss = 1u << 2;  // a miss is a point of the sequence
// The sequence is re-spanned from its nearer end within 80 pixels (a point
// of the sequence elsewhere).
constexpr unsigned int kCTrackFindSequenceEdges = 1u << 3;

// The catch kind under the time (kCTrackCatch...), with the playable and
// the interval a gesture starts from. pageDuration is the visible page in
// seconds; options are kCTrackFind... flags; the preferred playable's
// distance is halved. Either output may be null.
int FindPlayableAtTime(QVObjectSequence const* sequence, double time, double pageDuration, double secondsPerPixel,
                       unsigned int options, AKNodeID preferred, QVObjectPlayable** found, AKTimeIntv* interval);

}  // namespace CPanelSeqTrackHelpers
