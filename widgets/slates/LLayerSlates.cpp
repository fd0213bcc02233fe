/*
 * Keeps a board of slates in order, moves it under its view and draws it. One place (origin, zoom,
 * rotation, anchor) holds the view's state, and a change to it must be followed by RenewTransform,
 * or the children keep the old transform. Direct setters change the place at once; animated moves
 * start an animation whose messages come back through ListenToAnimation, which applies them with
 * the same setters and tells the delegate of steps and finishes. Renderer messages start and end
 * the exclusive mode, which saves the places on entry and restores them on exit. Drawing first
 * decides from front to back what is hidden, then draws from back to front.
 */
#include "widgets/slates/LLayerSlates.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/geometry/LGeoPlaceFields.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/slates/LSlate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

namespace {

// Seconds for each move made through DoAnimatedSetLayerPlace, which includes restored places and
// settling on a constraint as well as zooms.
constexpr double kZoomDuration = 0.2;
constexpr double kGotoMin = 0.1;
constexpr double kGotoMax = 0.4;
// Points per second of a goto.
constexpr double kGotoSpeed = 5000.0;
// Zoom factors per second of the continuous zooms.
constexpr double kZoomInRate = 4.0;
constexpr double kZoomOutRate = 0.25;

}  // namespace

// The board starts unzoomed and unturned with its middle as the anchor. The origin stays null
// until a viewed size arrives. LPanel is built before LAnimated, so its renderer can already be
// asked for here.
LLayerSlates::LLayerSlates(LMainPanel* parent, unsigned int options)
    : LPanel(static_cast<LPanel*>(parent), options),
      LAnimated(LPanel::GetRenderer()), fPlace{kAGNullPoint, 1.0, 0.0,
                                               AGPoint{kLGeoLayerSize * 0.5, kLGeoLayerSize * 0.5}}
{
    SetBounds(AGRect{0.0, 0.0, kLGeoLayerSize, kLGeoLayerSize});
    RenewTransform();
}

// --- Slates ---

LSlate* LLayerSlates::GetSlate(unsigned int index) const { return LSlateArray(GetChildren()).GetSlate(index); }

LSlate* LLayerSlates::FindSlateByID(int id) const { return LSlateArray(GetChildren()).FindSlateByID(id); }

// Moves the slate to the front of its own proof only, so the grouping by proof survives. Answers
// false when the slate is null, not a child, alone, or already the last of its proof.
bool LLayerSlates::BringSlateToFront(LSlate* slate)
{
    // A copy is edited, and the children change only through SetChildrenOrder at the end.
    ATArray<LPanel*> order = GetChildren();
    unsigned int const n = order.Count();
    unsigned int const at = order.FindItemIndex(slate);
    if (slate == nullptr || n < 2 || at == ATArray<LPanel*>::kNotFound)
        return false;
    // Just after the last slate of the same proof.
    unsigned int last = at;
    // The whole rest of the list is walked and the last match wins, so the slate lands in front of
    // every later one of its proof.
    for (unsigned int i = at + 1; i < n; ++i) {
        auto const* other = dynamic_cast<LSlate const*>(order[i]);
        if (other != nullptr && other->GetSlateProof() == slate->GetSlateProof())
            last = i;
    }
    if (last == at)
        return false;
    // Removing the slate shifts the later ones down by one, so inserting at the old index `last`
    // puts it just after that slate. With A, B, C of proof 1 and D of proof 2, bringing A forward
    // has last = 2: the removal leaves B, C, D and the insertion gives B, C, A, D.
    order.RemoveUniqueItem(slate);
    order.Insert(last, slate);
    return SetChildrenOrder(order);
}

// The mirror of BringSlateToFront: the slate goes behind the others of its proof but stays in
// front of lower proofs.
bool LLayerSlates::SendSlateToBack(LSlate* slate)
{
    ATArray<LPanel*> order = GetChildren();
    unsigned int const n = order.Count();
    unsigned int const at = order.FindItemIndex(slate);
    if (slate == nullptr || n < 2 || at == ATArray<LPanel*>::kNotFound)
        return false;
    // Just before the first slate of the same proof.
    unsigned int first = at;
    for (unsigned int i = 0; i < at; ++i) {
        auto const* other = dynamic_cast<LSlate const*>(order[i]);
        if (other != nullptr && other->GetSlateProof() == slate->GetSlateProof()) {
            first = i;
            break;
        }
    }
    if (first == at)
        return false;
    // Here `first` lies before the slate, so the removal does not shift it and the insertion lands
    // just before that slate.
    order.RemoveUniqueItem(slate);
    order.Insert(first, slate);
    return SetChildrenOrder(order);
}

void LLayerSlates::UpdateSlatesOrder()
{
    std::vector<LPanel*> order(GetChildren().begin(), GetChildren().end());
    auto proof = [](LPanel const* p) {
        auto const* slate = dynamic_cast<LSlate const*>(p);
        return slate != nullptr ? slate->GetSlateProof() : 0;
    };
    // The sort must be stable: slates of equal proof keep the order that BringSlateToFront and
    // SendSlateToBack gave them. Higher proofs end up later in the list, which is nearer the
    // front; children that are not slates count as proof 0.
    std::stable_sort(order.begin(), order.end(), [&](LPanel* a, LPanel* b) { return proof(a) < proof(b); });
    ATArray<LPanel*> sorted;
    for (LPanel* p : order)
        sorted.Push(p);
    SetChildrenOrder(sorted);
    SetShouldRefresh();
}

// --- Place ---

void LLayerSlates::RenewTransform() { SetUserTransform(LGeoPlaceGetAffineTransform(fPlace)); }

bool LLayerSlates::SetLayerViewedSize(AGSize const& size, bool relayout)
{
    if (size == fViewedSize)
        return false;
    fViewedSize = size;
    if (relayout) {
        ForceRefresh(false);
    } else {
        // Without a relayout only the origin and the transform follow the new size; no refresh is
        // asked for and an exclusive slate is not refitted, as ResizePanelSelf would do.
        fPlace.origin = AGPoint{size.width * 0.5, size.height * 0.5};
        RenewTransform();
    }
    return true;
}

bool LLayerSlates::SetLayerPlace(LGeoPlace const& place)
{
    // Clamping comes before the comparison, so a request beyond the limits that clamps back to the
    // present place counts as no change. A place that is not finite is refused and the last good
    // one stays.
    LGeoPlace const p = LGeoPlaceLayerClamp(place);
    if (!LGeoPlaceIsFinite(p) || p == fPlace)
        return false;
    fPlace = p;
    return PlaceChanged(true);
}

// The place helpers in these three setters edit fPlace directly and answer whether it changed;
// PlaceChanged then renews the transform only when needed.
bool LLayerSlates::SetLayerCenter(AGPoint const& anchor) { return PlaceChanged(LGeoPlaceSetAnchor(fPlace, anchor)); }

bool LLayerSlates::SetLayerZoomCoeff(double zoom) { return PlaceChanged(LGeoPlaceSetZoom(fPlace, zoom)); }

bool LLayerSlates::SetLayerRotation(double rotation) { return PlaceChanged(LGeoPlaceSetRotation(fPlace, rotation)); }

bool LLayerSlates::PlaceChanged(bool changed)
{
    if (changed) {
        RenewTransform();
        SetShouldRefresh();
    }
    return changed;
}

AGRect LLayerSlates::GetCurrentViewedBounds() const
{
    // Half the view in layer units: a view of 1000 x 600 points at zoom 2 reaches 250 units to
    // each side of the anchor and 150 above and below it.
    double const hw = fViewedSize.width * 0.5 / fPlace.zoom;
    double const hh = fViewedSize.height * 0.5 / fPlace.zoom;
    return AGRect{fPlace.anchor.x - hw, fPlace.anchor.y - hh, fPlace.anchor.x + hw, fPlace.anchor.y + hh};
}

// Saved places form a stack, so each save should be paired with one RestorePreviousLayerPlace,
// which takes back the latest.
void LLayerSlates::SaveCurrentLayerPlace()
{
    if (fSavedPlaces.capacity() == 0)
        fSavedPlaces.reserve(4);
    fSavedPlaces.push_back(fPlace);
}

bool LLayerSlates::RestorePreviousLayerPlace(unsigned int mode)
{
    if (fSavedPlaces.empty())
        return false;
    LGeoPlace place = fSavedPlaces.back();
    fSavedPlaces.pop_back();
    // The view may have been resized since the save, so the saved origin is replaced by the
    // present centre. The answer is true once a place was taken off the stack, even if the mode
    // drops it or it equals the present place.
    place.origin = AGPoint{fViewedSize.width * 0.5, fViewedSize.height * 0.5};
    if (mode == 2)
        DoAnimatedSetLayerPlace(place);
    else if (mode == 1)
        SetLayerPlace(place);
    return true;
}

void LLayerSlates::ResizePanelSelf()
{
    // The origin and transform are renewed before the exclusive slate is refitted, because the fit
    // is worked out from fPlace and the viewed size.
    fPlace.origin = AGPoint{fViewedSize.width * 0.5, fViewedSize.height * 0.5};
    RenewTransform();
    SetShouldRefresh();
    LRenderer const* r = GetRenderer();
    if (r != nullptr && r->GetConstraints().GetMasterMode() == kLMasterModeExclusive)
        RefitExclusive();
}

// --- Constraints ---

LGeoConstraint LLayerSlates::GetLayerConstraint() const
{
    LRenderer const* r = GetRenderer();
    // Without a renderer the constraint is all zeros, which passes the `< 2` tests below and so
    // forbids nothing.
    return r != nullptr ? r->GetConstraints().GetLayerConstraint() : LGeoConstraint{0, 0, 0};
}

// Any master mode blocks navigation, and so does a position grid of 2 or more. CanZoom and
// CanRotate apply the same pattern to their own modes.
bool LLayerSlates::IsNavigationAllowed() const
{
    LRenderer const* r = GetRenderer();
    if (r != nullptr && r->GetConstraints().IsMasterModeOn())
        return false;
    return GetLayerConstraint().positionGrid < 2;
}

bool LLayerSlates::CanZoom() const
{
    LRenderer const* r = GetRenderer();
    return !(r != nullptr && r->GetConstraints().IsMasterModeOn()) && GetLayerConstraint().zoomMode < 2;
}

bool LLayerSlates::CanRotate() const
{
    LRenderer const* r = GetRenderer();
    return !(r != nullptr && r->GetConstraints().IsMasterModeOn()) && GetLayerConstraint().rotationMode < 2;
}

bool LLayerSlates::DoAnimatedLayerConstrainedIfNecessary(int direction)
{
    // The direction tells which way the user was going: +1 after zooming in or turning left, -1
    // after the opposite, 0 when the constraints themselves changed. True means that a settling
    // animation started.
    LGeoPlace const target = LGeoPlaceLayerGetConstrained(fPlace, GetLayerConstraint(), direction);
    if (target == fPlace)
        return false;
    return DoAnimatedSetLayerPlace(target);
}

// --- Animations ---

bool LLayerSlates::StartLayerAnimation(LGeoPlace const& to, double duration, unsigned int code, bool eased)
{
    // All place animations share one identifier and write the same fPlace, so the one under way is
    // ended first; two at once would pull the layer between them. The new one starts from the
    // place reached so far.
    KillAnimationOfID(kLLayerPlaceID);
    auto* animation = new LAnimationGeoPlace(this, kLLayerPlaceID, code, fPlace, to, duration, false, eased);
    return StartAnimation(animation, true);
}

bool LLayerSlates::StartLayerSpeed(LGeoPlace const& speeds, unsigned int code)
{
    // This animation has speeds and no target, so it runs until something ends it, normally the
    // matching Stop method.
    KillAnimationOfID(kLLayerPlaceID);
    auto* animation = new LAnimationGeoPlace(this, kLLayerPlaceID, code, fPlace, speeds, false);
    return StartAnimation(animation, true);
}

bool LLayerSlates::DoAnimatedSetLayerPlace(LGeoPlace const& place)
{
    // A request for the present place returns before StartLayerAnimation, so it does not end an
    // animation under way. The start message goes out only once the animation has really started.
    if (place == fPlace || !StartLayerAnimation(place, kZoomDuration, kLLayerZoomMessage, true))
        return false;
    Notify(kLLayerZoomStart);
    return true;
}

bool LLayerSlates::DoAnimatedGoto(AGPoint const& point)
{
    if (!IsNavigationAllowed())
        return false;
    // The distance is measured in points on screen, not in layer units: 1500 units at zoom 0.5 are
    // 750 points and take 0.15 seconds, while at zoom 2 they are 3000 points, whose 0.6 seconds
    // are cut to 0.4.
    double const pixels = std::hypot(point.x - fPlace.anchor.x, point.y - fPlace.anchor.y) * fPlace.zoom;
    // Written as a negation so that a NaN distance is refused too, along with trips of a point or
    // less.
    if (!(pixels > 1.0))
        return false;
    LGeoPlace target = fPlace;
    target.anchor = point;
    double const duration = std::clamp(pixels / kGotoSpeed, kGotoMin, kGotoMax);
    if (!StartLayerAnimation(target, duration, kLLayerGotoMessage, true))
        return false;
    Notify(kLLayerGotoStart);
    return true;
}

bool LLayerSlates::DoAnimatedZoomIn()
{
    if (!CanZoom() || !(fPlace.zoom < kLGeoZoomMax))
        return false;
    // Only the zoom differs in the target, so the anchor stays at the centre of the view while the
    // layer scales around it.
    LGeoPlace target = fPlace;
    target.zoom = LGeoPlaceScaleGetConstrained(fPlace.zoom, +2);
    return DoAnimatedSetLayerPlace(target);
}

bool LLayerSlates::DoAnimatedZoomOut()
{
    if (!CanZoom() || !(fPlace.zoom > kLGeoZoomMin))
        return false;
    LGeoPlace target = fPlace;
    target.zoom = LGeoPlaceScaleGetConstrained(fPlace.zoom, -2);
    return DoAnimatedSetLayerPlace(target);
}

// Unlike the stepped zooms, this asks neither CanZoom nor CanRotate, which both refuse in a master
// mode; BeginExclusive calls it for that mode.
bool LLayerSlates::DoAnimatedZoomDefault()
{
    if (fPlace.zoom == 1.0 && fPlace.rotation == 0.0)
        return false;
    LGeoPlace target = fPlace;
    target.zoom = 1.0;
    target.rotation = 0.0;
    return DoAnimatedSetLayerPlace(target);
}

bool LLayerSlates::StartAnimationZoomIn()
{
    if (!CanZoom() || !(fPlace.zoom < kLGeoZoomMax))
        return false;
    // The zoom of a speed is a factor and its rotation is added, so "no change" is 1.0 for the
    // zoom, as the rotations pass, and 0.0 for the rotation, as here.
    if (!StartLayerSpeed(LGeoPlace{kAGNullPoint, kZoomInRate, 0.0, kAGNullPoint}, kLLayerZoomMessage))
        return false;
    Notify(kLLayerZoomStart);
    return true;
}

bool LLayerSlates::StartAnimationZoomOut()
{
    if (!CanZoom() || !(fPlace.zoom > kLGeoZoomMin))
        return false;
    if (!StartLayerSpeed(LGeoPlace{kAGNullPoint, kZoomOutRate, 0.0, kAGNullPoint}, kLLayerZoomMessage))
        return false;
    Notify(kLLayerZoomStart);
    return true;
}

bool LLayerSlates::StartAnimationRotateLeft()
{
    if (!CanRotate() ||
        !StartLayerSpeed(LGeoPlace{kAGNullPoint, 1.0, kAnimRotaSpeed, kAGNullPoint}, kLLayerRotateMessage))
        return false;
    Notify(kLLayerRotateStart);
    return true;
}

bool LLayerSlates::StartAnimationRotateRight()
{
    if (!CanRotate() ||
        !StartLayerSpeed(LGeoPlace{kAGNullPoint, 1.0, -kAnimRotaSpeed, kAGNullPoint}, kLLayerRotateMessage))
        return false;
    Notify(kLLayerRotateStart);
    return true;
}

bool LLayerSlates::StopAnimationZoomIn()
{
    // The continuous zoom must end before the constrained place is computed, or its next step
    // would move the layer away again. False means the layer already stood on an allowed place,
    // not that nothing was stopped. The other Stop methods work alike.
    KillAnimationOfID(kLLayerPlaceID);
    return DoAnimatedLayerConstrainedIfNecessary(+1);
}

bool LLayerSlates::StopAnimationZoomOut()
{
    KillAnimationOfID(kLLayerPlaceID);
    return DoAnimatedLayerConstrainedIfNecessary(-1);
}

bool LLayerSlates::StopAnimationRotateLeft()
{
    KillAnimationOfID(kLLayerPlaceID);
    return DoAnimatedLayerConstrainedIfNecessary(+1);
}

bool LLayerSlates::StopAnimationRotateRight()
{
    KillAnimationOfID(kLLayerPlaceID);
    return DoAnimatedLayerConstrainedIfNecessary(-1);
}

bool LLayerSlates::DoAnimatedLayerSkate(AGPoint const& speed)
{
    if (!LAnimationSkate::CanStart(speed))
        return false;
    // The speed comes in view points but the anchor moves in layer units, so the skate gets the
    // inverse of the transform. A transform that cannot be inverted starts nothing.
    AGAffineTransform const t = LGeoPlaceGetAffineTransform(fPlace);
    double const det = t.a * t.d - t.b * t.c;
    if (det == 0.0)
        return false;
    // Only the turning and scaling part is inverted, since a speed has no position. With a = d = 2
    // and b = c = 0, det is 4 and the inverse scales by 2 / 4 = 0.5.
    AGAffineTransform const inverse{t.d / det, -t.b / det, -t.c / det, t.a / det, 0.0, 0.0};
    // The speed is negated because the anchor moves against the content: pushing the board to the
    // right brings points further left to the centre.
    auto* skate = new LAnimationSkate(this, AGPoint{-speed.x, -speed.y}, inverse, fPlace.anchor, kAGNullRect);
    return StartAnimation(skate, true);
}

void LLayerSlates::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (animation == nullptr || message == nullptr)
        return;
    bool const ended = animation->IsDead();
    if (message->code == kLAnimationSkateMessage) {
        // A skate's message carries a displacement to add to the present anchor, not a position.
        // Its last message only reports the finish; a step that leaves the anchor where it was
        // reports nothing.
        if (ended) {
            Notify(kLLayerPanFinish);
        } else if (SetLayerCenter(AGPoint{fPlace.anchor.x + message->x, fPlace.anchor.y + message->y})) {
            Notify(kLLayerPanStep);
        }
        return;
    }
    auto const* place = dynamic_cast<LAnimationGeoPlace const*>(animation);
    if (place == nullptr)
        return;
    unsigned int step = 0;
    unsigned int finish = 0;
    switch (message->code) {
    case kLLayerZoomMessage:
        step = kLLayerZoomStep;
        finish = kLLayerZoomFinish;
        break;
    case kLLayerGotoMessage:
        step = kLLayerGotoStep;
        finish = kLLayerGotoFinish;
        break;
    case kLLayerRotateMessage:
        step = kLLayerRotateStep;
        finish = kLLayerRotateFinish;
        break;
    default:
        return;
    }
    // The origin stays the view's centre whatever the animation started at.
    LGeoPlace present = place->GetCurrentPlace();
    present.origin = fPlace.origin;
    // The place is applied before any message goes out, so the delegate reads the new one. The
    // finish is reported even when the last step changed nothing, to pair with the start.
    bool const changed = SetLayerPlace(present);
    if (ended)
        Notify(finish);
    else if (changed)
        Notify(step);
    // The reveal follows the goto's messages last, when the layer already stands at this step's
    // place.
    if (message->code == kLLayerGotoMessage)
        fGotoAndReveal.MetaAnimate(animation, message);
}

// --- Goto and reveal ---

LPanelForSlate* LLayerSlates::FindPanelForSlateByUserID(int userID, bool skipSlates) const
{
    return LPanelForSlate::FindPanelForSlateByUserID(this, userID, skipSlates);
}

LGotoAndRevealPanel* LLayerSlates::EnsurePanelForSlateByUserID(int userID)
{
    return EnsurePanelForSlateByUserID(userID, false);
}

LPanelForSlate* LLayerSlates::EnsurePanelForSlateByUserID(int userID, bool skipSlates)
{
    if (userID == 0)
        return nullptr;
    // At most one slate is built: the first unbuilt one that says it holds the ID. The search
    // afterwards runs over the built panels, so it finds the new panel as well as one that existed
    // before.
    for (LPanel* child : GetChildren()) {
        auto* const slate = dynamic_cast<LSlate*>(child);
        if (slate != nullptr && !slate->IsSlateContentBuilt() && slate->HoldsSlateContentFor(userID)) {
            slate->EnsureSlateContentBuilt();
            break;
        }
    }
    return LPanelForSlate::FindPanelForSlateByUserID(this, userID, skipSlates);
}

// --- Renderer messages and the exclusive slate ---

void LLayerSlates::ListenToRenderer(LMessage const* message)
{
    LPanel::ListenToRenderer(message);
    if (message == nullptr)
        return;
    switch (message->code) {
    case kLRendConstraintsChanged:
        DoAnimatedLayerConstrainedIfNecessary(0);
        break;
    case kLRendMasterExclusiveBegan:
        // The user ID travels in the message's floating-point x, so it is rounded to the nearest
        // integer, not cut off.
        BeginExclusive(static_cast<int>(std::lround(message->x)));
        break;
    case kLRendMasterExclusiveEnded:
        EndExclusive(static_cast<int>(std::lround(message->x)));
        break;
    default:
        break;
    }
}

void LLayerSlates::BeginExclusive(int userID)
{
    // Saved before the zoom is reset, so that EndExclusive can bring back the place the user had.
    SaveCurrentLayerPlace();
    DoAnimatedZoomDefault();
    LSlate* exclusive = FindSlateByID(userID);
    if (exclusive != nullptr) {
        // The starting choice splits at 1000 points; later resizes go through the wider band of
        // RefitExclusive.
        fExclusiveLarger = fViewedSize.width > 1000.0;
        fLastViewedWidth = fViewedSize.width;
        exclusive->BringToFront();
        // The slate's own place is saved before it is fitted to the view; EndExclusive takes it
        // back.
        exclusive->SaveCurrentSlatePlace();
        exclusive->DoAnimatedSetSlatePlace(
            LGeoPlaceSlateGetConstrainedToFit(exclusive->GetSlatePlace(), fPlace, fViewedSize, fExclusiveLarger),
            false);
    }
    for (unsigned int i = 0; i < GetSlateCount(); ++i) {
        LSlate* slate = GetSlate(i);
        if (slate != nullptr && slate->GetUserID() != userID)
            slate->DoAnimatedSlateShowHide(false);
    }
}

void LLayerSlates::EndExclusive(int userID)
{
    // Undoes BeginExclusive: mode 2 animates both the layer and the slate back to their saved
    // places.
    RestorePreviousLayerPlace(2);
    if (LSlate* exclusive = FindSlateByID(userID))
        exclusive->RestorePreviousSlatePlace(2);
    for (unsigned int i = 0; i < GetSlateCount(); ++i) {
        LSlate* slate = GetSlate(i);
        if (slate == nullptr || slate->GetUserID() == userID)
            continue;
        // A hide under way ends first, then the slate shows at once.
        slate->KillAnimationOfID(kLSlatePlaceID);
        slate->SetVisible(true);
        slate->SetOpacity(1.0);
    }
}

// Follows a resize while one slate is exclusive. The larger fit is dropped below 800 points and
// taken up above 1200; between them the last choice holds, so dragging the window's edge does not
// make the slate flip. A larger slate narrowed to 900 stays larger, changes at 790, and widened
// again to 1100 stays smaller.
void LLayerSlates::RefitExclusive()
{
    LRenderer const* r = GetRenderer();
    LSlate* exclusive = r != nullptr ? FindSlateByID(r->GetConstraints().GetExclusiveSlateID()) : nullptr;
    if (exclusive == nullptr)
        return;
    double const width = fViewedSize.width;
    bool larger = fExclusiveLarger;
    if (width < 800.0 && larger)
        larger = false;
    else if (width > 1200.0 && !larger)
        larger = true;
    LGeoPlace const fit = LGeoPlaceSlateGetConstrainedToFit(exclusive->GetSlatePlace(), fPlace, fViewedSize, larger);
    if (larger != fExclusiveLarger) {
        fExclusiveLarger = larger;
        exclusive->DoAnimatedSetSlatePlace(fit, false);
    } else if (!exclusive->IsAnimationOfID(kLSlatePlaceID)) {
        // With the same choice of fit the slate follows the resize at once, except during an
        // animation of its place, which is left to run.
        exclusive->SetSlatePlace(fit);
    }
    fLastViewedWidth = width;
}

// --- Drawing ---

namespace {

// How many opaque slates nearest the front a slate behind is tested
// against: enough for slates stacked on one another.
constexpr size_t kCoversTested = 16;
// What a panel draws beyond its window bounds: a slate's aureola, a
// content's selection strokes (half their width), with room for the
// smoothing of edges.
constexpr double kSlateDrawnMargin = kLAppearAureolaWidth + 2.0;
constexpr double kContentDrawnMargin = 1.5;

// Typed as char to be stored in fDrawHow. kDrawWhole is also the value for children never
// examined, such as those out of view.
enum : char { kDrawWhole, kDrawFrameOnly, kDrawNothing };

AGRect Grown(AGRect const& r, double d) { return AGRect{r.x1 - d, r.y1 - d, r.x2 + d, r.y2 + d}; }

// The window rectangle the children of a panel draw in; empty without any.
AGRect ChildrenDrawnBounds(LPanel const* panel)
{
    AGRect drawn = kAGNullRect;
    // The first child's box replaces the null rectangle instead of being joined to it, which could
    // stretch the result to a place where nothing is drawn.
    bool any = false;
    for (LPanel const* child : panel->GetChildren()) {
        if (!child->CanDraw())
            continue;
        AGRect const b = Grown(child->GetWindowBounds(), kContentDrawnMargin);
        drawn = any ? AGRect{std::min(drawn.x1, b.x1), std::min(drawn.y1, b.y1), std::max(drawn.x2, b.x2),
                             std::max(drawn.y2, b.y2)}
                    : b;
        any = true;
    }
    return drawn;
}

// As the panel tree judges it: a panel wholly outside the rectangle to
// redraw (when there is one) is not drawn.
bool MissesView(LPanel const* panel, AGRect const& dirty)
{
    // An empty rectangle stands for no limit, so no panel misses the view then.
    bool const hasDirty = dirty.x1 < dirty.x2 && dirty.y1 < dirty.y2;
    return hasDirty && !LRectsOverlap(panel->GetWindowBounds(), dirty);
}

}  // namespace

// The running value is multiplied before each mix, so the same numbers in another order usually
// give another hash. Keys that compare equal hash equally, 0.0 and -0.0 included.
size_t LLayerSlates::StackKeyHash::operator()(StackKey const& key) const
{
    size_t h = 0;
    for (double v : key.values)
        h = h * 1000003u ^ std::hash<double>()(v);
    return h;
}

// Values are compared exactly, without tolerance: slates a hair apart get different keys and are
// left to the tests against the covers.
LLayerSlates::StackKey LLayerSlates::StackKeyOf(LSlate const& slate)
{
    AGAffineTransform const& t = slate.GetWindowTransform();
    AGRect const& b = slate.GetLocalBounds();
    return StackKey{{t.a, t.b, t.c, t.d, t.tx, t.ty, b.x1, b.y1, b.x2, b.y2}};
}

// What the opaque body of a slate in front paints over is not drawn: a
// slate wholly under it draws nothing, one whose frame shows around it
// draws its frame without its content. Either way its content builds no
// picture, and the frame looks exactly as before. A slate stacked right
// under one of the same place and outline draws nothing either: the front
// one's frame is where its frame would show.
void LLayerSlates::DrawChildrenSelf(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const
{
    ATArray<LPanel*> const& children = GetChildren();
    fDrawCovers.clear();
    // Every child starts as kDrawWhole, and the pass below only takes drawing away where a cover
    // is proven.
    fDrawHow.assign(children.Count(), kDrawWhole);
    fDrawStacks.clear();
    // Runs from the front, the end of the list, to the back, so the slates that may cover one are
    // known before it is judged. The test before the decrement lets the unsigned index reach 0 and
    // stop.
    for (unsigned int i = children.Count(); i-- > 0;) {
        LSlate const* slate = dynamic_cast<LSlate const*>(children[i]);
        // A slate out of view is not drawn: it covers nothing drawn, and
        // the slates in front tested as covers are those in view.
        if (slate == nullptr || !slate->CanDraw() || MissesView(slate, dirty))
            continue;
        // Under the front slate of a pile of slates of one place and
        // outline, however many stand in front elsewhere in view.
        auto const stack = fDrawStacks.emplace(StackKeyOf(*slate), slate);
        // emplace keeps an existing entry, so the map holds the frontmost slate of each key; a
        // failed insertion means that this slate lies under it.
        if (LSlate const* const front = stack.second ? nullptr : stack.first->second;
            front != nullptr && front->IsDrawnOpaque(context.opacity) && front->HidesSlateStackedUnder(*slate)) {
            AGRect const content = ChildrenDrawnBounds(slate);
            // Content can reach beyond the slate's outline, so matching outlines are not enough:
            // the front slate must also cover whatever the children draw.
            if (!(content.x1 < content.x2) || front->CoversWindowRect(content)) {
                fDrawHow[i] = kDrawNothing;
                continue;
            }
        }
        // One cover must hold the whole rectangle; two that cover it only together do not count,
        // which costs some drawing but hides nothing visible.
        auto covered = [&](AGRect const& r) {
            return std::any_of(fDrawCovers.begin(), fDrawCovers.end(),
                               [&](LSlate const* cover) { return cover->CoversWindowRect(r); });
        };
        if (!fDrawCovers.empty()) {
            if (covered(Grown(slate->GetWindowBounds(), kSlateDrawnMargin))) {
                fDrawHow[i] = kDrawNothing;
                continue;
            }
            AGRect const content = ChildrenDrawnBounds(slate);
            bool const hasContent = content.x1 < content.x2;
            bool const contentCovered = hasContent && covered(content);
            if ((!hasContent || contentCovered) &&
                std::any_of(fDrawCovers.begin(), fDrawCovers.end(),
                            [&](LSlate const* cover) { return cover->HidesSlateStackedUnder(*slate); })) {
                fDrawHow[i] = kDrawNothing;
                continue;
            }
            if (contentCovered)
                fDrawHow[i] = kDrawFrameOnly;
        }
        // Reached only by slates that draw at least their frame. Once the list is full, slates
        // further back are still tested against those in it.
        if (fDrawCovers.size() < kCoversTested && slate->IsDrawnOpaque(context.opacity))
            fDrawCovers.push_back(slate);
    }
    fContentShownNow.clear();
    for (unsigned int i = 0; i < children.Count(); ++i) {
        LPanel const* child = children[i];
        // Only a slate drawn whole counts as shown; one drawn as a frame has its content unseen,
        // like a slate out of view.
        bool shown = fDrawHow[i] == kDrawWhole && child->CanDraw() && !MissesView(child, dirty);
        // A slate about to be seen builds what it left unbuilt, and learns
        // when it comes into sight or leaves it (its watchers sleep while
        // it is unseen). Building a slate and drawing it the first time
        // cost what the frame's render budget allows (LRenderer): past it,
        // the slate shows without its content until a next frame builds
        // it (and its content stays unseen), so that many slates come into
        // view over a few frames, with the main loop's turns between them,
        // not in one long frame.
        auto* const slate = dynamic_cast<LSlate*>(children[i]);
        bool builds = slate != nullptr && shown && !slate->IsSlateContentBuilt();
        LRenderer const* const renderer = GetRenderer();
        if (builds && renderer != nullptr && renderer->IsFrameRenderBudgetSpent()) {
            // Another frame is asked for, since this one leaves the slate unbuilt. fDrawHow stays
            // kDrawWhole, so the slate is still drawn below.
            renderer->OweFrame();
            builds = false;
            shown = false;
        }
        auto const start = std::chrono::steady_clock::now();
        // The spending so far is noted to avoid counting twice: if building and drawing take 12 ms
        // and the panels reported 5 ms of that themselves, only 7 ms are added.
        double const spentBefore = renderer != nullptr ? renderer->GetFrameRenderSpent() : 0.0;
        if (builds)
            slate->EnsureSlateContentBuilt();
        // Sent only when the state changes, and after the building, so a slate told that it is
        // seen has its content.
        if (slate != nullptr && shown != slate->IsSlateSeen())
            slate->ListenToSlateSeen(shown);
        if (fDrawHow[i] == kDrawWhole)
            child->rDrawPanel(context, dirty, dimDisabled);
        else if (fDrawHow[i] == kDrawFrameOnly)
            child->DrawPanelWithoutChildren(context, dirty, dimDisabled);
        // What its panels spent of the budget already counts.
        if (builds && renderer != nullptr)
            renderer->SpendFrameRenderBudget(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
                (renderer->GetFrameRenderSpent() - spentBefore));
        // Pictures are let go only on the frame where a child stops being shown. The previous set
        // is searched by address and its pointers are not followed, so a panel deleted since then
        // does no harm.
        if (shown)
            fContentShownNow.insert(child);
        else if (fContentShown.count(child) != 0)
            for (LPanel const* content : child->GetChildren())
                content->rReleaseImageCaches();
    }
    // The swap makes this frame's set the one the next frame compares with; the old set is emptied
    // before its next use.
    fContentShown.swap(fContentShownNow);
}
