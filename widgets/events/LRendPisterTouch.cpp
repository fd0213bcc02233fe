/*
 * Routes one touch at a time to the panel that caught it, until the up, an abort or a pass to
 * another panel. TreatEvent handles the pointer's events and DoSchedule those that depend on time;
 * both send through Deliver. Requests to abort or pass are just noted, and LowAbortCurrentEvent
 * carries them out later. A panel may be deleted while it handles an event; NotifyPanelIsDeleted
 * then resets the touch, which is why fActive is tested again after Deliver.
 */
#include "widgets/events/LRendPisterTouch.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/panels/LPanel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kThreshold = 3.0;
constexpr double kHoldDelay = 0.5;
constexpr double kDragPauseDelay = 0.04;

}  // namespace

LPanel* LRendPisterTouch::FindPanelThatCatchTouchEvent(LPanel const* root, AGPoint p, unsigned int clicks,
                                                       LKeyModifier mods, LTouchEventRequire* require)
{
    *require = 0;
    ATArray<LPanel*> chain;
    if (root == nullptr || !root->GrabPanelsChainAtPosition(&chain, p))
        return nullptr;
    for (LPanel* panel : chain) {
        // Fresh for each panel, so that requirements written by a panel that declines do not reach
        // the caller.
        LTouchEventRequire wanted = 0;
        if (panel->DoTouchCatchSelf(panel->ConvertCoordinatesFromWindow(p), clicks, mods, &wanted)) {
            *require = wanted;
            return panel;
        }
    }
    return nullptr;
}

LPanel* LRendPisterTouch::FindPanelThatHaveTooltip(LPanel const* root, AGPoint p, LKeyModifier, unsigned int* id)
{
    *id = 0;
    ATArray<LPanel*> chain;
    if (root == nullptr || !root->GrabPanelsChainAtPosition(&chain, p))
        return nullptr;
    for (LPanel* panel : chain) {
        unsigned int const found = panel->GetTooltipID(panel->ConvertCoordinatesFromWindow(p));
        // An id of 0 means no tooltip here, and the search goes on along the chain.
        if (found != 0) {
            *id = found;
            return panel;
        }
    }
    return nullptr;
}

void LRendPisterTouch::Reset()
{
    fActive = fAbortRequested = false;
    fCurrentPanel = fPassToPanel = nullptr;
    fEvent.Clear();
    fRequire = 0;
    fWaitingForThreshold = fDragPausePending = fAbortable = false;
}

bool LRendPisterTouch::IsInterruptible() const
{
    // A drag pause is not in the list, so after one a request is refused until the next drag is
    // delivered.
    return fEvent.state == kLTouchDown || fEvent.state == kLTouchHold || fEvent.state == kLTouchDrag;
}

void LRendPisterTouch::Deliver(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time)
{
    fEvent.SetupForPanel(fCurrentPanel, state, clicks, mods, p, time, false);
    if (fActive)
        fCurrentPanel->DoTouchEventSelf(fEvent);
}

void LRendPisterTouch::TreatEvent(LPanel* panel, LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p,
                                  double time, LTouchEventRequire require)
{
    bool const starts = state == kLTouchDown || state == kLTouchRepeatedClick;
    bool const ends = state == kLTouchUp || state == kLTouchRepeatedClick;
    if (starts) {
        Reset();
        fCurrentPanel = panel;
        // A disabled panel still becomes the current one: its events are recorded but not handed
        // to it, and no other panel gets the touch instead.
        fActive = panel != nullptr && panel->IsEnabledInChain();
        if (fActive) {
            fRequire = require;
            fWaitingForThreshold = (require & kLTouchRequireThreshold) != 0;
            fAbortable = (require & kLTouchRequireAbortable) != 0;
        }
    }
    bool deliver = starts || state == kLTouchUp;
    if (state == kLTouchDrag) {
        if (fWaitingForThreshold) {
            // The larger of the two axes counts: a move of (2.9, 2.9) keeps waiting, (3.5, 0)
            // passes. Drags held back leave fEvent at the down.
            double const moved = std::max(std::fabs(p.x - fEvent.windowDown.x), std::fabs(p.y - fEvent.windowDown.y));
            if (moved > kThreshold) {
                fWaitingForThreshold = false;
                deliver = true;
            }
        } else {
            deliver = true;
            if ((fRequire & kLTouchRequireDragPause) != 0)
                fDragPausePending = true;
        }
    }
    if (deliver && fCurrentPanel != nullptr) {
        Deliver(state, clicks, mods, p, time);
        // After an up the touch is over, so a pending abort or pass is dropped by the Reset below.
        if (!ends && fActive && (fAbortRequested || fPassToPanel != nullptr)) {
            if (LowAbortCurrentEvent(clicks, mods, p, time))
                Reset();
        }
    }
    if (ends)
        Reset();
}

bool LRendPisterTouch::LowAbortCurrentEvent(unsigned int clicks, LKeyModifier mods, AGPoint p, double time)
{
    if (fCurrentPanel == nullptr)
        return false;
    // Loops because the panel that takes over may itself ask to abort or pass while it handles its
    // down. An abort wins over a pass. The result is true when the touch ended by an abort.
    while (fActive && (fAbortRequested || fPassToPanel != nullptr)) {
        fEvent.SetupForPanel(fCurrentPanel, kLTouchAbort, clicks, mods, p, time, false);
        fCurrentPanel->DoTouchEventSelf(fEvent);
        if (fAbortRequested) {
            Reset();
            return true;
        }
        if (fPassToPanel == nullptr)
            break;  // the pass-to panel was deleted while its turn came
        fCurrentPanel = fPassToPanel;
        fPassToPanel = nullptr;
        fActive = fCurrentPanel->IsEnabledInChain();
        // The new panel was not asked for requirements, so its drags come at once, without
        // threshold, hold or drag pause.
        fRequire = 0;
        fWaitingForThreshold = fDragPausePending = fAbortable = false;
        fEvent.SetupForPanel(fCurrentPanel, kLTouchDown, clicks, mods, p, time, true);
        if (fActive)
            fCurrentPanel->DoTouchEventSelf(fEvent);
    }
    return false;
}

void LRendPisterTouch::DoSchedule(double now, LKeyModifier mods)
{
    LTouchState deliver = 0;
    if (fWaitingForThreshold && fEvent.state == kLTouchDown && now - fEvent.downTime > kHoldDelay) {
        // For a down at 10.0 s the hold comes on the first call after 10.5 s. Clearing the flag
        // makes it come once and lets later drags through even below the threshold.
        fWaitingForThreshold = false;
        deliver = kLTouchHold;
    } else if (fDragPausePending && fEvent.state == kLTouchDrag && now - fEvent.time > kDragPauseDelay) {
        fDragPausePending = false;
        deliver = kLTouchDragPause;
    } else if (fAbortable && fAbortRequested && fEvent.state == kLTouchDrag) {
        fAbortable = false;
        if (LowAbortCurrentEvent(fEvent.clicks, mods, fEvent.windowPosition, now))
            Reset();
        return;
    }
    if (deliver == 0 || fCurrentPanel == nullptr)
        return;
    AGPoint const at = fEvent.windowPosition;
    Deliver(deliver, fEvent.clicks, mods, at, now);
    if (fActive && (fAbortRequested || fPassToPanel != nullptr)) {
        if (LowAbortCurrentEvent(fEvent.clicks, mods, at, now))
            Reset();
    }
}

bool LRendPisterTouch::AbortCurrentPisting(bool force)
{
    if (!fActive || (!fAbortable && !force) || !IsInterruptible())
        return false;
    // True means the request is noted, not that the abort has happened. DoSchedule carries it out
    // during a drag if the panel is abortable; otherwise it waits for the next delivery, and an up
    // ends the touch normally.
    fAbortRequested = true;
    return true;
}

bool LRendPisterTouch::AbortCurrentPistingAndPassToPanel(LPanel* p)
{
    if (!fActive || p == nullptr || fAbortRequested || p == fCurrentPanel || !IsInterruptible())
        return false;
    fPassToPanel = p;
    return true;
}

void LRendPisterTouch::NotifyPanelIsDeleted(LPanel const* p)
{
    if (p == nullptr)
        return;
    if (p == fCurrentPanel) {
        Reset();
    } else if (p == fPassToPanel) {
        fPassToPanel = nullptr;
        // The current panel was about to lose the touch anyway; with no successor left, the pass
        // becomes an abort.
        fAbortRequested = true;
    }
}
