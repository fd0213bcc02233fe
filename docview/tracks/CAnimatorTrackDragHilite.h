#pragma once

// CAnimatorTrackDragHilite: while something is dragged over a track, a
// fading vertical line at the time where a drop would insert it, with a tip
// giving that time. The time snaps, within 4 pixels, to a stationary
// single-player's start, failing that to a zone marker (only the track's
// begin and end while the markers are hidden); exactly command held turns
// snapping off. A snapped time is shown between brackets. The animation
// recomputes the time on every step, since players may move meanwhile.

#include "foundation/geometry/AGRect.h"
#include "widgets/animations/LAnimatorTimed.h"
#include "widgets/tips/LFloatingTip.h"

class AGLContext;
class CTrackTouchHost;

constexpr LAnimID kCTrackInsertHiliteID = LFourCC("ATHi");
constexpr unsigned int kCTrackInsertHiliteMessage = LFourCC("ATHm");

class CAnimatorTrackDragHilite : public LAnimatorTimed
{
public:
    explicit CAnimatorTrackDragHilite(CTrackTouchHost* host);
    ~CAnimatorTrackDragHilite() override = default;

    // Stores the local position and recomputes the insert time.
    void SetCurrentLocalPos(AGPoint const& local);
    // Starts the fading animation when none runs; whether it started.
    bool Start();
    // True when the message was its animation's; a live one recomputes the time.
    bool Animate(LAnimation* animation, LMessage const* message);
    // While running: the line and the tip, the insert time mapped from the
    // map rectangle (X: seconds × 100) to the pixel rectangle.
    void Draw(AGLContext const& context, AGRect const& pixelRect, AGRect const& mapRect) const;

    AGPoint const& GetCurrentLocalPos() const { return mPosition; }
    double GetCurrentInsertTime() const { return mInsertTime; }
    bool IsSnapped() const { return mSnapped; }
    LFloatingTip const& GetTip() const { return mTip; }

private:
    void ForgetSelf() override;
    void LowUpdateCurrentInsertTime();

    CTrackTouchHost* mHost;
    AGPoint mPosition = kAGNullPoint;
    double mInsertTime = 0.0;
    bool mSnapped = false;
    LFloatingTip mTip;
};
