// The application object started as the program starts it (on an X server
// of its own, so that the windows of tests running beside it never take the
// focus; with the user folders in a temporary HOME and the console
// preference on),
// its timer driven tick by tick: documents named on the command line open at
// the fourth tick; menu refresh requests become one status change per check;
// the menus show the commands with the targets' states and reach the
// generated items; the console shows the log; keys work without a document
// window; quitting is refused under a modal dialog, and running bounces are
// asked about before any document closes, then cancelled by the quit.

#include "tests/support/EnvironmentSkip.h"
#include "app/commands/CAppCommandTarget.h"
#include "app/devices/CAudioDeviceMgr.h"
#include "app/dialogs/CPanelPluginPresets.h"
#include "app/dialogs/JCAlertWindow.h"
#include "app/documents/CDocViewBridge.h"
#include "app/documents/CDocViewFactory.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/menus/CCommonMenuBar.h"
#include "app/menus/CMenuBarHelpers.h"
#include "app/plugins/CPluginWindowLinks.h"
#include "app/plugins/CPluginWindowMgr.h"
#include "app/shell/CAppMainWindow.h"
#include "app/shell/CAppSplashScreen.h"
#include "app/shell/CApplication.h"
#include "app/shell/CWidgetServices.h"
#include "app/shell/JCAppUserSettings.h"
#include "app/windows/CPanelBouncers.h"
#include "app/windows/CPanelProviders.h"
#include "app/windows/CUtilWindow.h"
#include "app/windows/CUtilWindowConsole.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/bounce/QVBounceParam.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/environment/QVStandardFolders.h"
#include "foundation/system/AKLog.h"
#include "widgets/services/LWidgetServices.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCTableCells.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/engine/bounce/BounceFixtures.h"
#include "tests/support/ShippedResources.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One application is started once for the whole program, by an environment that prepares the X
// server, home folder, preferences and two saved documents, and records which documents are open
// after each start-up tick. The tests then share that object: they call its commands, read its
// menus and windows, and step its stopped timer with Tick(), while Pump() lets queued toolkit
// messages arrive. Modal dialogs are answered by a driver installed before the call that opens
// them. Because the application, document manager and preferences are shared, each test has to put
// back what it changed.
void WriteText(fs::path const& path, std::string const& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Tries the IDs 1 to 999 in ascending order. Tests compare the result with an ordered list, so it
// also tells in which order documents were opened.
std::vector<std::string> OpenDocumentPaths()
{
    std::vector<std::string> paths;
    for (unsigned int id = 1; id < 1000; ++id) {
        if (QVDocument* document = QVDocumentMgr::sShared.GetDocumentByID(id))
            paths.push_back(document->GetDocumentFilePath().String().StdString());
    }
    return paths;
}

// Returns the open document with the lowest ID among those of that name, or null when there is
// none.
QVDocument* FindDocument(std::string const& name)
{
    for (unsigned int id = 1; id < 1000; ++id) {
        QVDocument* document = QVDocumentMgr::sShared.GetDocumentByID(id);
        if (document != nullptr && document->GetDocumentName().StdString() == name)
            return document;
    }
    return nullptr;
}

// The program's start in a temporary HOME, once for the whole test program.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Leaving here keeps sApp null. The fixture takes that as the signal to skip, and TearDown
        // then passes over the shut-down.
        if (!mServer.Start())
            return;
        // This has to come before the toolkit is created below, because the toolkit connects to
        // the display that DISPLAY names at that time.
        setenv("DISPLAY", mServer.Display().c_str(), 1);
        fs::path const root = mFolder.Path();
        setenv("HOME", (root / "home").c_str(), 1);
        // These would take precedence over HOME and lead the program to the real folders of
        // whoever runs the tests.
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        // Writing this file also creates the Resources folder that the copies below go into. The
        // copy loop takes plain files only and skips subfolders, so this one-line script stays the
        // only entry of the archive.
        WriteText(root / "Resources/Archives/My Customised Multi-Player.js", "_QS_log('example');\n");
        // The program's own images and styles: without them it would say so
        // in an alert over the tests' windows. No splash: its going would
        // bring the program to the front in the middle of a test.
        for (fs::directory_entry const& entry : fs::directory_iterator(ShippedResourcesFolder()))
            if (entry.is_regular_file() && entry.path().filename() != kCAppSplashImageFileName)
                fs::copy_file(entry.path(), root / "Resources" / entry.path().filename());
        setenv("ORVEL_RESOURCES_DIR", (root / "Resources").c_str(), 1);
        JCWindowTestEnvironment::IgnoreXErrors();
        mToolkit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        // The engine is started first, with the folders of the program as
        // it runs from its bundle; the application's own start then finds
        // it started.
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        // Off for the tests in general; the two bounce tests switch it on while they need a worker
        // and off again at the end.
        gQVLib.realTime = false;
        QVStandardFolderBases bases;
        bases.applicationDir = AKFilePath((root.string() + "/").c_str());
        bases.bundled = true;
        bases.temporaryDir = bases.applicationDir;
        // The paths are set after the engine's start and before the first file is written to the
        // user folder, so that sUser below is the folder the program will really use.
        ASSERT_EQ(QVStandardFolders::InitStandardPathsFrom(bases), 0);
        sUser = root / "home/.local/share/Orvel-Player";
        // Written before the application starts, which is when the console preference has to be
        // found. It also means that the user folder is not new when the application looks at it.
        WriteText(sUser / "Settings/Orvel-Player-Prefs.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict><key>_Version</key>"
                  "<integer>4</integer><key>General</key><dict><key>AppUseConsole</key><true /></dict></dict>"
                  "</plist>\n");
        // Scripts of a program outside a bundle start with this prelude.
        WriteText(sUser / "ScriptsInMenu/Quorvex.js", "// prelude\n");

        sDocumentPath = (root / "Opened.qvd").string();
        sRelativePath = (root / "Relative.qvd").string();
        // Both documents bear the name "Opened" and differ only in their paths, so the start-up
        // test compares paths and not names.
        for (std::string const& path : {sDocumentPath, sRelativePath}) {
            QVGandlerParam make;
            make.WithOptionAsAKString("Name", AKString("Opened"));
            ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
            QVGandlerParam save;
            save.WithOptionAsAKFilePath("DocPath", AKFilePath(path.c_str()));
            ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(save, false), 0);
            QVGandlerParam close;
            ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentClose(close, false), 0);
        }

        // JUCE regards a program with a non-null createInstance as a standalone application. The
        // function itself yields null, since the object is constructed by hand on the next line.
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
        sApp = new CApplication();
        // A relative path names a file of the working folder; an option is
        // no file.
        fs::path const workingFolder = fs::current_path();
        fs::current_path(root);
        // Three kinds of argument in one line: a quoted absolute path, a bare relative one and an
        // option.
        sApp->initialise("\"" + juce::String(sDocumentPath) + "\" Relative.qvd -psn_0_1234");
        // The working folder is put back before the first tick, though the files open only at the
        // fourth. The relative path therefore has to be made absolute during initialise().
        fs::current_path(workingFolder);
        // The test drives the timer itself.
        sApp->stopTimer();
        // The start happens once, so the open documents are recorded after each tick for a test to
        // examine later. Entry 0 belongs to tick 1.
        for (int tick = 1; tick <= CApplication::kStartupTicks; ++tick) {
            sApp->timerCallback();
            sStartTicks.push_back(OpenDocumentPaths());
        }
        // The tests start from the program without a document window.
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
    }

    // The order matters: shutdown() closes what uses the toolkit, the checks confirm it, the
    // application is deleted, then the toolkit goes and last the X server it was connected to.
    // Stopping the server earlier would cut the connection under a living toolkit.
    void TearDown() override
    {
        if (sApp != nullptr) {
            sApp->shutdown();
            // The shared managers' instances are destroyed after the
            // toolkit: the shut-down has stopped every one that uses it.
            EXPECT_FALSE(CAudioDeviceMgr::sShared.IsInitialized());
            EXPECT_FALSE(CAudioDeviceMgr::sShared.IsOutputCheckRunning());
            EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 0u);
            EXPECT_EQ(CPluginWindowMgr::sShared.GetCurrentPluginWindow(), nullptr);
            EXPECT_EQ(CPluginWindowMgr::sShared.GetHeldPluginWindows().Count(), 0u);
            EXPECT_TRUE(CMenuBarHelpers::sShared.GetMenuWindows().isEmpty());
            delete sApp;
            sApp = nullptr;
        }
        mToolkit.reset();
        mServer.Stop();
    }

    // Null until the start has got as far as constructing the application, and null again after
    // TearDown. The tests borrow it and must not delete it.
    static inline CApplication* sApp = nullptr;
    static inline fs::path sUser;
    static inline std::string sDocumentPath;
    static inline std::string sRelativePath;
    // The open documents after each tick of the start.
    static inline std::vector<std::vector<std::string>> sStartTicks;

private:
    XvfbServer mServer;
    SoundFixtures::TempFolder mFolder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mToolkit;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment());

// Counts the command manager's status changes.
class StatusListener : public juce::ApplicationCommandManagerListener
{
public:
    void applicationCommandInvoked(juce::ApplicationCommandTarget::InvocationInfo const&) override {}
    // JUCE reports a changed command status through this callback too, and does so asynchronously,
    // merging requests still pending. A test must therefore pump messages before it reads the
    // count.
    void applicationCommandListChanged() override { ++changes; }
    int changes = 0;
};

struct MenuItem {
    int id;
    bool enabled;
    bool ticked;
    std::string text;
};

// Flattens one level of a menu into comparable rows. A separator gets ID 0 and an entry with a
// submenu gets -1, whatever their own IDs are, so expected lists can show the layout: "Open
// Recent" followed by a separator reads -1, 0.
std::vector<MenuItem> Items(juce::PopupMenu const& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        juce::PopupMenu::Item const& item = it.getItem();
        int const id = item.isSeparator ? 0 : (item.subMenu != nullptr ? -1 : item.itemID);
        items.push_back({id, item.isEnabled, item.isTicked, item.text.toStdString()});
    }
    return items;
}

std::vector<int> Ids(juce::PopupMenu const& menu)
{
    std::vector<int> ids;
    for (MenuItem const& item : Items(menu))
        ids.push_back(item.id);
    return ids;
}

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A null application means that the environment stopped early, so there is nothing to test
        // against. SetUp runs before each test, so each one is skipped by itself.
        if (ApplicationEnvironment::sApp == nullptr)
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no X server of the test's own (Xvfb) could start";
        mApp = ApplicationEnvironment::sApp;
    }

    // Stands in for the application's timer, which was stopped after the start. Periodic work of
    // the application only happens when a test calls this.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            mApp->timerCallback();
    }
    // Lets the toolkit deliver what is pending (status changes arrive
    // asynchronously).
    static void Pump(int milliseconds = 100)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
    }

    // The index is 0 for each menu, so the title alone has to select the one that is built. The
    // menu is made anew at each call and shows the state of that moment.
    juce::PopupMenu Menu(char const* title) { return mApp->GetAppMenuBar()->getMenuForIndex(0, title); }

    CApplication* mApp = nullptr;
};

TEST_F(ApplicationTest, TheMainWindowShowsWhileNoDocumentWindowIsOpen)
{
    CAppMainWindow* main = mApp->GetMainWindow();
    ASSERT_TRUE(main->isVisible());
    // The command toggles the console, so calling it twice leaves the console as it was found and
    // still passes through both states.
    mApp->DoCmd_ApplicationShowConsole();
    mApp->DoCmd_ApplicationShowConsole();
    EXPECT_TRUE(main->isVisible()) << "the console is no document window";
    juce::DocumentWindow document("Song", juce::Colours::darkgrey, juce::DocumentWindow::allButtons, true);
    document.setVisible(true);
    CMenuBarHelpers::sShared.AddToMenuWindows(&document);
    EXPECT_FALSE(main->isVisible()) << "the document window carries its own menus";
    // Taken out of the shared list before the local window is destroyed at the end of the test.
    // The main window must come back as soon as the list holds no document window.
    CMenuBarHelpers::sShared.RemoveFromMenuWindows(&document);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(ApplicationTest, DocumentsOnTheCommandLineOpenAtTheFourthTick)
{
    std::vector<std::vector<std::string>> const& ticks = ApplicationEnvironment::sStartTicks;
    // Asserted first because the lines below index up to ticks[3], the fourth tick.
    ASSERT_EQ(ticks.size(), 4u);
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(ticks[tick].empty()) << "tick " << tick + 1;
    // The order is that of the command line, with the option left out.
    EXPECT_EQ(ticks[3],
              (std::vector<std::string>{ApplicationEnvironment::sDocumentPath, ApplicationEnvironment::sRelativePath}))
        << "the relative path opens from the working folder, and no new document is made";
    EXPECT_TRUE(mApp->IsStartupComplete());
}

TEST_F(ApplicationTest, StartUpLeavesTheMainWindowTheSettingsFileAndTheConsoleReady)
{
    CAppMainWindow* window = mApp->GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible()) << "no document window: the main window shows the menus";
    EXPECT_EQ(window->getName(), "Orvel-Player");
    auto* menuBar = dynamic_cast<juce::MenuBarComponent*>(window->getMenuBarComponent());
    ASSERT_NE(menuBar, nullptr);
    // The main window's bar and the application share one menu model, so the menus read through
    // GetAppMenuBar() in other tests are the ones shown here.
    EXPECT_EQ(menuBar->getModel(), mApp->GetAppMenuBar());
    ASSERT_NE(mApp->GetAppUserSettings(), nullptr);
    // The free function must give the same object as the application, not a second one on the same
    // file.
    EXPECT_EQ(JCGetAppUserSettings(), mApp->GetAppUserSettings());
    EXPECT_EQ(mApp->GetAppUserSettings()->getFile().getFullPathName().toStdString(),
              (ApplicationEnvironment::sUser / "Settings/Orvel-Player-Caches.xml").string());
    ASSERT_NE(mApp->GetCommandManager(), nullptr);
    EXPECT_NE(mApp->GetCommandManager()->getCommandForID(8300), nullptr) << "every command is registered";
    EXPECT_TRUE(mApp->HasConsoleWindow());
    EXPECT_TRUE(mApp->IsConsoleVisible());
    EXPECT_FALSE(fs::exists(ApplicationEnvironment::sUser / "ScriptsInMenu/My Customised Multi-Player.js"))
        << "the scripts folder was there before: no example script";
}

TEST_F(ApplicationTest, TheWidgetLayerReadsThePreferencesThroughTheApplication)
{
    LWidgetServices const& services = LWidgetServices::Get();
    ASSERT_NE(dynamic_cast<CWidgetServices const*>(&services), nullptr) << "installed at start-up";
    // The preferences are shared with the other tests, so the values found are kept in order to be
    // written back.
    unsigned int const layer = QVPrefs::sShared.GetGuiLayerConstraint();
    unsigned int const step = QVPrefs::sShared.GetGuiBackgroundGridStep();
    // The numbers 2, 1 and 25 differ from each other, so a getter that reads the wrong preference
    // shows up.
    QVPrefs::sShared.SetGuiLayerConstraint(2);
    QVPrefs::sShared.SetGuiSlateConstraint(1);
    QVPrefs::sShared.SetGuiBackgroundGridStep(25);
    QVPrefs::sShared.SetGuiShowFPSGauges(true);
    EXPECT_EQ(services.GetPrefLayerConstraint(), 2u);
    EXPECT_EQ(services.GetPrefSlateConstraint(), 1u);
    EXPECT_EQ(services.GetPrefBackgroundGridStep(), 25u);
    EXPECT_TRUE(services.GetPrefShowFPSGauges());
    QVPrefs::sShared.SetGuiLayerConstraint(layer);
    QVPrefs::sShared.SetGuiBackgroundGridStep(step);
    QVPrefs::sShared.SetGuiSlateConstraint(0);
    QVPrefs::sShared.SetGuiShowFPSGauges(false);

    // Screen positions come with y upwards from the main display's bottom;
    // Command is the toolkit's Ctrl.
    AGPoint const flipped = CWidgetServices::FlipToWidgetPoint(10.0, 24.0, 1024.0);
    // Only y is mirrored: 1024 - 24 = 1000, while x stays 10.
    EXPECT_EQ(flipped.x, 10.0);
    EXPECT_EQ(flipped.y, 1000.0);
    // The arguments are Shift, Alt and Command in that order. True, false, true gives Shift with
    // Command, and the second call gives Alt alone.
    EXPECT_EQ(CWidgetServices::ModifierBits(true, false, true), kLModifierShift | kLModifierCommand);
    EXPECT_EQ(CWidgetServices::ModifierBits(false, true, false), kLModifierAlt);
    EXPECT_EQ(services.GetCurrentModifiers(), 0u) << "no key is held";
}

TEST_F(ApplicationTest, TheAboutBoxNamesTheLibrariesAndTheRecognisedExtensions)
{
    juce::String const text = mApp->BuildAboutText();
    EXPECT_TRUE(text.startsWith("Based on Quorvex 1.7.0\n64 bits Application / 64 bits Audio Treatments\n")) << text;
    // Holds where the previous library was found. Each one must be found further on, which checks
    // the order as well as the presence. A missing name gives -1, which is not greater than the
    // starting value either.
    int last = -1;
    for (char const* library :
         {"Juce 7.0.5", "OpenGL", "SndFile", "LibFlac", "StbOgg", "Lame", "Mad", "OscPack", "LibOsc", "TinyXml"}) {
        int const at = text.indexOf("\n  " + juce::String(library) + "\t\t");
        EXPECT_GT(at, last) << library << " in its place";
        last = at;
    }
    AKStringArray const& extensions = QVSoundFileReader::GetRecognizedFileExtensions();
    ASSERT_GT(extensions.Count(), 0u);
    // Rebuilds the closing line from the reader's own list, so the test follows when a format is
    // added. With just wav and aif it would read "2 Recognized Sound File's Extensions / wav / aif
    // /".
    juce::String list = "\n" + juce::String(extensions.Count()) + " Recognized Sound File's Extensions /";
    for (AKString const& extension : extensions)
        list << " " << extension.c_str() << " /";
    EXPECT_TRUE(text.endsWith(list + "\n")) << text;
}

TEST_F(ApplicationTest, RefreshRequestsBecomeOneStatusChangePerCheck)
{
    // Focus changes of the windows shown at start also change the status:
    // they are over before counting starts.
    Pump(500);
    StatusListener listener;
    mApp->GetCommandManager()->addListener(&listener);
    // Find the phase: the first tick that turns a request into a change.
    mApp->UpdateMenuBarCommands();
    // The application checks for requests on every fourth tick, but earlier tests leave that count
    // anywhere. Ticking until the first change arrives finds the phase, and at most four ticks may
    // be needed. The limit of 8 keeps a check that never comes from looping forever.
    int ticksToCheck = 0;
    for (; ticksToCheck < 8 && listener.changes == 0; ++ticksToCheck) {
        Tick();
        Pump();
    }
    ASSERT_EQ(listener.changes, 1);
    ASSERT_LE(ticksToCheck, 4);

    // Many requests right after a check: one change, four ticks later.
    listener.changes = 0;
    // The previous loop ended right on a check, so the next one is exactly four ticks away. The 25
    // requests must stay quiet for three ticks and then give a single change.
    for (int i = 0; i < 25; ++i)
        mApp->UpdateMenuBarCommands();
    for (int tick = 1; tick <= 3; ++tick) {
        Tick();
        Pump();
        EXPECT_EQ(listener.changes, 0) << "tick " << tick;
    }
    Tick();
    Pump();
    EXPECT_EQ(listener.changes, 1);
    // Without requests nothing changes.
    for (int tick = 0; tick < 8; ++tick) {
        // Eight ticks cover two whole check periods, so a request that was not cleared by the
        // check would show here.
        Tick();
        Pump();
    }
    EXPECT_EQ(listener.changes, 1);
    // The listener is a local object and has to be removed before it goes out of scope, or the
    // command manager would call a destroyed one.
    mApp->GetCommandManager()->removeListener(&listener);
}

TEST_F(ApplicationTest, MenusShowTheCommandsWithTheMainWindowsStates)
{
    std::vector<MenuItem> const file = Items(Menu("File"));
    // The menu's layout in the notation of Items(): 0 for a separator, -1 for the submenu. The
    // texts below are picked by position, so index 2 is "Open Recent", index 5 is command 8225 and
    // the last is 8218.
    std::vector<int> const fileIds = {8219, 8220, -1, 0, 8224, 8225, 8226, 0, 8205, 8206, 0, 8198, 8199, 8200, 0, 8218};
    std::vector<int> ids;
    for (MenuItem const& item : file)
        ids.push_back(item.id);
    // An assertion, not an expectation, since the indexing that follows needs this length.
    ASSERT_EQ(ids, fileIds);
    EXPECT_EQ(file[0].text, "New Document");
    EXPECT_TRUE(file[0].enabled);

    EXPECT_EQ(file[2].text, "Open Recent");
    EXPECT_FALSE(file[5].enabled) << "no document window: Save has no target";
    EXPECT_EQ(file.back().text, "Quit");
    // Quit keeps its key although the toolkit's own quit command has the
    // same one.
    juce::KeyPressMappingSet* keys = mApp->GetCommandManager()->getKeyMappings();
    juce::KeyPress const ctrlQ('q', juce::ModifierKeys::commandModifier, 0);
    // Checked in both directions: the key leads to 8218, and 8218 lists the key.
    EXPECT_EQ(keys->findCommandForKeyPress(ctrlQ), 8218);
    EXPECT_TRUE(keys->getKeyPressesAssignedToCommand(8218).contains(ctrlQ));
    EXPECT_TRUE(keys->getKeyPressesAssignedToCommand(8219).contains(
        juce::KeyPress('n', juce::ModifierKeys::commandModifier, 0)));

    EXPECT_EQ(Ids(Menu("Edit")), (std::vector<int>{8232, 8233, 0, 8234, 8235, 0, 8236, 8237, 8238, 8240, 8241}));
    // Separators have ID 0 and are passed over; the real commands must be disabled.
    for (MenuItem const& item : Items(Menu("Edit")))
        EXPECT_TRUE(item.id == 0 || !item.enabled) << item.text << ": no target without a document window";
    EXPECT_EQ(Ids(Menu("View")),
              (std::vector<int>{8243, 8244, 8245, 8246, 0, 8247, 8248, 8249, 0, 8250, 0, 8251, 8252, 8254}));
    EXPECT_EQ(Ids(Menu("Tools")), (std::vector<int>{8257, 8260, 8261, 8262, 8263, 8265, 0, 8267, 8268, 8269, 8270, 8271,
                                                    8273, 0, 8228, 8229, 8230}));
    EXPECT_EQ(Ids(Menu("Tracks")), (std::vector<int>{8277, 8278, 8279, 0, 8288, 8289, 8291, 8294, 8298}));
    EXPECT_EQ(Ids(Menu("Help")), (std::vector<int>{8201, 8202, 8203, 8204}));
    for (MenuItem const& item : Items(Menu("Help")))
        EXPECT_TRUE(item.enabled) << item.text;
    // Scripts of the scripts folder (the prelude is one), after the two
    // commands.

    std::vector<int> const scripts = Ids(Menu("Scripts"));
    // The two fixed commands come first, then a separator and the generated entry for the prelude
    // script, with ID 12310. Another test that leaves a script in the folder would break this
    // list.
    EXPECT_EQ(scripts, (std::vector<int>{8196, 8197, 0, 12310}));
    std::vector<MenuItem> const window = Items(Menu("Window"));
    // The last entry is read below, so the list must not be empty. Nine is the length with one
    // window listed.
    ASSERT_GE(window.size(), 9u);
    // The entry after the last separator is generated from the open utility windows, here only the
    // console with ID 12299. It goes away when the console is hidden.
    EXPECT_EQ(Ids(Menu("Window")), (std::vector<int>{8208, 8209, 8210, 8211, 8212, 0, 8214, 8215, 0, 12299}));
    EXPECT_EQ(window.back().text, "Orvel-Player Console");
}

TEST_F(ApplicationTest, TheGeneratedItemsReachTheirCommands)
{
    CCommonMenuBar* menuBar = mApp->GetAppMenuBar();
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
    // Makes the list of recent files hold exactly one path, so that 12288 is its only valid entry
    // and 12289 lies just past the end.
    CMenuBarHelpers::sShared.SetMenuRecentFilesFromString(ApplicationEnvironment::sDocumentPath);
    menuBar->menuItemSelected(12288, 0);
    EXPECT_EQ(OpenDocumentPaths(), std::vector<std::string>{ApplicationEnvironment::sDocumentPath});
    // Command 8222 empties the recent list but leaves the opened document alone, which is why one
    // document is still counted below.
    menuBar->menuItemSelected(8222, 0);
    EXPECT_EQ(CMenuBarHelpers::sShared.CountMenuRecentFiles(), 0);
    menuBar->menuItemSelected(12289, 0);
    EXPECT_EQ(OpenDocumentPaths().size(), 1u) << "an entry outside the list does nothing";

    // A script of the Scripts menu runs; it is not remembered for Relaunch.
    WriteText(ApplicationEnvironment::sUser / "ScriptsInMenu/Build.js", "_QS_newDocument('Built');\n");
    // The menu is built after the file was written, so the new script is already in it.
    std::vector<MenuItem> const scripts = Items(Menu("Scripts"));
    int buildID = 0;
    // Finds the generated ID by the entry's text, the file name without its extension. The ID
    // depends on which scripts are in the folder, so it is not written down here. It stays 0 when
    // there is no such entry.
    for (MenuItem const& item : scripts)
        buildID = item.text == "Build" ? item.id : buildID;
    ASSERT_NE(buildID, 0);
    menuBar->menuItemSelected(buildID, 0);
    EXPECT_NE(FindDocument("Built"), nullptr);
    CAppCommandTarget target;
    // The relaunch command must still be disabled after a script was run from the menu.
    juce::ApplicationCommandInfo relaunch(8197);
    target.getCommandInfo(8197, relaunch);
    EXPECT_NE(relaunch.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    // The file goes away again so that the test of the Scripts menu finds only the prelude, in
    // whatever order the tests run.
    fs::remove(ApplicationEnvironment::sUser / "ScriptsInMenu/Build.js");
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

TEST_F(ApplicationTest, TheOpenDialogOpensTheChosenDocumentsInOrderAndBringsAnOpenOneForward)
{
    // The driver below works on JUCE components, and it could neither find nor click the controls
    // of a chooser from the desktop system.
    JCDialogSetUseSystemChoosers(false);
    fs::path const folder = ApplicationEnvironment::sUser.parent_path() / "Chosen";
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (char const* name : {"Alpha", "Beta", "Gamma"}) {
        paths.push_back((folder / (std::string(name) + ".qvd")).string());
        QVGandlerParam make;
        make.WithOptionAsAKString("Name", AKString(name));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
        QVGandlerParam save;
        save.WithOptionAsAKFilePath("DocPath", AKFilePath(paths.back().c_str()));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(save, false), 0);
        // Beta alone stays open. It therefore has the lowest ID of the three later on and is the
        // one the dialog must not open a second time.
        if (std::string(name) != "Beta") {
            QVGandlerParam close;
            ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentClose(close, false), 0);
        }
    }
    ASSERT_EQ(OpenDocumentPaths(), std::vector<std::string>{paths[1]});

    // The three files chosen in the browser's list, then "Open".
    JCModalDriver const driver([&](juce::Component& modal) {
        // The driver may look at the dialog before it is ready, so returning false asks for
        // another try. It acts only once the browser and the button exist, the folder is set and
        // its three files are listed.
        auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
        juce::Button* open = JCFindButton(modal, "Open");
        if (browser == nullptr || open == nullptr || !browser->SetRoot(AKFilePath(folder.string() + "/")) ||
            browser->GetNumRows() < 3)
            return false;
        // Selects the rows 0 to 2. The count is checked before "Open" is clicked, so a half-made
        // selection does not close the dialog.
        browser->SelectRows(0, 2);
        if (browser->GetChosen().Count() != 3)
            return false;
        open->triggerClick();
        return true;
    });
    // Runs the dialog until the driver has closed it, so the driver has to be in place before this
    // call.
    mApp->DoCmd_DocumentOpenDialog();
    EXPECT_TRUE(driver.HasActed());
    // Beta, open before, comes first by its ID and appears once. Alpha and Gamma follow in the
    // order in which they were chosen.
    EXPECT_EQ(OpenDocumentPaths(), (std::vector<std::string>{paths[1], paths[0], paths[2]}))
        << "the open one stays alone; the others open in the chosen order";
    QVDocument* active = QVDocumentMgr::sShared.GetActiveDocument();
    ASSERT_NE(active, nullptr);
    // Gamma was opened last and so ends up active, even though Beta was brought forward on the
    // way.
    EXPECT_EQ(active->GetDocumentName().StdString(), "Gamma");
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

TEST_F(ApplicationTest, TheConsoleShowsTheLogAndItsCommandIsTickedWhileItShows)
{
    CAppMainWindow* window = mApp->GetMainWindow();
    CUtilWindowConsole* console = mApp->GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    // Gives two flags for a command, enabled first and ticked second, asked afresh from the main
    // window at each call.
    auto state = [&](int id) {
        juce::ApplicationCommandInfo info(id);
        window->getCommandInfo(id, info);
        return std::make_pair((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0,
                              (info.flags & juce::ApplicationCommandInfo::isTicked) != 0);
    };
    EXPECT_EQ(state(8214), std::make_pair(true, true));
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(8214)));
    EXPECT_FALSE(mApp->IsConsoleVisible());
    EXPECT_EQ(state(8214), std::make_pair(true, false)) << "the hidden console can be shown again from the menu";
    // The same list as for a visible console, but without its last separator and the entry 12299.
    EXPECT_EQ(Ids(Menu("Window")), (std::vector<int>{8208, 8209, 8210, 8211, 8212, 0, 8214, 8215}))
        << "a hidden console leaves the window list";
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(8214)));
    EXPECT_TRUE(mApp->IsConsoleVisible());

    // Command 8215 empties the console, so the exact comparisons below start from nothing.
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(8215)));
    EXPECT_TRUE(console->GetText().isEmpty());
    std::thread worker([] { AKLog("# from a worker\n"); });
    // After the join the worker's line has certainly been handed over, so an empty console means
    // that it is waiting and not that it is late.
    worker.join();
    EXPECT_TRUE(console->GetText().isEmpty()) << "a worker's line waits for the next idle pass";
    AKLog("# from the main thread\n");
    // Logging from the main thread brings out the waiting line first and then its own, which keeps
    // the order in which they were written.
    EXPECT_EQ(console->GetText(), "# from a worker\n# from the main thread\n") << "older lines stay in front";
    Tick();
    // The idle pass must not add the worker's line a second time, since it was already shown.
    EXPECT_EQ(console->GetText(), "# from a worker\n# from the main thread\n");
}

TEST_F(ApplicationTest, CtrlWAndEscapeHideTheConsoleThoughCtrlWAlsoClosesDocuments)
{
    CUtilWindowConsole* console = mApp->GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    QVGandlerParam make;
    // An open document is needed for the test to mean something: Ctrl+W would close it if the key
    // got past the console.
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
    unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();
    juce::KeyPress const keys[] = {juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0),
                                   juce::KeyPress(juce::KeyPress::escapeKey)};
    for (juce::KeyPress const& key : keys) {
        // Each key hides the console, so it has to be shown again before the next one is tried.
        console->Show(true);
        // The focus goes to the content, so the key is pressed from where a person would be
        // typing.
        console->getContentComponent()->grabKeyboardFocus();
        JCPressKey(*console, key);
        EXPECT_FALSE(mApp->IsConsoleVisible()) << key.getTextDescription();
        EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 1u) << "hidden, not deleted";
        EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents) << "the document stays open";
    }
    // Other tests expect a visible console, so it is shown again before leaving.
    console->Show(true);
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

// Text of that many characters in lines of 100 (the last one may be
// shorter), each made of the letter.
std::string Lines(int count, char letter)
{
    // The line break replaces each hundredth character, at index 99, 199 and so on, so the text
    // has exactly the length asked for.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i % 100 == 99) ? '\n' : letter;
    return text;
}

TEST_F(ApplicationTest, TheConsoleDropsItsOldestTextBeforeItsLimit)
{
    CUtilWindowConsole* console = mApp->GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    struct Case {
        int held;
        int added;
        int kept;  // of the old text
    };
    // With 49990 held and 20 added the sum is 50010, and the oldest 25000 characters go, leaving
    // 24990. With 30000 and 30000 none of the old text stays. With 49900 and 99 the sum is 49999,
    // and nothing is dropped.
    Case const cases[] = {{49990, 20, 24990}, {30000, 30000, 0}, {49900, 99, 49900}};
    for (Case const& c : cases) {
        console->Clear();
        console->LogMessage(Lines(c.held, 'o').c_str());
        console->LogMessage(Lines(c.added, 'n').c_str());
        juce::String const text = console->GetText();
        EXPECT_EQ(text.length(), c.kept + c.added) << c.held << " + " << c.added;
        // The new text must be complete at the end, so what was dropped came from the front. The
        // letters o and n tell old text from new.
        EXPECT_TRUE(text.endsWith(Lines(c.added, 'n'))) << c.held << " + " << c.added;
    }
    console->Clear();
}

TEST_F(ApplicationTest, TheExampleScriptMakesItsMultiPlayer)
{
    // Taken from the shipped resources, because the archive in the temporary folder holds only a
    // one-line script of the same name.
    fs::path const source = fs::path(ShippedResourcesFolder()) / "Archives" / "My Customised Multi-Player.js";
    ASSERT_TRUE(fs::is_regular_file(source)) << source;
    // Emptied first, so that the line looked for below can only come from this run.
    mApp->GetConsoleWindow()->Clear();
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("ScriptPath", AKFilePath(source.c_str()));
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLaunchScript(param), 0);
    EXPECT_NE(FindDocument("My Customised Multi-Player"), nullptr);
    EXPECT_TRUE(mApp->GetConsoleWindow()->GetText().contains("# Made \"Customised Multi-Player\" with 8 subs."))
        << mApp->GetConsoleWindow()->GetText();
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

TEST_F(ApplicationTest, ApplicationKeysWorkWithoutADocumentWindow)
{
    CAppMainWindow* window = mApp->GetMainWindow();
    window->toFront(true);
    // The key press is delivered through the focused component, so the main window needs the focus
    // before Ctrl+N is sent.
    window->grabKeyboardFocus();
    unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();
    JCPressKey(*window, juce::KeyPress('n', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents + 1) << "Ctrl+N made a document";
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

// Document views that record the panels they are asked to reveal.
class RevealRecordingFactory : public CDocViewFactory
{
public:
    // The window needs a component and the shell needs a bridge, so one object is both. It notes
    // IDs in a list that belongs to the factory, not to itself.
    class View : public juce::Component, public CDocViewBridge
    {
    public:
        explicit View(std::vector<AKNodeID>* revealed) : mRevealed(revealed) {}
        bool RevealPanelInRenderer(AKNodeID id) override
        {
            mRevealed->push_back(id);
            return true;
        }

    private:
        std::vector<AKNodeID>* mRevealed;
    };

    // The window that asks for a view becomes its owner. The view holds a pointer into this
    // factory, so the factory has to outlive the windows made while it was installed.
    juce::Component* CreateDocumentView(CDocument*, CDocWindow*) override { return new View(&revealed); }
    juce::Component* CreateInspectorView(CDocument*, CDocWindow*) override { return new juce::Component(); }
    juce::Component* CreateInspectorMidiView(CDocument*, CDocWindow*) override { return new juce::Component(); }

    std::vector<AKNodeID> revealed;
};

// A plug-in window's reveal button and presets item reach the shell: the
// document's view is asked to reveal the panel of the plug-in's player, and
// the plug-in presets dialog opens.
TEST_F(ApplicationTest, APluginWindowRevealsItsPlayerAndOpensThePresetsDialogThroughTheShell)
{
    RevealRecordingFactory factory;
    CDocViewFactory::Install(&factory);
    QVGandlerParam make;
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
    // The view was made while the document was opened, so the factory can be withdrawn now.
    // Windows of other tests must not reach this local object.
    CDocViewFactory::Install(nullptr);
    QVDocument* const document = QVDocumentMgr::sShared.GetActiveDocument();
    ASSERT_NE(document, nullptr);
    constexpr AKNodeID kPlayer = 42;
    // The call goes from the document to its window's view, whose answer true comes back here. The
    // recorded ID 42 shows that it was passed on unchanged.
    EXPECT_TRUE(RevealPanelInRenderer(document, kPlayer));
    EXPECT_EQ(factory.revealed, std::vector<AKNodeID>{kPlayer});

    bool presetsShown = false;
    JCModalDriver const driver([&](juce::Component& modal) {
        // Another modal window gives false and is left alone. Only a dialog whose content is the
        // presets panel counts.
        auto* const dialog = dynamic_cast<juce::DialogWindow*>(&modal);
        if (dialog == nullptr || dynamic_cast<CPanelPluginPresets*>(dialog->getContentComponent()) == nullptr)
            return false;
        presetsShown = true;
        // The command below waits for the dialog to end, so it must be closed from here or the
        // test would stay in it until the driver gives up.
        modal.exitModalState(0);
        return true;
    });
    DoCmd_ApplicationShowPluginPresets();
    EXPECT_TRUE(presetsShown);
    EXPECT_FALSE(driver.TimedOut());
    // The views go with their windows, before the factory that made them.
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

TEST_F(ApplicationTest, QuittingIsRefusedWhileAModalComponentShows)
{
    QVGandlerParam make;
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
    unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();
    juce::Component modal;
    modal.setSize(100, 100);
    modal.addToDesktop(0);
    modal.setVisible(true);
    // Enters the modal state without taking the focus and returns at once, so the test itself can
    // go on and try to quit.
    modal.enterModalState(false);
    bool cancelled = false;
    mApp->AttemptQuit(kCAppFlagInteractive, &cancelled);
    EXPECT_TRUE(cancelled);
    // Reset so that the second attempt has to set it again and cannot pass on the first one's
    // answer.
    cancelled = false;
    mApp->AttemptQuit(0, &cancelled);
    EXPECT_TRUE(cancelled) << "a quit from a script waits for the dialog too";
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents);
    // The modal state ends before the documents are closed and before the local component is
    // destroyed.
    modal.exitModalState(0);
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

TEST_F(ApplicationTest, AQuitAsksAboutUnsavedChangesAndCancellingKeepsEveryDocument)
{
    // The modified document opened last, then first: closing goes from the
    // last document, and a newer unmodified one must not be gone when the
    // question about an older one is cancelled.
    for (bool const editedLast : {true, false}) {
        // Names the round in the failure messages, since both rounds run the same lines.
        SCOPED_TRACE(editedLast ? "edited last" : "edited first");
        QVGandlerParam make;
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
        QVDocument* const first = QVDocumentMgr::sShared.GetActiveDocument();
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
        QVDocument* const second = QVDocumentMgr::sShared.GetActiveDocument();
        ASSERT_NE(first, second);
        QVDocument* const edited = editedLast ? second : first;
        // Only one of the two documents is modified, so exactly one question is expected, and its
        // text shows which document it is about.
        edited->SetModified(kQVDocumentModifiedStrong);
        // IDs and not pointers are kept, because a closed document could not be looked at through
        // its pointer.
        std::vector<QVDocumentID> const ids = {first->GetDocumentID(), second->GetDocumentID()};
        unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();

        juce::String question;
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* alert = dynamic_cast<JCAlertWindow*>(&modal);
            juce::Button* cancel = JCFindButton(modal, "Cancel");
            // Both the alert type and its Cancel button must be there before the driver acts;
            // otherwise it waits for the next try.
            if (alert == nullptr || cancel == nullptr)
                return false;
            question = alert->getMessageText();
            cancel->triggerClick();
            return true;
        });
        bool cancelled = false;
        mApp->AttemptQuit(kCAppFlagInteractive, &cancelled);
        EXPECT_TRUE(driver.HasActed());
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(question, "Do you want to save the changes to \"" + juce::String(edited->GetDocumentName().c_str()) +
                                "\" before closing ?");
        EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents) << "the quit stopped before any document closed";
        // The count alone could hide a closed document replaced by a new one, so both are looked
        // up by ID.
        for (QVDocumentID const id : ids)
            EXPECT_NE(QVDocumentMgr::sShared.GetDocumentByID(id), nullptr) << "document " << id << " was closed";
        // Passes 0 and not the interactive flag, so that the modified document can go without
        // another question.
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
    }
}

TEST_F(ApplicationTest, RunningBouncesAreAskedAboutBeforeAnyDocumentClosesAndCancelledByTheQuit)
{
    QVGandlerParam make;
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
    unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 44100;
    BounceFixtures::Scene scene(folder, {recipe}, true);
    QVBounceParam bounce;
    bounce.soundFormat = QVAudioFormatFromAKString(AKString("wav"));
    bounce.pcmInfo = QVAudioPCMInfoFromAKString(AKString("16"));
    bounce.channelCount = 2;
    bounce.sampleRate = 44100.0;
    // An hour of sound keeps the job running while the question is asked and answered. A short
    // bounce could end first, and then there would be nothing to ask about.
    bounce.duration = 3600.0;
    // Bounces run on their worker only in a real-time engine.
    gQVLib.realTime = true;
    ASSERT_EQ(
        QVBounceMgr::sShared.LaunchBounce(0, scene.Store(), SoundFixtures::EnginePath(folder.File("long.wav")), bounce),
        0);
    // Checked before the quit is tried, since the question only comes while a bounce is in
    // progress.
    ASSERT_TRUE(QVBounceMgr::sShared.IsWorkerRunning());

    // A person quitting (the system or the menu) is asked; a script's or a
    // remote control's quit is never asked (it ends the program, see the
    // end-to-end tests), and cancels the bounces as below.
    {
        unsigned int const flags = kCAppFlagInteractive;
        juce::String question;
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* alert = dynamic_cast<JCAlertWindow*>(&modal);
            juce::Button* stay = JCFindButton(modal, "Don't Quit");
            // Both answers must be offered before the driver accepts the alert as the right one.
            if (alert == nullptr || stay == nullptr || JCFindButton(modal, "Quit") == nullptr)
                return false;
            question = alert->getMessageText();
            // The picture is taken before the click, while the alert is still on the screen.
            JCSaveSnapshot(modal, "bounces-quit-question");
            stay->triggerClick();
            return true;
        });
        bool cancelled = false;
        mApp->AttemptQuit(flags, &cancelled);
        EXPECT_TRUE(driver.HasActed()) << flags;
        EXPECT_TRUE(cancelled) << flags;
        EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents) << "\"Don't Quit\" keeps every document open";
        EXPECT_TRUE(question.startsWith("Are you sure you want to quit ? Some bounce(s) are currently in progress."))
            << question;
        CPanelBouncers* const panel = CGetPanelBouncers();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isShowing()) << "the bounces window stays open in front";
    }

    // The quit that goes on cancels the job: its partial file goes, and the
    // cancellation is logged.
    mApp->GetConsoleWindow()->Clear();
    CApplication::CancelBouncesForQuit();
    // Gives the worker up to 100 turns of 50 ms, about five seconds, to stop and have its line
    // shown. Pumping is needed because a worker's line reaches the console only through the main
    // thread.
    for (int wait = 0; wait < 100 && !mApp->GetConsoleWindow()->GetText().contains("Canceled"); ++wait)
        Pump(50);
    EXPECT_TRUE(mApp->GetConsoleWindow()->GetText().contains("Canceled"))
        << "the cancellation is not logged: " << mApp->GetConsoleWindow()->GetText();
    EXPECT_FALSE(QVBounceMgr::sShared.IsWorkerRunning());
    EXPECT_FALSE(fs::exists(folder.File("long.wav"))) << "the partial file is left";
    // Looks at each remaining name as well, so a partial file kept under a longer name containing
    // "long" would be found too.
    for (fs::directory_entry const& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename().string().find("long"), std::string::npos) << entry.path();
    // The bounce manager is emptied before the engine leaves real-time mode, so the next test
    // starts without jobs.
    QVBounceMgr::sShared.Terminate();
    gQVLib.realTime = false;
    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
}

TEST_F(ApplicationTest, TheSoundsAndBouncesWindowsOpenFromTheirCommandsAndFollowARealBounce)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    // Half a second of sound at 44100 frames per second, short enough to be bounced to its end in
    // the test.
    recipe.frames = 22050;
    BounceFixtures::Scene scene(folder, {recipe}, true);

    // "Loaded Sounds..." from the application's commands.
    ASSERT_TRUE(mApp->GetCommandManager()->invokeDirectly(8208, false));
    CPanelProviders* const sounds = CGetPanelProviders();
    ASSERT_NE(sounds, nullptr);
    EXPECT_TRUE(sounds->isShowing());
    // The row is searched by name, because the table may list other sounds as well. It stays -1
    // when "sound0" is missing, and the assertion then stops before a cell is read.
    int row = -1;
    for (int r = 0; r < sounds->getNumRows(); ++r) {
        if (JCReadCell(*sounds, r, CPanelProviders::kColumnName).text == "sound0")
            row = r;
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(JCReadCell(*sounds, row, CPanelProviders::kColumnFormat).text, "WAV");
    EXPECT_EQ(JCReadCell(*sounds, row, CPanelProviders::kColumnChannels).text, "Stereo");
    juce::String const state = JCReadCell(*sounds, row, CPanelProviders::kColumnStatus).text;
    EXPECT_TRUE(state == "Loaded" || state == "Mapped") << state;

    // A bounce until the sequence falls silent, then "Current Bounces..." by
    // its keys (Ctrl+Shift+Alt+B: the command key is Ctrl here).
    QVBounceParam bounce;
    bounce.soundFormat = QVAudioFormatFromAKString(AKString("wav"));
    bounce.pcmInfo = QVAudioPCMInfoFromAKString(AKString("16"));
    bounce.channelCount = 2;
    bounce.sampleRate = 44100.0;
    // A duration of zero sets no fixed length, so the end is found from the sound itself.
    bounce.duration = 0.0;
    gQVLib.realTime = true;
    std::string const target = folder.File("bounced.wav");
    ASSERT_EQ(QVBounceMgr::sShared.LaunchBounce(0, scene.Store(), SoundFixtures::EnginePath(target), bounce), 0);
    CAppMainWindow* const window = mApp->GetMainWindow();
    // The shortcut is tried from the main window, with no document open, so that window must have
    // the focus.
    window->toFront(true);
    window->grabKeyboardFocus();
    JCPressKey(*window, juce::KeyPress('b',
                                       juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier |
                                           juce::ModifierKeys::altModifier,
                                       0));
    CPanelBouncers* const bounces = CGetPanelBouncers();
    ASSERT_NE(bounces, nullptr) << "Shift+Alt+B opened the bounces window";
    EXPECT_TRUE(bounces->isShowing());
    ASSERT_TRUE(BounceFixtures::IdleUntil([&] {
        // The application's timer is stopped, so each round ticks it by hand while waiting. The
        // wait ends when as many bounces are finished as there are in the list.
        Tick();
        return QVBounceMgr::sShared.GetFinishedCount() == QVBounceMgr::sShared.CountBouncers();
    }));
    // Called directly so that the table shows the final state now and not at its next periodic
    // refresh.
    bounces->idlingCallback();
    JCSaveSnapshot(*bounces, "current-bounces");
    JCSaveSnapshot(*sounds, "loaded-sounds");
    // The table is painted once before its first row is read, so that the cell shows the refreshed
    // status.
    JCPaintTable(bounces->getTable());
    juce::String const done = JCReadCell(*bounces, 0, CPanelBouncers::kColumnStatus).text;
    EXPECT_TRUE(done.startsWith("Done (")) << done;
    SF_INFO info = {};
    SoundFixtures::ReadSoundFile(target, &info);
    // The 22050 frames of the source come out again unchanged in number: 0.5 s at 44100 frames per
    // second, with no silence added.
    EXPECT_EQ(info.frames, 22050) << "the sequence's duration";
    EXPECT_EQ(info.channels, 2);

    QVBounceMgr::sShared.Terminate();
    gQVLib.realTime = false;
    // Both windows are shared and outlive this test, so they are hidden to keep them out of the
    // way of the others.
    CGetPanelBouncers()->findParentComponentOfClass<CUtilWindow>()->Show(false);
    sounds->findParentComponentOfClass<CUtilWindow>()->Show(false);
}

}  // namespace
