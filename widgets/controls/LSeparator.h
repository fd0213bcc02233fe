#pragma once

// LSeparator: a one-point line across its bounds, vertical when it is
// taller than wide, else horizontal, stopping "ContentInset" short of both
// ends.

#include "widgets/appearance/LAppearTimedIndicator.h"
#include "widgets/appearance/LAppearenceClient.h"
#include "widgets/panels/LPanel.h"

// The edges of SetPlaceInBounds, the first set of these deciding in this
// order: x1, x2, y2 (the top), y1 (the bottom).
constexpr unsigned int kLSeparatorEdgeX1 = 0x1;
constexpr unsigned int kLSeparatorEdgeY2 = 0x2;
constexpr unsigned int kLSeparatorEdgeX2 = 0x4;
constexpr unsigned int kLSeparatorEdgeY1 = 0x8;

class LSeparator : public LPanel, public LAppearenceClient
{
public:
    LSeparator(LPanel* parent, AKString const& style);

    void ListenToAppearenceChanged() override;
    // The separator becomes a one-unit strip along one edge of r; with no
    // edge bit its bounds become empty (it is hidden).
    void SetPlaceInBounds(AGRect const& r, unsigned int edges);

    void DrawPanelSelf(AGLContext const& context) const override;

private:
    LAppearSeparator fAppearence;
};
