#pragma once

// LSimpleBlink: a filled shape (a circle by default) that blinks with a
// period, one full on-and-off cycle, or stays lit ("permanent"). It starts
// lit for a quarter period, then alternates every half period. It ignores
// the pointer.

#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

constexpr LAnimID kLSimpleBlinkAnimID = LFourCC("ABLi");
constexpr unsigned int kLSimpleBlinkAnimMsg = LFourCC("ABLm");

class LSimpleBlink : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    LSimpleBlink(LPanel* parent, AKString const& style);

    // Each returns whether anything changed. Blinking ends the permanent
    // state and the reverse.
    bool SetBlinking(bool on);
    bool SetPermanent(bool on);
    // Clamped to 0.05..60 s.
    bool SetPeriod(double seconds);
    bool SetColor(AGColor color);

    bool IsBlinking() const { return fBlinking; }
    bool IsPermanent() const { return fPermanent; }
    double GetPeriod() const { return fAppearence.fSeconds; }
    // Whether the shape is drawn now.
    bool IsShown() const { return fPermanent || (fBlinking && fLit); }

    void ListenToAppearenceChanged() override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    bool fBlinking = false;
    bool fPermanent = false;
    LAppearSimpleBlink fAppearence;
    AGLPath fShape;
    bool fLit = false;
};
