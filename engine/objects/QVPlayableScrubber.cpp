/*
 * Turns target times into a speed or a jump for each block, in two ways. The setter leaves its
 * targets in atomics, the block call eases towards them by a factor scaled to the block length,
 * and both classes end in the same decision: a playable speed is handed back with stop clear,
 * otherwise the last target time with stop set. The first class eases the position; the second
 * eases a speed measured from the distance between targets and the clock time between them.
 */
#include "engine/objects/QVPlayableScrubber.h"

#include "foundation/system/AKSys.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"

#include <cmath>

namespace {

// Whether a speed is played: fast enough to be heard, slow enough not to be
// a violent jump.
bool IsPlayableSpeed(double speed)
{
    double const magnitude = std::fabs(speed);
    // The sign is dropped, so backward motion is judged like forward. A speed of exactly the
    // maximum still plays.
    return magnitude > kQVEngineSpeedEpsilon && magnitude <= kQVEngineScratchSpeedMax;
}

}  // namespace

QVPlayableScrubber* QVPlayableScrubber::NewScrubber(bool scratchAllowed, double time)
{
    QVPrefs const& prefs = QVPrefs::sShared;
    unsigned int const mode = prefs.GetPlayerScratchAlgoMode();
    if (scratchAllowed && mode == 2)
        return new QVPlayableScrubber2(prefs.GetPlayerScratchSmoothness(), prefs.GetPlayerScratchAutoStopDelay(), time);
    return new QVPlayableScrubber1(scratchAllowed && mode == 1, prefs.GetPlayerScratchSmoothness(), time);
}

double QVPlayableScrubber::RampFactor(double perReferenceBlock, double dt)
{
    // The exponent is the block length counted in reference blocks, which makes the decay
    // independent of the block size: with 0.9 per reference block, a block twice as long gives
    // 0.81, the same as two reference blocks in turn.
    return std::pow(perReferenceBlock, kQVEngineRTTimeBase * dt);
}

// --- Time smoothing ---

QVPlayableScrubber1::QVPlayableScrubber1(bool follow, double smoothness, double time)
    : QVPlayableScrubber(follow), mSmoothness(smoothness), mCurrentTime(time), mTargetTime(time)
{}

bool QVPlayableScrubber1::SetCurrentTargetTime(double target, double current, double* speed)
{
    // The playable's own time replaces the eased one, so the next block eases from where the
    // playable really is.
    mCurrentTime.Set(current);
    mTargetTime.Set(target);
    *speed = mSpeed.Get();
    return current != target;
}

bool QVPlayableScrubber1::ComputeCurrentRTScrub(double dt, double* time, double* speed, bool* stop)
{
    double const current = mCurrentTime.Get();
    double const target = mTargetTime.Get();
    double newSpeed = 0.0;
    bool changed = false;
    bool snapped = false;
    if (current == target) {
        // Already there.
    } else if (std::fabs(target - current) <= kQVEngineScratchStopDur) {
        // The easing only ever covers a fraction of the remaining distance, so a close target is
        // taken in one step; newSpeed stays 0 and the block ends in the stop branch.
        mCurrentTime.Set(target);
        changed = true;
        snapped = true;
    } else {
        // With smoothness 0.5 the factor is 0.885 per reference block: from 10 towards 11, one
        // such block leads to 10.115, and the speed is 0.115 divided by dt. A higher smoothness
        // keeps more of the distance and follows more slowly.
        double const next = (current - target) * RampFactor(0.85 + 0.07 * mSmoothness, dt) + target;
        newSpeed = dt > 0.0 ? (next - current) / dt : 0.0;
        mCurrentTime.Set(next);
        changed = true;
    }
    mSpeed.Set(newSpeed);
    if (!snapped && IsFollow() && IsPlayableSpeed(newSpeed)) {
        *speed = newSpeed;
        *stop = false;
        return changed;
    }
    *time = target;
    *speed = newSpeed;
    *stop = true;
    return changed;
}

// --- Speed smoothing ---

double QVPlayableScrubber2::ApplicationClock() { return AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6; }

QVPlayableScrubber2::QVPlayableScrubber2(double smoothness, double autoStopDelay, double time, Clock clock)
    : QVPlayableScrubber(true), mSmoothness(smoothness), mAutoStopDelay(autoStopDelay), mLastTargetTime(time),
      mClock(clock != nullptr ? clock : &ApplicationClock)
{}

bool QVPlayableScrubber2::SetCurrentTargetTime(double target, double, double* speed)
{
    double const now = mClock();
    double const lastClock = mLastTargetClock.Get();
    double targetSpeed = mTargetSpeed.Get();
    double currentSpeed = mCurrentSpeed.Get();
    // One target gives no speed, so the first call only records its time and clock for the next
    // one to measure from.
    if (lastClock != 0.0) {
        // Two targets at the same clock reading would divide by zero; the earlier target speed
        // then stays. Otherwise a move from 5.0 to 5.2 within 0.1 s gives a speed of 2.
        if (now > lastClock) {
            targetSpeed = (target - mLastTargetTime.Get()) / (now - lastClock);
            mTargetSpeed.Set(targetSpeed);
        }
        // Start and reversal are immediate.
        double const sign = currentSpeed < 0.0 ? -1.0 : 1.0;
        double const targetSign = targetSpeed < 0.0 ? -1.0 : 1.0;
        if (currentSpeed == 0.0 || sign != targetSign) {
            currentSpeed = targetSpeed;
            mCurrentSpeed.Set(currentSpeed);
        }
    }
    mLastTargetTime.Set(target);
    mLastTargetClock.Set(now);
    *speed = currentSpeed;
    return currentSpeed != 0.0 || targetSpeed != 0.0;
}

bool QVPlayableScrubber2::ComputeCurrentRTScrub(double dt, double* time, double* speed, bool* stop)
{
    double current = mCurrentSpeed.Get();
    double const target = mTargetSpeed.Get();
    bool changed = false;
    if (current != 0.0 || target != 0.0) {
        current = (current - target) * RampFactor(0.8 + 0.12 * mSmoothness, dt) + target;
        mCurrentSpeed.Set(current);
        changed = true;
    }
    bool handStopped = false;
    // The target speed is only renewed by a new target, so without this timeout a hand at rest
    // would leave the time running on at the last speed. Both speeds are cleared, or the next
    // block would ramp up again.
    if (current != 0.0 && mClock() - mLastTargetClock.Get() > mAutoStopDelay) {
        // The hand has stopped moving.
        current = 0.0;
        mCurrentSpeed.Set(0.0);
        mTargetSpeed.Set(0.0);
        changed = true;
        handStopped = true;
    }
    if (!handStopped && IsPlayableSpeed(current)) {
        *speed = current;
        *stop = false;
        return changed;
    }
    *time = mLastTargetTime.Get();
    *speed = current;
    *stop = true;
    return changed;
}
