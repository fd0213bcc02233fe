// The program as a person uses it: the built Orvel-Player under an X server
// of the test's own, with HOME in a temporary folder; keys typed in
// xdotool's words (XDoDriver), windows read back as pixels, results read from the files the
// program saves. Every check waits for the state it looks at: pixels are
// grabbed until they show it, within a bound that only limits a failure.

#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/XDoDriver.h"
#include "tests/app/support/XPointerNudge.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string const kProgram = ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY);
char const kTitle[] = "Orvel-Player";
char const kFirstDocument[] = "Untitled 1";
// The document view's main background, 0xRRGGBB.
constexpr uint32_t kMainBackground = (60u << 16) | (60u << 8) | 110u;

using ProgramHarness::ReadText;

void WriteText(fs::path const& path, std::string const& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class OrvelPlayerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHome = fs::path(mFolder.Path()) / "home";
        fs::create_directories(mHome);
    }

    fs::path UserFolder() const { return mHome / ".local/share/Orvel-Player"; }
    fs::path SettingsFolder() const { return UserFolder() / "Settings"; }
    fs::path OutputPath() const { return fs::path(mFolder.Path()) / "output.txt"; }

    // Starts the program on the test's X server and waits for the window of
    // that title: the first document's by default.
    void StartOnDisplay(std::vector<std::string> const& arguments = {}, std::string const& title = kFirstDocument)
    {
        if (mServer.Display().empty()) {
            ASSERT_TRUE(mServer.Start()) << "Xvfb did not start";
        }
        ASSERT_TRUE(mProgram.Start(kProgram, arguments, ProgramHarness::Environment(mHome, mServer.Display()),
                                   OutputPath().string()));
        mDisplay = std::make_unique<XDisplayConnection>(mServer.Display());
        ASSERT_TRUE(mDisplay->IsOpen());
        ASSERT_TRUE(WaitForWindow(title, 30s, &mMainWindow)) << mProgram.Output();
        // The splash lies over the windows for its first seconds: wait for it
        // to go, as a person would, before typing or clicking.
        auto const deadline = std::chrono::steady_clock::now() + 30s;
        while (mDisplay->ShowsUntitledWindow(200) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        ASSERT_FALSE(mDisplay->ShowsUntitledWindow(200)) << "the splash stays";
    }

    // Preferences that start the program without a document, so that the
    // main window shows.
    void StartWithoutDocument()
    {
        WriteText(SettingsFolder() / "Orvel-Player-Prefs.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict><key>_Version</key>"
                  "<integer>4</integer><key>General</key><dict><key>NewDocAtStartup</key><false /></dict></dict>"
                  "</plist>\n");
        StartOnDisplay({}, kTitle);
    }

    // Waits for a window of that title. The toolkit reads the events of its
    // X connection when new data comes in on it: a key that came in while it
    // was reading a reply can wait for the next event on a loaded machine.
    // Each second without the window the pointer is nudged one pixel and
    // back, as a hand would: it ends where it was, and wakes the program.
    bool WaitForWindow(std::string const& title, std::chrono::seconds limit, Window* window)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        auto nudge = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<Window> const found = mDisplay->FindWindows(title);
            if (!found.empty()) {
                *window = found.front();
                return true;
            }
            if (!mProgram.IsRunning())
                return false;
            std::this_thread::sleep_for(100ms);
            if (std::chrono::steady_clock::now() >= nudge) {
                (void)XPointerNudge::Nudge(mDisplay->Get());
                nudge = std::chrono::steady_clock::now() + 1s;
            }
        }
        return false;
    }

    // Runs xdotool commands on the test's X server, from the test's own
    // process (see XDoDriver); whether all ran, and else why in *failure.
    bool RunXDo(std::string const& commands, std::string* failure)
    {
        if (mDisplay == nullptr) {
            *failure = "no connection to the test's X server";
            return false;
        }
        if (mXDo == nullptr || mXDo->Connection() != mDisplay->Get())
            mXDo = std::make_unique<XDoDriver>(mDisplay->Get());
        return mXDo->Run(commands, failure);
    }
    void XDoTool(std::string const& commands)
    {
        std::string failure;
        ASSERT_TRUE(RunXDo(commands, &failure)) << "xdotool " << commands << ": " << failure;
    }

    // Types keys into the window, as xdotool names them ("ctrl+q").
    void TypeKeys(Window window, std::string const& keys)
    {
        XDoTool("windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " + keys);
    }

    // Saves a grab where ORVEL_TEST_SNAPSHOTS says, to look at.
    static void KeepSnapshot(XWindowPixels const& pixels, std::string const& name)
    {
        char const* folder = std::getenv("ORVEL_TEST_SNAPSHOTS");
        if (folder != nullptr && folder[0] != '\0')
            pixels.WritePng((fs::path(folder) / (name + ".png")).string());
    }

    // Clicks at a point of the screen.
    void ClickAt(int x, int y)
    {
        XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // Types text into the window, one key after the other, once the window
    // holds the keyboard focus.
    void TypeText(Window window, std::string const& text)
    {
        ASSERT_NO_FATAL_FAILURE(XDoTool("windowfocus --sync " + std::to_string(window)));
        std::string const title = mDisplay->TitleOf(window);
        ASSERT_TRUE(WaitUntil([&] { return mDisplay->FocusedWindowTitle() == title; }, 30s))
            << "the window \"" << title << "\" does not take the keyboard focus in 30 s (the focus is on \""
            << mDisplay->FocusedWindowTitle() << "\")";
        XDoTool("type --delay 60 '" + text + "'");
    }

    // Polls until the condition holds or the limit passes; whether it held.
    // The limit only bounds a failure: a loaded machine takes its time.
    template <class Condition>
    static bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // Whether a region of two grabs of one window differs: what a click or
    // a key changed has been drawn.
    static bool RegionDiffers(XWindowPixels const& before, XWindowPixels const& now, int x, int y, int w, int h)
    {
        if (before.width != now.width || before.height != now.height)
            return true;
        for (int row = std::max(0, y); row < std::min(now.height, y + h); ++row)
            for (int column = std::max(0, x); column < std::min(now.width, x + w); ++column)
                if (before.At(column, row) != now.At(column, row))
                    return true;
        return false;
    }

    // Waits for the program to end after a quit; its exit status.
    // A key lost on a loaded machine (a window that had not taken the
    // focus back from a closing dialog) is typed again.
    int QuitWithKeys()
    {
        int status = -1;
        bool ended = false;
        for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
            std::string failure;
            (void)RunXDo("windowfocus --sync " + std::to_string(mMainWindow) + " key --clearmodifiers ctrl+q",
                         &failure);
            ended = mProgram.WaitForExit(15s, &status);
        }
        EXPECT_TRUE(ended) << "still running after Ctrl+Q, typed three times" << mProgram.DescribeStillRunning();
        EXPECT_EQ(mProgram.SanitizerReport(), "");
        return status;
    }

    // The window's pixels once they pass `shows` (see WaitForPixels); a
    // failure of the test when they do not within the bound.
    template <class Shows>
    XWindowPixels GrabOnceItShows(Window window, Shows&& shows, std::string const& what)
    {
        XWindowPixels shot;
        EXPECT_TRUE(mDisplay->WaitForPixels(window, std::forward<Shows>(shows), &shot)) << what;
        return shot;
    }

    // Whether a window's title and menu bars (its top 60 rows) show text:
    // the window has drawn.
    static bool ShowsBarTexts(XWindowPixels const& shot)
    {
        return shot.width > 300 && shot.height > 60 && shot.CountDark(0, 0, shot.width, 60, 80) > 200 &&
               shot.Colours(0, 0, shot.width, 60).size() > 8u && shot.CountDark(0, 26, 200, 30, 80) > 40;
    }

    // Whether a document's window has drawn: its menu titles, dark on a
    // light ground, and its view's main background over a tenth of it at
    // least (its slates may cover the rest).
    static bool ShowsDocument(XWindowPixels const& shot)
    {
        if (shot.width <= 600 || shot.height <= 300 || shot.CountDark(0, 0, 200, 24, 80) <= 40)
            return false;
        long count = 0;
        for (int y = 30; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                count += shot.At(x, y) == kMainBackground ? 1 : 0;
        return count * 10 > static_cast<long>(shot.width) * (shot.height - 30);
    }

    SoundFixtures::TempFolder mFolder;
    fs::path mHome;
    XvfbServer mServer;
    ProgramProcess mProgram;
    std::unique_ptr<XDisplayConnection> mDisplay;
    std::unique_ptr<XDoDriver> mXDo;  // over mDisplay
    Window mMainWindow = 0;
};

TEST_F(OrvelPlayerProgram, WithoutADisplayItSaysSoAndEnds)
{
    ASSERT_TRUE(mProgram.Start(kProgram, {}, ProgramHarness::Environment(mHome, ""), OutputPath().string()));
    int status = -1;
    ASSERT_TRUE(mProgram.WaitForExit(10s, &status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(mProgram.Output(), "Orvel-Player: no X display\n");
    EXPECT_FALSE(fs::exists(UserFolder())) << "nothing is written without a display";
}

TEST_F(OrvelPlayerProgram, WithoutADocumentItShowsItsMenuBarAndQuitsOnCtrlQ)
{
    ASSERT_NO_FATAL_FAILURE(StartWithoutDocument());
    // The first paint may come a little after the window appears.
    XWindowPixels const shot = GrabOnceItShows(mMainWindow, ShowsBarTexts, "the bars show no text");
    KeepSnapshot(shot, "main-window");
    ASSERT_GT(shot.width, 300);
    ASSERT_GT(shot.height, 60);
    // Title bar and menu bar: the title and the eight menu titles are text,
    // dark on a light ground.
    EXPECT_GT(shot.CountDark(0, 0, shot.width, 60, 80), 200) << "no text in the title and menu bars";
    EXPECT_GT(shot.Colours(0, 0, shot.width, 60).size(), 8u);
    // The menu titles start at the left, below the title bar.
    EXPECT_GT(shot.CountDark(0, 26, 200, 30, 80), 40) << "no menu titles at the left of the menu bar";

    EXPECT_EQ(QuitWithKeys(), 0) << mProgram.Output();
    EXPECT_TRUE(fs::is_regular_file(SettingsFolder() / "Orvel-Player-CustomModels.plist"));
    EXPECT_TRUE(fs::is_regular_file(SettingsFolder() / "Orvel-Player-Caches.xml"));
    EXPECT_TRUE(fs::is_regular_file(SettingsFolder() / "Orvel-Player-Prefs.plist"));
    EXPECT_TRUE(fs::is_regular_file(UserFolder() / "ScriptsInMenu/My Customised Multi-Player.js"));
    std::string const output = mProgram.Output();
    EXPECT_NE(output.find("# Orvel-Player 1.7.0 Starts"), std::string::npos) << output;
    EXPECT_NE(output.find("# Orvel-Player has terminated."), std::string::npos) << output;
}

// A quit, from the menu key or from an interrupt of the terminal, stops
// every shared manager of the program (the sound device with its output
// check, MIDI, OSC, plug-ins, documents) before the toolkit shuts down, so
// that nothing of the toolkit is used once it is gone: the program ends
// with status 0, having written its settings, and without a sanitizer
// report. A document is open, and the sound device looks for its output.
TEST_F(OrvelPlayerProgram, AQuitByTheKeysOrByAnInterruptEndsCleanlyWithADocumentOpen)
{
    struct Way {
        char const* name;
        bool interrupt;
    };
    for (Way const way : {Way{"Ctrl+Q", false}, Way{"SIGINT", true}}) {
        SCOPED_TRACE(way.name);
        // A first run of its own each time: the settings are all written.
        mHome = fs::path(mFolder.Path()) / (std::string("home-") + (way.interrupt ? "interrupt" : "keys"));
        fs::create_directories(mHome);
        ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
        int status = -1;
        if (way.interrupt) {
            ASSERT_EQ(kill(mProgram.Pid(), SIGINT), 0);
            EXPECT_TRUE(mProgram.WaitForExit(30s, &status)) << mProgram.DescribeStillRunning();
        } else {
            status = QuitWithKeys();
        }
        EXPECT_EQ(status, 0) << mProgram.Output();
        EXPECT_EQ(mProgram.SanitizerReport(), "");
        std::string const output = mProgram.Output();
        EXPECT_NE(output.find("# Orvel-Player has terminated."), std::string::npos) << output;
        EXPECT_TRUE(fs::is_regular_file(SettingsFolder() / "Orvel-Player-Prefs.plist"));
        EXPECT_TRUE(fs::is_regular_file(SettingsFolder() / "Orvel-Player-Caches.xml"));
        EXPECT_TRUE(fs::is_regular_file(SettingsFolder() / "Orvel-Player-CustomModels.plist"));
        mXDo.reset();
        mDisplay.reset();
    }
}

TEST_F(OrvelPlayerProgram, TheFirstRunKeepsTheSettingsItTakesOver)
{
    // Settings files of an older version: preferences with the console on,
    // and a property file listing one recent document.
    fs::path const config = mHome / ".config";
    WriteText(config / "Orvel-Player-Prefs.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict><key>_Version</key>"
              "<integer>4</integer><key>General</key><dict><key>AppUseConsole</key><true /></dict></dict></plist>\n");
    fs::path const recent = fs::path(mFolder.Path()) / "Concert.qvd";
    WriteText(recent, "not read");
    WriteText(config / "Orvel-Player-Settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                    "  <VALUE name=\"RecentFiles\" val=\"" +
                                                        recent.string() + "\"/>\n</PROPERTIES>\n");

    ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
    Window console = 0;
    ASSERT_TRUE(WaitForWindow("Orvel-Player Console", 30s, &console)) << "the taken-over preferences show the console";
    // The console shows the log: dark text on its light view.
    XWindowPixels const shot = GrabOnceItShows(
        console, [](XWindowPixels const& s) { return s.CountDark(0, 0, s.width, s.height, 80) > 100; },
        "the console shows no text");
    KeepSnapshot(shot, "console-window");
    EXPECT_EQ(QuitWithKeys(), 0) << mProgram.Output();

    std::string const caches = ReadText(SettingsFolder() / "Orvel-Player-Caches.xml");
    EXPECT_NE(caches.find(recent.string()), std::string::npos) << caches;
    std::string const prefs = ReadText(SettingsFolder() / "Orvel-Player-Prefs.plist");
    EXPECT_NE(prefs.find("<key>AppUseConsole</key><true />"), std::string::npos) << prefs;
}

TEST_F(OrvelPlayerProgram, TheFileMenuOpensOnAClickAndTheCloseButtonQuits)
{
    ASSERT_NO_FATAL_FAILURE(StartWithoutDocument());
    GrabOnceItShows(mMainWindow, ShowsBarTexts, "the bars show no text");
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(mDisplay->Geometry(mMainWindow, &x, &y, &width, &height));
    Window const root = DefaultRootWindow(mDisplay->Get());
    XWindowPixels const before = mDisplay->Grab(root);

    // "File" is the first menu title, at the left of the menu bar. Below
    // the window the menu shows its items: light ground, dark text.
    auto const changed = [&](XWindowPixels const& shot) {
        int count = 0;
        for (int row = y + height; row < std::min(shot.height, y + height + 300); ++row)
            for (int col = x; col < x + 200; ++col)
                count += shot.At(col, row) != before.At(col, row) ? 1 : 0;
        return count;
    };
    ASSERT_NO_FATAL_FAILURE(ClickAt(x + 20, y + 38));
    XWindowPixels open;
    bool const shown = mDisplay->WaitForPixels(
        root,
        [&](XWindowPixels const& s) { return changed(s) > 10000 && s.CountDark(x, y + height, 200, 300, 80) > 200; },
        &open);
    KeepSnapshot(open, "file-menu");
    EXPECT_TRUE(shown) << changed(open) << " pixels changed below the File title, "
                       << open.CountDark(x, y + height, 200, 300, 80) << " dark";
    // Escape closes the menu: the screen below the window is as before.
    TypeKeys(mMainWindow, "Escape");
    XWindowPixels closed;
    EXPECT_TRUE(mDisplay->WaitForPixels(
        root, [&](XWindowPixels const& s) { return changed(s) == 0; }, &closed))
        << "the menu stays after Escape";

    // The close button is at the right of the title bar.
    ASSERT_NO_FATAL_FAILURE(ClickAt(x + width - 16, y + 13));
    int status = -1;
    ASSERT_TRUE(mProgram.WaitForExit(30s, &status))
        << "still running 30 s after its close button was clicked" << mProgram.DescribeStillRunning();
    EXPECT_EQ(status, 0);
}

TEST_F(OrvelPlayerProgram, ADocumentIsMadeSavedReopenedAndSavedWhenTheQuitAsks)
{
    ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
    // The window's own menu bar: the menu titles, dark on a light ground.
    // The document's view, drawn with OpenGL, fills the rest: around its
    // centre the main background, crossed by the layer's grid lines.
    auto const background = [](XWindowPixels const& shot) {
        int count = 0;
        for (int y = shot.height / 2 - 100; y < shot.height / 2 + 100; ++y)
            for (int x = shot.width / 2 - 100; x < shot.width / 2 + 100; ++x)
                count += shot.At(x, y) == kMainBackground ? 1 : 0;
        return count;
    };
    auto const centre = [](XWindowPixels const& shot) {
        return shot.Colours(shot.width / 2 - 100, shot.height / 2 - 100, 200, 200).size();
    };
    XWindowPixels shot;
    bool const drawn = mDisplay->WaitForPixels(
        mMainWindow,
        [&](XWindowPixels const& s) {
            return s.width > 600 && s.height > 300 && s.CountDark(0, 0, 200, 24, 80) > 40 &&
                   background(s) > 200 * 200 * 3 / 4 && centre(s) > 1u;
        },
        &shot);
    KeepSnapshot(shot, "document-window");
    ASSERT_GT(shot.width, 600);
    ASSERT_GT(shot.height, 300);
    EXPECT_TRUE(drawn) << "menu title pixels " << shot.CountDark(0, 0, 200, 24, 80) << ", background pixels "
                       << background(shot) << " of the view's centre, colours there " << centre(shot);
    Window ignored = 0;
    EXPECT_FALSE(WaitForWindow(kTitle, 1s, &ignored)) << "the main window hides behind the document window";

    // Ctrl+N: a second window; an edit by its shortcut marks its title.
    TypeKeys(mMainWindow, "ctrl+n");
    Window second = 0;
    ASSERT_TRUE(WaitForWindow("Untitled 2", 30s, &second)) << mProgram.Output();
    TypeKeys(second, "ctrl+k");
    Window edited = 0;
    // The mark comes with the next idle pass of the document (every 250 ms,
    // checked exactly in the document's own tests).
    ASSERT_TRUE(WaitForWindow("*Untitled 2", 30s, &edited)) << "no edited mark after a new player" << mProgram.Output();
    EXPECT_EQ(edited, second);

    // Ctrl+S: the save browser; the typed name is saved in the home folder.
    TypeKeys(second, "ctrl+s");
    Window browser = 0;
    ASSERT_TRUE(WaitForWindow("Save Document", 30s, &browser)) << mProgram.Output();
    KeepSnapshot(GrabOnceItShows(
                     browser, [](XWindowPixels const& s) { return s.CountDark(0, 0, s.width, s.height, 80) > 100; },
                     "the save browser shows no text"),
                 "save-browser");
    TypeText(browser, "Concert");
    KeepSnapshot(mDisplay->Grab(browser), "save-browser-typed");
    TypeKeys(browser, "Return");
    Window saved = 0;
    ASSERT_TRUE(WaitForWindow("Concert", 30s, &saved)) << mProgram.Output();
    fs::path const document = mHome / "Concert.qvd";
    EXPECT_TRUE(fs::is_regular_file(document));

    mMainWindow = saved;
    EXPECT_EQ(QuitWithKeys(), 0) << mProgram.Output();
    std::string const caches = ReadText(SettingsFolder() / "Orvel-Player-Caches.xml");
    EXPECT_NE(caches.find(document.string()), std::string::npos) << caches;

    // Started again with the file named, the program opens it, alone.
    ASSERT_NO_FATAL_FAILURE(StartOnDisplay({document.string()}, "Concert"));
    // Once the opened document's window has drawn, the start is over.
    GrabOnceItShows(mMainWindow, ShowsDocument, "the opened document's window does not draw");
    EXPECT_FALSE(WaitForWindow(kFirstDocument, 1s, &ignored)) << "no new document beside the opened one";
    EXPECT_NE(mProgram.Output().find("# Document Open:\"Concert.qvd\"."), std::string::npos) << mProgram.Output();

    // Edited again, the quit asks first: Escape ("Cancel") keeps the program
    // running, Return ("Save") saves and quits.
    auto const sizeBefore = fs::file_size(document);
    TypeKeys(mMainWindow, "ctrl+k");
    ASSERT_TRUE(WaitForWindow("*Concert", 30s, &ignored)) << mProgram.Output();
    TypeKeys(mMainWindow, "ctrl+q");
    Window question = 0;
    ASSERT_TRUE(WaitForWindow(kTitle, 30s, &question)) << "no question before quitting" << mProgram.Output();
    KeepSnapshot(GrabOnceItShows(
                     question, [](XWindowPixels const& s) { return s.CountDark(0, 0, s.width, s.height, 80) > 100; },
                     "the question shows no text"),
                 "close-question");
    TypeKeys(question, "Escape");
    auto const deadline = std::chrono::steady_clock::now() + 30s;
    while (!mDisplay->FindWindows(kTitle).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(mDisplay->FindWindows(kTitle).empty()) << "Escape left the question open";
    int status = -1;
    EXPECT_FALSE(mProgram.WaitForExit(1s, &status)) << "\"Cancel\" stops the quit";
    TypeKeys(mMainWindow, "ctrl+q");
    ASSERT_TRUE(WaitForWindow(kTitle, 30s, &question)) << mProgram.Output();
    GrabOnceItShows(
        question, [](XWindowPixels const& s) { return s.CountDark(0, 0, s.width, s.height, 80) > 100; },
        "the question shows no text");
    // A key lost on a loaded machine is typed again while the question
    // still shows, into the window showing it now (the toolkit may have
    // made the question's window anew since it was found).
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        std::vector<Window> const shown = mDisplay->FindWindows(kTitle);
        if (!shown.empty()) {
            std::string failure;
            (void)RunXDo("windowfocus --sync " + std::to_string(shown.front()) + " key --clearmodifiers Return",
                         &failure);
        }
        ended = mProgram.WaitForExit(20s, &status);
    }
    ASSERT_TRUE(ended) << "still running after \"Save\": " << mProgram.Output() << mProgram.DescribeStillRunning();
    EXPECT_EQ(status, 0);
    EXPECT_GT(fs::file_size(document), sizeBefore) << "the new player was saved";
}

TEST_F(OrvelPlayerProgram, PreferencesOpenFromTheMenuAndOnlyOkKeepsWhatWasClicked)
{
    ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
    GrabOnceItShows(mMainWindow, ShowsDocument, "the document's window does not draw");
    // Looking for the dialog while it closes can ask about a window that has
    // just gone: Xlib's default handler would end the test program.
    auto const forgiving = [](Display*, XErrorEvent*) { return 0; };
    XErrorHandler const previous = XSetErrorHandler(forgiving);
    std::string const dialogTitle = std::string(kTitle) + " Preferences";
    // Opens the dialog with its menu shortcut and finds it at its size.
    Window dialog = 0;
    int width = 0, height = 0;
    auto open = [&] {
        TypeKeys(mMainWindow, "ctrl+comma");
        ASSERT_TRUE(WaitForWindow(dialogTitle, 30s, &dialog)) << mProgram.Output();
        int x = 0, y = 0;
        ASSERT_TRUE(WaitUntil([&] { return mDisplay->Geometry(dialog, &x, &y, &width, &height) && width == 560; }, 30s))
            << "the dialog is " << width << " pixels wide, not 560, 30 s after it showed";
    };
    // A click on the point (px, py) of the dialog's content, below a title
    // bar drawn inside the window, if any: taken to the screen through the
    // place the window stands at when it is clicked.
    auto clickIn = [&](int px, int py) {
        int x = 0, y = 0;
        ASSERT_TRUE(mDisplay->Geometry(dialog, &x, &y, &width, &height)) << "the dialog is gone";
        ClickAt(x + px, y + height - 440 + py);
    };
    // Switch rows of the "Graphics" page, below the tab bar.
    auto clickRow = [&](int row) { clickIn(40, 35 + 32 * (row + 1) + 12); };
    auto closed = [&] {
        auto const deadline = std::chrono::steady_clock::now() + 30s;
        while (!mDisplay->FindWindows(dialogTitle).empty()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    };

    ASSERT_NO_FATAL_FAILURE(open());
    // The "Graphics" page shows its six switches with their texts.
    auto const rowText = [](XWindowPixels const& shot, int row) {
        return shot.CountDark(20, shot.height - 440 + 35 + 32 * (row + 1), 400, 24, 80);
    };
    XWindowPixels const shot = GrabOnceItShows(
        dialog,
        [&](XWindowPixels const& s) {
            for (int row = 0; row < 6; ++row)
                if (rowText(s, row) <= 30)
                    return false;
            return true;
        },
        "the Graphics page does not show its six switches");
    KeepSnapshot(shot, "preferences");
    for (int row = 0; row < 6; ++row)
        EXPECT_GT(rowText(shot, row), 30) << "row " << row;
    // The grid in a part of the document's view beside the dialog: plain
    // while the switch is off, back after the dialog is dismissed.
    auto gridShows = [&](bool shows) {
        XWindowPixels view;
        return mDisplay->WaitForPixels(
            mMainWindow, [&](XWindowPixels const& s) { return (s.Colours(20, 100, 200, 200).size() > 1) == shows; },
            &view);
    };
    EXPECT_TRUE(gridShows(true)) << "no grid in the document's view";
    // "Show Background Grid" off, then Escape: dismissed and put back.
    ASSERT_NO_FATAL_FAILURE(clickRow(0));
    EXPECT_TRUE(gridShows(false)) << "the grid stays while its switch is off";
    KeepSnapshot(mDisplay->Grab(mMainWindow), "document-without-grid");
    TypeKeys(dialog, "Escape");
    ASSERT_TRUE(closed()) << "Escape left the dialog open";
    EXPECT_TRUE(gridShows(true)) << "the grid is not back after Escape";

    // "Show Objects ID" on, then "Ok".
    ASSERT_NO_FATAL_FAILURE(open());
    // Each click or key waits for what it changed to be drawn: the switch,
    // the page of the tab, the field.
    int const top = height - 440;
    XWindowPixels before = GrabOnceItShows(
        dialog, [&](XWindowPixels const& s) { return rowText(s, 5) > 30; }, "the Graphics page does not show");
    ASSERT_NO_FATAL_FAILURE(clickRow(5));
    XWindowPixels now;
    ASSERT_TRUE(mDisplay->WaitForPixels(
        dialog, [&](XWindowPixels const& s) { return RegionDiffers(before, s, 0, top + 35 + 32 * 6, 560, 32); }, &now))
        << "the \"Show Objects ID\" switch does not change when clicked";
    // The frame rate on "Rendering" (the second tab): 999 shows 200.
    before = now;
    ASSERT_NO_FATAL_FAILURE(clickIn(100, 18));
    ASSERT_TRUE(mDisplay->WaitForPixels(
        dialog, [&](XWindowPixels const& s) { return RegionDiffers(before, s, 0, top + 35 + 32, 560, 32 * 6); }, &now))
        << "the Rendering page does not show when its tab is clicked";
    ASSERT_NO_FATAL_FAILURE(clickIn(230, 35 + 64 + 12));
    before = now;
    TypeKeys(dialog, "ctrl+a 9 9 9 Return");
    ASSERT_TRUE(mDisplay->WaitForPixels(
        dialog, [&](XWindowPixels const& s) { return RegionDiffers(before, s, 130, top + 35 + 64, 300, 32); }, &now))
        << "the frame rate field does not change when typed into";
    KeepSnapshot(now, "preferences-rendering");
    ASSERT_NO_FATAL_FAILURE(clickIn(496, 412));
    ASSERT_TRUE(closed()) << "Ok left the dialog open";

    XSetErrorHandler(previous);
    EXPECT_EQ(QuitWithKeys(), 0) << mProgram.Output();
    // The property list without its indentation.
    std::string prefs;
    for (char c : ReadText(SettingsFolder() / "Orvel-Player-Prefs.plist"))
        if (c != ' ' && c != '\n')
            prefs += c;
    EXPECT_NE(prefs.find("<key>ShowBackgroundGrid</key><true/>"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("<key>ShowObjectID</key><true/>"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("<key>FramesPerSecond</key><integer>200</integer>"), std::string::npos) << prefs;
}

}  // namespace
