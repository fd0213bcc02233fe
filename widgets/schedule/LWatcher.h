#pragma once

// LWatcher: mixin of a panel called back by the frame schedule at a period
// of its choice. The first call always fires; a late frame causes no
// catch-up calls.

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

private:
    LScheduleEvent fEvent;
    double fNextTime = 0.0;
    double fPeriod;
};
