/*
 * Builds the record of a touch that a panel receives and answers gesture questions from it. A
 * start takes the panel's transforms and resets the history; later deliveries shift the current
 * positions into the previous ones, convert the new point with the stored transforms and derive
 * speed and fine position. The questions about taps, skating, swipes and ramps only read those
 * fields, so they hold for the latest delivery and need the deliveries to have been set up in
 * order.
 */
#include "widgets/events/LTouchEvent.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/panels/LPanel.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Speeds are measured only over steps this short.
constexpr double kSpeedMaxStep = 0.08;

AGPoint Sub(AGPoint a, AGPoint b) { return AGPoint{a.x - b.x, a.y - b.y}; }

}  // namespace

void LTouchTakeTransforms(LPanel const* panel, AGAffineTransform* windowToParent, AGAffineTransform* windowToLocal)
{
    if (panel == nullptr) {
        *windowToParent = *windowToLocal = kAGAffineTransformIdentity;
        return;
    }
    *windowToLocal = panel->GetInverseWindowTransform();
    LPanel const* parent = panel->GetParent();
    *windowToParent = parent != nullptr ? parent->GetInverseWindowTransform() : panel->GetInverseWindowTransform();
}

void LTouchEvent::Clear()
{
    state = 0;
    clicks = dragCount = 0;
    modifiers = 0;
    windowDown = windowPrevious = windowPosition = windowSpeed = kAGNullPoint;
    parentDown = parentPrevious = parentPosition = parentSpeed = kAGNullPoint;
    localDown = localPrevious = localPosition = localSpeed = kAGNullPoint;
    fineMode = false;
    fineReference = finePrevious = finePosition = kAGNullPoint;
    downTime = previousTime = time = 0.0;
    windowToParent = windowToLocal = kAGAffineTransformIdentity;
}

void LTouchEvent::SetupForPanel(LPanel const* panel, LTouchState newState, unsigned int newClicks, LKeyModifier mods,
                                AGPoint p, double t, bool passed)
{
    // The transforms are taken only when a touch starts on a panel. Drags reuse them, so a panel
    // that moves under the touch does not shift the local coordinates it is being measured in.
    bool const starts = newState == kLTouchDown || newState == kLTouchRepeatedClick;
    if (starts)
        LTouchTakeTransforms(panel, &windowToParent, &windowToLocal);
    AGPoint const pp = AGAffineTransformApply(windowToParent, p);
    AGPoint const lp = AGAffineTransformApply(windowToLocal, p);

    if (starts && !passed) {
        state = newState;
        clicks = newClicks;
        dragCount = 0;
        modifiers = mods;
        windowDown = windowPrevious = windowPosition = p;
        parentDown = parentPrevious = parentPosition = pp;
        localDown = localPrevious = localPosition = lp;
        windowSpeed = parentSpeed = localSpeed = kAGNullPoint;
        fineMode = (mods & kLModifierCommand) != 0;
        fineReference = finePrevious = finePosition = lp;
        downTime = previousTime = time = t;
        return;
    }
    // A hand-over keeps windowDown, downTime, dragCount and fineMode, so the gesture still counts
    // from the original press. The positions converted here become the previous ones below.
    if (starts && passed) {
        // The touch so far, in the new panel's coordinates.
        parentDown = AGAffineTransformApply(windowToParent, windowDown);
        parentPosition = AGAffineTransformApply(windowToParent, windowPosition);
        localDown = AGAffineTransformApply(windowToLocal, windowDown);
        localPosition = AGAffineTransformApply(windowToLocal, windowPosition);
        fineReference = localDown;
        finePosition = localPosition;
    }

    state = newState;
    clicks = newClicks;
    modifiers = mods;
    windowPrevious = windowPosition;
    windowPosition = p;
    parentPrevious = parentPosition;
    parentPosition = pp;
    localPrevious = localPosition;
    localPosition = lp;
    finePrevious = finePosition;
    finePosition = lp;
    previousTime = time;
    time = t;
    if (newState == kLTouchDrag)
        ++dragCount;

    // Fine mode begins at the position before this event, so the value does not jump when the key
    // goes down. Releasing the key does not leave the mode; only a fresh start or Clear resets it.
    if (!fineMode && (mods & kLModifierCommand) != 0) {
        fineMode = true;
        fineReference = localPrevious;
    }
    if (fineMode) {
        // With the reference at 100 and the pointer at 150, the fine position is 100 + 50 / 500 =
        // 100.1.
        finePosition = AGPoint{fineReference.x + (lp.x - fineReference.x) / kLTouchFineRatio,
                               fineReference.y + (lp.y - fineReference.y) / kLTouchFineRatio};
    }

    // A zero step would divide by zero, and a step above 0.08 s means the pointer rested, so
    // neither gives a speed.
    double const dt = t - previousTime;
    bool const measured = dt > 0.0 && dt <= kSpeedMaxStep;
    if (newState == kLTouchDrag && measured) {
        AGPoint v = Sub(p, windowPrevious);
        v = AGPoint{v.x / dt, v.y / dt};
        // The cap shortens the vector and keeps its direction: 100 points in 0.005 s is 20000 per
        // second, scaled to 12000.
        double const length = std::hypot(v.x, v.y);
        if (length > kLTouchMaxSpeed)
            v = AGPoint{v.x * kLTouchMaxSpeed / length, v.y * kLTouchMaxSpeed / length};
        windowSpeed = v;
        parentSpeed = AGAffineTransformApplyToVector(windowToParent, v);
        localSpeed = AGAffineTransformApplyToVector(windowToLocal, v);
    } else if ((newState == kLTouchUp || newState == kLTouchAbort) && measured) {
        // The release keeps the speed of the last drag.
    } else {
        // A drag after a pause, a late release, a hold or a hand-over clears the speed, so a touch
        // that rested before its release does not skate.
        windowSpeed = parentSpeed = localSpeed = kAGNullPoint;
    }
}

bool LTouchEvent::HasJustTapped() const
{
    return state == kLTouchUp && dragCount <= 2 && time - downTime < 0.8 &&
           std::fabs(windowPosition.x - windowDown.x) < 12.0 && std::fabs(windowPosition.y - windowDown.y) < 12.0;
}

bool LTouchEvent::IsSomeMotion() const { return state == kLTouchDrag && dragCount > 2; }

namespace {

bool Skates(LTouchEvent const& e, AGPoint const& v, AGPoint* speed)
{
    // The comparison is on squares, 6400 being 80 times 80, which avoids a root. The speed comes
    // from the last drag, as a release measures none itself.
    bool const skates = e.state == kLTouchUp && e.dragCount >= 3 && v.x * v.x + v.y * v.y >= 6400.0;
    if (speed != nullptr)
        *speed = skates ? v : kAGNullPoint;
    return skates;
}

}  // namespace

bool LTouchEvent::IsMotionToSkateOnLocal(AGPoint* speed) const { return Skates(*this, localSpeed, speed); }

bool LTouchEvent::IsMotionToSkateOnParent(AGPoint* speed) const { return Skates(*this, parentSpeed, speed); }

bool LTouchEvent::IsMotionStraight(int direction, bool horizontal) const
{
    if (time - downTime > 1.0)
        return false;
    auto along = [horizontal](AGPoint p) { return horizontal ? p.x : p.y; };
    auto across = [horizontal](AGPoint p) { return horizontal ? p.y : p.x; };
    // Distances here are in local units, so the panel's zoom affects how far a swipe must go. The
    // path may drift by a quarter of its length, at most 80: 200 along allows 50 across.
    double const moved = std::fabs(along(localPosition) - along(localDown));
    double const drift = std::fabs(across(localPosition) - across(localDown));
    if (drift > 80.0 || drift > 0.25 * moved)
        return false;
    // The last step must be straight too, which rejects a swipe that hooks at its end. A release
    // without movement has a zero step and passes.
    AGPoint const step = Sub(localPosition, localPrevious);
    if (std::fabs(across(step)) > 0.25 * std::fabs(along(step)))
        return false;
    double const v = along(localSpeed);
    if (direction < 0)
        return v < -800.0;
    if (direction > 0)
        return v > 800.0;
    return std::fabs(v) > 800.0;
}

bool LTouchEvent::IsMotionHorizontal(int direction) const { return IsMotionStraight(direction, true); }

bool LTouchEvent::IsMotionVertical(int direction) const { return IsMotionStraight(direction, false); }

double LTouchEvent::ComputeRampLinear(bool horizontal) const
{
    AGAffineTransform const& t = windowToLocal;
    // This is the mean scale from window to local: for a uniform zoom it is exactly that scale,
    // whatever the rotation. Dividing by it turns local distances back into window points.
    double const s = std::sqrt((t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) * 0.5);
    if (s == 0.0)
        return 0.0;
    double const deadZone = 10.0 * s;
    double const fine = horizontal ? finePosition.x : finePosition.y;
    double const down = horizontal ? localDown.x : localDown.y;
    double const reference = horizontal ? fineReference.x : fineReference.y;
    // If fine mode began inside the dead zone, the ramp counts from the reference without a dead
    // zone, since tiny fine movements would otherwise never leave it.
    if (fineMode && std::fabs(reference - down) <= deadZone)
        return (fine - reference) / s;
    // The dead zone is subtracted rather than skipped, so the ramp starts from 0. At s = 0.5, 15
    // local units lose 5 and give 10 / 0.5 = 20 window points.
    double h = fine - down;
    if (h > deadZone)
        h -= deadZone;
    else if (h < -deadZone)
        h += deadZone;
    else
        h = 0.0;
    return h / s;
}

double LTouchEvent::ComputeRampLinearHorizontal() const { return ComputeRampLinear(true); }

double LTouchEvent::ComputeRampLinearVertical() const { return ComputeRampLinear(false); }

double LTouchEvent::ComputeRampLogVertical() const
{
    // The two branches meet at 1 for v = 0. A ramp of -100 gives 2, 20 gives 0.5, and -9900 or
    // 1980 reach the limits 100 and 0.01.
    double const v = ComputeRampLinearVertical();
    double const factor = v <= 0.0 ? 1.0 - v / 100.0 : 20.0 / (20.0 + v);
    return std::clamp(factor, 0.01, 100.0);
}
