#pragma once

// Animations whose value follows a function of time: an eased timed
// function, a size and a placement (at a constant speed or over a
// duration). Each reports every step to its host with its message code and
// sends the same code once more when it is terminated. Their identifier and
// message code come from their creator.

#include "foundation/geometry/AGRect.h"
#include "widgets/geometry/LGeoPlace.h"
#include "widgets/schedule/LAnimated.h"
#include "widgets/schedule/LTimedFunc.h"

// The duration of the constant-speed forms: they run until killed.
constexpr double kLAnimationEndless = 1e6;

// Steps send (code, value) while the function runs; the step that finds it
// finished declares the animation dead without a message.
class LAnimationTimedFunc : public LAnimation
{
public:
    LAnimationTimedFunc(LAnimated* host, LAnimID id, unsigned int messageCode, LTimedFunc const& func);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

    LTimedFunc const& GetTimedFunc() const { return fFunc; }
    double GetValue() const { return fFunc.value; }

private:
    LTimedFunc fFunc;
};

// Steps send the code without payload; the host reads GetCurrentSize().
class LAnimationResize : public LAnimation
{
public:
    // Constant speed (per second), until killed.
    LAnimationResize(LAnimated* host, LAnimID id, unsigned int messageCode, AGSize const& size, AGSize const& speed);
    // From one size to another; dead at birth for a duration of 0 or less.
    LAnimationResize(LAnimated* host, LAnimID id, unsigned int messageCode, AGSize const& from, AGSize const& to,
                     double duration);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

    AGSize const& GetCurrentSize() const { return fCurrent; }
    AGSize const& GetTargetSize() const { return fTarget; }
    double GetProgress() const { return fProgress; }

private:
    AGSize fCurrent;
    AGSize fStart;
    AGSize fTarget;
    AGSize fSpeed;
    double fProgress = 0.0;
    double fDuration;
    bool fTimed;
};

// Steps send the code without payload; the host reads GetCurrentPlace().
// Rotations turn the short way; the zoom changes geometrically (an even
// look) unless it is linear.
class LAnimationGeoPlace : public LAnimation
{
public:
    // Constant speeds, until killed: the origin and anchor of speeds are
    // per second, its rotation in radians per second, its zoom a factor per
    // second (a change per second when linear).
    LAnimationGeoPlace(LAnimated* host, LAnimID id, unsigned int messageCode, LGeoPlace const& from,
                       LGeoPlace const& speeds, bool linearZoom);
    // From one place to another; eased with a sine in and out; dead at birth
    // for a duration of 0 or less.
    LAnimationGeoPlace(LAnimated* host, LAnimID id, unsigned int messageCode, LGeoPlace const& from,
                       LGeoPlace const& to, double duration, bool linearZoom, bool eased);

    void DoScheduleSelf(LScheduleEvent const& event) override;
    void DoScheduleEndSelf() override;

    LGeoPlace const& GetCurrentPlace() const { return fCurrent; }
    LGeoPlace const& GetStartPlace() const { return fStart; }
    LGeoPlace const& GetTargetPlace() const { return fTarget; }
    double GetProgress() const { return fProgress; }

private:
    LGeoPlace fCurrent;
    LGeoPlace fStart;
    LGeoPlace fTarget;
    AGPoint fOriginSpeed = kAGNullPoint;
    double fZoomRate = 0.0;
    double fRotationSpeed = 0.0;
    AGPoint fAnchorSpeed = kAGNullPoint;
    double fProgress = 0.0;
    double fDuration;
    bool fTimed;
    bool fLinearZoom;
    bool fEased;
};
