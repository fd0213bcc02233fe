/*
 * Computes a value from the time: the elapsed share of the duration is eased, multiplied by the
 * change and added to the start value. A function that runs once finishes on its end value, while
 * a repeating one moves its start time on by one duration per cycle.
 */
#include "widgets/schedule/LTimedFunc.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpeedFormDuration = 1.0e6;

// Maps 0..1 onto 0..1. For u = 0.25, ease in-out gives about 0.15, ease in 0.08 and ease out 0.38.
double Ease(unsigned int flags, double u)
{
    if ((flags & kLTimedFuncEaseInOut) != 0)
        return (std::sin((u - 0.5) * kPi) + 1.0) * 0.5;
    if ((flags & kLTimedFuncEaseIn) != 0)
        return 1.0 - std::sin((1.0 - u) * kPi / 2.0);
    if ((flags & kLTimedFuncEaseOut) != 0)
        return std::sin(u * kPi / 2.0);
    return u;
}

}  // namespace

LTimedFunc const kLTimedFuncStandardInfinite(kLTimedFuncConstantSpeed, 0.0, 1.0, true);
LTimedFunc const kLTimedFuncStandardHilite(kLTimedFuncRepeat | kLTimedFuncEaseIn, 1.0, 0.0, 1.4, true);

LTimedFunc::LTimedFunc(unsigned int flags) : flags(flags) {}

LTimedFunc::LTimedFunc(unsigned int flags, double start, double end, double duration, bool autoStart) : flags(flags)
{
    ReinitValues(start, end, duration, autoStart);
}

// The flags argument is ignored. The change is speed times the duration, so linear progress yields
// exactly speed per second.
LTimedFunc::LTimedFunc(unsigned int, double start, double speed, bool autoStart) : flags(kLTimedFuncConstantSpeed)
{
    ReinitValues(start, start + speed * kSpeedFormDuration, kSpeedFormDuration, autoStart);
}

bool LTimedFunc::ReinitValues(double start, double end, double newDuration, bool newAutoStart)
{
    cycles = 0;
    autoStart = newAutoStart;
    startTime = 0.0;
    duration = newDuration;
    startValue = start;
    change = end - start;
    value = 0.0;
    started = finished = newDuration <= 0.0;
    return newDuration > 0.0;
}

void LTimedFunc::ReinitFunc(unsigned int newFlags)
{
    flags = newFlags;
    Clear();
}

void LTimedFunc::Clear()
{
    unsigned int const kept = flags;
    *this = LTimedFunc();
    flags = kept;
}

void LTimedFunc::SetStartTime(double t)
{
    if (finished || started)
        return;
    startTime = t;
    value = startValue;
    started = true;
}

void LTimedFunc::SetCurrentTime(double t)
{
    if (finished)
        return;
    if (!started) {
        if (!autoStart)
            return;
        startTime = t;
        value = startValue;
        started = true;
    }
    double u = (t - startTime) / duration;
    if (u >= 0.0 && u <= 1.0) {
        // Mirrored before easing: 0.25 into an odd cycle reads the curve at 0.75.
        if ((flags & kLTimedFuncPingPong) != 0 && (cycles & 1) != 0)
            u = 1.0 - u;
        value = startValue + Ease(flags, u) * change;
    } else if ((flags & (kLTimedFuncRepeat | kLTimedFuncPingPong)) != 0) {
        // One cycle is passed per call, and that call yields the start value: with duration 1.4
        // started at 0, a call at 1.5 moves startTime to 1.4.
        startTime += duration;
        value = startValue;
        ++cycles;
    } else {
        value = startValue + change;
        cycles = 1;
        finished = true;
    }
}
