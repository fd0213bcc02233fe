#pragma once

// LStaticPanel: a background with an optional border, and nothing else.
// Like every static widget it lets touches and the wheel through to the
// panel behind.

#include "graphics/gl/AGLPath.h"
#include "widgets/appearance/LAppearence.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

class LStaticPanel : public LPanel, public LAppearenceClient
{
public:
    LStaticPanel(LPanel* parent, AKString const& style);

    void ListenToAppearenceChanged() override;
    void ResizePanelSelf() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    LAppearBase fAppearence;
    AGLPath fBorderPath;
};
