/*
 * Answers the widget layer's questions by asking the toolkit's desktop and the preferences at the
 * moment of each call, and keeps no state of its own. The mouse position goes from the main mouse
 * source through FlipToWidgetPoint, the modifier keys from the realtime flags through
 * ModifierBits. Both conversions take plain values, so they work without a desktop.
 */
#include "app/shell/CWidgetServices.h"

#include "app/toolkit/JCRealtimeModifiers.h"
#include "engine/preferences/QVPrefs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

double MainDisplayHeight()
{
    // Without a primary display the height is 0, and a flipped y is then just the negated toolkit
    // y.
    if (juce::Displays::Display const* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->totalArea.getBottom();
    return 0.0;
}

void SetCursorUnderMouse(juce::MouseCursor::StandardCursorType type)
{
    // The cursor is set on the component itself and stays with it after the mouse moves off; with
    // no component under the mouse nothing changes.
    juce::MouseInputSource const mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (juce::Component* component = mouse.getComponentUnderMouse())
        component->setMouseCursor(type);
}

}  // namespace

unsigned int CWidgetServices::ModifierBits(bool shift, bool alt, bool command)
{
    return (shift ? kLModifierShift : 0u) | (alt ? kLModifierAlt : 0u) | (command ? kLModifierCommand : 0u);
}

AGPoint CWidgetServices::FlipToWidgetPoint(double x, double y, double mainDisplayHeight)
{
    // With a main display 1080 high, a toolkit y of 100 becomes 980; a point below that display
    // gets a negative y.
    return AGPoint{x, mainDisplayHeight - y};
}

AGPoint CWidgetServices::GetCurrentMouseLocation() const
{
    juce::Point<float> const position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    return FlipToWidgetPoint(position.x, position.y, MainDisplayHeight());
}

bool CWidgetServices::GetCurrentMouseLeftButtonState() const
{
    return juce::ModifierKeys(JCRealtimeModifierFlags()).isLeftButtonDown();
}

unsigned int CWidgetServices::GetCurrentModifiers() const
{
    juce::ModifierKeys const keys(JCRealtimeModifierFlags());
    return ModifierBits(keys.isShiftDown(), keys.isAltDown(), keys.isCommandDown());
}

void CWidgetServices::SetSystemCursorDefault() const { SetCursorUnderMouse(juce::MouseCursor::NormalCursor); }

void CWidgetServices::SetSystemCursorDragCopy() const { SetCursorUnderMouse(juce::MouseCursor::CopyingCursor); }

bool CWidgetServices::GetPrefShowFPSGauges() const { return QVPrefs::sShared.GetGuiShowFPSGauges(); }

unsigned int CWidgetServices::GetPrefBackgroundGridStep() const { return QVPrefs::sShared.GetGuiBackgroundGridStep(); }

unsigned int CWidgetServices::GetPrefLayerConstraint() const { return QVPrefs::sShared.GetGuiLayerConstraint(); }

unsigned int CWidgetServices::GetPrefSlateConstraint() const { return QVPrefs::sShared.GetGuiSlateConstraint(); }
