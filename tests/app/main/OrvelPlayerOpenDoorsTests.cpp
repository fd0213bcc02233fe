// What the other actors can do while a long open keeps the windows live,
// end to end: the built Orvel-Player runs the document "Concert" and opens
// "Large" (its sequences over the same sound) through Ctrl+O; the program's
// hold (ORVEL_TEST_HOLD_WORK) keeps that open in its views' making (its
// objects made, some of its slates), its progress window shown, until the
// test has acted through one door. Then
// the open ends: opened whole (its sequences read back over OSC) or
// cancelled, the other actor refused or answered once the open is done,
// the program live, nothing lost. One program serves every door that
// leaves it running; the end requests end theirs.

#include "app/shell/CAppLookAndFeel.h"
#include "tests/app/support/ProgramOscSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

// Enough sequences that the views' making, which tells a step every few
// slates, tells one past seven tenths of the open, where the hold waits; a
// second of work at most, under the checkers.
constexpr int kLargeSequences = 120;
constexpr char kLargeTitle[] = "Large";
// What the program logs as its hold begins.
constexpr char kHeld[] = "# WORK: Held at ";

class OrvelPlayerOpenDoors : public ProgramOscSession
{
protected:
    void SetUp() override
    {
        ProgramOscSession::SetUp();
        mHold = HoldLongWorkWithFile();
        mZenity.Install(mFolder, &mEnvironment);
        mPreferences.oscSendEnabled = true;
        mPointerInCornerAtStart = true;
        // The window manager's close requests are the toolkit's only where
        // a manager runs.
        mWindowManager = true;
    }

    // Concert launched, Large saved beside it over a sound of its own:
    // while Large's open holds, its sound is listed and no whole document
    // uses it.
    void LaunchConcertBesideLarge()
    {
        SaveFixtureDocument();
        QVProvider* const sound = WriteSound("Large.wav", 0.5);
        ASSERT_NE(sound, nullptr);
        MixDocument large;
        large.AddSequences(sound, 0.5, kLargeSequences);
        mLarge = SaveDocument(large.document, kLargeTitle);
        ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
        mConcert = mWindow;
        ASSERT_NO_FATAL_FAILURE(StartOscDump());
    }

    // The purge button of Loaded Sounds: the second of its small image
    // buttons from the left.
    bool FindPurgeButton(ComponentLine* purge) const
    {
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0;
        if (!FindWindow("Loaded Sounds", &window) || !mDisplay->Geometry(window, &x, &y, &width, &height))
            return false;
        std::vector<ComponentLine> buttons;
        for (ComponentLine const& c : Components())
            if (c.name.find("JCImageButton") != std::string::npos && c.rect.width == 16 && c.rect.x >= x &&
                c.rect.y >= y && c.rect.x < x + width && c.rect.y < y + height)
                buttons.push_back(c);
        std::sort(buttons.begin(), buttons.end(),
                  [](ComponentLine const& a, ComponentLine const& b) { return a.rect.x < b.rect.x; });
        if (buttons.size() < 2)
            return false;
        *purge = buttons[1];
        return true;
    }

    // Ctrl+O in Concert's window, Large chosen: its open runs to the hold
    // and shows its progress, whose Cancel button is kept.
    void StartHeldOpen()
    {
        std::ofstream(mHold) << "held\n";
        std::size_t const holds = mProgram.CountInOutput(kHeld);
        int const call = mZenity.Calls();
        TypeKeysInto(mConcert, "ctrl+o");
        std::vector<std::string> args;
        ASSERT_TRUE(mZenity.WaitForCall(call, &args)) << "the chooser did not run: " << ProgramHarness::Tail(mOutput);
        mZenity.Answer(call, mLarge.string() + "\n");
        ComponentLine progress;
        ASSERT_TRUE(WaitNudging(
            [&] { return FindAlertSaying("Opening the document \"Large", &progress) || !mProgram.IsRunning(); }, 120s))
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(FindShown("TextButton", "Cancel", &mCancel)) << ComponentsText();
        // Held in Large's views' making.
        ASSERT_TRUE(WaitNudging([&] { return mProgram.CountInOutput(kHeld) > holds || !mProgram.IsRunning(); }, 120s))
            << ProgramHarness::Tail(mOutput);
        std::string const output = mProgram.Output();
        std::size_t const views = output.rfind("The document \"Large\" is set up: its views are made");
        ASSERT_NE(views, std::string::npos) << ProgramHarness::Tail(mOutput);
        EXPECT_LT(views, output.rfind(kHeld)) << "held before the views' making";
        EXPECT_GT(views, output.rfind("Document Open:\"Large.qvd\"")) << "held in an earlier open";
    }

    // The brightness of Cancel's face in a grab of it: a column inside the
    // ring of the keys, left of the text. The pointer over Cancel darkens
    // its face by a tenth; the ring, which comes and goes with the keys,
    // tints it without darkening it. False when the column is not Cancel's
    // face, which is a light gradient darkening down the column at nearly
    // every row and never lightening: not a blocked window that the window
    // manager raised over it on a click (until the program puts the progress
    // window back in front), nor that window's pixels left there until the
    // progress window paints again, nor a progress window not painted yet.
    bool FaceBrightness(std::vector<uint32_t> const& pixels, int* sum) const
    {
        int const column = kCAppFocusRingInset + kCAppFocusRingThickness + 2;
        int const width = mCancel.rect.width, height = mCancel.rect.height;
        if (pixels.size() != static_cast<std::size_t>(width * height))
            return false;
        *sum = 0;
        int previous = 256, darker = 0, rows = 0;
        for (int row = height / 4; row < height * 3 / 4; ++row, ++rows) {
            uint32_t const p = pixels[row * width + column];
            int const brightness = static_cast<int>(std::max({(p >> 16) & 255u, (p >> 8) & 255u, p & 255u}));
            if (brightness < 96 || brightness > 250 || brightness > previous)
                return false;
            darker += brightness < previous && row > height / 4 ? 1 : 0;
            previous = brightness;
            *sum += brightness;
        }
        return 2 * darker >= rows - 1;
    }

    // Cancel's face as the screen shows it now, when it shows it.
    bool CancelFace(int* sum) const { return FaceBrightness(GrabRegion(mCancel.rect), sum); }

    // Waits until the program has handled the X events sent before: Cancel,
    // hovered after them, shows it, and shows it no more once the pointer
    // has left it for the progress window's background. The keys may come
    // back to the progress window meanwhile (another of the program's
    // windows held them: a door's keys, a click), through the window manager
    // and as late as a loaded machine makes it: the ring they bring is no
    // sign of the pointer. Only readings of Cancel's face count, the first
    // one too: after a click on a blocked window, that window may lie over
    // Cancel for a while.
    void WaitUntilHandled()
    {
        int away = 0;
        bool const shown = WaitNudging([&] { return CancelFace(&away); }, 60s);
        if (!shown)
            SaveSnapshot("open-doors-cancel-not-shown.png");
        ASSERT_TRUE(shown) << "Cancel's face does not show";
        // Half the darkening of the pointer over it, on each pixel read.
        int const margin = 12 * (mCancel.rect.height * 3 / 4 - mCancel.rect.height / 4);
        int face = 0;
        MovePointerTo(mCancel.rect.CentreX(), mCancel.rect.CentreY());
        bool const over = WaitNudging([&] { return CancelFace(&face) && face < away - margin; }, 60s);
        if (!over)
            SaveSnapshot("open-doors-cancel-not-hovered.png");
        ASSERT_TRUE(over) << "Cancel does not show the pointer over it";
        MovePointerTo(mCancel.rect.x - 8, mCancel.rect.CentreY());
        bool const left = WaitNudging([&] { return CancelFace(&face) && face > away - margin; }, 60s);
        if (!left)
            SaveSnapshot("open-doors-cancel-still-hovered.png");
        ASSERT_TRUE(left) << "Cancel still shows the pointer";
    }

    // The open still waits at its hold, its progress shown.
    void ExpectStillHeld()
    {
        ComponentLine progress;
        EXPECT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(FindAlertSaying("Opening the document \"Large", &progress)) << ComponentsText();
        Window window = 0;
        EXPECT_FALSE(FindWindow(kLargeTitle, &window)) << "the open ended while held";
    }

    // Lets the held open end.
    void Release() { fs::remove(mHold); }

    // Whether the active document comes to have that many sequences, asked
    // again while no reply comes (a loaded machine may answer late).
    bool ActiveSequencesAre(int count) const
    {
        return ProgramHarness::WaitFor([&] { return SequencesAskedOverOsc() == count; }, 60s, 100ms);
    }

    // The value of the key of Concert's player comes to be that.
    bool ConcertPlayerValueIs(std::string const& key, double value) const
    {
        double read = 0.0;
        return ProgramHarness::WaitFor([&] { return DumpedValue(":Strings:1", key, &read) && read == value; }, 60s,
                                       100ms);
    }

    // The held open has ended with Large opened and active, all of it there.
    void ExpectLargeOpenedWhole()
    {
        Window window = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(kLargeTitle, &window) || !mProgram.IsRunning(); }, 120s))
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(ActiveSequencesAre(kLargeSequences)) << SequencesAskedOverOsc() << ProgramHarness::Tail(mOutput);
        mLargeWindow = window;
    }

    // Ctrl+W closes Large (unedited: nothing asked) for the next open.
    void CloseLarge()
    {
        TypeKeysInto(mLargeWindow, "ctrl+w");
        ASSERT_TRUE(WaitForWindowShown(kLargeTitle, false)) << ComponentsText() << ProgramHarness::Tail(mOutput);
    }

    bool ConcertShows() const
    {
        Window window = 0;
        return FindWindow(kTitle, &window) || FindWindow("*" + std::string(kTitle), &window);
    }

    // Sends the window manager's close request (WM_DELETE_WINDOW) to a window.
    void AskToClose(Window window)
    {
        Display* const display = mDisplay->Get();
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }

    // The progress window: the program's window titled as its alerts are
    // that holds the Cancel button.
    Window ProgressWindow() const
    {
        Display* const display = mDisplay->Get();
        for (Window const window : mDisplay->FindWindows("Orvel-Player")) {
            XWindowAttributes a;
            int x = 0, y = 0;
            Window child = 0;
            if (XGetWindowAttributes(display, window, &a) != 0 &&
                XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) &&
                x <= mCancel.rect.x && y <= mCancel.rect.y && x + a.width >= mCancel.rect.x + mCancel.rect.width &&
                y + a.height >= mCancel.rect.y + mCancel.rect.height)
                return window;
        }
        return 0;
    }

    // The end request `signal` sent while the open holds: answered once it
    // is done, with the question about Concert's changes, and the program
    // ends well.
    void EndRequestWaitsForTheOpen(int signal)
    {
        std::size_t const cancelledBefore = mProgram.CountInOutput("The open of the document \"Large\" was cancelled");
        ASSERT_NO_FATAL_FAILURE(StartHeldOpen());
        ASSERT_EQ(kill(mProgram.Pid(), signal), 0);
        ASSERT_NO_FATAL_FAILURE(WaitUntilHandled());
        ExpectStillHeld();
        EXPECT_EQ(mProgram.CountInOutput("the system asked the program to end"), 0u) << ProgramHarness::Tail(mOutput);
        Release();
        ASSERT_TRUE(WaitNudging(
            [&] { return mProgram.CountInOutput("the system asked the program to end") > 0 || !mProgram.IsRunning(); },
            120s))
            << ProgramHarness::Tail(mOutput);
        std::string const output = mProgram.Output();
        EXPECT_LT(output.find("Document Open:\"Large.qvd\""), output.find("the system asked the program to end"));
        EXPECT_EQ(mProgram.CountInOutput("The open of the document \"Large\" was cancelled"), cancelledBefore);
        int status = -1;
        bool const ended = WaitNudging(
            [&] { return mProgram.WaitForExit(0ms, &status) || ShownNow("TextButton", "Don't Save", &mAnswer); }, 60s);
        ASSERT_TRUE(ended) << ComponentsText() << ProgramHarness::Tail(mOutput);
        if (mProgram.IsRunning()) {
            ClickOn(mAnswer);
            ASSERT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 60s))
                << ComponentsText() << ProgramHarness::Tail(mOutput);
        }
        CheckNothingIsLeftAfterExit(status);
    }

    fs::path mHold;
    fs::path mLarge;
    Window mConcert = 0;
    Window mLargeWindow = 0;
    ComponentLine mCancel;
    ComponentLine mAnswer;
    ZenityStandIn mZenity;
};

// One row a door: what it does while the open holds, and what the test
// checks of it once the open is done. `cancels`: the door ends the open.
// `sameHold`: the door acts in the hold of the row before (doors refused
// alike share one open, which each row checks).
struct OpenDoor {
    char const* name;
    std::function<void()> act;
    std::function<void()> after;
    bool cancels = false;
    bool sameHold = false;
};

TEST_F(OrvelPlayerOpenDoors, EachDoorIsRefusedOrWaitsWhileALongOpenHoldsAndTheOpenEndsWhole)
{
    ASSERT_NO_FATAL_FAILURE(LaunchConcertBesideLarge());
    ComponentLine fileMenu;
    ASSERT_TRUE(FindShown("MenuBarComponent::AccessibleItemComponent", "File", &fileMenu)) << ComponentsText();
    ASSERT_NE(WriteSound("Dropped.wav", 0.5), nullptr);
    int chooserCalls = 0;
    // Loaded Sounds shows beside Concert, for its purge.
    TypeKeysInto(mConcert, "ctrl+shift+alt+s");
    ASSERT_TRUE(WaitForWindowShown("Loaded Sounds", true)) << ComponentsText();

    std::vector<OpenDoor> const doors = {
        // The window manager's close of the progress window cancels the open.
        {"window manager's close of the progress window",
         [&] {
             Window const progress = ProgressWindow();
             ASSERT_NE(progress, 0u) << ComponentsText();
             AskToClose(progress);
         },
         [] {}, true},
        // OSC acts at once on the active document, Concert, never on the
        // half-made one nor later on Large: a value set is Concert's, a dump
        // lists Concert's one sequence; once Large is opened, no message
        // looked for Concert's player in it (Large has none of that name).
        {"OSC",
         [&] {
             Osc("sssf player :Strings:1 speed 2");
             EXPECT_TRUE(ConcertPlayerValueIs("speed", 2.0)) << ProgramHarness::Tail(mOutput);
             EXPECT_TRUE(ActiveSequencesAre(1)) << SequencesAskedOverOsc();
         },
         [&] { EXPECT_EQ(mProgram.CountInOutput("OSC No object"), 0u) << ProgramHarness::Tail(mOutput); }},
        // A click on Concert's menu bar opens no menu, then or later.
        {"click on the other window's menu", [&] { ClickOn(fileMenu); },
         [&] { EXPECT_FALSE(MenuShows("Open...")) << ComponentsText(); }},
        // Concert's keys go to the progress window: Ctrl+O opens no second
        // chooser, Ctrl+W closes nothing.
        {"keys on the other window",
         [&] {
             chooserCalls = mZenity.Calls();
             XDoTool("windowfocus " + std::to_string(mConcert) + " key ctrl+o ctrl+w");
         },
         [&] {
             EXPECT_EQ(mZenity.Calls(), chooserCalls) << "a second chooser ran";
             EXPECT_TRUE(ConcertShows()) << "Concert was closed";
         },
         false, true},
        // A sound dropped on Concert makes no sequence there, then or later.
        {"drop on the other window",
         [&] {
             XdndDragSource source(mXServer.Display());
             source.DropFiles(mConcert, 300, 300, {mFolder / "Dropped.wav"});
         },
         [&] { EXPECT_EQ(mProgram.CountInOutput("Dropped.wav"), 0u) << ProgramHarness::Tail(mOutput); }, false, true},
        // The window manager's close of Concert's window is refused.
        {"window manager's close of the other window", [&] { AskToClose(mConcert); },
         [&] { EXPECT_TRUE(ConcertShows()) << "Concert was closed"; }, false, true},
        // The purge of Loaded Sounds is refused: the sound Large lists,
        // which no whole document uses yet, stays.
        {"purge of unused sounds",
         [&] {
             ComponentLine purge;
             ASSERT_TRUE(FindPurgeButton(&purge)) << ComponentsText();
             ClickOn(purge);
         },
         [&] {
             ComponentLine asked;
             EXPECT_FALSE(FindAlertSaying("release unused sounds", &asked)) << ComponentsText();
             EXPECT_EQ(mProgram.CountInOutput("PurgeUnusedSounds"), 0u) << ProgramHarness::Tail(mOutput);
         },
         false, true},
    };

    std::vector<OpenDoor const*> held;
    for (std::size_t i = 0; i < doors.size(); ++i) {
        OpenDoor const& door = doors[i];
        SCOPED_TRACE(door.name);
        if (!door.sameHold) {
            ASSERT_NO_FATAL_FAILURE(StartHeldOpen());
        }
        held.push_back(&door);
        ASSERT_NO_FATAL_FAILURE(door.act());
        if (!door.cancels) {
            ASSERT_NO_FATAL_FAILURE(WaitUntilHandled());
            ExpectStillHeld();
        }
        if (i + 1 < doors.size() && doors[i + 1].sameHold)
            continue;
        Release();
        if (door.cancels) {
            ComponentLine told;
            ASSERT_TRUE(
                WaitNudging([&] { return FindAlertSaying("was not opened: its open was cancelled", &told); }, 120s))
                << ComponentsText() << ProgramHarness::Tail(mOutput);
            XDoTool("key --clearmodifiers Return");
            ASSERT_TRUE(WaitNudging([&] { return Alerts().empty(); }, 60s)) << ComponentsText();
            Window window = 0;
            EXPECT_FALSE(FindWindow(kLargeTitle, &window)) << "a document window came after the cancel";
        } else {
            ASSERT_NO_FATAL_FAILURE(ExpectLargeOpenedWhole());
        }
        for (OpenDoor const* acted : held) {
            SCOPED_TRACE(acted->name);
            acted->after();
        }
        held.clear();
        if (!door.cancels) {
            ASSERT_NO_FATAL_FAILURE(CloseLarge());
        }
        EXPECT_EQ(mProgram.SanitizerReport(), "");
    }
    // The last door: an end request waits for the open, then ends the program.
    ASSERT_NO_FATAL_FAILURE(EndRequestWaitsForTheOpen(SIGTERM));
}

// A terminal's Ctrl+C (SIGINT) while the open holds, in a program of its own:
// it too waits for the open, then asks and ends.
TEST_F(OrvelPlayerOpenDoors, AnInterruptWhileALongOpenHoldsEndsTheProgramOnceTheOpenIsDone)
{
    ASSERT_NO_FATAL_FAILURE(LaunchConcertBesideLarge());
    // Concert edited: the end asks about it.
    Osc("sssf player :Strings:1 speed 2");
    ASSERT_TRUE(ConcertPlayerValueIs("speed", 2.0)) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(EndRequestWaitsForTheOpen(SIGINT));
}

}  // namespace
