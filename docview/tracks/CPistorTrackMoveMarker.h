#pragma once

// CPistorTrackMoveMarker: drags a zone boundary (a marker) of a track along
// the time axis. A press in the top 8 units of the track within 4 pixels of
// a boundary catches it (only while the view shows markers); each drag step
// moves the boundary to its start time plus the time of the fine
// displacement, with the keys held now: exactly alt (or alt + shift) moves
// that boundary alone, keeping the track's length; exactly shift (or
// shift + alt) rescales the zones instead of trimming them; command with
// either cancels both.
//
// The zone list is kept as it was at the press. Escape puts that list back
// exactly, whatever the keys did meanwhile. The release of a drag that
// changed the zones sends 'SQMF', which the track panel records as one
// undoable "Move Marker" step; an aborted drag, or one that left the zones
// as they were, sends 'SQMA' instead and records nothing.
//
// Messages through the track panel's notifier: 'SQMS' caught, 'SQMC' the
// zones changed, 'SQMF' released with a change, 'SQMA' ended without one.

#include "engine/tracks/QVTrackZoneArray.h"
#include "foundation/geometry/AGRect.h"
#include "widgets/events/LKeyEvent.h"
#include "widgets/panels/LMessage.h"

class CTrackTouchHost;
class LTouchEvent;

constexpr unsigned int kCTrackMsgMarkerStart = LFourCC("SQMS");
constexpr unsigned int kCTrackMsgMarkerChange = LFourCC("SQMC");
constexpr unsigned int kCTrackMsgMarkerFinish = LFourCC("SQMF");
constexpr unsigned int kCTrackMsgMarkerAbandon = LFourCC("SQMA");

// The strip at the top of a track where markers catch, in local units.
constexpr double kCTrackMarkerStripHeight = 8.0;

class CPistorTrackMoveMarker
{
public:
    explicit CPistorTrackMoveMarker(CTrackTouchHost* host);

    // The touch protocol: whether a press there catches a marker (require
    // receives "abortable with Escape"), and each event of a caught touch
    // (whether it was taken).
    bool Catch(AGPoint const& local, unsigned int clicks, LKeyModifier mods, LTouchEventRequire* require) const;
    bool Touch(LTouchEvent const& event);

    // The marker under a local point (also the track panel's tooltip test).
    bool FindMarkerAtPos(AGPoint const& local, unsigned int* marker, double* time) const;

    bool IsActive() const { return mActive; }
    unsigned int GetMarker() const { return mMarker; }

private:
    void LowMove(double time);
    void LowEnd(bool abort);
    void Send(unsigned int code);

    CTrackTouchHost* mHost;
    bool mActive = false;
    unsigned int mMarker = 0xFFFFFFFFu;
    double mStartTime = 0.0;
    QVTrackZoneArray mZonesAtStart;
};
