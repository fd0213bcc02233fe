/*
 * Runs the plug-in list dialog: a modal window around one panel that hosts the list component and
 * drives the shared plug-in manager's scan. A click on the scan button goes to DoScan, which only
 * asks the manager to start or stop; the caption and label change when the scan's state comes back
 * through the loading listener into UpdateState. The listener reaches the panel through
 * sPanelPlugins, so both are set before the modal loop and cleared once it ends.
 */
#include "app/dialogs/CPanelPlugins.h"

#include "app/dialogs/CAppDialogs.h"
#include "app/dialogs/CPanelPluginSearchPaths.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCWindowShortcuts.h"
#include "app/plugins/CPluginMgrLibext.h"
#include "app/shell/JCPluginsDialogLink.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"
#include "audio/plugins/QVPluginMgr.h"

namespace {

// Not an owner: the dialog window deletes the panel. It is non-null only while DoDialogPlugins
// runs, which also makes it the guard against a second dialog.
CPanelPlugins* sPanelPlugins = nullptr;

// The list's own options button sits where this dialog's buttons go.
void HideOptionsButton(juce::PluginListComponent& list)
{
    for (juce::Component* child : list.getChildren()) {
        if (dynamic_cast<juce::TextButton*>(child) != nullptr)
            child->setVisible(false);
    }
}

}  // namespace

CPluginMgrLibext* CPluginMgrLibextShared();

CPanelPlugins::CPanelPlugins()
    : mSearchPaths(JCLocalised("Search Paths...")), mScan(JCLocalised("Scan")), mOk(JCLocalised("Ok"))
{
    mList.reset(CreatePluginListComponent(this));
    if (mList != nullptr) {
        HideOptionsButton(*mList);
        addAndMakeVisible(*mList);
    }
    // Added after the list, so the label and buttons lie above it: in the 560 by 400 layout the
    // list reaches down to y 372 while their row starts at 360.
    addAndMakeVisible(mStatus);
    for (juce::TextButton* button : {&mSearchPaths, &mScan, &mOk}) {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    // Return and Escape both mean "Ok" here. A disabled JUCE button ignores its shortcuts, so
    // neither key fires it during a scan.
    mOk.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    mOk.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    // The dialog can open while a scan is already running, so the first state is read from the
    // manager.
    UpdateState(QVPluginMgr::sShared.IsRescanning(), juce::String(), true);
}

CPanelPlugins::~CPanelPlugins() = default;

void CPanelPlugins::UpdateState(bool scanning, juce::String const& name, bool force)
{
    if (force || scanning != mScanning) {
        mScanning = scanning;
        mScan.setButtonText(scanning ? JCLocalised("Stop") : JCLocalised("Scan"));
        mOk.setEnabled(!scanning);
    }
    if (scanning && name.isNotEmpty())
        mStatus.setText(JCStringFormatted("%s %s...", jc_str(JCLocalised("Loading")), jc_str(name)),
                        juce::dontSendNotification);
    else
        mStatus.setText(juce::String(), juce::dontSendNotification);
}

void CPanelPlugins::buttonClicked(juce::Button* button)
{
    if (button == &mScan) {
        DoScan();
    } else if (button == &mSearchPaths) {
        DoDialogPluginSearchPaths(this);
    } else if (button == &mOk) {
        // The list scanned or edited here is on disk before the dialog goes,
        // not only at quit.
        if (CPluginMgrLibext::gShared != nullptr)
            CPluginMgrLibext::gShared->SaveKnownPluginList();
        JCEndPanelDialog(*this, 1);
    }
}

void CPanelPlugins::DoScan()
{
    QVPluginMgr& manager = QVPluginMgr::sShared;
    // Tested first, so that "Stop" acts at once, without the in-use check or the question below.
    if (manager.IsRescanning()) {
        manager.StopRescan();
        return;
    }
    if (!manager.GetLiveInstances().IsEmpty()) {
        JCAlertWarning(JCLocalised("Some documents contains some plugins in use.") + "\n\n" +
                           JCLocalised("You must close those documents before to scan."),
                       0, this);
        return;
    }
    int const answer =
        JCAlertCustom(JCLocalised("This operation can take a few minutes...") + "\n\n" +
                          JCLocalised("Are you sure you want to scan all audio plugins ?"),
                      JCLocalised("Scan"), JCLocalised("Cancel"), juce::String(), juce::String(), false, this);
    if (answer == kJCAlertFirstButton)
        manager.StartRescanAllPlugins();
}

void CPanelPlugins::resized()
{
    JCAutoResizer const layout({0, 0, 560, 400}, getLocalBounds());
    unsigned int const corner = kJCAnchorRight | kJCAnchorBottom;
    if (mList != nullptr)
        layout.SetBounds(mList.get(), 2, 2, 556, 370, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mStatus, 16, 360, 152, 24, kJCAnchorLeft | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mSearchPaths, 184, 360, 144, 24, corner);
    layout.SetBounds(&mScan, 340, 360, 96, 24, corner);
    layout.SetBounds(&mOk, 448, 360, 96, 24, corner);
    // The list's own layout puts its options button back on top.
    if (mList != nullptr)
        HideOptionsButton(*mList);
}

CPanelPlugins* CGetPanelPlugins() { return sPanelPlugins; }

bool DoDialogPlugins(bool)
{
    if (sPanelPlugins != nullptr)
        return false;
    auto* const panel = new CPanelPlugins();
    panel->setSize(910, 720);
    sPanelPlugins = panel;
    // The callback captures nothing and looks the panel up on each call. It is not forced, so
    // successive file names rewrite the label but leave the buttons alone.
    JCSetPluginsDialogLoadingListener([](bool scanning, juce::String const& name) {
        if (sPanelPlugins != nullptr)
            sPanelPlugins->UpdateState(scanning, name, false);
    });

    juce::DialogWindow::LaunchOptions options;
    JCSetPanelDialogOptions(&options, JCLocalised("Audio Plugins"), nullptr, true);
    options.content.setOwned(panel);
    int const result = JCRunPanelDialog(options, 560, 320);
    // Forgotten before the window deletes the panel.
    JCSetPluginsDialogLoadingListener(nullptr);
    sPanelPlugins = nullptr;
    // "Ok" ends the loop with 1, which gives true here.
    return result != 0;
}
