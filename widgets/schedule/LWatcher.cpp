/*
 * Limits a panel's callbacks to one per period.
 */
#include "widgets/schedule/LWatcher.h"

#include "widgets/services/LWidgetServices.h"

#include <algorithm>

unsigned int LWatcher::sSleepGeneration = 0;

LWatcher::LWatcher(double period) : fPeriod(std::max(0.0, period))
{
    fEvent.SetupForAnimation(LGetCurrentTime(), true);
}

void LWatcher::DoSchedule(double now)
{
    if (fNextTime > now)
        return;
    // Counted from now, not from the missed due time: with period 1, a call at 3.4 makes 4.4 the
    // next due time.
    fNextTime = now + fPeriod;
    fEvent.SetupForAnimation(now, false);
    ListenToWatcher(fEvent);
}

bool LWatcher::SetWatcherAsleep(bool asleep)
{
    if (fAsleep == asleep)
        return false;
    fAsleep = asleep;
    ++sSleepGeneration;
    if (!asleep)
        fNextTime = 0.0;
    return true;
}
