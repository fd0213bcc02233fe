#pragma once

// The base of the application's mouse-driven controls, and a colour swatch.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCMouseEvent.h"
#include "foundation/geometry/AGRect.h"

// Every toolkit mouse callback becomes one JCMouseEvent: enter, move and exit
// go to mouseMoved; down, drag, up and double click to mouseEvent, except a
// drag that has not moved from the last event's integer position.
class JCController : public juce::Component, public juce::SettableTooltipClient
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controllerHasChanged(JCController* controller) = 0;
    };

    JCController() = default;

    // Listeners are not owned and remove themselves before they go.
    void addListener(Listener* listener) { mListeners.add(listener); }
    void removeListener(Listener* listener) { mListeners.remove(listener); }

    // Tells every listener, stopping at once when one deletes the control.
    void sendHasChangedMessage();

    // Clicks and drags of the control.
    virtual void mouseEvent(JCMouseEvent const& event) = 0;
    // Enter, move and exit; nothing by default.
    virtual void mouseMoved(JCMouseEvent const& event);

    void mouseMove(juce::MouseEvent const& event) override;
    void mouseEnter(juce::MouseEvent const& event) override;
    void mouseExit(juce::MouseEvent const& event) override;
    void mouseDown(juce::MouseEvent const& event) override;
    void mouseDrag(juce::MouseEvent const& event) override;
    void mouseUp(juce::MouseEvent const& event) override;
    void mouseDoubleClick(juce::MouseEvent const& event) override;

private:
    void mouseEventLow(JCMouseEvent const& event);

    juce::ListenerList<Listener> mListeners;
    juce::Point<int> mLastPosition;
};

// JCColorPicker options.
enum : unsigned int {
    kJCColorPickerLive = 1,          // a change message for every intermediate change
    kJCColorPickerAlwaysNotify = 2,  // a final message even when the colour came back to where it started
    kJCColorPickerNoWheel = 4,       // the mouse wheel does nothing
    kJCColorPickerAlpha = 8,         // the swatch shows and edits the alpha
};

// A colour swatch: a double click opens the colour dialog; with alpha editing
// a vertical click-drag and the wheel change the alpha (up: more opaque).
class JCColorPicker : public JCController, public juce::ChangeListener
{
public:
    explicit JCColorPicker(unsigned int options = 0);
    ~JCColorPicker() override = default;

    void setOptions(unsigned int options);
    void setOption(unsigned int bits, bool on);

    // Stores and repaints when the colour differs; a change message follows
    // when notify is set.
    void setColorValue(juce::Colour colour, bool notify);
    // The engine colour (red in the lowest byte, alpha in the highest).
    void setAGColorValue(AGColor colour, bool notify);
    juce::Colour getColorValue() const { return mColor; }

    void paint(juce::Graphics& g) override;
    void mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel) override;
    void mouseEvent(JCMouseEvent const& event) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    void SetupTooltip();
    // Stores a changed colour and repaints; true when it changed.
    bool StoreColor(juce::Colour colour);
    void EditInDialog();

    unsigned int mOptions;
    juce::Colour mColor = juce::Colours::black;
    juce::Colour mDragStartColor = juce::Colours::black;
    int mDragStartY = 0;
    bool mChangedDuringDrag = false;
};
