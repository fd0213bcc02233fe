/*
 * Keeps and draws the time at which a drop on a track would insert. The host passes in the pointer
 * position, starts the fade and forwards animation messages. Both a new position and an animation
 * step end in LowUpdateCurrentInsertTime, which turns the position into a time, tries to snap it
 * and renews the tip's label. Draw then uses the stored time and the current opacity.
 */
#include "docview/tracks/CAnimatorTrackDragHilite.h"

#include "docview/tracks/CTrackGeometry.h"
#include "docview/tracks/QVFoundPlayableArray.h"
#include "docview/tracks/CTrackTouchHost.h"
#include "foundation/text/AKTextForms.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/scales/LPanelScalable.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

using namespace CPanelSeqTrackHelpers;

CAnimatorTrackDragHilite::CAnimatorTrackDragHilite(CTrackTouchHost* host)
    : LAnimatorTimed(host->GetTouchAnimationHost(), kCTrackInsertHiliteID, kCTrackInsertHiliteMessage), mHost(host),
      mTip(host->GetTouchPanel(), kLFloatingTipBorderTagRight)
{}

// Works whether or not the animation runs, so a position given before Start provides the first
// frame with a time.
void CAnimatorTrackDragHilite::SetCurrentLocalPos(AGPoint const& local)
{
    mPosition = local;
    LowUpdateCurrentInsertTime();
}

bool CAnimatorTrackDragHilite::Start() { return StartFunc(kLTimedFuncStandardHilite); }

bool CAnimatorTrackDragHilite::Animate(LAnimation* animation, LMessage const* message)
{
    if (!LAnimatorTimed::Animate(animation, message))
        return false;
    // Asked after the base has handled the message, so a message that ends the run does not
    // recompute anything.
    if (IsRunning())
        LowUpdateCurrentInsertTime();
    return true;
}

void CAnimatorTrackDragHilite::ForgetSelf()
{
    // The insert time goes back to 0 here, so a caller that needs it for a drop must read it
    // first.
    mPosition = kAGNullPoint;
    mInsertTime = 0.0;
    mSnapped = false;
    mTip.Invalidate();
}

void CAnimatorTrackDragHilite::LowUpdateCurrentInsertTime()
{
    LPanelScalable const* const panel = mHost->GetTouchPanel();
    if (panel == nullptr)
        return;
    // The scale is fetched anew on each update, which keeps the snapping distance constant in
    // pixels when the zoom changes.
    double perPixel = 0.0;
    GetFindKit(panel, nullptr, nullptr, nullptr, &perPixel);
    double t = ComputeTimeFromPanelLocalPos(panel, mPosition);
    bool snapped = false;
    // Other modifiers are masked out, so they cannot affect the comparison. Command with shift
    // differs from command alone and still snaps.
    unsigned int const keys = LKeyGetCurrentModifiers() & (kLModifierShift | kLModifierAlt | kLModifierCommand);
    if (keys != kLModifierCommand) {
        QVObjectTrack const* const track = mHost->GetTouchTrack();
        // The markers are searched only when no player's start was near enough, so a player wins
        // over a marker. The search that succeeds changes t.
        snapped = FindSnappedTimeOnAtomicSimples(track, &t, perPixel) ||
                  FindSnappedTimeOnMarkers(track, &t, perPixel, !mHost->AreTouchMarkersShown());
    }
    // The label follows the snap too: the same time with command held loses its brackets.
    if (t == mInsertTime && snapped == mSnapped && !mTip.GetLabel().IsEmpty())
        return;
    // The test for an empty label above matters for a first position at time 0: it equals the
    // initial time and snap state and would otherwise get no text.
    mInsertTime = t;
    mSnapped = snapped;
    char buffer[kAKStrSetasMaxLen];
    AKString const text(strSetasTimeHMS(buffer, t, 3, false));
    mTip.SetLabel(snapped ? AKString("[") + text + AKString("]") : text);
}

void CAnimatorTrackDragHilite::Draw(AGLContext const& context, AGRect const& pixelRect, AGRect const& mapRect) const
{
    if (!IsRunning())
        return;
    // With 100 map units per second, 2.5 s is at 250; in a map from 200 to 300 drawn 800 pixels
    // wide from 0, the line is at x 400.
    double const x = MapXToPixel(mInsertTime * kAGSecondToMapUnit, pixelRect, mapRect);
    // An opacity of 0.5 gives 127.5, rounded to 128. The clamp comes before the cast because a
    // negative double has no valid unsigned value.
    double const alpha = std::clamp(std::round(255.0 * CurrentOpacity()), 0.0, 255.0);
    AGColor color = kAGColorWhite;
    color.SetAlpha(static_cast<unsigned int>(alpha));
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(color, 1.0);
    copy.DrawSegment(AGPoint{x, pixelRect.y1}, AGPoint{x, pixelRect.y2});
    // Its right edge one unit left of the line, its bottom 4 units up.
    AGPoint const centre{x - 1.0 - mTip.GetWidth() / 2.0, pixelRect.y1 + 4.0 + mTip.GetHeight() / 2.0};
    mTip.Draw(context, centre, 3);
}
