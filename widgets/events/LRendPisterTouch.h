#pragma once

// LRendPisterTouch: the renderer's touch tracker. It finds the panel that
// catches a touch at its down, keeps delivering the touch to that panel
// until it ends, turns time into holds and drag pauses, applies the
// threshold the panel asked for, and carries out aborts and hand-overs to
// another panel.

#include "foundation/containers/ATArray.h"
#include "widgets/events/LTouchEvent.h"

class LPanel;
class LRenderer;

class LRendPisterTouch
{
public:
    explicit LRendPisterTouch(LRenderer* renderer) : fRenderer(renderer) {}

    // The first panel of the hit chain at p that catches the touch, with
    // its requirement bits; null and 0 when none does.
    static LPanel* FindPanelThatCatchTouchEvent(LPanel const* root, AGPoint p, unsigned int clicks, LKeyModifier mods,
                                                LTouchEventRequire* require);
    // The first panel of the hit chain with a tooltip at p, and its ID.
    static LPanel* FindPanelThatHaveTooltip(LPanel const* root, AGPoint p, LKeyModifier mods, unsigned int* id);

    void TreatEvent(LPanel* panel, LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time,
                    LTouchEventRequire require);
    void DoSchedule(double now, LKeyModifier mods);
    // Asks for an abort, carried out after the current delivery or by the
    // frame; refused unless a touch is down, holding or dragging, and,
    // without force, abortable.
    bool AbortCurrentPisting(bool force);
    // Hands the running touch over to p after the current delivery.
    bool AbortCurrentPistingAndPassToPanel(LPanel* p);
    void NotifyPanelIsDeleted(LPanel const* p);

    bool IsActive() const { return fActive; }
    bool IsWaitingForThreshold() const { return fWaitingForThreshold; }
    bool IsDragPausePending() const { return fDragPausePending; }
    bool IsAbortable() const { return fAbortable; }
    LRenderer* GetRenderer() const { return fRenderer; }
    LPanel* GetCurrentPanel() const { return fCurrentPanel; }
    LTouchEvent const& GetEvent() const { return fEvent; }

private:
    bool IsInterruptible() const;
    void Deliver(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time);
    bool LowAbortCurrentEvent(unsigned int clicks, LKeyModifier mods, AGPoint p, double time);
    void Reset();

    LRenderer* fRenderer;
    bool fActive = false;
    bool fAbortRequested = false;
    LPanel* fCurrentPanel = nullptr;
    LPanel* fPassToPanel = nullptr;
    LTouchEvent fEvent;
    LTouchEventRequire fRequire = 0;
    bool fWaitingForThreshold = false;
    bool fDragPausePending = false;
    bool fAbortable = false;
};
