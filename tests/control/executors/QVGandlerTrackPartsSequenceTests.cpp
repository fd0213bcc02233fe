// New sequence from track parts: the selected time range of a track (or of
// every track of a selected sequence) copied into a new sequence named after
// the source, moved out of the source with "CopyMode" false, one undo step
// restoring both sides, and the refusals with their codes.

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SoundFixtures::EnginePath;

// Gives each test a source sequence with a single one-second track, made by the real command from
// a sound file written to a temporary folder. Tests cut time ranges out of that track and compare
// lengths, so the expected numbers all start from 1.0 s. The fatal checks in SetUp matter: if one
// fails, the framework skips the test body, which would otherwise index an empty mTracks.
class QVGandlerTrackPartsSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = 44100;  // 1 s
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFiles.File("tone.wav"), recipe));
        // Has to be set before the sequence is made: without a player in it, the track is the only
        // child, as the count of 1 below and the tests' own child counts expect.
        QVPrefs::sShared.SetSequenceNewAlwaysWithPlayer(false);
        QVGandlerParam make(&mDoc.document);
        make.WithOptionAsAKFilePath("SoundPath", EnginePath(mFiles.File("tone.wav")));
        make.WithOptionAsAKString("Name", AKString("Source"));
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(make, false), 0);
        // Loaded synchronously, so the sound is not still on its way when a test measures or cuts
        // the track.
        QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();
        mSource = make.GetTreeActionParam().GetResultTreeSel().GetObjects()[0];
        mSource->GrabChildren(&mTracks);
        ASSERT_EQ(mTracks.Count(), 1u);
    }
    void TearDown() override
    {
        // The provider manager is shared and outlives the fixture, so the providers are removed
        // here. TearDown runs before the members are destroyed, so the temporary folder still
        // exists at this point. The count is only an output the call wants; it is not read.
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
    }

    // Selects one object together with a time range. The range is set on a local copy of the
    // selection, so it has no effect until WithTreeSel puts that copy back into the param.
    QVGandlerParam Timed(AKObject* object, AKTimeIntv range)
    {
        QVGandlerParam param = mDoc.Param({object});
        AKTreeSel selection = param.GetTreeActionParam().GetTreeSel();
        selection.SetTimeSel(range);
        param.GetTreeActionParam().WithTreeSel(selection);
        return param;
    }
    // Takes the end time of the track's zones as its length, which is right as long as the content
    // starts at zero. The part from 0.25 to 0.5 measures 0.25 in its new track, not 0.5, so it was
    // shifted to the start. The cast is unchecked: pass only tracks.
    static double Length(AKObject* track) { return static_cast<QVObjectTrack*>(track)->GetTrackZones().GetEndTime(); }
    AKString UndoLabel()
    {
        AKString label;
        QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, mDoc.Param(), &label);
        return label;
    }

    GandlerDoc mDoc;
    SoundFixtures::TempFolder mFiles;
    AKObject* mSource = nullptr;
    ATObjectArray<AKObject> mTracks;
};

TEST_F(QVGandlerTrackPartsSequenceTest, CopyOrMoveThePartIntoANewSequenceAsOneUndoStep)
{
    struct Case {
        bool copyMode;
        bool onSequence;
        // The part runs from 0.25 to 0.5, so a move leaves 1.0 - 0.25 = 0.75 s, the rest closing
        // up behind the gap, while a copy leaves 1.0. Selecting the sequence gives the same number
        // as selecting the track because it has just this one track.
        double sourceLengthAfter;
    } const cases[] = {{true, false, 1.0}, {false, false, 0.75}, {false, true, 0.75}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.copyMode ? "copy" : "move") + (c.onSequence ? " sequence" : " track"));
        std::vector<unsigned char> const before = mDoc.Bytes();
        unsigned int const sequences = mDoc.handler()->GetFLSequences().Count();
        QVGandlerParam param = Timed(c.onSequence ? mSource : mTracks[0], AKTimeIntv{0.25, 0.5});
        param.WithOptionAsBool("CopyMode", c.copyMode);
        EXPECT_TRUE(QVGandler::sShared.CanGenericCommand(kQVCmdID_SequenceNewWithTrackParts, param));
        ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceNewWithTrackParts, param,
                                               QVGandlerDoor::kSelectionWithDialogs),
                  0);
        // GetFLSequences reads the fast links, so they are brought up to date before the new
        // sequence is counted.
        mDoc.handler()->SynchronizeFLFastLinks();

        AKObject* const made = param.GetTreeActionParam().GetResultTreeSel().GetObjects()[0];
        EXPECT_EQ(made->akmGetName().StdString(), "Source Copy");
        ATObjectArray<AKObject> children;
        made->GrabChildren(&children);
        ASSERT_EQ(children.Count(), 1u) << "one track, no player";
        EXPECT_NEAR(Length(children[0]), 0.25, 1e-6);
        EXPECT_NEAR(Length(mTracks[0]), c.sourceLengthAfter, 1e-6);
        EXPECT_EQ(mDoc.handler()->GetFLSequences().Count(), sequences + 1);
        EXPECT_EQ(UndoLabel().StdString(), "Undo New Sequence With Track-Parts");

        QVGandlerParam undo = mDoc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
        // Synchronized again after the undo, so that the next pass takes its starting count
        // without the sequence just undone.
        mDoc.handler()->SynchronizeFLFastLinks();
        EXPECT_EQ(mDoc.Bytes(), before) << "one undo restores both sides";
    }
}

// A sequence selected without a time range, as the document view's
// selection names it: the track-part commands that act on a range take the
// sequence's time selection, in their check and in their run, and refuse
// while it has none.
TEST_F(QVGandlerTrackPartsSequenceTest, RangeCommandsOnASelectedSequenceTakeItsTimeSelection)
{
    auto* const sequence = static_cast<QVObjectSequence*>(mSource);
    // A span of 0.0 counts as no time selection, even though the time itself is set to 0.5.
    sequence->LowSetUserTimeAndSpan(0.5, 0.0, false);
    QVGandlerParam param = mDoc.Param({mSource});
    // Makes sure the param carries no range of its own, so the answers below can only come from
    // the sequence. The same param is used again after the span changes, so the check has to read
    // the sequence at each call.
    ASSERT_FALSE(param.GetTreeActionParam().GetTreeSel().HasTimeSel());
    for (int const id : {kQVCmdID_TrackPartExtract, kQVCmdID_TrackPartCrop, kQVCmdID_TrackPartErase,
                         kQVCmdID_TrackPartReverse, kQVCmdID_TrackPartZxperMingle})
        EXPECT_FALSE(QVGandler::sShared.CanGenericCommand(id, param)) << "no time selection, command " << id;

    // The selection now runs from 0.5 to 0.5 + 0.6 = 1.1, a little past the end of the one-second
    // track, and the commands must still accept it.
    sequence->LowSetUserTimeAndSpan(0.5, 0.6, false);
    for (int const id : {kQVCmdID_TrackPartExtract, kQVCmdID_TrackPartCrop, kQVCmdID_TrackPartErase,
                         kQVCmdID_TrackPartReverse, kQVCmdID_TrackPartZxperMingle})
        EXPECT_TRUE(QVGandler::sShared.CanGenericCommand(id, param)) << "command " << id;

    // Taken after the time selection was changed, so a difference in the bytes below comes from
    // the erase and not from that change.
    std::vector<unsigned char> const before = mDoc.Bytes();
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_TrackPartErase, param, QVGandlerDoor::kSelectionNoDialogs), 0);
    EXPECT_NE(mDoc.Bytes(), before) << "nothing erased";
    EXPECT_EQ(UndoLabel().StdString().find("Erase") != std::string::npos, true) << UndoLabel().StdString();
}

TEST_F(QVGandlerTrackPartsSequenceTest, ANameAndATargetPlayerAreTaken)
{
    QVGandlerParam param = Timed(mTracks[0], AKTimeIntv{0.0, 0.5});
    param.WithOptionAsAKString("Name", AKString("Chorus"));
    param.GetTreeActionParam().WithTargetObject(mDoc.player, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithTrackParts(param), 0);
    AKObject* const made = param.GetTreeActionParam().GetResultTreeSel().GetObjects()[0];
    EXPECT_EQ(made->akmGetName().StdString(), "Chorus");
    ATObjectArray<AKObject> children;
    made->GrabChildren(&children);
    ASSERT_EQ(children.Count(), 2u);
    // The track comes first and the target player after it. Comparing pointers shows that the
    // player itself joined the new sequence, not a copy of it.
    EXPECT_EQ(children[1], static_cast<AKObject*>(mDoc.player));
}

TEST_F(QVGandlerTrackPartsSequenceTest, RefusalsCarryTheirCodes)
{
    ScopedVerboseLevel verbose(1);
    struct Case {
        char const* name;
        QVGandlerParam param;
        int status;
    };
    std::vector<Case> cases;
    cases.push_back({"no document", QVGandlerParam(nullptr), kQVErrorGandlerUndefDocument});
    cases.push_back({"no sequence", mDoc.Param(), kQVErrorGandlerUndefObject});
    // The time range is valid here, so the target's type is the one thing left to refuse.
    cases.push_back({"a track as target", Timed(mTracks[0], AKTimeIntv{0.0, 0.5}), kQVErrorGandlerTargetBadType});
    cases.back().param.GetTreeActionParam().WithTargetObject(mDoc.tracks[0], kAKLinkModeLastChildren);
    cases.push_back({"no time range", mDoc.Param({mTracks[0]}), kAKErrorTreeHandlerEmptyTreeSel});
    // Taken once, after the cases are built, and compared after the loop: no refusal may leave a
    // trace for the next case.
    std::vector<unsigned char> const before = mDoc.Bytes();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithTrackParts(c.param), c.status);
        std::vector<std::string> const lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "# Error " + std::to_string(c.status) + ".\n\n");
    }
    EXPECT_EQ(mDoc.Bytes(), before);
}

}  // namespace
