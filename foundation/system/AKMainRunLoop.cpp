/*
 * Keeps timers in order of addition and fires the due ones when pumped. RunOnce and RunFor both go
 * through RunOnceAtTime, the one place that runs callbacks; RunFor sleeps between pumps. While a
 * pump is on the stack, RemoveTimer only nulls a slot's function, and the outermost pump erases
 * such slots as it finishes.
 */
#include "foundation/system/AKMainRunLoop.h"

#include "foundation/system/AKSys.h"

#include <algorithm>
#include <cmath>
#include <limits>

AKMainRunLoop AKMainRunLoop::sShared;

namespace {

constexpr double kNeverFired = -std::numeric_limits<double>::infinity();

// Longest single sleep of RunFor, so that a timer added meanwhile by another
// path (a signal handler's flag, a debugger) is not kept waiting for long.
constexpr double kMaxSleepMicroSec = 10000.0;

}  // namespace

unsigned int AKMainRunLoop::AddTimer(AKRunLoopTimerProc proc, void* userData, double intervalSec)
{
    if (proc == nullptr || !std::isfinite(intervalSec) || intervalSec <= 0.0)
        return 0;
    mTimers.push_back(Timer{++mLastTimerID, proc, userData, intervalSec * 1000000.0, kNeverFired});
    return mLastTimerID;
}

bool AKMainRunLoop::RemoveTimer(unsigned int timerID)
{
    for (size_t i = 0; i < mTimers.size(); ++i) {
        Timer& timer = mTimers[i];
        if (timer.id != timerID || timer.proc == nullptr)
            continue;
        if (mPumpDepth > 0) {
            // The pump walks the array by index: leave the slot, compact later.
            timer.proc = nullptr;
            mHasRemovedTimers = true;
        } else {
            mTimers.erase(mTimers.begin() + static_cast<long>(i));
        }
        return true;
    }
    return false;
}

unsigned int AKMainRunLoop::GetTimerCount() const
{
    return static_cast<unsigned int>(
        std::count_if(mTimers.begin(), mTimers.end(), [](Timer const& t) { return t.proc != nullptr; }));
}

unsigned int AKMainRunLoop::RunOnce() { return RunOnceAtTime(AKSys::GetCurrentApplicationTimeMicroSec()); }

unsigned int AKMainRunLoop::RunOnceAtTime(double nowMicroSec)
{
    unsigned int const lastIDBeforePump = mLastTimerID;
    unsigned int fired = 0;
    ++mPumpDepth;
    // By index: a callback may add timers (the array may move) or remove some.
    for (size_t i = 0; i < mTimers.size(); ++i) {
        Timer& timer = mTimers[i];
        // Callbacks append to the array being walked, so the ID test is what holds new timers back
        // for a later pump.
        if (timer.proc == nullptr || timer.id > lastIDBeforePump || nowMicroSec < timer.nextFireMicroSec)
            continue;
        // Next due time, on the timer's phase and after now.
        double next =
            (timer.nextFireMicroSec == kNeverFired ? nowMicroSec : timer.nextFireMicroSec) + timer.intervalMicroSec;
        // With an interval of 100, a due time of 1000 and now at 1350, next starts at 1100;
        // floor(250 / 100) + 1 = 3 intervals more give 1400, still on the phase.
        if (next <= nowMicroSec)
            next += (std::floor((nowMicroSec - next) / timer.intervalMicroSec) + 1.0) * timer.intervalMicroSec;
        // Stored before the callback, so that a pump nested in it doesn't find this timer still
        // due.
        timer.nextFireMicroSec = next;

        // The reference may dangle once the callback adds a timer, so nothing reads it after the
        // call.
        AKRunLoopTimerProc proc = timer.proc;
        void* userData = timer.userData;
        proc(userData);
        ++fired;
    }
    // A nested pump must not compact: the outer one still holds an index into the array.
    if (--mPumpDepth == 0 && mHasRemovedTimers)
        Compact();
    return fired;
}

unsigned int AKMainRunLoop::RunFor(double durationSec)
{
    double const end = AKSys::GetCurrentApplicationTimeMicroSec() + std::max(0.0, durationSec) * 1000000.0;
    unsigned int fired = 0;
    for (;;) {
        double now = AKSys::GetCurrentApplicationTimeMicroSec();
        fired += RunOnceAtTime(now);
        // Tested after the pump, so a zero or negative duration still pumps once.
        if (now >= end)
            break;
        // Without timers this is the end time; a timer that has never fired gives -1, so there is
        // no sleep.
        double wake = std::min(GetNextFireTime(), end);
        now = AKSys::GetCurrentApplicationTimeMicroSec();
        if (wake > now)
            AKSys::SleepMicroSec(std::min(wake - now, kMaxSleepMicroSec));
    }
    return fired;
}

double AKMainRunLoop::GetNextFireTime() const
{
    double next = std::numeric_limits<double>::infinity();
    for (Timer const& timer : mTimers) {
        if (timer.proc != nullptr)
            next = std::min(next, timer.nextFireMicroSec == kNeverFired ? -1.0 : timer.nextFireMicroSec);
    }
    return next;
}

void AKMainRunLoop::Compact()
{
    mTimers.erase(std::remove_if(mTimers.begin(), mTimers.end(), [](Timer const& t) { return t.proc == nullptr; }),
                  mTimers.end());
    mHasRemovedTimers = false;
}
