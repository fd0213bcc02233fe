/*
 * Groups wheel events into gestures, one panel at a time. The lookup walks the hit chain for a
 * panel that accepts the wheel. The event entry ends a gesture that fell silent or moved to
 * another panel, then opens or continues one through a single reused event record. The scheduled
 * call ends a gesture on silence alone. A null current panel means that no gesture is open.
 */
#include "widgets/events/LRendPisterWheel.h"

#include "foundation/containers/ATArray.h"
#include "widgets/panels/LPanel.h"

namespace {

// A gesture ends after this long without an event.
constexpr double kGestureSilence = 1.0;

}  // namespace

LPanel* LRendPisterWheel::FindPanelThatCatchWheelEvent(LPanel const* root, AGPoint p)
{
    ATArray<LPanel*> chain;
    if (root == nullptr || !root->GrabPanelsChainAtPosition(&chain, p))
        return nullptr;
    for (LPanel* panel : chain) {
        if (panel->DoWheelCatchSelf(panel->ConvertCoordinatesFromWindow(p)))
            return panel;
    }
    return nullptr;
}

void LRendPisterWheel::End(LKeyModifier mods, double time)
{
    // The pointer is cleared before the delivery, so the handler already finds the gesture closed.
    LPanel* panel = fCurrentPanel;
    fEvent.SetupForPanel(panel, kLWheelEnd, kAGNullPoint, fEvent.smooth, mods, fEvent.windowPosition, time);
    fCurrentPanel = nullptr;
    panel->DoWheelEventSelf(fEvent);
}

void LRendPisterWheel::TreatEvent(LPanel* panel, AGPoint delta, bool smooth, LKeyModifier mods, AGPoint p, double time)
{
    // A null or disabled panel drops the running gesture without an end event.
    if (panel == nullptr || !panel->IsEnabledInChain()) {
        fCurrentPanel = nullptr;
        return;
    }
    // This end carries the time of the gesture's last event, not the present one.
    if (fCurrentPanel != nullptr && (panel != fCurrentPanel || time - fEvent.time > kGestureSilence))
        End(mods, fEvent.time);
    bool const begins = fCurrentPanel != panel;
    fCurrentPanel = panel;
    if (begins && !smooth) {
        fEvent.SetupForPanel(panel, kLWheelBegin, kAGNullPoint, smooth, mods, p, time);
        panel->DoWheelEventSelf(fEvent);
        // The begin may have deleted the panel or ended its gesture.
        if (fCurrentPanel != panel)
            return;
        fEvent.SetupForPanel(panel, kLWheelContinue, delta, smooth, mods, p, time);
        panel->DoWheelEventSelf(fEvent);
        return;
    }
    fEvent.SetupForPanel(panel, begins ? kLWheelBegin : kLWheelContinue, delta, smooth, mods, p, time);
    panel->DoWheelEventSelf(fEvent);
}

void LRendPisterWheel::DoSchedule(double now, LKeyModifier mods)
{
    if (fCurrentPanel != nullptr && now - fEvent.time > kGestureSilence)
        End(mods, now);
}

void LRendPisterWheel::NotifyPanelIsDeleted(LPanel const* p)
{
    if (p != nullptr && p == fCurrentPanel)
        fCurrentPanel = nullptr;
}
