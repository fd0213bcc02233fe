#pragma once

// CWidgetServices: the widget layer's services from the toolkit and the
// preferences: the mouse position in screen points with y upwards (from the
// bottom of the main display), the left button and the modifier keys as
// they are now, the cursor of the component under the mouse, and the
// interface preferences. The application installs it at start-up and
// removes it at shut-down. Main thread only.

#include "widgets/services/LWidgetServices.h"

class CWidgetServices : public LWidgetServices
{
public:
    AGPoint GetCurrentMouseLocation() const override;
    bool GetCurrentMouseLeftButtonState() const override;
    unsigned int GetCurrentModifiers() const override;
    void SetSystemCursorDefault() const override;
    void SetSystemCursorDragCopy() const override;

    bool GetPrefShowFPSGauges() const override;
    unsigned int GetPrefBackgroundGridStep() const override;
    unsigned int GetPrefLayerConstraint() const override;
    unsigned int GetPrefSlateConstraint() const override;

    // The toolkit's modifier keys as kLModifier bits (Command is folded into
    // Ctrl by the toolkit on this platform).
    static unsigned int ModifierBits(bool shift, bool alt, bool command);
    // A toolkit screen position (y downwards) as a widget position.
    static AGPoint FlipToWidgetPoint(double x, double y, double mainDisplayHeight);
};
