/*
 * Runs the preferences dialog from building its window to the modal result. DoDialogPreferencesLow
 * makes the panel and hands it to a window, whose close button, like the panel's own buttons and
 * shortcuts, leads to DoOk or DoCancel; both finish in EndDialog, which ends the modal loop. Ok,
 * Cancel and reset share one order: first the preferences get their final values, then the
 * documents, the audio device or the OSC connection are brought in line with them.
 */
#include "app/prefs/CPanelPrefMain.h"

#include "app/devices/CAudioDeviceMgr.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCModalReturn.h"
#include "app/shell/CAppLookAndFeel.h"
#include "app/toolkit/JCButtonKeys.h"
#include "app/toolkit/JCAutoResizer.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowOnDesktop.h"
#include "control/osc/QVOscGandler.h"
#include "engine/documents/QVDocumentMgr.h"

// Written by EndDialog and read when the dialog is opened with a negative tab index.
int CPanelPrefMain::sCurrentTabIndex = 0;

namespace {

// The size for which resized() gives its positions. The panel opens at 560 x 440, so the anchors
// decide where the extra 60 and 40 go.
juce::Rectangle<int> const kMainReference(0, 0, 500, 400);
constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 440;

// The dialog's window: Escape and the close button run the "Cancel" steps,
// so a dismissed dialog never leaves the snapshot half restored.
class CDialogPreferencesWindow : public juce::DialogWindow
{
public:
    CDialogPreferencesWindow(juce::String const& title, CPanelPrefMain* panel)
        : juce::DialogWindow(title, juce::Colours::lightgrey, true, false), mPanel(panel)
    {
        setUsingNativeTitleBar(kJCAppUseNativeWindows);
        // Fixed before it takes its size: a window manager holds a fixed
        // window to the size it had when it was made fixed.
        setResizable(false, false);
        // The window now owns the panel and deletes it, so mPanel stays valid while the window
        // lives. The true sizes the window to the panel, which must have its size by now.
        setContentOwned(panel, true);
        setAlwaysOnTop(JCAnyWindowStaysOnTop());
        JCPutOnDesktopOnceInFront(*this, [this] { centreWithSize(getWidth(), getHeight()); });
    }

    void closeButtonPressed() override { mPanel->DoCancel(); }
    bool escapeKeyPressed() override
    {
        mPanel->DoCancel();
        return true;
    }

private:
    CPanelPrefMain* mPanel;
};

}  // namespace

// To be called before ReplaceSettings, after which both sides would be equal. A preference left
// out of this list does not by itself cause a refresh on cancel or reset.
bool CPrefsDifferForDocumentRefresh(QVPrefs const& a, QVPrefs const& b)
{
    return a.GetGuiLayerConstraint() != b.GetGuiLayerConstraint() ||
           a.GetGuiSlateConstraint() != b.GetGuiSlateConstraint() ||
           a.GetGuiMainScaleFactorMode() != b.GetGuiMainScaleFactorMode() ||
           a.GetGuiShowFPSGauges() != b.GetGuiShowFPSGauges() || a.GetGuiShowObjectID() != b.GetGuiShowObjectID() ||
           a.GetGuiShowBackgroundGrid() != b.GetGuiShowBackgroundGrid() ||
           a.GetGuiShowSeqOverview() != b.GetGuiShowSeqOverview() ||
           a.GetGuiShowMultiPlayerMap() != b.GetGuiShowMultiPlayerMap() ||
           a.GetPlayerUseKeyboardFocus() != b.GetPlayerUseKeyboardFocus() ||
           a.GetPortAudioOutChannelsBitmap() != b.GetPortAudioOutChannelsBitmap();
}

CPanelPrefMain::CPanelPrefMain(QVPrefs& prefs, int tabIndex, CAudioDeviceMgr* devices)
    : mPrefs(prefs), mSnapshot(prefs), mDevices(devices), mTabs(juce::TabbedButtonBar::TabsAtTop), mGui(prefs),
      mRender(prefs), mAudio(prefs, devices), mRoute(prefs), mRecord(prefs, devices), mPlayer(prefs), mEngine(prefs),
      mOsc(prefs), mAdvanced(prefs)
{
    // The order must follow the kPrefTab enum, as GetPage and the tab index both count in it.
    mPages = {&mGui, &mRender, &mAudio, &mRoute, &mRecord, &mPlayer, &mEngine, &mOsc, &mAdvanced};
    for (CPanelPref* page : mPages)
        mTabs.addTab(page->GetTabName(), juce::Colours::lightgrey, page, false);

    addAndMakeVisible(mTabs);
    mResetButton.setButtonText(JCLocalised("Reset To Defaults"));
    mCancelButton.setButtonText(JCLocalised("Cancel"));
    mOkButton.setButtonText(JCLocalised("Ok"));
    for (juce::TextButton* button : {&mResetButton, &mCancelButton, &mOkButton}) {
        addAndMakeVisible(*button);
        button->addListener(this);
    }
    mCancelButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    mOkButton.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    for (juce::TextButton* button : {&mResetButton, &mCancelButton, &mOkButton})
        JCButtonKeys::Install(*button);

    RefreshAllPages();
    // An index outside 0 to 8 is passed over, which leaves the first tab showing.
    if (tabIndex >= 0 && tabIndex < kPrefTabCount)
        mTabs.setCurrentTabIndex(tabIndex, true);
    Devices().AddChangeListener(this);
}

CPanelPrefMain::~CPanelPrefMain()
{
    // Also done in EndDialog; repeated for a panel destroyed without passing through DoOk or
    // DoCancel.
    for (CPanelPref* page : mPages)
        page->StopTaking();
    Devices().RemoveChangeListener(this);
    // The pages are members: the tab component must not hold them past here.
    mTabs.clearTabs();
}

CAudioDeviceMgr& CPanelPrefMain::Devices() const { return mDevices != nullptr ? *mDevices : CAudioDeviceMgr::sShared; }

void CPanelPrefMain::RefreshAllPages()
{
    for (CPanelPref* page : mPages)
        page->RefreshAll();
}

void CPanelPrefMain::EndDialog(int result)
{
    // Makes a second DoOk or DoCancel return at once, so the settings are not taken or restored
    // twice.
    mEnded = true;
    for (CPanelPref* page : mPages)
        page->StopTaking();
    // The tab component gives -1 when no tab is current; that is remembered as 0.
    sCurrentTabIndex = juce::jmax(0, mTabs.getCurrentTabIndex());
    // A panel without a window around it is its own top-level component and has no modal state to
    // end. Otherwise the result becomes the return value of runModalLoop.
    if (juce::Component* window = getTopLevelComponent(); window != this && window->isCurrentlyModal(false))
        window->exitModalState(result);
}

void CPanelPrefMain::DoOk()
{
    // Escape can reach both the "Cancel" shortcut and the window.
    if (mEnded)
        return;
    for (CPanelPref* page : mPages)
        page->GrabDatasFromPanel();
    // Written now, through a hidden file renamed over the old one as
    // documents are: settings confirmed survive a crash or a power cut.
    if (&mPrefs == &QVPrefs::sShared)
        mPrefs.SaveToDefaultXmlFile(true);
    // After the taking, so that the ports and host just confirmed are already stored.
    QVOscGandler::sShared.ReconnectWithCurrentPrefs(false);
    EndDialog(1);
}

void CPanelPrefMain::DoCancel()
{
    if (mEnded)
        return;
    // Compared before the restore, which would wipe out the difference.
    bool const changed = CPrefsDifferForDocumentRefresh(mPrefs, mSnapshot);
    // The restore moves the change stamp on (stamp watchers see it) but
    // keeps the snapshot's modified flag: a dialog cancelled without
    // earlier changes leaves nothing to save.
    mPrefs.ReplaceSettings(mSnapshot);
    if (changed)
        QVDocumentMgr::sShared.ForceRefreshAllDocuments();
    // The device is set up again from the restored preferences just when it announced a change
    // during the dialog.
    if (mAudioChanged)
        Devices().UpdateAudioSetupFromCurrentPrefs();
    QVOscGandler::sShared.ReconnectWithCurrentPrefs(false);
    EndDialog(0);
}

// The snapshot is left alone, so a "Cancel" after a reset still brings back the settings from the
// opening.
bool CPanelPrefMain::DoResetToDefaults()
{
    int const answer = JCAlertCustom(JCLocalised("Are you sure you want to reset to defaults ?"), JCLocalised("Ok"),
                                     JCLocalised("Cancel"), juce::String(), juce::String(), false, this);
    if (answer != kJCAlertFirstButton)
        return false;
    QVPrefs defaults;
    defaults.SetupDefaults();
    // Carried over before the comparison and the replacement, so the device update below still
    // finds the user's output device.
    defaults.SetPortAudioOutDeviceName(mPrefs.GetPortAudioOutDeviceName());
    bool const changed = CPrefsDifferForDocumentRefresh(mPrefs, defaults);
    // The reset is a change of its own: saved at quit, seen by stamp watchers.
    mPrefs.ReplaceSettings(defaults);
    mPrefs.SetModified(true);
    if (changed)
        QVDocumentMgr::sShared.ForceRefreshAllDocuments();
    Devices().UpdateAudioSetupFromCurrentPrefs();
    QVOscGandler::sShared.ReconnectWithCurrentPrefs(false);
    // The pages must show the defaults: a later "Ok" takes every page and would otherwise store
    // the old control values again.
    RefreshAllPages();
    // After RefreshAllPages, because the page's RefreshAll sets this switch back to its stored
    // value.
    mAdvanced.ShowOwnBrowserDefault();
    return true;
}

void CPanelPrefMain::buttonClicked(juce::Button* button)
{
    if (button == &mOkButton)
        DoOk();
    else if (button == &mCancelButton)
        DoCancel();
    else if (button == &mResetButton)
        DoResetToDefaults();
}

// The flag is not cleared again: a device changed and then changed back is still set up anew by
// DoCancel.
void CPanelPrefMain::changeListenerCallback(juce::ChangeBroadcaster*)
{
    mAudioChanged = true;
    mRecord.RefreshAll();
}

void CPanelPrefMain::resized()
{
    JCAutoResizer const layout(kMainReference, getLocalBounds());
    layout.SetBounds(&mTabs, -1, 4, 502, 397, kJCAnchorLeft | kJCAnchorTop | kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mResetButton, 16, 360, 144, 24, kJCAnchorLeft | kJCAnchorBottom);
    layout.SetBounds(&mCancelButton, 280, 360, 96, 24, kJCAnchorRight | kJCAnchorBottom);
    layout.SetBounds(&mOkButton, 388, 360, 96, 24, kJCAnchorRight | kJCAnchorBottom);
}

bool DoDialogPreferencesLow(int tabIndex, CAudioDeviceMgr* devices)
{
    if (tabIndex < 0)
        tabIndex = CPanelPrefMain::sCurrentTabIndex;
    auto* const panel = new CPanelPrefMain(QVPrefs::sShared, tabIndex, devices);
    // Sized before the window is built, which takes its own size from the panel.
    panel->setSize(kDialogWidth, kDialogHeight);
    juce::String title = JCLocalised("Preferences");
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        title = app->getApplicationName() + " " + title;
    JCModalReturn const back;
    CDialogPreferencesWindow window(title, panel);
    // DoOk ends the loop with 1 and DoCancel with 0. On return the window is destroyed and the
    // panel with it, which removes its device listener.
    return window.runModalLoop() != 0;
}
