#pragma once

// CFloatTooltipText: the text of the floating tooltip. Tooltip texts come
// wrapped into lines from the tooltip table; this static text measures its
// lines and draws them top down, left-aligned, in its style's font and
// colour, into a cached texture of its own.

#include "graphics/gl/AGLImageCache.h"
#include "widgets/controls/LStaticText.h"

class AGContext;

class CFloatTooltipText : public LStaticText
{
public:
    CFloatTooltipText(LPanel* parent, AKString const& style);

    // The widest line by the lines' total height; (0, 0) for no text.
    AGSize MeasureLines() const;

    bool SetText(AKString const& text) override;
    void ResizePanelSelf() override;
    void VisibleOrEnabledStateHasChangedSelf() override;
    void ListenToAppearenceChanged() override;
    void DrawPanelSelf(AGLContext const& context) const override;

private:
    static void DrawLines(AGContext const& context, double scale, AGRect const& bounds, void const* self);
    double LineHeight() const;

    AGLImageCache fLinesCache;
};
