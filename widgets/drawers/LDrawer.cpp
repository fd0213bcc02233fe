/*
 * Slides a panel in and out by a translation derived from fOpenness, while its bounds stay those
 * of the open drawer. fOpened is the state being headed for and changes as a slide starts;
 * fOpenness follows the messages in ListenToAnimation, which also hides the drawer once a closing
 * slide ends. Both the animated and the immediate way first kill a running slide, so one slide at
 * a time drives the drawer. ResizePanelSelf builds the border path that the background and the
 * hilite are drawn with.
 */
#include "widgets/drawers/LDrawer.h"

#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/appearance/LAppearenceCenter.h"
#include "widgets/drawers/LLayerControls.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBorderRounding = 0.05;

double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

AGRect Grown(AGRect const& r, double d) { return AGRect{r.x1 - d, r.y1 - d, r.x2 + d, r.y2 + d}; }

}  // namespace

LDrawer::LDrawer(LPanel* parent, AGPoint const& openDirection, unsigned int options, AKString const& style)
    : LPanel(parent, options | kLPanelOptionDrawPost), LAnimated(LPanel::GetRenderer()),
      LAppearenceClient(fAppear, style), fOpenDirection{Sign(openDirection.x), Sign(openDirection.y)}
{
    // With both signs zero the drawer could not slide: its translation would be zero even when
    // closed.
    if (fOpenDirection == kAGNullPoint)
        fOpenDirection = AGPoint{-1.0, 0.0};
    // fOpened and fOpenness already mean closed, so this call is there to hide the panel. Inside a
    // constructor it reaches LDrawer's own version, even for a derived drawer.
    SetDrawerOpened(0);
    UpdatePanelFromAppearence();
}

// --- Placement ---

void LDrawer::RenewTransform()
{
    AGRect const& b = GetBounds();
    // A drawer 200 wide with direction (-1, 0) at openness 0.25 has k = -0.75 and tx = 150: it
    // sits 150 to the right of its open place.
    double const k = fOpenness - 1.0;
    double const tx = k * fOpenDirection.x * (b.x2 - b.x1);
    double const ty = k * fOpenDirection.y * (b.y2 - b.y1);
    // "+ 0.0" turns a negative zero into a positive one, so that an open
    // drawer carries the identity exactly.
    SetUserTransform(AGAffineTransformMakeTranslation(tx + 0.0, ty + 0.0));
}

bool LDrawer::SetOpenness(double openness)
{
    double v = std::clamp(openness, 0.0, 1.0);
    // The last hundredth snaps to fully open, so 0.995 becomes 1.0 while 0.98 stays as it is.
    if (!(std::fabs(1.0 - v) > 0.01))
        v = 1.0;
    if (v == fOpenness)
        return false;
    fOpenness = v;
    RenewTransform();
    return true;
}

bool LDrawer::SetOpenDirection(AGPoint const& direction)
{
    AGPoint d{Sign(direction.x), Sign(direction.y)};
    if (d == kAGNullPoint)
        d = AGPoint{-1.0, 0.0};
    if (d == fOpenDirection)
        return false;
    fOpenDirection = d;
    RenewTransform();
    return true;
}

bool LDrawer::SetBounds(AGRect const& bounds)
{
    if (!LPanel::SetBounds(bounds))
        return false;
    // The translation is a multiple of the size, so a drawer that is not fully open would be
    // misplaced after a resize without this.
    RenewTransform();
    return true;
}

bool LDrawer::SetOptions(unsigned int options)
{
    if (!LPanel::SetOptions(options | kLPanelOptionDrawPost))
        return false;
    ForceRefresh(false);
    return true;
}

double LDrawer::GetSlideDuration() const
{
    AGRect const& b = GetBounds();
    // The direction's components are -1, 0 or 1, so this is the width, the height or the diagonal.
    // 240 points take 0.1 s; 600 would take 0.25 s and are held to 0.18 s.
    double const length = std::hypot(fOpenDirection.x * (b.x2 - b.x1), fOpenDirection.y * (b.y2 - b.y1));
    return std::clamp(length / kLDrawerSlideSpeed, kLDrawerSlideMin, kLDrawerSlideMax);
}

// --- Opening and closing ---

void LDrawer::Tell(unsigned int code)
{
    NotifyDelegate(LMessage(code));
    // The menus show which drawers are open.
    SetDocumentNeedsUpdateMenuBar();
}

bool LDrawer::SetDrawerOpened(unsigned int mode)
{
    bool const open = mode == 1 || (mode > 1 && !fOpened);
    // All three must agree before the call counts as done: during a closing slide fOpened is
    // already false while the openness may still be 0.4, and the drawer must then be shut at once.
    if (open == fOpened && fOpenness == (open ? 1.0 : 0.0) && IsVisible() == open)
        return false;
    // Killed before the state is written, because the end of a slide sets the openness and may
    // hide the drawer in ListenToAnimation; the lines below have the last word.
    KillAnimationOfID(kLDrawerSlideID);
    fOpened = open;
    fReCloseAfterDrag = false;
    SetOpenness(open ? 1.0 : 0.0);
    SetVisible(open);
    Tell(open ? kLDrawerOpens : kLDrawerClosed);
    return true;
}

bool LDrawer::StartSlide(double target, unsigned int code)
{
    // A slide the other way ends first, so its end is told.
    KillAnimationOfID(kLDrawerSlideID);
    // fOpenness is read after the kill, so the new slide starts where the ended one left the
    // drawer.
    LTimedFunc const func(0, fOpenness, target, GetSlideDuration(), true);
    return StartAnimation(new LAnimationTimedFunc(this, kLDrawerSlideID, code, func), true);
}

bool LDrawer::DoAnimatedDrawerOpen()
{
    if (fOpened)
        return false;
    if (!StartSlide(1.0, kLDrawerOpenMessage))
        return SetDrawerOpened(1);
    fOpened = true;
    // Cleared on opening, so an owner that wants the drawer to close after the drag must call
    // SetReCloseAfterDrag(true) after this method.
    fReCloseAfterDrag = false;
    // Has to follow StartSlide, since ending a closing slide there hides the panel.
    SetVisible(true);
    Tell(kLDrawerOpens);
    return true;
}

bool LDrawer::DoAnimatedDrawerClose()
{
    if (!fOpened)
        return false;
    if (!StartSlide(0.0, kLDrawerCloseMessage))
        return SetDrawerOpened(0);
    // The panel stays visible while it slides; ListenToAnimation hides it and sends kLDrawerClosed
    // at the end.
    fOpened = false;
    fReCloseAfterDrag = false;
    return true;
}

bool LDrawer::DoAnimatedDrawerOpenOrClose(unsigned int mode)
{
    bool const open = mode == 1 || (mode > 1 && !fOpened);
    return open ? DoAnimatedDrawerOpen() : DoAnimatedDrawerClose();
}

// --- Hilite ---

bool LDrawer::DoAnimatedDrawerHilite(bool on)
{
    if (on) {
        if (fHiliteOn)
            return false;
        auto* hilite =
            new LAnimationTimedFunc(this, kLDrawerHiliteID, kLDrawerHiliteMessage, kLTimedFuncStandardHilite);
        if (!StartAnimation(hilite, true))
            return false;
        fHiliteOn = true;
        fHiliteValue = 1.0;
        SetShouldRefresh();
        return true;
    }
    if (!fHiliteOn)
        return false;
    // Cleared before the kill, so that a last message of the ending animation fails the fHiliteOn
    // test in ListenToAnimation.
    fHiliteOn = false;
    KillAnimationOfID(kLDrawerHiliteID);
    fHiliteValue = 0.0;
    SetShouldRefresh();
    return true;
}

void LDrawer::DoAnimateDrawerWhileDraggingSource(LDragMode mode)
{
    switch (mode) {
    case kLDragEnter:
        DoAnimatedDrawerHilite(true);
        break;
    case kLDragLeave:
        DoAnimatedDrawerHilite(false);
        if (fReCloseAfterDrag)
            DoAnimatedDrawerClose();
        break;
    case kLDragDrop:
        DoAnimatedDrawerHilite(false);
        fReCloseAfterDrag = false;
        break;
    default:
        break;
    }
}

void LDrawer::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (animation == nullptr || message == nullptr)
        return;
    bool const ended = animation->IsDead();
    switch (message->code) {
    case kLDrawerOpenMessage:
        SetOpenness(ended ? 1.0 : message->x);
        SetShouldRefresh();
        break;
    case kLDrawerCloseMessage:
        if (ended) {
            SetOpenness(0.0);
            SetVisible(false);
            Tell(kLDrawerClosed);
        } else {
            SetOpenness(message->x);
            SetShouldRefresh();
        }
        break;
    case kLDrawerHiliteMessage:
        if (fHiliteOn && message->x != fHiliteValue) {
            fHiliteValue = message->x;
            SetShouldRefresh();
        }
        break;
    default:
        break;
    }
}

// --- Look, layout and drawing ---

void LDrawer::ListenToAppearenceChanged() { SetShouldRefresh(); }

void LDrawer::ResizePanelSelf()
{
    ATArray<LPanel*> const& children = GetChildren();
    // With no child or several, the children's bounds are left alone.
    if (children.Count() == 1)
        children[0]->SetBounds(GetContentRect());
    fBorderPath.Clear();
    if ((GetOptions() & kLDrawerOptionRounded) != 0)
        fBorderPath.AddRoundedRect(GetLocalBounds(), kBorderRounding, true);
    else
        fBorderPath.AddRect(GetLocalBounds(), true);
    SetShouldRefresh();
}

bool LDrawer::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require = 0;
    return true;
}

void LDrawer::DrawPanelSelf(AGLContext const& context) const
{
    if (fBorderPath.IsEmpty())
        return;
    AGRect const& r = GetLocalBounds();
    AGLContext copy(context);
    copy.pen = kAGNullPen;
    if (LAppearenceCenter const* center = AppearCenter()) {
        AGColor aureola;
        double width = 0.0;
        center->GetMainBackgroundAureolaColor(&aureola, &width);
        copy.brush.SetStyleSolid(aureola);
        // Drawn first and larger by its width on each side, so that the background painted next
        // leaves just the rim showing.
        copy.DrawPath(fBorderPath, Grown(r, width), false);
    }
    bool const framed =
        fAppear.fBorderColor.GetAlpha() > 0 && fAppear.fBorderSize > 0.0 && (GetOptions() & kLDrawerOptionNoFrame) == 0;
    if (framed) {
        copy.brush.SetStyleSolid(fAppear.fNormalBackColor);
        copy.pen.SetStyleSolid(fAppear.fBorderColor, fAppear.fBorderSize);
        copy.DrawPath(fBorderPath, r, false);
    } else if (fAppear.fNormalBackColor.GetAlpha() > 0) {
        copy.brush.SetStyleSolid(fAppear.fNormalBackColor);
        copy.DrawPath(fBorderPath, r, false);
    }
}

void LDrawer::DrawPanelPostSelf(AGLContext const& context) const
{
    if (!fHiliteOn || fBorderPath.IsEmpty())
        return;
    AGRect const& r = GetLocalBounds();
    // Turns the animated value into an alpha byte: 0.5 gives 127.5, rounded to 128. The clamp
    // keeps values outside 0..1 within a byte.
    double const alpha = std::clamp(std::round(255.0 * fHiliteValue), 0.0, 255.0);
    AGLContext copy(context);
    copy.brush.SetStyleNone();
    copy.pen.SetStyleSolid(AGColor::FromRGBA(255, 255, 255, static_cast<unsigned int>(alpha)), 1.0);
    copy.DrawPath(fBorderPath, AGRect{r.x1 + 1.0, r.y1 + 1.0, r.x2 - 1.0, r.y2 - 1.0}, false);
}

// --- Drawer of the controls layer ---

LDrawerForLayer::LDrawerForLayer(LLayerControls* layer, AGPoint const& openDirection, unsigned int options,
                                 AKString const& style)
    : LDrawer(layer, openDirection, options, style), fLayer(layer)
{}

AGRect LDrawerForLayer::GetContentRect() const
{
    AGRect r = GetLocalBounds();
    if (fLayer == nullptr)
        return r;
    // The open drawer's bounds against the layer's, side by side.
    AGRect const& b = GetBounds();
    AGRect const& layer = fLayer->GetLocalBounds();
    // Each side gives up what sticks out of the layer: with a layer from 0 to 1000 and a drawer
    // from 900 to 1100, x2 loses 100 and the content is 100 wide. The slide plays no part, so the
    // content keeps its size while the drawer moves.
    r.x1 += std::max(0.0, layer.x1 - b.x1);
    r.y1 += std::max(0.0, layer.y1 - b.y1);
    r.x2 -= std::max(0.0, b.x2 - layer.x2);
    r.y2 -= std::max(0.0, b.y2 - layer.y2);
    return r;
}
