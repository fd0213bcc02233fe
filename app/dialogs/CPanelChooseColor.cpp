/*
 * Shows a modal colour picker around a JUCE selector and reports whether Ok ended it. The dialog
 * function builds the panel on its stack, seeds the colour, runs the modal loop and reads the
 * selector back; the panel's buttons end that loop with 1 or 0, while its change callback forwards
 * colour changes to the optional listener as they occur.
 */
#include "app/dialogs/CPanelChooseColor.h"

#include "app/dialogs/JCModalReturn.h"
#include "app/dialogs/JCWindowShortcuts.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"

#include <memory>

namespace {

int SelectorOptions(bool showAlpha)
{
    int options = juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                  juce::ColourSelector::showColourspace;
    if (showAlpha)
        options |= juce::ColourSelector::showAlphaChannel;
    return options;
}

}  // namespace

CPanelChooseColor::CPanelChooseColor(bool showAlpha, juce::ChangeListener* listener)
    : mListener(listener), mSelector(SelectorOptions(showAlpha), 4, 7), mCancelButton(JCLocalised("Cancel")),
      mOkButton(JCLocalised("Ok"))
{
    addAndMakeVisible(mSelector);
    addAndMakeVisible(mCancelButton);
    addAndMakeVisible(mOkButton);
    mSelector.addChangeListener(this);
    mCancelButton.addListener(this);
    mOkButton.addListener(this);
    mCancelButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    mOkButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
}

CPanelChooseColor::~CPanelChooseColor()
{
    mSelector.removeChangeListener(this);
    mCancelButton.removeListener(this);
    mOkButton.removeListener(this);
}

void CPanelChooseColor::setCurrentColour(juce::Colour colour)
{
    // Silent, so the starting colour does not reach the listener as if the user had picked it.
    mSelector.setCurrentColour(colour, juce::dontSendNotification);
}

void CPanelChooseColor::resized()
{
    // The boxes below are laid out for 500 by 400: Ok ends at 388 + 96 = 484, 16 short of the
    // right edge.
    JCAutoResizer const layout({0, 0, 500, 400}, getLocalBounds());
    layout.SetBounds(&mSelector, 0, 0, 500, 360, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mCancelButton, 280, 368, 96, 24, kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mOkButton, 388, 368, 96, 24, kJCAnchorRight | kJCAnchorBottom);
}

void CPanelChooseColor::buttonClicked(juce::Button* button)
{
    int result = 0;
    if (button == &mOkButton)
        result = 1;
    else if (button != &mCancelButton)
        return;
    JCEndPanelDialog(*this, result);
}

void CPanelChooseColor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Changes arrive before Ok or Cancel is pressed, so a listener that applies them must undo
    // them itself after a cancel.
    if (mListener != nullptr)
        mListener->changeListenerCallback(source);
}

bool JCDialogChooseColor(juce::Colour* colour, bool showAlpha, juce::ChangeListener* listener,
                         juce::Component const* parent)
{
    CPanelChooseColor panel(showAlpha, listener);
    panel.setSize(480, 320);
    if (colour != nullptr)
        panel.setCurrentColour(*colour);

    juce::DialogWindow::LaunchOptions options;
    JCSetPanelDialogOptions(&options, JCLocalised("Color Picker"), parent, true);
    options.dialogBackgroundColour = panel.getSelector().findColour(juce::ColourSelector::backgroundColourId);
    options.content.setNonOwned(&panel);

    JCModalReturn const back;
    // Declared after the panel so that it is destroyed first; it only borrows the panel as its
    // content.
    std::unique_ptr<juce::DialogWindow> const dialog = JCCreatePanelDialog(options);
    dialog->setResizeLimits(480, 320, 960, 640);
    int const result = dialog->runModalLoop();
    // Result 0 leaves the caller's colour as it was.
    if (result != 0 && colour != nullptr)
        *colour = panel.getCurrentColour();
    return result != 0;
}
