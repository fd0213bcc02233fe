#pragma once

// The three animations the scrollers run on their scale: the arrows'
// auto-scroll, the page's skate after a flick and the overlay knobs' fade.
// They keep the widget layer's identifiers and message codes, so that a
// host tells them apart as it would the general animations of the same
// kinds.

#include "foundation/geometry/AGTypes.h"
#include "widgets/panels/LMessage.h"
#include "widgets/schedule/LAnimated.h"

constexpr LAnimID kLScaleAutoScrollID = LFourCC("AASi");
constexpr unsigned int kLScaleAutoScrollMessage = LFourCC("AASm");
constexpr LAnimID kLScaleSkateID = LFourCC("ASKi");
constexpr unsigned int kLScaleSkateMessage = LFourCC("ASKm");
constexpr LAnimID kLScaleShowHideID = LFourCC("ASHi");
constexpr unsigned int kLScaleShowMessage = LFourCC("ASH1");
constexpr unsigned int kLScaleHideMessage = LFourCC("ASH0");

// Never ends by itself. Its messages carry the share of a page to scroll
// by: 0.02 at once, nothing for 0.2 s, then half a page per second until
// 1 s, then a page per second (signed by the direction). End: 0.
class LScaleAutoScroll : public LAnimation
{
public:
    // Direction -1 when negative, else +1.
    LScaleAutoScroll(LAnimated* host, int direction);
    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

private:
    double fDirection;
};

// A glide that slows to 4.5 % of its speed per second and stops below 40
// units per second. The speed goes through the linear part of the
// transform; each message carries the step's displacement, the end (0, 0).
class LScaleSkate : public LAnimation
{
public:
    // Dead at birth when the speed cannot start a skate.
    LScaleSkate(LAnimated* host, AGPoint const& speed, AGAffineTransform const& transform, AGPoint const& start);
    // At least 80 units per second.
    static bool CanStart(AGPoint const& speed);
    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;
    AGPoint const& GetPosition() const { return fPosition; }

private:
    AGPoint fInitialSpeed;
    AGPoint fInitialTransformedSpeed;
    AGPoint fPosition;
};

// Shows (opacity to 1, 'ASH1') or hides (to 0, 'ASH0') after a delay over
// a duration; each step carries the opacity, the end the final one.
class LScaleShowHide : public LAnimation
{
public:
    // Negative times count as 0; a duration of 0 is dead at birth.
    LScaleShowHide(LAnimated* host, bool show, double delay, double duration);
    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

private:
    bool fShow;
    double fStart;
    double fDelay;
    double fDuration;
};
