#pragma once

// Animations of a fixed identity: auto-scroll, skate (a glide that slows
// down after a flick), show-hide (a delayed fade) and the fading outlines of
// deleted slates. Each has its own identifier and message code.

#include "foundation/containers/ATArray.h"
#include "foundation/geometry/AGRect.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/panels/LMessage.h"
#include "widgets/schedule/LAnimated.h"

constexpr LAnimID kLAnimationAutoScrollID = LFourCC("AASi");
constexpr unsigned int kLAnimationAutoScrollMessage = LFourCC("AASm");
constexpr LAnimID kLAnimationSkateID = LFourCC("ASKi");
constexpr unsigned int kLAnimationSkateMessage = LFourCC("ASKm");
constexpr LAnimID kLAnimationShowHideID = LFourCC("ASHi");
constexpr unsigned int kLAnimationShowMessage = LFourCC("ASH1");
constexpr unsigned int kLAnimationHideMessage = LFourCC("ASH0");
constexpr LAnimID kLAnimationDestroySlatesID = LFourCC("ASDi");
constexpr unsigned int kLAnimationDestroySlatesMessage = LFourCC("ASDm");

// Scrolling while the pointer rests beyond an edge. Each message carries
// the fraction of its own step the host scrolls by: one small step at once,
// a pause of 0.2 s, half speed until 1 s, then full speed. It never ends by
// itself: the host kills it (end message 0).
class LAnimationAutoScroll : public LAnimation
{
public:
    // Direction -1 for a negative argument, else +1.
    LAnimationAutoScroll(LAnimated* host, int direction);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

    double GetDirection() const { return fDirection; }

private:
    double fDirection;
};

// A glide after a flick: the speed falls to 4.5 % per second, and the glide
// stops silently once below 40 units per second. Each step sends the
// displacement in the host's coordinates (the speed through the linear part
// of the transform); the end message carries (0, 0).
class LAnimationSkate : public LAnimation
{
public:
    LAnimationSkate(LAnimated* host, AGPoint const& speed, AGAffineTransform const& transform, AGPoint const& start,
                    AGRect const& bounds);

    // Fast enough to glide: 80 units per second.
    static bool CanStart(AGPoint const& speed);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

    AGPoint const& GetTransformedSpeed() const { return fTransformedSpeed; }
    AGPoint const& GetPosition() const { return fPosition; }
    AGPoint const& GetStartPosition() const { return fStartPosition; }
    AGAffineTransform const& GetTransform() const { return fTransform; }
    // Kept for the host.
    AGRect const& GetBounds() const { return fBounds; }

private:
    AGPoint fInitialSpeed;
    AGPoint fInitialTransformedSpeed = kAGNullPoint;
    AGPoint fStartPosition;
    AGAffineTransform fTransform;
    AGRect fBounds;
    AGPoint fSpeed;
    AGPoint fTransformedSpeed = kAGNullPoint;
    AGPoint fDisplacement = kAGNullPoint;
    AGPoint fPosition;
};

// A fade in or out after a delay: nothing during the delay, then the
// opacity in each message ('ASH1' showing, 'ASH0' hiding); the end message
// carries the final opacity (1 showing, 0 hiding). A negative delay or
// duration counts as 0; a duration of 0 is dead at birth.
class LAnimationShowHide : public LAnimation
{
public:
    // From opacity 0 when showing, 1 when hiding.
    LAnimationShowHide(LAnimated* host, bool show, double delay, double duration);
    LAnimationShowHide(LAnimated* host, bool show, double from, double delay, double duration);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

private:
    bool fShow;
    double fStartOpacity;
    double fOpacity;
    double fDelay;
    double fDuration;
};

// The outlines of deleted slates fading out, one progress (0 to 1) per
// place; each new place starts at a random progress up to 0.2, so that
// slates deleted together do not fade in step. Steps send the code while
// any place is still fading.
class LAnimationDestroySlates : public LAnimation
{
public:
    // A negative duration counts as 0; dead at birth for a duration of 0 or
    // no places.
    LAnimationDestroySlates(LAnimated* host, double duration, ATArray<LGeoPlace> const& places);

    void AddGeoPlaces(ATArray<LGeoPlace> const& places);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

    ATArray<LGeoPlace> const& GetPlaces() const { return fPlaces; }
    ATArray<double> const& GetProgress() const { return fProgress; }

private:
    double fDuration;
    ATArray<LGeoPlace> fPlaces;
    ATArray<double> fProgress;
};
