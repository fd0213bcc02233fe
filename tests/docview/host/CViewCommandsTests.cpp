// The view's command facade: for each command, the parameter it hands its
// runner equals the one the panels built by hand before (document,
// selection, target, action record, options); the shared runner reaches the
// handler's executors, with the same log lines and undo step; the renderer
// gives the facade of its own document.

#include "docview/host/CViewCommands.h"

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/host/CRenderer.h"
#include "tree/selection/AKTreeSel.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Keeps every parameter it is handed, and runs nothing.
class SpyRunner : public CViewCommandRunner
{
public:
    // The parameter is stored by value, since Run gets only a reference and the test compares the
    // record after the facade's call has returned.
    struct Call {
        CViewCommand command;
        QVGandlerParam param;
    };
    // Returns the preset status, so a test can tell whether the facade passes its runner's result
    // on or makes up its own.
    int Run(CViewCommand command, QVGandlerParam& param) override
    {
        calls.push_back(Call{command, param});
        return status;
    }
    // Dialog requests go to a list of their own, so a test can show that a command did not take
    // this route.
    int RunStandardDialog(QVGandlerDialogID dialog) override
    {
        dialogs.push_back(dialog);
        return status;
    }
    // Kept apart from calls because this entry point receives no CViewCommand to store with the
    // parameter.
    int RunReplaceSound(QVGandlerParam& param) override
    {
        replaced.push_back(param);
        return status;
    }
    std::vector<Call> calls;
    std::vector<QVGandlerDialogID> dialogs;
    std::vector<QVGandlerParam> replaced;
    // Stays as set until a test changes it: 0 by default, 5 once the table test has begun its
    // loop.
    int status = 0;
};

// Copies the pointers in selection order into a vector, which EXPECT_EQ can compare element by
// element. The same objects in another order therefore count as different, and an empty selection
// gives an empty vector. The objects stay owned elsewhere.
std::vector<AKObject*> Objects(AKTreeSel const& selection)
{
    std::vector<AKObject*> objects;
    for (unsigned int i = 0; i < selection.GetObjects().Count(); ++i)
        objects.push_back(selection.GetObjects()[i]);
    return objects;
}

// Everything of a parameter an executor reads.
void ExpectSameParam(QVGandlerParam const& got, QVGandlerParam const& expected)
{
    // These are EXPECT checks rather than ASSERT, so one run reports each field that differs; the
    // caller's SCOPED_TRACE tells which case it was.
    EXPECT_EQ(got.GetDocument(), expected.GetDocument());
    EXPECT_TRUE(got.GetOptions() == expected.GetOptions());
    AKTreeActionParam const& a = got.GetTreeActionParam();
    AKTreeActionParam const& b = expected.GetTreeActionParam();
    EXPECT_EQ(a.GetTree(), b.GetTree());
    EXPECT_EQ(Objects(a.GetTreeSel()), Objects(b.GetTreeSel()));
    EXPECT_EQ(a.GetTreeSel().HasTimeSel(), b.GetTreeSel().HasTimeSel());
    // The ranges are read only when both sides have one. If just one side has a time selection,
    // the line above has already failed.
    if (a.GetTreeSel().HasTimeSel() && b.GetTreeSel().HasTimeSel()) {
        EXPECT_EQ(a.GetTreeSel().GetTimeRange(), b.GetTreeSel().GetTimeRange());
    }
    EXPECT_EQ(a.GetTargetNode(), b.GetTargetNode());
    EXPECT_EQ(a.GetLinkMode(), b.GetLinkMode());
    EXPECT_EQ(a.GetCommandID(), b.GetCommandID());
    // The name and the override flag below matter most for the marker drag, the one table case
    // that sets them by hand.
    EXPECT_EQ(a.GetActionName().StdString(), b.GetActionName().StdString());
    EXPECT_EQ(a.IsOverrideHistory(), b.IsOverrideHistory());
}

// GoogleTest builds a new fixture for each test, so renames, locks and recorded calls do not leak
// from one test to the next. Process-wide objects such as QVProviderMgr::sShared are not renewed
// this way; tests that fill them empty them at the end.
class CViewCommandsTest : public ::testing::Test
{
protected:
    QVDocument* Doc() { return &doc.document; }
    QVObjectSequence* Intro() const { return doc.sequences[0]; }
    QVObjectSequence* Verse() const { return doc.sequences[1]; }
    QVObjectTrack* Track() const { return doc.tracks[0]; }
    // Both tracks of "Intro" over [1, 2].
    AKTreeSel Parts() const
    {
        // Built anew on each call, so the facade's parameter and the expected one hold separate
        // selections that must match in content.
        AKTreeSel selection(doc.document.GetTree());
        ATObjectArray<AKObject> tracks;
        tracks.Push(doc.tracks[0]);
        tracks.Push(doc.tracks[1]);
        selection.InitWithObjects(tracks);
        // Gives the parts a time range, so that ExpectSameParam also reaches its range comparison.
        selection.SetTimeSel(AKTimeIntv{1.0, 2.0});
        return selection;
    }
    static AKFilePathArray Paths()
    {
        // The files need not exist, because the spy runs nothing. Two entries let a lost or
        // swapped path show up.
        AKFilePathArray paths;
        paths.Push(AKFilePath("/tmp/a.wav"));
        paths.Push(AKFilePath("/tmp/b.aiff"));
        return paths;
    }

    GandlerDoc doc;
    SpyRunner spy;
};

}  // namespace

// Drives the facade once per table row against the spy, then builds the expected parameter from
// scratch and compares the two. A new facade command that goes through Run needs a row here.
TEST_F(CViewCommandsTest, EachCommandHandsItsRunnerTheParameterThePanelsBuilt)
{
    struct Case {
        char const* name;
        CViewCommand command;
        // Takes the facade as an argument because the loop makes a new one for each row.
        std::function<int(CViewCommands&)> run;
        // The parameter as the panel built it by hand.
        std::function<void(QVGandlerParam&)> before;
    };
    // A local that the lambdas below capture by reference; they run in the loop of this same
    // function, while it is still alive.
    QVObjectPlayable* const player = doc.player;
    std::vector<Case> const cases = {
        {"stop all players", CViewCommand::DocumentStopAllPlayers, [](CViewCommands& c) { return c.StopAllPlayers(); },
         [](QVGandlerParam&) {}},
        {"undo", CViewCommand::EditUndo, [](CViewCommands& c) { return c.Undo(); }, [](QVGandlerParam&) {}},
        {"rename", CViewCommand::EditRename, [&](CViewCommands& c) { return c.Rename(Verse(), AKString("Chorus")); },
         [&](QVGandlerParam& p) {
             // The renamed object is the tree object, the thing acted on. Rows that drop or paste
             // into something set it as the target object instead.
             p.GetTreeActionParam().WithTreeObject(Verse());
             p.WithOptionAsAKString(AKString("Name"), AKString("Chorus"));
         }},
        {"rename to the default name", CViewCommand::EditRename,
         [&](CViewCommands& c) { return c.Rename(Verse(), AKString()); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeObject(Verse());
             // The option is still set, with an empty string, rather than left out.
             p.WithOptionAsAKString(AKString("Name"), AKString());
         }},
        {"load sounds", CViewCommand::ApplicationLoadSounds, [&](CViewCommands& c) { return c.LoadSounds(Paths()); },
         [&](QVGandlerParam& p) {
             p.WithOptionAsAKFilePathArray("SoundPaths", Paths()).WithOptionAsBool("InBackground", true);
         }},
        {"a sound dropped on the layer", CViewCommand::SequenceNewWithSound,
         [](CViewCommands& c) { return c.NewSequenceWithSound(nullptr, AKFilePath("#3")); },
         [](QVGandlerParam& p) { p.WithOptionAsAKFilePath("SoundPath", AKFilePath("#3")); }},
        {"a sound dropped on a sequence", CViewCommand::SequenceNewWithSound,
         [&](CViewCommands& c) { return c.NewSequenceWithSound(Verse(), AKFilePath("#3")); },
         [&](QVGandlerParam& p) {
             // A given sequence becomes the target, linked as last child. In the row above, the
             // null sequence leaves the target unset instead of passing a null one on.
             p.GetTreeActionParam().WithTargetObject(Verse(), kAKLinkModeLastChildren);
             p.WithOptionAsAKFilePath("SoundPath", AKFilePath("#3"));
         }},
        {"files dropped on the layer", CViewCommand::SequenceNewWithSounds,
         [&](CViewCommands& c) { return c.NewSequencesWithSounds(Paths()); },
         [&](QVGandlerParam& p) { p.WithOptionAsAKFilePathArray("SoundPaths", Paths()); }},
        {"a track added with a sound", CViewCommand::SequenceAddNewTrackWithSound,
         [&](CViewCommands& c) { return c.AddTrackWithSound(Verse(), AKFilePath("#4")); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTargetObject(Verse(), kAKLinkModeLastChildren);
             p.WithOptionAsAKFilePath("SoundPath", AKFilePath("#4"));
         }},
        {"track parts dropped on the layer", CViewCommand::SequenceNewWithTrackParts,
         [&](CViewCommands& c) { return c.NewSequenceWithTrackParts(Parts(), nullptr, true); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeSel(Parts());
             p.WithOptionAsBool("CopyMode", true);
         }},
        {"track parts moved into a sequence", CViewCommand::SequenceNewWithTrackParts,
         [&](CViewCommands& c) { return c.NewSequenceWithTrackParts(Parts(), Verse(), false); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeSel(Parts());
             p.GetTreeActionParam().WithTargetObject(Verse(), kAKLinkModeLastChildren);
             // CopyMode is written out for a move as well, not merely omitted when false.
             p.WithOptionAsBool("CopyMode", false);
         }},
        {"a model pasted", CViewCommand::EditPasteModel, [&](CViewCommands& c) { return c.PasteModel(Verse(), 9); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTargetObject(Verse(), kAKLinkModeLastChildren);
             p.WithOptionAsUInt("ModelID", 9u);
         }},
        {"a model pasted on the layer", CViewCommand::EditPasteModel,
         [&](CViewCommands& c) { return c.PasteModel(nullptr, 9); },
         [&](QVGandlerParam& p) { p.WithOptionAsUInt("ModelID", 9u); }},
        {"a model dropped on a track", CViewCommand::EditPasteModel,
         [&](CViewCommands& c) { return c.PasteModelAt(Intro(), 3, 4.0); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTargetObject(Intro(), kAKLinkModeLastChildren);
             // The position adds a TimeAt option to what PasteModel sends: the arguments 3 and 4.0
             // become ModelID 3 and TimeAt 4.0.
             p.WithOptionAsUInt("ModelID", 3u).WithOptionAsAKTime("TimeAt", 4.0);
         }},
        {"a plug-in plugged", CViewCommand::PlayablePlug,
         [&](CViewCommands& c) { return c.Plug(player, 0x1234567890ull); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeObject(player);
             // The UID needs more than 32 bits on purpose: cut to 32 bits it would become
             // 0x34567890 and the comparison would fail. The next row has the same tree object but
             // no such option.
             p.WithOptionAsUIntID<QVPluginDescUID>(AKString("PluginDescUID"), 0x1234567890ull);
         }},
        {"a drag naming no plug-in", CViewCommand::PlayablePlug,
         [&](CViewCommands& c) { return c.PlugUnnamed(player); },
         [&](QVGandlerParam& p) { p.GetTreeActionParam().WithTreeObject(player); }},
        {"a plug-in taken off", CViewCommand::PlayablePlugNone, [&](CViewCommands& c) { return c.Unplug(player); },
         [&](QVGandlerParam& p) { p.GetTreeActionParam().WithTreeObject(player); }},
        {"a player dropped on a player", CViewCommand::SmartAssociateObjects,
         [&](CViewCommands& c) { return c.Associate(Verse(), player, true); },
         [&](QVGandlerParam& p) {
             // The first argument is the object acted on and the second the target; swapping them
             // would fail here, as the two are different objects.
             p.GetTreeActionParam().WithTreeObject(Verse());
             p.GetTreeActionParam().WithTargetObject(player, kAKLinkModeLastChildren);
             p.WithOptionAsBool("CopyMode", true);
         }},
        {"a player dropped on the layer", CViewCommand::SmartAssociateObjects,
         [&](CViewCommands& c) { return c.AssociateClustered(player, nullptr, true, false); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeObject(player);
             // Cluster is an option of AssociateClustered alone; the Associate row above and the
             // AssociateAt row below do not set it.
             p.WithOptionAsBool("Cluster", true).WithOptionAsBool("CopyMode", false);
         }},
        {"a player dropped on a track", CViewCommand::SmartAssociateObjects,
         [&](CViewCommands& c) { return c.AssociateAt(player, Intro(), 2.0, false); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeObject(player).WithTargetObject(Intro(), kAKLinkModeLastChildren);
             p.WithOptionAsBool("CopyMode", false).WithOptionAsAKTime("TimeAt", 2.0);
         }},
        {"a track part dropped on a track", CViewCommand::TrackPartMoveOrCopy,
         [&](CViewCommands& c) { return c.MoveOrCopyTrackPart(Parts(), Verse(), 0.25, true); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeSel(Parts()).WithTargetObject(Verse(), kAKLinkModeLastChildren);
             p.WithOptionAsAKTime("TimeAt", 0.25).WithOptionAsBool("CopyMode", true);
         }},
        {"a sound dropped on a track", CViewCommand::TrackReinitWithSound,
         [&](CViewCommands& c) { return c.ReinitTrackWithSound(Track(), AKFilePath("#7")); },
         [&](QVGandlerParam& p) {
             // The track is the tree object and there is no target, because the sound goes into
             // the track itself and not under it.
             p.GetTreeActionParam().WithTreeObject(Track());
             p.WithOptionAsAKFilePath("SoundPath", AKFilePath("#7"));
         }},
        {"a marker drag", CViewCommand::DragTrackMarkerMove,
         [&](CViewCommands& c) { return c.RecordMarkerMove(Track()); },
         [&](QVGandlerParam& p) {
             // A reference, so the settings land in the parameter itself. This row carries no
             // options; what it checks is the action name, the tree object and the override flag.
             AKTreeActionParam& action = p.GetTreeActionParam();
             action.SetActionName(kQVCmd_DragTrackMarkerMove);
             action.WithTreeObject(Track()).WithOverrideHistory(true);
         }},
        {"track parts dragged out as a file", CViewCommand::TrackPartBounce,
         [&](CViewCommands& c) { return c.BounceTrackPart(Parts(), AKFilePath("/tmp/part.wav")); },
         [&](QVGandlerParam& p) {
             p.GetTreeActionParam().WithTreeSel(Parts());
             p.WithOptionAsAKFilePath(AKString("ExportPath"), AKFilePath("/tmp/part.wav"));
             // The caller passes only the parts and the path; the facade itself adds Overwrite.
             p.WithOptionAsBool(AKString("Overwrite"), true);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // One spy serves all the rows, so without this the count of one below would fail from the
        // second row on.
        spy.calls.clear();
        // A value apart from the 0 and -1 that real commands return in the tests below, so a
        // facade that returns its own result is caught.
        spy.status = 5;
        CViewCommands commands(Doc(), spy);
        EXPECT_EQ(c.run(commands), 5) << "the runner's status comes back";
        // Must be an ASSERT, as calls[0] is read next. A failure here ends the whole test,
        // including the rows still to come.
        ASSERT_EQ(spy.calls.size(), 1u);
        EXPECT_EQ(spy.calls[0].command, c.command);
        // Starts with nothing but the document. For the rows whose builder is empty, such as undo,
        // that is the entire expected parameter.
        QVGandlerParam expected(Doc());
        c.before(expected);
        ExpectSameParam(spy.calls[0].param, expected);
    }
    // The loop never clears dialogs, so this one check covers all the rows.
    EXPECT_TRUE(spy.dialogs.empty());

    // Replace Sound has no ID in the command table: the runner's own call.
    spy.calls.clear();
    // The status is still 5 from the last pass of the loop.
    EXPECT_EQ(CViewCommands(Doc(), spy).ReplaceSound(AKFilePath("#12")), 5);
    EXPECT_TRUE(spy.calls.empty());
    ASSERT_EQ(spy.replaced.size(), 1u);
    QVGandlerParam expected(Doc());
    expected.WithOptionAsAKFilePath("OldPath", AKFilePath(AKString("#12")));
    ExpectSameParam(spy.replaced[0], expected);
}

// Runs a command through the real handler instead of the spy: rename, look at the log and the undo
// label, then undo and see the old name return.
TEST_F(CViewCommandsTest, TheSharedRunnerReachesTheHandlerWithItsLogAndOneUndoStep)
{
    ScopedVerboseLevel verbose(1);
    // With no runner given, the facade falls back to the shared one.
    CViewCommands commands(Doc());
    {
        // The inner block ends the capture before the undo, so the exact comparison sees the lines
        // of the rename alone.
        LogCapture log;
        ASSERT_EQ(commands.Rename(Verse(), AKString("Chorus")), 0);
        std::vector<std::string> const expected = {"# Sequence:\"Verse\" Rename:\"Chorus\".\n", "# Ok\n\n"};
        EXPECT_EQ(log.Lines(), expected);
    }
    EXPECT_EQ(Verse()->akmGetName().StdString(), "Chorus");
    AKString label;
    // The label is filled in by the call, hence the ASSERT before it is read.
    ASSERT_TRUE(QVGandler::sShared.GetUndoRedoState(kQVCmdID_EditUndo, doc.Param(), &label));
    EXPECT_EQ(label.StdString(), "Undo Rename...");
    ASSERT_EQ(commands.Undo(), 0);
    EXPECT_EQ(Verse()->akmGetName().StdString(), "Verse");
    // One undo has already run, so a rename that had recorded two steps would leave one behind and
    // CanUndo would be true.
    EXPECT_FALSE(doc.handler()->CanUndo(nullptr, nullptr)) << "the rename was one step";

    // The standard windows go to the host, with no document needed.
    ScopedFakeHost host;
    // Sets the host's answer for the window, which the facade must return.
    host.script.standardDialog = 0;
    EXPECT_EQ(CViewCommands(nullptr).ShowStandardDialog(kQVGandlerDialogAudioPlugins), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"standard " + std::to_string(kQVGandlerDialogAudioPlugins)});
    // Load Sounds asking for its files is the table's command, no window.
    host.calls.clear();
    // The earlier call was cleared first, because the list is compared as a whole. This too works
    // with a null document.
    EXPECT_EQ(CViewCommands(nullptr).ChooseAndLoadSounds(), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"open Load Sound-Files many"});

    // A value naming no command of the handler's table runs nothing.
    QVGandlerParam param(Doc());
    // The parameter has a valid document, so the -1 comes from the unknown command value and not
    // from a missing document.
    EXPECT_EQ(CViewCommandRunner::Shared().Run(static_cast<CViewCommand>(0x7FFF0001), param), -1);
    EXPECT_EQ(Verse()->akmGetName().StdString(), "Verse");
}

// Tries three creating commands under the lock, then one that is allowed, then repeats the first
// after unlocking. The repeat proves that the earlier refusal came from the lock and not from a
// bad file.
TEST_F(CViewCommandsTest, WhileTheMasterModeIsLockedTheLockedCommandsAreRefusedSilentlyAndTheOthersRun)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 2000;
    // A real file is needed because the last load must succeed.
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("drop.wav"), recipe));
    AKFilePath const sound = SoundFixtures::EnginePath(folder.File("drop.wav"));
    AKFilePathArray sounds;
    sounds.Push(sound);
    // Counts afresh at each call, so before keeps the old number while later calls see the current
    // one.
    auto sequences = [this] { return doc.handler()->GetFLSequences().Count(); };
    unsigned int const before = sequences();
    doc.document.mLocked = true;
    // The same facade is used before and after unlocking, so the lock has to be looked up at each
    // command rather than when the facade is built.
    CViewCommands commands(Doc());
    {
        LogCapture log;
        EXPECT_EQ(commands.NewSequencesWithSounds(sounds), -1) << "files dropped from another program";
        EXPECT_EQ(commands.NewSequenceWithSound(nullptr, sound), -1) << "a sound of the drawer";
        EXPECT_EQ(commands.NewSequenceWithTrackParts(Parts(), nullptr, true), -1) << "track parts";
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(sequences(), before);
    // This check and the next must come before the rename below, which does run and may record a
    // step of its own.
    EXPECT_FALSE(doc.handler()->CanUndo(nullptr, nullptr)) << "nothing recorded";
    EXPECT_EQ(doc.document.mNotifications, 0);

    // Not on the lock list: a rename still runs.
    ASSERT_EQ(commands.Rename(Verse(), AKString("Chorus")), 0);
    EXPECT_EQ(Verse()->akmGetName().StdString(), "Chorus");

    doc.document.mLocked = false;
    EXPECT_EQ(commands.NewSequencesWithSounds(sounds), 0);
    // One path in the array gives one new sequence.
    EXPECT_EQ(sequences(), before + 1);
    unsigned int removed = 0;
    // The provider manager is shared by the whole process, so the sound is removed here to keep it
    // out of later tests.
    QVProviderMgr::sShared.RemoveAllProviders(&removed);
}

TEST_F(CViewCommandsTest, ReplacingALoadedSoundAsksForTheNewFile)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 2000;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("good.wav"), recipe));
    // Registered first, so that the "#" number below refers to a sound that is loaded. The pointer
    // is used only before the providers are removed.
    QVProvider* const provider =
        QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath(folder.File("good.wav")));
    ASSERT_NE(provider, nullptr);
    AKString oldPath;
    // Builds the same form of path as the table test: a provider with ID 12 gives "#12".
    oldPath.Assignf("#%u", static_cast<unsigned int>(provider->GetID()));
    ScopedFakeHost host;
    // Cancelling the file dialog returns 0, not the -1 of a refused command.
    EXPECT_EQ(CViewCommands(Doc()).ReplaceSound(AKFilePath(oldPath)), 0) << "cancelled";
    // Only the number was passed in, yet the title shows the file's name without its extension, so
    // the number was resolved to the provider. The last word is "one" here, where Load Sound-Files
    // above asks for "many".
    EXPECT_EQ(host.calls, std::vector<std::string>{"open Replace Sound <good> one"});
    unsigned int removed = 0;
    QVProviderMgr::sShared.RemoveAllProviders(&removed);
}

// Switches one renderer between runners and checks where its commands arrive. GetCommands is
// called again after each switch, so the facade it gives must use the runner set at that moment.
TEST_F(CViewCommandsTest, TheRendererGivesTheCommandsOfItsDocument)
{
    CRenderer renderer(Doc());
    EXPECT_EQ(renderer.GetCommands().GetDocument(), Doc());
    // The spy is a member of the fixture, so the renderer may only borrow it.
    renderer.SetCommandRunner(&spy);
    // The status was not changed in this test, so the spy answers with its default 0.
    EXPECT_EQ(renderer.GetCommands().StopAllPlayers(), 0);
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].param.GetDocument(), Doc());
    EXPECT_EQ(renderer.GetCommands().ShowStandardDialog(kQVGandlerDialogCustomPlayers), 0);
    EXPECT_EQ(spy.dialogs, std::vector<QVGandlerDialogID>{kQVGandlerDialogCustomPlayers});
    // Null does not leave the renderer without a runner; it returns to the shared one.
    renderer.SetCommandRunner(nullptr);
    // Has to be in place before the next call, which the shared runner passes on to the host.
    ScopedFakeHost host;
    EXPECT_EQ(renderer.GetCommands().ShowStandardDialog(kQVGandlerDialogCustomPlayers), 0);
    // The count is still the one from before the switch, and the host's single call below shows
    // where the second request went.
    EXPECT_EQ(spy.dialogs.size(), 1u) << "the shared runner is back";
    EXPECT_EQ(host.calls.size(), 1u);
}
