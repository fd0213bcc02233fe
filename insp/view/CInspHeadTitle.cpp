/*
 * Lays out the title bar that heads an inspector block and gives blocks and dialogs shared helpers
 * that switch a label together with its control. The two flag bits are read once, at construction,
 * and decide which buttons become children of the bar. The helpers write substitute text or toggle
 * states silently, so greying a line out does not come back as an edit.
 */
#include "insp/view/CInspHeadTitle.h"

#include "app/shell/CAppResources.h"
#include "app/toolkit/JCBoxSoundFormat.h"

juce::Colour const CInspHeadTitle::kHeadBackColor = juce::Colour(31, 31, 41);
juce::Colour const CInspHeadTitle::kHeadTextColor = juce::Colour(255, 255, 255);

CInspHeadTitle::CInspHeadTitle(juce::String const& title, unsigned int flags)
    : mHasClose((flags & kCInspHeadHasClose) != 0), mHasReveal((flags & kCInspHeadHasReveal) != 0)
{
    mTitle.setText(title, juce::dontSendNotification);
    mTitle.setColour(juce::Label::textColourId, kHeadTextColor);
    mTitle.setJustificationType(juce::Justification::centredLeft);
    // Clicks on the title text reach the bar itself instead of stopping at the label.
    mTitle.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(mTitle);
    // Without its flag a button never becomes a child, so it stays undrawn although its getter
    // still returns it.
    if (mHasClose) {
        JCSetupImageButtonStandard(mClose, kJCImage_InspWindClose);
        addAndMakeVisible(mClose);
    }
    if (mHasReveal) {
        JCSetupImageButtonStandard(mReveal, kJCImage_InspWindReveal);
        addAndMakeVisible(mReveal);
    }
}

void CInspHeadTitle::setText(juce::String const& text, juce::NotificationType notification)
{
    mTitle.setText(text, notification);
}

void CInspHeadTitle::paint(juce::Graphics& g) { g.fillAll(kHeadBackColor); }

void CInspHeadTitle::resized()
{
    int const w = getWidth();
    int const h = getHeight();
    // The title runs under the buttons, which were added later and so lie in front of it.
    mTitle.setBounds(8, (h - 24) / 2, w - 16, 24);
    mClose.setBounds(w - 25, 4, 20, 20);
    // At width 200 the close button starts at 175 and reveal at 150; without a close button,
    // reveal takes 175.
    mReveal.setBounds(mHasClose ? w - 50 : w - 25, 4, 20, 20);
}

void JCInspEditorEnabled(juce::TextEditor& editor, bool enabled, juce::String const& disabledText)
{
    editor.setEnabled(enabled);
    // Enabling does not bring the earlier text back: the caller must refill the field.
    if (!enabled && disabledText.isNotEmpty())
        editor.setText(disabledText, juce::dontSendNotification);
}

void JCInspEditorEnabled(JCBoxValueRange& box, bool enabled, juce::String const& disabledText)
{
    box.setEnabled(enabled);
    JCInspEditorEnabled(box.getFromField(), enabled, disabledText);
    JCInspEditorEnabled(box.getToField(), enabled, disabledText);
}

void JCInspLineEnabled(juce::Label& label, juce::ComboBox& combo, bool enabled)
{
    label.setEnabled(enabled);
    combo.setEnabled(enabled);
}

void JCInspLineEnabled(juce::Label& label, juce::ToggleButton& toggle, bool enabled, bool stateWhenDisabled)
{
    label.setEnabled(enabled);
    toggle.setEnabled(enabled);
    // Enabling keeps the state forced here until the caller sets another.
    if (!enabled)
        toggle.setToggleState(stateWhenDisabled, juce::dontSendNotification);
}

void JCInspLineEnabled(juce::Label& label, juce::TextButton& button, bool enabled)
{
    label.setEnabled(enabled);
    button.setEnabled(enabled);
}

void JCInspLineEnabled(juce::Label& label, juce::TextEditor& editor, bool enabled, juce::String const& disabledText)
{
    label.setEnabled(enabled);
    JCInspEditorEnabled(editor, enabled, disabledText);
}

void JCInspLineVisible(juce::Label& label, juce::Component& control, bool visible)
{
    label.setVisible(visible);
    control.setVisible(visible);
}

void JCInspLineVisible(juce::Label& label, juce::Component& control1, juce::Component& control2, bool visible)
{
    label.setVisible(visible);
    control1.setVisible(visible);
    control2.setVisible(visible);
}
