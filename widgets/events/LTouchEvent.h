#pragma once

// LTouchEvent: one delivery of a touch (press, drags, release) to the panel
// that caught it, with its positions in window, parent and local
// coordinates, its speeds and times, and the usual gesture questions.

#include "foundation/geometry/AGRect.h"
#include "widgets/events/LKeyEvent.h"

class LPanel;

// Speeds are capped at this length, in points per second.
constexpr double kLTouchMaxSpeed = 12000.0;
// The fine position moves this many times slower than the pointer.
constexpr double kLTouchFineRatio = 500.0;

class LTouchEvent
{
public:
    LTouchEvent() { Clear(); }

    // Every field zero, both transforms the identity.
    void Clear();
    // passed: the touch so far handed over to a new panel (state 4).
    void SetupForPanel(LPanel const* panel, LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p,
                       double time, bool passed);

    // An up soon and near the down: within 0.8 s, at most 2 drags, less than
    // 12 points away on both axes.
    bool HasJustTapped() const;
    bool IsSomeMotion() const;
    // A release with speed: at least 3 drags and 80 points per second. speed
    // (optional) receives it, or (0, 0) when the answer is false.
    bool IsMotionToSkateOnLocal(AGPoint* speed) const;
    bool IsMotionToSkateOnParent(AGPoint* speed) const;
    // A quick straight swipe; direction < 0, > 0, or 0 for either way.
    bool IsMotionHorizontal(int direction) const;
    bool IsMotionVertical(int direction) const;
    // The distance dragged in window points beyond a 10-point dead zone,
    // 500 times slower from where the command key was first held.
    double ComputeRampLinearHorizontal() const;
    double ComputeRampLinearVertical() const;
    // A factor: above 1 dragging down (1 more per 100 points), below 1
    // dragging up (half after 20 points), within [0.01, 100].
    double ComputeRampLogVertical() const;

    LTouchState state;
    unsigned int clicks;
    unsigned int dragCount;
    LKeyModifier modifiers;
    AGPoint windowDown, windowPrevious, windowPosition, windowSpeed;
    AGPoint parentDown, parentPrevious, parentPosition, parentSpeed;
    AGPoint localDown, localPrevious, localPosition, localSpeed;
    bool fineMode;
    AGPoint fineReference, finePrevious, finePosition;
    double downTime, previousTime, time;
    AGAffineTransform windowToParent;
    AGAffineTransform windowToLocal;

private:
    bool IsMotionStraight(int direction, bool horizontal) const;
    double ComputeRampLinear(bool horizontal) const;
};

// The transforms a delivery takes from its panel: window to local (the
// panel's inverse window transform) and window to parent (the parent's, or
// the panel's own for a root); the identity without a panel.
void LTouchTakeTransforms(LPanel const* panel, AGAffineTransform* windowToParent, AGAffineTransform* windowToLocal);
