/*
 * Carries the player, engine, OSC and general settings between the preferences and four dialog
 * pages. RefreshAll shows the stored values, and GrabDatasFromPanel stores a whole page, holding
 * spans, fades and ports to their ranges, so a typed value can differ from the one stored. Switch
 * rows and fade rows are matched to preferences by index, with the text tables at the top setting
 * the order. The OSC page also drives the shared connection: it stores its fields, reconnects, and
 * then shows the state that came of it.
 */
#include "app/prefs/CPanelPrefPlayer.h"

#include "app/dialogs/JCOwnBrowserPref.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"
#include "control/osc/QVOscGandler.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"

#include <algorithm>

namespace {

// Positive-float fields show 4 decimals: their ranges reach 0.0001.
constexpr int kSecondsPrecision = 4;
// Limits of the four engine fades in seconds: 0.1 to 10 milliseconds.
constexpr double kFadeMin = 0.0001;
constexpr double kFadeMax = 0.01;
// The most that the minimum span may be set to, 10 milliseconds; its lower limit is
// kQVEngineSpanDurMin.
constexpr double kSpanMinMax = 0.01;
// The longest default span, ten minutes.
constexpr double kSpanDefaultMax = 600.0;
constexpr unsigned int kPortMax = 65535;

// Shared by the "Players" and "Engine" pages, so that durations read alike on both. With fewer
// decimals a stored 0.0001 would show as zero.
void SetupSecondsField(CPanelPref* page, CPrefNumberField& field)
{
    field.setFloatPrecision(kSecondsPrecision);
    JCEasyCtrlSetup(page, field, juce::String(), false);
}

// Turns the number typed into a port from 1 to 65535. The limits are applied before the cast,
// which is undefined for a double outside the unsigned range: 0 gives 1, 8000 stays 8000 and 70000
// gives 65535.
unsigned int TakePort(double value)
{
    if (value <= 1.0)
        return 1;
    return value >= kPortMax ? kPortMax : static_cast<unsigned int>(value);
}

// The row number is the link to mSwitches, to the setters in GrabDatasFromPanel and to the states
// in RefreshAll. Reordering the texts alone would make switches edit the wrong preferences.
char const* const kPlayerTexts[CPanelPrefPlayer::kSwitchCount] = {
    "Control Player with Keyboard (Space Bar and Arrows)",
    "Auto Follow Cursor Only When Play",
    "Enable Scratch Effect",
    "Multi-Players Auto-Play When Touch",
    "Multi-Players Permits to Catch Their Sub-Players",
    "Multi-Players Span Strictly Confined in Selection",
};
// The two rows that buttonClicked acts on at once; both must follow their texts when kPlayerTexts
// changes.
constexpr int kRowKeyboard = 0;
constexpr int kRowSpanConfined = 5;

// Matched by index as on the "Players" page. Row 4, the system reader, keeps its place although it
// is hidden, so that row 5 still means memory mapping.
char const* const kAdvancedTexts[CPanelPrefAdvanced::kSwitchCount] = {
    "Enable Application Console",
    "New Document at Startup",
    "High Precision Floats in Inspector",
    "Reversed Mouse Wheel",
    "Prefer MacOS Core-Audio to Open Sound Files",
    "Use OS Memory Mapping to Read Sound FIles (Optimized)",
};
// Rows 0 to 2 get a star in the constructor; a text that acts at restart has to stand among them.
constexpr int kRowsAtRestart = 3;

// This order is shared by mFadeLabels, mFadeFields, the fades array in GrabDatasFromPanel and the
// calls in RefreshAll. The constructor puts the star on the last entry.
char const* const kFadeTexts[CPanelPrefEngine::kFadeCount] = {
    "Players Born/Die Fade Duration",
    "Players Span Fade Duration",
    "Regions Fade Duration",
    "Anti-Click Fade Duration",
};

}  // namespace

// --- Players ---

CPanelPrefPlayer::CPanelPrefPlayer(QVPrefs& prefs)
    : CPanelPrefSwitches(prefs, kPlayerTexts), mDefaultSpanField(kJCTextEditFormat_FloatPositive, 0),
      mMinSpanField(kJCTextEditFormat_FloatPositive, 0)
{
    SetupLabel(mDefaultSpanLabel, JCLocalised("Multi-Players Span Default Duration"));
    SetupSecondsField(this, mDefaultSpanField);
    SetupLabel(mMinSpanLabel, JCLocalised("Multi-Players Span Minimum Duration"));
    SetupSecondsField(this, mMinSpanField);
    SetupNote(mNote, JCLocalised("Values are in Seconds."));
}

juce::String CPanelPrefPlayer::GetTabName() const { return JCLocalised("Players"); }

// Stores the whole page, whichever control led here, so the six switches and both durations go in
// together.
void CPanelPrefPlayer::GrabDatasFromPanel() const
{
    mPrefs.SetPlayerUseKeyboardFocus(mSwitches[0].getToggleState());
    mPrefs.SetPlayerFollowOnlyWhenPlay(mSwitches[1].getToggleState());
    mPrefs.SetPlayerScratchEnabled(mSwitches[2].getToggleState());
    mPrefs.SetPlayerMultiAutoPlayWhenScrub(mSwitches[3].getToggleState());
    mPrefs.SetPlayerMultiCanCatchAtomicSub(mSwitches[4].getToggleState());
    mPrefs.SetPlayerMultiSpanConfinedInSel(mSwitches[5].getToggleState());

    double const minimum = mPrefs.GetPlayerMultiMinSpanDuration();
    double const span = mDefaultSpanField.TakeValue();
    // Held between the minimum stored at this point and 600 seconds: with a stored minimum of
    // 0.005, a typed 0.002 becomes 0.005 and 900 becomes 600.
    mPrefs.SetPlayerMultiDefaultSpanDuration(span <= minimum ? minimum : std::min(span, kSpanDefaultMax));
    double const newMinimum = mMinSpanField.TakeValue();
    // Held between the engine's smallest span and 0.01 seconds, so a typed 0.5 is stored as 0.01.
    mPrefs.SetPlayerMultiMinSpanDuration(newMinimum <= kQVEngineSpanDurMin ? kQVEngineSpanDurMin
                                                                           : std::min(newMinimum, kSpanMinMax));
}

void CPanelPrefPlayer::RefreshAll()
{
    // Listed in the row order of kPlayerTexts, as ShowSwitches gets bare states with no names to
    // match them by.
    bool const states[kSwitchCount] = {
        mPrefs.GetPlayerUseKeyboardFocus(),       mPrefs.GetPlayerFollowOnlyWhenPlay(),
        mPrefs.GetPlayerScratchEnabled(),         mPrefs.GetPlayerMultiAutoPlayWhenScrub(),
        mPrefs.GetPlayerMultiCanCatchAtomicSub(), mPrefs.GetPlayerMultiSpanConfinedInSel(),
    };
    ShowSwitches(states);
    mDefaultSpanField.ShowValue(mPrefs.GetPlayerMultiDefaultSpanDuration());
    mMinSpanField.ShowValue(mPrefs.GetPlayerMultiMinSpanDuration());
}

// The keyboard switch takes the page and refreshes the open documents, the span switch takes the
// page without a refresh, and the other rows wait. Since a taking covers the page, a click on
// either of the two also stores the waiting rows and the typed durations.
void CPanelPrefPlayer::buttonClicked(juce::Button* button)
{
    if (button == &mSwitches[kRowKeyboard]) {
        GrabDatasFromPanel();
        QVDocumentMgr::sShared.ForceRefreshAllDocuments();
    } else if (button == &mSwitches[kRowSpanConfined]) {
        GrabDatasFromPanel();
    }
}

void CPanelPrefPlayer::resized()
{
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    PlaceSwitches(layout);
    // The durations start at 224, under six switch rows; the "Advanced" page, with five rows
    // shown, goes on at 192.
    layout.SetBounds(&mDefaultSpanLabel, 20, 224, 208, 24, kCPanelPrefStretch);
    layout.SetBounds(&mDefaultSpanField, 230, 224, 80, 24, kCPanelPrefKeptRight);
    layout.SetBounds(&mMinSpanLabel, 20, 256, 208, 24, kCPanelPrefStretch);
    layout.SetBounds(&mMinSpanField, 230, 256, 80, 24, kCPanelPrefKeptRight);
    layout.SetBounds(&mNote, 20, 304, 460, 24, kCPanelPrefStretch);
}

// --- Engine ---

CPanelPrefEngine::CPanelPrefEngine(QVPrefs& prefs)
    : CPanelPref(prefs), mFadeFields{{kJCTextEditFormat_FloatPositive, 0},
                                     {kJCTextEditFormat_FloatPositive, 0},
                                     {kJCTextEditFormat_FloatPositive, 0},
                                     {kJCTextEditFormat_FloatPositive, 0}}
{
    SetupLabel(mQualityLabel, JCLocalised("Low Speed Resampling Quality"));
    mQualityCombo.setItemList(1, JCLocalised("Low"), JCLocalised("Middle"), JCLocalised("High"));
    JCEasyCtrlSetup(this, mQualityCombo, juce::String());
    for (int index = 0; index < kFadeCount; ++index) {
        juce::String text = JCLocalised(kFadeTexts[index]);
        // The star points to mStarNote: of the four fades, the last is the one marked as applied
        // to newly created or opened documents.
        if (index == kFadeCount - 1)
            text += " *";
        SetupLabel(mFadeLabels[index], text);
        SetupSecondsField(this, mFadeFields[index]);
    }
    SetupNote(mSecondsNote, JCLocalised("Values are in Seconds."));
    SetupNote(mStarNote, "* " + JCLocalised("Will be applied on newly created or opened documents."));
}

juce::String CPanelPrefEngine::GetTabName() const { return JCLocalised("Engine"); }

void CPanelPrefEngine::GrabDatasFromPanel() const
{
    int const index = mQualityCombo.getSelectedItemIndex();
    // With nothing selected the index is -1, and 2 is stored, the "High" entry.
    mPrefs.SetEngineResamplingQuality(index >= 0 && index <= 2 ? static_cast<unsigned int>(index) : 2u);
    double fades[kFadeCount];
    // Each fade is held to its limits by itself: an entry of 0 becomes 0.0001 and 0.5 becomes
    // 0.01, while 0.004 stays.
    for (int i = 0; i < kFadeCount; ++i)
        fades[i] = std::clamp(mFadeFields[i].TakeValue(), kFadeMin, kFadeMax);
    // Index by index as in kFadeTexts: "Regions" is the zone fade and "Anti-Click" the olapsys
    // fade. RefreshAll must read them in the same order.
    mPrefs.SetEngineBornFadeDuration(fades[0]);
    mPrefs.SetEngineSpanFadeDuration(fades[1]);
    mPrefs.SetEngineZoneFadeDuration(fades[2]);
    mPrefs.SetEngineOlapsysFadeDuration(fades[3]);
}

void CPanelPrefEngine::RefreshAll()
{
    // Silent, so that showing the stored quality does not call comboBoxChanged, which would take
    // the page.
    mQualityCombo.setSelectedItemIndex(static_cast<int>(mPrefs.GetEngineResamplingQuality()),
                                       juce::dontSendNotification);
    mFadeFields[0].ShowValue(mPrefs.GetEngineBornFadeDuration());
    mFadeFields[1].ShowValue(mPrefs.GetEngineSpanFadeDuration());
    mFadeFields[2].ShowValue(mPrefs.GetEngineZoneFadeDuration());
    mFadeFields[3].ShowValue(mPrefs.GetEngineOlapsysFadeDuration());
}

// Takes the page with no document refresh. Fades typed but not yet stored go in with it.
void CPanelPrefEngine::comboBoxChanged(juce::ComboBox*) { GrabDatasFromPanel(); }

void CPanelPrefEngine::resized()
{
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    layout.SetBounds(&mQualityLabel, 20, 32, 168, 24, kCPanelPrefStretch);
    layout.SetBounds(&mQualityCombo, 190, 32, 80, 24, kCPanelPrefKeptRight);
    // The rows stand 32 apart, at 64, 96, 128 and 160; the last ends at 184, above the notes at
    // 208.
    for (int i = 0; i < kFadeCount; ++i) {
        layout.SetBounds(&mFadeLabels[i], 20, 64 + 32 * i, 168, 24, kCPanelPrefStretch);
        layout.SetBounds(&mFadeFields[i], 190, 64 + 32 * i, 80, 24, kCPanelPrefKeptRight);
    }
    layout.SetBounds(&mSecondsNote, 20, 208, 460, 24, kCPanelPrefStretch);
    layout.SetBounds(&mStarNote, 20, 240, 460, 24, kCPanelPrefStretch);
}

// --- OSC ---

CPanelPrefOsc::CPanelPrefOsc(QVPrefs& prefs)
    : CPanelPref(prefs), mReceivePortField(kJCTextEditFormat_IntegerPositive, 6),
      mHostField(kJCTextEditFormat_AlphaNum, 256), mSendPortField(kJCTextEditFormat_IntegerPositive, 6)
{
    SetupSwitch(mReceiveSwitch, "Receive OSC Messages from Port");
    JCEasyCtrlSetup(this, mReceivePortField, juce::String(), false);
    SetupSwitch(mSendSwitch, "Send OSC Messages to Host");
    JCEasyCtrlSetup(this, mHostField, juce::String(), false);
    JCEasyCtrlSetup(this, mSendPortField, juce::String(), false);
    mStatusLabel.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(mStatusLabel);
    mConnectButton.setButtonText(JCLocalised("Connect"));
    // Registered directly, as the button does not go through the setup helpers that the other
    // controls use.
    mConnectButton.addListener(this);
    addAndMakeVisible(mConnectButton);
}

juce::String CPanelPrefOsc::GetTabName() const { return JCLocalised("OSC"); }

// Ports pass through TakePort, while the host name is stored as typed, with no check here.
void CPanelPrefOsc::GrabDatasFromPanel() const
{
    mPrefs.SetOscReceiveEnabled(mReceiveSwitch.getToggleState());
    mPrefs.SetOscReceiveOnPort(TakePort(mReceivePortField.TakeValue()));
    mPrefs.SetOscSendEnabled(mSendSwitch.getToggleState());
    mPrefs.SetOscSendToHostName(JC2AKString(mHostField.getText()));
    mPrefs.SetOscSendToHostPort(TakePort(mSendPortField.TakeValue()));
}

void CPanelPrefOsc::RefreshAll()
{
    mReceiveSwitch.setToggleState(mPrefs.GetOscReceiveEnabled(), juce::dontSendNotification);
    mReceivePortField.ShowValue(mPrefs.GetOscReceiveOnPort());
    mSendSwitch.setToggleState(mPrefs.GetOscSendEnabled(), juce::dontSendNotification);
    mHostField.setAKString(mPrefs.GetOscSendToHostName(), false);
    mSendPortField.ShowValue(mPrefs.GetOscSendToHostPort());
    // The status comes from the live connection and not from mPrefs, so it is read anew with each
    // refresh.
    RefreshOscStatus();
}

// The three buttons share one order: store the fields, reconnect, show the outcome. Reconnecting
// first would use the old ports and host, and showing the status first would give the state before
// the attempt.
void CPanelPrefOsc::buttonClicked(juce::Button* button)
{
    if (button != &mReceiveSwitch && button != &mSendSwitch && button != &mConnectButton)
        return;
    GrabDatasFromPanel();
    // True for the "Connect" button alone; the two switches pass false, as the dialog's "Ok",
    // "Cancel" and reset do.
    QVOscGandler::sShared.ReconnectWithCurrentPrefs(button == &mConnectButton);
    RefreshOscStatus();
}

// Asks the connection itself and not the switches: with "Receive" switched on but no listener
// running, the text does not claim to receive.
void CPanelPrefOsc::RefreshOscStatus()
{
    bool const sending = QVOscGandler::sShared.IsSenderConnected();
    bool const receiving = QVOscGandler::sShared.IsReceiverListening();
    char const* text = "Status: Not Connected";
    if (sending && receiving)
        text = "Status: Send / Receive";
    else if (sending)
        text = "Status: Send Only";
    else if (receiving)
        text = "Status: Receive Only";
    mStatusLabel.setText(JCLocalised(text), juce::dontSendNotification);
}

void CPanelPrefOsc::resized()
{
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    layout.SetBounds(&mReceiveSwitch, 20, 32, 238, 24, kCPanelPrefFixed);
    layout.SetBounds(&mReceivePortField, 260, 32, 60, 24, kCPanelPrefFixed);
    layout.SetBounds(&mSendSwitch, 20, 64, 238, 24, kCPanelPrefFixed);
    layout.SetBounds(&mHostField, 260, 64, 158, 24, kCPanelPrefStretch);
    layout.SetBounds(&mSendPortField, 420, 64, 60, 24, kCPanelPrefKeptRight);
    layout.SetBounds(&mStatusLabel, 130, 112, 238, 24, kCPanelPrefKeptRight);
    layout.SetBounds(&mConnectButton, 384, 112, 96, 24, kCPanelPrefKeptRight);
}

// --- Advanced ---

CPanelPrefAdvanced::CPanelPrefAdvanced(QVPrefs& prefs) : CPanelPrefSwitches(prefs, kAdvancedTexts)
{
    // The first rows act at the next start: their texts point to the note.
    for (int row = 0; row < kRowsAtRestart; ++row)
        mSwitches[row].setButtonText(mSwitches[row].getButtonText() + " *");
    // This system reads every sound file itself: there is no system reader
    // to prefer, so the switch is left out and the stored choice kept.
    mSwitches[kRowPreferSysReader].setEnabled(false);
    mSwitches[kRowPreferSysReader].setVisible(false);
    // Kept apart from the table rows because its value is not in mPrefs: it is read with
    // JCGetAlwaysOwnBrowser and stored with JCSetAlwaysOwnBrowser.
    SetupSwitch(mOwnBrowserSwitch, "Always Use the Program's Own File Browser");
    SetupNote(mNote, "* " + JCLocalised("Will be applied at application restart."));
}

juce::String CPanelPrefAdvanced::GetTabName() const { return JCLocalised("Advanced"); }

void CPanelPrefAdvanced::GrabDatasFromPanel() const
{
    mPrefs.SetGeneralAppUseConsole(mSwitches[0].getToggleState());
    mPrefs.SetGeneralNewDocAtStartup(mSwitches[1].getToggleState());
    mPrefs.SetGeneralInspFloatHighPrec(mSwitches[2].getToggleState());
    mPrefs.SetGeneralMouseWheelReversed(mSwitches[3].getToggleState());
    // Row 5 cannot change here: its stored value stays as it is.
    mPrefs.SetProviderUseMemoryMapping(mSwitches[5].getToggleState());
    // Outside mPrefs, so the snapshot that "Cancel" restores does not cover it.
    JCSetAlwaysOwnBrowser(mOwnBrowserSwitch.getToggleState());
}

void CPanelPrefAdvanced::RefreshAll()
{
    // All six states are given, the hidden row included, since leaving one out would shift memory
    // mapping onto the wrong switch.
    bool const states[kSwitchCount] = {
        mPrefs.GetGeneralAppUseConsole(),     mPrefs.GetGeneralNewDocAtStartup(),
        mPrefs.GetGeneralInspFloatHighPrec(), mPrefs.GetGeneralMouseWheelReversed(),
        mPrefs.GetProviderPreferSysReader(),  mPrefs.GetProviderUseMemoryMapping(),
    };
    ShowSwitches(states);
    mOwnBrowserSwitch.setToggleState(JCGetAlwaysOwnBrowser(), juce::dontSendNotification);
}

void CPanelPrefAdvanced::resized()
{
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    PlaceSwitches(layout);
    // Below the five rows shown.
    layout.SetBounds(&mOwnBrowserSwitch, 20, 192, 420, 24, kCPanelPrefStretch);
    // Placed under the browser switch, which ends at 216, and explains the stars on the first
    // three rows.
    layout.SetBounds(&mNote, 20, 240, 460, 24, kCPanelPrefStretch);
}
