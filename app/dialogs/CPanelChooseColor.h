#pragma once

// The colour dialog: the toolkit's colour selector with "Cancel" and "Ok"
// buttons in a modal, resizable window titled "Color Picker".

#include <juce_gui_extra/juce_gui_extra.h>

// The dialog's content. Escape presses "Cancel", Return "Ok"; each ends the
// enclosing dialog window's modal state (0 and 1). Every change of the
// selector is passed on to the outside listener, when there is one.
class CPanelChooseColor : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    CPanelChooseColor(bool showAlpha, juce::ChangeListener* listener);
    ~CPanelChooseColor() override;

    // Sets the selector's colour without telling anyone.
    void setCurrentColour(juce::Colour colour);
    juce::Colour getCurrentColour() const { return mSelector.getCurrentColour(); }

    juce::ColourSelector& getSelector() { return mSelector; }
    juce::TextButton& getCancelButton() { return mCancelButton; }
    juce::TextButton& getOkButton() { return mOkButton; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    juce::ChangeListener* mListener;  // not owned, may be null
    juce::ColourSelector mSelector;
    juce::TextButton mCancelButton;
    juce::TextButton mOkButton;
};

// Shows the colour dialog modally, centred on the window of the parent (on
// the screen without one). True when closed with "Ok": the colour is then the
// chosen one; otherwise (Cancel, Escape, the close box) it is unchanged. The
// listener, when given, hears every change while the dialog is open.
bool JCDialogChooseColor(juce::Colour* colour, bool showAlpha, juce::ChangeListener* listener,
                         juce::Component const* parent);
