// The document view in the running program, end to end: the built
// Orvel-Player on an X server and a JACK server of the test's own, with HOME
// in a temporary folder whose preferences name the JACK device, free OSC
// ports and the frame gauges on, opens a saved document given on its command
// line. Its view shows the main background and the gauges' texts; a view
// mode toggled by its shortcut is saved with the document; Ctrl+Q ends the
// program with status 0 and nothing the test started is left running.
// Every step waits for the state it needs (a window, a port, a pixel, a
// file), so the test holds on a loaded machine. Skipped, with the reason,
// where jackd or Xvfb cannot run.

#include "engine/documents/QVDocument.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new AudioEngineEnvironment());

char const kProgram[] = ORVEL_PLAYER_BINARY;
char const kTitle[] = "Concert";
// The document view's main background, 0xRRGGBB.
constexpr uint32_t kMainBackground = (60u << 16) | (60u << 8) | 110u;
// The audio-load gauge's label starts here, in view pixels from the left,
// its glyphs about 11 to 19 pixels below the view's top.
constexpr int kLoadLabelX = 170;

// The main panel's screen rectangle, from the renderer's panel dump
// ("class node tooltip x y width height" lines).
struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;
};

bool ReadMainPanel(fs::path const& dump, ViewRect* rect)
{
    std::istringstream lines(ProgramHarness::ReadText(dump));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        long node = 0, tip = 0;
        ViewRect r;
        if (fields >> name >> node >> tip >> r.x >> r.y >> r.width >> r.height && name == "CMainPanel") {
            *rect = r;
            return r.width > 0 && r.height > 0;
        }
    }
    return false;
}

// Pixels of a region whose red, green and blue are all at least `level`.
int CountLight(XWindowPixels const& shot, int x, int y, int w, int h, int level)
{
    int count = 0;
    for (int row = std::max(0, y); row < std::min(shot.height, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(shot.width, x + w); ++col) {
            uint32_t const p = shot.At(col, row);
            if (int((p >> 16) & 0xFF) >= level && int((p >> 8) & 0xFF) >= level && int(p & 0xFF) >= level)
                ++count;
        }
    return count;
}

int CountColour(XWindowPixels const& shot, ViewRect const& r, uint32_t colour)
{
    int count = 0;
    for (int row = std::max(0, r.y); row < std::min(shot.height, r.y + r.height); ++row)
        for (int col = std::max(0, r.x); col < std::min(shot.width, r.x + r.width); ++col)
            count += shot.At(col, row) == colour ? 1 : 0;
    return count;
}

// The "GUI" / "Global" / "ViewModes" of a saved document; -1 when absent.
long long SavedViewModes(fs::path const& document)
{
    AKDictionary file;
    if (file.LoadFromXmlFile(AKFilePath(document.c_str()), true) != 0)
        return -1;
    unsigned int modes = 0;
    if (!AKValueGetasUInt(file.GetValue(AKString("GUI.Global.ViewModes")), &modes, true))
        return -1;
    return modes;
}

class OrvelPlayerDocumentView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (char const* tool : {"jackd", "jack_lsp", "Xvfb", "xdotool"}) {
            if (!ProgramHarness::HasCommand(tool))
                GTEST_SKIP() << tool << " is not installed";
        }
        mFolder = fs::path(mTemp.Path());
        mHome = mFolder / "home";
        fs::create_directories(mHome);
    }
    void TearDown() override
    {
        mProgram.Kill();
        mDisplay.reset();
        mJack.Stop();
        mXServer.Stop();
        mMix.reset();
    }

    // The fixture document: a sequence with a player over a sine, saved
    // where the program opens it from. The sound's file lives as long as
    // the fixture's own document, kept to the end of the test.
    fs::path SaveFixtureDocument()
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = mMix->Sound(TrackReaderFixtures::Sine(441.0, kMixRate, 0.5), 2.0);
        EXPECT_NE(sound, nullptr);
        if (sound != nullptr)
            mMix->AddSequence(sound, 1.0, nullptr);
        fs::path const document = mFolder / (std::string(kTitle) + ".qvd");
        EXPECT_EQ(mMix->document->DoDocumentSaveAs(AKFilePath(document.c_str()), 0x4000, nullptr), 0);
        return document;
    }

    // Types keys into the window, as xdotool names them ("ctrl+q").
    void TypeKeys(Window window, std::string const& keys)
    {
        std::string const command = "DISPLAY=" + mXServer.Display() + " xdotool windowfocus --sync " +
                                    std::to_string(window) + " key --clearmodifiers " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    bool FindWindow(std::string const& title, Window* window) const
    {
        std::vector<Window> const found = mDisplay->FindWindows(title);
        if (found.empty())
            return false;
        *window = found.front();
        return true;
    }

    SoundFixtures::TempFolder mTemp;
    fs::path mFolder;
    fs::path mHome;
    JackTestServer mJack;
    XvfbServer mXServer;
    ProgramProcess mProgram;
    std::unique_ptr<XDisplayConnection> mDisplay;
    std::unique_ptr<MixDocument> mMix;
};

TEST_F(OrvelPlayerDocumentView, TheViewShowsTheDocumentAndItsViewModeIsSavedWithIt)
{
    fs::path const document = SaveFixtureDocument();
    ASSERT_TRUE(fs::is_regular_file(document));
    ASSERT_NE(SavedViewModes(document), 2) << "the fixture starts without the markers view mode";

    std::string reason;
    if (!mJack.Start(512, (mFolder / "jackd.log").string(), &reason))
        GTEST_SKIP() << reason;
    ProgramHarness::Preferences prefs;
    prefs.device = "system";
    prefs.oscReceivePort = ProgramHarness::FreeUdpPort();
    prefs.oscSendPort = ProgramHarness::FreeUdpPort();
    prefs.showFPSGauges = true;
    ASSERT_GT(prefs.oscReceivePort, 0);
    ASSERT_GT(prefs.oscSendPort, 0);
    ProgramHarness::WritePreferences(mHome, prefs);
    ASSERT_TRUE(mXServer.Start()) << "Xvfb did not start";
    pid_t const jackPid = mJack.Pid();
    pid_t const xPid = mXServer.Pid();

    fs::path const dump = mFolder / "panels.txt";
    std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
    environment["ORVEL_TEST_PANEL_DUMP"] = dump.string();
    std::string const output = (mFolder / "program.txt").string();
    mDisplay = std::make_unique<XDisplayConnection>(mXServer.Display());
    ASSERT_TRUE(mDisplay->IsOpen());

    // The document's window and the program's outputs on the test's JACK
    // server. A JACK client can fail to connect while other servers start
    // or stop on a busy machine (they share one registry), and the program
    // looks for its device once, at start: such a start is tried again.
    Window window = 0;
    bool connected = false;
    for (int attempt = 1; attempt <= 3 && !connected; ++attempt) {
        mProgram.Kill();
        ASSERT_TRUE(mProgram.Start(kProgram, {document.string()}, environment, output));
        ASSERT_TRUE(WaitFor([&] { return FindWindow(kTitle, &window) || !mProgram.IsRunning(); }, 60s) &&
                    mProgram.IsRunning())
            << "no document window: " << ProgramHarness::Tail(output);
        connected = WaitFor(
                        [&] {
                            return mJack.HasPort("Orvel-Player:out_2") ||
                                   mProgram.Output().find("Unable to connect to JACK server") != std::string::npos;
                        },
                        30s, 200ms) &&
                    mJack.HasPort("Orvel-Player:out_2");
    }
    ASSERT_TRUE(connected) << "the program did not open the JACK device named in its preferences: "
                           << ProgramHarness::Tail(output);
    EXPECT_NE(mProgram.Output().find("# Document Open:\"Concert.qvd\""), std::string::npos) << mProgram.Output();
    // The splash lies over the windows at first.
    ASSERT_TRUE(WaitFor([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s, 100ms)) << "the splash stays";

    // The view runs its frames: the renderer dumps its panels, then the
    // screen shows the main background and the load gauge's label.
    ViewRect view;
    ASSERT_TRUE(WaitFor([&] { return ReadMainPanel(dump, &view); }, 30s)) << "no panel dump from the document view";
    XWindowPixels shot;
    auto const shows = [&] {
        shot = mDisplay->Grab(DefaultRootWindow(mDisplay->Get()));
        return CountColour(shot, view, kMainBackground) > view.width * view.height / 2 &&
               CountLight(shot, view.x + kLoadLabelX, view.y + 6, 60, 18, 200) > 20;
    };
    bool const drawn = WaitFor(shows, 30s, 200ms);
    if (char const* folder = std::getenv("ORVEL_TEST_SNAPSHOTS"); folder != nullptr && folder[0] != '\0')
        shot.WritePng((fs::path(folder) / "document-view.png").string());
    EXPECT_TRUE(drawn) << "background pixels " << CountColour(shot, view, kMainBackground) << " of "
                       << view.width * view.height << ", label pixels "
                       << CountLight(shot, view.x + kLoadLabelX, view.y + 6, 60, 18, 200);

    // "Show Tracks Markers" by its shortcut changes the view alone: the
    // document is only weakly modified, which shows no edited mark and does
    // not make Save available. A new player (Ctrl+K) is an edit; Ctrl+S then
    // saves the document with its view mode.
    TypeKeys(window, "ctrl+alt+m");
    TypeKeys(window, "ctrl+k");
    Window edited = 0;
    ASSERT_TRUE(WaitFor([&] { return FindWindow(std::string("*") + kTitle, &edited); }, 30s))
        << "no edited mark after a new player: " << ProgramHarness::Tail(output);
    TypeKeys(window, "ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return SavedViewModes(document) == 2; }, 30s, 100ms))
        << "saved view modes " << SavedViewModes(document) << ": " << ProgramHarness::Tail(output);
    EXPECT_TRUE(WaitFor([&] { return FindWindow(kTitle, &edited); }, 30s)) << "the edited mark stays after the save";

    TypeKeys(window, "ctrl+q");
    int status = -1;
    ASSERT_TRUE(mProgram.WaitForExit(30s, &status)) << "still running after Ctrl+Q: " << ProgramHarness::Tail(output);
    EXPECT_EQ(status, 0) << mProgram.Output();

    mDisplay.reset();
    mJack.Stop();
    mXServer.Stop();
    EXPECT_FALSE(ProgramHarness::ProcessExists(jackPid)) << "jackd is left";
    EXPECT_FALSE(ProgramHarness::ProcessExists(xPid)) << "Xvfb is left";
}

}  // namespace
