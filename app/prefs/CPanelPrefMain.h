#pragma once

// The preferences dialog: a modal window with nine tab pages that edit the
// live shared preferences while it is open. A snapshot taken at opening is
// what "Cancel" (or Escape, or the window's close button) puts back; "Ok"
// takes every page; "Reset To Defaults" brings back the defaults (the
// output device name excepted; the "Advanced" page's switch kept in the
// application's settings file shows its default, taken at "Ok") and stays
// open. The tab showing at the last
// "Ok" or "Cancel" is where the next plain opening starts.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/CPanelPrefAudio.h"
#include "app/prefs/CPanelPrefGui.h"
#include "app/prefs/CPanelPrefPlayer.h"
#include "engine/preferences/QVPrefs.h"

#include <array>

class CAudioDeviceMgr;

enum : int {
    kPrefTabGraphics = 0,
    kPrefTabRendering = 1,
    kPrefTabAudio = 2,
    kPrefTabRoute = 3,
    kPrefTabRecord = 4,
    kPrefTabPlayers = 5,
    kPrefTabEngine = 6,
    kPrefTabOsc = 7,
    kPrefTabAdvanced = 8,
    kPrefTabCount = 9,
};

// True when one of the preferences that decide a refresh of the open
// documents differs between the two.
bool CPrefsDifferForDocumentRefresh(QVPrefs const& a, QVPrefs const& b);

class CPanelPrefMain : public juce::Component, public juce::Button::Listener, public juce::ChangeListener
{
public:
    // The tab to show when the dialog opens without one of its own.
    static int sCurrentTabIndex;

    // Edits the preferences given, on that tab; the device manager null
    // means the shared one.
    CPanelPrefMain(QVPrefs& prefs, int tabIndex, CAudioDeviceMgr* devices = nullptr);
    ~CPanelPrefMain() override;

    void buttonClicked(juce::Button* button) override;
    // The device manager announced a change: noted for "Cancel", and the
    // "Record" page shows the new rate.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void resized() override;

    // The three buttons' steps; each of DoOk and DoCancel ends the modal
    // state of the window holding the panel (1 and 0).
    void DoOk();
    void DoCancel();
    // Asks first; false when the user declined.
    bool DoResetToDefaults();

    juce::TabbedComponent& GetTabs() { return mTabs; }
    CPanelPref& GetPage(int index) const { return *mPages[static_cast<size_t>(index)]; }
    bool HasAudioChanged() const { return mAudioChanged; }

private:
    void RefreshAllPages();
    void EndDialog(int result);
    CAudioDeviceMgr& Devices() const;

    QVPrefs& mPrefs;
    QVPrefs mSnapshot;
    CAudioDeviceMgr* mDevices;
    bool mAudioChanged = false;
    bool mEnded = false;
    std::array<CPanelPref*, kPrefTabCount> mPages{};
    juce::TabbedComponent mTabs;
    CPanelPrefGui mGui;
    CPanelPrefRender mRender;
    CPanelPrefAudio mAudio;
    CPanelPrefRoute mRoute;
    CPanelPrefRecord mRecord;
    CPanelPrefPlayer mPlayer;
    CPanelPrefEngine mEngine;
    CPanelPrefOsc mOsc;
    CPanelPrefAdvanced mAdvanced;
    juce::TextButton mResetButton;
    juce::TextButton mCancelButton;
    juce::TextButton mOkButton;
};

// Runs the dialog modally on the shared preferences, on that tab (negative:
// the remembered one); true when it ended with "Ok".
bool DoDialogPreferencesLow(int tabIndex, CAudioDeviceMgr* devices = nullptr);
