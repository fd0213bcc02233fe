#pragma once

// LWatcher: mixin of a panel called back by the frame schedule at a period
// of its choice. The first call always fires; a late frame causes no
// catch-up calls. A watcher put to sleep (its panel is out of sight) is
// not called at all until it is woken; it then fires at the next frame.

#include "widgets/schedule/LScheduleEvent.h"

class LWatcher
{
public:
    // The period is never negative (0 fires every frame).
    explicit LWatcher(double period);
    virtual ~LWatcher() = default;
    LWatcher(LWatcher const&) = delete;
    LWatcher& operator=(LWatcher const&) = delete;

    virtual void ListenToWatcher(LScheduleEvent const& event) = 0;

    // Called by the renderer every frame.
    void DoSchedule(double now);

    double GetPeriod() const { return fPeriod; }
    LScheduleEvent const& GetScheduleEvent() const { return fEvent; }

    bool IsWatcherAsleep() const { return fAsleep; }
    // Whether it changed.
    bool SetWatcherAsleep(bool asleep);
    // Moves on whenever a watcher falls asleep or wakes: the renderers
    // then renew the list of the watchers they call.
    static unsigned int GetSleepGeneration() { return sSleepGeneration; }

private:
    static unsigned int sSleepGeneration;

    bool fAsleep = false;
    LScheduleEvent fEvent;
    double fNextTime = 0.0;
    double fPeriod;
};
