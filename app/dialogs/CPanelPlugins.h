#pragma once

// CPanelPlugins: the "Audio Plugins" dialog. It shows the known plug-ins
// (the toolkit's list component on the plug-in host's list; LV2 and VST2
// here), opens the search folders' dialog, and starts or stops a scan of
// every plug-in, which the host runs one file per idle pass while the
// dialog stays responsive and names the file being scanned. A scan is
// refused while a document uses a plug-in. One dialog at most is open.
// Main thread only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/toolkit/JCLabel.h"

#include <memory>

class CPanelPlugins : public juce::Component, public juce::Button::Listener
{
public:
    CPanelPlugins();
    ~CPanelPlugins() override;

    // Shows a scan's state: forced, or when it changed, the scan button
    // reads "Stop" while scanning and "Scan" otherwise, "Ok" is enabled
    // only when not scanning; the label names the plug-in being scanned
    // ("Loading Reverb...") or is empty.
    void UpdateState(bool scanning, juce::String const& name, bool force);

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    // Null without a plug-in host.
    juce::PluginListComponent* getPluginList() { return mList.get(); }
    JCLabel& getStatus() { return mStatus; }
    juce::TextButton& getScanButton() { return mScan; }
    juce::TextButton& getOkButton() { return mOk; }

private:
    void DoScan();

    bool mScanning = false;
    std::unique_ptr<juce::PluginListComponent> mList;
    JCLabel mStatus;
    juce::TextButton mSearchPaths;
    juce::TextButton mScan;
    juce::TextButton mOk;
};

// The open dialog's panel, null while it is closed.
CPanelPlugins* CGetPanelPlugins();
