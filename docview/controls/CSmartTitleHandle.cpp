/*
 * Draws a tag sized to its content and turns touches on it into slate moves, drags and messages.
 * Setters drop the measured values they affect and call LookChanged; GetDrawnRect measures again
 * on demand, and the drawing, touch and tooltip tests use its rect. DrawPanelSelf goes through the
 * image cache, which is given DrawContent and the handle. A turn of the triangle advances in
 * ListenToAnimation, while fOpened already holds the new state.
 */
#include "docview/controls/CSmartTitleHandle.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/cairo/AGPath.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/animations/LAnimationTimedFunc.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/slates/LSlate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr unsigned int kHatchPattern = 23;

// The mark takes 0.4 of the height, rounded to a whole number: 8 for a height of 20. Dot and
// triangle take the same room.
double MarkWidthFor(unsigned int options, double height)
{
    if ((options & (kCSmartTitleOptionDot | kCSmartTitleOptionTriangle)) == 0)
        return 0.0;
    return std::floor(0.4 * height + 0.5);
}

AGColor Darkened(AGColor color)
{
    AGColor out = color;
    out.SetRed(static_cast<unsigned int>(std::lround(color.GetRed() * 0.6)));
    out.SetGreen(static_cast<unsigned int>(std::lround(color.GetGreen() * 0.6)));
    out.SetBlue(static_cast<unsigned int>(std::lround(color.GetBlue() * 0.6)));
    return out;
}

// The triangle (0, 0), (2, 1), (0, 2) pointing right, filling the square,
// turned by angle about its centre.
void DrawOpener(AGContext const& context, AGRect const& square, double angle)
{
    AGPath path;
    path.StartSubPath(AGPoint{0.0, 0.0});
    path.AddLine(AGPoint{2.0, 1.0});
    path.AddLine(AGPoint{0.0, 2.0});
    path.CloseSubPath();
    double const w = square.x2 - square.x1;
    double const h = square.y2 - square.y1;
    double const cx = (square.x1 + square.x2) * 0.5;
    double const cy = (square.y1 + square.y2) * 0.5;
    // The order matters: the 2 x 2 shape is stretched to the square, its centre is moved to the
    // origin, and only then is it turned and placed. In a square of 10 the tip goes from (2, 1) to
    // (10, 5), then to (5, 0), before the rotation.
    AGAffineTransform t = AGAffineTransformMakeScale(w * 0.5, h * 0.5);
    t = AGAffineTransformConcat(t, AGAffineTransformMakeTranslation(-w * 0.5, -h * 0.5));
    t = AGAffineTransformConcat(t, AGAffineTransformMakeRotation(angle));
    t = AGAffineTransformConcat(t, AGAffineTransformMakeTranslation(cx, cy));
    context.DrawPath(path, t);
}

}  // namespace

CSmartTitleHandle::CSmartTitleHandle(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, style),
      fFont(AKString("Lucida Grande"), 12.0), fCache(&CSmartTitleHandle::DrawContent, 4, AKString("SmartTitle"))
{
    UpdatePanelFromAppearence();
}

// A change to anything DrawContent reads has to end here or drop the cache itself; a refresh alone
// would show the old image again.
void CSmartTitleHandle::LookChanged()
{
    fCache.Invalidate();
    SetShouldRefresh();
}

void CSmartTitleHandle::SetText(AKString const& text)
{
    if (text == fText)
        return;
    fText = text;
    // Negative marks the width as not measured. The mark's width does not depend on the text and
    // stays.
    fTextWidth = -1.0;
    fDrawnRectValid = false;
    LookChanged();
}

void CSmartTitleHandle::SetHandleColor(AGColor color)
{
    if (color == fAppearence.fNormalBackColor)
        return;
    fAppearence.fNormalBackColor = color;
    LookChanged();
}

bool CSmartTitleHandle::SetOptions(unsigned int options)
{
    if (!LPanel::SetOptions(options))
        return false;
    fMarkWidth = -1.0;
    fDrawnRectValid = false;
    LookChanged();
    return true;
}

bool CSmartTitleHandle::SetHandleActive(bool active)
{
    if (active == fActive)
        return false;
    fActive = active;
    LookChanged();
    return true;
}

bool CSmartTitleHandle::SetHandleOpened(bool opened)
{
    if (opened == fOpened)
        return false;
    fOpened = opened;
    LookChanged();
    return true;
}

bool CSmartTitleHandle::DoAnimatedHandleOpenOrClose(bool opened)
{
    if (opened == fOpened)
        return false;
    fOpened = opened;
    double const from = opened ? 0.0 : -kHalfPi;
    double const to = opened ? -kHalfPi : 0.0;
    LTimedFunc const turn(0, from, to, kCSmartTitleAnimDuration, true);
    // A draw before the first message needs the start angle. If no animation starts, fAnimating is
    // false and the triangle shows its resting angle at once.
    if (StartAnimation(new LAnimationTimedFunc(this, kCSmartTitleAnimID, kCSmartTitleAnimMsg, turn), true)) {
        fAnimating = true;
        fAngle = from;
    } else {
        fAnimating = false;
    }
    LookChanged();
    return true;
}

AGPoint CSmartTitleHandle::GetDragSourceWindowPos() const
{
    AGRect const& b = GetLocalBounds();
    return ConvertCoordinatesForWindow(AGPoint{b.x1 - 2.0, (b.y1 + b.y2) * 0.5});
}

// The padding is 1.6 times the font size. Bounds of 200 x 20 with a mark of 8, a text of 60 and
// font size 12 give 87.2, drawn as 87; without mark and text the 19 is raised to 20, the height.
// That square fits, as w is at least h by then.
double CSmartTitleHandle::ComputeDrawnWidth(double w, double h, double markWidth, double textWidth, double fontSize)
{
    if (w < h)
        return 0.0;
    double const total = std::floor(1.6 * fontSize + textWidth + markWidth + 0.5);
    return total <= h ? h : std::min(total, w);
}

void CSmartTitleHandle::MeasureIfNeeded() const
{
    if (fDrawnRectValid)
        return;
    AGRect const& b = GetLocalBounds();
    double const w = b.x2 - b.x1;
    double const h = b.y2 - b.y1;
    if (w < h || h <= 0.0) {
        fDrawnRect = kAGNullRect;
        fMarkWidth = 0.0;
        fTextWidth = 0.0;
        fDrawnRectValid = true;
        return;
    }
    // A negative width is one still to be measured; a known one is reused, which spares the font
    // call when only the options changed.
    if (fMarkWidth < 0.0)
        fMarkWidth = MarkWidthFor(GetOptions(), h);
    if (fTextWidth < 0.0)
        fTextWidth = fText.IsEmpty() ? 0.0 : fFont.GetTextExtent(fText).width;
    double const width = ComputeDrawnWidth(w, h, fMarkWidth, fTextWidth, fFont.GetSize());
    fDrawnRect = AGRect{b.x1, b.y1, b.x1 + width, b.y2};
    fDrawnRectValid = true;
}

AGRect CSmartTitleHandle::GetDrawnRect() const
{
    MeasureIfNeeded();
    return fDrawnRect;
}

double CSmartTitleHandle::GetMarkWidth() const
{
    MeasureIfNeeded();
    return fMarkWidth;
}

unsigned int CSmartTitleHandle::GetTooltipID(AGPoint const& local) const
{
    AGRect const r = GetDrawnRect();
    if (local.x >= r.x1 && local.x <= r.x2 && local.y >= r.y1 && local.y <= r.y2 && r.x2 > r.x1)
        return LPanel::GetTooltipID(local);
    return 0;
}

void CSmartTitleHandle::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    if (message->code != kCSmartTitleAnimMsg || !fAnimating)
        return;
    // On the last message the animation is dead and fAnimating falls, so DrawContent takes the
    // resting angle from fOpened instead of the last fAngle.
    fAnimating = !animation->IsDead();
    fAngle = message->x;
    LookChanged();
}

void CSmartTitleHandle::ListenToAppearenceChanged()
{
    LControlSetFontFromRecord(&fAppearence, &fFont);
    fMarkWidth = -1.0;
    fTextWidth = -1.0;
    fDrawnRectValid = false;
    LookChanged();
}

void CSmartTitleHandle::ResizePanelSelf()
{
    fMarkWidth = -1.0;
    fDrawnRectValid = false;
    fCache.Invalidate();
}

void CSmartTitleHandle::VisibleOrEnabledStateHasChangedSelf()
{
    // A hidden handle gives up its cached image; the next draw has to render it anew.
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

void CSmartTitleHandle::DrawPanelSelf(AGLContext const& context) const
{
    // Has to come before the cache is drawn, since DrawContent reads fMarkWidth directly and it
    // may still be negative.
    AGRect const r = GetDrawnRect();
    if (r.x2 <= r.x1)
        return;
    fCache.Draw(context, r, this);
}

void CSmartTitleHandle::DrawContent(AGContext const& context, double, AGRect const& rect, void const* self)
{
    auto const* handle = static_cast<CSmartTitleHandle const*>(self);
    unsigned int const options = handle->GetOptions();
    AGColor const handleColor = handle->fAppearence.fNormalBackColor;
    AGColor const textColor = handle->fAppearence.fNormalFillColor;
    double const h = rect.y2 - rect.y1;
    AGContext copy(context);
    copy.pen = kAGNullPen;

    bool const filled = (options & kCSmartTitleOptionFilled) != 0;
    // An active handle without the filled option gets no background. An inactive one is hatched in
    // the darkened text colour, with the handle colour added only when filled.
    if (filled || !handle->fActive) {
        if (handle->fActive)
            copy.brush.SetStyleSolid(handleColor);
        else
            copy.brush.SetStylePattern(Darkened(textColor), filled ? handleColor : kAGNullColor, kHatchPattern);
        copy.DrawRoundedRect(rect, 1.0);
    }
    if ((options & kCSmartTitleOptionBorder) != 0) {
        // A pen 2 wide on a rect drawn in by 1 stays within the tag. The separate context leaves
        // copy with its null pen for the mark.
        AGContext border(context);
        border.brush.SetStyleNone();
        border.pen.SetStyleSolid(textColor, 2.0);
        border.DrawRoundedRect(AGRect{rect.x1 + 1.0, rect.y1 + 1.0, rect.x2 - 1.0, rect.y2 - 1.0}, 1.0);
    }
    copy.brush.SetStyleSolid(textColor);
    if ((options & kCSmartTitleOptionDot) != 0) {
        // At a height of 20, k is 7 and the dot 6 wide; the triangle below gets k = 5 and a square
        // of 10. With both options set the dot is drawn.
        double const k = std::floor(0.33 * h + 0.5);
        copy.DrawEllipseInRect(AGRect{rect.x1 + k, rect.y1 + k, rect.x1 + h - k, rect.y2 - k});
    } else if ((options & kCSmartTitleOptionTriangle) != 0) {
        double const k = std::floor(0.25 * h + 0.5);
        double const angle = handle->fAnimating ? handle->fAngle : (handle->fOpened ? -kHalfPi : 0.0);
        DrawOpener(copy, AGRect{rect.x1 + k, rect.y1 + k, rect.x1 + h - k, rect.y2 - k}, angle);
    }
    if (!handle->fText.IsEmpty()) {
        // Both edges move, so the text rect keeps its width. Font size 12 and a mark of 8 give a
        // shift of 10 + 8 - 1 = 17.
        double const shift = std::floor(0.8 * handle->fFont.GetSize() + 0.5) + handle->fMarkWidth - 1.0;
        copy.DrawText(handle->fText, handle->fFont, AGRect{rect.x1 + shift, rect.y1, rect.x2 + shift, rect.y2}, -1, 0);
    }
}

bool CSmartTitleHandle::DoTouchCatchSelf(AGPoint const& local, unsigned int, LKeyModifier,
                                         LTouchEventRequire* require) const
{
    unsigned int const options = GetOptions();
    // A handle with neither option does not catch the touch, whatever its position.
    if ((options & (kCSmartTitleOptionTriangle | kCSmartTitleOptionDragOut)) == 0)
        return false;
    AGRect const r = GetDrawnRect();
    if (r.x2 <= r.x1 || local.x < r.x1 || local.x > r.x2 || local.y < r.y1 || local.y > r.y2)
        return false;
    if ((options & kCSmartTitleOptionDragOut) != 0)
        *require |= kLTouchRequireThreshold;
    return true;
}

void CSmartTitleHandle::DoTouchEventSelf(LTouchEvent const& event)
{
    unsigned int const options = GetOptions();
    // The title is the slate's grip: pressing it brings the slate over the
    // others, as a press on the slate's frame does.
    if (event.state == kLTouchDown) {
        if (auto* const slate = dynamic_cast<LSlate*>(fSlatePanel))
            slate->BringToFrontByHand();
        return;
    }
    if (event.state == kLTouchHold) {
        if ((options & kCSmartTitleOptionDragOut) != 0)
            NotifyDelegate(LMessage(kCSmartTitleMsgStartDrag, event.localPosition));
        return;
    }
    if (event.IsSomeMotion() && fSlatePanel != nullptr) {
        GetRenderer()->DoTouchEventPassToPanel(fSlatePanel);
        return;
    }
    // Decided by the triangle option, not by where the tap fell: a tap on the name opens or closes
    // the group too.
    if (event.state == kLTouchUp && event.HasJustTapped()) {
        if ((options & kCSmartTitleOptionTriangle) != 0) {
            DoAnimatedHandleOpenOrClose(!fOpened);
            NotifyDelegate(LMessage(kCSmartTitleMsgOpenClose));
        } else {
            NotifyDelegate(LMessage(kCSmartTitleMsgTap));
        }
    }
}
