// A long open keeps the program live and can be cancelled, end to end: the
// built Orvel-Player, started on a document large enough that its open runs
// past half a second (its size, not a time, makes the open long), shows a
// window telling what it opens with a bar that moves and "Cancel". Cancel
// stops the open: no document window comes, the program says the document
// was not opened and goes on. The bar follows the open to its last steps
// (the objects' setting up, the views' making of a slate for each sequence,
// most of the time) and is full only as the document's window comes.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SanitizedBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

// Enough that the open runs for seconds, under the checkers as optimised.
constexpr int kSequences = kSanitizedBuild ? 6000 : 40000;

// One row of a progress bar's pixels, above its text and inside its rounded
// ends: the fill from the left in one colour, then the rest in another.
struct BarRow {
    bool clean = false;
    uint32_t fill = 0;
    uint32_t rest = 0;
    double fraction = 0.0;
};

BarRow ReadBarRow(std::vector<uint32_t> const& pixels)
{
    BarRow row;
    if (pixels.size() < 40)
        return row;
    row.fill = pixels.front();
    std::size_t split = 0;
    while (split < pixels.size() && pixels[split] == row.fill)
        ++split;
    row.rest = pixels.back();
    // The fill's rounded end blends a few pixels into the rest.
    for (std::size_t i = std::min(split + 6, pixels.size()); i < pixels.size(); ++i)
        if (pixels[i] != row.rest)
            return row;
    row.clean = true;
    row.fraction = static_cast<double>(split) / static_cast<double>(pixels.size());
    return row;
}

class OrvelPlayerOpenProgress : public ProgramSequenceSession
{
protected:
    // Starts the program on a document of kSequences sequences as Launch
    // does, without waiting for its window, and waits for the window
    // telling its open's progress (in *progress).
    void StartOnLargeDocument(ComponentLine* progress)
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Short.wav", 0.1);
        ASSERT_NE(sound, nullptr);
        mMix->AddSequences(sound, 0.1, kSequences);
        std::filesystem::path const large = SaveDocument(mMix->document, "Large");
        ProgramHarness::Preferences prefs = mPreferences;
        prefs.oscReceivePort = mUdpPorts.Take();
        prefs.oscSendPort = mUdpPorts.Take();
        ProgramHarness::WritePreferences(mHome, prefs);
        ASSERT_TRUE(mXServer.Start(mScreenWidth, mScreenHeight)) << "Xvfb did not start";
        mXPid = mXServer.Pid();
        ASSERT_NO_FATAL_FAILURE(OpenDisplay());
        ASSERT_TRUE(mProgram.Start(mProgramBinary, {large.string()}, ProgramEnvironment(), mOutput));
        Window window = 0;
        ASSERT_TRUE(WaitNudging(
            [&] {
                return FindAlertSaying("Opening the document \"Large", progress) || FindWindow("Large", &window) ||
                       !mProgram.IsRunning();
            },
            600s));
        ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
        ASSERT_FALSE(FindWindow("Large", &window))
            << "the open ended before its progress showed: " << ComponentsText() << ProgramHarness::Tail(mOutput);
    }

    bool FindComponent(std::string const& name, ComponentLine* found) const
    {
        for (ComponentLine const& c : Components()) {
            if (c.name == name) {
                *found = c;
                return true;
            }
        }
        return false;
    }

    // The alert window whose text holds `part` (its text follows it in the
    // dump); false when none shows.
    bool FindAlertSaying(std::string const& part, ComponentLine* alert) const
    {
        ComponentLine const* window = nullptr;
        std::vector<ComponentLine> const components = Components();
        for (ComponentLine const& c : components) {
            if (c.name == "JCAlertWindow")
                window = &c;
            else if (window != nullptr && c.Text().find(part) != std::string::npos) {
                *alert = *window;
                return true;
            }
        }
        return false;
    }
};

TEST_F(OrvelPlayerOpenProgress, ALongOpenShowsItsProgressAndCancelOpensNothing)
{
    Window window = 0;
    ComponentLine progress;
    ASSERT_NO_FATAL_FAILURE(StartOnLargeDocument(&progress));

    // The window is live while the open runs: its bar moves.
    std::vector<uint32_t> const before = GrabRegion(progress.rect);
    SaveSnapshot("open-progress.png");
    EXPECT_TRUE(WaitForRegionChange(progress.rect, before, 120s)) << "the progress does not move";
    ASSERT_TRUE(ClickShown("TextButton", "Cancel")) << ComponentsText();

    ComponentLine told;
    ASSERT_TRUE(
        WaitNudging([&] { return FindAlertSaying("The document \"Large", &told) || !mProgram.IsRunning(); }, 600s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    // Seen, not only listed: the new document's window that the start makes
    // after the cancel lies under the alert, not over it.
    Window untitled = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Untitled 1", &untitled); }, 600s)) << ComponentsText();
    auto const alertShows = [&] {
        std::vector<uint32_t> const pixels = GrabRegion(told.rect);
        size_t const light = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
            return ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
        });
        return !pixels.empty() && light * 2 > pixels.size();
    };
    EXPECT_TRUE(WaitNudging(alertShows, 60s)) << "the alert is covered";
    SaveSnapshot("open-cancelled.png");
    EXPECT_NE(ComponentsText().find("was not opened: its open was cancelled"), std::string::npos) << ComponentsText();
    EXPECT_FALSE(FindWindow("Large", &window)) << "a document window came after the cancel";
    EXPECT_NE(mProgram.Output().find("The open of the document \"Large\" was cancelled"), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    // The program goes on: Return closes the alert, which holds the keys.
    XDoTool("key --clearmodifiers Return");
    EXPECT_TRUE(WaitNudging([&] { return Alerts().empty(); }, 60s)) << ComponentsText();
    EXPECT_TRUE(mProgram.IsRunning());
}

TEST_F(OrvelPlayerOpenProgress, TheBarFollowsTheLastStepsAndIsFullAsTheWindowComes)
{
    ComponentLine progress;
    ASSERT_NO_FATAL_FAILURE(StartOnLargeDocument(&progress));
    ComponentLine bar;
    ASSERT_TRUE(WaitNudging([&] { return FindComponent("JCWorkProgressBar", &bar); }, 60s)) << ComponentsText();
    int const end = bar.rect.height / 2;
    ScreenRect const row{bar.rect.x + end, bar.rect.y + bar.rect.height / 7, bar.rect.width - 2 * end, 1};

    // Its colours, once it shows a part done and a part to do.
    BarRow colours;
    ASSERT_TRUE(WaitNudging(
        [&] {
            colours = ReadBarRow(GrabRegion(row));
            return (colours.clean && colours.fraction > 0.02 && colours.fraction < 0.9) || !mProgram.IsRunning();
        },
        600s))
        << "the bar never showed a part done";
    SaveSnapshot("open-progress-bar.png");

    // Read at each look until the document's window comes: how far the bar
    // is at the moments the program logs the last steps' starts.
    char const* const kSetUp = "# DOCUMENT: The document \"Large\" is read: its objects are set up.";
    char const* const kViews = "# DOCUMENT: The document \"Large\" is set up: its views are made.";
    double shortAtSetUp = 2.0;
    double shortAtViews = 2.0;
    double last = 0.0;
    bool shotViews = false;
    Window window = 0;
    ASSERT_TRUE(WaitNudging(
        [&] {
            std::string const output = mProgram.Output();
            BarRow const now = ReadBarRow(GrabRegion(row));
            bool const shows =
                now.clean && now.fill == colours.fill && (now.fraction >= 1.0 || now.rest == colours.rest);
            if (shows) {
                last = now.fraction;
                if (output.find(kSetUp) != std::string::npos)
                    shortAtSetUp = std::min(shortAtSetUp, now.fraction);
                if (output.find(kViews) != std::string::npos) {
                    shortAtViews = std::min(shortAtViews, now.fraction);
                    if (!shotViews && now.fraction < 1.0)
                        SaveSnapshot("open-progress-views.png");
                    shotViews = shotViews || now.fraction < 1.0;
                }
            }
            return FindWindow("Large", &window) || !mProgram.IsRunning();
        },
        900s))
        << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    EXPECT_LT(shortAtSetUp, 0.9) << "the bar was at its end as the objects were set up";
    EXPECT_LT(shortAtViews, 0.9) << "the bar was at its end as the views were made";
    // The last look before the window went, at most a look's time before
    // it: the bar had come to its end or next to it.
    EXPECT_GE(last, 0.9) << "the bar stopped short of its end";
    SaveSnapshot("open-progress-done.png");
}

}  // namespace
