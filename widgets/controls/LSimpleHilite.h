#pragma once

// LSimpleHilite: a filled shape (a circle by default) that flashes once and
// fades out over a duration. A flash still running is not restarted. It
// ignores the pointer.

#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

constexpr LAnimID kLSimpleHiliteAnimID = LFourCC("AHIi");
constexpr unsigned int kLSimpleHiliteAnimMsg = LFourCC("AHIm");

class LSimpleHilite : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    LSimpleHilite(LPanel* parent, AKString const& style);

    // true: starts a flash unless one runs; false: stops it. Whether
    // anything changed.
    bool StartHilite(bool on);
    // Clamped to 0.05..60 s; a running flash keeps its duration.
    bool SetDuration(double seconds);
    bool SetColor(AGColor color);

    bool IsActive() const { return fActive; }
    double GetIntensity() const { return fIntensity; }
    double GetDuration() const { return fAppearence.fSeconds; }
    // The fill colour with its alpha scaled by the intensity.
    AGColor ComputeDrawColor() const;

    void ListenToAppearenceChanged() override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    bool fActive = false;
    LAppearSimpleHilite fAppearence;
    AGLPath fShape;
    double fIntensity = 0.0;
};
