// Long work starts its progress bar from nothing done, end to end, at every
// door that shows the long-work window: the built Orvel-Player runs the
// document "Concert"; the program's hold (ORVEL_TEST_HOLD_WORK, 0: the
// work's first step) keeps the work at its start, its progress window shown
// with "Cancel", while the test reads the bar: empty, not the part a read
// had done by its first count, nor the stripes of a wait of unknown length
// (drawn across the whole bar). Cancel then ends the work and the program
// goes on.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ReadLeaseHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::PanelLine;

// Sounds enough that the read has several steps.
constexpr int kStepSounds = 24;

enum class WorkDoor {
    Drop,                    // sound files dropped on the layer (XDND)
    NewSequencesWithSounds,  // the Tools menu, the files chosen
    Open,                    // Ctrl+O, a document chosen
    SaveWaitingForAReader,   // Ctrl+S over a file another program reads
};

struct StartRow {
    char const* name;
    WorkDoor door;
    char const* says;  // what the progress window says
};

// A row of the bar's pixels, across its middle from inside its rounded left
// end to a quarter of it (left of its text), is empty: all of it the bar's
// grey ground, none of the bluish fill.
bool ShowsAnEmptyBar(std::vector<uint32_t> const& pixels, std::string* seen)
{
    if (pixels.size() < 20) {
        *seen = "no bar read";
        return false;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        uint32_t const p = pixels[i];
        int const r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (p != pixels.front() || std::abs(b - r) > 8 || std::abs(b - g) > 8) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel %zu of %zu is %06x, the first %06x", i, pixels.size(),
                          p & 0xffffffu, pixels.front() & 0xffffffu);
            *seen = text;
            return false;
        }
    }
    return true;
}

class OrvelPlayerWorkProgressStart : public ProgramSequenceSession, public ::testing::WithParamInterface<StartRow>
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mHold = HoldLongWorkWithFile();
        mZenity.Install(mFolder, &mEnvironment);
    }

    // The next chooser's call, answered with those paths.
    void AnswerChooser(std::vector<fs::path> const& paths)
    {
        std::vector<std::string> args;
        ASSERT_TRUE(mZenity.WaitForCall(mCall, &args)) << "no chooser: " << ProgramHarness::Tail(mOutput);
        std::string const separator = ZenityStandIn::Value(args, "--separator");
        std::string answer;
        for (fs::path const& path : paths)
            answer += (answer.empty() ? "" : separator) + path.string();
        mZenity.Answer(mCall++, answer + "\n");
    }

    fs::path mHold;
    ZenityStandIn mZenity;
    int mCall = 0;
};

TEST_P(OrvelPlayerWorkProgressStart, TheBarIsEmptyAtTheWorksFirstStep)
{
    StartRow const& row = GetParam();
    SaveFixtureDocument();
    std::vector<fs::path> const sounds = WriteLooseSounds(kStepSounds);
    MixDocument rehearsal(0);
    fs::path const other = SaveDocument(rehearsal.document, "Rehearsal");
    // Written in place through a second name, which a reader's lease holds.
    if (row.door == WorkDoor::SaveWaitingForAReader)
        fs::create_hard_link(mDocument, mFolder / "second name of Concert.qvd");
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));

    std::ofstream(mHold) << "0\n";
    std::unique_ptr<ReadLeaseHolder> reader;
    std::thread drop;
    XdndDropResult dropped;
    // Whatever fails first, the work is let go and the drop's source, which
    // waits for the program to be done with it, joined.
    struct LetGo {
        fs::path hold;
        std::thread& drop;
        ~LetGo()
        {
            fs::remove(hold);
            if (drop.joinable())
                drop.join();
        }
    } const letGo{mHold, drop};
    switch (row.door) {
    case WorkDoor::Drop: {
        PanelLine main;
        ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}})) << PanelsText();
        // On the empty layer, away from Concert's slate in the middle.
        int const x = main.rect.x + main.rect.width / 8;
        int const y = main.rect.y + main.rect.height / 8;
        drop = std::thread([&, x, y] {
            XdndDragSource source(mXServer.Display());
            dropped = source.DropFiles(DefaultRootWindow(mDisplay->Get()), x, y, sounds);
        });
        break;
    }
    case WorkDoor::NewSequencesWithSounds:
        ASSERT_TRUE(OpenMenu("Tools")) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem("New Sequences With Sounds...")) << ComponentsText();
        ASSERT_NO_FATAL_FAILURE(AnswerChooser(sounds));
        break;
    case WorkDoor::Open:
        TypeKeys("ctrl+o");
        ASSERT_NO_FATAL_FAILURE(AnswerChooser({other}));
        break;
    case WorkDoor::SaveWaitingForAReader:
        reader = std::make_unique<ReadLeaseHolder>(mDocument.string());
        ASSERT_TRUE(reader->IsHeld()) << "the system grants no read lease on " << mDocument;
        // An edit, then the save.
        TypeKeys("ctrl+k ctrl+s");
        break;
    }

    ComponentLine window;
    ComponentLine cancel;
    ASSERT_TRUE(WaitForHeldWork(row.says, &window, &cancel));
    EXPECT_GT(mProgram.CountInOutput("# WORK: Held at 0.00 of the work."), 0u) << ProgramHarness::Tail(mOutput);
    ComponentLine bar;
    ASSERT_TRUE(WaitForWorkProgressBar(&bar)) << ComponentsText();
    // The row that ShowsAnEmptyBar reads.
    int const end = bar.rect.height / 2;
    ScreenRect const middle{bar.rect.x + end, bar.rect.y + bar.rect.height / 2, bar.rect.width / 4, 1};
    // The held work never moves the bar: it is read until it shows empty
    // (a window still being drawn shows it in part), and one that shows
    // filled stays so until the wait ends.
    std::string seen;
    EXPECT_TRUE(WaitNudging([&] { return ShowsAnEmptyBar(GrabRegion(middle), &seen); }, 30s))
        << "the bar is not empty at the work's start: " << seen;
    SaveSnapshot(std::string("work-progress-start-") + row.name + ".png");

    // Cancel ends the work, and the program goes on.
    ClickOn(cancel);
    fs::remove(mHold);
    EXPECT_TRUE(WaitNudging([&] { return !FindAlertSaying(row.says, &window) || !mProgram.IsRunning(); }, 60s))
        << ComponentsText();
    EXPECT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    reader.reset();
    if (drop.joinable())
        drop.join();
    if (row.door == WorkDoor::Drop) {
        EXPECT_TRUE(dropped.finished) << dropped.error;
    }
}

INSTANTIATE_TEST_SUITE_P(Doors, OrvelPlayerWorkProgressStart,
                         ::testing::Values(StartRow{"Drop", WorkDoor::Drop, "Reading the sound files"},
                                           StartRow{"NewSequencesWithSounds", WorkDoor::NewSequencesWithSounds,
                                                    "Reading the sound files"},
                                           StartRow{"Open", WorkDoor::Open, "Opening the document \"Rehearsal"},
                                           StartRow{"SaveWaitingForAReader", WorkDoor::SaveWaitingForAReader,
                                                    "Waiting for another program to let go of"}),
                         [](::testing::TestParamInfo<StartRow> const& info) { return std::string(info.param.name); });

}  // namespace
