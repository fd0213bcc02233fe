#pragma once

// The clock of one watcher or animation, in seconds of the application
// clock: when it started, the previous and the present step, and the steps
// taken.
struct LScheduleEvent {
    double startTime = 0.0;
    double previousTime = 0.0;
    double time = 0.0;
    unsigned int ticks = 0;

    // reset: all three times become t and ticks 0; else one step to t.
    void SetupForAnimation(double t, bool reset)
    {
        if (reset) {
            startTime = previousTime = time = t;
            ticks = 0;
        } else {
            previousTime = time;
            time = t;
            ++ticks;
        }
    }
};
