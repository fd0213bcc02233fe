// The plug-in manager with a fake host: the description list, scanning,
// instances and their deferred deletion, and the search folders kept in the
// preferences.

#include "foundation/system/AKIdlingCenter.h"
#include "tests/support/LogCapture.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "audio/plugins/QVPluginMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>

namespace {

// UIDs whose text is readable: "vst3000A" and so on.
constexpr QVPluginDescUID kUIDA = 0x7673743300000041ull;
constexpr QVPluginDescUID kUIDB = 0x7673743300000042ull;
constexpr QVPluginDescUID kUIDC = 0x7673743300000043ull;

// The manager under test is one shared object that outlives each test, so the fixture must bring
// it back to its idle state every time. The fake services live in the fixture and are uninstalled
// before the fixture goes.
class QVPluginMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVAudioServices::Install(&mServices);
        mHost = new FakePluginHost();
        Mgr().SetQVLibExtendedFunctions(mHost);
    }
    void TearDown() override
    {
        // Terminating comes first, while the services are still installed. It also deletes
        // instances a test left live or queued, which is why the count below must be zero. A test
        // may have called Terminate itself, so a second call in a row has to work.
        Mgr().Terminate();
        QVAudioServices::Install(nullptr);
        EXPECT_EQ(FakePluginInstance::LiveCount(), 0);
    }

    static QVPluginMgr& Mgr() { return QVPluginMgr::sShared; }

    // Lists three plug-ins and initialises the manager.
    void InitWithThreePlugins()
    {
        // Pushed out of UID order on purpose. With the "No Plugin" entry that the manager adds,
        // the list then holds four descriptions.
        mHost->mList.Push(FakeDesc(kUIDB, "Bravo"));
        mHost->mList.Push(FakeDesc(kUIDA, "Alpha"));
        mHost->mList.Push(FakeDesc(kUIDC, "Charlie"));
        Mgr().InitializeWithCurrentPrefs();
    }

    FakeAudioServices mServices;
    FakePluginHost* mHost = nullptr;  // owned by the manager
};

TEST_F(QVPluginMgrTest, BeforeInitialisationNothingCanBeDone)
{
    mHost->mList.Push(FakeDesc(kUIDA, "Alpha"));
    // The host claims to be rescanning, so the false from IsRescanning below shows that the
    // manager does not pass on the host's answer before it is initialised.
    mHost->mRescanning = true;
    // Only the "No Plugin" entry is there: the host's Alpha does not enter the list until the
    // manager is initialised.
    ASSERT_EQ(Mgr().GetPluginDescs().Count(), 1u);
    EXPECT_EQ(Mgr().GetPluginDesc(kQVNullPluginDescUID).GetName(), "No Plugin");
    EXPECT_EQ(Mgr().CreatePluginInstance(kUIDA), nullptr);
    EXPECT_FALSE(Mgr().StartRescanAllPlugins());
    EXPECT_FALSE(Mgr().IsRescanning());
    EXPECT_EQ(mHost->mCreateCalls, 0);
    EXPECT_EQ(mHost->mRescanStarts, 0);

    // A release is ignored: the caller keeps the instance.
    FakePluginInstance* const stray = new FakePluginInstance(FakeDesc(kUIDA, "Alpha"));
    Mgr().ReleasePluginInstance(stray);
    EXPECT_EQ(Mgr().CountQueuedInstances(), 0u);
    EXPECT_EQ(stray->mWindowCalls, 0);
    // The ignored release left ownership here, so the test deletes the instance. After
    // initialisation the same call takes it over, and a delete here would be a second one.
    delete stray;

    QVPluginSearchPathArray paths;
    // Both output arrays start with an entry, so that finding them empty proves the calls clear
    // them rather than leave them untouched.
    paths.AppendUserPath("/x", true);
    Mgr().GetSearchPathsFromPrefs(&paths);
    EXPECT_TRUE(paths.IsEmpty());
    AKFilePathArray scan = {"/stale/"};
    Mgr().GetSearchPathsToScann(&scan, {"/Standard/"});
    EXPECT_TRUE(scan.IsEmpty());
}

TEST_F(QVPluginMgrTest, TheDoNothingHostListsOnlyNoPlugin)
{
    Mgr().SetQVLibExtendedFunctions(nullptr);
    // The manager owned the fake host and has just let it go, so the fixture's pointer must not be
    // used any more.
    mHost = nullptr;
    Mgr().InitializeWithCurrentPrefs();
    EXPECT_TRUE(Mgr().IsInitialized());
    ASSERT_EQ(Mgr().GetPluginDescs().Count(), 1u);
    EXPECT_EQ(Mgr().GetPluginDescs()[0].GetName(), "No Plugin");
    EXPECT_EQ(Mgr().CreatePluginInstance(kUIDA), nullptr);
    EXPECT_FALSE(Mgr().StartRescanAllPlugins());
}

TEST_F(QVPluginMgrTest, SynchronisingKeepsTheFirstOfEachUIDAndWarnsOfTheOthers)
{
    // Five entries, two of which survive: Charlie, then Alpha. Dup repeats Charlie's UID, one has
    // the null UID, and the last has an empty name.
    mHost->mList.Push(FakeDesc(kUIDC, "Charlie"));
    mHost->mList.Push(FakeDesc(kUIDA, "Alpha"));
    mHost->mList.Push(FakeDesc(kUIDC, "Dup"));
    mHost->mList.Push(FakeDesc(kQVNullPluginDescUID, "Nothing"));
    mHost->mList.Push(QVPluginDesc(kUIDB, 0x41424344, "", "no name", 2, 2));
    // The stamp lets a user of the list notice a change without comparing entries. Only its being
    // different matters here, not its value.
    unsigned int const stampBefore = Mgr().GetPluginListStamp();

    LogCapture capture;
    Mgr().InitializeWithCurrentPrefs();
    // A single line is expected: the duplicate is reported, while the null UID and the entry
    // without a name are dropped silently.
    std::vector<std::string> const expected = {
        "# PLUGIN Warning: Plugin \"VST3-Dup\" can't be registered because its UID \"vst3000C\" already exists !\n"};
    EXPECT_EQ(capture.Lines(), expected);

    QVPluginDescArray const& descs = Mgr().GetPluginDescs();
    ASSERT_EQ(descs.Count(), 3u);
    EXPECT_EQ(descs[0].GetName(), "No Plugin");
    // The list is ordered by UID and not by the host's order: Alpha ends in 41 and Charlie in 43,
    // although Charlie was pushed first.
    EXPECT_EQ(descs[1].GetUID(), kUIDA);
    EXPECT_EQ(descs[2].GetName(), "VST3-Charlie");
    EXPECT_EQ(Mgr().GetPluginDesc(kUIDC).GetName(), "VST3-Charlie");
    // Compared by address: a UID that is not listed yields a reference to the shared null
    // description, so callers get a valid object and no null pointer.
    EXPECT_EQ(&Mgr().GetPluginDesc(kUIDB), &kQVNullPluginDesc);
    EXPECT_NE(Mgr().GetPluginListStamp(), stampBefore);
}

TEST_F(QVPluginMgrTest, SortedListPutsNoPluginFirstAndIsRebuiltOnlyAfterAChange)
{
    // The two orders differ here. By UID, Bravo (41) comes before Alpha (42); by name, "AU-Alpha"
    // comes before "VST3-Bravo".
    mHost->mList.Push(QVPluginDesc(kUIDB, kQVPluginFormatAudioUnit, "Alpha", "aufx,Alph,none/", 2, 2));
    mHost->mList.Push(FakeDesc(kUIDA, "Bravo"));
    Mgr().InitializeWithCurrentPrefs();

    QVPluginDescArray const& sorted = Mgr().GetSortedPluginDescs();
    ASSERT_EQ(sorted.Count(), 3u);
    EXPECT_EQ(sorted[0].GetName(), "No Plugin");  // "AU-Alpha" sorts before it by name
    EXPECT_EQ(sorted[0].GetUID(), kQVNullPluginDescUID);
    EXPECT_EQ(sorted[1].GetName(), "AU-Alpha");
    EXPECT_EQ(sorted[2].GetName(), "VST3-Bravo");
    EXPECT_EQ(Mgr().GetPluginDescs()[0].GetName(), "No Plugin");  // the list itself is untouched

    mHost->mList.Push(FakeDesc(kUIDC, "Aaron"));
    EXPECT_EQ(Mgr().GetSortedPluginDescs().Count(), 3u);  // no change of the list yet
    // Pushing to the fake host's own list changes nothing in the manager. Only this call hands the
    // list over, after which the sorted copy is built anew at the next request.
    mHost->SynchronizePluginList();
    ASSERT_EQ(Mgr().GetSortedPluginDescs().Count(), 4u);
    // The format prefix takes part in the order, so "VST3-Aaron" follows "AU-Alpha" and lands at
    // index 2, just ahead of "VST3-Bravo".
    EXPECT_EQ(Mgr().GetSortedPluginDescs()[2].GetName(), "VST3-Aaron");
}

TEST_F(QVPluginMgrTest, RescansAreRefusedWhileAnInstanceLives)
{
    InitWithThreePlugins();
    QVPluginInstance* const instance = Mgr().CreatePluginInstance(kUIDA);
    ASSERT_NE(instance, nullptr);

    // The refusal must come before anything is touched: the list keeps its four entries and the
    // host is not asked to start.
    EXPECT_FALSE(Mgr().StartRescanAllPlugins());
    EXPECT_EQ(Mgr().GetPluginDescs().Count(), 4u);
    EXPECT_EQ(mHost->mRescanStarts, 0);

    // A released instance no longer holds the list, even while it waits.
    Mgr().ReleasePluginInstance(instance);
    // With no live instance left, the running scan is now the only reason to refuse, so the two
    // conditions are checked apart.
    mHost->mRescanning = true;
    EXPECT_FALSE(Mgr().StartRescanAllPlugins());
    EXPECT_TRUE(Mgr().IsRescanning());
    mHost->mRescanning = false;
    EXPECT_TRUE(Mgr().StartRescanAllPlugins());
    EXPECT_EQ(mHost->mRescanStarts, 1);
    // An accepted rescan drops the old descriptions, leaving "No Plugin" alone.
    EXPECT_EQ(Mgr().GetPluginDescs().Count(), 1u);
}

TEST_F(QVPluginMgrTest, CreatedInstancesArePreparedForTheEngineFormatAndRegistered)
{
    InitWithThreePlugins();
    // Set after initialisation, so the format has to be read when an instance is created. The
    // three values differ, so mixed-up fields would show.
    mServices.mAudioInfo.Setup(6, 256, 96000.0);
    // The null UID and a UID that is not listed are both turned down by the manager itself; the
    // host sees no call.
    EXPECT_EQ(Mgr().CreatePluginInstance(kQVNullPluginDescUID), nullptr);
    EXPECT_EQ(Mgr().CreatePluginInstance(0x1234), nullptr);
    EXPECT_EQ(mHost->mCreateCalls, 0);

    // The cast relies on the fake host creating FakePluginInstance objects. Asking twice for one
    // UID must give two separate instances.
    auto* const first = static_cast<FakePluginInstance*>(Mgr().CreatePluginInstance(kUIDB));
    auto* const second = static_cast<FakePluginInstance*>(Mgr().CreatePluginInstance(kUIDB));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetName(), "VST3-Bravo");
    EXPECT_EQ(first->mPrepared.channelCount, 6u);
    EXPECT_EQ(first->mPrepared.frameCount, 256u);
    EXPECT_EQ(first->mPrepared.sampleRate, 96000.0);
    EXPECT_GT(second->GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(Mgr().GetPluginInstance(first->GetInstanceID()), first);
    EXPECT_EQ(Mgr().GetPluginInstance(second->GetInstanceID()), second);
    EXPECT_EQ(Mgr().GetPluginInstance(kQVNullInstanceID), nullptr);
    EXPECT_EQ(Mgr().GetLiveInstances().Count(), 2u);

    // When the host returns nothing, the manager must not register an entry: the live count stays
    // at two.
    mHost->mRefuseCreation = true;
    EXPECT_EQ(Mgr().CreatePluginInstance(kUIDA), nullptr);
    EXPECT_EQ(Mgr().GetLiveInstances().Count(), 2u);
}

TEST_F(QVPluginMgrTest, AnInvalidAudioFormatIsRefusedBeforeTheHostIsAsked)
{
    InitWithThreePlugins();
    // The second format has valid channels and a valid rate, so its block size of 0 frames alone
    // must be enough for a refusal.
    QVAudioInfo const refused[] = {kQVNullAudioInfo, [] {
                                       QVAudioInfo noBlock;
                                       noBlock.Setup(2, 0, 48000.0);
                                       return noBlock;
                                   }()};
    for (QVAudioInfo const& info : refused) {
        mServices.mAudioInfo = info;
        // A new capture in each round, so that each refusal is seen to log exactly one line of its
        // own.
        LogCapture capture;
        EXPECT_EQ(Mgr().CreatePluginInstance(kUIDA), nullptr);
        ASSERT_EQ(capture.Lines().size(), 1u);
        // Searching backwards from position 0 can match only at the start of the line, so 0 means
        // the line has this prefix. The text after it is left open.
        EXPECT_EQ(capture.Lines()[0].rfind("# Quorvex Error -538 (kQVErrorCantLoadPlugin): ", 0), 0u)
            << capture.Lines()[0];
    }
    EXPECT_EQ(mHost->mCreateCalls, 0);
    EXPECT_TRUE(Mgr().GetLiveInstances().IsEmpty());
}

TEST_F(QVPluginMgrTest, ReleasedInstancesAreDeletedOnTheEighthIdlePass)
{
    InitWithThreePlugins();
    auto* const instance = static_cast<FakePluginInstance*>(Mgr().CreatePluginInstance(kUIDA));
    ASSERT_NE(instance, nullptr);
    instance->mWindowShown = true;
    QVInstanceID const id = instance->GetInstanceID();

    Mgr().ReleasePluginInstance(instance);
    // Reading the instance after its release is valid because it is still alive in the queue.
    // Look-up by ID, however, fails from the moment of release.
    EXPECT_FALSE(instance->mWindowShown);
    EXPECT_EQ(Mgr().GetPluginInstance(id), nullptr);
    EXPECT_TRUE(Mgr().GetLiveInstances().IsEmpty());
    EXPECT_EQ(Mgr().CountQueuedInstances(), 1u);
    EXPECT_TRUE(Mgr().IsIdlingRegistered());

    // Passes 1 to 7 must leave the object alive. They run through the idling centre and not
    // through DoIdling, so the manager's registration there is tested too.
    for (int pass = 1; pass <= 7; ++pass) {
        AKIdlingCenter::sShared.DoGlobalIdling();
        ASSERT_EQ(FakePluginInstance::LiveCount(), 1) << "pass " << pass;
    }
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(FakePluginInstance::LiveCount(), 0);
    EXPECT_EQ(Mgr().CountQueuedInstances(), 0u);
    // Once its queue is empty the manager signs off from the idling centre; it stays registered
    // only while something waits.
    EXPECT_FALSE(Mgr().IsIdlingRegistered());
}

TEST_F(QVPluginMgrTest, ReleasingAnUnknownInstanceWarnsAndStillDeletesIt)
{
    InitWithThreePlugins();
    // Built directly, so the manager has no record of it. Release takes ownership all the same,
    // which is why nothing deletes it here.
    FakePluginInstance* const stray = new FakePluginInstance(FakeDesc(kUIDA, "Stray"));
    LogCapture capture;
    Mgr().ReleasePluginInstance(stray);
    std::vector<std::string> const expected = {"# PLUGIN Warning: Plugin instance \"VST3-Stray\" with ID [" +
                                               std::to_string(stray->GetInstanceID()) + "] cannot be found !\n"};
    EXPECT_EQ(capture.Lines(), expected);
    EXPECT_EQ(Mgr().CountQueuedInstances(), 1u);
    // DoIdling is called directly this time; rounds 0 to 7 make the eight passes after which a
    // queued instance is deleted.
    for (int pass = 0; pass < 8; ++pass)
        Mgr().DoIdling();
    EXPECT_EQ(FakePluginInstance::LiveCount(), 0);
}

TEST_F(QVPluginMgrTest, InstancesBeyondTheDirectTableAreFoundBySearch)
{
    InitWithThreePlugins();
    QVPluginInstance* const early = Mgr().CreatePluginInstance(kUIDA);
    ASSERT_NE(early, nullptr);
    // Instance IDs only grow: spend IDs until the next one is beyond 9999.
    while (true) {
        // Each temporary takes one ID and dies at the end of its round. The loop stops at a
        // temporary with ID 9999 or more, so the next instance gets at least 10000.
        FakePluginInstance spent(FakeDesc(kUIDA, "Spent"));
        if (spent.GetInstanceID() >= 9999)
            break;
    }
    QVPluginInstance* const late = Mgr().CreatePluginInstance(kUIDB);
    ASSERT_NE(late, nullptr);
    ASSERT_GT(late->GetInstanceID(), 9999u);
    EXPECT_EQ(Mgr().GetPluginInstance(early->GetInstanceID()), early);
    EXPECT_EQ(Mgr().GetPluginInstance(late->GetInstanceID()), late);
    // An ID beyond the last one given out must end the search with null, not with a neighbouring
    // instance.
    EXPECT_EQ(Mgr().GetPluginInstance(late->GetInstanceID() + 1), nullptr);
    EXPECT_EQ(Mgr().GetPluginInstance(kQVNullInstanceID), nullptr);

    Mgr().ReleasePluginInstance(early);
    // The released object still waits in the queue, so its ID can be read. Taking it out must not
    // disturb the look-up of the other instance.
    EXPECT_EQ(Mgr().GetPluginInstance(early->GetInstanceID()), nullptr);
    EXPECT_EQ(Mgr().GetPluginInstance(late->GetInstanceID()), late);
}

TEST_F(QVPluginMgrTest, TerminateDeletesEveryInstanceAndReinstallsTheDoNothingHost)
{
    InitWithThreePlugins();
    ASSERT_NE(Mgr().CreatePluginInstance(kUIDA), nullptr);
    Mgr().ReleasePluginInstance(Mgr().CreatePluginInstance(kUIDB));
    // One instance is live and one is queued. Terminate has to delete both at once, without
    // waiting for idle passes.
    EXPECT_EQ(FakePluginInstance::LiveCount(), 2);

    Mgr().Terminate();
    EXPECT_FALSE(Mgr().IsInitialized());
    EXPECT_EQ(FakePluginInstance::LiveCount(), 0);
    EXPECT_EQ(Mgr().CountQueuedInstances(), 0u);
    EXPECT_EQ(Mgr().GetPluginDescs().Count(), 1u);
    auto const& extended = *Mgr().GetQVLibExtendedFunctions();
    // For a polymorphic class, typeid gives the type of the object itself, so a host derived from
    // QVPluginMgrLibext would not pass as equal.
    EXPECT_EQ(typeid(extended), typeid(QVPluginMgrLibext));
}

TEST_F(QVPluginMgrTest, LogInfoListsEveryDescription)
{
    mHost->mList.Push(FakeDesc(kUIDA, "Alpha"));
    Mgr().InitializeWithCurrentPrefs();
    LogCapture capture;
    Mgr().LogInfo(0);
    std::vector<std::string> const lines = capture.Lines();
    std::string const rule = "+" + std::string(82, '=') + "+\n";
    // Three heading lines, five lines for each of two descriptions and one closing line make 14.
    // The name is the second line of a block, hence index 3 + 1 = 4 and then 3 + 5 + 1 = 9.
    ASSERT_EQ(lines.size(), 3u + 2u * 5u + 1u);
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "| Plugin-Manager has 2 Plugin(s)\n");
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[4], "| Name:    \"No Plugin\"\n");
    EXPECT_EQ(lines[9], "| Name:    \"VST3-Alpha\"\n");
    EXPECT_EQ(lines.back(), "\n");
}

// --- Search folders ---

class QVPluginMgrSearchPathTest : public QVPluginMgrTest
{
protected:
    void SetUp() override
    {
        QVPluginMgrTest::SetUp();
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvel-plugin-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        // Only these four exist on disk. Other names used below, such as "std3" or "missing",
        // stand for folders that are not there.
        for (char const* name : {"std1", "std2", "user1", "user2"})
            std::filesystem::create_directory(mRoot + "/" + name);
    }
    void TearDown() override
    {
        QVPluginMgrTest::TearDown();
        std::filesystem::remove_all(mRoot);
    }

    // Only builds the path, with the closing slash of a folder; it neither creates the folder nor
    // checks that it exists.
    AKFilePath Folder(char const* name) const { return AKFilePath((mRoot + "/" + name + "/").c_str()); }

    void SavePrefs(std::initializer_list<std::pair<char const*, unsigned int>> entries)
    {
        // The preferences hold two parallel arrays, so both get one element per entry and equal
        // indexes belong together.
        for (auto const& [name, flags] : entries) {
            mServices.mSearchPaths.Push(Folder(name));
            mServices.mSearchFlags.Push(flags);
        }
    }

    // "name:flags" per entry, the folder given by its last component.
    static std::string Describe(QVPluginSearchPathArray const& paths)
    {
        // D means a standard folder, E enabled and X present on disk: "std1:DX" is a standard
        // folder that exists but is switched off.
        std::string text;
        for (QVPluginSearchPath const& entry : paths) {
            text += text.empty() ? "" : " ";
            text += entry.path.LastComponent().c_str();
            text += ":";
            text += entry.isDefault ? "D" : "";
            text += entry.isEnabled ? "E" : "";
            text += entry.exists ? "X" : "";
        }
        return text;
    }

    std::string mRoot;
};

constexpr unsigned int kDefault = kQVPluginSearchFlagDefault;
constexpr unsigned int kEnabled = kQVPluginSearchFlagEnabled;

TEST_F(QVPluginMgrSearchPathTest, OnlyPairsOfPathAndFlagsAreLoaded)
{
    mServices.mSearchPaths = {Folder("user2"), Folder("user1"), Folder("std1")};
    // One flag fewer than there are paths: std1 at index 2 has no partner and is dropped. The
    // other two come back ordered by path, each with its own flag.
    mServices.mSearchFlags = {kEnabled, 0};
    Mgr().InitializeWithCurrentPrefs();
    QVPluginSearchPathArray paths;
    Mgr().GetSearchPathsFromPrefs(&paths);
    EXPECT_EQ(Describe(paths), "user1:X user2:EX");
}

TEST_F(QVPluginMgrSearchPathTest, StandardFoldersKeepTheSavedEnabledFlagWhileTheHostReportsThem)
{
    // std1 was saved disabled, std2 enabled, gone was a standard folder the
    // host no longer reports; the host now reports std1 and a new one, std3.
    SavePrefs({{"std1", kDefault}, {"std2", kDefault | kEnabled}, {"gone", kDefault}, {"user1", kEnabled}});
    mHost->mDefaultPaths = {Folder("std3"), Folder("std1")};
    Mgr().InitializeWithCurrentPrefs();

    QVPluginSearchPathArray paths;
    Mgr().GetSearchPathsFromPrefs(&paths);
    // std1 keeps its saved "off". std3 is new, so it starts enabled, and it lacks X because it is
    // not on disk. std2 and gone disappear because the host does not report them, even though std2
    // was enabled and exists. User folders follow the standard ones.
    EXPECT_EQ(Describe(paths), "std1:DX std3:DE user1:EX");
}

// The host's standard folders may cost it the loading of its formats: a
// start asks nothing, the first use of the folders asks once, whichever use
// comes first, and a new start asks again.
TEST_F(QVPluginMgrSearchPathTest, TheHostsStandardFoldersAreAskedAtTheFirstUseOfTheFolders)
{
    SavePrefs({{"std1", kDefault}, {"user1", kEnabled}});
    mHost->mDefaultPaths = {Folder("std1")};
    Mgr().InitializeWithCurrentPrefs();
    EXPECT_EQ(mHost->mDefaultPathCalls, 0);

    AKFilePathArray scan;
    // std1 was saved as disabled and is removed from the scan, while the enabled user folder is
    // added.
    Mgr().GetSearchPathsToScann(&scan, {Folder("std1")});
    EXPECT_EQ(scan, AKFilePathArray({Folder("user1")}));  // the saved flags were read for it
    QVPluginSearchPathArray paths;
    Mgr().GetSearchPathsFromPrefs(&paths);
    EXPECT_EQ(Describe(paths), "std1:DX user1:EX");
    EXPECT_EQ(mHost->mDefaultPathCalls, 1);

    Mgr().Terminate();
    // Terminate gave up the old host, so a new one has to be installed before the manager is
    // started again.
    mHost = new FakePluginHost();
    mHost->mDefaultPaths = {Folder("std1")};
    Mgr().SetQVLibExtendedFunctions(mHost);
    Mgr().InitializeWithCurrentPrefs();
    EXPECT_EQ(mHost->mDefaultPathCalls, 0);
    Mgr().GetSearchPathsFromPrefs(&paths);
    EXPECT_EQ(Describe(paths), "std1:DX user1:EX");
    EXPECT_EQ(mHost->mDefaultPathCalls, 1);
}

TEST_F(QVPluginMgrSearchPathTest, ScanningLeavesOutDisabledStandardFoldersAndMissingUserFolders)
{
    SavePrefs({{"std1", kDefault}, {"user1", kEnabled}, {"user2", 0}, {"missing", kEnabled}});
    mHost->mDefaultPaths = {Folder("std1"), Folder("std2")};
    Mgr().InitializeWithCurrentPrefs();

    AKFilePathArray scan;
    Mgr().GetSearchPathsToScann(&scan, {Folder("std1"), Folder("std2"), Folder("vst3only")});
    // std1 is saved as off, user2 is off, and missing is not on disk. std2 has no saved flags and
    // counts as enabled. vst3only is kept although it does not exist either: the check for
    // existence applies to the user folders.
    ASSERT_EQ(scan.Count(), 3u);
    EXPECT_EQ(scan[0], Folder("std2"));
    EXPECT_EQ(scan[1], Folder("vst3only"));  // not in the list: scanned
    EXPECT_EQ(scan[2], Folder("user1"));
}

TEST_F(QVPluginMgrSearchPathTest, StoringTheFoldersWritesOnePairPerFolder)
{
    mHost->mDefaultPaths = {Folder("std1")};
    Mgr().InitializeWithCurrentPrefs();
    QVPluginSearchPathArray paths;
    Mgr().GetSearchPathsFromPrefs(&paths);
    // With nothing saved, std1 is the only entry and starts enabled, so it has to be switched off
    // here for the flags to show a change.
    paths[0].isEnabled = false;
    paths.AppendUserPath(Folder("user1"), true);
    paths.AppendUserPath(Folder("user2"), false);
    Mgr().SetSearchPathsToPrefs(paths);

    AKFilePathArray const expectedPaths = {Folder("std1"), Folder("user1"), Folder("user2")};
    QVPluginSearchFlagArray const expectedFlags = {kDefault, kEnabled, 0};
    EXPECT_EQ(mServices.mSearchPaths, expectedPaths);
    EXPECT_EQ(mServices.mSearchFlags, expectedFlags);

    // What was stored comes back the same at the next start.
    Mgr().Terminate();
    mHost = new FakePluginHost();
    mHost->mDefaultPaths = {Folder("std1")};
    Mgr().SetQVLibExtendedFunctions(mHost);
    Mgr().InitializeWithCurrentPrefs();
    QVPluginSearchPathArray reloaded;
    Mgr().GetSearchPathsFromPrefs(&reloaded);
    // A user folder with flags 0 is kept as a disabled entry; it is not mistaken for an empty one.
    EXPECT_EQ(Describe(reloaded), "std1:DX user1:EX user2:X");
}

}  // namespace
