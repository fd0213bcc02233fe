#pragma once

// CPanelPref: the base of the preference dialog's pages. A page edits the
// live preferences directly: GrabDatasFromPanel takes every one of its
// controls (each read, converted and clamped by the page, then stored only
// when it differs, which marks the preferences modified and moves their
// change stamp), RefreshAll loads every control back without notifications.
// A text field is taken when it loses the focus or on Return, and the page
// is then reloaded, so the field shows what was really stored.
//
// CPrefNumberField: the number field of the pages. It remembers the value
// it was given; as long as its text is the one it showed for that value, it
// reports that value rather than the rounded text, so a page taken without
// an edit of the field never rounds a stored value.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCTextEditor.h"

class QVPrefs;

// The grey of the notes under the controls.
juce::Colour CPanelPrefNoteColour();

// The pages' layout: the reference page the controls are placed on, and
// their anchors (widening with the page, fixed, or kept on its right).
juce::Rectangle<int> const kCPanelPrefPageReference(0, 0, 500, 340);
constexpr unsigned int kCPanelPrefStretch = kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight;
constexpr unsigned int kCPanelPrefFixed = kJCAnchorLeft | kJCAnchorTop;
constexpr unsigned int kCPanelPrefKeptRight = kJCAnchorTop | kJCAnchorRight;

class CPrefNumberField : public JCTextEditor
{
public:
    CPrefNumberField(JCTextEditFormat format, int maxLength) : JCTextEditor(format, maxLength) {}

    // Shows the value without notification and remembers it.
    void ShowValue(double value);
    // The remembered value while the text is unchanged, else the text read
    // by the format.
    double TakeValue() const;

private:
    double mShownValue = 0.0;
    juce::String mShownText;
};

class CPanelPref : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener,
                   public juce::TextEditor::Listener
{
public:
    explicit CPanelPref(QVPrefs& prefs) : mPrefs(prefs) {}

    virtual juce::String GetTabName() const = 0;
    virtual void GrabDatasFromPanel() const = 0;
    virtual void RefreshAll() = 0;

    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    // Takes the page, then reloads it; returnPressed tells Return from a
    // focus loss.
    virtual void textEditorChanged(juce::TextEditor& editor, bool returnPressed);
    void textEditorFocusLost(juce::TextEditor& editor) override { textEditorChanged(editor, false); }
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override { textEditorChanged(editor, true); }
    // A field keeps Escape for itself: passed on to the dialog window.
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;

    // From then on, fields are no longer taken: a field losing the focus
    // while the dialog closes must not write over what it restored.
    void StopTaking() { mTakingStopped = true; }

protected:
    // Places and notes shared by the pages: a switch row, a label, a grey note.
    void SetupSwitch(juce::ToggleButton& button, char const* text);
    void SetupLabel(juce::Label& label, juce::String const& text);
    void SetupNote(juce::Label& label, juce::String const& text);

    QVPrefs& mPrefs;

private:
    bool mTakingStopped = false;
};

// A page that begins with a column of six switches.
class CPanelPrefSwitches : public CPanelPref
{
public:
    enum { kSwitchCount = 6 };
    juce::ToggleButton& GetSwitch(int row) { return mSwitches[row]; }

protected:
    // The switches with those texts (localised here), heard by the page.
    CPanelPrefSwitches(QVPrefs& prefs, char const* const (&texts)[kSwitchCount]);

    // Shows the states without notification.
    void ShowSwitches(bool const (&states)[kSwitchCount]);
    // Places the switches one under the other from the top of the page.
    void PlaceSwitches(JCAutoResizer const& layout);

    juce::ToggleButton mSwitches[kSwitchCount];
};
