/*
 * Turns schedule times into messages for the host. A step works from the time since the start or
 * since the previous step, updates its own state and then notifies the host or declares itself
 * dead. The end handlers send one closing message, so a step that finds its animation finished
 * sends none of its own. Constructors declare an animation dead when there is nothing to run.
 */
#include "widgets/animations/LAnimationSkate.h"

#include "foundation/system/AKRandom.h"

#include <algorithm>
#include <cmath>

namespace {

double Elapsed(LScheduleEvent const& event) { return event.time - event.startTime; }
double Step(LScheduleEvent const& event) { return event.time - event.previousTime; }
double Length2(AGPoint const& p) { return p.x * p.x + p.y * p.y; }

// Auto-scroll: the first step, the pause, then half speed until full speed.
constexpr double kAutoScrollFirstStep = 0.02;
constexpr double kAutoScrollPause = 0.2;
constexpr double kAutoScrollFullSpeedAfter = 1.0;

// Skate: 80 units per second to start, 40 to go on; the speed keeps 4.5 %
// of itself per second.
constexpr double kSkateStartSpeed2 = 6400.0;
constexpr double kSkateStopSpeed2 = 1600.0;
constexpr double kSkateDecayPerSecond = 0.045;

// The random head start of a deleted slate's fade.
constexpr double kDestroyMaxHeadStart = 0.2;

}  // namespace

// --- Auto-scroll ---

LAnimationAutoScroll::LAnimationAutoScroll(LAnimated* host, int direction)
    : LAnimation(host, kLAnimationAutoScrollID, kLAnimationAutoScrollMessage), fDirection(direction < 0 ? -1.0 : 1.0)
{}

// The first tick is tested before the pause, otherwise its small step would be swallowed. Messages
// carry only the time of their own step, so the pause is not caught up later: a step of 0.1 s
// sends 0.05 at half speed and 0.1 at full speed.
void LAnimationAutoScroll::DoScheduleSelf(LScheduleEvent const& event)
{
    double const e = Elapsed(event);
    // A stall of 3 s scrolls like a step of 1 s, and a clock running backwards scrolls by nothing.
    double const dt = std::clamp(Step(event), 0.0, 1.0);
    if (event.ticks == 1)
        NotifyAnimated(LMessage(GetMessageCode(), kAutoScrollFirstStep * fDirection));
    else if (e < kAutoScrollPause)
        return;
    else if (e < kAutoScrollFullSpeedAfter)
        NotifyAnimated(LMessage(GetMessageCode(), dt * 0.5 * fDirection));
    else
        NotifyAnimated(LMessage(GetMessageCode(), dt * fDirection));
}

void LAnimationAutoScroll::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode(), 0.0)); }

// --- Skate ---

LAnimationSkate::LAnimationSkate(LAnimated* host, AGPoint const& speed, AGAffineTransform const& transform,
                                 AGPoint const& start, AGRect const& bounds)
    : LAnimation(host, kLAnimationSkateID, kLAnimationSkateMessage), fInitialSpeed(speed), fStartPosition(start),
      fTransform(transform), fBounds(bounds), fSpeed(speed), fPosition(start)
{
    if (!CanStart(speed)) {
        fInitialSpeed = fSpeed = kAGNullPoint;
        DeclareDead();
        return;
    }
    // Only the linear part applies, because a speed is a difference of points and a translation
    // must not change it.
    fInitialTransformedSpeed =
        AGPoint{transform.a * speed.x + transform.c * speed.y, transform.b * speed.x + transform.d * speed.y};
    fTransformedSpeed = fInitialTransformedSpeed;
}

bool LAnimationSkate::CanStart(AGPoint const& speed) { return Length2(speed) >= kSkateStartSpeed2; }

void LAnimationSkate::DoScheduleSelf(LScheduleEvent const& event)
{
    // Computed from the initial speed and not from the last one, so the frame rate does not alter
    // the decay. A start at exactly 80 drops below 40 after about 0.22 s.
    double const f = std::pow(kSkateDecayPerSecond, Elapsed(event));
    fSpeed = AGPoint{fInitialSpeed.x * f, fInitialSpeed.y * f};
    fTransformedSpeed = AGPoint{fInitialTransformedSpeed.x * f, fInitialTransformedSpeed.y * f};
    // Tests the untransformed speed, so the scale of the transform does not change how long the
    // glide lasts.
    if (Length2(fSpeed) < kSkateStopSpeed2) {
        fSpeed = fTransformedSpeed = fDisplacement = kAGNullPoint;
        DeclareDead();
        return;
    }
    double const dt = Step(event);
    fDisplacement = AGPoint{dt * fTransformedSpeed.x, dt * fTransformedSpeed.y};
    fPosition = AGPoint{fPosition.x + fDisplacement.x, fPosition.y + fDisplacement.y};
    NotifyAnimated(LMessage(GetMessageCode(), fDisplacement));
}

void LAnimationSkate::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode(), kAGNullPoint)); }

// --- Show and hide ---

LAnimationShowHide::LAnimationShowHide(LAnimated* host, bool show, double delay, double duration)
    : LAnimationShowHide(host, show, show ? 0.0 : 1.0, delay, duration)
{}

LAnimationShowHide::LAnimationShowHide(LAnimated* host, bool show, double from, double delay, double duration)
    : LAnimation(host, kLAnimationShowHideID, show ? kLAnimationShowMessage : kLAnimationHideMessage), fShow(show),
      fStartOpacity(from), fOpacity(from), fDelay(std::max(0.0, delay)), fDuration(std::max(0.0, duration))
{
    if (!(fDuration > 0.0))
        DeclareDead();
}

void LAnimationShowHide::DoScheduleSelf(LScheduleEvent const& event)
{
    // With a delay of 0.1, a duration of 0.4 and a show from 0, the step at 0.2 s sends 0.25.
    double const e = Elapsed(event);
    if (e < fDelay)
        return;
    if (e >= fDelay + fDuration) {
        DeclareDead();
        return;
    }
    double const target = fShow ? 1.0 : 0.0;
    fOpacity = std::clamp(fStartOpacity + (e - fDelay) * (target - fStartOpacity) / fDuration, 0.0, 1.0);
    NotifyAnimated(LMessage(GetMessageCode(), fOpacity));
}

void LAnimationShowHide::DoScheduleEndSelf()
{
    // Set outright, so a fade that ends early still reports its final state and not the opacity it
    // had reached.
    fOpacity = fShow ? 1.0 : 0.0;
    NotifyAnimated(LMessage(GetMessageCode(), fOpacity));
}

// --- Deleted slates ---

LAnimationDestroySlates::LAnimationDestroySlates(LAnimated* host, double duration, ATArray<LGeoPlace> const& places)
    : LAnimation(host, kLAnimationDestroySlatesID, kLAnimationDestroySlatesMessage), fDuration(std::max(0.0, duration))
{
    // The steps divide by fDuration, so a zero must stop here.
    if (!(fDuration > 0.0) || places.IsEmpty()) {
        DeclareDead();
        return;
    }
    AddGeoPlaces(places);
}

// Both arrays grow together: index j means the same place in each. Places may also join while the
// animation runs.
void LAnimationDestroySlates::AddGeoPlaces(ATArray<LGeoPlace> const& places)
{
    for (LGeoPlace const& place : places) {
        fPlaces.Push(place);
        fProgress.Push(akrand::_lowRandom(kDestroyMaxHeadStart * 0.5, 0.0, kDestroyMaxHeadStart, 1.0));
    }
}

void LAnimationDestroySlates::DoScheduleSelf(LScheduleEvent const& event)
{
    // Progress grows by steps, not by total elapsed time, so places that join late get their own
    // fade. With a duration of 0.2 and steps of 0.05, a place starting at 0.1 goes through 0.35,
    // 0.6 and 0.85 to 1.
    double const growth = Step(event) / fDuration;
    bool fading = false;
    for (double& p : fProgress) {
        if (p < 1.0) {
            // Set before the growth, so the step that completes the last place still notifies the
            // host; the following one declares the animation dead.
            fading = true;
            p = std::clamp(p + growth, 0.0, 1.0);
        }
    }
    if (fading)
        NotifyAnimated(LMessage(GetMessageCode()));
    else
        DeclareDead();
}

void LAnimationDestroySlates::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode())); }
