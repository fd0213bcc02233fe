// The audio plug-ins dialog, on a display (run under xvfb-run), answered by
// scripted clicks: one dialog at a time, the loading notice heard only while
// it is open, a scan refused while a plug-in is in use, and a real scan of
// the installed LV2 and VST2 folders that lists plug-ins and stops at once.

#include "app/dialogs/CPanelPlugins.h"

#include "app/dialogs/CAppDialogs.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/plugins/CPluginMgrLibext.h"
#include "app/shell/JCAppUserSettings.h"
#include "app/toolkit/JCStrings.h"
#include "app/shell/JCPluginsDialogLink.h"
#include "app/toolkit/JCIdlingCenter.h"
#include "audio/plugins/QVPluginMgr.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <memory>

// The toolkit's bundled LV2 library keeps copies of its search path and
// plug-in classes it never frees: not this program's leaks.
extern "C" char const* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its name, hence the C linkage and no caller here. Each
    // line drops the reports whose allocation stack matches the function it names.
    return "leak:lilv_world_set_option\nleak:lilv_world_load_plugin_classes\n";
}

// Plug-in libraries stay loaded until the program ends, so what their
// start-up code allocates stays reachable.
extern "C" int dlclose(void*) { return 0; }

namespace {

constexpr QVPluginDescUID kReverb = 0x7673743300000011ull;

// Gives each test a settings file in a temporary folder and fake audio services. Both are reached
// through global pointers, so TearDown resets those before the members they point to are
// destroyed.
class CPanelPluginsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay turns off the timed saving, so no timer writes the file in the middle
        // of a test.
        options.millisecondsBeforeSaving = -1;
        mSettings =
            std::make_unique<JCSettingsFile>(JC2AKFilePath(mFolder.getChildFile("Caches.xml"), false), options, false);
        JCSetAppUserSettings(mSettings.get());
        QVAudioServices::Install(&mServices);
    }
    void TearDown() override
    {
        // The manager terminates first, while the services and the settings are still installed.
        QVPluginMgr::sShared.Terminate();
        QVAudioServices::Install(nullptr);
        JCSetAppUserSettings(nullptr);
    }

    // The order of the members matters: mFolder takes its path from mTemporary, and mSettings is
    // destroyed before the folder its file lies in.
    SoundFixtures::TempFolder mTemporary;
    juce::File mFolder{juce::String(mTemporary.Path())};
    std::unique_ptr<JCSettingsFile> mSettings;
    FakeAudioServices mServices;
};

TEST_F(CPanelPluginsTest, OneDialogAtATimeAndTheLoadingNoticeOnlyReachesAnOpenOne)
{
    auto* const host = new FakePluginHost();
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();

    // Closed: the notice reaches no panel.
    CPanelPlugins loose;
    // The panel above exists but no dialog has opened it, so the notice must leave its status and
    // its button alone.
    TellDialogPluginsManagerIsLoading(true, "Reverb");
    EXPECT_EQ(loose.getStatus().getText(), "");
    EXPECT_EQ(loose.getScanButton().getButtonText(), "Scan");
    EXPECT_EQ(loose.getPluginList(), nullptr) << "no toolkit host: no list";

    // Starts as true so that the check after the dialog fails if the driver never reaches the
    // second call.
    bool secondOpened = true;
    JCModalDriver const driver([&](juce::Component& modal) {
        auto* const panel = JCFindComponent<CPanelPlugins>(modal);
        if (panel == nullptr)
            return false;
        EXPECT_EQ(modal.getName(), "Audio Plugins");
        EXPECT_EQ(CGetPanelPlugins(), panel);
        secondOpened = DoDialogPlugins(false);
        // While loading, the status names the plug-in, "Scan" turns into "Stop" and "Ok" is
        // disabled; the call with false undoes all three.
        TellDialogPluginsManagerIsLoading(true, "Reverb");
        EXPECT_EQ(panel->getStatus().getText(), "Loading Reverb...");
        EXPECT_EQ(panel->getScanButton().getButtonText(), "Stop");
        EXPECT_FALSE(panel->getOkButton().isEnabled());
        TellDialogPluginsManagerIsLoading(false, juce::String());
        EXPECT_EQ(panel->getStatus().getText(), "");
        EXPECT_EQ(panel->getScanButton().getButtonText(), "Scan");
        EXPECT_TRUE(panel->getOkButton().isEnabled());
        panel->getOkButton().triggerClick();
        return true;
    });
    EXPECT_TRUE(DoDialogPlugins(false));
    EXPECT_TRUE(driver.HasActed());
    EXPECT_FALSE(secondOpened) << "a second dialog does not open";
    EXPECT_EQ(CGetPanelPlugins(), nullptr);
    // The dialog's panel is gone by now. The pointer was reset with it, so a late notice has
    // nothing to reach.
    TellDialogPluginsManagerIsLoading(true, "Delay");
    EXPECT_EQ(loose.getStatus().getText(), "");
}

TEST_F(CPanelPluginsTest, APluginInUseRefusesTheScanWithAWarning)
{
    auto* const host = new FakePluginHost();
    host->mList.Push(FakeDesc(kReverb, "Reverb"));
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    // A live instance is what counts as a plug-in in use. It has to exist before the scan is asked
    // for.
    QVPluginInstance* const instance = QVPluginMgr::sShared.CreatePluginInstance(kReverb);
    ASSERT_NE(instance, nullptr);

    CPanelPlugins panel;
    juce::String warning;
    JCModalDriver const driver([&](juce::Component& modal) {
        auto* const alert = dynamic_cast<JCAlertWindow*>(&modal);
        if (alert == nullptr)
            return false;
        warning = alert->getMessageText();
        JCFindButton(modal, "Ok")->triggerClick();
        return true;
    });
    // Calling the handler directly runs the warning's modal loop inside this call, so the driver
    // has answered it by the time the call returns.
    panel.buttonClicked(&panel.getScanButton());
    EXPECT_TRUE(driver.HasActed());
    EXPECT_EQ(warning,
              "Some documents contains some plugins in use.\n\nYou must close those documents before to scan.");
    // The refusal has to come before the host is asked for anything.
    EXPECT_EQ(host->mRescanStarts, 0);
    // Given back before TearDown terminates the manager.
    QVPluginMgr::sShared.ReleasePluginInstance(instance);
}

TEST_F(CPanelPluginsTest, AScanOfTheInstalledFoldersListsRealPluginsAndStopStopsItAtOnce)
{
    auto* const host = new CPluginMgrLibext();
    QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
    QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    AKFilePathArray defaults;
    host->GetDefaultSearchPaths(&defaults);
    // Stops the test here when there is nothing to scan, since the script below waits for a
    // plug-in to be found.
    ASSERT_FALSE(defaults.IsEmpty()) << "the LV2 and VST2 standard folders";

    int step = 0;
    int passes = 0;
    juce::String question, scanning;
    JCModalDriver const driver([&](juce::Component& modal) {
        // The question appears on top of the dialog between two steps, so it is looked for first.
        // Returning false keeps the driver going for the rest of the script.
        if (auto* const alert = dynamic_cast<JCAlertWindow*>(&modal)) {
            question = alert->getMessageText();
            JCFindButton(modal, "Scan")->triggerClick();
            return false;
        }
        auto* const panel = JCFindComponent<CPanelPlugins>(modal);
        if (panel == nullptr)
            return false;
        switch (step) {
        case 0:
            EXPECT_NE(panel->getPluginList(), nullptr);
            panel->getScanButton().triggerClick();
            // The click is only posted, so the step is advanced now and the scan is watched from
            // the next call on.
            step = 1;
            return false;
        case 1:
            // The host scans one file per idle pass of the toolkit's centre.
            JCIdlingCenter::sShared.doGlobalIdlingAt(passes++);
            // Waits until a plug-in has been found and a status is showing, so that the stop below
            // meets a scan that is still running.
            if (host->GetKnownPluginList().getNumTypes() == 0 || panel->getStatus().getText().isEmpty())
                return false;
            scanning = panel->getStatus().getText();
            EXPECT_EQ(panel->getScanButton().getButtonText(), "Stop");
            EXPECT_FALSE(panel->getOkButton().isEnabled());
            // The handler is called directly because a posted click would arrive after the checks
            // on the next lines.
            panel->buttonClicked(&panel->getScanButton());
            EXPECT_FALSE(QVPluginMgr::sShared.IsRescanning()) << "stopped at once";
            EXPECT_EQ(panel->getStatus().getText(), "");
            EXPECT_EQ(panel->getScanButton().getButtonText(), "Scan");
            EXPECT_TRUE(panel->getOkButton().isEnabled());
            JCSaveSnapshot(modal, "audio-plugins");
            panel->buttonClicked(&panel->getOkButton());
            return true;
        default:
            return false;
        }
    });
    EXPECT_TRUE(DoDialogPlugins(false));
    // The number of passes tells a scan that never started from one that ran without finding a
    // plug-in.
    EXPECT_TRUE(driver.HasActed()) << "passes: " << passes;
    EXPECT_TRUE(question.endsWith("Are you sure you want to scan all audio plugins ?")) << question;
    EXPECT_TRUE(scanning.startsWith("Loading ")) << scanning;
    EXPECT_GT(host->GetKnownPluginList().getNumTypes(), 0) << "real plug-ins were found";
}

}  // namespace
