#pragma once

// A test fixture that runs the built Orvel-Player as a person uses it: on an
// X server of the test's own, with HOME in a temporary folder, without an
// audio device or on a JACK server of the test's own, on a document saved
// by the test. Keys, text and clicks go through XDoDriver, in xdotool's
// words; what the program shows is read from its two test dumps
// (ORVEL_TEST_PANEL_DUMP): the document view's panels and
// the toolkit windows' components with their texts. Every step waits for the
// state it needs, nudging the pointer while it waits (see WaitNudging), so
// the tests hold on a loaded machine.

#include "tests/support/EnvironmentSkip.h"
#include "engine/documents/QVDocument.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/AKTree.h"
#include "tree/nodes/AKNode.h"
#include "tree/objects/AKObject.h"
#include "tree/objects/AKObjectUIPeer.h"
#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/PhaseTimes.h"
#include "tests/app/support/XPointerNudge.h"
#include "tests/app/support/XServerClock.h"
#include "tests/app/support/XSpareKeys.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/XDoDriver.h"
#include "tests/app/support/XvfbServer.h"
#include "tests/support/OscSendSocket.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/UdpPortLease.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ProgramSessionDumps {

// A rectangle on the screen, y down.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// One line of the document view's panel dump: "class node tooltip x y width
// height", parents first.
struct PanelLine {
    std::string name;
    long node = 0;
    long tip = 0;
    ScreenRect rect;
};

// The lines of a dump that parse, in their order (a dump being written
// may end in a part of a line).
template <class Line>
std::vector<Line> ReadDumpLines(std::filesystem::path const& dump, bool (*parse)(std::string const&, Line*))
{
    std::vector<Line> parsed;
    std::istringstream lines(ProgramHarness::ReadText(dump));
    std::string line;
    while (std::getline(lines, line)) {
        Line one;
        if (parse(line, &one))
            parsed.push_back(one);
    }
    return parsed;
}

inline bool ParsePanelLine(std::string const& line, PanelLine* out)
{
    std::istringstream fields(line);
    return bool(fields >> out->name >> out->node >> out->tip >> out->rect.x >> out->rect.y >> out->rect.width >>
                out->rect.height);
}

inline std::vector<PanelLine> ReadPanels(std::filesystem::path const& dump)
{
    return ReadDumpLines(dump, &ParsePanelLine);
}

// One line of the toolkit dump: "class x y width height "text"...".
struct ComponentLine {
    std::string name;
    ScreenRect rect;
    std::vector<std::string> texts;

    std::string Text() const { return texts.empty() ? std::string() : texts.front(); }
    bool Shows(std::string const& text) const
    {
        for (std::string const& t : texts)
            if (t == text)
                return true;
        return false;
    }
};

inline bool ParseComponentLine(std::string const& line, ComponentLine* out)
{
    std::size_t const quote = line.find(" \"");
    std::string const head = line.substr(0, quote);
    // The class name may hold blanks (template arguments): the four numbers
    // are the last words of the head.
    std::size_t end = head.size();
    int numbers[4] = {};
    for (int i = 3; i >= 0; --i) {
        std::size_t const blank = head.rfind(' ', end - 1);
        if (blank == std::string::npos)
            return false;
        numbers[i] = std::atoi(head.substr(blank + 1, end - blank - 1).c_str());
        end = blank;
    }
    out->name = head.substr(0, end);
    out->rect = {numbers[0], numbers[1], numbers[2], numbers[3]};
    out->texts.clear();
    if (quote == std::string::npos)
        return true;
    // Texts: "..." separated by one blank; a text ends at a quote followed
    // by the end of the line or by a blank and the next quote.
    std::size_t at = quote + 2;
    while (at <= line.size()) {
        std::size_t close = line.find("\" \"", at);
        bool const last = close == std::string::npos;
        if (last)
            close = line.size() - 1;
        out->texts.push_back(line.substr(at, close - at));
        if (last)
            break;
        at = close + 3;
    }
    return true;
}

inline std::vector<ComponentLine> ReadComponents(std::filesystem::path const& dump)
{
    return ReadDumpLines(dump, &ParseComponentLine);
}

// The first component whose class name holds `kind` and that passes the
// test (any, without one); null when none.
inline ComponentLine const* FindComponent(std::vector<ComponentLine> const& components, std::string const& kind,
                                          std::function<bool(ComponentLine const&)> const& test = nullptr)
{
    for (ComponentLine const& c : components)
        if (c.name.find(kind) != std::string::npos && (!test || test(c)))
            return &c;
    return nullptr;
}

// The control of class `kind` on the line of the label showing that text:
// at the label's height, right of it, the nearest one.
inline ComponentLine const* FindControlOfLabel(std::vector<ComponentLine> const& components, std::string const& label,
                                               std::string const& kind)
{
    ComponentLine const* found = nullptr;
    for (ComponentLine const& l : components) {
        if (l.name.find("Label") == std::string::npos || l.Text() != label)
            continue;
        for (ComponentLine const& c : components) {
            if (c.name.find(kind) == std::string::npos || std::abs(c.rect.CentreY() - l.rect.CentreY()) > 4 ||
                c.rect.x < l.rect.x + l.rect.width - 4)
                continue;
            if (found == nullptr || c.rect.x < found->rect.x)
                found = &c;
        }
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// A row of the file chooser's list (the menus' items are left out).
inline bool IsChooserRow(ComponentLine const& c)
{
    return c.name.find("::ItemComponent") != std::string::npos && c.name.find("Menu") == std::string::npos &&
           c.rect.height > 0;
}

}  // namespace ProgramSessionDumps

namespace ProgramSessionFiles {

// A saved document read back; false when it cannot be read (it may be being
// written).
inline bool ReadDocument(std::filesystem::path const& document, AKDictionary* file)
{
    return file->LoadFromXmlFile(SoundFixtures::EnginePath(document.string()), true) == 0;
}

// The dictionary of the object of that name, searched through the whole
// tree of a saved document's "Objects"; null when there is none.
inline AKDictionary const* FindObjectNamed(AKValue const& value, std::string const& name)
{
    if (value.IsAKDictionary()) {
        AKDictionary const& dictionary = AKValueGetasAKDictionary(value);
        AKString found;
        if (AKValueGetasAKString(dictionary.GetValue(AKString("Name")), &found) && found.StdString() == name)
            return &dictionary;
        for (auto const& entry : dictionary.Entries()) {
            if (AKDictionary const* inner = FindObjectNamed(entry.second, name))
                return inner;
        }
    } else if (value.IsAKValueArray()) {
        for (AKValue const& item : AKValueGetasAKValueArray(value)) {
            if (AKDictionary const* inner = FindObjectNamed(item, name))
                return inner;
        }
    }
    return nullptr;
}

inline AKDictionary const* FindSavedObject(AKDictionary const& file, std::string const& name)
{
    return FindObjectNamed(file.GetValue(AKString("Objects")), name);
}

// Gives an object the values of its slate ("PosX", "SizeW", "Scale"...)
// that a saved document would hold for it.
inline void StoreSlateValues(AKObject* object, std::initializer_list<std::pair<char const*, double>> values)
{
    AKDictionary slate;
    for (auto const& [key, value] : values)
        slate.SetValue(AKString(key), AKValueSetasFloat64(value));
    AKDictionary peer;
    peer.SetValue(AKString("Slate"), AKValueSetasAKDictionary(slate));
    AKDictionary holder;
    holder.SetValue(AKString("UIPeer"), AKValueSetasAKDictionary(peer));
    EXPECT_EQ(AKObjectUIPeerHelpers::UIPeerReadFromDictionary(object, holder), 0);
}

// Gives an object the slate centre, in layer units (y grows upwards), that
// a saved document would hold for it.
inline void StoreSlateCentre(AKObject* object, double x, double y)
{
    StoreSlateValues(object, {{"PosX", x}, {"PosY", y}});
}

// Gives the document the layer's place its view opens on: the layer point
// at the view's centre, and the zoom.
inline void StoreLayerPlace(QVDocument* document, double centreX, double centreY, double zoom)
{
    AKDictionary layer;
    layer.SetValue(AKString("PosX"), AKValueSetasFloat64(centreX));
    layer.SetValue(AKString("PosY"), AKValueSetasFloat64(centreY));
    layer.SetValue(AKString("Zoom"), AKValueSetasFloat64(zoom));
    document->GetHostSettings().SetValue(AKString("Layer"), AKValueSetasAKDictionary(layer));
}

// Opens a saved document as the program does and hands `take` its objects
// of class T in the tree's order until it takes one; false when none was
// taken or the document cannot be opened yet (it may be being written).
template <class T>
bool TakeSavedObject(std::filesystem::path const& path, std::function<bool(T&)> const& take)
{
    bool taken = false;
    QVDocument* const document = new QVDocument(0, kQVDocumentFlagPrivate);
    if (document->OnDocumentOpen(SoundFixtures::EnginePath(path.string()), 0, true) == 0) {
        AKTree const* const tree = document->GetTree();
        for (AKNodeID id = 1; id < tree->GetNextNodeID() && !taken; ++id) {
            AKNode const* const node = tree->GetNode(id);
            AKObject* const object = node != nullptr ? node->GetObject() : nullptr;
            if (object != nullptr && object->IsKindOfT<T>())
                taken = take(*static_cast<T*>(object));
        }
    }
    document->Delete();
    return taken;
}

}  // namespace ProgramSessionFiles

class ProgramSession : public ::testing::Test
{
protected:
    using ScreenRect = ProgramSessionDumps::ScreenRect;
    using PanelLine = ProgramSessionDumps::PanelLine;
    using ComponentLine = ProgramSessionDumps::ComponentLine;

    void SetUp() override
    {
        mTestStart = std::chrono::steady_clock::now();
        if (!ProgramHarness::HasCommand("Xvfb"))
            ORVEL_SKIP_FOR_ENVIRONMENT() << "Xvfb is not installed";
        mFolder = std::filesystem::path(mTemp.Path());
        mHome = mFolder / "home";
        mDump = mFolder / "panels.txt";
        mOutput = (mFolder / "program.txt").string();
        std::filesystem::create_directories(mHome);
    }

    void TearDown() override
    {
        PhaseTimes::Add("body", std::chrono::steady_clock::now() - mTestStart);
        PhaseTimes::Scope const timedTearDown("teardown");
        // A failure leaves the screen as it then was where the snapshots go.
        if (HasFailure())
            SaveSnapshot(FailureFileName("-at-failure.png"));
        // What the JACK server said goes with a failure: a client it threw
        // out, a period it missed.
        if (HasFailure() && mJackPid > 0)
            std::cout << "jackd said:\n" << ProgramHarness::Tail((mFolder / "jackd.log").string()) << std::endl;
        EndProgramAndServers();
        // ...and the program's whole log beside it: the temporary folder
        // that holds it goes with the test.
        if (HasFailure())
            KeepProgramLog(0);
    }

    // Ends the program, then what the test started beside it (the window
    // manager, the JACK and X servers). A test that goes on after it starts
    // them again with Launch.
    void EndProgramAndServers()
    {
        // Ended first, before its JACK server. A program that plays on one
        // is interrupted, as a terminal's Ctrl+C does: it quits through its
        // shut-down, where its client leaves the server's graph, and the
        // server is then free to stop at once. A program killed dies inside
        // the graph, and the server waits for it until its own stop kills it.
        // The interrupt asks about changes not saved, as a person's quit
        // does: they are not saved here. (A second signal would end the
        // program at once, inside the graph.)
        auto const endStart = std::chrono::steady_clock::now();
        if (mJackPid > 0 && mProgram.IsRunning() && kill(mProgram.Pid(), SIGINT) == 0) {
            using namespace std::chrono_literals;
            auto const asked = [&] {
                return ProgramSessionDumps::FindComponent(Components(), "TextButton", [](ComponentLine const& c) {
                           return c.Text() == "Don't Save";
                       }) != nullptr;
            };
            bool questioned = false;
            bool const ended = WaitNudging(
                [&] { return mProgram.WaitForExit(0ms, nullptr) || (questioned = mDisplay != nullptr && asked()); },
                std::chrono::seconds(10));
            if (ended && questioned && mProgram.IsRunning() && ClickShown("TextButton", "Don't Save"))
                mProgram.WaitForExit(std::chrono::seconds(10), nullptr);
        }
        // A program on no JACK server is killed at once: nothing outside the
        // test waits on its end, and nothing checks it here (a test that
        // checks the end quits the program itself). Asked to end, it would
        // go through its whole shut-down for nothing, and one that shows a
        // dialog or a question holds the request until the dialog goes: it
        // was killed after ten seconds anyway.
        if (mJackPid > 0)
            mProgram.Terminate(std::chrono::seconds(10));
        else
            mProgram.Kill();
        PhaseTimes::Add("teardown-program", std::chrono::steady_clock::now() - endStart);
        mXDo.reset();
        mDisplay.reset();
        mServerClock.reset();
        {
            PhaseTimes::Scope const timed("teardown-jack");
            mJack.Stop();
        }
        mManager.Terminate(std::chrono::seconds(10));
        {
            PhaseTimes::Scope const timed("teardown-xvfb");
            mXServer.Stop();
        }
        mJackPid = 0;
    }

    // The program's log from that offset on, where the snapshots go, named
    // after the failure (FailureFileName).
    void KeepProgramLog(std::size_t from) const
    {
        if (!SnapshotsWanted())
            return;
        std::string const log = ProgramHarness::ReadText(mOutput);
        std::ofstream(std::filesystem::path(std::getenv("ORVEL_TEST_SNAPSHOTS")) / FailureFileName("-program.txt"))
            << (from < log.size() ? log.substr(from) : log);
    }

    // A file name of the running test's own (and of its row, in a test
    // that runs rows: mRowName), ending so (the "/" of a parameterised
    // test's names made "-": it would name a folder).
    std::string FailureFileName(std::string const& end) const
    {
        ::testing::TestInfo const* const test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "test";
        if (!mRowName.empty())
            name += "." + mRowName;
        std::replace(name.begin(), name.end(), '/', '-');
        return name + end;
    }

    // The program the sessions start: the one built beside the test, or
    // ORVEL_TEST_PLAYER_BINARY's (an optimised build's, to measure it with
    // the tests of a sanitizer build).
    static std::string ProgramBinary()
    {
        char const* const other = std::getenv("ORVEL_TEST_PLAYER_BINARY");
        return other != nullptr && *other != '\0' ? std::string(other) : ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY);
    }
    // Whether that is another program than the one built beside the test.
    static bool RunsAnotherProgram()
    {
        char const* const other = std::getenv("ORVEL_TEST_PLAYER_BINARY");
        return other != nullptr && *other != '\0';
    }

    // Saves a document as "<title>.qvd" in the test's folder.
    std::filesystem::path SaveDocument(QVDocument* document, std::string const& title)
    {
        std::filesystem::path const path = mFolder / (title + ".qvd");
        EXPECT_EQ(document->DoDocumentSaveAs(SoundFixtures::EnginePath(path.string()), 0x4000, nullptr), 0);
        return path;
    }

    // Starts an X server and the program on the document (with the
    // preferences of mPreferences, its device and OSC ports set here and
    // the ports kept in mOscReceivePort and mOscSendPort), and waits for
    // the document's window titled `title` and for the splash to go. With
    // `onJack`, a JACK server of the test's own is started first and named
    // as the device in the preferences, and the program's outputs are
    // waited for on it (skipped where jackd cannot run); without, the
    // preferences name no device and the program runs without one.
    void Launch(std::filesystem::path const& document, std::string const& title, bool onJack = false)
    {
        using namespace std::chrono_literals;
        using ProgramHarness::WaitFor;
        ProgramHarness::Preferences prefs = mPreferences;
        if (onJack) {
            PhaseTimes::Scope const timed("jack-start");
            std::string reason;
            if (!mJack.Start(512, (mFolder / "jackd.log").string(), &reason))
                ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
            prefs.device = "system";
            mJackPid = mJack.Pid();
        }
        prefs.oscReceivePort = mUdpPorts.Take();
        prefs.oscSendPort = mUdpPorts.Take();
        ASSERT_GT(prefs.oscReceivePort, 0);
        ASSERT_GT(prefs.oscSendPort, 0);
        mOscReceivePort = prefs.oscReceivePort;
        mOscSendPort = prefs.oscSendPort;
        ProgramHarness::WritePreferences(mHome, prefs);
        {
            PhaseTimes::Scope const timed("xvfb-start");
            ASSERT_TRUE(mXServer.Start(mScreenWidth, mScreenHeight)) << "Xvfb did not start";
        }
        mXPid = mXServer.Pid();
        // Open before the first input: keys and moves go over it.
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        if (mWindowManager) {
            PhaseTimes::Scope const timed("wm-start");
            ASSERT_NO_FATAL_FAILURE(StartWindowManager());
        }
        if (mPointerInCornerAtStart)
            XDoTool("mousemove --sync " + std::to_string(mScreenWidth - 1) + " " + std::to_string(mScreenHeight - 1));

        std::map<std::string, std::string> const environment = ProgramEnvironment();
        mTitle = title;

        // A JACK client can fail to connect while other servers start or
        // stop on a busy machine (they share one registry), and the program
        // looks for its device once, at start: a start that says so is tried
        // again, after the program has ended. A start that says nothing yet
        // is waited for, never ended: a client killed while it joins a
        // synchronous server holds the server up (for ten times the client
        // time-out), and the next start would then fail in turn.
        bool connected = !onJack;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            std::vector<std::string> arguments = {document.string()};
            for (std::filesystem::path const& more : mMoreDocuments)
                arguments.push_back(more.string());
            auto const started = std::chrono::steady_clock::now();
            ASSERT_TRUE(mProgram.Start(mProgramBinary, arguments, environment, mOutput));
            ASSERT_TRUE(WaitFor([&] { return FindWindow(title, &mWindow) || !mProgram.IsRunning(); }, 60s) &&
                        mProgram.IsRunning())
                << "no document window: " << ProgramHarness::Tail(mOutput);
            PhaseTimes::Add("program-window", std::chrono::steady_clock::now() - started);
            mWindowFoundAt = std::chrono::steady_clock::now();
            if (!onJack)
                break;
            PhaseTimes::Scope const timedConnect("jack-connect");
            bool refused = false;
            connected = WaitFor(
                [&] {
                    refused = mProgram.Output().find("Unable to connect to JACK server") != std::string::npos;
                    return refused || mJack.HasPort("Orvel-Player:out_2");
                },
                60s, 200ms);
            connected = connected && !refused;
            if (connected || !refused)
                break;
            mProgram.Terminate(30s);
        }
        // The splash lies over the windows at first.
        ASSERT_TRUE(WaitFor([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s, 100ms)) << "the splash stays";
        PhaseTimes::Add("splash-gone", std::chrono::steady_clock::now() - mWindowFoundAt);
        PhaseTimes::Scope const timedView("view-fills");
        // The view dumps its panels from its first frame on, while its
        // window still takes its size: until then every panel stands at
        // the place of a smaller view, and a click aimed from there lands
        // elsewhere. The documents named after it open before it draws its
        // first frame: each adds to the wait.
        if (mWaitForView) {
            auto const limit = 30s * static_cast<int>(1 + mMoreDocuments.size());
            ASSERT_TRUE(WaitFor([&] { return ViewFillsItsWindow(); }, limit))
                << "the document view does not fill its window:\n"
                << PanelsTextOf(mWindow);
        }
    }

    // Launch with the program's JACK server named but gone: the test's own
    // server is started, so that its name is the program's
    // JACK_DEFAULT_SERVER, then ended (skipped where jackd cannot run).
    void LaunchWithItsServerGone(std::filesystem::path const& document, std::string const& title)
    {
        std::string reason;
        if (!mJack.Start(512, (mFolder / "jackd.log").string(), &reason))
            ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
        mJack.End();
        Launch(document, title);
    }

    // The program's environment on the test's X server: the test's own
    // (ProgramHarness::Environment), the dumps, then mEnvironment.
    std::map<std::string, std::string> ProgramEnvironment() const
    {
        std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
        environment["ORVEL_TEST_PANEL_DUMP"] = mDump.string();
        for (auto const& [name, value] : mEnvironment)
            environment[name] = value;
        return environment;
    }

    // The test's own connection to its X server, which the screen checks use.
    void OpenDisplay()
    {
        mDisplay = std::make_unique<XDisplayConnection>(mXServer.Display());
        ASSERT_TRUE(mDisplay->IsOpen());
    }

    // The alert windows shown.
    std::vector<ComponentLine> Alerts() const
    {
        std::vector<ComponentLine> found;
        for (ComponentLine const& c : Components())
            if (c.name == "JCAlertWindow")
                found.push_back(c);
        return found;
    }

    // For a start that finds something wrong: waits for its one alert to say
    // each of `says` while the start goes on to the window titled `title`,
    // saves the screen as `snapshot`, and closes the alert with "Ok" as a
    // person does.
    void AnswerTheStartAlert(std::vector<std::string> const& says, std::string const& snapshot,
                             std::string const& title)
    {
        using namespace std::chrono_literals;
        using ProgramHarness::WaitFor;
        auto const saysAll = [&] {
            std::string const text = ComponentsText();
            for (std::string const& part : says)
                if (text.find(part) == std::string::npos)
                    return false;
            return true;
        };
        ASSERT_TRUE(WaitFor([&] { return (!Alerts().empty() && saysAll()) || !mProgram.IsRunning(); }, 30s) &&
                    mProgram.IsRunning())
            << "no alert saying it: " << ComponentsText() << ProgramHarness::Tail(mOutput);
        // The start went on behind the alert: the document is there.
        ASSERT_TRUE(WaitFor([&] { return FindWindow(title, &mWindow); }, 30s)) << ProgramHarness::Tail(mOutput);
        mTitle = title;
        EXPECT_EQ(Alerts().size(), 1u) << ComponentsText();
        // The splash lies over the windows at first.
        ASSERT_TRUE(WaitFor([&] { return !mDisplay->ShowsUntitledWindow(200); }, 30s, 100ms)) << "the splash stays";
        SaveSnapshot(snapshot);
        ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
    }

    // Clicks the alert's "Ok" as a person does and waits for the alert to go.
    void CloseTheAlertWithOk()
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* ok = ProgramSessionDumps::FindComponent(
            components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Ok"; });
        ASSERT_NE(ok, nullptr) << ComponentsText();
        ClickOn(*ok);
        ASSERT_TRUE(WaitNudging([&] { return Alerts().empty(); }, std::chrono::seconds(30)))
            << "the alert stays: " << ComponentsText();
    }

    // Starts openbox on the test's X server and waits for it to manage the
    // screen; a test that asked for it fails without it.
    void StartWindowManager()
    {
        using namespace std::chrono_literals;
        ASSERT_TRUE(ProgramHarness::HasCommand("openbox")) << "openbox is not installed";
        std::string const log = (mFolder / "openbox.txt").string();
        ASSERT_TRUE(mManager.Start("/usr/bin/openbox", {"--sm-disable"},
                                   ProgramHarness::Environment(mHome, mXServer.Display()), log));
        XDisplayConnection const display(mXServer.Display());
        ASSERT_TRUE(ProgramHarness::WaitFor(
                        [&] { return display.HasWindowManager() || mManager.WaitForExit(0ms, nullptr); }, 30s) &&
                    mManager.IsRunning())
            << "openbox does not manage the screen: " << ProgramHarness::Tail(log);
    }

    // Whether the dump of the view in the document window (`window`, else
    // mWindow) shows its main panel over the whole of the window's child
    // that draws it. That window's own dump is read: the shared one holds
    // whichever view changed last, another window's when several are open.
    bool ViewFillsItsWindow(Window window = 0) const
    {
        if (window == 0)
            window = mWindow;
        ScreenRect main;
        for (PanelLine const& panel : PanelsOf(window))
            if (panel.name == "CMainPanel")
                main = panel.rect;
        if (main.width <= 0 || main.height <= 0)
            return false;
        for (Window child : mDisplay->Children(window)) {
            int x = 0, y = 0, width = 0, height = 0;
            if (mDisplay->Geometry(child, &x, &y, &width, &height) && x == main.x && y == main.y &&
                width == main.width && height == main.height)
                return true;
        }
        return false;
    }

    // Ctrl+Q ends the program with status 0; then nothing the test started
    // is left running.
    void QuitAndCheckNothingIsLeft()
    {
        using namespace std::chrono_literals;
        TypeKeys("ctrl+q");
        int status = -1;
        PhaseTimes::Scope const timed("quit");
        bool const ended = WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 30s);
        ASSERT_TRUE(ended) << "still running after Ctrl+Q: " << ProgramHarness::Tail(mOutput)
                           << mProgram.DescribeStillRunning();
        CheckNothingIsLeftAfterExit(status);
    }

    // The program has ended with that status: it is 0, and nothing the test
    // started is left running.
    void CheckNothingIsLeftAfterExit(int status)
    {
        EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(mProgram.SanitizerReport(), "");
        mXDo.reset();
        mDisplay.reset();
        mServerClock.reset();
        mJack.Stop();
        mManager.Terminate(std::chrono::seconds(10));
        mXServer.Stop();
        if (mJackPid > 0) {
            EXPECT_FALSE(ProgramHarness::ProcessExists(mJackPid)) << "jackd is left";
        }
        EXPECT_FALSE(ProgramHarness::ProcessExists(mXPid)) << "Xvfb is left";
    }

    // Runs these xdotool commands on the test's X server, from the test's
    // own process (see XDoDriver).
    void XDoTool(std::string const& commands)
    {
        std::string failure;
        ASSERT_TRUE(RunXDo(commands, &failure)) << "xdotool " << commands << ": " << failure;
    }
    // The same, for a caller that handles a failure itself: whether all ran.
    bool RunXDo(std::string const& commands, std::string* failure)
    {
        if (mDisplay == nullptr) {
            *failure = "no connection to the test's X server";
            return false;
        }
        // One driver a server, on the test's connection to it: made again
        // for a connection or a server started since.
        if (mXDo == nullptr || mXDo->Connection() != mDisplay->Get() || mXDoServer != mXServer.Pid()) {
            mXDo = std::make_unique<XDoDriver>(mDisplay->Get());
            mXDoServer = mXServer.Pid();
        }
        return mXDo->Run(commands, failure);
    }

    // Sends one OSC message to the program's port: the address "/quorvex",
    // then oscsend's words (types, then values; see OscSendSocket).
    bool SendOsc(std::string const& arguments, std::string* failure) const
    {
        return OscSendSocket::Shared().Send(mOscReceivePort, "/quorvex", arguments, failure);
    }

    // Types keys into the document window (or another), as xdotool names
    // them ("ctrl+q").
    void TypeKeys(std::string const& keys) { TypeKeysInto(mWindow, keys); }
    void TypeKeysInto(Window window, std::string const& keys)
    {
        XDoTool("windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " + keys);
    }

    // Types keys into a window that may close before they reach it (a
    // dialog taking down its window): whether they could be typed.
    bool TryTypeKeysInto(Window window, std::string const& keys)
    {
        std::string failure;
        return RunXDo("windowfocus --sync " + std::to_string(window) + " key --clearmodifiers " + keys, &failure);
    }

    // Types text into the window's focused component (a text starting with
    // a minus sign too).
    void TypeText(std::string const& text)
    {
        XDoTool("windowfocus --sync " + std::to_string(mWindow) + " type --clearmodifiers --delay 20 -- '" + text +
                "'");
    }

    // Moves the pointer to a point of the screen and waits until it is
    // there (at once when it stands there already).
    void MovePointerTo(int x, int y) { XDoTool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y)); }

    // A click of the left button at a point of the screen.
    void ClickAt(int x, int y)
    {
        MovePointerTo(x, y);
        XDoTool("click 1");
    }
    void ClickOn(ComponentLine const& component) { ClickAt(component.rect.CentreX(), component.rect.CentreY()); }

    // The X server's time now (milliseconds), the clock it stamps the
    // presses with: read right after a press, it is that press's time or
    // later.
    bool ServerTime(unsigned long* time)
    {
        if (mServerClock == nullptr)
            mServerClock = std::make_unique<XServerClock>(mXServer.Display());
        return mServerClock->Now(time);
    }
    // Waits until the server's clock is past the program's double-click
    // delay (0.6 s between the stamps of two presses within 12 units both
    // ways) after a press read at `pressed`: a press near it is then a
    // click of its own, however late the server stamped the press before.
    // False when the server's clock did not get there in 30 s.
    bool WaitPastDoubleClickOf(unsigned long pressed)
    {
        if (mServerClock == nullptr)
            mServerClock = std::make_unique<XServerClock>(mXServer.Display());
        return mServerClock->WaitUntil(pressed + 700, std::chrono::seconds(30));
    }

    // The document window's menu bar among those dumped: the one shown
    // below the screen's top edge.
    static bool InTheDocumentWindow(ComponentLine const& bar) { return bar.rect.y > 0; }

    // A menu of the menu bar opened by a click on its name; `where` picks
    // the menu bar when several show that name (by default, the first).
    // Only a title that shows on the screen counts: the front window at its
    // place holds it whole. The dumps list a window the program has just
    // hidden until their next tick, and a click at its title's place would
    // reach no menu bar. True once a menu shows; a click that opened nothing
    // in 15 s is made again, on the title found anew, three clicks at most.
    bool OpenMenu(std::string const& name, std::function<bool(ComponentLine const&)> const& where = nullptr)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine menu;
            bool const found = WaitNudging(
                [&] {
                    std::vector<ComponentLine> const components = Components();
                    ComponentLine const* line = ProgramSessionDumps::FindComponent(
                        components, "MenuBarComponent::AccessibleItemComponent", [&](ComponentLine const& c) {
                            return c.Text() == name && c.rect.width > 0 && (!where || where(c)) && ShowsWhole(c.rect);
                        });
                    if (line != nullptr)
                        menu = *line;
                    return line != nullptr;
                },
                std::chrono::seconds(30));
            if (!found)
                return false;
            ClickOn(menu);
            if (WaitNudging([&] { return AMenuShows(); }, std::chrono::seconds(attempt == 0 ? 15 : 30)))
                return true;
        }
        return false;
    }

    // Whether an area of the screen shows whole in the front window at its
    // place.
    bool ShowsWhole(ScreenRect const& area) const
    {
        if (mDisplay == nullptr)
            return false;
        Window const window = mDisplay->TopWindowAt(area.CentreX(), area.CentreY());
        int x = 0, y = 0, width = 0, height = 0;
        return window != 0 && mDisplay->Geometry(window, &x, &y, &width, &height) && area.x >= x && area.y >= y &&
               area.x + area.width <= x + width && area.y + area.height <= y + height;
    }

    // Whether a menu shows an item (any menu).
    bool AMenuShows() const
    {
        std::vector<ComponentLine> const components = Components();
        return ProgramSessionDumps::FindComponent(components, "PopupMenu::HelperClasses::ItemComponent",
                                                  [](ComponentLine const&) { return true; }) != nullptr;
    }

    // Chooses the item of that text in the open menu. The menu highlights
    // the item under the pointer on its own timer and triggers only a
    // highlighted item on release: the pointer rests on the item first, and
    // a click that came too early is made again. The item counts as chosen
    // once `chosen` says so; by default, once the menu no longer shows it
    // (an item that ends the program is judged by the program's end: its
    // last dump may still show the menu open).
    bool ChooseMenuItem(std::string const& text, std::function<bool()> const& chosen = nullptr)
    {
        using namespace std::chrono_literals;
        ComponentLine line;
        if (!WaitNudging([&] { return MenuShows(text, &line); }, std::chrono::seconds(30)))
            return false;
        auto const took = [&] { return chosen ? chosen() : !MenuShows(text); };
        for (int attempt = 0; attempt < 10; ++attempt) {
            MovePointerTo(line.rect.CentreX(), line.rect.CentreY());
            PhaseTimes::Add("menu-pause", 500ms);
            std::this_thread::sleep_for(300ms);
            NudgePointer();
            std::this_thread::sleep_for(200ms);
            XDoTool("click 1");
            if (WaitNudging(took, std::chrono::seconds(5)))
                return true;
        }
        return false;
    }

    // The open menu's item of that text, when the menu shows it.
    bool MenuShows(std::string const& item, ComponentLine* found = nullptr) const
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* line =
            ProgramSessionDumps::FindComponent(components, "PopupMenu::HelperClasses::ItemComponent",
                                               [&](ComponentLine const& c) { return c.Text() == item; });
        if (line != nullptr && found != nullptr)
            *found = *line;
        return line != nullptr;
    }

    // Whether the program has logged a second open of the document, with
    // its result: that is logged once the open has found or made its window.
    bool SecondOpenLogged(std::filesystem::path const& document) const
    {
        std::string const open = "Document Open:\"" + document.filename().string() + "\"";
        std::string const output = mProgram.Output();
        size_t const first = output.find(open);
        size_t const second = first == std::string::npos ? first : output.find(open, first + 1);
        return second != std::string::npos && output.find("\n# ", second + open.size()) != std::string::npos;
    }

    // Waits until a window of that title is shown, or until none is.
    bool WaitForWindowShown(std::string const& title, bool shown)
    {
        Window found = 0;
        return WaitNudging([&] { return FindWindow(title, &found) == shown; }, std::chrono::seconds(30));
    }

    // The component of that kind whose first text starts with `text` (a
    // ticked toggle's with "[x] " before it; a switch taken at the next
    // start ends in " *"); waited for.
    bool FindShownStartingWith(char const* kind, std::string const& text, ComponentLine* found)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line =
                    ProgramSessionDumps::FindComponent(components, kind, [&](ComponentLine const& c) {
                        return c.rect.width > 0 &&
                               (c.Text().rfind(text, 0) == 0 || c.Text().rfind("[x] " + text, 0) == 0);
                    });
                if (line != nullptr)
                    *found = *line;
                return line != nullptr;
            },
            std::chrono::seconds(30));
    }

    // A switch of the preferences' "Advanced" page ("Enable Application
    // Console" unless told) ticked and taken with "Ok", as a person does it;
    // false (the components in the failure) when a step did not happen.
    ::testing::AssertionResult TickAdvancedSwitchWithOk(char const* console = "Enable Application Console")
    {
        using namespace std::chrono_literals;
        char const* const preferences = "Orvel-Player Preferences";
        TypeKeys("ctrl+comma");
        if (!WaitForWindowShown(preferences, true))
            return ::testing::AssertionFailure() << "no preferences window: " << ProgramHarness::Tail(mOutput);
        ComponentLine line;
        bool ticked = false;
        for (int attempt = 0; attempt < 3 && !ticked; ++attempt) {
            if (!FindShownStartingWith("TabBarButton", "Advanced", &line))
                return ::testing::AssertionFailure() << "no Advanced page:\n" << ComponentsText();
            ClickOn(line);
            if (!FindShownStartingWith("ToggleButton", console, &line))
                continue;
            if (line.Text().rfind("[x] ", 0) != 0)
                ClickOn(line);
            ticked = WaitNudging(
                [&] { return FindShownStartingWith("ToggleButton", console, &line) && line.Text()[0] == '['; }, 5s);
        }
        if (!ticked)
            return ::testing::AssertionFailure() << "the console switch could not be ticked:\n" << ComponentsText();
        if (!FindShownStartingWith("TextButton", "Ok", &line))
            return ::testing::AssertionFailure() << "no Ok:\n" << ComponentsText();
        ClickOn(line);
        if (!WaitForWindowShown(preferences, false))
            return ::testing::AssertionFailure() << "Ok did not close the preferences:\n" << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // Keys as a keyboard sends them: to the window that has the focus.
    void PressKeys(std::string const& keys) { XDoTool("key --clearmodifiers " + keys); }

    // The component of that kind showing that text, the last one in the
    // dump (the front window's come last); waited for, up to 30 s. A wait's
    // condition looks with ShownNow: a wait inside it would hold every look
    // of the outer wait up to 30 s while what it waits for never comes (the
    // program ended, the question gone).
    bool FindShown(char const* kind, std::string const& text, ComponentLine* found)
    {
        return WaitNudging([&] { return ShownNow(kind, text, found); }, std::chrono::seconds(30));
    }
    // The same, looked for once in the dump as it stands.
    bool ShownNow(char const* kind, std::string const& text, ComponentLine* found)
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* last = nullptr;
        for (ComponentLine const& c : components)
            if (c.name.find(kind) != std::string::npos && c.Shows(text) && c.rect.width > 0)
                last = &c;
        if (last != nullptr)
            *found = *last;
        return last != nullptr;
    }

    // In the open folder chooser: the folder's path typed into its name field
    // ("file:") and Return, as a person does it; true once the chooser shows
    // that folder (it goes into a typed folder before it chooses one).
    ::testing::AssertionResult TypeAFolderPathAndReturnInTheChooser(std::string const& folder)
    {
        ComponentLine field;
        if (!FindChooserNameField(&field))
            return ::testing::AssertionFailure() << "no name field in the chooser:\n" << ComponentsText();
        ClickOn(field);
        XDoTool("type --clearmodifiers --delay 20 '" + folder + "'");
        XDoTool("key --clearmodifiers Return");
        if (!WaitNudging([&] { return ChooserShowsFolder(folder); }, std::chrono::seconds(30)))
            return ::testing::AssertionFailure() << "the chooser did not go into the folder typed:\n"
                                                 << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // Ctrl+O typed into the window (the document window unless told), the
    // document's path typed into the chooser's name field, and Return; then
    // the document's window is waited for.
    void OpenByPath(std::filesystem::path const& path, std::string const& title, Window from = 0)
    {
        using namespace std::chrono_literals;
        TypeKeysInto(from != 0 ? from : mWindow, "ctrl+o");
        // The keys go to the chooser once it holds the focus, and its name
        // field lies where it is drawn once the chooser is placed.
        ASSERT_TRUE(WaitForChooserPlacedWithTheKeys("Open Document(s)")) << "no open chooser";
        ComponentLine field;
        ASSERT_TRUE(FindChooserNameField(&field)) << "no open chooser:\n" << ComponentsText();
        TypeOverTheChooserName(field, path.string());
        // Return in the field takes the name typed, whenever the program
        // reads the keys.
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitNudging([&] { return mDisplay->FindWindows("Open Document(s)").empty(); }, 30s))
            << "the chooser stays:\n"
            << ComponentsText();
        ASSERT_TRUE(WaitForWindowShown(title, true)) << ProgramHarness::Tail(mOutput);
    }

    // The file chooser's name field ("file:"), shown; waited for.
    bool FindChooserNameField(ComponentLine* field)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line = ProgramSessionDumps::FindControlOfLabel(components, "file:", "TextEditor");
                if (line != nullptr)
                    *field = *line;
                return line != nullptr && line->rect.width > 0;
            },
            std::chrono::seconds(30));
    }

    // A click on the chooser's name field, then the text typed over all it
    // held, as a person replaces a name.
    void TypeOverTheChooserName(ComponentLine const& field, std::string const& text)
    {
        ClickOn(field);
        XDoTool("key --clearmodifiers ctrl+a");
        XDoTool("type --clearmodifiers --delay 20 '" + text + "'");
    }

    // Whether the chooser shows that folder (its path in the folder box).
    bool ChooserShowsFolder(std::string const& folder) const
    {
        return ProgramSessionDumps::FindComponent(
                   Components(), "ComboBox", [&](ComponentLine const& c) { return c.Text() == folder; }) != nullptr;
    }

    // The rows the chooser lists, top to bottom.
    std::vector<std::string> ChooserRows() const
    {
        std::vector<ComponentLine> rows;
        for (ComponentLine const& c : Components())
            if (ProgramSessionDumps::IsChooserRow(c))
                rows.push_back(c);
        std::sort(rows.begin(), rows.end(),
                  [](ComponentLine const& a, ComponentLine const& b) { return a.rect.y < b.rect.y; });
        std::vector<std::string> texts;
        for (ComponentLine const& c : rows)
            texts.push_back(c.Text());
        return texts;
    }

    // The chooser's row showing that text; waited for.
    bool FindChooserRow(std::string const& shown, ComponentLine* row)
    {
        return WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* line =
                    ProgramSessionDumps::FindComponent(components, "ItemComponent", [&](ComponentLine const& c) {
                        return ProgramSessionDumps::IsChooserRow(c) && c.Text() == shown;
                    });
                if (line != nullptr)
                    *row = *line;
                return line != nullptr;
            },
            std::chrono::seconds(30));
    }

    // Waits until the chooser of that title holds the keys where it is
    // drawn: its window has the focus, and its browser stands at the
    // window's place. Under a window manager that comes a moment after the
    // window shows: until then keys go elsewhere, and its controls lie
    // elsewhere than where the dump places them.
    ::testing::AssertionResult WaitForChooserPlacedWithTheKeys(std::string const& title)
    {
        bool const placed = WaitNudging(
            [&] {
                Window chooser = 0;
                int x = 0, y = 0, width = 0, height = 0;
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* browser = ProgramSessionDumps::FindComponent(components, "JCRawFileBrowser");
                return browser != nullptr && mDisplay->FocusedWindowTitle() == title && FindWindow(title, &chooser) &&
                       mDisplay->Geometry(chooser, &x, &y, &width, &height) && browser->rect.x == x &&
                       browser->rect.y == y;
            },
            std::chrono::seconds(30));
        if (!placed)
            return ::testing::AssertionFailure()
                   << "the chooser " << title << " does not hold the keys where it is placed: focused \""
                   << mDisplay->FocusedWindowTitle() << "\"\n"
                   << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // Clicks the control (found by `find`) until the window of that title
    // shows: a click while a window still takes its place can fall beside.
    ::testing::AssertionResult ClickUntilShown(std::function<bool(ComponentLine*)> const& find,
                                               std::string const& title)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine control;
            if (!find(&control))
                return ::testing::AssertionFailure() << "nothing to click for " << title << ":\n" << ComponentsText();
            ClickOn(control);
            Window found = 0;
            if (WaitNudging([&] { return FindWindow(title, &found); }, std::chrono::seconds(10)))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no window " << title << ":\n"
                                             << ComponentsText() << ProgramHarness::Tail(mOutput);
    }

    // Escape into the window of that title until it is gone (a key typed
    // before the window takes the keys is lost); whether it went.
    bool EscapeUntilClosed(std::string const& title)
    {
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            Window window = 0;
            if (FindWindow(title, &window))
                TryTypeKeysInto(window, "Escape");
            closed = WaitForWindowShown(title, false);
        }
        return closed;
    }

    // The component of that kind showing that text, clicked; false when
    // none shows.
    bool ClickShown(char const* kind, std::string const& text)
    {
        ComponentLine found;
        if (!FindShown(kind, text, &found))
            return false;
        ClickOn(found);
        return true;
    }

    // The preferences (Ctrl+Comma) shown, and their "Record" tab found:
    // `tab` takes it.
    ::testing::AssertionResult ShowThePreferencesAndFindTheRecordTab(ComponentLine* tab)
    {
        TypeKeys("ctrl+comma");
        if (!WaitForWindowShown("Orvel-Player Preferences", true))
            return ::testing::AssertionFailure() << "no preferences: " << ProgramHarness::Tail(mOutput);
        if (!FindShown("TabBarButton", "Record", tab))
            return ::testing::AssertionFailure() << "no Record page:\n" << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // The preferences (Ctrl+Comma) and a click on their "Record" tab.
    ::testing::AssertionResult ShowThePreferencesRecordPage()
    {
        ComponentLine tab;
        if (::testing::AssertionResult const shown = ShowThePreferencesAndFindTheRecordTab(&tab); !shown)
            return shown;
        ClickOn(tab);
        return ::testing::AssertionSuccess();
    }

    // The preferences' "Ok", their window gone.
    ::testing::AssertionResult ClosePreferencesWithOk()
    {
        if (!ClickShown("TextButton", "Ok"))
            return ::testing::AssertionFailure() << "no Ok in the preferences:\n" << ComponentsText();
        if (!WaitForWindowShown("Orvel-Player Preferences", false))
            return ::testing::AssertionFailure() << "the preferences stay:\n" << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // The preferences (Ctrl+Comma), their "Record" page and its "...": the
    // record folder's chooser shows.
    ::testing::AssertionResult OpenRecordFolderChooser()
    {
        ComponentLine tab;
        if (::testing::AssertionResult const shown = ShowThePreferencesAndFindTheRecordTab(&tab); !shown)
            return shown;
        // The page shows its "..." once the click on the tab is read, on a
        // busy machine well after it. The tab is found again at each try:
        // under a window manager the window moves once its frame is known,
        // which may come after it showed.
        return ClickUntilShown(
            [&](ComponentLine* found) {
                return WaitNudging(
                    [&] {
                        if (ShownNow("TextButton", "...", found))
                            return true;
                        if (ShownNow("TabBarButton", "Record", &tab))
                            ClickOn(tab);
                        return ShownNow("TextButton", "...", found);
                    },
                    std::chrono::seconds(30));
            },
            "Record Save Location");
    }

    // "Audio Plugins" (Ctrl+Shift+Alt+L) and its "Search Paths...": the
    // "Plugins Search Paths" dialog shows.
    ::testing::AssertionResult OpenPluginSearchPaths()
    {
        TypeKeys("ctrl+shift+alt+l");
        if (!WaitForWindowShown("Audio Plugins", true))
            return ::testing::AssertionFailure() << "no Audio Plugins: " << ProgramHarness::Tail(mOutput);
        return ClickUntilShown([&](ComponentLine* found) { return FindShown("TextButton", "Search Paths...", found); },
                               "Plugins Search Paths");
    }

    // The "+" of the open "Plugins Search Paths": its folder chooser shows.
    ::testing::AssertionResult OpenSearchPathFolderChooser()
    {
        return ClickUntilShown(
            [&](ComponentLine* found) {
                // "+" is the left one of the dialog's two image buttons.
                return WaitNudging(
                    [&] {
                        ComponentLine const* plus = nullptr;
                        std::vector<ComponentLine> const components = Components();
                        for (ComponentLine const& c : components)
                            if (c.name.find("JCImageButton") != std::string::npos && c.rect.width > 0 &&
                                (plus == nullptr || c.rect.x < plus->rect.x))
                                plus = &c;
                        if (plus != nullptr)
                            *found = *plus;
                        return plus != nullptr;
                    },
                    std::chrono::seconds(30));
            },
            "Select Plugins Search Paths");
    }

    // Whether a table shows the folder in a cell (with or without its last
    // "/"): the search paths list it so.
    bool TableShowsFolder(std::string const& folder) const
    {
        for (ComponentLine const& c : Components())
            if (c.name.find("TableListBox") != std::string::npos && (c.Shows(folder) || c.Shows(folder + "/")))
                return true;
        return false;
    }

    // Whether a field shows a path that starts with the folder's: the
    // record page shows its folder so.
    bool FieldShowsFolder(std::string const& folder) const
    {
        for (ComponentLine const& c : Components())
            if (c.name.find("TextEditor") != std::string::npos && c.Text().rfind(folder, 0) == 0)
                return true;
        return false;
    }

    // Waits for the condition after input. The toolkit reads the events of
    // its X connection when new data comes in on it: an event that came in
    // while it was reading a reply can wait for the next one, and on a
    // loaded machine a key or a click sometimes does. Each second without
    // the state the pointer is nudged one pixel and back, as a hand would:
    // it ends where it was, and wakes the program.
    template <class Condition>
    bool WaitNudging(Condition&& condition, std::chrono::seconds limit)
    {
        using namespace std::chrono_literals;
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!ProgramHarness::WaitFor(condition, 1s)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            if (!NudgePointer())
                return false;
        }
        return true;
    }

    // The pointer one pixel aside and back: through XTest on the test's
    // own connection, or as the typing tool moves it when that has no XTest.
    // Whether it moved.
    bool NudgePointer()
    {
        if (mDisplay != nullptr && XPointerNudge::Nudge(mDisplay->Get()))
            return true;
        std::string failure;
        return RunXDo("mousemove_relative --sync 1 0 mousemove_relative --sync -- -1 0", &failure);
    }

    bool FindWindow(std::string const& title, Window* window) const
    {
        std::vector<Window> const found = mDisplay->FindWindows(title);
        if (found.empty())
            return false;
        *window = found.front();
        return true;
    }

    // The document window shows the edited mark ("*" before the title)
    // or not.
    bool ShowsEditedMark(bool edited) const
    {
        Window window = 0;
        return FindWindow(edited ? "*" + mTitle : mTitle, &window);
    }

    std::vector<PanelLine> Panels() const { return ProgramSessionDumps::ReadPanels(mDump); }
    // The dump of the view in that window only, which the program writes
    // beside the shared one, named after the window's ID.
    std::filesystem::path WindowDump(Window window) const
    {
        return mDump.string() + ".window-" + std::to_string(window);
    }
    std::vector<PanelLine> PanelsOf(Window window) const { return ProgramSessionDumps::ReadPanels(WindowDump(window)); }
    std::string PanelsTextOf(Window window) const { return ProgramHarness::ReadText(WindowDump(window)); }

    // The title bar of the first panel of that class (and of that node,
    // when one is given) that shows one with some width: the bar stands
    // among the three lines after its panel in the dump.
    bool FindTitleBarOf(std::string const& panelName, PanelLine* title, long node = -1) const
    {
        std::vector<PanelLine> const panels = Panels();
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i].name != panelName || (node >= 0 && panels[i].node != node))
                continue;
            for (std::size_t k = i + 1; k < panels.size() && k < i + 4; ++k)
                if (panels[k].name == "CSmartTitleHandle" && panels[k].rect.width > 0) {
                    *title = panels[k];
                    return true;
                }
        }
        return false;
    }

    // Where a title bar takes a tap: the title is drawn from the bar's left
    // end, and only what is drawn takes touches. A tap right of it falls on
    // the slate under the bar, which toggles the selection of its object
    // (a sequence inspected alone is then inspected no more). The middle of
    // the bar's first square is always drawn.
    static int TitleGripX(PanelLine const& title)
    {
        return title.rect.x + std::min(title.rect.width, title.rect.height) / 2;
    }
    void ClickOnTitleBar(PanelLine const& title) { ClickAt(TitleGripX(title), title.rect.CentreY()); }

    // A panel looked for in the view's dump: the last one of that class
    // (and of that tooltip, for buttons, which share their class).
    struct SoughtPanel {
        char const* name;
        long tip;
        PanelLine* found;
    };
    // Whether one dump shows every panel sought, each with some width; they
    // are then read into their `found`. When the main panel is among them,
    // the others must also stand within it (16 pixels of slack, for drawers
    // that poke out): while the view takes its size at start, its controls
    // stand at places of a smaller view.
    bool ShowsPanels(std::vector<SoughtPanel> const& sought) const
    {
        std::vector<PanelLine> const panels = Panels();
        std::vector<PanelLine const*> found;
        PanelLine const* main = nullptr;
        for (SoughtPanel const& s : sought) {
            PanelLine const* last = nullptr;
            for (PanelLine const& panel : panels)
                if (panel.name == s.name && (s.tip < 0 || panel.tip == s.tip))
                    last = &panel;
            if (last == nullptr || last->rect.width <= 0)
                return false;
            if (last->name == "CMainPanel")
                main = last;
            found.push_back(last);
        }
        constexpr int kSlack = 16;
        for (PanelLine const* panel : found) {
            if (main == nullptr)
                break;
            ScreenRect const r = panel->rect;
            ScreenRect const m = main->rect;
            if (r.x < m.x - kSlack || r.y < m.y - kSlack || r.x + r.width > m.x + m.width + kSlack ||
                r.y + r.height > m.y + m.height + kSlack)
                return false;
        }
        for (std::size_t i = 0; i < sought.size(); ++i)
            *sought[i].found = *found[i];
        return true;
    }

    // Waits for the panels (the view dumps its panels once it has drawn).
    bool WaitForPanels(std::vector<SoughtPanel> const& sought) const
    {
        return ProgramHarness::WaitFor([&] { return ShowsPanels(sought); }, std::chrono::seconds(30));
    }
    std::vector<ComponentLine> Components() const
    {
        return ProgramSessionDumps::ReadComponents(mDump.string() + ".toolkit");
    }
    std::string ComponentsText() const { return ProgramHarness::ReadText(mDump.string() + ".toolkit"); }
    std::string PanelsText() const { return ProgramHarness::ReadText(mDump); }

    // The whole screen as it shows now.
    XWindowPixels GrabScreen() const { return mDisplay->Grab(DefaultRootWindow(mDisplay->Get())); }
    // Grabs the whole screen until it passes `shows` or the limit passes;
    // whether it did, the last grab in *shot. Every check of pixels goes
    // through here: the program draws some time after the dumps report the
    // state drawn.
    template <class Shows>
    bool WaitForScreen(Shows&& shows, XWindowPixels* shot,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        return mDisplay->WaitForPixels(DefaultRootWindow(mDisplay->Get()), std::forward<Shows>(shows), shot, limit);
    }

    // The pixels of a region of the screen as they show now, row by row
    // (empty when the screen cannot be read).
    std::vector<uint32_t> GrabRegion(ScreenRect const& region) const
    {
        // Only the region crosses from the server: a wait polls it, and the
        // whole screen costs a hundred times a small region's bytes.
        Display* const display = mDisplay->Get();
        if (display == nullptr)
            return {};
        int const screen = DefaultScreen(display);
        int const left = std::max(region.x, 0), top = std::max(region.y, 0);
        int const right = std::min(region.x + region.width, DisplayWidth(display, screen));
        int const bottom = std::min(region.y + region.height, DisplayHeight(display, screen));
        return XGrabWindowArea(display, DefaultRootWindow(display), left, top, right - left, bottom - top).pixels;
    }

    // Waits until the region shows something else than `before`: the
    // program has drawn what the input before the wait did.
    bool WaitForRegionChange(ScreenRect const& region, std::vector<uint32_t> const& before,
                             std::chrono::seconds limit = std::chrono::seconds(30))
    {
        return WaitNudging(
            [&] {
                std::vector<uint32_t> const now = GrabRegion(region);
                return !now.empty() && now != before;
            },
            limit);
    }

    // Waits until the region stands still (three grabs in a row, 150 ms
    // apart, show the same pixels): an animation or a glide there is over.
    // The pixels then shown go to *still when given.
    bool WaitForRegionStill(ScreenRect const& region, std::vector<uint32_t>* still = nullptr,
                            std::chrono::seconds limit = std::chrono::seconds(30))
    {
        using namespace std::chrono_literals;
        PhaseTimes::Scope const timed("region-still");
        std::vector<uint32_t> previous = GrabRegion(region);
        int same = 0;
        bool const stood = WaitNudging(
            [&] {
                std::this_thread::sleep_for(150ms);
                std::vector<uint32_t> const now = GrabRegion(region);
                same = !now.empty() && now == previous ? same + 1 : 0;
                previous = now;
                return same >= 2;
            },
            limit);
        if (still != nullptr)
            *still = previous;
        return stood;
    }

    // Saves a grab of the whole screen (or the one given) where
    // ORVEL_TEST_SNAPSHOTS says, to look at.
    void SaveSnapshot(std::string const& name) const
    {
        if (SnapshotsWanted() && mDisplay != nullptr)
            SaveSnapshot(GrabScreen(), name);
    }
    void SaveSnapshot(XWindowPixels const& shot, std::string const& name) const
    {
        if (SnapshotsWanted())
            shot.WritePng((std::filesystem::path(std::getenv("ORVEL_TEST_SNAPSHOTS")) / name).string());
    }
    static bool SnapshotsWanted()
    {
        char const* folder = std::getenv("ORVEL_TEST_SNAPSHOTS");
        return folder != nullptr && folder[0] != '\0';
    }

    // The program has logged that it loaded the document's sounds, that
    // many in all.
    bool SoundsLoaded(unsigned int count) const
    {
        return mProgram.Output().find("# PROVIDERS: Has finished to load some sounds (" + std::to_string(count) +
                                      " in total).") != std::string::npos;
    }

    // The OSC ports of the test's programs, held until the test ends (after
    // every program and listener it started).
    UdpPortLeases mUdpPorts;
    ProgramHarness::Preferences mPreferences;
    // The row running, in a test that runs the rows of a table one after
    // the other (ProgramSharedSession); empty otherwise.
    std::string mRowName;
    // Whether Launch waits for the document view to fill its window (a
    // test of a document that fails to open has none).
    bool mWaitForView = true;
    // Whether the pointer waits in the screen's last corner, away from the
    // windows, when the program starts: its first pointer event is then the
    // test's.
    bool mPointerInCornerAtStart = false;
    // Whether Launch starts a window manager (openbox) before the program:
    // windows then stand in its frames and are raised and focused through
    // it, as on a desktop.
    bool mWindowManager = false;
    // The size of the test's X screen.
    int mScreenWidth = 1280;
    int mScreenHeight = 1024;
    // Documents named on the command line after the one Launch opens; their
    // windows are not waited for.
    std::vector<std::filesystem::path> mMoreDocuments;
    // Variables set in the program's environment, beside the harness's own.
    std::map<std::string, std::string> mEnvironment;
    SoundFixtures::TempFolder mTemp;
    std::filesystem::path mFolder;
    std::filesystem::path mHome;
    std::filesystem::path mDump;
    std::string mOutput;
    std::string mTitle;
    JackTestServer mJack;
    XvfbServer mXServer;
    // The program Launch starts (ProgramBinary).
    std::string mProgramBinary = ProgramBinary();
    ProgramProcess mProgram;
    ProgramProcess mManager;
    std::unique_ptr<XDisplayConnection> mDisplay;
    // Keys and pointer over mDisplay, for the server of that pid.
    std::unique_ptr<XDoDriver> mXDo;
    pid_t mXDoServer = -1;
    std::unique_ptr<XServerClock> mServerClock;
    Window mWindow = 0;
    int mOscReceivePort = 0;
    int mOscSendPort = 0;
    pid_t mJackPid = 0;
    pid_t mXPid = 0;
    // For PhaseTimes: when the test began, when Launch found the window.
    std::chrono::steady_clock::time_point mTestStart;
    std::chrono::steady_clock::time_point mWindowFoundAt;
};
