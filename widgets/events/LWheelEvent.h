#pragma once

// LWheelEvent: one delivery of a wheel or trackpad gesture (begin,
// continues, end) to the panel that caught it.

#include "foundation/geometry/AGRect.h"
#include "widgets/events/LKeyEvent.h"

class LPanel;

class LWheelEvent
{
public:
    LWheelEvent() { Clear(); }

    void Clear();
    // A begin takes the panel's transforms and restarts the count and times.
    void SetupForPanel(LPanel const* panel, LWheelState state, AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p,
                       double time);

    // The delta's larger axis (y on a tie goes to x).
    double WheelDeltaBest() const;
    double WheelDeltaBestXForScrollIntoArea() const;
    AGPoint WheelDeltaForScrollIntoArea() const;

    LWheelState state;
    int stepCount;
    LKeyModifier modifiers;
    AGPoint windowPosition, parentPosition, localPosition;
    AGPoint delta;
    // A device with continuous deltas (a trackpad).
    bool smooth;
    double beginTime, previousTime, time;
    AGAffineTransform windowToParent;
    AGAffineTransform windowToLocal;
};
