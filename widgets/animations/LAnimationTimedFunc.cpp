/*
 * Computes a value, a size or a placement from the schedule time and tells the host with a
 * message. Sizes and placements are worked out from the start state and the time since the start,
 * so rounding does not build up from step to step. The timed forms derive their speeds once in the
 * constructor and then share the step code with the constant-speed forms. There the state is
 * updated first, the host notified next, and death declared last.
 */
#include "widgets/animations/LAnimationTimedFunc.h"

#include <algorithm>
#include <cmath>

namespace {

double Elapsed(LScheduleEvent const& event) { return event.time - event.startTime; }

}  // namespace

// --- Timed function ---

LAnimationTimedFunc::LAnimationTimedFunc(LAnimated* host, LAnimID id, unsigned int messageCode, LTimedFunc const& func)
    : LAnimation(host, id, messageCode), fFunc(func)
{}

void LAnimationTimedFunc::DoScheduleSelf(LScheduleEvent const& event)
{
    // The function gets the schedule's own time, not the time since the start. The end message
    // later repeats the value left by the last call.
    fFunc.SetCurrentTime(event.time);
    if (fFunc.finished)
        DeclareDead();
    else if (fFunc.started)
        NotifyAnimated(LMessage(GetMessageCode(), fFunc.value));
}

void LAnimationTimedFunc::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode(), fFunc.value)); }

// --- Resize ---

LAnimationResize::LAnimationResize(LAnimated* host, LAnimID id, unsigned int messageCode, AGSize const& size,
                                   AGSize const& speed)
    : LAnimation(host, id, messageCode), fCurrent(size), fStart(size), fTarget(size), fSpeed(speed),
      fDuration(kLAnimationEndless), fTimed(false)
{}

LAnimationResize::LAnimationResize(LAnimated* host, LAnimID id, unsigned int messageCode, AGSize const& from,
                                   AGSize const& to, double duration)
    : LAnimation(host, id, messageCode), fCurrent(from), fStart(from), fTarget(to), fSpeed(kAGNullSize),
      fDuration(duration), fTimed(true)
{
    // Written as a negation so that a NaN duration is turned away too, before the divisions below.
    if (!(duration > 0.0)) {
        DeclareDead();
        return;
    }
    fSpeed = AGSize{(to.width - from.width) / duration, (to.height - from.height) / duration};
}

void LAnimationResize::DoScheduleSelf(LScheduleEvent const& event)
{
    // The cap makes a late step land on the target instead of beyond it. From width 100 to 200 in
    // 0.5 s the speed is 200, so 0.1 s gives width 120 and progress 0.2.
    double const t = std::min(Elapsed(event), fDuration);
    fCurrent = AGSize{fStart.width + t * fSpeed.width, fStart.height + t * fSpeed.height};
    if (fTimed)
        fProgress = t / fDuration;
    else
        fTarget = fCurrent;
    NotifyAnimated(LMessage(GetMessageCode()));
    if (t >= fDuration)
        DeclareDead();
}

void LAnimationResize::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode())); }

// --- Placement ---

LAnimationGeoPlace::LAnimationGeoPlace(LAnimated* host, LAnimID id, unsigned int messageCode, LGeoPlace const& from,
                                       LGeoPlace const& speeds, bool linearZoom)
    : LAnimation(host, id, messageCode), fCurrent(from), fStart(from), fTarget(from), fOriginSpeed(speeds.origin),
      fZoomRate(speeds.zoom), fRotationSpeed(speeds.rotation), fAnchorSpeed(speeds.anchor),
      fDuration(kLAnimationEndless), fTimed(false), fLinearZoom(linearZoom), fEased(false)
{}

LAnimationGeoPlace::LAnimationGeoPlace(LAnimated* host, LAnimID id, unsigned int messageCode, LGeoPlace const& from,
                                       LGeoPlace const& to, double duration, bool linearZoom, bool eased)
    : LAnimation(host, id, messageCode), fCurrent(from), fStart(from), fTarget(to), fDuration(duration), fTimed(true),
      fLinearZoom(linearZoom), fEased(eased)
{
    if (!(duration > 0.0)) {
        DeclareDead();
        return;
    }
    // The short way round.
    double const turn = fTarget.rotation - fStart.rotation;
    // From 0 to 1.5 pi the target becomes -0.5 pi; from 1.5 pi to 0 the start becomes -0.5 pi. A
    // single turn is taken off, which is enough while the two rotations are at most 3 pi apart.
    // The shifted angles are also what the start and target getters return.
    if (turn > M_PI)
        fTarget.rotation -= 2.0 * M_PI;
    else if (turn < -M_PI)
        fStart.rotation -= 2.0 * M_PI;
    double const r = 1.0 / duration;
    fOriginSpeed = AGPoint{(fTarget.origin.x - fStart.origin.x) * r, (fTarget.origin.y - fStart.origin.y) * r};
    fRotationSpeed = (fTarget.rotation - fStart.rotation) * r;
    fAnchorSpeed = AGPoint{(fTarget.anchor.x - fStart.anchor.x) * r, (fTarget.anchor.y - fStart.anchor.y) * r};
    // A geometric zoom needs two positive zooms; otherwise it changes linearly
    // rather than through infinities.
    if (!(fStart.zoom > 0.0 && fTarget.zoom > 0.0))
        fLinearZoom = true;
    // Must follow the fallback above, which may switch to linear. From zoom 1 to 4 in 2 s the
    // factor is 2 per second, so the zoom at 1 s is 2, where a linear change would give 2.5.
    fZoomRate = fLinearZoom ? (fTarget.zoom - fStart.zoom) * r : std::pow(fTarget.zoom / fStart.zoom, r);
}

void LAnimationGeoPlace::DoScheduleSelf(LScheduleEvent const& event)
{
    double const e = std::min(Elapsed(event), fDuration);
    // Easing bends the time and leaves the speeds alone, so all parts of the placement stay in
    // step. A quarter of the duration gives about 15 % of the way, half gives half.
    double const t = fEased ? (std::sin((e / fDuration - 0.5) * M_PI) + 1.0) * 0.5 * fDuration : e;
    fCurrent.origin = AGPoint{fStart.origin.x + t * fOriginSpeed.x, fStart.origin.y + t * fOriginSpeed.y};
    fCurrent.zoom = fLinearZoom ? fStart.zoom + fZoomRate * t : fStart.zoom * std::pow(fZoomRate, t);
    fCurrent.rotation = fStart.rotation + t * fRotationSpeed;
    fCurrent.anchor = AGPoint{fStart.anchor.x + t * fAnchorSpeed.x, fStart.anchor.y + t * fAnchorSpeed.y};
    if (fTimed)
        fProgress = t / fDuration;
    else
        fTarget = fCurrent;
    NotifyAnimated(LMessage(GetMessageCode()));
    // Tests e, which the cap sets to exactly fDuration, and not t, which has been through the
    // sine.
    if (e >= fDuration)
        DeclareDead();
}

void LAnimationGeoPlace::DoScheduleEndSelf() { NotifyAnimated(LMessage(GetMessageCode())); }
