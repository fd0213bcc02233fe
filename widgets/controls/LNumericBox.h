#pragma once

// LNumericBox: a number shown as text, with an optional label and a bar
// showing where the value lies in its range. The user drags it
// (horizontally, vertically, or vertically on a logarithmic scale; 500
// units sweep the range, the command key gives fine control, Escape
// cancels), turns the wheel, or double-clicks for a preset value.
//
//   'NBTH' a touch goes down, or a wheel gesture begins
//   'NBDR' the value changed by a drag, the wheel or a glide step
//   'NBRL' the touch ends (up or abort), or the wheel gesture ends
//   'NBDT' a double click (also without a preset)
//
// With minimum equal to maximum the box shows its text and takes no input.

#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearStaticText.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

#include <cstdint>

class AGContext;
class LNumberFormater;

typedef uint32_t LNumericBoxRampOrientation;
constexpr LNumericBoxRampOrientation kLNumericBoxRampHorizontal = 0;
constexpr LNumericBoxRampOrientation kLNumericBoxRampVertical = 1;
constexpr LNumericBoxRampOrientation kLNumericBoxRampVerticalLog = 2;

// The bar: none, growing from the left, from the right, centred, or from
// the middle (negative values to the left of it).
typedef uint32_t LNumericBoxBarKind;
constexpr LNumericBoxBarKind kLNumericBoxBarNone = 0;
constexpr LNumericBoxBarKind kLNumericBoxBarLeft = 1;
constexpr LNumericBoxBarKind kLNumericBoxBarRight = 2;
constexpr LNumericBoxBarKind kLNumericBoxBarCentred = 3;
constexpr LNumericBoxBarKind kLNumericBoxBarMiddle = 4;

constexpr AGColor kBarSlideColor = AGColor::FromRGBA(200, 200, 200, 60);

constexpr unsigned int kLNumericBoxMsgTouch = LFourCC("NBTH");
// Carries the new value.
constexpr unsigned int kLNumericBoxMsgDrag = LFourCC("NBDR");
constexpr unsigned int kLNumericBoxMsgRelease = LFourCC("NBRL");
constexpr unsigned int kLNumericBoxMsgDoubleTap = LFourCC("NBDT");
constexpr LAnimID kLNumericBoxAnimID = LFourCC("ANBi");
constexpr unsigned int kLNumericBoxAnimMsg = LFourCC("ANBm");

class LNumericBox : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    LNumericBox(LPanel* parent, AKString const& style);
    ~LNumericBox() override;

    // The smaller bound is the minimum; given larger first, the box is
    // reversed (dragging right lowers the value). No message.
    bool SetRange(double a, double b);
    bool SetValue(double value);
    void SetRampOrientation(LNumericBoxRampOrientation orientation) { fOrientation = orientation; }
    void SetBarKind(LNumericBoxBarKind kind, bool minimum);
    // Takes ownership (null allowed).
    void SetNumberFormater(LNumberFormater* formatter);
    void SetNumberFormater(AKString const& format);
    void SetLabel(AKString const& label);
    void SetTextColor(AGColor color);
    void SetFont(AGFont const& font);
    void SetFont(AKString const& name, double size);
    // As the slider's: kind 0 none, 1 the first value, 2 the nearer one.
    void SetAutoSetterAfterDoubleTab(unsigned int kind, double first, double second);
    // Glides in 0.15 s, each step sending 'NBDR'.
    bool DoAnimatedSetValue(double value);

    double GetMinimum() const { return fMinimum; }
    double GetMaximum() const { return fMaximum; }
    double GetValue() const { return fValue; }
    bool IsReversed() const { return fReversed; }
    bool IsEditing() const { return fEditing; }
    AKString const& GetValueText() const { return fValueText; }
    AKString const& GetLabel() const { return fLabel; }
    AGLImageCache const& GetContentCache() const { return fCache; }

    // The bar's span {s, e} across a content rectangle {x1, x2}: equal
    // ends for no bar body.
    void ComputeBarSpan(double x1, double x2, double* s, double* e) const;

    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override;
    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;
    bool DoWheelCatchSelf(AGPoint const& local) const override;
    void DoWheelEventSelf(LWheelEvent const& event) override;

private:
    static void DrawContent(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    void UpdateValueText();
    void SetUpFonts();
    void SetValueAndReport(double value);
    void ContentChanged();

    double fMinimum = 0.0;
    double fMaximum = 0.0;
    double fValue = 0.0;
    AKString fValueText;
    AKString fLabel;
    LNumberFormater* fFormatter = nullptr;
    LNumericBoxRampOrientation fOrientation = kLNumericBoxRampHorizontal;
    bool fReversed = false;
    LNumericBoxBarKind fBarKind = kLNumericBoxBarNone;
    bool fBarMinimum = false;
    mutable double fValueTextWidth = 0.0;
    mutable double fLabelWidth = 0.0;
    // The side arrows' shape, made by their first drawing.
    mutable AGLPath fArrowPath;
    unsigned int fSetterKind = 0;
    double fSetterFirst = 0.0;
    double fSetterSecond = 0.0;
    bool fEditing = false;
    double fStartValue = 0.0;
    LAppearNumericBox fAppearence;
    AGFont fFont;
    AGFont fEnlargedFont;
    AGLImageCache fCache;
};
