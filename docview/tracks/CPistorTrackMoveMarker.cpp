/*
 * Lets a touch drag one zone boundary, editing the track's zone list live at each step. A press
 * runs the hit test, which fills in the marker and its start time, and a copy of the zone list is
 * kept beside them. Drag steps work from that start time, and the end of the touch compares the
 * track with the copy to choose the closing message. Panel and track are asked from the host at
 * each use, not stored.
 */
#include "docview/tracks/CPistorTrackMoveMarker.h"

#include "docview/tracks/CTrackGeometry.h"
#include "docview/tracks/QVFoundPlayableArray.h"
#include "docview/tracks/CTrackTouchHost.h"
#include "engine/tracks/QVObjectTrack.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/services/LWidgetServices.h"

using namespace CPanelSeqTrackHelpers;

CPistorTrackMoveMarker::CPistorTrackMoveMarker(CTrackTouchHost* host) : mHost(host) {}

bool CPistorTrackMoveMarker::FindMarkerAtPos(AGPoint const& local, unsigned int* marker, double* time) const
{
    // Both outputs are reset before any test, so a miss leaves no marker and time 0.0.
    if (marker != nullptr)
        *marker = kCTrackNoMarker;
    if (time != nullptr)
        *time = 0.0;
    LPanelScalable const* const panel = mHost->GetTouchPanel();
    if (panel == nullptr || !mHost->AreTouchMarkersShown())
        return false;
    // Y grows upwards: with y2 at 100, a press at 92 is in the strip and one at 91.9 is not.
    if (local.y < panel->GetLocalBounds().y2 - kCTrackMarkerStripHeight)
        return false;
    double perPixel = 0.0;
    GetFindKit(panel, nullptr, nullptr, nullptr, &perPixel);
    return FindMarkerAtTime(mHost->GetTouchTrack(), ComputeTimeFromPanelLocalPos(panel, local), perPixel, false, marker,
                            time);
}

bool CPistorTrackMoveMarker::Catch(AGPoint const& local, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    if (require != nullptr)
        *require = kLTouchRequireAbortable;
    return FindMarkerAtPos(local, nullptr, nullptr);
}

bool CPistorTrackMoveMarker::Touch(LTouchEvent const& event)
{
    QVObjectTrack* const track = mHost->GetTouchTrack();
    switch (event.state) {
    case kLTouchDown:
        // A second press during a drag is refused, so it can't overwrite the start time and zones
        // of the running one.
        if (mActive || track == nullptr)
            return false;
        if (!FindMarkerAtPos(event.localPosition, &mMarker, &mStartTime))
            return false;
        mActive = true;
        mZonesAtStart = track->GetTrackZones();
        mHost->GetTouchPanel()->SetShouldRefresh();
        Send(kCTrackMsgMarkerStart);
        return true;
    case kLTouchDrag:
    case kLTouchDragPause:
        if (!mActive)
            return false;
        // The displacement counts from the press, not from the last step: from start 200,
        // displacements of 50 then 75 give 250 then 275. A refused step therefore leaves no error
        // in the next.
        LowMove(mStartTime + ComputeDeltaTimeFromPanelLocalPos(mHost->GetTouchPanel(),
                                                               AGPoint{event.finePosition.x - event.localDown.x,
                                                                       event.finePosition.y - event.localDown.y}));
        return true;
    case kLTouchUp:
    case kLTouchAbort:
        if (!mActive)
            return false;
        LowEnd(event.state == kLTouchAbort);
        return true;
    default:
        return false;
    }
}

void CPistorTrackMoveMarker::LowMove(double time)
{
    QVObjectTrack* const track = mHost->GetTouchTrack();
    if (track == nullptr)
        return;
    // Other modifier bits are masked out, since the comparisons below are exact.
    unsigned int const keys = LKeyGetCurrentModifiers() & (kLModifierShift | kLModifierAlt | kLModifierCommand);
    bool const locally = keys == kLModifierAlt || keys == (kLModifierAlt | kLModifierShift);
    bool const elastic = keys == kLModifierShift || keys == (kLModifierShift | kLModifierAlt);
    // A refused time (outside the track's range) changes nothing; the drag goes on.
    if (!track->DoTrackMarkerMove(mMarker, time, locally, elastic))
        return;
    mHost->GetTouchPanel()->ForceRefresh(false);
    Send(kCTrackMsgMarkerChange);
}

void CPistorTrackMoveMarker::LowEnd(bool abort)
{
    QVObjectTrack* const track = mHost->GetTouchTrack();
    // Comparing lists means a boundary dragged away and back counts as unchanged. A null track
    // does too, and the state is still reset.
    bool changed = track != nullptr && track->GetTrackZones() != mZonesAtStart;
    if (abort && changed) {
        // Back to the zones of the press, not a move back with the keys of
        // now: a rescale or a local move is not undone by its opposite.
        track->InitWithTrackZones(mZonesAtStart);
        mHost->GetTouchPanel()->ForceRefresh(false);
        Send(kCTrackMsgMarkerChange);
        changed = false;
    }
    mHost->GetTouchPanel()->ForceRefresh(false);
    // Sent before the reset, so a delegate handling it within the call can still read GetMarker().
    Send(changed ? kCTrackMsgMarkerFinish : kCTrackMsgMarkerAbandon);
    mActive = false;
    mMarker = kCTrackNoMarker;
    mStartTime = 0.0;
    mZonesAtStart.Clear();
}

void CPistorTrackMoveMarker::Send(unsigned int code) { mHost->GetTouchPanel()->NotifyDelegate(LMessage(code)); }
