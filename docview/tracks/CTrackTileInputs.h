#pragma once

// The drawing of one waveform tile of a track panel, off-screen: the black
// ground, the zone regions (view-mode bit 4), the envelope of every channel
// lane and the zone markers (view-mode bit 2). The track panel's scrolled
// image cache calls it for every tile it renders, so that nothing of it
// runs per frame.
//
// A tile is a pixel rectangle showing a map rectangle: X in map units of
// 1/100 s of track time, Y on the amplitude scale. Main thread only: the
// zones read are the message thread's live copy.

#include "foundation/geometry/AGRect.h"
#include "foundation/system/AKTimeIntv.h"

#include <vector>

class AGContext;
class AGImage;
class QVObjectTrack;
class QVTrackZoneArray;

// Map units of the time axis per second.
constexpr double kCTrackSecondToMapUnit = 100.0;
constexpr AGColor kCTrackBackgroundColor = 0xFF000000u;
// Red in the low byte: red 0x80, green 0x80, blue 0xFF, opaque.
constexpr AGColor kCTrackWaveformColor = 0xFFFF8080u;
constexpr AGColor kCTrackMarkerColor = 0xFFFFFFFFu;
// A region is its sound's colour darkened by this much.
constexpr double kCTrackRegionDarken = 0.7;
// The side of a marker button (its picture fitted in a square).
constexpr double kCTrackMarkerButtonSize = 8.0;
// Hints with no zone found.
constexpr unsigned int kCTrackNoZone = 0xFFFFFFFFu;

// The first and last zone of the last tile drawn: where the next search
// starts.
struct CTrackZoneHints {
    unsigned int first = 0;
    unsigned int last = 0;
};

struct CTrackTileInputs {
    QVObjectTrack const* track = nullptr;
    // The renderer's view modes (markers, regions).
    unsigned int viewModes = 0;
    // The track's route options with the renderer's.
    unsigned int routeBits = 0;
    // The channels of the document's output (0 when not prepared).
    unsigned int outputChannels = 0;
    // The marker button's picture; null draws no buttons.
    AGImage const* markerImage = nullptr;
};

// A sound's run of consecutive zones and the colour it is filled with.
struct CTrackRegion {
    AGRect rect;
    AGColor color;
};

// x_pixel = x1 + (x_map - mx1) * (x2 - x1) / (mx2 - mx1), likewise for y;
// a degenerate map rectangle maps everything to 0.
AGPoint CTrackMapToPixel(AGRect const& pixel, AGRect const& map, AGPoint const& p);

// The first and last zone under the time interval (clamped to the first or
// last zone), searched from the hints, which become the result. False, the
// hints at kCTrackNoZone, for an empty interval or a failed search.
bool CTrackFindTileZones(QVObjectTrack const* track, AKTimeIntv intv, CTrackZoneHints* hints);

// The regions of zones first..last: one per run of consecutive zones of one
// sound, from the run's first local begin to its last local end across the
// full height, clipped to the pixel rectangle (empty ones left out); the
// sound's colour with red, green and blue times 0.7, alpha kept, or opaque
// black for a zone without sound.
std::vector<CTrackRegion> CTrackRegionsOfZones(QVTrackZoneArray const& zones, unsigned int first, unsigned int last,
                                               AGRect const& pixel, AGRect const& map);

// The pixel x of every marker of zones first..last: each zone's local
// begin, then the last zone's local end.
std::vector<double> CTrackMarkerPositions(QVTrackZoneArray const& zones, unsigned int first, unsigned int last,
                                          AGRect const& pixel, AGRect const& map);

// The state of the sounds of every zone of the track, as their tiles show
// it: which sound, its samples (a load anew makes them again), its loading
// state and the frames loaded. Equal values tell the same waveforms; never
// 0 nor all bits set. 1 without track.
unsigned long long CTrackSoundsStamp(QVObjectTrack const* track);

// Draws one tile (see above); hints as CTrackFindTileZones. False when
// only the ground was drawn (no track, no zone under the tile).
bool CTrackWaveformDrawTile(AGContext const& context, AGRect const& pixel, AGRect const& map,
                            CTrackTileInputs const& inputs, CTrackZoneHints* hints);
