#include "app/devices/CAudioOutputNotice.h"

#include "app/toolkit/JCStrings.h"

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 120;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

CAudioOutputNotice* sShown = nullptr;

}  // namespace

CAudioOutputNotice::CAudioOutputNotice()
{
    // The window's title; a title of its own, apart from the main window's.
    setName(JCLocalised("No Sound Output"));
    setWantsKeyboardFocus(false);
    mMessage.setJustificationType(juce::Justification::topLeft);
    mMessage.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(mMessage);
    // Not "Ok": the notice stays beside the alerts, whose button that is.
    mClose.setButtonText(JCLocalised("Close"));
    mClose.setWantsKeyboardFocus(false);
    // Deleted after the click is done with the button.
    mClose.onClick = [] { juce::MessageManager::callAsync([] { Close(); }); };
    addAndMakeVisible(mClose);
    setSize(kWidth, kHeight);
}

CAudioOutputNotice::~CAudioOutputNotice()
{
    if (sShown == this)
        sShown = nullptr;
}

void CAudioOutputNotice::Show(juce::String const& message)
{
    juce::Displays::Display const* const display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return;
    if (sShown == nullptr) {
        sShown = new CAudioOutputNotice();
        juce::Rectangle<int> const area = display->userArea;
        sShown->setTopLeftPosition(area.getX() + kMargin, area.getBottom() - kHeight - kMargin);
        sShown->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIgnoresKeyPresses);
    }
    sShown->mMessage.setText(message, juce::dontSendNotification);
    sShown->setVisible(true);
}

void CAudioOutputNotice::Close() { delete sShown; }

void CAudioOutputNotice::resized()
{
    juce::Rectangle<int> area = getLocalBounds().reduced(kMargin);
    juce::Rectangle<int> const row = area.removeFromBottom(kButtonHeight);
    mClose.setBounds(row.withLeft(row.getRight() - kButtonWidth));
    mMessage.setBounds(area.withTrimmedBottom(4));
}

void CAudioOutputNotice::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    g.setColour(juce::Colours::orange);
    g.drawRect(getLocalBounds(), 2);
}
