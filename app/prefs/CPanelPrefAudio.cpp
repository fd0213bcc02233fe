/*
 * Implements three preference pages: audio devices, routing defaults and recording. The audio page
 * hosts the selector made by the device manager and polls a status text under it. The other two
 * copy their controls to and from mPrefs in GrabDatasFromPanel and RefreshAll, except the record
 * folder, which is stored as soon as it is chosen. The audio and record pages reach the device
 * manager through one helper, so both accept a null pointer for it.
 */
#include "app/prefs/CPanelPrefAudio.h"

#include "app/devices/CAudioDeviceMgr.h"
#include "app/dialogs/CPanelSimulGainMatrix.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCEasyCtrlSetup.h"
#include "app/toolkit/JCStrings.h"
#include "engine/preferences/QVPrefs.h"

#include <algorithm>

namespace {

// A null pointer selects the shared manager; the choice is made at each use, so the pages keep the
// pointer as it was given.
CAudioDeviceMgr& Devices(CAudioDeviceMgr* devices) { return devices != nullptr ? *devices : CAudioDeviceMgr::sShared; }

}  // namespace

// --- Audio ---

namespace {

// The status line under the selector: its height, its gap below the
// selector and its inset from the page's sides.
constexpr int kStatusHeight = 24;
constexpr int kStatusGap = 8;
constexpr int kStatusInset = 20;
// How often the status line is read again while the page shows.
constexpr int kStatusRefreshMs = 500;

}  // namespace

CPanelPrefAudio::CPanelPrefAudio(QVPrefs& prefs, CAudioDeviceMgr* devices) : CPanelPref(prefs), mDevices(devices)
{
    // May be null, so the layout code tests for it and the status line then moves to the top of
    // the page.
    mSelector = Devices(devices).CreateDeviceSelectorComponent(this);
    if (mSelector != nullptr)
        addAndMakeVisible(*mSelector);
    SetupNote(mStatus, juce::String());
    // Must follow SetupNote, which gives the label the grey of ordinary notes.
    mStatus.setColour(juce::Label::textColourId, juce::Colours::darkred);
    // Fills the line at once rather than leaving it empty until the first timer call.
    RefreshStatus();
    startTimer(kStatusRefreshMs);
}

// Stopped while the members still exist, as the callback uses mDevices and mStatus.
CPanelPrefAudio::~CPanelPrefAudio() { stopTimer(); }

void CPanelPrefAudio::timerCallback() { RefreshStatus(); }

void CPanelPrefAudio::RefreshStatus()
{
    juce::String const text = Devices(mDevices).GetOutputStatusText();
    // The timer calls this twice a second, so an unchanged text leaves the label untouched.
    if (text != mStatus.getText())
        mStatus.setText(text, juce::dontSendNotification);
}

juce::String CPanelPrefAudio::GetTabName() const { return JCLocalised("Audio"); }

void CPanelPrefAudio::resized()
{
    // The selector is offered the whole page; if it then changes its own height,
    // childBoundsChanged moves the status line.
    if (mSelector != nullptr)
        mSelector->setBounds(getLocalBounds());
    // Called directly because childBoundsChanged does not come when there is no selector or its
    // bounds stay the same.
    PlaceStatus();
}

void CPanelPrefAudio::childBoundsChanged(juce::Component* child)
{
    // The selector takes the height of what it shows: the line follows it.
    if (child == mSelector.get())
        PlaceStatus();
}

void CPanelPrefAudio::PlaceStatus()
{
    // A selector ending at 200 puts the line at 208; on a page 500 wide it is 500 - 40 = 460 wide.
    // The width stops at 0 on a page narrower than the two insets.
    int const top = mSelector != nullptr ? mSelector->getBottom() + kStatusGap : kStatusGap;
    mStatus.setBounds(kStatusInset, top, std::max(0, getWidth() - 2 * kStatusInset), kStatusHeight);
}

// --- Route ---

CPanelPrefRoute::CPanelPrefRoute(QVPrefs& prefs) : CPanelPref(prefs)
{
    SetupSwitch(mMixFurtherIn, "Mix Further Input Channels by Default");
    SetupSwitch(mFillFurtherOut, "Fill Further Output Channels by Default");
    mSimulateButton.setButtonText(JCLocalised("Simulate Gain-Matrix"));
    mSimulateButton.addListener(this);
    addAndMakeVisible(mSimulateButton);
}

juce::String CPanelPrefRoute::GetTabName() const { return JCLocalised("Route"); }

void CPanelPrefRoute::GrabDatasFromPanel() const
{
    mPrefs.SetRouteDefaultMixFurtherIn(mMixFurtherIn.getToggleState());
    mPrefs.SetRouteDefaultFillFurtherOut(mFillFurtherOut.getToggleState());
}

void CPanelPrefRoute::RefreshAll()
{
    // Loaded without notification, so showing the stored values does not count as a click.
    mMixFurtherIn.setToggleState(mPrefs.GetRouteDefaultMixFurtherIn(), juce::dontSendNotification);
    mFillFurtherOut.setToggleState(mPrefs.GetRouteDefaultFillFurtherOut(), juce::dontSendNotification);
}

void CPanelPrefRoute::buttonClicked(juce::Button* button)
{
    // The switches report here too, since SetupSwitch registers the page with them. Their clicks
    // are ignored: GrabDatasFromPanel reads their states.
    if (button == &mSimulateButton)
        DoDialogSimulGainMatrix(false, this);
}

void CPanelPrefRoute::resized()
{
    // Positions are given for the 500 by 340 reference page. A switch there keeps 60 free on its
    // right, so on a page 600 wide it grows from 420 to 520.
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    layout.SetBounds(&mMixFurtherIn, 20, 32, 420, 24, kCPanelPrefStretch);
    layout.SetBounds(&mFillFurtherOut, 20, 64, 420, 24, kCPanelPrefStretch);
    layout.SetBounds(&mSimulateButton, 16, 112, 192, 24, kCPanelPrefFixed);
}

// --- Record ---

CPanelPrefRecord::CPanelPrefRecord(QVPrefs& prefs, CAudioDeviceMgr* devices)
    : CPanelPref(prefs), mDevices(devices), mFormatBox(false), mRateField(kJCTextEditFormat_FloatPositive, 0),
      mFolderField(kJCTextEditFormat_AlphaNum, 0)
{
    SetupLabel(mFormatLabel, JCLocalised("Record Output Format"));
    mFormatBox.addListener(this);
    addAndMakeVisible(mFormatBox);
    SetupLabel(mRateLabel, JCLocalised("With Sample Rate"));
    mRateField.setFloatPrecision(0);
    JCEasyCtrlSetup(this, mRateField, juce::String(), false);
    // The rate is for display only: it comes from the device, and GrabDatasFromPanel never stores
    // it.
    mRateField.setEnabled(false);
    SetupNote(mRateNote, "(" + JCLocalised("Setuped in Audio Tab") + ")");
    SetupLabel(mFolderLabel, JCLocalised("Save Recorded Files to Folder:"));
    // Only the chooser sets the folder: the field shows it and takes no typing.
    JCEasyCtrlSetup(this, mFolderField, JCLocalised("<None>"), true);
    mChooseButton.setButtonText("...");
    mChooseButton.addListener(this);
    addAndMakeVisible(mChooseButton);
    SetupNote(mBounceNote, JCLocalised("All of these parameters are also used for the default setup of bounces."));
}

CPanelPrefRecord::~CPanelPrefRecord() { mFormatBox.removeListener(this); }

juce::String CPanelPrefRecord::GetTabName() const { return JCLocalised("Record"); }

void CPanelPrefRecord::GrabDatasFromPanel() const
{
    // Restricting the depth to the format happens in the box, before this.
    JCBoxSoundFormat& box = const_cast<JCBoxSoundFormat&>(mFormatBox);
    // ID 0 means the combo has no choice, which is how RefreshAll leaves it for a stored value the
    // box cannot show. Skipping it keeps that value instead of overwriting it. Format and depth
    // are tested separately, so one can be stored without the other.
    if (box.getFormatCombo().getSelectedId() != 0)
        mPrefs.SetRecordSoundFormat(box.getSoundFormat());
    if (box.getDepthCombo().getSelectedId() != 0)
        mPrefs.SetRecordSoundFormatInfo(box.getSoundPCMInfo());
}

void CPanelPrefRecord::RefreshAll()
{
    QVAudioInfo const info = Devices(mDevices).GetCurrentAudioInfo();
    // Cleared first: a stored value the box cannot show leaves its combo
    // without a choice rather than on an earlier one.
    mFormatBox.getFormatCombo().setSelectedId(0, juce::dontSendNotification);
    // Both combos are cleared before the box is filled, so neither keeps a choice from an earlier
    // refresh.
    mFormatBox.getDepthCombo().setSelectedId(0, juce::dontSendNotification);
    mFormatBox.setSoundFormat(mPrefs.GetRecordSoundFormat(), mPrefs.GetRecordSoundFormatInfo());
    // Without an open device there is no rate yet: the page says so
    // rather than show a rate of 0.
    if (info.sampleRate > 0.0) {
        mRateField.ShowValue(info.sampleRate);
        // Set again each time, because an earlier refresh without a device may have left the other
        // note here.
        mRateNote.setText("(" + JCLocalised("Setuped in Audio Tab") + ")", juce::dontSendNotification);
    } else {
        // Empties the field so that a rate from a device since closed does not stay on show.
        mRateField.setText(juce::String(), false);
        mRateNote.setText("(" + JCLocalised("No audio device is open") + ")", juce::dontSendNotification);
    }
    RefreshRecordSoundFolderPath();
}

void CPanelPrefRecord::RefreshRecordSoundFolderPath()
{
    AKFilePath const folder = mPrefs.GetRecordSoundFolderPathResolved();
    // Set on every refresh, so the field becomes enabled again once a folder is known.
    mFolderField.setEnabled(!folder.IsEmpty());
    mFolderField.setText(AK2JCString(folder.String()), false);
}

void CPanelPrefRecord::buttonClicked(juce::Button* button)
{
    if (button != &mChooseButton)
        return;
    // The chooser starts in the folder the page shows.
    AKFilePath folder = mPrefs.GetRecordSoundFolderPathResolved();
    // Cancelling leaves both the preference and the field as they were.
    if (!JCDialogChooseDirectory(&folder, JCLocalised("Record Save Location"), this))
        return;
    // Stored right here because GrabDatasFromPanel does not read the folder field.
    mPrefs.SetRecordSoundFolderPath(folder);
    // Reads the path back from the preferences, so the field shows the stored folder rather than
    // the chooser's answer.
    RefreshRecordSoundFolderPath();
}

void CPanelPrefRecord::resized()
{
    // The folder field stretches while its button keeps to the right, so the gap of 10 between
    // them holds: they meet at 440 and 450 on the reference page, and at 540 and 550 on one 600
    // wide.
    JCAutoResizer const layout(kCPanelPrefPageReference, getLocalBounds());
    layout.SetBounds(&mFormatLabel, 20, 32, 168, 24, kCPanelPrefFixed);
    layout.SetBounds(&mFormatBox, 190, 32, 224, 24, kCPanelPrefFixed);
    layout.SetBounds(&mRateLabel, 20, 64, 168, 24, kCPanelPrefFixed);
    layout.SetBounds(&mRateField, 190, 64, 80, 24, kCPanelPrefFixed);
    layout.SetBounds(&mRateNote, 280, 64, 168, 24, kCPanelPrefStretch);
    layout.SetBounds(&mFolderLabel, 20, 112, 420, 24, kCPanelPrefStretch);
    layout.SetBounds(&mFolderField, 20, 144, 420, 24, kCPanelPrefStretch);
    layout.SetBounds(&mChooseButton, 450, 144, 32, 24, kCPanelPrefKeptRight);
    layout.SetBounds(&mBounceNote, 20, 192, 460, 24, kCPanelPrefStretch);
}
