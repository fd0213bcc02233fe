// Many sound files dropped at once are read before their sequences are
// made, end to end: the built Orvel-Player runs the document "Concert" (one
// sequence); a drop of many files, one of them no sound, starts reading
// their headers, and the program's hold (ORVEL_TEST_HOLD_WORK) keeps the
// work going, its progress window shown with "Cancel", until the test has
// asked over OSC for the document's sequences: still only Concert's, the
// drop's not half made. The work is held at its start, or past the read,
// while the new sequences' objects are made. Then either Cancel stops the
// work and nothing is made, the program live; or the work ends and every
// dropped file has its sequence, made at once, the one that is no sound
// told to the person.

#include "tests/app/support/ProgramOscSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::PanelLine;

// Sounds enough that several workers share them; the read stays short.
constexpr int kSounds = 40;
constexpr char kReading[] = "Reading the sound files";

struct ReadCase {
    char const* name;
    bool cancel;
    // Where the work is held: "0" its start; "0.75" past the headers' read,
    // among the making of the sequences' objects.
    char const* holdAt;
};

class OrvelPlayerSoundHeadersRead : public ProgramOscSession, public ::testing::WithParamInterface<ReadCase>
{
protected:
    void SetUp() override
    {
        ProgramOscSession::SetUp();
        mHold = HoldLongWorkWithFile();
        mPreferences.oscSendEnabled = true;
    }

    // kSounds sounds and a file that is no sound, in a folder of their own.
    std::vector<fs::path> WriteLooseFiles()
    {
        std::vector<fs::path> paths = WriteLooseSounds(kSounds);
        std::ofstream(mFolder / "loose/NoSound.wav") << "no sound in here";
        paths.push_back(mFolder / "loose/NoSound.wav");
        return paths;
    }

    fs::path mHold;
};

TEST_P(OrvelPlayerSoundHeadersRead, OtherActorsSeeNothingMadeWhileTheDroppedFilesRead)
{
    SaveFixtureDocument();
    std::vector<fs::path> const dropped = WriteLooseFiles();
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    ASSERT_NO_FATAL_FAILURE(StartOscDump());
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return SequencesAskedOverOsc() == 1; }, 60s, 100ms))
        << SequencesAskedOverOsc() << ProgramHarness::Tail(mOutput);

    std::ofstream(mHold) << GetParam().holdAt << "\n";
    PanelLine main;
    ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}})) << PanelsText();
    // On empty layer, away from Concert's slate in the middle of the view.
    int const x = main.rect.x + main.rect.width / 8;
    int const y = main.rect.y + main.rect.height / 8;
    // The drop's source waits for the program to be done with it: on a
    // thread of its own, joined once the read is let go (whatever fails
    // first).
    XdndDropResult result;
    std::thread drop([&] {
        XdndDragSource source(mXServer.Display());
        result = source.DropFiles(DefaultRootWindow(mDisplay->Get()), x, y, dropped);
    });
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
    ComponentLine progress;
    ComponentLine cancel;
    ASSERT_TRUE(WaitForHeldWork(kReading, &progress, &cancel));

    SaveSnapshot(std::string("sound-headers-held-") + GetParam().name + ".png");
    // The second actor, while the read holds: the document as it was.
    EXPECT_EQ(SequencesAskedOverOsc(), 1) << ProgramHarness::Tail(mOutput);

    if (GetParam().cancel) {
        ClickOn(cancel);
        ASSERT_TRUE(WaitNudging([&] { return mProgram.CountInOutput("no sequence made") > 0; }, 60s))
            << ProgramHarness::Tail(mOutput);
        fs::remove(mHold);
        EXPECT_TRUE(ProgramHarness::WaitFor([&] { return !FindAlertSaying(kReading, &progress); }, 60s, 100ms))
            << ComponentsText();
        // Nothing made, nothing told, and the program still answers.
        EXPECT_EQ(SequencesAskedOverOsc(), 1) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(mProgram.CountInOutput("NoSound.wav\" (not a sound it can read)"), 0u)
            << ProgramHarness::Tail(mOutput);
        EXPECT_FALSE(ShowsEditedMark(true)) << "the cancelled drop marked the document edited";
    } else {
        fs::remove(mHold);
        EXPECT_TRUE(ProgramHarness::WaitFor([&] { return SequencesAskedOverOsc() == 1 + kSounds + 1; }, 120s, 100ms))
            << SequencesAskedOverOsc() << ProgramHarness::Tail(mOutput);
        ComponentLine told;
        EXPECT_TRUE(WaitNudging([&] { return FindAlertSaying("NoSound.wav", &told); }, 60s))
            << ComponentsText() << ProgramHarness::Tail(mOutput);
    }
    fs::remove(mHold);
    drop.join();
    EXPECT_TRUE(result.finished) << result.error;
}

INSTANTIATE_TEST_SUITE_P(Ends, OrvelPlayerSoundHeadersRead,
                         ::testing::Values(ReadCase{"Cancelled", true, "0"},
                                           ReadCase{"CancelledWhileMaking", true, "0.75"},
                                           ReadCase{"ReadThrough", false, "0"}),
                         [](::testing::TestParamInfo<ReadCase> const& info) { return std::string(info.param.name); });

}  // namespace
