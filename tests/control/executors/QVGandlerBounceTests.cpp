// Bounce commands: the selected time range of a sequence, or of some of its
// tracks, rendered to the file asked for (numbered unless overwriting),
// nothing recorded in the history, each command logged under its own name
// and recorded as the sequence bounce, refusals with their codes and a cancelled save dialog. The
// track-part bounce holds exactly the source frames of the interval, while
// the sequence bounce plays from where the players stand.

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/objects/QVObjectSequence.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using SoundFixtures::EnginePath;

// Serves both as the frame count of the one-second tone and as the rate of the bounces, so seconds
// times kRate gives frames throughout: 0.5 s is 22050 frames.
constexpr int kRate = 44100;

// Each test starts with a document holding one sequence made from a one-second sine, whose single
// track is in mTracks. Sources go to mFiles and bounces to mOut, so that a listing of mOut shows
// what the commands wrote and not the test's own input.
class QVGandlerBounceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = kRate;
        recipe.signal = SoundFixtures::Signal::Sine;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFiles.File("tone.wav"), recipe));
        QVGandlerParam make(&mDoc.document);
        make.WithOptionAsAKFilePath("SoundPath", EnginePath(mFiles.File("tone.wav")));
        make.WithOptionAsBool("Naked", true);
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(make, false), 0);
        // The sounds are loaded before a test body begins, so the content of a bounce does not
        // depend on when loading would otherwise happen.
        QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();
        // The command leaves the sequence it made in the result selection of its own parameter,
        // which is why make is kept and read after the call.
        mSequence = make.GetTreeActionParam().GetResultTreeSel().GetObjects()[0];
        mSequence->GrabChildren(&mTracks);
        // Tests index mTracks[0] without a check of their own and rely on this one.
        ASSERT_EQ(mTracks.Count(), 1u);
    }
    // The provider manager is shared by all tests of the program, so sounds left in it would reach
    // the next one. GoogleTest calls this before the fixture's members are destroyed, so the
    // document and the folders still exist while the providers go.
    void TearDown() override
    {
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
    }

    // A bounce of the object's first half second to 16-bit stereo WAV.
    QVGandlerParam Param(AKObject* object, bool timed = true)
    {
        // A null object yields a parameter with a document but no selected object, the case the
        // refusal test needs. With timed false the time selection is left unset for the same
        // reason.
        QVGandlerParam param = object != nullptr ? mDoc.Param({object}) : mDoc.Param();
        if (timed) {
            // The selection is a local copy: setting its time range changes nothing in the
            // parameter until WithTreeSel puts it back.
            AKTreeSel selection = param.GetTreeActionParam().GetTreeSel();
            selection.SetTimeSel(AKTimeIntv{0.0, 0.5});
            param.GetTreeActionParam().WithTreeSel(selection);
        }
        // These are defaults. A test may set an option again under the same name, as Bounce() does
        // with the duration and the sample format, and the later value holds.
        param.WithOptionAsAKString("Bounce.SoundFormat", AKString("wav"));
        param.WithOptionAsAKString("Bounce.SoundFormatInfo", AKString("16"));
        param.WithOptionAsUInt("Bounce.ChannelCount", 2);
        param.WithOptionAsFloat64("Bounce.SampleRate", kRate);
        param.WithOptionAsFloat64("Bounce.Duration", 0.5);
        return param;
    }
    // Gives bare file names, without the folder. They are sorted because a directory iterator
    // promises no order.
    std::vector<std::string> FilesWritten() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(mOut.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    GandlerDoc mDoc;
    // Holds the input sounds only; a file written here by a test is not seen by FilesWritten().
    SoundFixtures::TempFolder mFiles;
    SoundFixtures::TempFolder mOut;
    AKObject* mSequence = nullptr;
    ATObjectArray<AKObject> mTracks;
};

TEST_F(QVGandlerBounceTest, BothCommandsWriteTheFileAndRecordNothing)
{
    // The test reads the echo line from the log, so the level is fixed for its duration rather
    // than left to whatever ran before.
    ScopedVerboseLevel verbose(1);
    struct Case {
        int id;
        bool onTrack;
        char const* echo;  // the command's line in the log
    } const cases[] = {
        {kQVCmdID_SequenceBounce, false, "Bounce Sequence"},
        {kQVCmdID_TrackPartBounce, true, "Bounce Track Selection"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        std::string const path = mOut.File("mix" + std::to_string(c.id) + ".wav");
        // Both the bytes and the undo state are taken anew in each round and compared afterwards.
        // The undo state is compared with its earlier value, not with false, since the fixture has
        // already run a command on this document.
        std::vector<unsigned char> const before = mDoc.Bytes();
        bool const couldUndo = mDoc.handler()->CanUndo(nullptr, nullptr);
        QVGandlerParam param = Param(c.onTrack ? mTracks[0] : mSequence);
        // With ExportPath given, the command writes to that path although it enters through the
        // door that allows dialogs; the cancelled-dialog test leaves the option out to get the
        // dialog.
        param.WithOptionAsAKFilePath("ExportPath", EnginePath(path)).WithOptionAsBool("Overwrite", true);
        EXPECT_TRUE(QVGandler::sShared.CanGenericCommand(c.id, param));
        // Capture starts after CanGenericCommand, so the first line caught belongs to the command
        // itself.
        LogCapture log;
        ASSERT_EQ(QVGandler::sShared.DoCommand(c.id, param, QVGandlerDoor::kSelectionWithDialogs), 0);
        std::vector<std::string> const lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        std::string const object = c.onTrack ? mTracks[0]->akmGetName().c_str() : mSequence->akmGetName().c_str();
        std::string const className = c.onTrack ? "Track" : "Sequence";
        // For the track round the line reads # Track:"name" Bounce Track Selection. with the
        // track's own name in the quotes.
        EXPECT_EQ(lines.front(), "# " + className + ":\"" + object + "\" " + c.echo + ".\n");

        SF_INFO info = {};
        std::vector<float> const frames = SoundFixtures::ReadSoundFile(path, &info);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, kRate);
        EXPECT_EQ(info.frames, kRate / 2);
        // The header checks above would also pass for a silent file of the right length, so one
        // non-zero sample in either channel is asked for.
        bool sounds = false;
        for (float sample : frames)
            sounds = sounds || sample != 0.0f;
        EXPECT_TRUE(sounds) << "the sequence's sound reached the file";

        // In the track round c.id is the track-part command, yet the parameter ends up holding the
        // sequence bounce's ID and name. Code that reads the parameter afterwards cannot tell from
        // it which of the two was run; only the log line differs.
        EXPECT_EQ(param.GetTreeActionParam().GetCommandID(), kQVCmdID_SequenceBounce);
        EXPECT_EQ(param.GetTreeActionParam().GetActionName().StdString(), "Bounce Sequence");
        EXPECT_EQ(mDoc.Bytes(), before);
        EXPECT_EQ(mDoc.handler()->CanUndo(nullptr, nullptr), couldUndo) << "no undo step";
    }
}

// A sequence over a 4 s sound of a different value at every frame, with one
// player standing inside the span at half speed.
class QVGandlerPartBounceTest : public QVGandlerBounceTest
{
protected:
    // Lies inside the span 1.5 to 2.5 s used below but away from its start, so playing from the
    // player and rendering from the start of the span give different frames.
    static constexpr double kPlayerTime = 2.2;

    void SetUp() override
    {
        // The base's tone sequence stays in the document, and mSequence and mTracks still refer to
        // it; the tests of this class work on mPart instead.
        QVGandlerBounceTest::SetUp();
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = 4 * kRate;
        // With a different value at every frame, a result shifted by a single frame is caught; a
        // sine repeats itself and could hide a shift.
        recipe.signal = SoundFixtures::Signal::Pattern;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFiles.File("pattern.wav"), recipe));
        // The reference is read back from the file rather than computed, so whatever rounding its
        // sample format brings is the same on both sides of the comparison.
        mSource = SoundFixtures::ReadSoundFile(mFiles.File("pattern.wav"));
        QVGandlerParam make(&mDoc.document);
        make.WithOptionAsAKFilePath("SoundPath", EnginePath(mFiles.File("pattern.wav")));
        make.WithOptionAsBool("Naked", true);
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(make, false), 0);
        QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();
        // The cast is unchecked and relies on the command's first result being the sequence.
        mPart = static_cast<QVObjectSequence*>(make.GetTreeActionParam().GetResultTreeSel().GetObjects()[0]);
        ASSERT_EQ(mPart->GetFLSubTracks().Count(), 1u);
        QVGandlerParam add = mDoc.Param();
        add.GetTreeActionParam().WithTargetObject(mPart, kAKLinkModeLastChildren);
        // The new cursor becomes the sequence's one player, standing at 2.2 s; the count is
        // checked below before it is used by index.
        add.WithOptionAsAKTime("TimeAt", kPlayerTime);
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewCursor(add), 0);
        ASSERT_EQ(mPart->GetFLSubPlayers().Count(), 1u);
        // Half speed makes the two commands differ in length: a one-second span takes two seconds
        // to play, while a track part must stay one second long.
        mPart->GetFLSubPlayers()[0]->SetUserSpeed(0.5);
    }

    // Bounces the part (or the whole sequence) with the sequence at time and
    // span, to 32-bit float stereo; the frames written.
    std::vector<float> Bounce(int command, double time, double span, double duration, SF_INFO* info,
                              AKTimeIntv const* range = nullptr)
    {
        // The time and span stay set on mPart after the call, so every bounce sets both and no
        // case depends on the one before.
        mPart->LowSetUserTimeAndSpan(time, span, false);
        // The track-part command needs a track selected and the sequence bounce the sequence. Both
        // branches are cast to AKObject*, since pointers to two sibling types have no common type
        // for the conditional.
        AKObject* const selected = command == kQVCmdID_TrackPartBounce
                                       ? static_cast<AKObject*>(mPart->GetFLSubTracks()[0])
                                       : static_cast<AKObject*>(mPart);
        // Param() brings a range of 0 to 0.5 s, 16 bits and a duration of 0.5 s, all three of
        // which are replaced below.
        QVGandlerParam param = Param(selected);
        AKTreeSel selection = param.GetTreeActionParam().GetTreeSel();
        // The commands need a time range; without a span the sequence
        // renders its whole interval whatever the range.
        selection.SetTimeSel(range != nullptr ? *range
                             : span > 0.0     ? AKTimeIntv{time - span / 2.0, time + span / 2.0}
                                              : AKTimeIntv{0.0, 1.0});
        param.GetTreeActionParam().WithTreeSel(selection);
        // Float samples are needed for the 1e-6 tolerance of the comparisons: one step of a 16-bit
        // file is about 3e-5, thirty times as much.
        param.WithOptionAsAKString("Bounce.SoundFormatInfo", AKString("32F"));
        // Zero sets no fixed length, and the file then ends with the material; 0.25 gives 11025
        // frames even when the range is a second long.
        param.WithOptionAsFloat64("Bounce.Duration", duration);
        // The counter goes up before use, so the files are part1.wav, part2.wav and so on, and no
        // case reads the file of an earlier one.
        std::string const path = mOut.File("part" + std::to_string(++mCount) + ".wav");
        param.WithOptionAsAKFilePath("ExportPath", EnginePath(path)).WithOptionAsBool("Overwrite", true);
        // An ASSERT cannot be used in a function that returns a value, so a refused command does
        // not stop here; callers check info.frames before they index the samples.
        EXPECT_EQ(QVGandler::sShared.DoCommand(command, param, QVGandlerDoor::kSelectionWithDialogs), 0);
        return SoundFixtures::ReadSoundFile(path, info);
    }
    // Source frame (may lie outside the sound: silence) and channel.
    float Source(long long frame, unsigned int channel) const
    {
        // The sign is tested first because a negative frame cast to size_t would wrap to a huge
        // index. Samples are interleaved in pairs: frame 66150, channel 1 is element 132301, and
        // an index past the end reads as silence.
        if (frame < 0 || static_cast<size_t>(frame) * 2 + channel >= mSource.size())
            return 0.0f;
        return mSource[static_cast<size_t>(frame) * 2 + channel];
    }

    QVObjectSequence* mPart = nullptr;
    std::vector<float> mSource;
    int mCount = 0;
};

TEST_F(QVGandlerPartBounceTest, ATrackPartBouncesExactlyTheSourceFramesOfItsInterval)
{
    // The first frames fade in, as every start does.
    double const longest =
        std::max(QVPrefs::sShared.GetEngineBornFadeDuration(), QVPrefs::sShared.GetEngineZoneFadeDuration());
    // The longer of the two fades, rounded up to whole frames plus one to spare, so no frame still
    // being faded is held to the exact comparison. A longest fade of 0.01 s would give 442.
    long long const fade = static_cast<long long>(std::ceil(longest * kRate)) + 1;
    struct Case {
        char const* name;
        double time, span, duration;
        // The start of the interval in frames. Time 2.0 with span 1.0 starts at 1.5 s, frame
        // 66150; time 0.2 starts at -0.3 s, frame -13230, so that file opens with 13230 frames of
        // silence before the sound fades in.
        long long firstFrame;  // of the source, at the file's first frame
        long long frames;      // in the file
        // The end is exclusive. Only the whole-sequence case holds back a fade at its end; the
        // other three are compared up to the last frame of the file.
        long long from, to;    // the frames compared exactly: between the fades
    } const cases[] = {
        {"span around the time, until silence", 2.0, 1.0, 0.0, 66150, 44100, fade, 44100},
        {"a duration given wins", 2.0, 1.0, 0.25, 66150, 11025, fade, 11025},
        {"an interval beginning before the sequence", 0.2, 1.0, 0.0, -13230, 44100, 13230 + fade, 44100},
        {"no span: the whole sequence", 2.0, 0.0, 0.0, 0, 4 * kRate, fade, 4 * kRate - fade},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SF_INFO info = {};
        std::vector<float> const bounced = Bounce(kQVCmdID_TrackPartBounce, c.time, c.span, c.duration, &info);
        ASSERT_EQ(info.channels, 2);
        // Stops the case on a wrong length, because the loop below indexes bounced by the expected
        // frame count.
        ASSERT_EQ(info.frames, c.frames);
        // The largest deviation and its frame are kept and checked once, so a wrong file gives one
        // message rather than one for each sample.
        double worst = 0.0;
        long long worstAt = -1;
        for (long long f = 0; f < c.frames; ++f)
            for (unsigned int ch = 0; ch < 2; ++ch) {
                double const got = bounced[static_cast<size_t>(f) * 2 + ch];
                double const want = Source(c.firstFrame + f, ch);
                // Within a fade the file never exceeds the source.
                bool const exact = f >= c.from && f < c.to;
                // Outside the exact range only loudness above the source counts: 0.3 against 0.5
                // gives 0, 0.6 against 0.5 gives 0.1. Before the sequence the source is 0, so
                // there any sound at all counts in full.
                double const off = exact ? std::fabs(got - want) : std::max(0.0, std::fabs(got) - std::fabs(want));
                if (off > worst) {
                    worst = off;
                    worstAt = f;
                }
            }
        EXPECT_LE(worst, 1e-6) << "at frame " << worstAt;
        EXPECT_EQ(mPart->GetFLSubPlayers().Count(), 1u) << "the document keeps its player";
        // The part matched the source at normal speed although the player stands at half speed,
        // and that speed must survive the bounce. The value 0.5 is exact in binary, so plain
        // equality works.
        EXPECT_EQ(mPart->GetFLSubPlayers()[0]->GetUserSpeed(), 0.5);
    }
}

// A part dragged out of a selection that begins before the sequence names
// the part from 0: the part is rendered over the command's range, not over
// the whole selection, and begins with the sound.
TEST_F(QVGandlerPartBounceTest, APartIsRenderedOverTheRangeItsCommandNames)
{
    // The sequence itself is set to 0.2 s with a span of 1 s, that is -0.3 to 0.7 s. Rendering
    // that span would give 44100 frames opening with silence, where this range gives 30870 opening
    // with sound.
    AKTimeIntv const range{0.0, 0.7};
    SF_INFO info = {};
    std::vector<float> const bounced = Bounce(kQVCmdID_TrackPartBounce, 0.2, 1.0, 0.0, &info, &range);
    // The product of 0.7 and the rate may come out just under 30870, and the cast cuts off, so
    // half a frame is added to round.
    ASSERT_EQ(info.frames, static_cast<long long>(0.7 * kRate + 0.5));
    double const longest =
        std::max(QVPrefs::sShared.GetEngineBornFadeDuration(), QVPrefs::sShared.GetEngineZoneFadeDuration());
    long long const fade = static_cast<long long>(std::ceil(longest * kRate)) + 1;
    double worst = 0.0;
    // The range begins at 0, so frame f of the file is compared with frame f of the source, on the
    // first channel only.
    for (long long f = fade; f < info.frames; ++f)
        worst = std::max(worst, std::fabs(static_cast<double>(bounced[static_cast<size_t>(f) * 2]) - Source(f, 0)));
    EXPECT_LE(worst, 1e-6) << "the file begins with the sound at 0";
}

TEST_F(QVGandlerPartBounceTest, TheSequenceBounceStillPlaysFromWhereThePlayersStand)
{
    SF_INFO info = {};
    // The duration is 0, so the length comes from playing: a span of 1 s at speed 0.5 takes 2 s,
    // or 88200 frames.
    std::vector<float> const bounced = Bounce(kQVCmdID_SequenceBounce, 2.0, 1.0, 0.0, &info);
    // Until silence: the span at the slowest player's speed.
    ASSERT_EQ(info.frames, 2 * kRate);
    // The player starts at its own time, not at the span's start.
    double partLike = 0.0;
    // Measures how far the file is from what a track part of the same span would hold, source
    // frames 67150 to 68149 at this place. A large difference is the wanted result here, unlike in
    // the tests above.
    for (long long f = 1000; f < 2000; ++f)
        partLike = std::max(partLike,
                            std::fabs(static_cast<double>(bounced[static_cast<size_t>(f) * 2]) - Source(66150 + f, 0)));
    EXPECT_GT(partLike, 0.1);
}

TEST_F(QVGandlerBounceTest, WithoutOverwriteAnExistingNameIsNumbered)
{
    std::string const path = mOut.File("take.wav");
    for (int round = 0; round < 2; ++round) {
        QVGandlerParam param = Param(mSequence);
        // Overwrite is left unset, so the second round meets the file of the first and has to
        // choose another name.
        param.WithOptionAsAKFilePath("ExportPath", EnginePath(path));
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceBounce(param, false), 0);
    }
    std::vector<std::string> const names = FilesWritten();
    ASSERT_EQ(names.size(), 2u);
    // Only the presence of two different files is checked; the form of the number in the name is
    // not fixed by this test.
    EXPECT_NE(names[0], names[1]);
}

TEST_F(QVGandlerBounceTest, RefusalsCarryTheirCodesAndWriteNothing)
{
    ScopedVerboseLevel verbose(1);
    struct Case {
        char const* name;
        bool withDocument;
        // Null stands for a parameter without selected objects, which still gets a time range, so
        // that only one thing is missing in that case.
        AKObject* object;
        bool timed;
        int status;
    } const cases[] = {
        {"no document", false, mSequence, true, kQVErrorGandlerUndefDocument},
        {"no selection", true, nullptr, true, kQVErrorGandlerUndefObject},
        {"no time range", true, mSequence, false, kAKErrorTreeHandlerEmptyTreeSel},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QVGandlerParam param = Param(c.object, c.timed);
        // The replacement drops the selection, the time range and all bounce options as well, so
        // the missing document has to be noticed before any of these for the expected code to come
        // back.
        if (!c.withDocument)
            param = QVGandlerParam(nullptr);
        // Set after the possible replacement, so that no case is refused for want of a path.
        param.WithOptionAsAKFilePath("ExportPath", EnginePath(mOut.File("refused.wav")));
        LogCapture log;
        EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceBounce(param, false), c.status);
        std::vector<std::string> const lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        // The same code that is returned closes the log: for the missing document, whose code is
        // -599, the line is # Error -599. with an empty line after it.
        EXPECT_EQ(lines.back(), "# Error " + std::to_string(c.status) + ".\n\n");
    }
    // Checked once after the loop, since a file left by any of the three cases would still be
    // there.
    EXPECT_TRUE(FilesWritten().empty());
}

TEST_F(QVGandlerBounceTest, ACancelledSaveDialogEndsTheCommand)
{
    // The host must be in place before the command runs, as it is the one asked for the file. The
    // parameter has no ExportPath, so the command cannot go on without an answer.
    ScopedFakeHost host;
    ScopedVerboseLevel verbose(1);
    QVGandlerParam param = Param(mSequence);
    LogCapture log;
    // A cancel returns 0 like a finished bounce; what tells them apart is the log line and the
    // folder that stays empty.
    EXPECT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceBounce, param, QVGandlerDoor::kSelectionWithDialogs), 0);
    std::vector<std::string> const lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "# Canceled.\n\n");
    EXPECT_TRUE(FilesWritten().empty());
}

}  // namespace
