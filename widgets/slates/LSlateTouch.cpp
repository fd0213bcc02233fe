// The hand gestures of a slate: moving, resizing by its marks, rotating and
// scaling by its rotate-scale mark, taps and double taps.

#include "widgets/animations/LAnimationSkate.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/slates/LSlate.h"

#include <cmath>

namespace {

// Marks catch touches this far around them.
constexpr double kMarkGrip = 4.0;

// An empty rectangle catches nothing. Without the first test, a mark of no size at (0, 0) would
// still grow into a box from -4 to 4 and catch touches.
bool InGrownRect(AGRect const& r, AGPoint p)
{
    if (!(r.x2 > r.x1 && r.y2 > r.y1))
        return false;
    // The edges count as inside: a mark from 10 to 20 is caught from 6 to 24.
    return p.x >= r.x1 - kMarkGrip && p.x <= r.x2 + kMarkGrip && p.y >= r.y1 - kMarkGrip && p.y <= r.y2 + kMarkGrip;
}

AGPoint RectCentre(AGRect const& r) { return AGPoint{(r.x1 + r.x2) * 0.5, (r.y1 + r.y2) * 0.5}; }

}  // namespace

// Sends each touch state to its step. fDragMode, chosen at the press, decides what the later drags
// do until TouchUp clears it, and a drag in no mode does nothing.
void LSlate::DoTouchEventSelf(LTouchEvent const& event)
{
    LRenderer const* renderer = GetRenderer();
    if (renderer == nullptr || renderer->GetConstraints().IsMasterModeOn()) {
        // Clearing the mode here keeps a drag already begun from going on once this test no longer
        // stops it.
        fDragMode = kLSlateDragNone;
        return;
    }
    switch (event.state) {
    case kLTouchDown:
        TouchDown(event);
        break;
    case kLTouchDrag:
        if (fDragMode == kLSlateDragResizeFirst || fDragMode == kLSlateDragResizeSecond) {
            TouchDragResize(event);
        } else if (fDragMode == kLSlateDragRotateScale) {
            TouchDragRotateScale(event);
        } else if (fDragMode == kLSlateDragMove) {
            AGPoint const before = fPlace.origin;
            // Counted from the place at the press, not from the last step, so steps add up no
            // error: an origin at 100, pressed at 30 and now at 45, goes to 115. Parent
            // coordinates are used because the slate's own move along with it.
            AGPoint const to{fPlaceAtPress.origin.x + event.parentPosition.x - event.parentDown.x,
                             fPlaceAtPress.origin.y + event.parentPosition.y - event.parentDown.y};
            // The step told is the difference of fPlace before and after, so listeners get what
            // the slate really moved, not what the hand did.
            if (SetSlateOrigin(to))
                Notify(kLSlateMoveStep, AGPoint{fPlace.origin.x - before.x, fPlace.origin.y - before.y});
        }
        break;
    case kLTouchUp:
    case kLTouchAbort:
        TouchUp(event);
        break;
    case kLTouchRepeatedClick:
        // TouchUp leaves this flag set when the press before was on the rotate-scale mark. It is
        // used up here, so the next repeated click counts as a double tap unless that mark is
        // pressed again.
        if (fLastWasRotateScale) {
            fLastWasRotateScale = false;
            DoAnimatedSlateStature(GetLocalScaleClass() == 1 ? 2 : 3, RectCentre(fRotaMarkRect));
        } else {
            Notify(kLSlateDoubleTap, event.localPosition);
            if ((GetOptions() & kLSlateOptionDoubleTapHides) != 0)
                DoAnimatedSlateHide(event.localPosition);
        }
        break;
    default:
        break;
    }
}

// Picks the drag mode from what lies under the touch and what the hand may do, then keeps the
// starting place that all later drags are measured from.
void LSlate::TouchDown(LTouchEvent const& event)
{
    fDragMode = kLSlateDragNone;
    bool const move = CanMoveByHand();
    // Must come before the tests below, which read the mark path and rectangles.
    BuildMarksIfStale();
    bool const resize = CanResizeByHand() && !fMarkPath1.IsEmpty();
    bool const rotaScale = CanScaleByHand() || CanRotateByHand();
    // Leaves before the animations are stopped, so a press on a slate the hand cannot change does
    // not interrupt them.
    if (!move && !resize && !rotaScale)
        return;
    // Stopped before fPlaceAtPress is taken; a running animation would otherwise go on changing
    // the place under the drag.
    KillAnimationOfID(kLAnimationSkateID);
    KillAnimationOfID(kLSlatePlaceID);
    AGPoint const p = event.localPosition;
    // The order settles overlaps of the grown marks: first resize mark, second, rotate-scale mark,
    // and moving for the rest of the slate. If none applies the mode stays none, yet the slate
    // still comes to the front.
    if (resize && InGrownRect(fMarkRect1, p))
        fDragMode = kLSlateDragResizeFirst;
    else if (resize && InGrownRect(fMarkRect2, p))
        fDragMode = kLSlateDragResizeSecond;
    else if (rotaScale && InGrownRect(fRotaMarkRect, p))
        fDragMode = kLSlateDragRotateScale;
    else if (move)
        fDragMode = kLSlateDragMove;
    fPlaceAtPress = fPlace;
    BringToFrontByHand();
    if (fDragMode == kLSlateDragResizeFirst || fDragMode == kLSlateDragResizeSecond)
        Notify(kLSlateResizeStart);
    else if (fDragMode == kLSlateDragRotateScale)
        Notify(kLSlateScaleStart);
    else if (fDragMode == kLSlateDragMove)
        Notify(kLSlateMoveStart);
}

// Works out the whole size anew from the press at each step, so a drag past a limit and back
// returns to the size that fits the hand.
void LSlate::TouchDragResize(LTouchEvent const& event)
{
    unsigned int const options = GetOptions();
    bool const h = (options & kLSlateOptionResizeH) != 0;
    bool const v = (options & kLSlateOptionResizeV) != 0;
    bool const first = fDragMode == kLSlateDragResizeFirst;
    double const dx = event.localPosition.x - event.localDown.x;
    double const dy = event.localPosition.y - event.localDown.y;
    // The anchor is half the size, hence the doubling.
    AGSize size{2.0 * fPlaceAtPress.anchor.x, 2.0 * fPlaceAtPress.anchor.y};
    int fixedX = 0;
    int fixedY = 0;
    // Local y grows upwards: the first mark holds the bottom or left edge,
    // the second the top or right edge.
    if (h && v) {
        // With both directions on, the first mark is the bottom right corner and the second the
        // top left. A 200 by 100 slate whose first mark goes 10 right and 5 down becomes 210 by
        // 105, its left (-1) and top (+1) edges fixed.
        size.width += first ? dx : -dx;
        size.height += first ? -dy : dy;
        fixedX = first ? -1 : +1;
        fixedY = first ? +1 : -1;
    } else if (v) {
        size.height += first ? -dy : dy;
        fixedY = first ? +1 : -1;
    } else if (h) {
        size.width += first ? -dx : dx;
        fixedX = first ? +1 : -1;
    }
    // The size is limited before it is applied, so the fixed edges are reckoned from the size
    // really used.
    LGeoPlace const target = LGeoPlaceSlateApplySize(fPlaceAtPress, LimitSize(size), fixedX, fixedY);
    if (SetSlatePlace(target))
        Notify(kLSlateResizeStep);
}

// Compares the vectors from the pressed origin to the touch, then and now: their lengths give the
// zoom, their angles the turn. From length 50 to 75, a zoom of 2 becomes 3.
void LSlate::TouchDragRotateScale(LTouchEvent const& event)
{
    AGPoint const o = fPlaceAtPress.origin;
    AGPoint const start{event.parentDown.x - o.x, event.parentDown.y - o.y};
    AGPoint const now{event.parentPosition.x - o.x, event.parentPosition.y - o.y};
    double const startLength = std::hypot(start.x, start.y);
    double const nowLength = std::hypot(now.x, now.y);
    bool changed = false;
    // A touch that starts on the origin defines no zoom (it would divide by
    // zero); its angle only once both vectors have a length.
    if (CanScaleByHand() && startLength >= kLSlateRotateScaleMinLength)
        changed = SetSlateScale(fPlaceAtPress.zoom * nowLength / startLength) || changed;
    if (CanRotateByHand() && startLength >= kLSlateRotateScaleMinLength && nowLength >= kLSlateRotateScaleMinLength) {
        // Crossing the half turn makes this jump by a full turn: from 170 to -170 degrees gives
        // -340, the same direction as +20.
        double const turn = std::atan2(now.y, now.x) - std::atan2(start.y, start.x);
        // The call stands left of the || so that it runs even when the scale has already changed.
        changed = SetSlateRotation(fPlaceAtPress.rotation + turn) || changed;
    }
    if (changed)
        Notify(kLSlateScaleStep);
}

// Ends the drag. The mode is reset last, so the finish notices go out while fDragMode still holds
// the gesture.
void LSlate::TouchUp(LTouchEvent const& event)
{
    int const mode = fDragMode;
    if (mode == kLSlateDragResizeFirst || mode == kLSlateDragResizeSecond) {
        Notify(kLSlateResizeFinish);
    } else if (mode == kLSlateDragRotateScale) {
        DoAnimatedSlateConstrainedIfNecessary(false);
        Notify(kLSlateScaleFinish);
    } else if (mode == kLSlateDragMove) {
        AGPoint speed;
        // An aborted touch never skates. The speed is filled in by the motion test, so that must
        // come before the skate; when a skate starts, the settling and the finish notice below are
        // left out.
        bool skating = event.state == kLTouchUp && event.IsMotionToSkateOnParent(&speed) && DoAnimatedSlateSkate(speed);
        if (!skating) {
            DoAnimatedSlateConstrainedIfNecessary(false);
            Notify(kLSlateMoveFinish);
        }
        // Only a press in move mode gives a tap; one on a mark does not.
        if (event.state == kLTouchUp && event.HasJustTapped())
            Notify(kLSlateTap, event.localPosition);
    }
    fLastWasRotateScale = mode == kLSlateDragRotateScale;
    fDragMode = kLSlateDragNone;
    fPlaceAtPress = kLSlateNullPlace;
}
