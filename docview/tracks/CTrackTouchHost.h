#pragma once

// What the track's touch handlers and insert hilite need of the track panel
// that owns them: the panel itself (its map-to-panel transform, its bounds
// with the origin at the bottom, its notifier, its redraws), its animation
// host, the track and its sequence, and two settings of the view. The track
// panel implements it; tests implement it over a bare scalable panel.
//
// The handlers send their messages through the panel's notifier
// (LNotifier::NotifyDelegate), so the panel itself and the sequence panel
// hear them.
//
// The handlers take the panel and the animation host when they are built
// (their tips and animations belong to the panel's renderer): the host must
// answer them from then on, and outlive the handlers.

class LAnimated;
class LPanelScalable;
class QVObjectSequence;
class QVObjectTrack;

class CTrackTouchHost
{
public:
    virtual ~CTrackTouchHost() = default;

    virtual LPanelScalable* GetTouchPanel() const = 0;
    virtual LAnimated* GetTouchAnimationHost() const = 0;
    virtual QVObjectTrack* GetTouchTrack() const = 0;
    virtual QVObjectSequence* GetTouchSequence() const = 0;
    // The view shows the zone markers (view-mode bit 2).
    virtual bool AreTouchMarkersShown() const = 0;
    // The tree selector's select mode: 0 while no inspector, MIDI view or
    // commands drawer of the window is open.
    virtual unsigned int GetTouchTreeSelectMode() const = 0;
    // The renderer can drag files out to the system.
    virtual bool CanTouchExportToSystem() const = 0;
};
