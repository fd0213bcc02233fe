#pragma once

// The look shared by the floating tooltip and the modifier-help tag: a
// slightly rounded, borderless, near-black box with white text, drawn over
// an aureola of the window's background.

#include "foundation/geometry/AGRect.h"
#include "widgets/appearance/LAppearStaticText.h"

class AGLContext;
class AGLPath;
class LAppearenceCenter;

class CAppearFloatPanel : public LAppearStaticText
{
public:
    CAppearFloatPanel()
    {
        fBorderShape = kLAppearShapeSlightlyRounded;
        fBorderSize = 0.0;
        fBorderColor = AGColor(0u);
        fNormalBackColor = AGColor(0xff201818u);
        fNormalFillColor = AGColor(0xffffffffu);
    }
};

// The box path drawn into the bounds grown by the aureola's width, filled
// with the aureola's colour (nothing without a centre).
void CDrawFloatAureola(AGLContext const& context, AGLPath const& path, AGRect const& bounds,
                       LAppearenceCenter const* center);
