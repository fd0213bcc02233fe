/*
 * Runs the panel of MIDI preferences and of the commands on the patcher shown in the table. A
 * click on a toggle writes the shared preferences and advances the static sOptionsStamp.
 * OnIdlingCallback compares the stamp, the Alt key and the device count with the values last seen
 * and calls RefreshAllOptions when one differs. Panels of other documents therefore follow a
 * change only while their idle step runs.
 */
#include "insp/midi/CInspMidiPatcherOptions.h"

#include "app/shell/CApplication.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"
#include "control/midi/QVMidiPatcher.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKStamps.h"
#include "insp/midi/CInspMidiPatcherTable.h"

namespace {

// Without an application object there is no console either, which leaves the raw logging toggle
// disabled.
bool ApplicationHasConsole() { return CApplication::sShared != nullptr && CApplication::sShared->HasConsoleWindow(); }

constexpr int kReferenceWidth = 440;
constexpr int kReferenceHeight = 240;
constexpr unsigned int kAnchors = kJCAnchorLeft | kJCAnchorRight | kJCAnchorTop;

}  // namespace

unsigned int CInspMidiPatcherOptions::sOptionsStamp = kAKNullStampVers;
bool (*CInspMidiPatcherOptions::sHasConsoleWindow)() = ApplicationHasConsole;

CInspMidiPatcherOptions::CInspMidiPatcherOptions(QVDocument*, CInspMidiPatcherTable* table)
    : mTable(table), mLastStamp(sOptionsStamp)
{
    mShowAdvanced.setButtonText(JCLocalised("Show Advanced Parameters"));
    mAnyChannel.setButtonText(JCLocalised("Any Channel When Learn"));
    mAutoDisable.setButtonText(JCLocalised("Auto Disable Learn"));
    mLogRaw.setButtonText(JCLocalised("Log Raw MIDI to Console"));
    mCopy.setButtonText(JCLocalised("Copy Settings"));
    mPaste.setButtonText(JCLocalised("Paste Settings"));
    mReset.setButtonText(JCLocalised("Reset Settings"));
    mSetup.setButtonText(JCLocalised("Midi Setup..."));
    for (juce::Button* button : std::initializer_list<juce::Button*>{&mShowAdvanced, &mAnyChannel, &mAutoDisable,
                                                                     &mLogRaw, &mCopy, &mPaste, &mReset, &mSetup}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    // Dark texts and ticks on the strip's light background.
    for (juce::ToggleButton* toggle :
         std::initializer_list<juce::ToggleButton*>{&mShowAdvanced, &mAnyChannel, &mAutoDisable, &mLogRaw}) {
        toggle->setColour(juce::ToggleButton::textColourId, juce::Colours::black);
        toggle->setColour(juce::ToggleButton::tickColourId, juce::Colours::black);
        toggle->setColour(juce::ToggleButton::tickDisabledColourId, juce::Colours::grey);
    }
    addAndMakeVisible(mDevice);
    mHint.setText(JCLocalised("Press <Alt> for More..."), juce::dontSendNotification);
    mHint.setColour(juce::Label::textColourId, juce::Colours::grey);
    mHint.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mHint);
    // Together with the stamp taken above, these are the values last seen. The refresh below
    // already shows them, so the first idle step has nothing to do unless something changed.
    mAltDown = CInspMidiParamPatch::IsAltDown();
    mDeviceCount = QVPrefs::sShared.GetMidiInputDeviceCount();
    RefreshAllOptions();
}

CInspMidiPatcherOptions::~CInspMidiPatcherOptions()
{
    for (juce::Button* button : std::initializer_list<juce::Button*>{&mShowAdvanced, &mAnyChannel, &mAutoDisable,
                                                                     &mLogRaw, &mCopy, &mPaste, &mReset, &mSetup})
        button->removeListener(this);
}

void CInspMidiPatcherOptions::RefreshAllOptions()
{
    QVPrefs const& prefs = QVPrefs::sShared;
    // Set without notification: otherwise buttonClicked would run and advance the stamp, and the
    // panels would keep making each other refresh.
    mShowAdvanced.setToggleState(prefs.GetMidiShowAdvanced(), juce::dontSendNotification);
    mAnyChannel.setToggleState(prefs.GetMidiLearnAnyChannel(), juce::dontSendNotification);
    mAutoDisable.setToggleState(prefs.GetMidiLearnAutoDisable(), juce::dontSendNotification);
    bool const console = sHasConsoleWindow != nullptr && sHasConsoleWindow();
    // Without a console the toggle shows off even when the preference is on; the stored preference
    // is left as it is.
    mLogRaw.setToggleState(console && prefs.GetMidiLogRawMessages(), juce::dontSendNotification);
    mLogRaw.setEnabled(console);

    // The idle step does not watch which patcher the table shows, so whoever changes it must call
    // RefreshAllOptions or advance the stamp for these buttons to follow.
    bool const shown = mTable != nullptr && mTable->GetPatcher() != nullptr;
    mCopy.setEnabled(shown);
    mReset.setEnabled(shown);
    mPaste.setEnabled(shown && QVMidiPatcher::HasPasteboard());
    bool const alt = CInspMidiParamPatch::IsAltDown();
    // Paste and Reset occupy the same place, so exactly one of them is visible.
    mPaste.setVisible(!alt);
    mReset.setVisible(alt);

    unsigned int const count = prefs.GetMidiInputDeviceCount();
    if (count > 0) {
        // A count of 2 gives "2 Active Device(s)". The translated text is the format string, so it
        // must keep a single %d; the cast matches that.
        mDevice.setText(juce::String::formatted(JCLocalised("%d Active Device(s)"), int(count)),
                        juce::dontSendNotification);
        mDevice.setColour(juce::Label::textColourId, juce::Colours::black);
    } else {
        mDevice.setText(JCLocalised("No Active Device"), juce::dontSendNotification);
        mDevice.setColour(juce::Label::textColourId, juce::Colours::red);
    }
}

void CInspMidiPatcherOptions::OnIdlingCallback()
{
    bool const alt = CInspMidiParamPatch::IsAltDown();
    unsigned int const count = QVPrefs::sShared.GetMidiInputDeviceCount();
    // The stamp is compared for being different, not greater, so wrapping round to 0 still counts
    // as a change.
    if (sOptionsStamp == mLastStamp && alt == mAltDown && count == mDeviceCount)
        return;
    mLastStamp = sOptionsStamp;
    mAltDown = alt;
    mDeviceCount = count;
    RefreshAllOptions();
}

void CInspMidiPatcherOptions::buttonClicked(juce::Button* button)
{
    QVPrefs& prefs = QVPrefs::sShared;
    // JUCE flips a toggle before it calls the listeners, so this is already the new state. For the
    // plain push buttons it is not used.
    bool const state = button != nullptr && button->getToggleState();
    QVMidiPatcher* const patcher = mTable != nullptr ? mTable->GetPatcher() : nullptr;
    if (button == &mShowAdvanced) {
        // The setters mark the preferences modified only when a value changes.
        prefs.SetMidiShowAdvanced(state);
        // The table is rebuilt for the patcher it already shows, after the preference is stored.
        if (mTable != nullptr)
            mTable->RebuildTable(patcher);
        ++sOptionsStamp;
    } else if (button == &mAnyChannel) {
        prefs.SetMidiLearnAnyChannel(state);
        ++sOptionsStamp;
    } else if (button == &mAutoDisable) {
        prefs.SetMidiLearnAutoDisable(state);
        ++sOptionsStamp;
    } else if (button == &mLogRaw) {
        prefs.SetMidiLogRawMessages(state);
        ++sOptionsStamp;
    } else if (button == &mCopy) {
        if (patcher != nullptr)
            patcher->CopyPatcherToPasteboard();
        // The copy may have filled the pasteboard, and the moved stamp lets every panel enable its
        // Paste button on its next idle step.
        ++sOptionsStamp;
    } else if (button == &mPaste) {
        // Paste and Reset act on the patcher through the table and change no preference, so the
        // stamp is not advanced here.
        if (mTable != nullptr)
            mTable->DoPastePatcher();
    } else if (button == &mReset) {
        if (mTable != nullptr)
            mTable->DoClearPatcher();
    } else if (button == &mSetup) {
        if (CApplication::sShared != nullptr)
            CApplication::sShared->DoCmd_ApplicationShowPrefAudioSetup();
    }
}

void CInspMidiPatcherOptions::resized()
{
    // Positions are given on a 440 by 240 panel and mapped to the actual bounds.
    JCAutoResizer const resizer(juce::Rectangle<int>(0, 0, kReferenceWidth, kReferenceHeight), getLocalBounds());
    // The toggles fall at 20, 50, 80 and 110, and the device label at 140 continues the same step
    // of 30. A fifth toggle would land on that label.
    int y = 20;
    for (juce::Component* toggle :
         std::initializer_list<juce::Component*>{&mShowAdvanced, &mAnyChannel, &mAutoDisable, &mLogRaw}) {
        resizer.SetBounds(toggle, 16, y, 200, 24, kAnchors);
        y += 30;
    }
    resizer.SetBounds(&mDevice, 16, 140, 200, 24, kAnchors);
    resizer.SetBounds(&mCopy, 260, 35, 160, 24, kAnchors);
    resizer.SetBounds(&mPaste, 260, 65, 160, 24, kAnchors);
    resizer.SetBounds(&mReset, 260, 65, 160, 24, kAnchors);
    resizer.SetBounds(&mSetup, 260, 95, 160, 24, kAnchors);
    resizer.SetBounds(&mHint, 260, 140, 160, 24, kAnchors);
}
