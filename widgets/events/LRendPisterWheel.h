#pragma once

// LRendPisterWheel: the renderer's wheel tracker. Wheel events on one panel
// form a gesture: a begin, continues, and an end after 1 s of silence or
// when the wheel moves over another panel. A mouse wheel sends one event per
// notch: a notch that begins a gesture is delivered as the begin, without
// its delta, followed at once by a continue that carries it, so that every
// notch moves. The events of a smooth device (a trackpad) are delivered as
// they come, the first one as the begin.

#include "widgets/events/LWheelEvent.h"

class LPanel;
class LRenderer;

class LRendPisterWheel
{
public:
    explicit LRendPisterWheel(LRenderer* renderer) : fRenderer(renderer) {}

    // The first panel of the hit chain at p that catches the wheel.
    static LPanel* FindPanelThatCatchWheelEvent(LPanel const* root, AGPoint p);

    void TreatEvent(LPanel* panel, AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time);
    void DoSchedule(double now, LKeyModifier mods);
    // The gesture on p is forgotten without an end.
    void NotifyPanelIsDeleted(LPanel const* p);
    LRenderer* GetRenderer() const { return fRenderer; }

    LPanel* GetCurrentPanel() const { return fCurrentPanel; }

private:
    void End(LKeyModifier mods, double time);

    LRenderer* fRenderer;
    LPanel* fCurrentPanel = nullptr;
    LWheelEvent fEvent;
};
