#pragma once

// CInspHeadTitle: the dark title bar heading every block of the inspector
// column, with an optional close button and an optional reveal button. The
// block that owns the bar listens to both buttons.
//
// CInspLine...: enable or show a label together with its control, the way
// every inspector block and mini dialog does it.

#include "app/toolkit/JCImageButton.h"
#include "app/toolkit/JCLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class JCBoxValueRange;

constexpr unsigned int kCInspHeadHasClose = 0x1;
constexpr unsigned int kCInspHeadHasReveal = 0x2;

class CInspHeadTitle : public juce::Component
{
public:
    static juce::Colour const kHeadBackColor;  // (31, 31, 41)
    static juce::Colour const kHeadTextColor;  // white

    // Bit 0 of the flags adds the close button, bit 1 the reveal button.
    CInspHeadTitle(juce::String const& title, unsigned int flags);

    void setText(juce::String const& text, juce::NotificationType notification);
    juce::String getText() const { return mTitle.getText(); }

    bool hasClose() const { return mHasClose; }
    bool hasReveal() const { return mHasReveal; }
    juce::Button& getCloseButton() { return mClose; }
    juce::Button& getRevealButton() { return mReveal; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    JCLabel mTitle;
    JCImageButton mClose;
    JCImageButton mReveal;
    bool mHasClose;
    bool mHasReveal;
};

// A disabled field shows the disabled text (when not empty), without a
// change notification.
void JCInspEditorEnabled(juce::TextEditor& editor, bool enabled, juce::String const& disabledText);
void JCInspEditorEnabled(JCBoxValueRange& box, bool enabled, juce::String const& disabledText);
void JCInspLineEnabled(juce::Label& label, juce::ComboBox& combo, bool enabled);
// A disabled toggle is set to the given state, without notification.
void JCInspLineEnabled(juce::Label& label, juce::ToggleButton& toggle, bool enabled, bool stateWhenDisabled);
void JCInspLineEnabled(juce::Label& label, juce::TextButton& button, bool enabled);
void JCInspLineEnabled(juce::Label& label, juce::TextEditor& editor, bool enabled, juce::String const& disabledText);
void JCInspLineVisible(juce::Label& label, juce::Component& control, bool visible);
void JCInspLineVisible(juce::Label& label, juce::Component& control1, juce::Component& control2, bool visible);
