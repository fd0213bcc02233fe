// The document: IDs, names and file paths, flags, modified levels, the first
// initialisation, the synchronisation after actions, and the objects that
// OSC names by node ID or by name path.

#include "foundation/system/AKLog.h"
#include "tree/history/AKTreeHistory.h"
#include "tests/engine/documents/DocumentTestObjects.h"
#include "tests/engine/documents/FakeAudioSource.h"
#include "tests/support/LogCapture.h"
#include "engine/documents/QVContextObject.h"
#include "engine/preferences/QVDocPrefs.h"
#include "engine/documents/QVDocumentMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records the actions handed to the user interface.
class ListeningDocument : public QVDocument
{
public:
    // The type is fixed at 1, so a test varies nothing but the flags.
    explicit ListeningDocument(unsigned int flags) : QVDocument(1, flags) {}
    // Keeps the command ID and result flags of each call in order, so a test can compare the whole
    // list and catch a missing or extra notification.
    void NotifyGandlerListeners(AKTreeActionParam const& action) override
    {
        mNotified.emplace_back(action.GetCommandID(), action.GetResultFlags());
    }
    std::vector<std::pair<int, unsigned int>> mNotified;
};

TEST(QVDocumentTest, IDsComeInOrderAndAreNeverReused)
{
    auto first = std::make_unique<QVDocument>(1, 0);
    QVDocumentID const id = first->GetDocumentID();
    EXPECT_GT(id, kQVNullDocumentID);
    // Destroys the first document before the next one is made; a scheme that recycled freed IDs
    // would hand out id again here.
    first.reset();
    QVDocument second(1, 0);
    EXPECT_EQ(second.GetDocumentID(), id + 1);
    // Private documents draw from the same sequence: if id is 7, the second document gets 8 and
    // this one 9.
    QVDocument third(1, kQVDocumentFlagPrivate);
    EXPECT_EQ(third.GetDocumentID(), id + 2);
}

TEST(QVDocumentTest, TypeZeroBecomesTheOnlyRegisteredType)
{
    // The replacement of type 0 below relies on a single registered type, so the test stops at
    // once if another has been added to the shared manager.
    ASSERT_EQ(QVDocumentTypeMgr::sShared.CountDocumentTypes(), 1u);
    QVDocument document(0, kQVDocumentFlagPrivate);
    EXPECT_EQ(document.GetDocumentType(), 1u);
    // Nothing is registered under 5, yet a non-zero type is kept as given rather than replaced by
    // type 1.
    QVDocument unknown(5, kQVDocumentFlagPrivate);
    EXPECT_EQ(unknown.GetDocumentType(), 5u);
}

TEST(QVDocumentTest, FlagsGiveTheTreeItsOptions)
{
    struct Case {
        unsigned int flags;
        bool readOnly;
        bool keepsIDs;
    };
    // The last row also sets the real-time flag, to show that it leaves both tree options as the
    // other two flags decide them.
    Case const cases[] = {
        {0, false, false},
        {kQVDocumentFlagReadOnly, true, false},
        {kQVDocumentFlagPersistentIDs, false, true},
        {kQVDocumentFlagReadOnly | kQVDocumentFlagPersistentIDs | kQVDocumentFlagRealTimeAudio, true, true},
    };
    for (Case const& c : cases) {
        // The private flag is added to each row so that these short-lived documents stay out of
        // the shared manager.
        QVDocument document(1, c.flags | kQVDocumentFlagPrivate);
        EXPECT_EQ(document.GetTree()->IsReadOnly(), c.readOnly) << c.flags;
        EXPECT_EQ(document.GetTree()->KeepsLoadedIDs(), c.keepsIDs) << c.flags;
        // Deferred deletion has no column in the table because it is on whatever the flags are.
        EXPECT_TRUE(document.GetTree()->IsDeferredDeletion()) << c.flags;
        // The context object links both ways: it leads back to the document, and the tree hands
        // out the same one.
        EXPECT_EQ(document.GetContextObject()->GetDocument(), &document);
        EXPECT_EQ(document.GetTree()->GetContextObject(), document.GetContextObject());
    }
}

TEST(QVDocumentTest, UntitledNamesCountUpAndGiveTheFilePath)
{
    QVDocument a(1, kQVDocumentFlagPrivate);
    QVDocument b(1, kQVDocumentFlagPrivate);
    ASSERT_EQ(a.OnDocumentNew("", 0, false), 0);
    ASSERT_EQ(b.OnDocumentNew("", 0, false), 0);
    std::string const first = a.GetDocumentName().StdString();
    // rfind with position 0 tests for a prefix. "Untitled " is nine characters long, so substr(9)
    // below starts at the number.
    ASSERT_EQ(first.rfind("Untitled ", 0), 0u) << first;
    // The number is read from the first document instead of being assumed to be 1, because
    // documents made by earlier tests may already have advanced the counter.
    unsigned int const n = static_cast<unsigned int>(std::stoul(first.substr(9)));
    EXPECT_EQ(b.GetDocumentName().StdString(), "Untitled " + std::to_string(n + 1));
    // Without a folder, the path is just the name with the extension of type 1.
    EXPECT_EQ(a.GetDocumentFilePath(), AKFilePath(("Untitled " + std::to_string(n) + ".qvd").c_str()));
    EXPECT_EQ(a.GetTree()->GetName(), a.GetDocumentName());

    // A path gives its short name; an empty one takes the next number.
    a.SetDocumentFilePath(AKFilePath("/shows/Piece.txt"));
    // The extension in the given path is dropped from the name and replaced by the type's own:
    // "/shows/Piece.txt" gives "Piece" and then "/shows/Piece.qvd".
    EXPECT_EQ(a.GetDocumentName().StdString(), "Piece");
    EXPECT_EQ(a.GetDocumentFilePath(), AKFilePath("/shows/Piece.qvd"));
    EXPECT_EQ(a.GetTree()->GetName().StdString(), "Piece");
    a.SetDocumentFilePath(AKFilePath("/shows/"));
    // The folder path holds no file name, so a new number is drawn. Document a had n and b took n
    // + 1, so a now gets n + 2 and does not return to its former n.
    EXPECT_EQ(a.GetDocumentName().StdString(), "Untitled " + std::to_string(n + 2));
    // Renaming changes the file name but keeps the folder "/shows/" from the last path.
    a.SetDocumentName("Renamed");
    EXPECT_EQ(a.GetDocumentFilePath(), AKFilePath("/shows/Renamed.qvd"));

    // A type without extension gives none.
    QVDocument untyped(7, kQVDocumentFlagPrivate);
    // Type 7 is not registered, so it has no extension to offer; ".wav" is still removed and
    // nothing takes its place.
    untyped.SetDocumentFilePath(AKFilePath("/x/Take.wav"));
    EXPECT_EQ(untyped.GetDocumentFilePath(), AKFilePath("/x/Take"));
}

TEST(QVDocumentTest, NewInitialisesOnceAndSynchronisesTheSource)
{
    // The maker is installed only while the constructor runs, so the fake source has to be created
    // there. Clearing it straight afterwards keeps documents of other tests from receiving fakes.
    QVDocumentAudioSource::InstallMaker(&FakeAudioSource::Make);
    ListeningDocument document(kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo | kQVDocumentFlagRealTimeAudio);
    QVDocumentAudioSource::InstallMaker(nullptr);
    // Set beforehand so that the check after OnDocumentNew proves the flag is cleared, not merely
    // false from the start.
    document.SetFileExists(true);
    ASSERT_EQ(document.OnDocumentNew("Piece", 0, false), 0);
    EXPECT_TRUE(document.IsInitialized());
    EXPECT_FALSE(document.IsFileExists());
    // Building the first tree and the preferences does not count as a change by the user.
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(document.GetHistory().IsOpened());
    EXPECT_NE(document.GetTree()->GetRootNode(), nullptr);
    ASSERT_NE(document.GetDocPrefs(), nullptr);
    EXPECT_EQ(document.GetDocPrefs()->GetDocument(), &document);
    EXPECT_EQ(document.GetDocPrefs()->GetAudioMasterVolume(), 0.0);
    // The fake counts live and spare synchronisations separately; initialisation must cause
    // exactly one of both.
    EXPECT_EQ(FakeAudioSource::Of(&document)->mLiveSyncCount, 1u);
    EXPECT_EQ(FakeAudioSource::Of(&document)->mSpareSyncCount, 1u);
    // One notification in all, with the same pair of values that ForceRefreshDocument sends in the
    // last test of this file.
    EXPECT_EQ(document.mNotified, (std::vector<std::pair<int, unsigned int>>{{-1, 0xff01}}));

    // Capture begins after the first initialisation, so the single expected line can come only
    // from the refused second call.
    LogCapture capture;
    EXPECT_EQ(document.OnDocumentNew("Other", 0, false), kQVErrorDocumentAlreadyInitialized);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // The message carries the name the document already has, not the "Other" just asked for, and
    // the refused call leaves that name in place.
    EXPECT_NE(capture.Lines()[0].find("The document \"Piece\" is already initialized"), std::string::npos);
    EXPECT_EQ(document.GetDocumentName().StdString(), "Piece");

    // Without the undo flag there is no history.
    QVDocument plain(1, kQVDocumentFlagPrivate);
    ASSERT_EQ(plain.OnDocumentNew("Plain", 0, false), 0);
    EXPECT_FALSE(plain.GetHistory().IsOpened());
}

TEST(QVDocumentTest, ModifiedLevels)
{
    QVDocument document(1, kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
    ASSERT_EQ(document.OnDocumentNew("Piece", 0, false), 0);
    EXPECT_EQ(document.GetModifiedLevel(), 0u);

    // A lower non-zero level does not replace a higher one: 2 followed by 1 stays at 2. Setting 0,
    // as done further down, does bring it back.
    document.SetModified(2);
    document.SetModified(1);
    EXPECT_EQ(document.GetModifiedLevel(), 2u);
    EXPECT_TRUE(document.IsModified());
    // Weak applies to level 1, so a document at level 2 is modified but not weakly.
    EXPECT_FALSE(document.IsModifiedWeak());

    // An edit moves the history away from its saved position.
    AKObject* const sequence = TestAddObject<TestSequence>(document, nullptr, "S");
    ASSERT_NE(sequence, nullptr);
    // Zero resets more than the level: the history no longer reports a change and the sequence's
    // own mark is clear, which is why IsModified turns false as a whole.
    document.SetModified(0);
    EXPECT_EQ(document.GetModifiedLevel(), 0u);
    EXPECT_FALSE(document.GetHistory().IsHistoryModified());
    EXPECT_FALSE(sequence->IsModified());
    EXPECT_FALSE(document.IsModified());

    // Weakly modified: only the objects' own marks make it modified.
    document.SetModified(1);
    EXPECT_TRUE(document.IsModifiedWeak());
    EXPECT_FALSE(document.IsModified());
    // Marking one object makes IsModified true while the weak state stays, so the two answers are
    // not opposites and callers must not derive one from the other.
    sequence->SetModified(true);
    EXPECT_TRUE(document.IsModifiedWeak());
    EXPECT_TRUE(document.IsModified());

    // A recorded edit makes it modified, not weakly.
    document.SetModified(0);
    // The preceding reset also cleared the mark on the sequence, so what follows can be put down
    // to the new edit alone.
    document.SetModified(1);
    ASSERT_NE(TestAddObject<TestSequence>(document, nullptr, "T"), nullptr);
    EXPECT_FALSE(document.IsModifiedWeak());
    EXPECT_TRUE(document.IsModified());
}

TEST(QVDocumentTest, APrivateDocumentStaysOutOfTheManager)
{
    QVDocumentMgr& mgr = QVDocumentMgr::sShared;
    // Other documents may already be registered, so later counts are compared with this starting
    // value.
    unsigned int const count = mgr.CountDocuments();
    auto* const registered = new QVDocument(1, 0);
    ASSERT_EQ(registered->OnDocumentNew("Registered", 0, false), 0);
    EXPECT_EQ(mgr.GetDocumentByID(registered->GetDocumentID()), registered);
    auto* const hidden = new QVDocument(1, kQVDocumentFlagPrivate);
    // A private document cannot be found by its ID, and the count below rises by one for two
    // documents made.
    EXPECT_EQ(mgr.GetDocumentByID(hidden->GetDocumentID()), nullptr);
    EXPECT_EQ(mgr.CountDocuments(), count + 1);
    hidden->DoDocumentClose(0, nullptr);
    EXPECT_EQ(mgr.CountDocuments(), count + 1);
    // Starts as true so that the check below shows the close really writes false, instead of
    // leaving the variable untouched.
    bool cancelled = true;
    registered->DoDocumentClose(0, &cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(mgr.CountDocuments(), count);

    // Deleting a registered document also unregisters it.
    auto document = std::make_unique<QVDocument>(1, 0);
    // The ID is copied first, since the document no longer exists when the manager is asked for
    // it.
    QVDocumentID const id = document->GetDocumentID();
    document.reset();
    EXPECT_EQ(mgr.GetDocumentByID(id), nullptr);
}

TEST(QVDocumentTest, LogInfoFramesTheIDAndName)
{
    QVDocument document(1, kQVDocumentFlagPrivate);
    document.SetDocumentName("Piece");
    // Created after the naming, so that nothing but the output of LogInfo is captured.
    LogCapture capture;
    document.LogInfo(0);
    std::string const frame = "+==================================================================================+\n";
    // The whole list is compared, so the order and the line breaks count too: frame, title, frame
    // and a last entry that is a bare line break.
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{
                  frame, "| Document: #" + std::to_string(document.GetDocumentID()) + " \"Piece\"\n", frame, "\n"}));
}

// --- Synchronisation and object references ---

// S: players P1 (subs Q1, Q2) and P2, tracks T1 and T2; " S": one player.
class QVDocumentPathsTest : public ::testing::Test
{
protected:
    // The order of the additions fixes the numbers in the paths. Players and tracks are
    // interleaved under S on purpose: P2 is its third child and T2 its fourth, yet both answer to
    // ":S:2", because a path counts one kind at a time.
    void SetUp() override
    {
        QVDocumentAudioSource::InstallMaker(&FakeAudioSource::Make);
        mDocument = std::make_unique<ListeningDocument>(kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
        QVDocumentAudioSource::InstallMaker(nullptr);
        ASSERT_EQ(mDocument->OnDocumentNew("Paths", 0, false), 0);
        QVDocument& d = *mDocument;
        S = TestAddObject<TestSequence>(d, nullptr, "S");
        P1 = TestAddObject<TestPlayer>(d, S, "P1");
        T1 = TestAddObject<TestTrack>(d, S, "T1");
        P2 = TestAddObject<TestPlayer>(d, S, "P2");
        T2 = TestAddObject<TestTrack>(d, S, "T2");
        Q1 = TestAddObject<TestPlayer>(d, P1, "Q1");
        Q2 = TestAddObject<TestPlayer>(d, P1, "Q2");
        Blank = TestAddObject<TestSequence>(d, nullptr, " S");
        BlankP = TestAddObject<TestPlayer>(d, Blank, "BP");
        ASSERT_NE(BlankP, nullptr);
        // Drops the notification sent by the initialisation, so that tests see just their own.
        mDocument->mNotified.clear();
    }

    // Passes node ID 0 so that the name path decides. The class selects whether the numbers count
    // players or tracks.
    AKObject* Find(char const* path, bool track = false) const
    {
        return mDocument->GetObjectForOSC(0, path, track ? TestTrack::_ClassID() : TestPlayer::_ClassID());
    }

    // The object pointers below refer to objects in this document's tree and must not be used once
    // it is gone.
    std::unique_ptr<ListeningDocument> mDocument;

public:
    // The objects, by the names they carry (members so the table can name them).
    AKObject *S = nullptr, *P1 = nullptr, *P2 = nullptr, *T1 = nullptr, *T2 = nullptr, *Q1 = nullptr, *Q2 = nullptr;
    AKObject *Blank = nullptr, *BlankP = nullptr;
};

TEST_F(QVDocumentPathsTest, NamePathGrammar)
{
    struct Case {
        char const* path;
        bool track;
        // A pointer to member lets a row name a fixture field; the loop reads the field through
        // this when it checks the row.
        AKObject* QVDocumentPathsTest::*expected;  // null member: no object
    };
    using T = QVDocumentPathsTest;
    // A path is a colon, the exact name of a top sequence and up to two numbers counted from 1.
    // ":S:1:2" goes to S, to its first player P1, then to that player's second sub Q2. Digits
    // alone are allowed, so "01" reads as 1 while signs, spaces and trailing letters are refused.
    // A number beyond 32 bits finds nothing instead of wrapping round. Tracks have no subs, so a
    // track path takes exactly one number.
    Case const cases[] = {
        // Examples.
        {":S", false, &T::S},
        {":S:1", false, &T::P1},
        {":S:2", false, &T::P2},
        {":S:1:2", false, &T::Q2},
        {":S:1:1", false, &T::Q1},
        {":S:01", false, &T::P1},
        {": S", false, &T::Blank},
        {": S:1", false, &T::BlankP},
        {":S:1", true, &T::T1},
        {":S:2", true, &T::T2},
        // Refusals.
        {"", false, nullptr},
        {":", false, nullptr},
        {"S", false, nullptr},
        {"S:1", false, nullptr},
        {"::1", false, nullptr},
        {":S:", false, nullptr},
        {":S:0", false, nullptr},
        {":S:x", false, nullptr},
        {":S:1x", false, nullptr},
        {":S:-1", false, nullptr},
        {":S:+1", false, nullptr},
        {":S: 1", false, nullptr},
        {":S:1:0", false, nullptr},
        {":S:1:2:1", false, nullptr},
        {":S:99999999999", false, nullptr},
        {":S:3", false, nullptr},
        {":S:2:1", false, nullptr},
        {":S:1:3", false, nullptr},
        {":Nope", false, nullptr},
        {":s", false, nullptr},
        {":S", true, nullptr},
        {":S:1:1", true, nullptr},
        {":S:3", true, nullptr},
        {":S:0", true, nullptr},
    };
    for (Case const& c : cases) {
        AKObject* const expected = c.expected != nullptr ? this->*c.expected : nullptr;
        EXPECT_EQ(Find(c.path, c.track), expected) << "\"" << c.path << "\"" << (c.track ? " track" : "");
    }
}

TEST_F(QVDocumentPathsTest, NodeIDsComeFirstAndTheClassFiltersTheTemplate)
{
    AKNodeID const id = Q1->NodeOwnerID();
    // A non-zero node ID wins: ":S" would lead to the sequence, yet Q1 is returned.
    EXPECT_EQ(mDocument->GetObjectForOSC(id, ":S", TestPlayer::_ClassID()), Q1);
    EXPECT_EQ(mDocument->GetObjectForOSC(id, "", AKClassID()), Q1);
    // The tree's next ID belongs to no node yet. An unknown ID gives null and does not fall back
    // on the path, although ":S" is valid.
    EXPECT_EQ(mDocument->GetObjectForOSC(mDocument->GetTree()->GetNextNodeID(), ":S", AKClassID()), nullptr);

    EXPECT_EQ(mDocument->GetObjectForOSCT<TestSequence>(0, ":S"), S);
    // The template checks the class of what was found. The plain call returns S for ":S" even with
    // the player class, as the table of the previous test shows, but here S is rejected because it
    // is not a player.
    EXPECT_EQ(mDocument->GetObjectForOSCT<TestPlayer>(0, ":S"), nullptr);
    EXPECT_EQ(mDocument->GetObjectForOSCT<TestPlayer>(0, ":S:2"), P2);
    EXPECT_EQ(mDocument->GetObjectForOSCT<TestTrack>(0, ":S:2"), T2);
    // The class check applies to objects found by node ID as well.
    EXPECT_EQ(mDocument->GetObjectForOSCT<TestTrack>(S->NodeOwnerID(), ""), nullptr);

    // Without a navigator no name path resolves.
    QVObjectPathNavigator const* const navigator = QVObjectPathNavigator::Get();
    QVObjectPathNavigator::Install(nullptr);
    // This path has not been looked up earlier in the test, so no cached result can answer in
    // place of the navigator.
    EXPECT_EQ(Find(":S:1:1"), nullptr);
    // The navigator is shared by all documents, so it must be put back for the tests that follow.
    QVObjectPathNavigator::Install(navigator);
}

TEST_F(QVDocumentPathsTest, PathsStayCachedUntilAStructuralSynchronisation)
{
    EXPECT_EQ(Find(":S:1"), P1);
    EXPECT_EQ(Find(":S:1", true), T1);
    EXPECT_EQ(Find(":S:9"), nullptr);  // not kept
    // Players and tracks have separate caches, since ":S:1" names P1 in one and T1 in the other.
    EXPECT_EQ(mDocument->CountCachedObjectPaths(false), 1u);
    EXPECT_EQ(mDocument->CountCachedObjectPaths(true), 1u);

    // A new first player: the cached path still names P1 until the
    // document is synchronised with the action that created it.
    AKTreeActionParam created(mDocument->GetTree());
    AKObject* const P0 = TestAddObject<TestPlayer>(*mDocument, S, "P0", kAKLinkModeFirstChildren, &created);
    ASSERT_NE(P0, nullptr);
    EXPECT_EQ(Find(":S:1"), P1);
    unsigned int const syncs = FakeAudioSource::Of(mDocument.get())->mSpareSyncCount;
    mDocument->SynchronizeAllAndNotifyGandlerListeners(created);
    EXPECT_EQ(FakeAudioSource::Of(mDocument.get())->mSpareSyncCount, syncs + 1);
    EXPECT_EQ(mDocument->CountCachedObjectPaths(false), 0u);
    EXPECT_EQ(mDocument->CountCachedObjectPaths(true), 0u);
    EXPECT_EQ(Find(":S:1"), P0);
    // Empties the cache that the look-up of P0 has just filled; the first turn of the loop below
    // expects a single cached path.
    mDocument->SynchronizeAllAndNotifyGandlerListeners();

    // Which actions empty the caches, and which also resynchronise the source.
    struct Case {
        int commandID;
        unsigned int flags;
        bool emptied;
        bool sourceSynchronised;
    };
    // Command -1 does both even without flags. For command 1, the bits 0x100, 0x200 and 0x400
    // bring the source synchronisation along, while 0x1 alone, 0x801 and 0x802 just empty the
    // caches. Adding 0x1000 to 0x1 prevents both effects, but 0x1201 has them again because 0x200
    // is present.
    Case const cases[] = {
        {-1, 0, true, true},     {1, 0x101, true, true},  {1, 0x201, true, true},    {1, 0x401, true, true},
        {1, 0x801, true, false}, {1, 0x1, true, false},   {1, 0x1001, false, false}, {1, 0x1201, true, true},
        {1, 0, false, false},    {1, 0x802, true, false},
    };
    for (Case const& c : cases) {
        // P1 is now the second player, since P0 was linked in front of it. The look-up refills the
        // cache when the previous row emptied it, and reuses the entry when it did not.
        EXPECT_EQ(Find(":S:2"), P1);
        ASSERT_EQ(mDocument->CountCachedObjectPaths(false), 1u);
        AKTreeActionParam action(mDocument->GetTree());
        action.SetActionName(c.commandID, "Edit");
        action.SetResultFlags(c.flags);
        // The counter runs on through the whole test, so each row is judged by the difference.
        unsigned int const before = FakeAudioSource::Of(mDocument.get())->mSpareSyncCount;
        mDocument->mNotified.clear();
        mDocument->SynchronizeAllAndNotifyGandlerListeners(action);
        EXPECT_EQ(mDocument->CountCachedObjectPaths(false), c.emptied ? 0u : 1u) << std::hex << c.flags;
        EXPECT_EQ(FakeAudioSource::Of(mDocument.get())->mSpareSyncCount, before + (c.sourceSynchronised ? 1 : 0))
            << std::hex << c.flags;
        // Listeners are told once for every row, including those that leave caches and source
        // alone.
        EXPECT_EQ(mDocument->mNotified, (std::vector<std::pair<int, unsigned int>>{{c.commandID, c.flags}}));
    }

    // A full refresh notifies without synchronising anything.
    EXPECT_EQ(Find(":S:2"), P1);
    mDocument->mNotified.clear();
    mDocument->ForceRefreshDocument();
    // The cached path survives although the command is -1, which emptied the caches in the first
    // row of the table: a forced refresh goes to the listeners without the synchronisation step.
    EXPECT_EQ(mDocument->CountCachedObjectPaths(false), 1u);
    EXPECT_EQ(mDocument->mNotified, (std::vector<std::pair<int, unsigned int>>{{-1, 0xff01}}));
}

}  // namespace
