#pragma once

// CFloatPanelTooltip: the document view's tooltip. The control layer
// passes it the pointer position; once the pointer has rested for 0.5 s it
// finds the front-most panel under the pointer that has a tooltip ID,
// fetches that ID's text from the tooltip table and shows it near the
// pointer with a short fade-and-grow. A move of 4 units or more hides it
// and starts the wait again; the left button hides it at once.

#include "docview/floating/CAppearFloatPanel.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"
#include "widgets/schedule/LAnimated.h"

class CFloatTooltipText;

class CFloatPanelTooltip : public LPanel, public LAnimated, public LAppearenceClient
{
public:
    enum State { kIdle = 0, kWaiting = 1, kShown = 2 };

    // Hidden, idle.
    static CFloatPanelTooltip* CreateAndSleep(LPanel* parent);

    // A new pointer position (the null point: none, the tooltip goes).
    void ShowTooltipAtPos(AGPoint const& p);
    // One frame of the control layer.
    void EvaluateState(double now);

    // Where a tooltip of that text size goes for the pointer p (view
    // units, y up) in a parent that wide, at the display scale.
    static AGRect ComputeBounds(AGPoint const& p, AGSize const& text, double fontSize, double scale,
                                double parentWidth);
    void AdjustBounds();

    int GetState() const { return fState; }
    AGPoint const& GetRequestedPos() const { return fPosition; }
    CFloatTooltipText* GetTextPanel() const { return fText; }

    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;
    void ListenToAnimation(LAnimation* animation, LMessage const* message) override;
    void ListenToAppearenceChanged() override {}

private:
    explicit CFloatPanelTooltip(LPanel* parent);
    void Hide();
    void SetScaleAboutCentre(double scale);

    CFloatTooltipText* fText;
    int fState = kIdle;
    AGPoint fPosition = kAGNullPoint;
    double fShowTime = 0.0;
    AGLPath fBackground;
    CAppearFloatPanel fAppearence;
};
