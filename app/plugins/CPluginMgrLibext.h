#pragma once

// CPluginMgrLibext: the plug-in manager's host on the toolkit's plug-in
// hosting. It keeps the toolkit's list of known plug-ins in the application's
// user settings ("PluginList"), scans the plug-in folders one file per idle
// pass of the toolkit idling centre with a crash-guard file beside the
// settings, turns the toolkit's descriptions into the engine's and makes
// CPluginInstance objects. The application makes one at start-up and installs
// it in the plug-in manager, which owns it from then on. Main thread only.
//
// The plug-in formats are not made at start-up: making them loads every
// LV2 bundle of the system, which a start that never touches a plug-in
// would wait for in vain. GetFormatManager makes them at the first call
// that needs one, and every use of a format passes through it: an instance
// made for a document opened, a plug-in plugged or an undo (whatever door
// the command came through), the standard folders of the search folders,
// a scan and the plug-ins dialog's list. The known list needs no format:
// it is read from the user settings at InitializeWithCurrentPrefs and
// written back only when it differs from what was read.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "app/toolkit/JCIdlingCenter.h"
#include "audio/plugins/QVPluginMgrLibext.h"

class CPanelPlugins;

class CPluginMgrLibext : public QVPluginMgrLibext, public juce::ChangeListener, public JCIdlingClient
{
public:
    // The first one made; the plug-ins dialog reaches the host through it.
    static CPluginMgrLibext* gShared;
    // The user-settings key of the known plug-ins.
    static char const* const kPluginListSettings;

    explicit CPluginMgrLibext(QVPluginMgr* manager = nullptr);
    ~CPluginMgrLibext() override;

    void InitializeWithCurrentPrefs() override;
    void Terminate() override;
    void GetDefaultSearchPaths(AKFilePathArray* paths) const override;
    bool StartRescanAllPlugins() override;
    void StopRescan() override;
    bool IsRescanning() const override { return mRescanning; }
    void GrabCurrentPluginList(QVPluginDescArray* descs) const override;
    QVPluginInstance* CreatePluginInstance(QVPluginDesc const& desc, QVAudioInfo const& info) override;

    // One step of a scan: one plug-in file.
    void idlingCallback() override;
    // The known list's notifications: the engine's list changes only through
    // SynchronizePluginList.
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    // The toolkit's list component on the known plug-ins, for the plug-ins
    // dialog; null outside InitializeWithCurrentPrefs..Terminate. Owned by
    // the caller.
    juce::PluginListComponent* CreatePluginListComponent(CPanelPlugins* panel);

    void LogDefaultSearchPaths() const {}

    // Stores the known plug-ins in the user settings and writes that file
    // now when they changed; a failure is logged and noted as a settings
    // file's.
    void SaveKnownPluginList();

    // The formats, made with the toolkit's default ones at the first call
    // between InitializeWithCurrentPrefs and Terminate; null outside, and
    // null (logged) on any thread but the message thread, the only one that
    // may make them: the audio thread never comes here.
    juce::AudioPluginFormatManager* GetFormatManager() const;
    juce::KnownPluginList& GetKnownPluginList() { return mKnownPlugins; }

    // The crash-guard file "Orvel-Player-Reports" beside the user-settings
    // file, fixed at the first use that finds the settings.
    static juce::File GetDeadMansPedalFile();

    // Conversions of the toolkit's format names and descriptions.
    static QVPluginFormat JC2QVPluginFormat(juce::String const& formatName);
    static QVPluginDescUID JC2QVPluginDescUID(juce::PluginDescription const* desc);

private:
    // Puts the known plug-ins in the user settings (written by their timer,
    // or at once by SaveKnownPluginList) when they differ from what the
    // settings hold: an unchanged list leaves its setting as it was read.
    void StoreKnownPluginList();
    // The known list as text, to compare with what the settings hold.
    juce::String KnownListText() const;
    // Moves to the next format with a scanner on its folders; whether a
    // scanner exists.
    bool LowCreateNextScanner();
    void LowEndScan();
    // The known description whose UID is the given one.
    bool LowFindJCPluginDesc(QVPluginDescUID uid, juce::PluginDescription* found) const;

    bool mInitialized = false;
    // Made by GetFormatManager only.
    mutable std::unique_ptr<juce::AudioPluginFormatManager> mFormatManager;
    juce::KnownPluginList mKnownPlugins;
    // KnownListText of what the settings hold, read or last stored.
    juce::String mStoredListText;
    bool mRescanning = false;
    int mFormatIndex = -1;
    int mFormatCount = 0;
    std::unique_ptr<juce::PluginDirectoryScanner> mScanner;
};

// CPluginMgrLibext::gShared's list component, or null without a host.
juce::PluginListComponent* CreatePluginListComponent(CPanelPlugins* panel);
