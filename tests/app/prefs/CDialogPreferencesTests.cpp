// The preferences dialog run modally with scripted answers (run under
// xvfb-run): the tab it opens on, what "Ok", "Cancel", Escape, the close
// button and "Reset To Defaults" leave in the shared preferences, the
// document refreshes, OSC reconnections and device reopenings that follow.

#include "tests/support/EnvironmentSkip.h"
#include "app/devices/CAudioDeviceMgr.h"
#include "app/dialogs/CAppDialogs.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/prefs/CPanelPrefMain.h"
#include "app/toolkit/JCStrings.h"
#include "control/osc/QVOscGandler.h"
#include "control/osc/QVOscReceiverLibext.h"
#include "control/osc/QVOscSenderLibext.h"
#include "control/osc/QVOscUdpReceiver.h"
#include "control/osc/QVOscUdpSender.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/app/devices/FakeAudioDevices.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// A document that counts the refreshes asked of it and carries out none. The fixture lists it with
// the shared document manager, which is how the dialog's refreshes reach it.
class RefreshCountingDocument : public QVDocument
{
public:
    RefreshCountingDocument() : QVDocument(1, kQVDocumentFlagPrivate) {}
    void ForceRefreshDocument() override { ++refreshes; }
    // Public so that a test can set it back to zero between two runs of the dialog.
    int refreshes = 0;
};

// Transports that only count how often the handler reconnects them.
struct OscCounts {
    int sender = 0;
    int receiver = 0;
};

// A sender that opens no socket and only notes that it was asked to connect or disconnect. The
// counts live in the fixture, because the sender itself is handed to the OSC handler and the test
// keeps no pointer to it.
class CountingSender : public QVOscSenderLibext
{
public:
    explicit CountingSender(OscCounts* counts) : mCounts(counts) {}
    bool Connect(AKString const&, uint32_t, bool) override
    {
        ++mCounts->sender;
        return mConnected = true;
    }
    void Disconnect() override
    {
        // A disconnect counts like a connect, so a reconnection is seen also when sending is
        // switched off in the preferences.
        ++mCounts->sender;
        mConnected = false;
    }
    bool IsConnected() const override { return mConnected; }

private:
    // Not owned. It points into the fixture, whose TearDown terminates the handler before the
    // counts go.
    OscCounts* mCounts;
    bool mConnected = false;
};

// The receiving counterpart of CountingSender, with the same rule: starting and stopping both
// count.
class CountingReceiver : public QVOscReceiverLibext
{
public:
    explicit CountingReceiver(OscCounts* counts) : mCounts(counts) {}
    bool StartListening(uint32_t, bool) override
    {
        ++mCounts->receiver;
        return mListening = true;
    }
    void StopListening() override
    {
        ++mCounts->receiver;
        mListening = false;
    }
    bool IsListening() const override { return mListening; }

private:
    OscCounts* mCounts;
    bool mListening = false;
};

// Answers the modals that come up, one step after the other: a step returns
// true once it has acted on the modal it was given.
class Script
{
public:
    using Step = std::function<bool(juce::Component& modal)>;

    // The driver hands over the modal component that is up, and each call runs at most one step. A
    // step that returns false is tried again on a later call. A Script must exist before the
    // dialog is opened, as opening it blocks until the dialog is closed.
    explicit Script(std::vector<Step> steps)
        : mSteps(std::move(steps)), mDriver([this](juce::Component& modal) {
              if (mNext < mSteps.size() && mSteps[mNext](modal))
                  ++mNext;
              // Tells the driver that the script is done, once the last step has acted.
              return mNext == mSteps.size();
          })
    {}
    // False as well when the driver gave up waiting, so a script that got stuck does not pass for
    // a complete one.
    bool Finished() const { return mNext == mSteps.size() && !mDriver.TimedOut(); }

private:
    // The declaration order matters: the driver's callback uses mSteps and mNext, so both are
    // built before the driver and destroyed after it.
    std::vector<Step> mSteps;
    std::size_t mNext = 0;
    JCModalDriver mDriver;
};

CPanelPrefMain* FindPanel(juce::Component& modal) { return JCFindComponent<CPanelPrefMain>(modal); }

// Runs the action on the dialog (not on an alert over it).
Script::Step OnDialog(std::function<void(CPanelPrefMain&)> action)
{
    // The action is copied into the step, which runs long after this function has returned.
    return [action](juce::Component& modal) {
        CPanelPrefMain* const panel = FindPanel(modal);
        // Returning false makes the script wait. The step is tried again when the dialog has come
        // up or the alert over it has gone.
        if (panel == nullptr || dynamic_cast<JCAlertWindow*>(&modal) != nullptr)
            return false;
        action(*panel);
        return true;
    };
}

Script::Step Press(juce::String const& text)
{
    return OnDialog([text](CPanelPrefMain& panel) {
        juce::Button* const button = JCFindButton(panel, text);
        ASSERT_NE(button, nullptr) << text;
        // triggerClick posts the click, so the step has returned to the driver before the button
        // acts and possibly closes the dialog.
        button->triggerClick();
    });
}

// Waits until an alert is the modal component and then presses its button. Unlike Press, a missing
// button is no failure here: the step returns false and the script tries again.
Script::Step AnswerAlert(juce::String const& text)
{
    return [text](juce::Component& modal) {
        if (dynamic_cast<JCAlertWindow*>(&modal) == nullptr)
            return false;
        juce::Button* const button = JCFindButton(modal, text);
        if (button == nullptr)
            return false;
        button->triggerClick();
        return true;
    };
}

// The listeners are told before this returns, so a check on the next line already sees the effect.
void Click(juce::ToggleButton& button) { button.setToggleState(!button.getToggleState(), juce::sendNotificationSync); }

// Setting the text sends no change message. Calling the page's return-key handler then makes it
// take the value at once, with no keyboard focus needed.
void Type(CPanelPref& page, juce::TextEditor& field, juce::String const& text)
{
    field.setText(text, false);
    page.textEditorReturnKeyPressed(field);
}

template <class Page>
Page& PageOf(CPanelPrefMain& panel, int index)
{
    // A cast to a reference throws when the page at this index is of another class, so a wrong
    // index shows at once and needs no null check.
    return dynamic_cast<Page&>(panel.GetPage(index));
}

QVPrefs& Live() { return QVPrefs::sShared; }

// Puts the shared preferences at their defaults, unmarked, around each test, and routes refreshes
// and OSC reconnections into counters.
class DialogPreferencesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        juce::LookAndFeel::setDefaultLookAndFeel(&mLook);
        Live().SetupDefaults();
        Live().SetModified(false);
        // The remembered tab is static and would otherwise carry over from the test before.
        CPanelPrefMain::sCurrentTabIndex = 0;
        QVDocumentMgr::sShared.AddDocument(&mDocument);
        QVOscGandler::sShared.SetQVLibExtendedFunctions(new CountingSender(&mOsc), new CountingReceiver(&mOsc));
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when nothing was put in place.
        if (!JCWindowTestEnvironment::HasDisplay())
            return;
        // Done before the members go: the handler's transports write to mOsc, the document manager
        // lists mDocument, and the toolkit draws with mLook.
        QVOscGandler::sShared.Terminate();
        QVDocumentMgr::sShared.RemoveDocument(&mDocument);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Live().SetupDefaults();
        Live().SetModified(false);
    }

    // One full reconnection gives 2, one call on the sender and one on the receiver.
    int Reconnections() const { return mOsc.sender + mOsc.receiver; }

    juce::LookAndFeel_V3 mLook;
    RefreshCountingDocument mDocument;
    OscCounts mOsc;
};

TEST_F(DialogPreferencesTest, ItOpensOnTheTabShowingAtTheLastOkOrCancel)
{
    std::vector<juce::String> titles;
    std::vector<int> shown;
    auto note = [&](CPanelPrefMain& panel) { shown.push_back(panel.GetTabs().getCurrentTabIndex()); };
    {
        Script script({OnDialog([&](CPanelPrefMain& panel) {
                           titles = {};
                           for (juce::String const& name : panel.GetTabs().getTabNames())
                               titles.push_back(name);
                           note(panel);
                           // Changes the tab without changing a preference, so the next opening
                           // shows whether a Cancel remembers it.
                           panel.GetTabs().setCurrentTabIndex(kPrefTabEngine);
                       }),
                       Press("Cancel")});
        // With -1 the dialog opens on the remembered tab. The result is false because the script
        // cancels.
        EXPECT_FALSE(DoDialogPreferencesLow(-1));
        EXPECT_TRUE(script.Finished());
    }
    // The titles stand in the order of the tab indices, which the kPrefTab constants used below
    // depend on.
    EXPECT_EQ(titles, (std::vector<juce::String>{"Graphics", "Rendering", "Audio", "Route", "Record", "Players",
                                                 "Engine", "OSC", "Advanced"}));
    {
        Script script({OnDialog(note), Press("Ok")});
        EXPECT_TRUE(DoDialogPreferencesLow(-1));
    }
    {
        // The setup openers show their own tab, which an "Ok" remembers.
        Script script({OnDialog(note), Press("Ok")});
        DoDialogPrefRecordSetup();
    }
    {
        Script script({OnDialog(note), Press("Cancel")});
        DoDialogPreferences();
    }
    {
        Script script({OnDialog([&](CPanelPrefMain& panel) {
                           note(panel);
                           panel.GetTabs().setCurrentTabIndex(kPrefTabOsc);
                       }),
                       Press("Cancel")});
        DoDialogPrefAudioSetup();
    }
    // One entry per opening: the initial tab, Engine remembered from the Cancel, Record asked for
    // by its opener, Record remembered from that "Ok", and Audio asked for by its opener. The OSC
    // tab chosen last shows only in the remembered index.
    EXPECT_EQ(shown,
              (std::vector<int>{kPrefTabGraphics, kPrefTabEngine, kPrefTabRecord, kPrefTabRecord, kPrefTabAudio}));
    EXPECT_EQ(CPanelPrefMain::sCurrentTabIndex, kPrefTabOsc);
}

TEST_F(DialogPreferencesTest, CancelRestoresEveryPageAndEveryWayOfDismissingCancels)
{
    // Changed before the copy is taken, so it belongs to the opening values that a Cancel has to
    // bring back. The mark is cleared again for the same reason.
    Live().SetOscSendEnabled(true);
    Live().SetModified(false);
    QVPrefs const opening = Live();

    // The edits of several pages, each taken at once.
    auto edit = [&](CPanelPrefMain& panel) {
        Click(PageOf<CPanelPrefGui>(panel, kPrefTabGraphics).GetSwitch(0));
        PageOf<CPanelPrefRender>(panel, kPrefTabRendering)
            .GetScaleCombo()
            .setSelectedItemIndex(1, juce::sendNotificationSync);
        auto& player = PageOf<CPanelPrefPlayer>(panel, kPrefTabPlayers);
        Type(player, player.GetDefaultSpanField(), "5");
        auto& engine = PageOf<CPanelPrefEngine>(panel, kPrefTabEngine);
        Type(engine, engine.GetFadeField(3), "0.002");
        auto& osc = PageOf<CPanelPrefOsc>(panel, kPrefTabOsc);
        Type(osc, osc.GetSendPortField(), "6000");
        // Set directly and not through a page. The path is also compared on its own after the
        // Cancel, beside the member values.
        Live().SetRecordSoundFolderPath(AKFilePath("/tmp/"));
        EXPECT_EQ(Live().GetGuiMainScaleFactorMode(), 1u);
        EXPECT_EQ(Live().GetEngineOlapsysFadeDuration(), 0.002);
        EXPECT_TRUE(Live().IsModified());
        // The edits together cause two refreshes. The Cancel adds one more, which makes the 3
        // checked further down.
        EXPECT_EQ(mDocument.refreshes, 2);
    };

    using Dismiss = std::function<void(juce::Component&)>;
    std::vector<std::pair<char const*, Dismiss>> const dismissals = {
        {"the Cancel button", [](juce::Component& modal) { JCFindButton(modal, "Cancel")->triggerClick(); }},
        {"Escape", [](juce::Component& modal) { JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"the close button", [](juce::Component& modal) { modal.userTriedToCloseWindow(); }},
    };
    for (auto const& dismissal : dismissals) {
        // Names the way of dismissal in a failure message, since the three rounds share their
        // checks.
        SCOPED_TRACE(dismissal.first);
        Dismiss const dismiss = dismissal.second;
        mDocument.refreshes = 0;
        // Taken anew in each round, because the counters keep growing over the three.
        int const reconnections = Reconnections();
        unsigned int stampAfterEdits = 0;
        Script script({OnDialog([&](CPanelPrefMain& panel) {
                           edit(panel);
                           stampAfterEdits = Live().GetChangeStamp();
                       }),
                       [&](juce::Component& modal) {
                           dismiss(modal);
                           return true;
                       }});
        EXPECT_FALSE(DoDialogPreferencesLow(kPrefTabGraphics));
        EXPECT_TRUE(script.Finished());
        EXPECT_TRUE(Live().GetMemberArray().AreEqualMemberValues(opening.GetMemberArray()));
        EXPECT_EQ(Live().GetRecordSoundFolderPath(), opening.GetRecordSoundFolderPath());
        EXPECT_FALSE(Live().IsModified());
        // The restore counts as a change of its own: the stamp moves on and does not return to its
        // opening value, so whoever compares stamps notices that the values changed back.
        EXPECT_GT(Live().GetChangeStamp(), stampAfterEdits);
        // The scale factor and the grid are compared: one more refresh.
        EXPECT_EQ(mDocument.refreshes, 3);
        // Only an increase is checked, as the edits may reconnect on their own before the Cancel
        // does.
        EXPECT_GT(Reconnections(), reconnections);
    }
}

TEST_F(DialogPreferencesTest, CancelWithoutChangesReconnectsOscAndRefreshesNothing)
{
    unsigned int const stamp = Live().GetChangeStamp();
    Script script({Press("Cancel")});
    EXPECT_FALSE(DoDialogPreferencesLow(-1));
    EXPECT_EQ(mDocument.refreshes, 0);
    // One call on the sender and one on the receiver: the transports are reconnected even though
    // no value differs.
    EXPECT_EQ(Reconnections(), 2);
    EXPECT_FALSE(Live().IsModified());
    EXPECT_GT(Live().GetChangeStamp(), stamp);
}

TEST_F(DialogPreferencesTest, OkTakesEveryPageIncludingAnUntakenEdit)
{
    Script script({OnDialog([&](CPanelPrefMain& panel) {
                       // Only the text is set, with no return key, so the page has not taken the
                       // value when "Ok" is pressed.
                       PageOf<CPanelPrefRender>(panel, kPrefTabRendering).GetFramesField().setText("999", false);
                       auto& advanced = PageOf<CPanelPrefAdvanced>(panel, kPrefTabAdvanced);
                       Click(advanced.GetSwitch(0));
                       Click(advanced.GetSwitch(3));
                       // Waiting for "Ok".
                       EXPECT_FALSE(Live().GetGeneralAppUseConsole());
                       Click(PageOf<CPanelPrefGui>(panel, kPrefTabGraphics).GetSwitch(4));
                       // Still true after the click, as this switch waits for "Ok" too. The check
                       // after the dialog then finds it false.
                       EXPECT_TRUE(Live().GetGuiShowSimpleHelpers());
                       auto& route = PageOf<CPanelPrefRoute>(panel, kPrefTabRoute);
                       Click(route.GetMixFurtherInSwitch());
                   }),
                   Press("Ok")});
    EXPECT_TRUE(DoDialogPreferencesLow(-1));
    // 999 is above what the field allows, so it is taken as the upper limit, 200.
    EXPECT_EQ(Live().GetGuiFramesPerSecond(), 200u);
    EXPECT_TRUE(Live().GetGeneralAppUseConsole());
    EXPECT_TRUE(Live().GetGeneralMouseWheelReversed());
    EXPECT_FALSE(Live().GetGuiShowSimpleHelpers());
    EXPECT_FALSE(Live().GetRouteDefaultMixFurtherIn());
    EXPECT_EQ(mDocument.refreshes, 0);
    EXPECT_EQ(Reconnections(), 2);
    EXPECT_TRUE(Live().IsModified());
}

TEST_F(DialogPreferencesTest, AFieldEditedWhenTheDialogIsDismissedIsNotTakenAfterTheRestore)
{
    for (bool escape : {true, false}) {
        Script script({OnDialog([&](CPanelPrefMain& panel) {
                           panel.GetTabs().setCurrentTabIndex(kPrefTabRendering);
                           CPrefNumberField& field =
                               PageOf<CPanelPrefRender>(panel, kPrefTabRendering).GetFramesField();
                           // The field needs the focus for this case: taking the dialog down takes
                           // the focus away, and losing it is a moment at which a field could
                           // still take its text.
                           field.grabKeyboardFocus();
                           field.setText("999", false);
                       }),
                       [&](juce::Component& modal) {
                           if (escape)
                               JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey));
                           else
                               modal.userTriedToCloseWindow();
                           return true;
                       }});
        EXPECT_FALSE(DoDialogPreferencesLow(-1));
        // Gives messages posted while the dialog was closing the time to arrive, so that a late
        // edit would show in the check below.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        // 60 is the default rate. Had the edit been taken, the value would be 200, as in the test
        // above.
        EXPECT_EQ(Live().GetGuiFramesPerSecond(), 60u) << (escape ? "Escape" : "close button");
        EXPECT_FALSE(Live().IsModified());
    }
}

// --- Reset To Defaults, with a device of the test's own ---

std::vector<FakeTypeSpec> OneCardType() { return {{"Fake ALSA", {{"Card A", 4, 2, {44100.0, 48000.0}, {256, 512}}}}}; }

// The application's device manager with only the toolkit part replaced, so the code that opens and
// follows a device runs as usual on a fake card.
class TestDeviceMgr : public CAudioDeviceMgr
{
protected:
    std::unique_ptr<juce::AudioDeviceManager> CreateToolkitDeviceManager() const override
    {
        return std::make_unique<FakeDeviceManager>(OneCardType());
    }
};

class DialogResetTest : public DialogPreferencesTest
{
protected:
    void SetUp() override
    {
        DialogPreferencesTest::SetUp();
        // The skip in the base SetUp leaves only that function, so this one has to look for it and
        // stop as well.
        if (IsSkipped())
            return;
        Live().SetPortAudioOutDeviceName(AKString("Card A"));
        Live().SetPortAudioOutChannelsBitmap(0xC);
        // The card offers 44100 and 48000 with buffers of 256 and 512. Choosing the second of each
        // makes it visible when a reset goes back to the first.
        Live().SetPortAudioSampleRate(48000.0);
        Live().SetPortAudioBufferSize(512);
        Live().SetMidiInputDeviceNames(AKString("Keys;"));
        Live().SetRecordSoundFolderPath(AKFilePath("/tmp/"));
        AKFilePathArray folders;
        folders.Push(AKFilePath("/opt/plugins/"));
        Live().SetPluginSearchPaths(folders);
        Live().SetGuiFramesPerSecond(25);
        // Comes after the settings above, because the device is opened from them.
        mDevices.InitializeWithCurrentPrefs();
        // Lets the message about the opened device arrive now. In the dialog it could be mistaken
        // for one that a reset caused.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        Live().SetModified(false);
    }
    void TearDown() override
    {
        mDevices.Terminate();
        DialogPreferencesTest::TearDown();
    }

    // Asks the open device and not the preferences. Without a device it gives 0.0, which matches
    // no expected rate.
    double DeviceRate() const
    {
        juce::AudioIODevice* const device = mDevices.GetDeviceManager()->getCurrentAudioDevice();
        return device != nullptr ? device->getCurrentSampleRate() : 0.0;
    }

    TestDeviceMgr mDevices;
};

TEST_F(DialogResetTest, ResetKeepsTheDeviceNameReopensTheDeviceAndIsSaved)
{
    // Makes sure the device runs at the chosen rate, as otherwise the 44100 found later would
    // prove nothing.
    ASSERT_EQ(DeviceRate(), 48000.0);
    unsigned int const stamp = Live().GetChangeStamp();
    Script script({// Declined: nothing changes.
                   Press("Reset To Defaults"), AnswerAlert("Cancel"), OnDialog([&](CPanelPrefMain&) {
                       EXPECT_EQ(Live().GetGuiFramesPerSecond(), 25u);
                       EXPECT_FALSE(Live().IsModified());
                   }),
                   Press("Reset To Defaults"), AnswerAlert("Ok"),
                   [&](juce::Component& modal) {
                       // The device glue's change message arrives after the reset.
                       CPanelPrefMain* const panel = FindPanel(modal);
                       // The change message comes some time after the reset, so this step keeps
                       // returning false until the panel has noticed it. The page fields are read
                       // only then.
                       if (panel == nullptr || !panel->HasAudioChanged())
                           return false;
                       auto& record = PageOf<CPanelPrefRecord>(*panel, kPrefTabRecord);
                       EXPECT_EQ(record.GetRateField().getText(), "44100");
                       EXPECT_EQ(PageOf<CPanelPrefRender>(*panel, kPrefTabRendering).GetFramesField().getText(), "60");
                       return true;
                   },
                   Press("Ok")});
    EXPECT_TRUE(DoDialogPreferencesLow(kPrefTabGraphics, &mDevices));
    ASSERT_TRUE(script.Finished());

    QVPrefs defaults;
    defaults.SetupDefaults();
    // The device name is the one setting kept here. Rate and buffer go to 44100 and 256, and the
    // MIDI inputs and plug-in folders are emptied.
    EXPECT_EQ(Live().GetPortAudioOutDeviceName(), AKString("Card A"));
    EXPECT_EQ(Live().GetPortAudioSampleRate(), 44100.0);
    EXPECT_EQ(Live().GetPortAudioBufferSize(), 256u);
    EXPECT_EQ(Live().GetMidiInputDeviceNames(), AKString(""));
    EXPECT_EQ(Live().GetRecordSoundFolderPath(), defaults.GetRecordSoundFolderPath());
    EXPECT_EQ(Live().GetPluginSearchPaths().Count(), 0u);
    EXPECT_EQ(Live().GetGuiFramesPerSecond(), 60u);
    // The preferences alone could change without the device following, so the device itself is
    // asked as well.
    EXPECT_EQ(DeviceRate(), 44100.0);
    // None of the compared preferences changed but the channels: the
    // device glue refreshed for those; the reset itself did not.
    EXPECT_TRUE(Live().IsModified());
    EXPECT_GT(Live().GetChangeStamp(), stamp);

    // What is written at quit holds the reset values.
    juce::File const file = juce::File::createTempFile("plist");
    ASSERT_EQ(Live().SaveToXmlFile(AKFilePath(JC2AKString(file.getFullPathName())), true), 0);
    // Read into an object of its own, so the values checked come from the file and not from the
    // live preferences.
    QVPrefs read;
    ASSERT_EQ(read.LoadFromXmlFile(AKFilePath(JC2AKString(file.getFullPathName()))), 0);
    EXPECT_EQ(read.GetGuiFramesPerSecond(), 60u);
    EXPECT_EQ(read.GetPortAudioSampleRate(), 44100.0);
    EXPECT_EQ(read.GetPortAudioOutDeviceName(), AKString("Card A"));
    file.deleteFile();
}

TEST_F(DialogResetTest, CancelAfterResetReturnsToTheOpeningValuesAndReopensTheDevice)
{
    // A copy made before the dialog opens, with the settings from SetUp and not the defaults.
    QVPrefs const opening = Live();
    Script script({Press("Reset To Defaults"), AnswerAlert("Ok"),
                   [&](juce::Component& modal) {
                       CPanelPrefMain* const panel = FindPanel(modal);
                       // Holds back the Cancel until the reset has reached the device, so that
                       // there is a reopened device to bring back.
                       return panel != nullptr && panel->HasAudioChanged();
                   },
                   Press("Cancel")});
    EXPECT_FALSE(DoDialogPreferencesLow(kPrefTabGraphics, &mDevices));
    ASSERT_TRUE(script.Finished());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_TRUE(Live().GetMemberArray().AreEqualMemberValues(opening.GetMemberArray()));
    // The folder list is checked on its own: the one folder from SetUp is back after the reset had
    // emptied it.
    EXPECT_EQ(Live().GetPluginSearchPaths().Count(), 1u);
    EXPECT_EQ(DeviceRate(), 48000.0);
}

// --- OSC through real sockets, with oscdump listening ---

TEST_F(DialogPreferencesTest, ConnectReachesAListeningReceiverAndTheStatusFollows)
{
    if (!juce::File("/usr/bin/oscdump").existsAsFile())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "oscdump (liblo-tools) is not installed";
    // Takes the place of the counting transports from SetUp, so this test sends real packets and
    // its OSC counts say nothing.
    QVOscGandler::sShared.SetQVLibExtendedFunctions(new QVOscUdpSender(), new QVOscUdpReceiver());
    // A port from 47000 to 48999, picked at random so that runs close together seldom meet on the
    // same one.
    int const dumpPort = 47000 + juce::Random::getSystemRandom().nextInt(2000);
    juce::ChildProcess dump;
    // With -L oscdump writes line by line, so a received message is in the pipe even though the
    // process is killed later.
    ASSERT_TRUE(dump.start(juce::StringArray{"/usr/bin/oscdump", "-L", juce::String(dumpPort)}));
    // Gives oscdump time to open its port. UDP reports no loss, so a packet sent too early would
    // just be missing.
    juce::Thread::sleep(300);

    std::vector<juce::String> statuses;
    Script script({OnDialog([&](CPanelPrefMain& panel) {
                       auto& osc = PageOf<CPanelPrefOsc>(panel, kPrefTabOsc);
                       Type(osc, osc.GetHostField(), "127.0.0.1");
                       Type(osc, osc.GetSendPortField(), juce::String(dumpPort));
                       // Set without notification, so the switch does nothing by itself and the
                       // connection comes from the button's handler below.
                       osc.GetSendSwitch().setToggleState(true, juce::dontSendNotification);
                       osc.buttonClicked(&osc.GetConnectButton());
                       statuses.push_back(osc.GetStatusLabel().getText());
                       // An OSC message without arguments. The address has 12 characters and is
                       // padded with four zeros to 16; the type tag string "," takes another four,
                       // which makes 20. The length is given by hand because the literal adds one
                       // more zero at its end.
                       char const packet[] = "/orvel/probe\0\0\0\0,\0\0\0";
                       QVOscGandler::sShared.GetSender()->SendPacket(packet, 20);
                       // Sending off: disconnected, receiving as its switch says.
                       osc.GetSendSwitch().setToggleState(false, juce::dontSendNotification);
                       osc.buttonClicked(&osc.GetConnectButton());
                       statuses.push_back(osc.GetStatusLabel().getText());
                       // The next port up, since oscdump still holds dumpPort.
                       Type(osc, osc.GetReceivePortField(), juce::String(dumpPort + 1));
                       // Here the switch does notify, so receiving starts without the Connect
                       // button. The second click stops it before "Ok".
                       Click(osc.GetReceiveSwitch());
                       statuses.push_back(osc.GetStatusLabel().getText());
                       Click(osc.GetReceiveSwitch());
                   }),
                   Press("Ok")});
    EXPECT_TRUE(DoDialogPreferencesLow(kPrefTabOsc));
    juce::Thread::sleep(200);
    // oscdump listens until it is stopped, and reading all its output waits for its end, so the
    // kill has to come first. The pause before it leaves time for the message to be written.
    dump.kill();
    juce::String const dumped = dump.readAllProcessOutput();
    EXPECT_TRUE(dumped.contains("/orvel/probe")) << dumped;
    EXPECT_EQ(statuses,
              (std::vector<juce::String>{"Status: Send Only", "Status: Not Connected", "Status: Receive Only"}));
    EXPECT_EQ(Live().GetOscSendToHostPort(), static_cast<unsigned int>(dumpPort));
}

}  // namespace
