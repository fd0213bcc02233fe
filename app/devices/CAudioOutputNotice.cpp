#include "app/devices/CAudioOutputNotice.h"

#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowDrawnWhenShown.h"
#include "app/toolkit/JCWindowOnScreen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 120;
constexpr int kMargin = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kGap = 4;

CAudioOutputNotice* sShown = nullptr;

// The height of a label showing `text` whole in `width` pixels, with the
// line breaks the label itself draws with.
int LabelHeightFor(juce::Label const& label, juce::String const& text, int width)
{
    juce::LookAndFeel& look = label.getLookAndFeel();
    juce::Font const font = look.getLabelFont(const_cast<juce::Label&>(label));
    juce::BorderSize<int> const border = look.getLabelBorderSize(const_cast<juce::Label&>(label));
    float const textWidth = static_cast<float>(std::max(1, width - border.getLeftAndRight()));
    float const lineHeight = font.getHeight();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(font, text, 0.0f, 0.0f, textWidth, lineHeight * 1000.0f, juce::Justification::topLeft, 1000,
                         1.0f);
    int const lines =
        std::max(1, static_cast<int>(std::ceil(glyphs.getBoundingBox(0, -1, true).getBottom() / lineHeight - 0.01f)));
    return static_cast<int>(std::ceil(lines * lineHeight)) + border.getTopAndBottom() + 1;
}

// The document window the notice goes with: the active one, else any that
// shows.
juce::Component const* DocumentWindow()
{
    juce::TopLevelWindow* const active = juce::TopLevelWindow::getActiveTopLevelWindow();
    if (dynamic_cast<juce::DocumentWindow*>(active) != nullptr)
        return active;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i) {
        juce::Component* const window = desktop.getComponent(i);
        if (window->isVisible() && dynamic_cast<juce::DocumentWindow*>(window) != nullptr)
            return window;
    }
    return nullptr;
}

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

CAudioOutputNotice* CAudioOutputNotice::GetShown() { return sShown; }

juce::Rectangle<int> CAudioOutputNotice::BoundsOn(juce::String const& message, juce::Rectangle<int> const& area,
                                                  juce::BorderSize<int> const& frame)
{
    // Never wider than the area, nor than a line a person reads at a glance.
    int const width =
        std::max(kButtonWidth + 2 * kMargin, std::min(kWidth, area.getWidth() - 2 * kMargin - frame.getLeftAndRight()));
    juce::Label label;
    int const height = kMargin + LabelHeightFor(label, message, width - 2 * kMargin) + kGap + kButtonHeight + kMargin;
    juce::Rectangle<int> const wanted(area.getX() + kMargin + frame.getLeft(),
                                      area.getBottom() - kMargin - frame.getBottom() - height, width, height);
    return JCWindowOnScreen::KeepWhole(wanted, frame, area);
}

void CAudioOutputNotice::Place()
{
    juce::Rectangle<int> const area = JCWindowOnScreen::GetParentScreenBounds(DocumentWindow());
    mPlacing = true;
    setBounds(BoundsOn(mMessage.getText(), area, JCWindowOnScreen::GetFrame(*this)));
    mPlacing = false;
}

void CAudioOutputNotice::KeepWhole()
{
    if (mPlacing || !isOnDesktop())
        return;
    // A window manager frames a window where its content was asked to be,
    // and pushes the content down by its title bar: back up once the frame
    // is known.
    juce::Rectangle<int> const area = JCWindowOnScreen::GetParentScreenBounds(this);
    juce::Rectangle<int> const whole =
        JCWindowOnScreen::KeepWhole(getBounds(), JCWindowOnScreen::GetFrame(*this), area);
    if (whole == getBounds())
        return;
    mPlacing = true;
    setBounds(whole);
    mPlacing = false;
}

void CAudioOutputNotice::moved() { KeepWhole(); }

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
        sShown->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIgnoresKeyPresses);
        JCDrawWindowWhenShown(*sShown);
    }
    // A new reason may be longer: the notice grows with it.
    sShown->mMessage.setText(message, juce::dontSendNotification);
    sShown->Place();
    sShown->setVisible(true);
}

void CAudioOutputNotice::Close() { delete sShown; }

void CAudioOutputNotice::resized()
{
    juce::Rectangle<int> area = getLocalBounds().reduced(kMargin);
    juce::Rectangle<int> const row = area.removeFromBottom(kButtonHeight);
    mClose.setBounds(row.withLeft(row.getRight() - kButtonWidth));
    mMessage.setBounds(area.withTrimmedBottom(kGap));
    KeepWhole();
}

void CAudioOutputNotice::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    g.setColour(juce::Colours::orange);
    g.drawRect(getLocalBounds(), 2);
}
