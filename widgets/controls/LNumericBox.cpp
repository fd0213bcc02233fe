/*
 * Shows a number with an optional label and bar, and lets drags, the wheel and double clicks
 * change it within a range. Changes by the user and by glides go through SetValueAndReport, which
 * clamps the value, refreshes the text and tells the delegate only if the value moved; the plain
 * setters send no message. Label, value and bar are drawn by DrawContent into fCache, so whatever
 * they depend on must invalidate it. The arrows shown while editing are drawn outside the cache.
 */
#include "widgets/controls/LNumericBox.h"

#include "graphics/cairo/AGContext.h"
#include "graphics/gl/AGLContext.h"
#include "widgets/controls/LControlSupport.h"
#include "widgets/controls/LNumberFormater.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/layout/LDrawHelpers.h"
#include "widgets/events/LWheelEvent.h"
#include "widgets/services/LWidgetServices.h"

#include <algorithm>
#include <cmath>

namespace {

// The value text grows by this factor while a touch holds the box: a 16 font becomes 20.
constexpr double kEnlargement = 1.25;
// 500 units of motion sweep the whole range.
constexpr double kRampPerUnit = 0.002;
constexpr double kBarMinimumLength = 4.0;
constexpr double kLabelLeft = 4.0;

// A width of 33 becomes 36, while 32 stays 32.
double RoundUpToFour(double width) { return std::ceil(width / 4.0) * 4.0; }

}  // namespace

// The parent must not be null: its renderer is read here for the animations.
LNumericBox::LNumericBox(LPanel* parent, AKString const& style)
    : LPanel(parent, 0), LAnimated(parent->GetRenderer()), LAppearenceClient(fAppearence, style),
      fFont(AKString("Lucida Grande"), 16.0), fEnlargedFont(fFont),
      fCache(&LNumericBox::DrawContent, 4, AKString("NumericBox"))
{
    UpdateValueText();
    UpdatePanelFromAppearence();
}

// The box owns its formatter.
LNumericBox::~LNumericBox() { delete fFormatter; }

void LNumericBox::ContentChanged()
{
    fCache.Invalidate();
    SetShouldRefresh();
}

// --- Setters ---

void LNumericBox::UpdateValueText()
{
    AKString const text = fFormatter != nullptr ? fFormatter->GetFormatted(fValue) : LFormatValueDefault(fValue);
    // Equal text keeps the measured width and the cached image. The bar can still have moved,
    // which is why SetValue and SetRange call ContentChanged themselves.
    if (text == fValueText)
        return;
    fValueText = text;
    // Zero means not measured yet; DrawContent measures the text when it next runs.
    fValueTextWidth = 0.0;
    fCache.Invalidate();
}

// The bounds may come in either order: (10, 0) is stored as 0..10 with fReversed set, which turns
// the linear drags round. The value is pulled into the new range without a message to the
// delegate.
bool LNumericBox::SetRange(double a, double b)
{
    double const minimum = std::min(a, b);
    double const maximum = std::max(a, b);
    bool const reversed = a > b;
    if (minimum == fMinimum && maximum == fMaximum && reversed == fReversed)
        return false;
    fMinimum = minimum;
    fMaximum = maximum;
    fReversed = reversed;
    fValue = std::clamp(fValue, fMinimum, fMaximum);
    UpdateValueText();
    ContentChanged();
    return true;
}

// Clamps before comparing, so pushing further against a limit counts as no change and returns
// false.
bool LNumericBox::SetValue(double value)
{
    value = std::clamp(value, fMinimum, fMaximum);
    if (value == fValue)
        return false;
    fValue = value;
    UpdateValueText();
    ContentChanged();
    return true;
}

void LNumericBox::SetBarKind(LNumericBoxBarKind kind, bool minimum)
{
    if (kind == fBarKind && minimum == fBarMinimum)
        return;
    fBarKind = kind;
    fBarMinimum = minimum;
    ContentChanged();
}

// Takes ownership of the formatter and deletes the previous one. Passing the current one again is
// allowed: it is kept and the text is made anew, which picks up a change in its settings. Null
// returns to the default format.
void LNumericBox::SetNumberFormater(LNumberFormater* formatter)
{
    if (formatter != fFormatter) {
        delete fFormatter;
        fFormatter = formatter;
    }
    UpdateValueText();
    SetShouldRefresh();
}

void LNumericBox::SetNumberFormater(AKString const& format) { SetNumberFormater(new LNumberFormaterStandard(format)); }

void LNumericBox::SetLabel(AKString const& label)
{
    if (label == fLabel)
        return;
    fLabel = label;
    fLabelWidth = 0.0;
    ContentChanged();
}

void LNumericBox::SetTextColor(AGColor color)
{
    if (color == fAppearence.fNormalFillColor)
        return;
    fAppearence.fNormalFillColor = color;
    ContentChanged();
}

void LNumericBox::SetFont(AGFont const& font)
{
    if (!LControlSetFont(&fAppearence, &fFont, font))
        return;
    fEnlargedFont = fFont;
    fEnlargedFont.SetSize(fFont.GetSize() * kEnlargement);
    // Both widths were measured with the old font, so they are reset to be measured again.
    fValueTextWidth = fLabelWidth = 0.0;
    ContentChanged();
}

void LNumericBox::SetFont(AKString const& name, double size)
{
    if (name == fAppearence.fTextFontName && size == fAppearence.fTextFontSize)
        return;
    fAppearence.fTextFontName = name;
    fAppearence.fTextFontSize = size;
    SetUpFonts();
    ContentChanged();
}

// The enlarged font is derived from fFont, so it has to be made after the record's font has been
// loaded.
void LNumericBox::SetUpFonts()
{
    LControlSetFontFromRecord(&fAppearence, &fFont);
    fEnlargedFont = fFont;
    fEnlargedFont.SetSize(fFont.GetSize() * kEnlargement);
    fValueTextWidth = fLabelWidth = 0.0;
}

void LNumericBox::ListenToAppearenceChanged()
{
    SetUpFonts();
    ContentChanged();
}

// Kind 0 sets no target, 1 uses the first value and 2 uses both; higher kinds count as 2. Values
// the kind does not use are stored as 0.
void LNumericBox::SetAutoSetterAfterDoubleTab(unsigned int kind, double first, double second)
{
    fSetterKind = std::min(kind, 2u);
    fSetterFirst = fSetterKind >= 1 ? first : 0.0;
    fSetterSecond = fSetterKind == 2 ? second : 0.0;
}

// Clamps the target first and starts no glide if the value is already there. The steps of the
// glide arrive in ListenToAnimation.
bool LNumericBox::DoAnimatedSetValue(double value)
{
    value = std::clamp(value, fMinimum, fMaximum);
    if (value == fValue)
        return false;
    return StartAnimation(LControlNewGlide(this, kLNumericBoxAnimID, kLNumericBoxAnimMsg, fValue, value), true);
}

void LNumericBox::ListenToAnimation(LAnimation* animation, LMessage const* message)
{
    // The check for a carried value keeps a glide killed before its first step from moving the
    // box.
    if (message->code == kLNumericBoxAnimMsg && LControlAnimationCarriesValue(animation))
        SetValueAndReport(message->x);
}

void LNumericBox::SetValueAndReport(double value)
{
    if (SetValue(value))
        NotifyDelegate(LMessage(kLNumericBoxMsgDrag, GetValue()));
}

void LNumericBox::ResizePanelSelf() { fCache.Invalidate(); }

// Drops the cached image when the box is no longer visible; a later draw makes it again.
void LNumericBox::VisibleOrEnabledStateHasChangedSelf()
{
    if (!IsVisibleInChain())
        fCache.Invalidate();
}

// --- Touches and wheel ---

bool LNumericBox::DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire* require) const
{
    *require |= kLTouchRequireAbortable;
    return true;
}

void LNumericBox::DoTouchEventSelf(LTouchEvent const& event)
{
    // With an empty range there is nothing to set, so touches have no effect and send no messages.
    if (fMinimum == fMaximum)
        return;
    switch (event.state) {
    case kLTouchDown:
        // A glide still running would go on writing values against the drag.
        KillAnimations();
        fEditing = true;
        // Serves as the base of the drag and as the value to return to on an abort.
        fStartValue = fValue;
        // The cached image holds the text in its normal size and has to be made again with the
        // enlarged font.
        fCache.Invalidate();
        LControlShowHint(*this, kLControlHintFineCancel);
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLNumericBoxMsgTouch));
        return;
    case kLTouchDrag: {
        // Each drag event computes the value from fStartValue, not from the current value. With a
        // range of 0..100, a linear ramp of 50 adds 100 * 0.002 * 50 = 10, or takes 10 away when
        // the range is reversed. The log ramp multiplies the start value and does not use the
        // sign.
        double const sign = fReversed ? -1.0 : 1.0;
        double const span = fMaximum - fMinimum;
        double candidate = fStartValue;
        if (fOrientation == kLNumericBoxRampHorizontal)
            candidate += span * kRampPerUnit * event.ComputeRampLinearHorizontal() * sign;
        else if (fOrientation == kLNumericBoxRampVertical)
            candidate += span * kRampPerUnit * event.ComputeRampLinearVertical() * sign;
        else if (fOrientation == kLNumericBoxRampVerticalLog)
            candidate = fStartValue * event.ComputeRampLogVertical();
        SetValueAndReport(candidate);
        return;
    }
    case kLTouchUp:
    case kLTouchAbort:
        // The glide back must be started before fStartValue is reset below.
        if (event.state == kLTouchAbort)
            DoAnimatedSetValue(fStartValue);
        fEditing = false;
        fStartValue = 0.0;
        ContentChanged();
        NotifyDelegate(LMessage(kLNumericBoxMsgRelease));
        return;
    case kLTouchRepeatedClick:
        if (fSetterKind == 2) {
            // Picks the nearer of the two values, and the first on a tie: with 0 and 10, a value
            // of 4 or 5 goes to 0 and 6 goes to 10.
            bool const first = std::fabs(fValue - fSetterFirst) <= std::fabs(fValue - fSetterSecond);
            DoAnimatedSetValue(first ? fSetterFirst : fSetterSecond);
        } else if (fSetterKind == 1) {
            DoAnimatedSetValue(fSetterFirst);
        }
        NotifyDelegate(LMessage(kLNumericBoxMsgDoubleTap));
        return;
    default:
        return;
    }
}

bool LNumericBox::DoWheelCatchSelf(AGPoint const&) const { return true; }

void LNumericBox::DoWheelEventSelf(LWheelEvent const& event)
{
    if (fMinimum == fMaximum)
        return;
    switch (event.state) {
    case kLWheelBegin:
        KillAnimations();
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLNumericBoxMsgTouch));
        return;
    case kLWheelContinue: {
        // The step is a fraction of the range: on 0..100 a delta of 1 moves the value by 10, or by
        // 0.5 with the command key alone. The delta is limited to 2 either way, so one event moves
        // at most a fifth of the range.
        double const step = event.modifiers == kLModifierCommand ? 0.005 : 0.1;
        SetValueAndReport(fValue + std::clamp(event.WheelDeltaBest(), -2.0, 2.0) * step * (fMaximum - fMinimum));
        return;
    }
    case kLWheelEnd:
        SetShouldRefresh();
        NotifyDelegate(LMessage(kLNumericBoxMsgRelease));
        return;
    default:
        return;
    }
}

// --- Drawing ---

void LNumericBox::DrawPanelSelf(AGLContext const& context) const
{
    if (!IsBigEnough())
        return;
    AGRect const& b = GetLocalBounds();
    // Drawn before the arrows, since DrawContent is what measures fValueTextWidth, and the arrow
    // placement reads it.
    fCache.Draw(context, b, this);
    if (fEditing) {
        bool const vertical = fOrientation == kLNumericBoxRampVertical || fOrientation == kLNumericBoxRampVerticalLog;
        // The arrows go inside only without a label and with more than 60 units to spare: a text
        // 40 wide needs a box wider than 100.
        bool const inside = fLabel.IsEmpty() && (b.x2 - b.x1) > fValueTextWidth + 60.0;
        LDrawHelpers::DrawSideArrows(context, b, fAppearence.fNormalFillColor, vertical, inside, &fArrowPath);
    }
}

// Gives the horizontal extent of the bar for the current value. For a width of 200 from 0 and a
// value at a quarter of the range, left gives 0..50, right 150..200 and centred 75..125. The
// middle kind measures from the half, so it gives 100 to 50: e can be less than s.
void LNumericBox::ComputeBarSpan(double x1, double x2, double* s, double* e) const
{
    *s = *e = x1;
    // Depends on the order of the enumerators; a kind outside left to middle keeps the empty span
    // at x1.
    if (fBarKind < kLNumericBoxBarLeft || fBarKind > kLNumericBoxBarMiddle)
        return;
    // An empty range has no fraction: no bar body (rather than a division
    // by zero).
    double f = fMaximum > fMinimum ? (fValue - fMinimum) / (fMaximum - fMinimum) : 0.0;
    if (fBarKind == kLNumericBoxBarMiddle)
        f -= 0.5;
    // Rounds to a whole number of units, also for the negative lengths of the middle kind: -50 +
    // 0.5 floors to -50.
    long long length = static_cast<long long>(std::floor((x2 - x1) * f + 0.5));
    // Keeps a short bar visible on its own side: 1 becomes 4 and -1 becomes -4, while 0 counts as
    // positive.
    if (fBarMinimum && std::llabs(length) < static_cast<long long>(kBarMinimumLength))
        length = length >= 0 ? 4 : -4;
    double const m = (x1 + x2) * 0.5;
    double const l = static_cast<double>(length);
    switch (fBarKind) {
    case kLNumericBoxBarLeft:
        *s = x1;
        *e = x1 + l;
        break;
    case kLNumericBoxBarRight:
        *s = x2 - l;
        *e = x2;
        break;
    // The integer halves keep both sides equal, so an odd length loses one unit: 51 is drawn as 25
    // on each side.
    case kLNumericBoxBarCentred:
        *s = m - static_cast<double>(length / 2);
        *e = m + static_cast<double>(length / 2);
        break;
    default:
        *s = m;
        *e = m + l;
        break;
    }
}

// The cache's callback, with self being the box that DrawPanelSelf passes. It also fills in the
// two measured widths, which the setters reset to 0.
void LNumericBox::DrawContent(AGContext const& context, double, AGRect const& c, void const* self)
{
    LNumericBox const* box = static_cast<LNumericBox const*>(self);
    AGColor const fill = box->fAppearence.fNormalFillColor;
    AGContext copy(context);
    copy.pen = kAGNullPen;
    if (box->fBarKind != kLNumericBoxBarNone) {
        double s = 0.0;
        double e = 0.0;
        box->ComputeBarSpan(c.x1, c.x2, &s, &e);
        // The middle kind gives its ends in descending order below the half, and a rectangle needs
        // them ascending.
        double const lo = std::min(s, e);
        double const hi = std::max(s, e);
        if (hi > lo) {
            copy.brush.SetStyleSolid(kBarSlideColor);
            copy.DrawRect(AGRect{lo, c.y1, hi, c.y2});
            copy.brush.SetStyleSolid(fill);
            copy.DrawRect(AGRect{lo, c.y1, hi, c.y1 + 1.0});
            copy.DrawRect(AGRect{lo, c.y2 - 1.0, hi, c.y2});
        }
        // The faint edge lines run the full width even when the bar has no body.
        copy.brush.SetStyleSolid(LColorScaleAlpha(fill, 0.4));
        copy.DrawRect(AGRect{c.x1, c.y1, c.x2, c.y1 + 1.0});
        copy.DrawRect(AGRect{c.x1, c.y2 - 1.0, c.x2, c.y2});
    }
    if (box->fLabel.IsEmpty() && box->fValueText.IsEmpty())
        return;
    if (box->fLabelWidth == 0.0 && !box->fLabel.IsEmpty())
        box->fLabelWidth = RoundUpToFour(box->fFont.GetTextExtent(box->fLabel).width);
    // Measured with the normal font even while editing, so the width does not change with the
    // enlarged text.
    if (box->fValueTextWidth == 0.0 && !box->fValueText.IsEmpty())
        box->fValueTextWidth = RoundUpToFour(box->fFont.GetTextExtent(box->fValueText).width);
    AGRect label = kAGNullRect;
    AGRect value = c;
    if (box->fLabelWidth > 0.0) {
        // The value takes what the label leaves: in a box from 0 to 100, a label measured as 36
        // covers 4..40 and the value gets 40..100. Without a label the value has the whole box.
        label = AGRect{c.x1 + kLabelLeft, c.y1, c.x1 + kLabelLeft + box->fLabelWidth, c.y2};
        value = AGRect{label.x2, c.y1, c.x2, c.y2};
    }
    copy.brush.SetStyleSolid(fill);
    if (!box->fLabel.IsEmpty() && !LRectIsEmpty(label))
        copy.DrawText(box->fLabel, box->fFont, label, 0, 0);
    // A label as wide as the box leaves an empty rectangle, and the value is then not drawn.
    if (!box->fValueText.IsEmpty() && !LRectIsEmpty(value))
        copy.DrawText(box->fValueText, box->fEditing ? box->fEnlargedFont : box->fFont, value, 0, 0);
}
