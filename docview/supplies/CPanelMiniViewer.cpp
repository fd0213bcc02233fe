/*
 * Draws a scaled-down picture of a layer's slates and turns a drag of the viewed frame into a new
 * centre for the layer. Each draw first runs UpdateGeometry, which computes the fit and the frame,
 * then UpdatePaths, which compares the slates with remembered places and states and has BuildPaths
 * refill what changed. The paths stay in layer coordinates, so moving or zooming the view alters
 * fTransform without touching them. A touch down refreshes the same geometry for its hit test, and
 * a drag inverts fTransform to turn panel distances into layer distances.
 */
#include "docview/supplies/CPanelMiniViewer.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/slates/LLayerSlates.h"
#include "widgets/slates/LSlate.h"

#include <algorithm>
#include <cmath>

namespace {

AGColor const kBackgroundColor(0xdc282828u);
AGColor const kMiniSlatesColor0(0xa0dcdcdcu);
AGColor const kMiniSlatesColor1(0xdc3cff3cu);
AGColor const kViewedZoneColor(0xdcff7878u);
constexpr double kViewedZonePenWidth = 2.0;
constexpr double kInnerMargin = 8.0;
constexpr double kMinimumGrab = 32.0;

// The negated comparisons make a rectangle with a NaN coordinate count as empty, along with those
// of zero or negative size.
bool IsEmptyRect(AGRect const& r) { return !(r.x2 > r.x1) || !(r.y2 > r.y1); }

// The smallest box holding the points.
AGRect BoxOf(std::initializer_list<AGPoint> points)
{
    // The box starts inside out, so the first point sets all four sides. An empty list would
    // return it unchanged, which IsEmptyRect reports as empty.
    AGRect r{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (AGPoint const& p : points) {
        r.x1 = std::min(r.x1, p.x);
        r.y1 = std::min(r.y1, p.y);
        r.x2 = std::max(r.x2, p.x);
        r.y2 = std::max(r.y2, p.y);
    }
    return r;
}

AGRect Union(AGRect const& a, AGRect const& b)
{
    return AGRect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// All four corners are mapped because a rotation can make any of them the outermost one. A unit
// square turned by 45 degrees gets a box about 1.41 wide, which two opposite corners alone would
// not give.
AGRect TransformRect(AGAffineTransform const& t, AGRect const& r)
{
    return BoxOf({AGAffineTransformApply(t, AGPoint{r.x1, r.y1}), AGAffineTransformApply(t, AGPoint{r.x2, r.y1}),
                  AGAffineTransformApply(t, AGPoint{r.x1, r.y2}), AGAffineTransformApply(t, AGPoint{r.x2, r.y2})});
}

// Maps u onto its aspect-keeping fit centred in inner; zero when u has no
// width or height.
AGAffineTransform FitInto(AGRect const& u, AGRect const& inner)
{
    double const uw = u.x2 - u.x1, uh = u.y2 - u.y1;
    if (!(uw > 0.0) || !(uh > 0.0))
        return kAGNullAffineTransform;
    double const iw = inner.x2 - inner.x1, ih = inner.y2 - inner.y1;
    // The test avoids a division by zero when the inner rectangle has no width.
    double const aI = iw != 0.0 ? ih / iw : 0.0;
    double const aU = uh / uw;
    AGRect target = inner;
    // The relatively taller shape is limited by the inner height, the other by the inner width.
    // For u of 200 by 100 in an inner 100 by 100, aU is 0.5 and aI is 1, so the full width is
    // used, h is 50 and the target runs from y 25 to 75.
    if (std::fabs(aU) > std::fabs(aI)) {
        double const w = ih / std::fabs(aU);
        double const cx = (inner.x1 + inner.x2) / 2.0;
        target.x1 = cx - w / 2.0;
        target.x2 = cx + w / 2.0;
    } else {
        double const h = iw * std::fabs(aU);
        double const cy = (inner.y1 + inner.y2) / 2.0;
        target.y1 = cy - h / 2.0;
        target.y2 = cy + h / 2.0;
    }
    double const sx = (target.x2 - target.x1) / uw;
    double const sy = (target.y2 - target.y1) / uh;
    // The translation sends the corner of u to the corner of the target. With sx 0.5, u.x1 50 and
    // target.x1 0 it is -25, so x 50 lands on 0.
    return AGAffineTransform{sx, 0.0, 0.0, sy, target.x1 - u.x1 * sx, target.y1 - u.y1 * sy};
}

}  // namespace

CPanelMiniViewer::CPanelMiniViewer(LPanel* parent, LLayerSlates* layer, AKString const& style)
    : LPanel(parent, 0), LAppearenceClient(fAppearence, style), fLayer(layer)
{
    UpdatePanelFromAppearence();
}

// Const because DrawPanelSelf calls it; the results go to mutable members. fTransform and
// fViewedZone are set together on both ways out, so they describe the same moment.
void CPanelMiniViewer::UpdateGeometry() const
{
    AGRect const b = GetLocalBounds();
    AGRect const inner{b.x1 + kInnerMargin, b.y1 + kInnerMargin, b.x2 - kInnerMargin, b.y2 - kInnerMargin};
    AGRect slates = kAGNullRect;
    if (fLayer != nullptr) {
        // The box around every visible slate, in layer coordinates.
        bool any = false;
        for (unsigned int i = 0; i < fLayer->GetSlateCount(); ++i) {
            LSlate const* const slate = fLayer->GetSlate(i);
            // BuildPaths skips hidden and empty slates too, so the fit is computed for the slates
            // that are outlined.
            if (slate == nullptr || !slate->IsVisible() || IsEmptyRect(slate->GetLocalBounds()))
                continue;
            AGRect const r = slate->GetFrameInParent();
            // The first rectangle is taken as it is. Joining it to the null rectangle would
            // stretch the box to the origin.
            slates = any ? Union(slates, r) : r;
            any = true;
        }
    }
    AGRect const viewed = fLayer != nullptr ? fLayer->GetCurrentViewedBounds() : kAGNullRect;
    // With nothing to show, the remembered places are emptied along with the paths. The slate
    // count then differs from fPlaces.size() once there are slates again, which forces a full
    // rebuild.
    if (IsEmptyRect(slates) || IsEmptyRect(viewed)) {
        fTransform = kAGNullAffineTransform;
        fViewedZone = kAGNullRect;
        if (!fAllPath.IsEmpty() || !fSoundingPath.IsEmpty() || !fPlaces.empty()) {
            fAllPath.Clear();
            fSoundingPath.Clear();
            fPlaces.clear();
            fStates.clear();
        }
        return;
    }
    // The layer's rotation about its centre, as the window shows it.
    LGeoPlace const& place = fLayer->GetLayerPlace();
    // The concatenated transforms apply from left to right: the anchor goes to the origin, the
    // layer turns, and the anchor goes back, so the anchor itself does not move.
    AGAffineTransform const rotation = AGAffineTransformConcat(
        AGAffineTransformConcat(AGAffineTransformMakeTranslation(-place.anchor.x, -place.anchor.y),
                                AGAffineTransformMakeRotation(place.rotation)),
        AGAffineTransformMakeTranslation(place.anchor.x, place.anchor.y));
    // The viewed bounds are part of the fitted content, so the frame stays inside the panel when
    // the view has left the slates. Slates from x 0 to 1000 with a view from 2000 to 3000 give a
    // content 3000 wide. The slates are rotated first, while the viewed bounds are taken as
    // already in the rotated space.
    AGRect const content = Union(TransformRect(rotation, slates), viewed);
    AGAffineTransform const fit = FitInto(content, inner);
    // The slates need the rotation and then the fit, the viewed frame needs the fit alone.
    // Swapping the two would tilt the frame and leave the slates upright.
    fTransform = AGAffineTransformConcat(rotation, fit);
    fViewedZone = TransformRect(fit, viewed);
    UpdatePaths();
}

void CPanelMiniViewer::UpdatePaths() const
{
    unsigned int const count = fLayer->GetSlateCount();
    // The count is compared first and stops the loop below when it differs, which keeps fPlaces[i]
    // in range.
    bool rebuildAll = count != fPlaces.size();
    for (unsigned int i = 0; i < count && !rebuildAll; ++i)
        rebuildAll = fLayer->GetSlate(i)->GetSlatePlace() != fPlaces[i];
    if (rebuildAll) {
        fPlaces.resize(count);
        fStates.resize(count);
        for (unsigned int i = 0; i < count; ++i) {
            fPlaces[i] = fLayer->GetSlate(i)->GetSlatePlace();
            // The states are stored with the places, so the next frame does not see them as
            // changed and build the sounding path again.
            fStates[i] = fLayer->GetSlate(i)->SlateMiniatureState();
        }
        BuildPaths(true, true);
        return;
    }
    bool statesChanged = false;
    // The loop runs to its end after a first difference, because each stored state must be brought
    // up to date. Stopping early would cause another rebuild on the next frame.
    for (unsigned int i = 0; i < count; ++i) {
        int const state = fLayer->GetSlate(i)->SlateMiniatureState();
        if (state != fStates[i]) {
            fStates[i] = state;
            statesChanged = true;
        }
    }
    if (statesChanged)
        BuildPaths(false, true);
}

// Clears and refills the chosen paths in one pass over the slates, and counts each build. With all
// false, slates that are not sounding are passed over before any outline is made.
void CPanelMiniViewer::BuildPaths(bool all, bool sounding) const
{
    if (all) {
        fAllPath.Clear();
        ++fAllBuilds;
    }
    if (sounding) {
        fSoundingPath.Clear();
        ++fSoundingBuilds;
    }
    for (unsigned int i = 0; i < fLayer->GetSlateCount(); ++i) {
        LSlate const* const slate = fLayer->GetSlate(i);
        AGRect const& b = slate->GetLocalBounds();
        if (!slate->IsVisible() || IsEmptyRect(b))
            continue;
        // A slate in state 1 goes into both paths when both are built; with any other state it is
        // left out of the sounding path.
        bool const toSounding = sounding && slate->SlateMiniatureState() == 1;
        if (!all && !toSounding)
            continue;
        AGLPath outline;
        if ((slate->GetOptions() & kLSlateOptionCircle) != 0) {
            // The circle's diameter is the shorter side, centred in the bounds. Bounds of 300 by
            // 200 give a side of 200 and a circle from x 50 to 250.
            double const side = std::min(b.x2 - b.x1, b.y2 - b.y1);
            double const cx = (b.x1 + b.x2) / 2.0, cy = (b.y1 + b.y2) / 2.0;
            outline.AddEllipseInRect(AGRect{cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2}, true);
        } else {
            outline.AddRect(b, true);
        }
        // The slate's place in the layer.
        AGAffineTransform const& t = slate->GetLocalTransform();
        if (all)
            fAllPath.AddPath(outline, t);
        if (toSounding)
            fSoundingPath.AddPath(outline, t);
    }
    // Precomputing waits until the path is complete and is done once per build; the frames in
    // between reuse the result.
    if (all && !fAllPath.IsEmpty())
        fAllPath.Precompute();
    if (sounding && !fSoundingPath.IsEmpty())
        fSoundingPath.Precompute();
}

void CPanelMiniViewer::DrawPanelSelf(AGLContext const& context) const
{
    // Must come first, since everything drawn below reads the members it updates.
    UpdateGeometry();
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    copy.brush.SetStyleSolid(kBackgroundColor);
    copy.DrawRect(GetLocalBounds());
    AGAffineTransform const base = context.transform;
    // The fit applies before the panel's own transform. The background is drawn above this line
    // because it is in panel coordinates.
    copy.transform = AGAffineTransformConcat(fTransform, base);
    if (!fAllPath.IsEmpty()) {
        copy.brush.SetStyleSolid(kMiniSlatesColor0);
        copy.DrawPath(fAllPath);
    }
    // Drawn second because the sounding slates are in fAllPath as well and must cover their first
    // outline.
    if (!fSoundingPath.IsEmpty()) {
        copy.brush.SetStyleSolid(kMiniSlatesColor1);
        copy.DrawPath(fSoundingPath);
    }
    if (!IsEmptyRect(fViewedZone)) {
        // Starts again from the original context: fViewedZone is already in panel coordinates, and
        // the pen keeps its width of 2 whatever the fit.
        AGLContext frame(context);
        frame.brush.SetStyleNone();
        frame.pen.SetStyleSolid(kViewedZoneColor, kViewedZonePenWidth);
        frame.DrawRect(fViewedZone);
    }
}

// Takes touches anywhere in the panel. One that misses the frame is still caught, but starts no
// drag.
bool CPanelMiniViewer::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire*) const
{
    return true;
}

void CPanelMiniViewer::DoTouchEventSelf(LTouchEvent const& event)
{
    LRenderer const* const renderer = GetRenderer();
    // Losing the layer or entering a master mode ends a drag in progress. The return also keeps
    // fLayer from being used while null below.
    if (fLayer == nullptr || (renderer != nullptr && renderer->GetMasterMode() > 0)) {
        fDragging = false;
        return;
    }
    switch (event.state) {
    case kLTouchDown: {
        // The hit test needs the frame as it is now, which may have moved since the last draw.
        UpdateGeometry();
        if (IsEmptyRect(fViewedZone))
            return;
        AGRect grab = fViewedZone;
        double const cx = (grab.x1 + grab.x2) / 2.0, cy = (grab.y1 + grab.y2) / 2.0;
        // A small frame is widened about its centre so that it can still be grabbed. A frame from
        // x 100 to 110 has its centre at 105 and is caught from 89 to 121.
        if (grab.x2 - grab.x1 < kMinimumGrab) {
            grab.x1 = cx - kMinimumGrab / 2.0;
            grab.x2 = cx + kMinimumGrab / 2.0;
        }
        if (grab.y2 - grab.y1 < kMinimumGrab) {
            grab.y1 = cy - kMinimumGrab / 2.0;
            grab.y2 = cy + kMinimumGrab / 2.0;
        }
        AGPoint const p = event.localPosition;
        if (p.x >= grab.x1 && p.x <= grab.x2 && p.y >= grab.y1 && p.y <= grab.y2) {
            fDragging = true;
            fDragCentre = fLayer->GetLayerPlace().anchor;
        }
        break;
    }
    case kLTouchDrag: {
        if (!fDragging)
            return;
        // The offset is measured from the touch down and added to the centre stored then, so
        // rounding errors do not build up from event to event.
        AGPoint const d{event.localPosition.x - event.localDown.x, event.localPosition.y - event.localDown.y};
        AGAffineTransform const& t = fTransform;
        // The linear part of fTransform is inverted; its translation cancels out for a distance.
        // With a scale of 0.1 and no rotation, det is 0.01 and a move of 5 to the right gives 0.1
        // * 5 / 0.01 = 50 layer units. A zero determinant, as with the null transform, gives no
        // movement.
        double const det = t.a * t.d - t.b * t.c;
        AGPoint mapped = kAGNullPoint;
        if (det != 0.0)
            mapped = AGPoint{(t.d * d.x - t.c * d.y) / det, (-t.b * d.x + t.a * d.y) / det};
        if (fLayer->SetLayerCenter(AGPoint{fDragCentre.x + mapped.x, fDragCentre.y + mapped.y}))
            SetShouldRefresh();
        break;
    }
    case kLTouchUp:
    case kLTouchAbort:
        // An abort ends the drag just as an up does: the layer stays where the last drag event put
        // it.
        fDragging = false;
        fDragCentre = kAGNullPoint;
        break;
    default:
        break;
    }
}
