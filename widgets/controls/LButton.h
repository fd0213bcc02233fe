#pragma once

// LButton: the clickable widget. It shows a picture per state (an image or
// a vector path) and/or a line of text, with an optional border and
// background and a pushed look while a touch holds it; a completed click
// moves it to the state its kind computes. It never acts by itself: it
// tells its delegate by messages.
//
//   'BUTH' a touch goes down on it (it becomes pushed)
//   'BUTO' the dragging touch leaves it      'BUTI' ... comes back inside
//   'BURL' the touch ends while pushed: a completed click, after the state
//          changed                           'BUDT' a double click
//
// Option 0x2 suppresses the border stroke; option 0x100 keeps the state
// unchanged on a click (the messages are still sent), for buttons whose
// state their owner sets.

#include "graphics/gl/AGLImageCache.h"
#include "graphics/gl/AGLPath.h"
#include "graphics/gl/AGLPicture.h"
#include "graphics/text/AGFont.h"
#include "widgets/appearance/LAppearButton.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

class AGContext;

constexpr unsigned int kLButtonOptionKeepState = 0x100;

constexpr unsigned int kLButtonMsgHit = LFourCC("BUTH");
constexpr unsigned int kLButtonMsgOut = LFourCC("BUTO");
constexpr unsigned int kLButtonMsgIn = LFourCC("BUTI");
// Carries the button's state after the tap.
constexpr unsigned int kLButtonMsgRelease = LFourCC("BURL");
constexpr unsigned int kLButtonMsgDoubleTap = LFourCC("BUDT");

class LButton : public LPanel, public LAppearenceClient
{
public:
    // count is brought into 1..3.
    LButton(LPanel* parent, unsigned int count, AKString const& style);

    // Clamped to count - 1; true when it changed. No message.
    virtual bool SetState(unsigned int state);
    // For an index below the count; ignored otherwise.
    virtual void SetPicture(AGLPicture const& picture, unsigned int index);
    virtual void SetPictureName(AKString const& name, unsigned int index);
    virtual void SetButtonText(AKString const& text);
    virtual void SetFont(AGFont const& font);
    virtual void SetFont(AKString const& name, double size);
    virtual unsigned int ComputeNewStateAfterTap(unsigned int state) const = 0;
    void ListenToAppearenceChanged() override;

    unsigned int GetState() const { return fState; }
    bool IsPushed() const { return fPushed; }
    AKString const& GetButtonText() const { return fText; }
    AGFont const& GetFont() const { return fFont; }
    AGLPicture const& GetPicture(unsigned int index) const { return fPictures[index < 3 ? index : 2]; }
    LAppearButton const& GetAppearButton() const { return fAppearence; }
    AGLImageCache const& GetContentCache() const { return fCache; }
    // The outline, shared with the buttons of the same shape and size.
    AGLPath const& GetBorderPath() const { return fBorderPath; }

    // The text colour for a state and pushed flag: the record's fill
    // colour, lightened while pushed, dimmed in any state but the last.
    AGColor ComputeTextColor() const;

    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    bool DoTouchCatchSelf(AGPoint const& local, unsigned int clicks, LKeyModifier mods,
                          LTouchEventRequire* require) const override;
    void DoTouchEventSelf(LTouchEvent const& event) override;

private:
    static void DrawContent(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    bool ContainsLocalPoint(AGPoint const& p) const;
    void ContentChanged();

    bool fPushed = false;
    unsigned int fState = 0;
    unsigned int fCount;
    AKString fText;
    AGFont fFont;
    LAppearButton fAppearence;
    AGLPicture fPictures[3];
    AGLPicture fPushedMask;
    AGLPath fBorderPath;
    bool fInLayer;
    AGLImageCache fCache;
};

// One state: a click leaves it at 0.
class LButtonPush : public LButton
{
public:
    LButtonPush(LPanel* parent, AKString const& style);
    unsigned int ComputeNewStateAfterTap(unsigned int state) const override;
};

// Two states: a click toggles 0 and 1.
class LButtonToggle : public LButton
{
public:
    LButtonToggle(LPanel* parent, AKString const& style);
    unsigned int ComputeNewStateAfterTap(unsigned int state) const override;
};

// Three states: a click cycles 0 and 1; state 2 is reached only by
// SetState, and a click leaves it for 1.
class LButtonThreeStates : public LButton
{
public:
    LButtonThreeStates(LPanel* parent, AKString const& style);
    unsigned int ComputeNewStateAfterTap(unsigned int state) const override;
};
