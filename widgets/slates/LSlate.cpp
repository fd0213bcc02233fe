/*
 * Keeps a slate's place on its layer, its size limits and the animations that change them. The
 * anchor of the place is half the slate's size, so SetSlatePlace and SetBounds each carry a change
 * over to the other side. The animated methods only start an animation and send the start notice;
 * ListenToAnimation then applies the steps through the plain setters and sends the step and finish
 * notices. Place, resize, show and hide animations share one ID, and each of them ends the one
 * before it.
 */
#include "widgets/slates/LSlate.h"

#include "widgets/animations/LAnimationSkate.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/geometry/LGeoPlaceFields.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/schedule/LWatcher.h"
#include "widgets/slates/LLayerSlates.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPlaceDuration = 0.2;
constexpr double kPlaceFastDuration = 0.07;
constexpr double kResizeDuration = 0.1;
constexpr double kShowHideDuration = 0.1;
// Shown and hidden slates grow from and shrink to this share of their zoom.
constexpr double kShowHideZoom = 0.9;

// A limit of zero or less means no limit on that side. The maximum is applied last and wins over a
// larger minimum: 50 with limits 100 and 80 gives 80.
double LimitAxis(double v, double minimum, double maximum)
{
    v = std::max(v, 0.0);
    if (minimum > 0.0)
        v = std::max(v, minimum);
    if (maximum > 0.0)
        v = std::min(v, maximum);
    return v;
}

}  // namespace

LSlate::LSlate(LLayerSlates* layer, int proof, AGSize const& defaultSize, AGRect const& minimaxBounds,
               unsigned int options, AKString const& style)
    : LPanelForSlate(layer, this, options | kLPanelOptionMiniatureCatches), LAppearenceClient(fAppear, style),
      fLayer(layer), fProof(proof), fDefaultSize(defaultSize), fMinimax(minimaxBounds)
{
    // The members are set by now, so the transform can be built from fPlace; the base constructor
    // runs too early for that.
    RenewTransform();
    RebuildMarks();
    SetShouldRefresh();
    UpdatePanelFromAppearence();
}

// --- Order and options ---

bool LSlate::BringToFront() { return fLayer != nullptr && fLayer->BringSlateToFront(this); }

bool LSlate::BringToFrontByHand()
{
    if (!BringToFront())
        return false;
    Notify(kLSlateBroughtToFront);
    return true;
}

bool LSlate::SendToBack() { return fLayer != nullptr && fLayer->SendSlateToBack(this); }

// The proof takes part in the layer's ordering, so a change has the layer sort its slates again.
// False means the value was the same and nothing was done.
bool LSlate::SetSlateProof(int proof)
{
    if (proof == fProof)
        return false;
    fProof = proof;
    if (fLayer != nullptr)
        fLayer->UpdateSlatesOrder();
    return true;
}

namespace {

// Goes through the whole tree, including panels that are not watchers themselves, since a watcher
// may sit at any depth.
void PutWatchersToSleep(LPanel* panel, bool asleep)
{
    if (auto* watcher = dynamic_cast<LWatcher*>(panel))
        watcher->SetWatcherAsleep(asleep);
    for (LPanel* child : panel->GetChildren())
        PutWatchersToSleep(child, asleep);
}

}  // namespace

bool LSlate::HoldsSlateContentFor(int) const { return false; }

// Watchers inside the slate sleep while it is not seen and wake when it is seen again.
void LSlate::ListenToSlateSeen(bool seen)
{
    fSeen = seen;
    PutWatchersToSleep(this, !seen);
}

bool LSlate::SetOptions(unsigned int options)
{
    // Two options are added back on each call, so a caller passing its own set cannot drop the
    // post drawing or the miniature catching the slate was built with.
    if (!LPanel::SetOptions(options | kLPanelOptionDrawPost | kLPanelOptionMiniatureCatches))
        return false;
    RebuildMarks();
    ForceRefresh(false);
    return true;
}

// --- Background and appearance ---

void LSlate::SetBackgroundImage(AGLImage const& image)
{
    fBackImage = image;
    fBackImageName = image.GetResourceName();
    SetShouldRefresh();
}

void LSlate::SetBackgroundImageName(AKString const& name)
{
    fBackImageName = name;
    if (LAppearenceCenter const* center = AppearCenter())
        center->GetImageFromResources(name, &fBackImage);
    SetShouldRefresh();
}

void LSlate::ListenToAppearenceChanged()
{
    // The picture of the appearance is taken only when no image name is set yet; a name given to
    // the slate wins.
    if (!fAppear.fBackPictureName.IsEmpty() && fBackImageName.IsEmpty())
        fBackImageName = fAppear.fBackPictureName;
    if (!fBackImageName.IsEmpty()) {
        if (LAppearenceCenter const* center = AppearCenter())
            center->GetImageFromResources(fBackImageName, &fBackImage);
    }
    RebuildMarks();
    LayoutMarks();
    SetShouldRefresh();
}

// --- Place ---

AGSize LSlate::LimitSize(AGSize const& size) const
{
    // fMinimax is not a rectangle in space: x1..x2 is the range of the width and y1..y2 that of
    // the height. {100, 50, 400, 0} allows widths of 100 to 400 and any height from 50 up.
    return AGSize{LimitAxis(size.width, fMinimax.x1, fMinimax.x2), LimitAxis(size.height, fMinimax.y1, fMinimax.y2)};
}

void LSlate::RenewTransform() { SetUserTransform(LGeoPlaceGetAffineTransform(fPlace)); }

bool LSlate::SetSlatePlace(LGeoPlace const& place)
{
    // A place that is not finite would poison every later transform.
    if (!LGeoPlaceIsFinite(place))
        return false;
    LGeoPlace p = LGeoPlaceSlateClamp(place);
    if (p == fPlace)
        return false;
    // A new anchor means a new size. An anchor of {150, 100} asks for 300 by 200; if the width is
    // limited to 200, the anchor becomes {100, 100} so that it still matches the bounds.
    if (p.anchor != fPlace.anchor) {
        AGSize const size = LimitSize(AGSize{2.0 * p.anchor.x, 2.0 * p.anchor.y});
        p.anchor = AGPoint{size.width * 0.5, size.height * 0.5};
        // SetBounds would otherwise write the anchor and renew the transform while the rest of
        // fPlace is still old. The flag holds that back until the whole place is stored below.
        fSettingPlace = true;
        SetBoundsSize(size);
        fSettingPlace = false;
    }
    fPlace = p;
    return PlaceChanged(true);
}

bool LSlate::SetSlateOrigin(AGPoint const& origin) { return PlaceChanged(LGeoPlaceSetOrigin(fPlace, origin)); }

bool LSlate::SetSlateScale(double zoom) { return PlaceChanged(LGeoPlaceSetZoom(fPlace, zoom)); }

bool LSlate::SetSlateRotation(double rotation) { return PlaceChanged(LGeoPlaceSetRotation(fPlace, rotation)); }

// The setters of single fields end here, so that the transform is renewed and a redraw asked for
// only on a real change, and the caller gets the flag back.
bool LSlate::PlaceChanged(bool changed)
{
    if (changed) {
        RenewTransform();
        SetShouldRefresh();
    }
    return changed;
}

bool LSlate::SetSlateSize(AGSize const& size, int fixedX, int fixedY)
{
    AGSize const s = LimitSize(size);
    // With a fixed side the origin has to move along with the size, so the change goes through the
    // place. With both at 0 only the bounds change.
    if (fixedX != 0 || fixedY != 0)
        return SetSlatePlace(LGeoPlaceSlateApplySize(fPlace, s, fixedX, fixedY));
    return SetBoundsSize(s);
}

bool LSlate::SetDefaultSize(AGSize const& size)
{
    if (size == fDefaultSize)
        return false;
    fDefaultSize = size;
    return true;
}

// The result tells whether the size changed, not whether the limits were taken: new limits that
// the present size already meets are stored and still give false.
bool LSlate::SetMinimaxBounds(AGRect const& bounds)
{
    if (bounds == fMinimax)
        return false;
    fMinimax = bounds;
    AGSize const present = GetSlateSize();
    AGSize const limited = LimitSize(present);
    if (limited == present)
        return false;
    AGRect const& b = GetBounds();
    // The top left corner of the bounds stays, and the size alone is cut or grown to the limits.
    return SetBounds(AGRect{b.x1, b.y1, b.x1 + limited.width, b.y1 + limited.height});
}

// The size is limited here as well, so bounds set from outside obey the same range. The anchor
// then follows to the new middle, except while SetSlatePlace is at work and stores it itself.
bool LSlate::SetBounds(AGRect const& bounds)
{
    AGSize const s = LimitSize(AGSize{bounds.x2 - bounds.x1, bounds.y2 - bounds.y1});
    if (!LPanel::SetBounds(AGRect{bounds.x1, bounds.y1, bounds.x1 + s.width, bounds.y1 + s.height}))
        return false;
    if (!fSettingPlace) {
        fPlace.anchor = AGPoint{s.width * 0.5, s.height * 0.5};
        RenewTransform();
    }
    return true;
}

void LSlate::UpdateSlateSizeWithExpectedSize() { SetSlateSize(GetPanelExpectedSize(), -1, +1); }

AGSize LSlate::GetPanelExpectedSizeSelf() const
{
    ATArray<LPanel*> const& children = GetChildren();
    // The first child is the content; others lie within it.
    if ((GetOptions() & kLSlateOptionCircle) != 0 || children.IsEmpty())
        return kAGNullSize;
    auto const* content = dynamic_cast<LPanelForSlate const*>(children[0]);
    if (content == nullptr)
        return kAGNullSize;
    AGSize const present = GetSlateSize();
    AGSize wish = content->GetPanelExpectedSize();
    // Without a wish on either axis the present size is returned before the marks are added;
    // otherwise the slate would grow by 32 at each call.
    if (wish.width < 0.0 && wish.height < 0.0)
        return present;
    unsigned int const options = GetOptions();
    // Room for the two 16-point resize marks on the resizing axis.
    if ((options & kLSlateOptionResizeV) != 0) {
        if (wish.height >= 0.0)
            wish.height += 32.0;
    } else if ((options & kLSlateOptionResizeH) != 0) {
        if (wish.width >= 0.0)
            wish.width += 32.0;
    }
    if (wish.width < 0.0)
        wish.width = present.width;
    if (wish.height < 0.0)
        wish.height = present.height;
    return wish;
}

void LSlate::SaveCurrentSlatePlace()
{
    if (fSavedPlaces.capacity() == 0)
        fSavedPlaces.reserve(4);
    fSavedPlaces.push_back(fPlace);
}

// Saved places form a stack, the latest coming back first. Mode 2 animates to it, mode 1 sets it
// at once, and other modes just drop it. True means a place was taken off the stack, even if the
// slate did not move.
bool LSlate::RestorePreviousSlatePlace(unsigned int mode)
{
    if (fSavedPlaces.empty())
        return false;
    LGeoPlace const place = fSavedPlaces.back();
    fSavedPlaces.pop_back();
    if (mode == 2)
        DoAnimatedSetSlatePlace(place, false);
    else if (mode == 1)
        SetSlatePlace(place);
    return true;
}

// --- Listeners ---

namespace {

// A child that is not a listener ends the walk on its branch: listeners nested below it do not get
// the message.
void rNotifySlateListeners(LPanel* panel, LSlate* slate, LMessage const* message)
{
    for (LPanel* child : panel->GetChildren()) {
        auto* listener = dynamic_cast<LSlateListener*>(child);
        if (listener == nullptr)
            continue;
        listener->ListenToSlate(slate, message);
        rNotifySlateListeners(child, slate, message);
    }
}

}  // namespace

// The slate hears its own message first, then its content from the outside in.
void LSlate::NotifySlateListeners(LMessage const* message)
{
    ListenToSlate(this, message);
    rNotifySlateListeners(this, this, message);
}

// --- Renderer ---

void LSlate::ListenToRenderer(LMessage const* message)
{
    LPanel::ListenToRenderer(message);
    if (message == nullptr)
        return;
    if (message->code == kLRendConstraintsChanged)
        DoAnimatedSlateConstrainedIfNecessary(false);
    // The handles are drawn only while the master mode is off.
    SetShouldRefresh();
}

// The slate's option and the renderer's constraint must both agree: a positionGrid of 2 or more
// stops moving by hand even on a movable slate. Scaling and rotating follow the same pattern with
// their own modes.
bool LSlate::CanMoveByHand() const
{
    LRenderer const* r = GetRenderer();
    if (r == nullptr || r->GetConstraints().IsMasterModeOn())
        return false;
    return (GetOptions() & kLSlateOptionMovable) != 0 && r->GetConstraints().GetSlateConstraint().positionGrid < 2;
}

bool LSlate::CanResizeByHand() const
{
    LRenderer const* r = GetRenderer();
    if (r == nullptr || r->GetConstraints().IsMasterModeOn() || (GetOptions() & kLSlateOptionCircle) != 0)
        return false;
    return (GetOptions() & (kLSlateOptionResizeH | kLSlateOptionResizeV)) != 0;
}

bool LSlate::CanScaleByHand() const
{
    LRenderer const* r = GetRenderer();
    if (r == nullptr || r->GetConstraints().IsMasterModeOn())
        return false;
    return (GetOptions() & kLSlateOptionScalable) != 0 && r->GetConstraints().GetSlateConstraint().zoomMode < 2;
}

bool LSlate::CanRotateByHand() const
{
    LRenderer const* r = GetRenderer();
    if (r == nullptr || r->GetConstraints().IsMasterModeOn())
        return false;
    return (GetOptions() & kLSlateOptionRotatable) != 0 && r->GetConstraints().GetSlateConstraint().rotationMode < 2;
}

// --- Animations ---

bool LSlate::StartPlaceAnimation(LGeoPlace const& from, LGeoPlace const& to, double duration, unsigned int code,
                                 bool linearZoom, bool eased)
{
    // The shared ID makes these animations replace one another; the message code is what tells
    // ListenToPlaceAnimation which kind is running.
    auto* animation = new LAnimationGeoPlace(this, kLSlatePlaceID, code, from, to, duration, linearZoom, eased);
    return StartAnimation(animation, true);
}

bool LSlate::DoAnimatedSetSlatePlace(LGeoPlace const& place, bool fast)
{
    if (!LGeoPlaceIsFinite(place) || place == fPlace)
        return false;
    // The running animation is ended before fPlace is read as the start, because its last message
    // can still change the place.
    KillAnimationOfID(kLSlatePlaceID);
    if (!StartPlaceAnimation(fPlace, place, fast ? kPlaceFastDuration : kPlaceDuration, kLSlatePlaceMessage, false,
                             true))
        return false;
    Notify(kLSlateScaleStart);
    return true;
}

bool LSlate::DoAnimatedSlateStature(unsigned int kind, AGPoint const& point)
{
    LGeoPlace target = fPlace;
    switch (kind) {
    case 3: {
        // The slate is turned against the layer, so that the two rotations cancel: on a layer
        // turned by 0.5 the slate goes to -0.5.
        double const layerRotation = fLayer != nullptr ? fLayer->GetLayerPlace().rotation : 0.0;
        target.zoom = 1.5;
        target.rotation = LGeoPlaceNormalizeRotation(-layerRotation);
        break;
    }
    case 2:
        target.zoom = 1.0;
        break;
    case 1:
        target.zoom = 0.5;
        break;
    default:
        target.zoom = 1.0;
        target.rotation = 0.0;
        break;
    }
    bool const pivot = point != kAGNullPoint;
    if (pivot) {
        // The point's position in the layer is taken with the old place, then the origin is chosen
        // so that the same point stays there under the new zoom and rotation.
        AGPoint const held = LGeoPlaceSlateGetGlobalPosInLayer(fPlace, point, false);
        target.origin = LGeoPlaceSlateGetOriginInLayer(target, point, held, false);
    }
    // Clamping comes before the comparison, so a target that the limits bring back to the present
    // place starts nothing.
    target = LGeoPlaceSlateClamp(target);
    if (target == fPlace)
        return false;
    KillAnimationOfID(kLSlatePlaceID);
    if (!StartPlaceAnimation(fPlace, target, kPlaceDuration, kLSlatePlaceMessage, pivot, true))
        return false;
    Notify(kLSlateScaleStart);
    return true;
}

bool LSlate::DoAnimatedSlateResize(AGSize const& size)
{
    LGeoPlace const target = LGeoPlaceSlateApplySize(fPlace, LimitSize(size), -1, +1);
    if (target == fPlace)
        return false;
    KillAnimationOfID(kLSlatePlaceID);
    if (!StartPlaceAnimation(fPlace, target, kResizeDuration, kLSlateResizeMessage, true, false))
        return false;
    Notify(kLSlateResizeStart);
    return true;
}

bool LSlate::DoAnimatedSlateShowHide(bool show)
{
    if (show) {
        // A slate that is being hidden still counts as visible, so fHiding is tested too; it can
        // be shown again before the hide is over.
        if (IsVisible() && !fHiding)
            return false;
        // A hide under way ends first (hidden, its place back).
        KillAnimationOfID(kLSlatePlaceID);
        // Read only after the kill, when the end of a hide has put the full zoom back. The slate
        // then grows from 0.9 of that zoom to all of it.
        LGeoPlace from = fPlace;
        from.zoom *= kShowHideZoom;
        if (!StartPlaceAnimation(from, fPlace, kShowHideDuration, kLSlateShowMessage, false, false))
            return false;
        // Transparent before it becomes visible, or it could appear at full strength before the
        // first step.
        SetOpacity(0.0);
        SetVisible(true);
        Notify(kLSlateShowStart);
        return true;
    }
    if (!IsVisible() || fHiding)
        return false;
    KillAnimationOfID(kLSlatePlaceID);
    LGeoPlace to = fPlace;
    to.zoom *= kShowHideZoom;
    // The steps of the hide write the shrinking zoom into fPlace, so the full place is kept here
    // for the end.
    fPlaceBeforeHide = fPlace;
    if (!StartPlaceAnimation(fPlace, to, kShowHideDuration, kLSlateHideMessage, false, false))
        return false;
    // Set only once the animation has started; a failed start must not leave the slate marked as
    // hiding.
    fHiding = true;
    Notify(kLSlateHideStart);
    return true;
}

bool LSlate::DoAnimatedSlateShow(AGPoint const& point, bool onlyIfHidden)
{
    if (onlyIfHidden && IsVisible() && !fHiding)
        return false;
    KillAnimationOfID(kLSlatePlaceID);
    // The slate appears with the point it was last hidden at lying on the given point, or with its
    // middle there when no such point is known.
    AGPoint const held = fHidePoint != kAGNullPoint ? fHidePoint : fPlace.anchor;
    LGeoPlace target = fPlace;
    target.origin = LGeoPlaceSlateGetOriginInLayer(fPlace, held, point, true);
    target = LGeoPlaceSlateClamp(target);
    LGeoPlace from = target;
    from.zoom *= kShowHideZoom;
    if (!StartPlaceAnimation(from, target, kShowHideDuration, kLSlateShowMessage, false, false))
        return false;
    SetOpacity(0.0);
    // The slate goes to its new origin before it is made visible, so it does not show at the old
    // one.
    SetSlateOrigin(target.origin);
    SetVisible(true);
    Notify(kLSlateShowStart);
    return true;
}

bool LSlate::DoAnimatedSlateHide(AGPoint const& point)
{
    if (!DoAnimatedSlateShowHide(false))
        return false;
    // Kept only when the hide really started, for the next DoAnimatedSlateShow to use.
    fHidePoint = point;
    return true;
}

// Does nothing when the constraint is {0, 0, 0} or the place already obeys it, so it can be called
// after each move or change of constraints.
bool LSlate::DoAnimatedSlateConstrainedIfNecessary(bool fast)
{
    LRenderer const* r = GetRenderer();
    if (r == nullptr || r->GetConstraints().IsMasterModeExclusive(this))
        return false;
    LGeoConstraint const c = r->GetConstraints().GetSlateConstraint();
    if (c == LGeoConstraint{0, 0, 0})
        return false;
    LGeoPlace const target = LGeoPlaceSlateGetConstrained(fPlace, c);
    if (target == fPlace)
        return false;
    return DoAnimatedSetSlatePlace(target, fast);
}

bool LSlate::DoAnimatedSlateSkate(AGPoint const& speed)
{
    if (!LAnimationSkate::CanStart(speed))
        return false;
    auto* skate = new LAnimationSkate(this, speed, kAGAffineTransformIdentity, fPlace.origin, kAGNullRect);
    return StartAnimation(skate, true);
}

void LSlate::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message == nullptr || animation == nullptr)
        return;
    switch (message->code) {
    case kLSlatePlaceMessage:
    case kLSlateResizeMessage:
    case kLSlateShowMessage:
    case kLSlateHideMessage:
        if (auto const* place = dynamic_cast<LAnimationGeoPlace const*>(animation))
            ListenToPlaceAnimation(place, message);
        return;
    case kLAnimationSkateMessage: {
        // The end of a skate may leave the slate off its constraint, so the correction is started
        // before the finish of the move is reported.
        if (animation->IsDead()) {
            DoAnimatedSlateConstrainedIfNecessary(false);
            Notify(kLSlateMoveFinish);
            return;
        }
        AGPoint const before = fPlace.origin;
        // The step reported is the difference in the stored origin, not the one asked for, so
        // listeners get the movement that took place.
        if (SetSlateOrigin(AGPoint{before.x + message->x, before.y + message->y}))
            Notify(kLSlateMoveStep, AGPoint{fPlace.origin.x - before.x, fPlace.origin.y - before.y});
        return;
    }
    default:
        LPanelForSlate::ListenToAnimation(animation, message);
    }
}

void LSlate::ListenToPlaceAnimation(LAnimationGeoPlace const* animation, LMessage const* message)
{
    bool const ended = animation->IsDead();
    // The place is applied before any notice goes out, so listeners find the slate already at the
    // new step. Changed can be false when the limits leave the place as it was, and then no scale
    // or resize step is sent.
    bool const changed = SetSlatePlace(animation->GetCurrentPlace());
    switch (message->code) {
    case kLSlatePlaceMessage:
        if (ended)
            Notify(kLSlateScaleFinish);
        else if (changed)
            Notify(kLSlateScaleStep);
        break;
    case kLSlateResizeMessage:
        if (ended)
            Notify(kLSlateResizeFinish);
        else if (changed)
            Notify(kLSlateResizeStep);
        break;
    case kLSlateShowMessage:
        if (ended) {
            // A show that is cut short can end away from its target, so the full place is set here
            // along with the full opacity.
            SetSlatePlace(animation->GetTargetPlace());
            SetOpacity(1.0);
            Notify(kLSlateShowFinish);
        } else {
            SetOpacity(animation->GetProgress());
            Notify(kLSlateShowStep);
        }
        break;
    case kLSlateHideMessage:
        if (ended) {
            fHiding = false;
            // Hidden first, then given its old place and opacity, so the restored slate is not
            // seen for a moment. The next show starts from the full zoom.
            SetVisible(false);
            SetSlatePlace(fPlaceBeforeHide);
            SetOpacity(1.0);
            Notify(kLSlateHideFinish);
        } else {
            SetOpacity(1.0 - animation->GetProgress());
            Notify(kLSlateHideStep);
        }
        break;
    default:
        break;
    }
}

// --- Slate array ---

LSlate* LSlateArray::GetSlate(unsigned int index) const
{
    return index < fPanels.Count() ? dynamic_cast<LSlate*>(fPanels[index]) : nullptr;
}

// ID 0 is what a panel has until one is given to it, so it names no slate in particular and finds
// none. With a repeated ID the first in the array is returned.
LSlate* LSlateArray::FindSlateByID(int id) const
{
    if (id == 0)
        return nullptr;
    for (LPanel* panel : fPanels) {
        auto* slate = dynamic_cast<LSlate*>(panel);
        if (slate != nullptr && slate->GetUserID() == id)
            return slate;
    }
    return nullptr;
}
