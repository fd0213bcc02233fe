// A sound that another program cuts and rewrites on disk while the built
// Orvel-Player plays it from its mapping, end to end on a JACK server of the
// test's own: the program goes on, says once which sound changed, plays on
// (silence) when play is pressed again after the change, and Ctrl+Q ends it
// with status 0.

#include "tests/app/support/ProgramOscSession.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

constexpr char kTold[] = "cut or rewritten on disk while they were playing";

class OrvelPlayerChangedSound : public ProgramOscSession
{
protected:
    // How many times the program's log tells of a changed sound.
    std::size_t TimesLogged() const
    {
        static std::string const kLogged = "Sound file cut or rewritten on disk";
        std::string const output = mProgram.Output();
        std::size_t count = 0;
        for (std::size_t at = output.find(kLogged); at != std::string::npos; at = output.find(kLogged, at + 1))
            ++count;
        return count;
    }
};

TEST_F(OrvelPlayerChangedSound, ASoundCutAndRewrittenWhilePlayingIsToldOnceAndThePlayerGoesOn)
{
    for (char const* tool : {"jackd", "jack_lsp", "oscdump"})
        ASSERT_TRUE(ProgramHarness::HasCommand(tool)) << tool << " is not installed";
    SaveLongDocument(300.0);
    std::string const sound = (mFolder / "Long.wav").string();
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    ASSERT_FALSE(IsSkipped()) << "the JACK server did not start";
    if (HasFatalFailure())
        return;
    // The mapped sound is loaded before it plays.
    ASSERT_TRUE(ProgramHarness::WaitFor(
        [&] { return mProgram.Output().find("# PROVIDERS: Has finished to load some sounds") != std::string::npos; },
        30s, 100ms))
        << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(StartOscDump());

    Osc("sssi player :Seq:1 play 1");
    // A few blocks in, the file keeps only its first page.
    ASSERT_TRUE(PlayedTo(":Seq:1", 0.5)) << "the player did not play: " << ProgramHarness::ReadText(mReplies)
                                         << ProgramHarness::Tail(mOutput);
    SoundFixtures::TruncateFile(sound, 4096);
    std::string told;
    ASSERT_TRUE(WaitNudging(
        [&] {
            told = ComponentsText();
            return !mProgram.IsRunning() || (!Alerts().empty() && told.find(kTold) != std::string::npos);
        },
        30s))
        << "not told: " << told << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    EXPECT_NE(told.find("Long.wav"), std::string::npos) << told;
    SaveSnapshot("changed-sound-told.png");

    // Rewritten with other bytes meanwhile, and played again.
    Mp3Recipe mp3;
    mp3.frames = 44100;
    ASSERT_TRUE(WriteMp3File(sound, MakeMp3(mp3)));
    Osc("sssi player :Seq:1 play 0");
    double stopped = 0.0;
    ASSERT_TRUE(
        ProgramHarness::WaitFor([&] { return DumpedValue(":Seq:1", "play", &stopped) && stopped == 0.0; }, 30s, 100ms))
        << "the player did not stop: " << ProgramHarness::ReadText(mReplies);
    double time = 0.0;
    ASSERT_TRUE(DumpedValue(":Seq:1", "time", &time)) << ProgramHarness::ReadText(mReplies);
    Osc("sssi player :Seq:1 play 1");
    // A second on, the rewritten sound has been read and played (silence).
    ASSERT_TRUE(PlayedTo(":Seq:1", time + 1.0))
        << "the player did not play on after " << time << " s: " << ProgramHarness::ReadText(mReplies)
        << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(Alerts().size(), 1u) << ComponentsText();
    EXPECT_EQ(TimesLogged(), 1u) << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
    Osc("sssi player :Seq:1 play 0");
    QuitAndCheckNothingIsLeft();
}

}  // namespace
