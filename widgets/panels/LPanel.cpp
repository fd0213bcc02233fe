/*
 * Implements a tree of rectangular widgets: each panel owns its children, places them in its own
 * local space and caches its transforms to and from the window. Geometry setters store the new
 * value, recompute the cached transforms down the subtree and then ask the renderer to redraw.
 * Visibility and enabling are kept twice, as the panel's own flag and as one combined with its
 * ancestors', which is pushed down the tree on a change. Drawing takes children in array order, so
 * the last one lies on top, and hit tests walk them backwards to match.
 */
#include "widgets/panels/LPanel.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLImage.h"
#include "graphics/gl/AGLImageProcs.h"
#include "graphics/images/AGGraphicsMgr.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/schedule/LAnimated.h"

#include <algorithm>
#include <cmath>

namespace {

// Room reserved on the first child and for a hit chain.
constexpr unsigned int kChildrenReserve = 8;
constexpr unsigned int kChainReserve = 10;

// Takes all four corners because a turned rectangle can have its extremes at any of them: a 10 by
// 10 square turned by 45 degrees gets a box about 14.1 wide.
AGRect BoundingBoxUnder(AGAffineTransform const& t, AGRect const& r)
{
    AGPoint const corners[4] = {
        AGAffineTransformApply(t, AGPoint{r.x1, r.y1}), AGAffineTransformApply(t, AGPoint{r.x2, r.y1}),
        AGAffineTransformApply(t, AGPoint{r.x2, r.y2}), AGAffineTransformApply(t, AGPoint{r.x1, r.y2})};
    AGRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (AGPoint const& c : corners) {
        box.x1 = std::min(box.x1, c.x);
        box.y1 = std::min(box.y1, c.y);
        box.x2 = std::max(box.x2, c.x);
        box.y2 = std::max(box.y2, c.y);
    }
    return box;
}

bool LocalBoundsContain(AGRect const& local, AGPoint const& p)
{
    // Edges count as inside, so a point on the border of two adjoining panels lies in both and the
    // order of the walk decides.
    return p.x >= local.x1 && p.x <= local.x2 && p.y >= local.y1 && p.y <= local.y2;
}

// Whether a panel's window bounds lie outside the rectangle to redraw (an
// empty one redraws everything).
bool MissesDirty(AGRect const& windowBounds, AGRect const& dirty)
{
    bool const hasDirty = dirty.x1 < dirty.x2 && dirty.y1 < dirty.y2;
    return hasDirty && !LRectsOverlap(windowBounds, dirty);
}

}  // namespace

// Root mean square of the lengths of the two transformed axes. A uniform scale gives itself, a
// rotation gives 1, and factors of 1 and 7 give 5.
double LTransformScale(AGAffineTransform const& t)
{
    return std::sqrt((t.a * t.a + t.b * t.b + t.c * t.c + t.d * t.d) * 0.5);
}

int LTransformScaleClass(AGAffineTransform const& t)
{
    double const s = LTransformScale(t);
    if (s < 0.65)
        return -1;
    return s < 1.5 ? 0 : 1;
}

bool LRectsOverlap(AGRect const& a, AGRect const& b)
{
    // Strict comparison: rectangles that only touch, such as 0 to 10 and 10 to 20, do not overlap,
    // nor does one without area.
    return std::min(a.x2, b.x2) > std::max(a.x1, b.x1) && std::min(a.y2, b.y2) > std::max(a.y1, b.y1);
}

// --- Construction ---

LPanel::LPanel(LRenderer* renderer, unsigned int options) : fRenderer(renderer), fParent(nullptr), fOptions(options) {}

// parent must not be null. The renderer is told before the panel joins the parent's list and while
// only the LPanel part exists, so it cannot reach a subclass's overrides from that call.
LPanel::LPanel(LPanel* parent, unsigned int options)
    : fRenderer(parent->fRenderer), fParent(parent), fOptions(options), fVisibleInChain(parent->fVisibleInChain),
      fEnabledInChain(parent->fEnabledInChain)
{
    if (fRenderer != nullptr)
        fRenderer->NotifyPanelIsCreatedOrDeleted(this, true);
    if (parent->fChildren.Capacity() < kChildrenReserve)
        parent->fChildren.Reserve(kChildrenReserve);
    parent->fChildren.Push(this);
    // A new child starts with empty bounds but already lives in the parent's
    // window space.
    rLowUpdateTransforms(false, parent->fWindowTransform);
}

LAppearenceCenter const* LPanel::AppearCenter() const
{
    return fRenderer != nullptr ? &fRenderer->GetAppearCenter() : nullptr;
}

LPanel::~LPanel()
{
    if (fRenderer != nullptr)
        fRenderer->NotifyPanelIsCreatedOrDeleted(this, false);
    // Each child takes itself out of fChildren in its own destructor, which is what ends this
    // loop. Children must therefore come from new, and deleting one directly unlinks it the same
    // way.
    while (!fChildren.IsEmpty())
        delete fChildren.Last();
    if (fParent != nullptr)
        fParent->fChildren.RemoveUniqueItem(this);
}

LMainPanel::LMainPanel(LRenderer* renderer) : LPanel(renderer, 0)
{
    if (renderer != nullptr)
        renderer->LowSetMainPanel(this);
}

void LMainPanel::DrawPanelSelf(AGLContext const&) const {}

// --- Tree ---

bool LPanel::IsFirstChild() const { return fParent != nullptr && fParent->fChildren.First() == this; }

bool LPanel::IsLastChild() const { return fParent != nullptr && fParent->fChildren.Last() == this; }

bool LPanel::IsUniqueChild() const { return fParent != nullptr && fParent->fChildren.Count() == 1; }

bool LPanel::BringToFront()
{
    if (fParent == nullptr || fParent->fChildren.Count() < 2 || IsLastChild())
        return false;
    fParent->fChildren.RemoveUniqueItem(this);
    fParent->fChildren.Push(this);
    fParent->SetShouldRefresh();
    return true;
}

bool LPanel::SendToBack()
{
    if (fParent == nullptr || fParent->fChildren.Count() < 2 || IsFirstChild())
        return false;
    fParent->fChildren.RemoveUniqueItem(this);
    fParent->fChildren.Insert(0, this);
    fParent->SetShouldRefresh();
    return true;
}

bool LPanel::SetChildrenOrder(ATArray<LPanel*> const& order)
{
    if (order.Count() != fChildren.Count())
        return false;
    bool same = true;
    // With equal counts and no child twice in fChildren, finding each child in the new order
    // proves it a permutation: for children a, b the order a, a fails because b is missing.
    for (unsigned int i = 0; i < order.Count(); ++i) {
        if (order[i] != fChildren[i])
            same = false;
        if (fChildren.FindItemIndex(order[i]) == ATArray<LPanel*>::kNotFound ||
            order.FindItemIndex(fChildren[i]) == ATArray<LPanel*>::kNotFound)
            return false;
    }
    if (same)
        return false;
    fChildren = order;
    SetShouldRefresh();
    return true;
}

// --- Geometry and state ---

AGAffineTransform const& LPanel::ParentWindowTransform() const
{
    return fParent != nullptr ? fParent->fWindowTransform : kAGAffineTransformIdentity;
}

bool LPanel::SetBounds(AGRect const& bounds)
{
    if (bounds == fBounds)
        return false;
    bool const sized =
        bounds.x2 - bounds.x1 != fBounds.x2 - fBounds.x1 || bounds.y2 - bounds.y1 != fBounds.y2 - fBounds.y1;
    fBounds = bounds;
    fLocalBounds = AGRect{0.0, 0.0, bounds.x2 - bounds.x1, bounds.y2 - bounds.y1};
    // Must come before ResizePanelSelf and SetShouldRefresh, which then work with the new
    // transforms and window bounds.
    rLowUpdateTransforms(true, ParentWindowTransform());
    if (sized) {
        ResizePanelSelf();
        fResized = true;
    }
    SetShouldRefresh();
    return true;
}

bool LPanel::SetBoundsOrigin(AGPoint const& origin)
{
    if (origin.x == fBounds.x1 && origin.y == fBounds.y1)
        return false;
    return SetBounds(
        AGRect{origin.x, origin.y, origin.x + (fBounds.x2 - fBounds.x1), origin.y + (fBounds.y2 - fBounds.y1)});
}

bool LPanel::SetBoundsSize(AGSize const& size)
{
    if (size.width == fBounds.x2 - fBounds.x1 && size.height == fBounds.y2 - fBounds.y1)
        return false;
    return SetBounds(AGRect{fBounds.x1, fBounds.y1, fBounds.x1 + size.width, fBounds.y1 + size.height});
}

bool LPanel::SetOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == fOpacity)
        return false;
    fOpacity = opacity;
    SetShouldRefresh();
    return true;
}

bool LPanel::SetVisible(bool visible) { return SetChainFlag(visible, &LPanel::fVisible, &LPanel::fVisibleInChain); }

bool LPanel::SetEnabled(bool enabled) { return SetChainFlag(enabled, &LPanel::fEnabled, &LPanel::fEnabledInChain); }

// own and inChain name a matching pair of members, so visibility and enabling share this code. The
// state above a root panel counts as true.
bool LPanel::SetChainFlag(bool value, ChainFlag own, ChainFlag inChain)
{
    if (value == this->*own)
        return false;
    this->*own = value;
    // The place a panel leaves as it hides, then the one it shows in.
    SetShouldRefresh();
    // SetShouldRefresh tests fVisibleInChain, so on hiding only the call before this update can
    // mark anything, and on showing only the one after it.
    rLowParentChainStateHasChanged(fParent != nullptr ? fParent->*inChain : true, own, inChain);
    SetShouldRefresh();
    return true;
}

void LPanel::rLowParentChainStateHasChanged(bool parentChain, ChainFlag own, ChainFlag inChain)
{
    bool const chain = parentChain && this->*own;
    // Descendants depend on this panel only through the combined flag, so an unchanged value ends
    // the walk: showing a parent does not reach below a child that is itself hidden.
    if (chain == this->*inChain)
        return;
    this->*inChain = chain;
    VisibleOrEnabledStateHasChangedSelf();
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->rLowParentChainStateHasChanged(chain, own, inChain);
}

bool LPanel::SetOptions(unsigned int options)
{
    if (options == fOptions)
        return false;
    fOptions = options;
    SetShouldRefresh();
    return true;
}

bool LPanel::SetOption(unsigned int bits, bool on) { return SetOptions(on ? fOptions | bits : fOptions & ~bits); }

void LPanel::SetShouldRefresh()
{
    if (fVisibleInChain && fRenderer != nullptr)
        fRenderer->SetShouldRefresh(fWindowBounds);
}

bool LPanel::SetUserTransform(AGAffineTransform const& transform)
{
    if (transform == fUserTransform)
        return false;
    fUserTransform = transform;
    rLowUpdateTransforms(true, ParentWindowTransform());
    SetShouldRefresh();
    return true;
}

void LPanel::LowUpdateTransforms(bool recursive) { rLowUpdateTransforms(recursive, ParentWindowTransform()); }

void LPanel::rLowUpdateTransforms(bool recursive, AGAffineTransform const& parentWindow)
{
    AGAffineTransform const& u = fUserTransform;
    // The user transform works in the panel's own coordinates and the bounds origin is added after
    // it, so a user scale does not move the origin.
    fLocalTransform = AGAffineTransform{u.a, u.b, u.c, u.d, u.tx + fBounds.x1, u.ty + fBounds.y1};
    // Local first, then the parent's. The parent's window transform must already be current, which
    // is why updates run from the top down.
    fWindowTransform = AGAffineTransformConcat(fLocalTransform, parentWindow);

    AGAffineTransform const& w = fWindowTransform;
    double const det = w.a * w.d - w.b * w.c;
    fInvertible = det != 0.0;
    if (fInvertible) {
        // For a scale of 2 and offsets 10 and 20, det is 4 and the inverse has scale 0.5 and
        // offsets -5 and -10, so x = 14 goes back to 2.
        fInverseWindowTransform = AGAffineTransform{w.d / det,
                                                    -w.b / det,
                                                    -w.c / det,
                                                    w.a / det,
                                                    (w.c * w.ty - w.d * w.tx) / det,
                                                    (w.b * w.tx - w.a * w.ty) / det};
    } else {
        fInverseWindowTransform = kAGNullAffineTransform;
    }
    fFrameInParent = BoundingBoxUnder(fLocalTransform, fLocalBounds);
    fWindowBounds = BoundingBoxUnder(fWindowTransform, fLocalBounds);
    fLocalScaleClass = LTransformScaleClass(fLocalTransform);
    fWindowScaleClass = LTransformScaleClass(fWindowTransform);
    // Local bounds start at 0, so x2 and y2 are width and height. A 20 by 10 panel at window scale
    // 0.5 has a short side of 5 and is not big enough.
    fBigEnough = std::min(fLocalBounds.x2, fLocalBounds.y2) * LTransformScale(fWindowTransform) >= 8.0;
    if (recursive) {
        for (unsigned int i = 0; i < fChildren.Count(); ++i)
            fChildren[i]->rLowUpdateTransforms(true, fWindowTransform);
    }
}

void LPanel::ForceRefresh(bool wholeSubtree)
{
    if (!wholeSubtree) {
        LowUpdateTransforms(true);
        ResizePanelSelf();
    } else {
        // Marks left by earlier SetBounds calls would make rForceResize skip those panels, so they
        // are cleared through the whole subtree first.
        rClearResized();
        rForceResize();
    }
    SetShouldRefresh();
}

void LPanel::rClearResized()
{
    fResized = false;
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->rClearResized();
}

void LPanel::rForceResize()
{
    // A parent's layout that resized this child through SetBounds has already laid it out and
    // updated its subtree's transforms, so it is not done twice. The transforms are updated one
    // level at a time because the walk goes on to the children.
    if (!fResized) {
        LowUpdateTransforms(false);
        ResizePanelSelf();
        fResized = true;
    }
    // A parent's layout may add or remove children: walk by index.
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->rForceResize();
}

// --- Document hooks ---

void LPanel::SetDocumentModified(unsigned int flags)
{
    if (flags != 0 && fRenderer != nullptr)
        fRenderer->SetDocumentModified(flags);
}

void LPanel::SetDocumentNeedsUpdateMenuBar()
{
    if (fRenderer != nullptr)
        fRenderer->SetDocumentNeedsUpdateMenuBar();
}

// --- Animations ---

bool LPanel::IsSomeAnimationInPanelOrChildren() const
{
    if (LAnimated const* animated = dynamic_cast<LAnimated const*>(this)) {
        if (animated->IsAnimation())
            return true;
    }
    for (LPanel const* child : fChildren) {
        if (child->IsSomeAnimationInPanelOrChildren())
            return true;
    }
    return false;
}

void LPanel::KillAnimationsInPanelAndChildren()
{
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->KillAnimationsInPanelAndChildren();
    if (LAnimated* animated = dynamic_cast<LAnimated*>(this))
        animated->KillAnimations();
}

// --- Hooks: the base does nothing ---

void LPanel::ListenToRenderer(LMessage const*) {}
void LPanel::ResizePanelSelf() {}
void LPanel::VisibleOrEnabledStateHasChangedSelf() {}
void LPanel::DrawPanelPostSelf(AGLContext const&) const {}
void LPanel::DrawDebugEdgesSelf(AGLContext const&) const {}
bool LPanel::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire*) const { return false; }
void LPanel::DoTouchEventSelf(LTouchEvent const&) {}
bool LPanel::DoWheelCatchSelf(AGPoint const&) const { return false; }
void LPanel::DoWheelEventSelf(LWheelEvent const&) {}
bool LPanel::DoDragCatchSelf(AKString const&) const { return false; }
unsigned int LPanel::GetTooltipID(AGPoint const&) const { return fTooltipID; }

// --- Drawing ---

bool LPanel::CanDraw() const { return fVisible && fBounds.x1 < fBounds.x2 && fBounds.y1 < fBounds.y2; }

void LPanel::rDrawPanel(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const
{
    LowDrawPanel(context, dirty, dimDisabled, true);
}

void LPanel::DrawPanelWithoutChildren(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const
{
    LowDrawPanel(context, dirty, dimDisabled, false);
}

void LPanel::LowDrawPanel(AGLContext const& context, AGRect const& dirty, bool dimDisabled, bool children) const
{
    // Tests the panel's own flag only: in a full drawing pass a hidden ancestor has already cut
    // the walk. Children are skipped along with a panel that misses the dirty rectangle, even
    // where they reach beyond it.
    if (!CanDraw() || MissesDirty(fWindowBounds, dirty))
        return;
    AGLContext copy(context);
    copy.transform = AGAffineTransformConcat(fLocalTransform, context.transform);
    // The incoming context holds the parent's opacity, so values multiply down the tree: 0.5
    // inside 0.5 draws at 0.25.
    copy.opacity = std::clamp(context.opacity * fOpacity, 0.0, 1.0);
    if (dimDisabled && !fEnabled)
        copy.tint = std::clamp(copy.tint * 0.6, 0.0, 4.0);
    // Children inherit the dimmed tint through copy, so dimming is switched off below a disabled
    // panel; otherwise two nested disabled panels would come out at 0.36 instead of 0.6.
    bool const childDim = dimDisabled && fEnabled;
    DrawPanelSelf(copy);
    if (children)
        DrawChildrenSelf(copy, dirty, childDim);
    if ((fOptions & kLPanelOptionDrawPost) != 0)
        DrawPanelPostSelf(copy);
}

void LPanel::ReleaseImageCachesSelf() const {}

void LPanel::rReleaseImageCaches() const
{
    ReleaseImageCachesSelf();
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->rReleaseImageCaches();
}

void LPanel::DrawChildrenSelf(AGLContext const& context, AGRect const& dirty, bool dimDisabled) const
{
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->rDrawPanel(context, dirty, dimDisabled);
}

void LPanel::rDrawDebugEdges(AGLContext const& context, AGRect const& dirty) const
{
    if (!CanDraw() || MissesDirty(fWindowBounds, dirty))
        return;
    AGLContext copy(context);
    copy.transform = AGAffineTransformConcat(fLocalTransform, context.transform);
    copy.brush = kAGNullBrush;
    copy.pen.SetStyleSolid(kDebugPanelEdgesColor, 1.0);
    copy.DrawRect(fLocalBounds);
    DrawDebugEdgesSelf(copy);
    for (unsigned int i = 0; i < fChildren.Count(); ++i)
        fChildren[i]->rDrawDebugEdges(copy, dirty);
}

namespace {

void DrawPanelIntoImage(AGLContext const& context, double, AGRect const&, void const* userData)
{
    LPanel const* panel = static_cast<LPanel const*>(userData);
    // The panel draws itself through its local transform: undo it so that
    // its local bounds fill the image.
    AGAffineTransform const& l = panel->GetLocalTransform();
    double const det = l.a * l.d - l.b * l.c;
    if (det == 0.0)
        return;
    AGAffineTransform const inverse{
        l.d / det, -l.b / det, -l.c / det, l.a / det, (l.c * l.ty - l.d * l.tx) / det, (l.b * l.tx - l.a * l.ty) / det};
    AGLContext copy(context);
    // rDrawPanel puts the local transform in front of this one, and the two cancel to leave the
    // image's own transform.
    copy.transform = AGAffineTransformConcat(inverse, context.transform);
    // The empty dirty rectangle switches off the window bounds test, which means nothing inside an
    // image.
    panel->rDrawPanel(copy, kAGNullRect, true);
}

}  // namespace

// Gives null for a panel without area. For one whose own visible flag is off, the drawing proc
// draws nothing.
AGLImage* LPanel::CreateImageOfPanel(double factor) const
{
    AGSize const size{fLocalBounds.x2, fLocalBounds.y2};
    if (size.width <= 0.0 || size.height <= 0.0)
        return nullptr;
    return AGLImageCreateWithProc(static_cast<AGLImageDrawProc>(&DrawPanelIntoImage), size, factor, gAGDisplayScale,
                                  this);
}

// --- Hit testing ---

bool LPanel::ContainsWindowPoint(AGPoint const& p) const
{
    // A singular transform folds the panel onto a line or a point: it shows
    // nothing and must catch nothing (its inverse would send every point to
    // the origin, which its local bounds contain).
    if (!fInvertible)
        return false;
    // Testing in local space follows the real outline of a turned panel, where the window bounding
    // box would also take in the empty corners.
    return LocalBoundsContain(fLocalBounds, AGAffineTransformApply(fInverseWindowTransform, p));
}

bool LPanel::GrabPanelsChainAtPosition(ATArray<LPanel*>* chain, AGPoint const& p) const
{
    chain->Clear();
    chain->Reserve(kChainReserve);
    rGrabPanelsChainAtPosition(chain, p);
    return !chain->IsEmpty();
}

// Builds the chain from the deepest panel outwards, with children visited from the topmost down
// and each panel pushed after its descendants, so the starting panel comes last. Overlapping
// siblings can all be in it, and a child is not reached at points outside its parent's bounds.
void LPanel::rGrabPanelsChainAtPosition(ATArray<LPanel*>* chain, AGPoint const& p) const
{
    if (!fVisible || !ContainsWindowPoint(p))
        return;
    // A panel with this option shown below scale 0.65 catches for itself, leaving its children out
    // of the chain.
    if ((fOptions & kLPanelOptionMiniatureCatches) == 0 || fWindowScaleClass != -1) {
        for (unsigned int i = fChildren.Count(); i-- > 0;)
            fChildren[i]->rGrabPanelsChainAtPosition(chain, p);
    }
    chain->Push(const_cast<LPanel*>(this));
}

// Returns the topmost panel under the point, or this one when no child is hit within depth; null
// means this panel itself was missed. Unlike the chain it ignores kLPanelOptionMiniatureCatches.
LPanel* LPanel::rFindSubPanel(AGPoint const& p, int depth) const
{
    if (!fVisible || !ContainsWindowPoint(p))
        return nullptr;
    if (depth > 0) {
        for (unsigned int i = fChildren.Count(); i-- > 0;) {
            if (LPanel* found = fChildren[i]->rFindSubPanel(p, depth - 1))
                return found;
        }
    }
    return const_cast<LPanel*>(this);
}

LPanel* LPanel::FindSubPanelAtWindowPos(AGPoint const& p, bool deep) const
{
    return rFindSubPanel(p, deep ? 0x7fffffff : 1);
}

LPanel* LPanel::FindSubPanelAtLocalPos(AGPoint const& local, bool deep) const
{
    return FindSubPanelAtWindowPos(ConvertCoordinatesForWindow(local), deep);
}

// --- Coordinate conversion ---

AGPoint LPanel::ConvertCoordinatesForWindow(AGPoint const& local) const
{
    return AGAffineTransformApply(fWindowTransform, local);
}

AGPoint LPanel::ConvertCoordinatesFromWindow(AGPoint const& window) const
{
    return AGAffineTransformApply(fInverseWindowTransform, window);
}

AGPoint LPanel::ConvertCoordinatesFromPanel(LPanel const* other, AGPoint const& p) const
{
    // Goes through window space, so neither panel has to be an ancestor of the other, but both
    // must live in the same window.
    return ConvertCoordinatesFromWindow(other->ConvertCoordinatesForWindow(p));
}

AGPoint LPanel::ConvertCoordinatesForPanel(LPanel const* other, AGPoint const& p) const
{
    return other->ConvertCoordinatesFromWindow(ConvertCoordinatesForWindow(p));
}
