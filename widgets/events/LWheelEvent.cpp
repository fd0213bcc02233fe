/*
 * Fills the record of one wheel delivery and reads its delta in the forms that scrolling uses. A
 * begin fixes the transforms and restarts count and times; continues and the end reuse them, so a
 * begin must come first.
 */
#include "widgets/events/LWheelEvent.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/events/LTouchEvent.h"

#include <cmath>

void LWheelEvent::Clear()
{
    state = 0;
    stepCount = 0;
    modifiers = 0;
    windowPosition = parentPosition = localPosition = delta = kAGNullPoint;
    smooth = false;
    beginTime = previousTime = time = 0.0;
    windowToParent = windowToLocal = kAGAffineTransformIdentity;
}

void LWheelEvent::SetupForPanel(LPanel const* panel, LWheelState newState, AGPoint newDelta, bool newSmooth,
                                LKeyModifier mods, AGPoint p, double t)
{
    if (newState == kLWheelBegin) {
        LTouchTakeTransforms(panel, &windowToParent, &windowToLocal);
        stepCount = 0;
        beginTime = previousTime = time = t;
    } else {
        previousTime = time;
        time = t;
        // Only continues count: the begin leaves stepCount at 0 and the end does not raise it.
        if (newState == kLWheelContinue)
            ++stepCount;
    }
    state = newState;
    modifiers = mods;
    windowPosition = p;
    parentPosition = AGAffineTransformApply(windowToParent, p);
    localPosition = AGAffineTransformApply(windowToLocal, p);
    delta = newDelta;
    smooth = newSmooth;
}

double LWheelEvent::WheelDeltaBest() const { return std::fabs(delta.y) > std::fabs(delta.x) ? delta.y : delta.x; }

double LWheelEvent::WheelDeltaBestXForScrollIntoArea() const
{
    // The sign of x depends on the device, that of y does not: a delta of (3, 1) gives 3 when
    // smooth and -3 for a notch, while (1, 3) gives -3 for both.
    double const x = smooth ? delta.x : -delta.x;
    return std::fabs(delta.y) > std::fabs(x) ? -delta.y : x;
}

AGPoint LWheelEvent::WheelDeltaForScrollIntoArea() const { return AGPoint{smooth ? -delta.x : delta.x, -delta.y}; }
