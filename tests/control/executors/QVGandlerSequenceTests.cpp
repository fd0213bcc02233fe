// Sequence commands: new sequences with or without a player, with a target
// player moved in, with sounds written at test time (one undo removes them
// all), players and tracks added to a sequence, and two sequences mixed.

#include "tree/selection/AKTreePasteboard.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "foundation/system/AKStatus.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using SoundFixtures::EnginePath;

// Runs the commands that make, fill and mix sequences on a fresh GandlerDoc, with three small
// sound files written to a temporary folder before each test. Results are checked as a string of
// child class names, as the newest sequence's name, and as the document's whole bytes, which one
// undo must bring back to the snapshot taken before the command. The sound list in QVProviderMgr
// is shared by all tests in the process, so TearDown empties it. Checks that read the sequence
// list after an undo rely on UndoOnce, which also synchronizes the fast links.
class SequenceCommandTest : public ::testing::Test
{
protected:
    // The members are already built here, so the folder exists. A fatal failure in SetUp makes
    // gtest skip the test body, so no test runs without its sounds.
    void SetUp() override
    {
        for (char const* name : {"alpha.wav", "beta.wav", "gamma.wav"})
            ASSERT_TRUE(SoundFixtures::WriteSoundFile(mSounds.File(name), SoundFixtures::SoundRecipe()));
        // With this set, a command that says nothing about a player makes one: the shape is "track
        // atomic" and the log says WithPlayer:1.
        QVPrefs::sShared.SetSequenceNewAlwaysWithPlayer(true);
    }
    // Runs before the fixture's members are destroyed, so the providers are removed while the
    // document and the sound folder still exist. The count is an out-parameter the call asks for
    // and is not checked.
    void TearDown() override
    {
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
    }

    AKFilePath Sound(char const* name) const { return EnginePath(mSounds.File(name)); }
    unsigned int SequenceCount() const { return mDoc.handler()->GetFLSequences().Count(); }
    // The newest sequence's children, as class IDs.
    std::string LastSequenceShape() const
    {
        QVObjectPoolableArray const& sequences = mDoc.handler()->GetFLSequences();
        std::string shape;
        ATObjectArray<AKObject> children;
        sequences[sequences.Count() - 1]->GrabChildren(&children);
        for (unsigned int i = 0; i < children.Count(); ++i)
            shape += std::string(i > 0 ? " " : "") + children[i]->GetClassID().GetName().c_str();
        return shape;
    }
    std::string LastSequenceName() const
    {
        QVObjectPoolableArray const& sequences = mDoc.handler()->GetFLSequences();
        return sequences[sequences.Count() - 1]->akmGetName().StdString();
    }
    void UndoOnce()
    {
        QVGandlerParam undo = mDoc.Param();
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
        // The tests go on to count sequences or look up the newest one through the list behind
        // GetFLSequences, so it is brought in step with the tree here.
        mDoc.handler()->SynchronizeFLFastLinks();
    }

    // Declared before the document so that it is destroyed after it: the sound files outlast the
    // objects that use them.
    SoundFixtures::TempFolder mSounds;
    GandlerDoc mDoc;
    ScopedVerboseLevel mVerbose{1};
};

TEST_F(SequenceCommandTest, NewSequenceWithSoundNakedOrWithPlayer)
{
    std::vector<unsigned char> const before = mDoc.Bytes();
    QVGandlerParam param = mDoc.Param();
    param.WithOptionAsAKFilePath("SoundPath", Sound("alpha.wav"));
    {
        LogCapture log;
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(param, false), 0);
        ASSERT_FALSE(log.Lines().empty());
        // The sound is logged by its file name without the folder, which keeps the line the same
        // wherever the temporary folder lies. No Name option was given, hence "<Default>".
        EXPECT_EQ(log.Lines()[0], "# Sequence NewWithSound:\"alpha.wav\" WithPlayer:1 WithName:\"<Default>\".\n");
    }
    EXPECT_EQ(LastSequenceShape(), "track atomic");
    // Without a name the sequence takes that of the sound file, less its extension.
    EXPECT_EQ(LastSequenceName(), "alpha");
    AKString label;
    QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, mDoc.Param(), &label);
    EXPECT_EQ(label.StdString(), "Undo New Sequence With Sound...");
    UndoOnce();
    EXPECT_EQ(mDoc.Bytes(), before);

    QVGandlerParam naked = mDoc.Param();
    // Naked wins over the preference set in SetUp, so the shape is a lone track, and the given
    // name wins over the one from the file.
    naked.WithOptionAsAKFilePath("SoundPath", Sound("alpha.wav"))
        .WithOptionAsBool("Naked", true)
        .WithOptionAsAKString("Name", AKString("Plain"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(naked, false), 0);
    EXPECT_EQ(LastSequenceShape(), "track");
    EXPECT_EQ(LastSequenceName(), "Plain");

    // The second argument decides what a missing path means: false refuses the command with a
    // status, true asks the host for a file. The fake host answers as a cancelled dialog, and that
    // counts as status 0, not as an error.
    QVGandlerParam missing = mDoc.Param();
    EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(missing, false), kQVErrorGandlerUndefOption);
    ScopedFakeHost host;
    LogCapture log;
    EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(missing, true), 0);
    EXPECT_TRUE(log.Lines().empty()) << "a cancelled dialog writes nothing";
    EXPECT_EQ(host.calls, std::vector<std::string>{"open Load Sound-File one"});
}

TEST_F(SequenceCommandTest, ATargetPlayerIsMovedInAndATrackTargetIsRefused)
{
    QVGandlerParam param = mDoc.Param();
    param.GetTreeActionParam().WithTargetObject(mDoc.player, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithEmptyTrack(param), 0);
    // One "atomic" in the shape: the moved player takes the place of the new one that the
    // preference would otherwise bring.
    EXPECT_EQ(LastSequenceShape(), "track atomic");
    EXPECT_EQ(mDoc.handler()->GetFLPlayers().Count(), 0u) << "the free player moved into the sequence";

    QVGandlerParam onTrack = mDoc.Param();
    onTrack.GetTreeActionParam().WithTargetObject(mDoc.tracks[0], kAKLinkModeLastChildren);
    // Counted before the refused call, to show that the target is turned down without leaving a
    // sequence behind.
    unsigned int const count = SequenceCount();
    EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithEmptyTrack(onTrack), kQVErrorGandlerTargetBadType);
    EXPECT_EQ(SequenceCount(), count);
}

TEST_F(SequenceCommandTest, NewSequencesWithSoundsAreOneUndoStep)
{
    std::vector<unsigned char> const before = mDoc.Bytes();
    AKFilePathArray paths;
    for (char const* name : {"alpha.wav", "beta.wav", "gamma.wav"})
        paths.Push(Sound(name));
    QVGandlerParam param = mDoc.Param();
    // With several sounds the name is not used: the last sequence is called "gamma" and the log
    // lines carry no WithName. The single path at the end of this test does take its name, "Solo".
    param.WithOptionAsAKFilePathArray("SoundPaths", paths).WithOptionAsAKString("Name", AKString("Ignored"));
    LogCapture log;
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSounds(param, false), 0);
    // The whole log is compared, so an extra line would fail: one line for each sound, but a
    // single status line for the batch.
    std::vector<std::string> const lines = {
        "# Sequence NewWithSound:\"alpha.wav\" WithPlayer:1.\n",
        "# Sequence NewWithSound:\"beta.wav\" WithPlayer:1.\n",
        "# Sequence NewWithSound:\"gamma.wav\" WithPlayer:1.\n",
        "# Ok\n\n",
    };
    EXPECT_EQ(log.Lines(), lines);
    // The document starts with three sequences and three are added, which is also why the loop
    // below begins at index 3.
    EXPECT_EQ(SequenceCount(), 6u);
    EXPECT_EQ(LastSequenceName(), "gamma");
    EXPECT_EQ(param.GetTreeActionParam().GetResultTreeSel().CountNodes(), 3u);
    // Each new sequence follows its new player, which it labelled.
    QVObjectPoolableArray const& sequences = mDoc.handler()->GetFLSequences();
    for (unsigned int i = 3; i < sequences.Count(); ++i) {
        auto const* const sequence = static_cast<QVObjectSequence const*>(sequences[i]);
        ATObjectArray<AKObject> children;
        sequence->GrabChildren(&children);
        ASSERT_EQ(children.Count(), 2u) << LastSequenceShape();
        // The follow ID is that of the player's owner node, not of the player object, and
        // children[1] is the player because the track comes first.
        EXPECT_EQ(sequence->GetFollowID(), children[1]->GetNodeOwner()->GetID());
        EXPECT_NE(static_cast<QVObjectPlayable const*>(children[1])->GetUIColorLabel(), 0u);
    }
    // Taken before the undo, so the redo can be held against the full result, follow IDs and
    // colour labels included.
    std::vector<unsigned char> const done = mDoc.Bytes();
    UndoOnce();
    EXPECT_EQ(mDoc.Bytes(), before);
    EXPECT_FALSE(mDoc.handler()->CanUndo(nullptr, nullptr));
    // The redo gives back the labels and the followed players as one step.
    QVGandlerParam redo = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRedo(redo), 0);
    mDoc.handler()->SynchronizeFLFastLinks();
    EXPECT_EQ(mDoc.Bytes(), done);
    // Takes the three sequences away again, so the single named one below is added to the document
    // as it began.
    UndoOnce();

    AKFilePathArray one;
    one.Push(Sound("beta.wav"));
    QVGandlerParam named = mDoc.Param();
    named.WithOptionAsAKFilePathArray("SoundPaths", one).WithOptionAsAKString("Name", AKString("Solo"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSounds(named, false), 0);
    EXPECT_EQ(LastSequenceName(), "Solo");
}

// The work of many new sequences reads their sounds, then makes their
// objects, telling its progress; a cancel anywhere before the group leaves
// the document, its history and the shared sound list as they were, and
// the objects made are freed (the sanitizer's leak check); run through, it
// tells its end and makes every sequence in one undo step.
TEST_F(SequenceCommandTest, NewSequencesWithSoundsCancelledLeaveNothingMade)
{
    struct Case {
        char const* name;
        double cancelAt;  // below 0: never
    };
    // The run without a cancel stands last, so the cancelled runs all start from the document and
    // the sound list as captured below.
    Case const cases[] = {{"at its start", 0.0},
                          {"while reading", 0.2},
                          {"while making the objects", 0.55},
                          {"at its end", 1.0},
                          {"never", -1.0}};
    AKFilePathArray paths;
    for (char const* name : {"alpha.wav", "beta.wav", "gamma.wav"})
        paths.Push(Sound(name));
    std::vector<unsigned char> const before = mDoc.Bytes();
    // The sound list lies outside the document, so comparing bytes can't show a sound left in it;
    // its length is kept as well.
    unsigned int const sounds = QVProviderMgr::sShared.GetProviders().Count();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each pass, so the told steps begin empty and no cancel point carries
        // over.
        ScopedFakeHost host;
        host.script.cancelAt = c.cancelAt;
        QVGandlerParam param = mDoc.Param();
        param.WithOptionAsAKFilePathArray("SoundPaths", paths);
        int const status = QVGandler::sShared.DoCmd_SequenceNewWithSounds(param, false);
        ASSERT_FALSE(host.script.told.empty());
        // The start is told even when the cancel comes right there, so this holds for all five
        // cases.
        EXPECT_EQ(host.script.told.front(), 0.0);
        // A cancel at 1.0 still counts: all the work is done by then, but the document must not
        // have changed yet.
        if (c.cancelAt >= 0.0) {
            EXPECT_EQ(status, kAKErrorCancelled);
            EXPECT_EQ(mDoc.Bytes(), before);
            EXPECT_FALSE(mDoc.handler()->CanUndo(nullptr, nullptr));
            EXPECT_EQ(QVProviderMgr::sShared.GetProviders().Count(), sounds) << "sounds listed for nothing";
            continue;
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(host.script.told.back(), 1.0);
        // The bounds are strict, since 0.0 and 1.0 are told in any case and would prove nothing
        // about the steps between.
        EXPECT_TRUE(std::any_of(host.script.told.begin(), host.script.told.end(), [](double told) {
            return told > 0.0 && told < 1.0;
        })) << "no step told between the start and the end";
        EXPECT_EQ(SequenceCount(), 6u);
        EXPECT_EQ(LastSequenceShape(), "track atomic");
        EXPECT_EQ(LastSequenceName(), "gamma");
        UndoOnce();
        EXPECT_EQ(mDoc.Bytes(), before);
    }
}

TEST_F(SequenceCommandTest, AddPlayerAndTrackToASequence)
{
    QVGandlerParam cursor = mDoc.Param();
    cursor.GetTreeActionParam().WithTargetObject(mDoc.sequences[2], kAKLinkModeLastChildren);
    // Two subs make the new player a multi-player, whose class name in the shape below is "cursor"
    // where a single player shows as "atomic".
    cursor.WithOptionAsUInt("SubCount", 2).WithOptionAsAKString("Name", AKString("Multi"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewCursor(cursor), 0);
    QVGandlerParam track = mDoc.Param();
    track.GetTreeActionParam().WithTargetObject(mDoc.sequences[2], kAKLinkModeLastChildren);
    track.WithOptionAsAKFilePath("SoundPath", Sound("beta.wav")).WithOptionAsAKString("Name", AKString("Bass"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrackWithSound(track), 0);
    // The sequence was empty, and both commands add as last child, so the shape gives the order of
    // the two calls.
    EXPECT_EQ(LastSequenceShape(), "cursor track");
    // Adding the track must also have listed its sound with the shared manager, where it is found
    // by its path.
    EXPECT_NE(QVProviderMgr::sShared.GetProviderByPath(Sound("beta.wav"), false), nullptr);

    // The two refusals differ: no target is a missing object, while a target without a sound path
    // is a missing option.
    QVGandlerParam noTarget = mDoc.Param();
    EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(noTarget), kQVErrorGandlerUndefObject);
    QVGandlerParam noSound = mDoc.Param();
    noSound.GetTreeActionParam().WithTargetObject(mDoc.sequences[2], kAKLinkModeLastChildren);
    EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrackWithSound(noSound), kQVErrorGandlerUndefOption);
}

// Commands given no name make objects that store none: they show their
// class's own names and the document file carries no class name for them.
TEST_F(SequenceCommandTest, ObjectsMadeWithoutANameShowTheirOwnNames)
{
    QVGandlerParam withSound = mDoc.Param();
    withSound.WithOptionAsAKFilePath("SoundPath", Sound("alpha.wav"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSound(withSound, false), 0);
    auto* const alpha =
        static_cast<QVObjectSequence*>(withSound.GetTreeActionParam().GetResultTreeSel().GetObjects()[0]);
    QVGandlerParam trio = mDoc.Param();
    trio.GetTreeActionParam().WithTargetObject(alpha, kAKLinkModeLastChildren);
    // Three subs, which the shown name "Player x 3" and the sub array below both reflect.
    trio.WithOptionAsUInt("SubCount", 3);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewCursor(trio), 0);
    QVGandlerParam track = mDoc.Param();
    track.GetTreeActionParam().WithTargetObject(alpha, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(track), 0);
    QVGandlerParam empty = mDoc.Param();
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewEmpty(empty), 0);
    auto* const unnamed = static_cast<QVObjectSequence*>(empty.GetTreeActionParam().GetResultTreeSel().GetObjects()[0]);
    mDoc.handler()->SynchronizeFLFastLinks();

    // alpha: its track, the player of the new sequence, the multi-player, the new track.
    ATObjectArray<AKObject> children;
    alpha->GrabChildren(&children);
    ASSERT_EQ(children.Count(), 4u);
    ATObjectArray<AKObject> subs;
    children[2]->GrabChildren(&subs);
    ASSERT_EQ(subs.Count(), 3u);
    struct Case {
        char const* what;
        AKObject const* object;
        char const* shown;
    };
    // The shown names are worked out from the object's place: children[3] is "Track 2" because
    // tracks are numbered among themselves, not by child index, and subs[1] shows "2" because subs
    // count from one.
    Case const cases[] = {
        {"track of the sound", children[0], "Track 1"}, {"player of the new sequence", children[1], "Player"},
        {"multi-player", children[2], "Player x 3"},    {"sub", subs[1], "2"},
        {"new track", children[3], "Track 2"},          {"new empty sequence", unnamed, "Sequence"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AKDictionary form;
        // The qualified call skips any override and writes just what AKObject itself stores, so an
        // empty Name here means that no name is kept in the object.
        c.object->AKObject::akmWriteToDictionary(form);
        EXPECT_TRUE(AKValueGetasAKString(form.GetValue("Name")).IsEmpty());
        bool isName = false;
        // The flag is an out-parameter the call needs; the text alone is checked.
        EXPECT_STREQ(static_cast<QVObjectPoolable const*>(c.object)->GetFLDynamicName(false, &isName).c_str(), c.shown);
    }
    std::vector<unsigned char> const bytes = mDoc.Bytes();
    // Built from iterators, so zero bytes in the file don't cut the text short and the search
    // covers all of it.
    std::string const text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("Single-Player"), std::string::npos);
    EXPECT_EQ(text.find("Multi-Player"), std::string::npos);
}

TEST_F(SequenceCommandTest, MixTwoSequences)
{
    // One sequence has no partner to be mixed with, so the selection is refused, as it is when
    // grouping a single multi-player.
    QVGandlerParam one = mDoc.Param({mDoc.sequences[0]});
    EXPECT_EQ(QVGandler::sShared.DoCmd_SequenceGroup(one), kAKErrorTreeHandlerBadTreeSelType);

    std::vector<unsigned char> const before = mDoc.Bytes();
    QVGandlerParam two = mDoc.Param({mDoc.sequences[2], mDoc.sequences[0]});
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_SequenceGroup, two, QVGandlerDoor::kSelectionWithDialogs), 0);
    // The sequence count is read from the fast links, so they are synchronized first, as UndoOnce
    // does after an undo.
    mDoc.handler()->SynchronizeFLFastLinks();
    EXPECT_EQ(SequenceCount(), 2u);
    ASSERT_EQ(two.GetTreeActionParam().GetResultTreeSel().CountNodes(), 1u);
    // The kept sequence is taken from the result and not assumed from the order of the selection.
    // sequences[2] starts empty, so the two children expected below come from sequences[0].
    AKObject* const kept = two.GetTreeActionParam().GetResultTreeSel().GetObjects()[0];
    ATObjectArray<AKObject> children;
    kept->GrabChildren(&children);
    EXPECT_EQ(children.Count(), 2u) << "the two tracks of the other sequence";
    UndoOnce();
    EXPECT_EQ(mDoc.Bytes(), before);
}

}  // namespace
