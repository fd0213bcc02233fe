/*
 * Steps the three scroller animations, turning the times of the schedule event into messages to
 * the host. Auto-scroll and skate send increments for the host to add up, while the fade sends an
 * absolute opacity. Skate and fade finish by declaring themselves dead inside a step; their
 * closing message comes from DoScheduleEndSelf once the host terminates them.
 */
#include "widgets/scales/internal/LScaleAnimations.h"

#include "graphics/geometry/AGAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// The skate keeps this share of its speed after one second.
constexpr double kSkateDecay = 0.045;
constexpr double kSkateStartSpeed2 = 80.0 * 80.0;
constexpr double kSkateStopSpeed2 = 40.0 * 40.0;

double Length2(AGPoint const& v) { return v.x * v.x + v.y * v.y; }

}  // namespace

LScaleAutoScroll::LScaleAutoScroll(LAnimated* host, int direction)
    : LAnimation(host, kLScaleAutoScrollID, kLScaleAutoScrollMessage), fDirection(direction < 0 ? -1.0 : 1.0)
{}

void LScaleAutoScroll::DoScheduleSelf(LScheduleEvent const& event)
{
    double const elapsed = event.time - event.startTime;
    // A gap of more than one second between frames counts as one second, so a single step scrolls
    // by at most one page.
    double const dt = std::clamp(event.time - event.previousTime, 0.0, 1.0);
    if (event.ticks == 1)
        NotifyAnimated(LMessage(GetMessageCode(), 0.02 * fDirection));
    else if (elapsed >= 1.0)
        NotifyAnimated(LMessage(GetMessageCode(), dt * fDirection));
    else if (elapsed >= 0.2)
        NotifyAnimated(LMessage(GetMessageCode(), dt * 0.5 * fDirection));
}

void LScaleAutoScroll::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode(), 0.0)); }

LScaleSkate::LScaleSkate(LAnimated* host, AGPoint const& speed, AGAffineTransform const& transform,
                         AGPoint const& start)
    : LAnimation(host, kLScaleSkateID, kLScaleSkateMessage), fInitialSpeed(speed),
      fInitialTransformedSpeed(AGAffineTransformApplyToVector(transform, speed)), fPosition(start)
{
    // StartAnimation deletes an animation that is already dead, so a flick that is too slow sends
    // no message at all.
    if (!CanStart(speed)) {
        fInitialSpeed = fInitialTransformedSpeed = kAGNullPoint;
        DeclareDead();
    }
}

bool LScaleSkate::CanStart(AGPoint const& speed) { return Length2(speed) >= kSkateStartSpeed2; }

void LScaleSkate::DoScheduleSelf(LScheduleEvent const& event)
{
    // Exponential decay from the start: a skate begun at 1000 units per second runs at about 212
    // after half a second and stops after about 1.04 s.
    double const f = std::pow(kSkateDecay, event.time - event.startTime);
    AGPoint const speed = {fInitialSpeed.x * f, fInitialSpeed.y * f};
    // The test uses the speed before the transform, so the transform's scale changes the distance
    // covered but not how long the skate lasts.
    if (Length2(speed) < kSkateStopSpeed2) {
        DeclareDead();
        return;
    }
    double const dt = event.time - event.previousTime;
    AGPoint const step = {dt * fInitialTransformedSpeed.x * f, dt * fInitialTransformedSpeed.y * f};
    fPosition.x += step.x;
    fPosition.y += step.y;
    NotifyAnimated(LMessage(GetMessageCode(), step));
}

void LScaleSkate::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode(), kAGNullPoint)); }

LScaleShowHide::LScaleShowHide(LAnimated* host, bool show, double delay, double duration)
    : LAnimation(host, kLScaleShowHideID, show ? kLScaleShowMessage : kLScaleHideMessage), fShow(show),
      fStart(show ? 0.0 : 1.0), fDelay(std::max(delay, 0.0)), fDuration(std::max(duration, 0.0))
{
    // Being dead at birth also keeps a zero duration away from the division in DoScheduleSelf.
    if (fDuration == 0.0)
        DeclareDead();
}

void LScaleShowHide::DoScheduleSelf(LScheduleEvent const& event)
{
    double const elapsed = event.time - event.startTime;
    if (elapsed < fDelay)
        return;
    if (elapsed >= fDelay + fDuration) {
        DeclareDead();
        return;
    }
    double const target = fShow ? 1.0 : 0.0;
    // Linear from fStart to the target once the delay is over: hiding with delay 0.5 and duration
    // 0.25 gives 1 - 0.1 / 0.25 = 0.6 at 0.6 s.
    double const opacity = std::clamp(fStart + (elapsed - fDelay) * (target - fStart) / fDuration, 0.0, 1.0);
    NotifyAnimated(LMessage(GetMessageCode(), opacity));
}

void LScaleShowHide::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode(), fShow ? 1.0 : 0.0)); }
