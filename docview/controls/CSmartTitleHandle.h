#pragma once

// CSmartTitleHandle: the title bar of sequence panels, track combos and
// player strips: a rounded tag only as wide as its content, with an optional
// mark (a dot or an open/close triangle) and the object's name. It is also a
// grip: moving the pointer on it moves its slate, holding it still starts
// dragging its object out, tapping the triangle opens or closes the group.
// It draws through an image cache redrawn only when its look changes.
//
//   'THSD' start dragging the object (carries the touch position)
//   'THOC' the triangle was tapped (opened has already been toggled)
//   'THJT' a tap on a handle without triangle
//
// Message thread only.

#include "graphics/gl/AGLImageCache.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearStaticText.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class AGContext;

// Option bits read by the handle.
constexpr unsigned int kCSmartTitleOptionBorder = 0x100;
constexpr unsigned int kCSmartTitleOptionFilled = 0x200;
constexpr unsigned int kCSmartTitleOptionDot = 0x400;
constexpr unsigned int kCSmartTitleOptionTriangle = 0x800;
constexpr unsigned int kCSmartTitleOptionDragOut = 0x1000;

constexpr unsigned int kCSmartTitleMsgStartDrag = LFourCC("THSD");
constexpr unsigned int kCSmartTitleMsgOpenClose = LFourCC("THOC");
constexpr unsigned int kCSmartTitleMsgTap = LFourCC("THJT");
constexpr LAnimID kCSmartTitleAnimID = LFourCC("AHOi");
constexpr unsigned int kCSmartTitleAnimMsg = LFourCC("AHOm");
constexpr double kCSmartTitleAnimDuration = 0.1;

// The handle's record: a static text's, with a grey handle colour.
class CAppearSmartTitleHandle : public LAppearStaticText
{
public:
    CAppearSmartTitleHandle() { fNormalBackColor = AGColor(0x64646464u); }
};

class CSmartTitleHandle : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    CSmartTitleHandle(LPanel* parent, AKString const& style);

    void SetText(AKString const& text);
    void SetHandleColor(AGColor color);
    bool SetOptions(unsigned int options) override;
    bool SetHandleActive(bool active);
    bool SetHandleOpened(bool opened);
    // Turns the triangle in 0.1 s; opened changes at once. False when
    // unchanged.
    bool DoAnimatedHandleOpenOrClose(bool opened);
    // The panel that moves when the handle is dragged (normally its slate).
    void SetSlatePanel(LPanel* panel) { fSlatePanel = panel; }

    // Where a drag of the object starts: 2 px left of the bounds, half way
    // up, in window coordinates.
    AGPoint GetDragSourceWindowPos() const;

    // The part of the bounds drawn, touched and given a tooltip; measured
    // again after a change of text, font, options or size.
    AGRect GetDrawnRect() const;
    double GetMarkWidth() const;
    AGColor GetHandleColor() const { return fAppearence.fNormalBackColor; }
    AKString const& GetText() const { return fText; }
    bool IsHandleActive() const { return fActive; }
    bool IsHandleOpened() const { return fOpened; }
    bool IsAnimating() const { return fAnimating; }
    double GetTriangleAngle() const { return fAngle; }
    AGFont const& GetFont() const { return fFont; }

    // The drawn width for bounds w x h, a mark of markWidth and a text of
    // textWidth in a font of fontSize: nothing when narrower than high, at
    // least a square, at most the bounds.
    static double ComputeDrawnWidth(double w, double h, double markWidth, double textWidth, double fontSize);

    unsigned int GetTooltipID(AGPoint const& local) const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override;
    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;

private:
    static void DrawContent(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    void LookChanged();
    void MeasureIfNeeded() const;

    AKString fText;
    bool fActive = true;
    bool fOpened = true;
    LPanel* fSlatePanel = nullptr;
    bool fAnimating = false;
    double fAngle = 0.0;
    CAppearSmartTitleHandle fAppearence;
    AGFont fFont;
    mutable double fMarkWidth = -1.0;
    mutable double fTextWidth = -1.0;
    mutable AGRect fDrawnRect = kAGNullRect;
    mutable bool fDrawnRectValid = false;
    AGLImageCache fCache;
};
