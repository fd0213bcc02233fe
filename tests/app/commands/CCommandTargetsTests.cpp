// The command targets: which commands each one lists, when each is enabled
// or ticked, what performing them does in the engine, and the silence that
// disables all of them. The engine runs for real on documents of the test.

#include "app/commands/CAppCommandTarget.h"
#include "app/commands/CCommands.h"
#include "app/commands/CDocCommandTarget.h"
#include "app/commands/CFloatingCommandTarget.h"
#include "app/commands/CViewCommandTarget.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/shell/CApplication.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
#include "tree/selection/AKTreeSel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The view target of a document view whose selection the test sets.
class TestViewTarget : public CViewCommandTarget
{
public:
    explicit TestViewTarget(QVDocument* document) : mParam(document) {}

    QVGandlerParam const& GetCurrentGandlerParamForCommandTarget() const override { return mParam; }
    // The tree selection stays null; the tests select objects through mParam alone.
    AKTreeSel const& GetCurrentTreeSelForCommandTarget() const override { return kAKNullTreeSel; }

    // Public so that a test can swap the selection between two queries. The getter returns a
    // reference to it, so the next query sees the new one.
    QVGandlerParam mParam;
};

// Copies the JUCE array into a vector, which gtest can compare and print as a whole, order
// included.
std::vector<int> AllCommands(juce::ApplicationCommandTarget& target)
{
    juce::Array<juce::CommandID> commands;
    target.getAllCommands(commands);
    return std::vector<int>(commands.begin(), commands.end());
}

// What a target reports for one command, copied at the moment of asking; after an action it has to
// be asked again.
struct State {
    bool active;
    bool ticked;
    juce::String name;
};

// A new JUCE info carries no flags, so it would read as active and not ticked. An inactive result
// therefore means that the disabled flag was set during the getCommandInfo call.
State StateOf(juce::ApplicationCommandTarget& target, int id)
{
    juce::ApplicationCommandInfo info(id);
    target.getCommandInfo(id, info);
    return {(info.flags & juce::ApplicationCommandInfo::isDisabled) == 0,
            (info.flags & juce::ApplicationCommandInfo::isTicked) != 0, info.shortName};
}

// Calls the target directly instead of going through a command manager, so a command that reports
// itself disabled can still be performed. The tests of the lock and of silence depend on this. The
// result tells whether the target handled the command, not whether anything changed.
bool Perform(juce::ApplicationCommandTarget& target, int id)
{
    return target.perform(juce::ApplicationCommandTarget::InvocationInfo(id));
}

// The order counts, since the lists are compared element by element.
std::vector<int> const kApplicationSet = {8219, 8220, 8205, 8206, 8198, 8199, 8200, 8218, 8196, 8197, 8208,
                                          8209, 8210, 8211, 8212, 8214, 8215, 8201, 8202, 8203, 8204};

// The command infos, the sound providers and the documents are shared by the whole process. Each
// test therefore prepares the infos first and leaves no provider or document behind; a leftover
// sound, for instance, would enable 8200 in a test that expects it disabled.
class CommandTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override { CCommands::PrepareOptimizedCommandInfos(); }
    void TearDown() override
    {
        // The call wants somewhere to put its count; the tests have no use for it.
        unsigned int removed = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&removed);
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
        CCommands::ReleaseOptimizedCommandInfos();
    }
};

TEST_F(CommandTargetsTest, EachTargetListsItsSet)
{
    CAppCommandTarget app;
    EXPECT_EQ(AllCommands(app), kApplicationSet);

    GandlerDoc doc;
    CDocCommandTarget document(&doc.document);
    // The document target lists the application's commands first, then three of its own.
    std::vector<int> documentSet = kApplicationSet;
    documentSet.insert(documentSet.end(), {8224, 8225, 8226});
    EXPECT_EQ(AllCommands(document), documentSet);

    TestViewTarget view(&doc.document);
    std::vector<int> const viewSet = {8232, 8233, 8236, 8237, 8238, 8240, 8241, 8257, 8260, 8261,
                                      8262, 8263, 8265, 8267, 8268, 8269, 8270, 8271, 8273, 8228,
                                      8229, 8230, 8277, 8278, 8279, 8288, 8289, 8291, 8294, 8298};
    EXPECT_EQ(AllCommands(view), viewSet);

    CFloatingCommandTarget floating;
    std::vector<int> const every = AllCommands(floating);
    // The floating target lists the full range of IDs: 8300 - 8193 + 1 = 108.
    ASSERT_EQ(every.size(), 108u);
    EXPECT_EQ(every.front(), 8193);
    EXPECT_EQ(every.back(), 8300);
}

TEST_F(CommandTargetsTest, ApplicationCommandsFollowTheSounds)
{
    CAppCommandTarget app;
    // Without any sound, and without the application's script or console.
    for (int id : kApplicationSet) {
        // Four of the 21 start disabled: 8200 needs a sound, 8199 a lost one, 8197 a script
        // launched earlier, and 8214 is the fourth.
        bool const expected = id != 8197 && id != 8199 && id != 8200 && id != 8214;
        EXPECT_EQ(StateOf(app, id).active, expected) << id;
        EXPECT_FALSE(StateOf(app, id).ticked) << id;
    }
    for (int id : {8207, 8216, 8217})
        EXPECT_FALSE(StateOf(app, id).active) << id << " is never enabled";
    EXPECT_TRUE(StateOf(app, 8213).active) << "in the range, though in no set";
    EXPECT_FALSE(StateOf(app, 8232).active) << "outside the range: the info's own state";
    EXPECT_EQ(StateOf(app, 8218).name, "Quit");

    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 100;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("take.wav"), recipe));
    ASSERT_NE(QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath(folder.File("take.wav"))), nullptr);
    // Loads before returning, so the states asked for next already take the file into account.
    QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();
    EXPECT_TRUE(StateOf(app, 8200).active) << "a sound to purge";
    EXPECT_FALSE(StateOf(app, 8199).active) << "none lost";

    // No file of this name was written, so loading fails and the provider counts as lost.
    ASSERT_NE(QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath(folder.File("gone.wav"))), nullptr);
    QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();
    EXPECT_TRUE(StateOf(app, 8199).active) << "a lost sound to retrieve";
}

// A new document of the engine, active and not modified.
QVDocument* NewDocument()
{
    QVGandlerParam param;
    // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function that
    // returns void. The callers assert that the returned document is not null.
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentNew(param, false), 0);
    return QVDocumentMgr::sShared.GetActiveDocument();
}

TEST_F(CommandTargetsTest, SaveIsEnabledOnlyWhileTheDocumentIsModified)
{
    QVDocument* const song = NewDocument();
    ASSERT_NE(song, nullptr);
    CDocCommandTarget document(song);
    TestViewTarget view(song);
    ASSERT_FALSE(song->IsModified());
    EXPECT_FALSE(StateOf(document, 8225).active);
    EXPECT_TRUE(StateOf(document, 8224).active);
    EXPECT_TRUE(StateOf(document, 8226).active);
    // Answered by the document target although its list leaves 8227 out.
    EXPECT_TRUE(StateOf(document, 8227).active);
    EXPECT_TRUE(StateOf(document, 8219).active) << "the application commands as the application target says";
    EXPECT_FALSE(StateOf(document, 8200).active);

    // The change is made through the view target and read through the document target. Both were
    // built on the same song, so 8225 turns active without either target being told.
    ASSERT_TRUE(Perform(view, 8257));
    EXPECT_TRUE(song->IsModified());
    EXPECT_TRUE(StateOf(document, 8225).active);
}

TEST_F(CommandTargetsTest, UndoAndRedoNameTheActionAndEditsFollowTheHandler)
{
    GandlerDoc doc;
    TestViewTarget view(&doc.document);
    State undo = StateOf(view, 8232);
    EXPECT_FALSE(undo.active);
    EXPECT_EQ(undo.name, "Undo");
    EXPECT_FALSE(StateOf(view, 8236).active) << "nothing selected to cut";
    EXPECT_TRUE(StateOf(view, 8257).active);
    EXPECT_TRUE(StateOf(view, 8230).active);
    EXPECT_FALSE(StateOf(view, 8277).active) << "the view itself decides the track toggles";
    // Listed by the view target, yet not handled by this base class: a false result leaves the
    // command to someone else.
    EXPECT_FALSE(Perform(view, 8277));
    EXPECT_FALSE(Perform(view, 8218)) << "not a view command";

    ASSERT_TRUE(Perform(view, 8257));
    // The earlier state is a copy, so the name and flags have to be fetched again.
    undo = StateOf(view, 8232);
    EXPECT_TRUE(undo.active);
    EXPECT_EQ(undo.name, "Undo New Sequence");
    EXPECT_FALSE(StateOf(view, 8233).active);

    // Undoing the only step leaves nothing more to undo. The action's name moves over to redo, and
    // undo falls back to its bare label.
    ASSERT_TRUE(Perform(view, 8232));
    State const redo = StateOf(view, 8233);
    EXPECT_TRUE(redo.active);
    EXPECT_EQ(redo.name, "Redo New Sequence");
    EXPECT_EQ(StateOf(view, 8232).name, "Undo");

    // With a sequence selected, cutting becomes possible.
    view.mParam = doc.Param({doc.sequences[1]});
    EXPECT_TRUE(StateOf(view, 8236).active);
}

// The view's menu takes its generic commands from the handler's dispatch
// table: each one it lists is enabled exactly when the handler can run it on
// the selection, locked or not, and performed runs through the selection
// door (nothing while locked); its other commands are none of the lock's.
TEST_F(CommandTargetsTest, TheViewsGenericCommandsAreTheTablesAndFollowTheHandler)
{
    for (bool const locked : {false, true}) {
        // A new document for each pass, so the undo history starts empty and the locked pass
        // inherits nothing from the unlocked one.
        GandlerDoc doc;
        doc.document.mLocked = locked;
        TestViewTarget view(&doc.document);
        view.mParam = doc.Param({doc.sequences[1]});
        unsigned int generic = 0;
        for (int const id : AllCommands(view)) {
            SCOPED_TRACE("command " + std::to_string(id) + (locked ? " locked" : ""));
            // For the remaining commands the lock must have no say, in the locked pass as well as
            // in the unlocked one.
            if (!QVGandler::IsGenericCommand(id)) {
                EXPECT_FALSE(QVGandler::IsCommandLocked(id, &doc.document));
                continue;
            }
            ++generic;
            EXPECT_EQ(StateOf(view, id).active, QVGandler::sShared.CanGenericCommand(id, view.mParam));
            // Only commands the lock refuses are performed. They leave the document as it was, so
            // the loop can go on comparing the later commands against the same selection.
            if (locked && QVGandler::IsCommandLocked(id, &doc.document)) {
                EXPECT_FALSE(StateOf(view, id).active);
                // A refused command still counts as handled, so only the empty undo history shows
                // that it did nothing.
                EXPECT_TRUE(Perform(view, id));
                EXPECT_FALSE(doc.handler()->CanUndo(nullptr, nullptr)) << "nothing recorded while locked";
            }
        }
        // Of the 30 commands listed, 24 are generic. The count also keeps the test from passing if
        // the filter above skipped them all.
        EXPECT_EQ(generic, 24u) << "undo, redo and the 22 edits of the view's menu";
    }
}

// The menus reach the handler's one entry: while the master mode is locked
// the commands of the lock list are disabled and, performed anyway, change
// nothing and record no step; the others still run.
TEST_F(CommandTargetsTest, TheMenusObeyTheMasterModeLock)
{
    // Each case gives the number of sequences after an unlocked run that starts from three:
    // deleting the selected one leaves 2, a new one makes 4, and adding a cursor keeps 3.
    struct Case {
        int id;
        bool onLockList;
        unsigned int sequencesAfter;
    } const cases[] = {
        {kQVCmdID_EditDelete, true, 2u},
        {kQVCmdID_SequenceNewWithEmptyTrack, true, 4u},
        {kQVCmdID_SequenceAddNewCursor, false, 3u},
    };
    for (Case const& c : cases) {
        for (bool const locked : {true, false}) {
            SCOPED_TRACE("command " + std::to_string(c.id) + (locked ? " locked" : " unlocked"));
            GandlerDoc doc;
            TestViewTarget view(&doc.document);
            view.mParam = doc.Param({doc.sequences[1]});
            view.mParam.GetTreeActionParam().WithTargetObject(doc.sequences[1], kAKLinkModeLastChildren);
            // The expected counts rest on three sequences, and the undo check on an empty history,
            // so both are confirmed before the command runs.
            ASSERT_EQ(doc.handler()->GetFLSequences().Count(), 3u);
            ASSERT_FALSE(doc.handler()->CanUndo(nullptr, nullptr));
            doc.document.mLocked = locked;
            // Being locked is not enough; the command must be on the lock list too. Of the six
            // runs two are refused, deleting and the new sequence while locked. Adding a cursor
            // while locked still records its step.
            bool const refused = locked && c.onLockList;
            EXPECT_EQ(StateOf(view, c.id).active, !refused);
            EXPECT_TRUE(Perform(view, c.id));
            // Lifted before the checks, so that their answers reflect what the command did and not
            // a lock still in force.
            doc.document.mLocked = false;
            EXPECT_EQ(doc.handler()->GetFLSequences().Count(), refused ? 3u : c.sequencesAfter);
            EXPECT_EQ(doc.handler()->CanUndo(nullptr, nullptr), !refused) << "one step, or none when refused";
        }
    }
}

TEST_F(CommandTargetsTest, SilentCommandsAreDisabledEverywhereAndDoNothing)
{
    JC_SKIP_WITHOUT_DISPLAY();
    // JUCE takes a process for a standalone application when createInstance is set. The test
    // builds the application object itself, so the function has none to give.
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    CApplication app;
    QVDocument* const song = NewDocument();
    ASSERT_NE(song, nullptr);
    CAppCommandTarget application;
    CDocCommandTarget document(song);
    TestViewTarget view(song);
    app.SetCommandManagerSilent(true);
    for (juce::ApplicationCommandTarget* target :
         std::vector<juce::ApplicationCommandTarget*>{&application, &document, &view}) {
        for (int id : AllCommands(*target))
            EXPECT_FALSE(StateOf(*target, id).active) << id;
    }
    // Taken just before the attempts, so the comparison afterwards covers only what they did.
    unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();
    // Silence makes perform return false, whereas a command refused by the master mode lock
    // returns true.
    EXPECT_FALSE(Perform(application, 8219));
    EXPECT_FALSE(Perform(view, 8257));
    EXPECT_FALSE(song->IsModified());
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents);

    // The same command works once the silence ends, which shows that the silence alone had stopped
    // it.
    app.SetCommandManagerSilent(false);
    EXPECT_TRUE(StateOf(application, 8219).active);
    EXPECT_TRUE(Perform(application, 8219));
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents + 1);
}

// A script runner that records what it runs.
std::vector<std::string>& RunScripts()
{
    // The runner is installed as a plain function pointer and can carry no state of its own, so
    // its record lives in a static.
    static std::vector<std::string> sRuns;
    return sRuns;
}

int RecordScript(AKFilePath const& path)
{
    RunScripts().push_back(path.String().StdString());
    return 0;
}

TEST_F(CommandTargetsTest, RelaunchIsEnabledOnlyAfterAScriptLaunchedThroughTheDialog)
{
    JC_SKIP_WITHOUT_DISPLAY();
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
    CApplication app;
    QVGandler::InstallScriptRunner(&RecordScript);
    // The driver below works on toolkit components, which a chooser of the system would not offer.
    JCDialogSetUseSystemChoosers(false);
    SoundFixtures::TempFolder folder;
    std::string const script = folder.File("Tune.js");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the dialog opens.
    std::ofstream(script) << "_QS_log('tuned');\n";

    CAppCommandTarget target;
    EXPECT_FALSE(StateOf(target, 8197).active);
    EXPECT_TRUE(Perform(target, 8197)) << "handled, though it runs nothing";
    EXPECT_TRUE(RunScripts().empty());

    {
        // Set up before the command is performed, since it has to act while the dialog is open. It
        // returns false when the browser or the button cannot be found and true once it has
        // clicked.
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
            juce::Button* open = JCFindButton(modal, "Open");
            if (browser == nullptr || open == nullptr)
                return false;
            // The folder and the name go in before the click, because Open takes whatever the
            // browser holds at that moment.
            browser->SetRoot(AKFilePath(folder.Path() + "/"));
            browser->SetFileName("Tune.js");
            open->triggerClick();
            return true;
        });
        EXPECT_TRUE(Perform(target, 8196));
        EXPECT_TRUE(driver.HasActed());
    }
    ASSERT_EQ(RunScripts(), std::vector<std::string>{script});
    EXPECT_TRUE(StateOf(target, 8197).active);
    // The driver is out of scope by now, so nothing would answer a dialog. The relaunch has to
    // reuse the remembered path, and the record then holds the script twice.
    EXPECT_TRUE(Perform(target, 8197));
    EXPECT_EQ(RunScripts(), (std::vector<std::string>{script, script}));

    // The runner and the choice of dialog are global and the fixture does not reset them, so the
    // test does.
    QVGandler::InstallScriptRunner(nullptr);
    JCDialogSetUseSystemChoosers(true);
}

TEST_F(CommandTargetsTest, AFloatingTargetAnswersAsTheApplicationWithoutADocumentWindow)
{
    CFloatingCommandTarget floating;
    EXPECT_TRUE(StateOf(floating, 8219).active);
    // A document command and a view command, both disabled because no document window is there to
    // answer for them.
    EXPECT_FALSE(StateOf(floating, 8225).active);
    EXPECT_FALSE(StateOf(floating, 8232).active);
    unsigned int const documents = QVDocumentMgr::sShared.CountDocuments();
    EXPECT_TRUE(Perform(floating, 8219));
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), documents + 1);
    // Not handled at all, in contrast to 8219 above, which opens a document.
    EXPECT_FALSE(Perform(floating, 8232));
}

}  // namespace
