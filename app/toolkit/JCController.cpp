/*
 * Turns toolkit mouse callbacks into one event stream for controls, and builds on it a colour
 * swatch edited by drag, wheel or dialog. Button events pass through a filter to mouseEvent, while
 * moves, enters and exits go straight to mouseMoved. In the picker, colour changes go through
 * StoreColor, which repaints but tells nobody; the caller then decides, from the options and what
 * changed, whether listeners hear of it. A drag and a dialog both remember the starting colour to
 * make that decision.
 */
#include "app/toolkit/JCController.h"

#include "app/dialogs/CPanelChooseColor.h"
#include "app/toolkit/JCStrings.h"

#include <algorithm>
#include <cmath>

// --- JCController ---

void JCController::sendHasChangedMessage()
{
    // A listener may delete this controller; the checker then stops the round before the remaining
    // listeners are called.
    juce::Component::BailOutChecker const checker(this);
    mListeners.callChecked(checker, [this](Listener& listener) { listener.controllerHasChanged(this); });
}

void JCController::mouseMoved(JCMouseEvent const&) {}

void JCController::mouseMove(juce::MouseEvent const& event) { mouseMoved(JCMouseEvent(event, kJCMouseStateMove)); }

void JCController::mouseEnter(juce::MouseEvent const& event) { mouseMoved(JCMouseEvent(event, kJCMouseStateEnter)); }

void JCController::mouseExit(juce::MouseEvent const& event) { mouseMoved(JCMouseEvent(event, kJCMouseStateExit)); }

void JCController::mouseDown(juce::MouseEvent const& event) { mouseEventLow(JCMouseEvent(event, kJCMouseStateDown)); }

void JCController::mouseDrag(juce::MouseEvent const& event) { mouseEventLow(JCMouseEvent(event, kJCMouseStateDrag)); }

void JCController::mouseUp(juce::MouseEvent const& event) { mouseEventLow(JCMouseEvent(event, kJCMouseStateUp)); }

void JCController::mouseDoubleClick(juce::MouseEvent const& event)
{
    mouseEventLow(JCMouseEvent(event, kJCMouseStateDoubleClick));
}

void JCController::mouseEventLow(JCMouseEvent const& event)
{
    juce::Point<int> const position = event.getPosition();
    // Drops drag events that did not move. Since a press also records its position, a drag
    // reported at the very point of the press is dropped too; presses, releases and double-clicks
    // get through even at an unchanged position.
    if (event.getState() == kJCMouseStateDrag && position == mLastPosition)
        return;
    mLastPosition = position;
    mouseEvent(event);
}

// --- JCColorPicker ---

namespace {

// Rounded and kept within 0..255 before any conversion (a wild wheel delta
// must not overflow the integer).
int ClampedAlpha(double alpha)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(alpha))
        return 0;
    return static_cast<int>(std::clamp(std::floor(alpha + 0.5), 0.0, 255.0));
}

}  // namespace

JCColorPicker::JCColorPicker(unsigned int options) : mOptions(options) { SetupTooltip(); }

void JCColorPicker::SetupTooltip()
{
    juce::String tip = JCLocalised("[Double-Click] to Edit Color");
    if (mOptions & kJCColorPickerAlpha)
        tip << "\n" << JCLocalised("[Click-Drag] to Change Alpha");
    setTooltip(tip);
}

void JCColorPicker::setOptions(unsigned int options)
{
    if (options == mOptions)
        return;
    // The exclusive or leaves just the bits that differ. Only the alpha bit affects the tooltip
    // and the painting, so other option changes need no refresh.
    bool const alphaChanged = ((options ^ mOptions) & kJCColorPickerAlpha) != 0;
    mOptions = options;
    if (alphaChanged) {
        SetupTooltip();
        repaint();
    }
}

void JCColorPicker::setOption(unsigned int bits, bool on) { setOptions(on ? (mOptions | bits) : (mOptions & ~bits)); }

// Returns whether the colour really changed, which callers use to avoid telling listeners about a
// drag or wheel step that had no effect.
bool JCColorPicker::StoreColor(juce::Colour colour)
{
    if (colour == mColor)
        return false;
    mColor = colour;
    repaint();
    return true;
}

void JCColorPicker::setColorValue(juce::Colour colour, bool notify)
{
    // The result is ignored on purpose of the notify flag: with notify set, listeners are told
    // even when the colour is the same.
    StoreColor(colour);
    if (notify)
        sendHasChangedMessage();
}

void JCColorPicker::setAGColorValue(AGColor colour, bool notify)
{
    setColorValue(juce::Colour(static_cast<juce::uint8>(colour.GetRed()), static_cast<juce::uint8>(colour.GetGreen()),
                               static_cast<juce::uint8>(colour.GetBlue()), static_cast<juce::uint8>(colour.GetAlpha())),
                  notify);
}

void JCColorPicker::paint(juce::Graphics& g)
{
    juce::Rectangle<int> area = getLocalBounds();
    g.setColour(juce::Colours::black);
    g.drawRect(area, 1);
    area = area.reduced(1);
    if (area.isEmpty())
        return;
    g.setColour(juce::Colours::white);
    g.drawRect(area, 1);
    area = area.reduced(1);
    if (area.isEmpty())
        return;
    juce::Colour const opaque = mColor.withAlpha(static_cast<juce::uint8>(255));
    if ((mOptions & kJCColorPickerAlpha) == 0) {
        g.setColour(opaque);
        g.fillRect(area);
        return;
    }
    // Left the colour, right the alpha as a grey: white transparent, black opaque.
    int const colourWidth = static_cast<int>(std::floor(area.getWidth() * 0.75 + 0.5));
    // An inner width of 38 gives 29 pixels of colour and leaves 9 for the grey, because
    // removeFromLeft shrinks the area as it hands out the left part.
    g.setColour(opaque);
    g.fillRect(area.removeFromLeft(colourWidth));
    juce::uint8 const grey = static_cast<juce::uint8>(255 - mColor.getAlpha());
    g.setColour(juce::Colour(grey, grey, grey));
    g.fillRect(area);
}

void JCColorPicker::mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel)
{
    if (!isEnabled() || (mOptions & kJCColorPickerAlpha) == 0 || (mOptions & kJCColorPickerNoWheel) != 0) {
        // Wheel moves the picker has no use for go on to the base class instead of being
        // swallowed.
        JCController::mouseWheelMove(event, wheel);
        return;
    }
    float const amount = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (amount == 0.0f || std::isnan(amount))
        return;
    // In the wheel's own float precision: one step of 0.1 is 2.5 steps of alpha.
    int const alpha = ClampedAlpha(static_cast<float>(mColor.getAlpha()) - 25.0f * amount);
    // A positive amount lowers alpha: from 200, an amount of 0.1 gives 197.5, rounded to 198. At a
    // limit, a further step changes nothing and sends nothing. The live option plays no part here,
    // as a wheel step has no closing event to report at.
    if (StoreColor(mColor.withAlpha(static_cast<juce::uint8>(alpha))))
        sendHasChangedMessage();
}

void JCColorPicker::mouseEvent(JCMouseEvent const& event)
{
    if (!isEnabled())
        return;
    bool const left = event.getModifiers().isLeftButtonDown();
    JCMouseState const state = event.getState();
    if (state == kJCMouseStateDoubleClick && left) {
        EditInDialog();
        return;
    }
    if ((mOptions & kJCColorPickerAlpha) == 0 || !left)
        return;
    int const y = event.getPosition().y;
    if (state == kJCMouseStateDown) {
        // Each drag step is computed from this start and not from the previous step, so rounding
        // does not add up and moving back to the start restores the alpha.
        mDragStartColor = mColor;
        mDragStartY = y;
        mChangedDuringDrag = false;
    } else if (state == kJCMouseStateDrag) {
        // Two pixels up add one step of alpha.
        int const alpha = ClampedAlpha(mDragStartColor.getAlpha() - (y - mDragStartY) * 0.5);
        // From a starting alpha of 100, dragging 20 pixels up gives 110.
        if (StoreColor(mColor.withAlpha(static_cast<juce::uint8>(alpha)))) {
            mChangedDuringDrag = true;
            if (mOptions & kJCColorPickerLive)
                sendHasChangedMessage();
        }
    } else if (state == kJCMouseStateUp) {
        // A drag that ends on its starting colour is reported only with the always-notify option,
        // and one that never changed the colour is not reported at all. This must be worked out
        // before the drag state is reset below.
        bool const tell =
            mChangedDuringDrag && (mColor != mDragStartColor || (mOptions & kJCColorPickerAlwaysNotify) != 0);
        mDragStartColor = juce::Colours::black;
        mDragStartY = 0;
        mChangedDuringDrag = false;
        // Sent last, with the drag state already cleared, because a listener may start something
        // new or delete the picker.
        if (tell)
            sendHasChangedMessage();
    }
}

void JCColorPicker::EditInDialog()
{
    bool const alpha = (mOptions & kJCColorPickerAlpha) != 0;
    juce::Colour const before = mColor;
    juce::Colour chosen = alpha ? mColor : mColor.withAlpha(static_cast<juce::uint8>(255));
    // The picker may be deleted while the dialog is open, so no member may be touched afterwards
    // until this pointer has been checked.
    juce::Component::SafePointer<JCColorPicker> const self(this);
    bool const accepted = JCDialogChooseColor(&chosen, alpha, this, this);
    if (self == nullptr)
        return;
    // Read before anything is stored below: changeListenerCallback may have changed the colour
    // since the dialog opened, and this is compared with the colour from before.
    juce::Colour const shownAtClose = mColor;
    if (accepted) {
        // Without the alpha option the dialog was given an opaque colour, so the picker's earlier
        // alpha is put back: 128 stays 128 whatever colour is chosen.
        StoreColor(alpha ? chosen : chosen.withAlpha(before.getAlpha()));
        if (shownAtClose != before || (mOptions & kJCColorPickerAlwaysNotify) != 0)
            sendHasChangedMessage();
    } else {
        StoreColor(before);
        // Listeners that followed live changes must hear that the old colour is back; without the
        // live option they were told of none.
        if ((mOptions & kJCColorPickerLive) != 0 && shownAtClose != before)
            sendHasChangedMessage();
    }
}

void JCColorPicker::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*>(source);
    if (selector == nullptr)
        return;
    // Without the live option the swatch still follows the selector, but silently.
    if (StoreColor(selector->getCurrentColour()) && (mOptions & kJCColorPickerLive) != 0)
        sendHasChangedMessage();
}
