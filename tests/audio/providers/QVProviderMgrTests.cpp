// The provider manager without its loader thread: registration and its "#"
// form, look-ups, removals, re-pointing, the document's "Providers" list and
// its renumbering, and the search for lost sounds.

#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace SoundFixtures;

namespace {

// Looks for the part anywhere inside a captured line, so callers can give just a warning number. A
// part that ends in a newline also pins the end of the message: nothing may follow it on that
// line.
bool HasLine(LogCapture const& log, std::string const& part)
{
    for (std::string const& line : log.Lines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// The manager is one shared object for the whole process, so providers left by one test would show
// up in the next. Clearing it both before and after a test keeps counts and list positions
// predictable. TearDown runs before the members are destroyed, so the providers leave the manager
// while the services and the temporary folder still exist.
class ProviderMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Empties the list first and drains the release queue last, since removed providers wait there
    // before they are freed. The empty base path undoes what a test may have set for relative
    // paths.
    static void Reset()
    {
        QVProviderMgr::sShared.RemoveAllProviders(nullptr);
        QVProviderMgr::sShared.SetSoundsBasePath(AKFilePath());
        DrainReleaseQueue();
    }

    // Writes a sound file into the test's folder and returns its absolute path, without
    // registering it. The check is an EXPECT because a fatal ASSERT can't be used in a function
    // that returns a value. The defaults, 1000 frames and two channels, agree with the saved
    // shapes that later tests compare against.
    AKFilePath Sound(std::string const& name, unsigned long long frames = 1000, unsigned int channels = 2)
    {
        SoundRecipe recipe;
        recipe.frames = frames;
        recipe.channels = channels;
        EXPECT_TRUE(WriteSoundFile(mFolder.File(name), recipe));
        return EnginePath(mFolder.File(name));
    }

    // Builds one entry of the "Providers" list. A negative ID, an empty path or an invalid shape
    // leaves its key out, which is how tests make incomplete entries. ID 0 is still written, so a
    // missing ID and a zero ID are two different cases.
    static AKDictionary Entry(long long id, AKFilePath const& path, AKFilePath const& relative = AKFilePath(),
                              QVAudioInfo const& info = kQVNullAudioInfo)
    {
        AKDictionary entry;
        if (id >= 0)
            entry.SetValue("ID", AKValueSetasUInt(static_cast<unsigned long long>(id)));
        if (!path.IsEmpty())
            entry.SetValue("Path", AKValueSetasAKFilePath(path));
        if (!relative.IsEmpty())
            entry.SetValue("PathRel", AKValueSetasAKFilePath(relative));
        if (info.IsValid()) {
            AKValue value;
            info.WriteToValue(&value);
            entry.SetValue("Info", value);
        }
        return entry;
    }

    // Wraps the entries, in the given order, in the dictionary form that ReadMoreFromDictionary
    // takes. An empty dictionary stays in the list as an empty entry.
    static AKDictionary Document(std::vector<AKDictionary> const& entries)
    {
        AKValueArray list;
        for (AKDictionary const& entry : entries)
            list.Push(AKValueSetasAKDictionary(entry));
        AKDictionary document;
        document.SetValue("Providers", AKValueSetasAKValueArray(list));
        return document;
    }

    QVProviderMgr& mMgr = QVProviderMgr::sShared;
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
};

TEST_F(ProviderMgrTest, OneProviderPerResolvedPath)
{
    AKFilePath const absolute = Sound("a.wav");
    mMgr.SetSoundsBasePath(EnginePath(mFolder.Path()));
    // Taken after the base path is set, so the difference checked below comes from the
    // registrations alone.
    unsigned int const stamp = mMgr.GetListStamp();
    // The folder "sub" doesn't exist here, yet the path resolves to a.wav, so ".." is folded
    // without asking the file system.
    QVProvider* provider = mMgr.RegisterProvider(AKFilePath("sub/../a.wav"));
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetPath(), absolute);
    EXPECT_EQ(mMgr.RegisterProvider(absolute), provider);
    EXPECT_EQ(mMgr.RegisterProvider(AKFilePath("a.wav")), provider);
    EXPECT_EQ(mMgr.GetProviders().Count(), 1u);
    // Three registrations reached the same provider, but the list grew once, so the stamp moves by
    // one.
    EXPECT_EQ(mMgr.GetListStamp(), stamp + 1);
    EXPECT_EQ(mMgr.RegisterProvider(AKFilePath()), nullptr);
}

// The "#" form can find a provider but can't create one: "#12" gives back the existing provider,
// while "#13" and "#zz" give null and leave the count at one. With the second argument false,
// GetProviderByPath takes "#12" as an ordinary path and finds nothing.
TEST_F(ProviderMgrTest, TheHashFormNamesAProviderByID)
{
    QVProvider::SetNextIDForTesting(12);
    QVProvider* twelve = mMgr.RegisterProvider(Sound("a.wav"));
    ASSERT_EQ(twelve->GetID(), 12u);
    EXPECT_EQ(mMgr.GetProviderByPath(AKFilePath("#12"), true), twelve);
    EXPECT_EQ(mMgr.GetProviderByPath(AKFilePath("#12"), false), nullptr);
    EXPECT_EQ(mMgr.GetProviderByPath(AKFilePath("#abc"), true), nullptr);
    EXPECT_EQ(mMgr.RegisterProvider(AKFilePath("#12")), twelve);
    EXPECT_EQ(mMgr.RegisterProvider(AKFilePath("#13")), nullptr);
    EXPECT_EQ(mMgr.RegisterProvider(AKFilePath("#zz")), nullptr);
    EXPECT_EQ(mMgr.GetProviders().Count(), 1u);
    // ID 0 belongs to no provider; it is also what MatchID leaves behind for an ID it doesn't
    // know.
    EXPECT_EQ(mMgr.GetProviderByID(0), nullptr);
    EXPECT_EQ(mMgr.GetProviderByID(13), nullptr);
}

// Past 9999 the direct index gives way to a search; look-ups answer alike.
TEST_F(ProviderMgrTest, LookupsBeyondTheDirectIndex)
{
    // The two registrations get 9999 and 10000, one on either side of the limit.
    QVProvider::SetNextIDForTesting(9999);
    QVProvider* below = mMgr.RegisterProvider(Sound("a.wav"));
    QVProvider* above = mMgr.RegisterProvider(Sound("b.wav"));
    ASSERT_EQ(above->GetID(), 10000u);
    EXPECT_EQ(mMgr.GetProviderByID(9999), below);
    EXPECT_EQ(mMgr.GetProviderByID(10000), above);
    EXPECT_EQ(mMgr.GetProviderByPath(AKFilePath("#10000"), true), above);
    EXPECT_TRUE(mMgr.RemoveProvider(below));
    EXPECT_EQ(mMgr.GetProviderByID(9999), nullptr);
}

// Look-ups by path answer exactly what a walk of the list would, through
// every change of the list: the bytes of the resolved path count, case
// included, a backslash is a "/", and of several providers on one path the
// first listed answers.
TEST_F(ProviderMgrTest, LookupsByPathFollowEveryChangeOfTheList)
{
    mMgr.SetSoundsBasePath(EnginePath(mFolder.Path()));
    ASSERT_EQ(::mkdir(mFolder.File("sub").c_str(), 0755), 0);
    AKFilePath const lower = Sound("a.wav");
    AKFilePath const upper = Sound("A.wav", 500, 1);
    AKFilePath const nested = Sound("sub/c.wav");
    AKFilePath const other = Sound("b.wav");
    QVProvider* const a = mMgr.RegisterProvider(lower);
    QVProvider* const bigA = mMgr.RegisterProvider(upper);
    // Registered with a backslash, then looked up with "/" further down, both as a relative and as
    // an absolute path.
    QVProvider* const c = mMgr.RegisterProvider(AKFilePath("sub\\c.wav"));
    QVProvider* const b = mMgr.RegisterProvider(other);
    ASSERT_NE(a, bigA);
    // The text in "when" names the stage in a failure message, since the same paths are looked up
    // again after each change.
    auto expectFound = [&](std::vector<std::pair<AKFilePath, QVProvider*>> const& rows, char const* when) {
        for (auto const& [path, provider] : rows)
            EXPECT_EQ(mMgr.GetProviderByPath(path, false), provider) << when << ": " << path.c_str();
    };
    // "SUB/c.wav" and "a.WAV" differ from registered paths by case alone and must find nothing,
    // even on a disk that ignores case.
    expectFound({{lower, a},
                 {upper, bigA},
                 {AKFilePath("a.wav"), a},
                 {AKFilePath("./sub/../A.wav"), bigA},
                 {nested, c},
                 {AKFilePath("sub/c.wav"), c},
                 {AKFilePath("SUB/c.wav"), nullptr},
                 {AKFilePath("a.WAV"), nullptr},
                 {other, b}},
                "registered");
    EXPECT_EQ(mMgr.RegisterProvider(AKFilePath("sub/./c.wav")), c);

    // b pointed at a's file: a, listed first, answers for both.
    ASSERT_EQ(mMgr.ReplaceSoundProvider(other, lower, false), 0);
    // The path b has left must stop answering; an index that kept the old key would still return b
    // here.
    expectFound({{lower, a}, {other, nullptr}}, "b on a's file");
    // a gone: b answers.
    EXPECT_TRUE(mMgr.RemoveProvider(a));
    expectFound({{lower, b}}, "a removed");
    // b back on its own file, c on A's, then A removed: c answers for A.
    ASSERT_EQ(mMgr.ReplaceSoundProvider(lower, other, false), 0);
    // Until bigA is removed, it and c share A's path, and bigA is the earlier of the two in the
    // list. Its removal must hand the path over to c rather than drop the path.
    ASSERT_EQ(mMgr.ReplaceSoundProvider(nested, upper, false), 0);
    EXPECT_TRUE(mMgr.RemoveProvider(bigA));
    expectFound({{lower, nullptr}, {other, b}, {upper, c}, {nested, nullptr}}, "re-pointed");
    // A path registered again after its provider went gets a new one.
    QVProvider* const again = mMgr.RegisterProvider(lower);
    EXPECT_NE(again, nullptr);
    expectFound({{lower, again}}, "registered again");

    mMgr.RemoveAllProviders(nullptr);
    expectFound({{lower, nullptr}, {other, nullptr}, {upper, nullptr}}, "all removed");
}

// Past 9999 IDs, with sounds removed here and there: each ID finds its own.
TEST_F(ProviderMgrTest, LookupsByIDPastTheDirectIndexFollowRemovals)
{
    // Thirty providers get the IDs 9990 to 10019, so ten fall within the direct index and twenty
    // beyond it. Their files don't exist, which doesn't stop them from being registered.
    QVProvider::SetNextIDForTesting(9990);
    std::vector<QVProvider*> providers;
    for (int i = 0; i < 30; ++i)
        providers.push_back(mMgr.RegisterProvider(AKFilePath(("/nowhere/s" + std::to_string(i) + ".wav").c_str())));
    // Every third one goes: 9990, 9993, 9996 and 9999 below the limit, then 10002 up to 10017. The
    // holes on both sides mean that an ID can't be turned into a list position by subtracting the
    // first ID.
    for (int i = 0; i < 30; i += 3)
        EXPECT_TRUE(mMgr.RemoveProvider(providers[static_cast<size_t>(i)]));
    for (int i = 0; i < 30; ++i) {
        QVProviderID const id = 9990 + static_cast<QVProviderID>(i);
        EXPECT_EQ(mMgr.GetProviderByID(id), i % 3 == 0 ? nullptr : providers[static_cast<size_t>(i)]) << id;
    }
}

// Registered as c, a, b, the providers come back sorted as a, b, c, while GetProviderIDs keeps the
// order of registration. As b lies in another folder than a and c, it could not stand between them
// if whole paths were compared: the file name decides.
TEST_F(ProviderMgrTest, SortedListsAndRandomPick)
{
    EXPECT_EQ(mMgr.GetProviderByRandom(), nullptr);
    QVProvider* c = mMgr.RegisterProvider(Sound("c.wav"));
    // With a single provider each pick must return it; repeating the call gives an index out of
    // range a chance to show.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mMgr.GetProviderByRandom(), c);
    QVProvider* a = mMgr.RegisterProvider(Sound("a.wav"));
    QVProvider* b = mMgr.RegisterProvider(AKFilePath("/nowhere/b.wav"));
    ATArray<QVProvider*> const& sorted = mMgr.GetSortedProviders();
    ASSERT_EQ(sorted.Count(), 3u);
    EXPECT_EQ(sorted[0], a);
    EXPECT_EQ(sorted[1], b);
    EXPECT_EQ(sorted[2], c);
    QVProviderIDArray const& ids = mMgr.GetProviderIDs();
    ASSERT_EQ(ids.Count(), 3u);
    EXPECT_EQ(ids[0], c->GetID());
    EXPECT_EQ(ids[2], b->GetID());
    // b's file doesn't exist, and a provider registered directly counts as lost at once. Those
    // read from a document count only after they have been described.
    EXPECT_EQ(mMgr.GetTotalLostSoundCount(), 1u);
}

TEST_F(ProviderMgrTest, RemovingFreesOnlyAfterIdlePasses)
{
    QVProvider* a = mMgr.RegisterProvider(Sound("a.wav"));
    QVProvider* b = mMgr.RegisterProvider(Sound("b.wav"));
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    EXPECT_EQ(mMgr.GetFinishedCount(), 2u);
    unsigned long long const memory = mMgr.GetMemory();
    // Both files have the same shape, so the total is twice one provider's memory, and removing
    // one must halve it.
    EXPECT_EQ(memory, 2 * a->GetUsedMemory());

    EXPECT_FALSE(mMgr.RemoveProvider(nullptr));
    EXPECT_TRUE(mMgr.RemoveProvider(a));
    // The second removal fails because a is no longer in the list. The pointer can still be passed
    // and read here because the release queue has not been drained yet; after the drain below, a
    // must not be touched.
    EXPECT_FALSE(mMgr.RemoveProvider(a));
    EXPECT_EQ(mMgr.GetFinishedCount(), 1u);
    EXPECT_EQ(mMgr.GetMemory(), memory / 2);
    EXPECT_EQ(mMgr.GetProviderByID(b->GetID()), b);
    // Still readable memory for a block in flight, unreachable for new ones.
    EXPECT_EQ(a->GetSound(), nullptr);
    EXPECT_GT(QVProviderReleaseQueue::sShared.Count(), 0u);
    DrainReleaseQueue();
    EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 0u);
}

TEST_F(ProviderMgrTest, UnusedProvidersAndDuplicates)
{
    QVProvider* a = mMgr.RegisterProvider(Sound("a.wav"));
    QVProvider* b = mMgr.RegisterProvider(Sound("b.wav"));
    QVProvider* c = mMgr.RegisterProvider(Sound("c.wav"));
    // The open document uses a and the bounce uses c, which leaves b as the one provider nobody
    // names.
    QVDocument* open = ProviderTestServices::FakeDocument(0);
    QVDocument* bounce = ProviderTestServices::FakeDocument(1);
    mServices.openDocuments = {open};
    mServices.bounceDocuments = {bounce};
    mServices.usedIDs[open] = {a->GetID()};
    mServices.usedIDs[bounce] = {c->GetID()};

    // Every document's zones may name any duplicate: none goes while one is open.
    ASSERT_EQ(mMgr.ReplaceSoundProvider(b->GetPath(), a->GetPath(), false), 0);
    // Starts at a value that can't be right, so the zero below proves that the call writes the
    // count even when it refuses to remove anything.
    unsigned int count = 99;
    EXPECT_FALSE(mMgr.RemoveUnusedDuplicates(&count));
    EXPECT_EQ(count, 0u);

    LogCapture log;
    EXPECT_TRUE(mMgr.RemoveUnusedProviders(&count));
    EXPECT_EQ(count, 1u);  // b: neither the open document nor the bounce uses it
    EXPECT_TRUE(HasLine(log, "# PROVIDERS: Has released 1 unused sound(s).\n"));
    EXPECT_EQ(mMgr.GetProviders().Count(), 2u);

    QVProvider* d = mMgr.RegisterProvider(Sound("d.wav"));
    // The sound to replace may be named by its ID too. d now shares a's path and becomes the
    // duplicate to remove.
    ASSERT_EQ(mMgr.ReplaceSoundProvider(AKFilePath("#" + std::to_string(d->GetID())), a->GetPath(), false), 0);
    // The bounce document stays in its own list, so it is the open documents alone that hold back
    // the removal of duplicates.
    mServices.openDocuments.clear();
    EXPECT_TRUE(mMgr.RemoveUnusedDuplicates(&count));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(HasLine(log, "# PROVIDERS: Has released 1 duplicated sound(s).\n"));
    EXPECT_EQ(mMgr.GetProviders().Count(), 2u);
}

TEST_F(ProviderMgrTest, ReplacingASound)
{
    QVProvider* a = mMgr.RegisterProvider(Sound("a.wav"));
    AKFilePath const b = Sound("b.wav", 500, 1);
    // Loads a first, so that the state can tell a replacement that changes nothing from one that
    // does: the first keeps the state done, the second puts it back to idle.
    mMgr.LoadAllProvidersSoundFileSync();
    LogCapture log;
    EXPECT_EQ(mMgr.ReplaceSoundProvider(AKFilePath("/nowhere/x.wav"), b, false), kQVErrorProviderNotFound);
    // "#3" names an existing provider, not a file, so it can't serve as the new sound when no
    // provider has that ID.
    EXPECT_EQ(mMgr.ReplaceSoundProvider(a->GetPath(), AKFilePath("#3"), false), kQVErrorProviderNotValid);
    EXPECT_EQ(mMgr.ReplaceSoundProvider(a->GetPath(), a->GetPath(), false), 0);
    EXPECT_EQ(a->GetState(), kQVProviderStateDone);
    unsigned int const stamp = mMgr.GetListStamp();
    EXPECT_EQ(mMgr.ReplaceSoundProvider(a->GetPath(), b, false), 0);
    EXPECT_EQ(mMgr.GetListStamp(), stamp + 1);
    EXPECT_EQ(a->GetPath(), b);
    EXPECT_EQ(a->GetState(), kQVProviderStateIdle);
    // The new file's shape is known right away, one channel instead of two, although its frames
    // have not been loaded.
    EXPECT_EQ(a->GetFileInfo().channelCount, 1u);
    // A missing new file is reported as an error, but the call still has an effect: the provider
    // counts as lost afterwards.
    EXPECT_EQ(mMgr.ReplaceSoundProvider(b, AKFilePath("/nowhere/y.wav"), false), kQVErrorProviderSoundFileNotFound);
    EXPECT_EQ(mMgr.GetTotalLostSoundCount(), 1u);
}

// A document saved with providers 3 and 5, read in a run whose next ID is 9.
TEST_F(ProviderMgrTest, ReadingRenumbersTheDocumentsIDs)
{
    AKFilePath const a = Sound("a.wav");
    AKFilePath const b = Sound("b.wav");
    QVProvider::SetNextIDForTesting(9);
    QVProviderRenum renum;
    renum.AddEntry(1, 1);  // cleared by the read
    QVAudioInfo saved;
    saved.Setup(2, 1000, 44100.0);
    ASSERT_EQ(mMgr.ReadMoreFromDictionary(Document({Entry(3, a, AKFilePath(), saved), Entry(5, b)}),
                                          EnginePath(mFolder.Path()), &renum),
              0);
    // MatchID rewrites the ID in place. The entries are numbered in list order from the next free
    // ID, so 3 becomes 9 and 5 becomes 10. An ID the document didn't have, such as 4, returns
    // false and is set to 0, so the caller must keep the old value itself if it needs it.
    QVProviderID id = 3;
    EXPECT_TRUE(renum.MatchID(&id));
    EXPECT_EQ(id, 9u);
    id = 5;
    EXPECT_TRUE(renum.MatchID(&id));
    EXPECT_EQ(id, 10u);
    id = 4;
    EXPECT_FALSE(renum.MatchID(&id));
    EXPECT_EQ(id, 0u);
    id = 1;
    EXPECT_FALSE(renum.MatchID(&id));
    // The shape stored in the document is kept as the saved info, next to whatever the file itself
    // says.
    EXPECT_EQ(mMgr.GetProviderByID(9)->GetSavedInfo().frameCount, 1000u);
    EXPECT_EQ(mMgr.GetProviderByID(9)->GetState(), kQVProviderStateIdle);  // loads start later
}

// IDs beyond the direct table, saved late in a long run or given late in
// this one, renumber like the others.
TEST_F(ProviderMgrTest, LargeIDsRenumberToo)
{
    AKFilePath const a = Sound("a.wav");
    AKFilePath const b = Sound("b.wav");
    QVProvider::SetNextIDForTesting(40000);
    QVProviderRenum renum;
    LogCapture log;
    ASSERT_EQ(
        mMgr.ReadMoreFromDictionary(Document({Entry(16383, a), Entry(70000, b)}), EnginePath(mFolder.Path()), &renum),
        0);
    // No warning may appear: a large ID is neither an incomplete entry nor a collision.
    EXPECT_TRUE(log.Lines().empty());
    QVProviderID id = 16383;
    EXPECT_TRUE(renum.MatchID(&id));
    EXPECT_EQ(id, 40000u);
    id = 70000;
    EXPECT_TRUE(renum.MatchID(&id));
    EXPECT_EQ(id, 40001u);
    // An old ID that already has an entry is refused, and so is 0 on either side.
    EXPECT_FALSE(renum.AddEntry(70000, 5));
    EXPECT_FALSE(renum.AddEntry(0, 5));
    EXPECT_FALSE(renum.AddEntry(5, 0));
    // The copy must carry the large IDs as well, and Clear must forget them along with the small
    // ones.
    QVProviderRenum copy(renum);
    id = 70000;
    EXPECT_TRUE(copy.MatchID(&id));
    copy.Clear();
    id = 70000;
    EXPECT_FALSE(copy.MatchID(&id));
}

TEST_F(ProviderMgrTest, IncompleteAndCollidingEntries)
{
    AKFilePath const a = Sound("a.wav");
    AKFilePath const b = Sound("b.wav");
    QVProviderRenum renum;
    LogCapture log;
    // Three entries lack something: one has no ID, one has ID 0 and one has no path. Each gives a
    // warning and registers nothing, yet the read as a whole still returns 0.
    ASSERT_EQ(mMgr.ReadMoreFromDictionary(Document({Entry(-1, a), Entry(0, a), Entry(4, AKFilePath()), AKDictionary()}),
                                          EnginePath(mFolder.Path()), &renum),
              0);
    EXPECT_EQ(mMgr.GetProviders().Count(), 0u);
    unsigned int warnings = 0;
    for (std::string const& line : log.Lines())
        warnings += line.find("Warning 503") != std::string::npos;
    EXPECT_EQ(warnings, 3u);  // the empty entry is skipped without a word
    EXPECT_FALSE(HasLine(log, "Warning 504"));

    log.Clear();
    // Two different files under the same saved ID are both registered. The collision concerns only
    // the renumbering, where one old ID can't lead to two providers, and it is reported by a
    // warning of its own.
    ASSERT_EQ(mMgr.ReadMoreFromDictionary(Document({Entry(7, a), Entry(7, b)}), EnginePath(mFolder.Path()), &renum), 0);
    EXPECT_EQ(mMgr.GetProviders().Count(), 2u);
    EXPECT_TRUE(HasLine(log, "Warning 504"));
}

// The document and its sounds moved together: the relative path is used.
TEST_F(ProviderMgrTest, RelativePathWhenTheAbsoluteOneIsGone)
{
    ASSERT_EQ(mkdir(mFolder.File("sounds").c_str(), 0700), 0);
    AKFilePath const moved = Sound("sounds/a.wav");
    // The second argument is the path of the document file, and "sounds/a.wav" is resolved from
    // the folder that holds it. The document file itself need not exist, and the renumbering table
    // may be null.
    ASSERT_EQ(mMgr.ReadMoreFromDictionary(
                  Document({Entry(2, AKFilePath("/old/place/sounds/a.wav"), AKFilePath("sounds/a.wav"))}),
                  EnginePath(mFolder.File("doc.score")), nullptr),
              0);
    ASSERT_EQ(mMgr.GetProviders().Count(), 1u);
    EXPECT_EQ(mMgr.GetProviders()[0]->GetPath(), moved);
}

// Only the providers the document uses, in ascending ID order, with both
// paths and the shape; read back, they come out as the same providers.
TEST_F(ProviderMgrTest, WritingTheProvidersList)
{
    QVProvider* b = mMgr.RegisterProvider(Sound("b.wav", 700, 1));
    QVProvider* unused = mMgr.RegisterProvider(Sound("c.wav"));
    QVProvider* lost = mMgr.RegisterProvider(EnginePath(mFolder.File("lost.wav")));
    QVAudioInfo saved;
    saved.Setup(2, 1234, 48000.0);
    lost->SetSavedInfo(saved);
    QVDocument* document = ProviderTestServices::FakeDocument(0);
    // The IDs are given out of order, and 60000 belongs to no provider. The list must come out
    // sorted, with the unknown ID left out, which gives two entries.
    mServices.usedIDs[document] = {lost->GetID(), b->GetID(), 60000};

    AKDictionary written;
    ASSERT_EQ(mMgr.WriteLinkedToDictionary(&written, EnginePath(mFolder.File("doc.score")), document), 0);
    AKValueArray const& list = AKValueGetasAKValueArray(written.GetValue("Providers"));
    ASSERT_EQ(list.Count(), 2u);
    struct Want {
        QVProvider* provider;
        char const* relative;
        unsigned int channels;
        unsigned long long frames;
        double rate;
    };
    // b's shape comes from its file. The lost provider has no file to read, so its saved shape,
    // 1234 frames at 48000, is written instead and survives another save.
    Want const wants[] = {{b, "b.wav", 1, 700, 44100.0}, {lost, "lost.wav", 2, 1234, 48000.0}};
    for (unsigned int i = 0; i < 2; ++i) {
        AKDictionary const& entry = AKValueGetasAKDictionary(list[i]);
        // Exactly four keys: ID, Path, PathRel and Info.
        EXPECT_EQ(entry.Count(), 4u);
        EXPECT_EQ(AKValueGetasQVProviderID(entry.GetValue("ID")), wants[i].provider->GetID());
        EXPECT_EQ(AKValueGetasAKFilePath(entry.GetValue("Path")), wants[i].provider->GetPath());
        EXPECT_EQ(AKValueGetasAKFilePath(entry.GetValue("PathRel")), AKFilePath(wants[i].relative));
        QVAudioInfo info;
        ASSERT_TRUE(info.ReadFromValue(entry.GetValue("Info"), false));
        EXPECT_EQ(info.channelCount, wants[i].channels);
        EXPECT_EQ(info.frameCount, wants[i].frames);
        EXPECT_EQ(info.sampleRate, wants[i].rate);
    }
    (void)unused;

    AKDictionary none;
    ASSERT_EQ(mMgr.WriteLinkedToDictionary(&none, EnginePath(mFolder.Path()), ProviderTestServices::FakeDocument(3)),
              0);
    // A document that uses no provider gets no "Providers" key at all, not an empty list.
    EXPECT_TRUE(none.IsEmpty());

    QVProviderRenum renum;
    unsigned int const before = mMgr.GetProviders().Count();
    // The paths are already registered, so reading finds the existing providers instead of adding
    // new ones, and b's ID maps to itself.
    ASSERT_EQ(mMgr.ReadMoreFromDictionary(written, EnginePath(mFolder.File("doc.score")), &renum), 0);
    EXPECT_EQ(mMgr.GetProviders().Count(), before);
    QVProviderID id = b->GetID();
    EXPECT_TRUE(renum.MatchID(&id));
    EXPECT_EQ(id, b->GetID());
}

// Even a deferred load has finished when the call returns, with no loader thread started. Both
// providers end in the state done, the lost one too, but it is not part of the finished count:
// done says that the attempt is over, not that it succeeded.
TEST_F(ProviderMgrTest, SyncLoadingWhenRealTimeIsOff)
{
    QVProvider* a = mMgr.RegisterProvider(Sound("a.wav"));
    QVProvider* lost = mMgr.RegisterProvider(AKFilePath("/nowhere/x.wav"));
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadDeferred);
    EXPECT_FALSE(mMgr.IsLoaderRunning());
    EXPECT_EQ(a->GetState(), kQVProviderStateDone);
    EXPECT_EQ(lost->GetState(), kQVProviderStateDone);
    EXPECT_EQ(mMgr.GetFinishedCount(), 1u);
}

// One row of the search test: how the saved shape and the found file relate, followed by the
// counts that the search must report.
struct LostCase {
    char const* label;
    bool savedShape;    // the document knew the sound's shape
    long long surplus;  // frames the found file has beyond the saved shape
    bool mp3;
    // Passed to the search to allow matches by file name alone.
    bool weak;
    unsigned int retrieved;
    // Weak matches are counted among the retrieved ones as well, so this can't exceed the field
    // above.
    unsigned int weakMatches;
};

// A lost sound is looked for by file name in a folder tree; a file of that
// name must also have its shape, MP3 files within 4096 frames, unless the
// sound's shape is unknown and matches by name alone are allowed.
TEST_F(ProviderMgrTest, LostSoundsAreFoundInAFolderTree)
{
    for (LostCase const& c :
         {LostCase{"same shape", true, 0, false, false, 1, 0}, LostCase{"one frame more", true, 1, false, false, 0, 0},
          LostCase{"mp3 within tolerance", true, 0, true, false, 1, 0},
          LostCase{"no shape, not weak", false, 0, false, false, 0, 0},
          LostCase{"no shape, weak", false, 0, false, true, 1, 1}}) {
        // The cases share one test body, so SetUp doesn't run between them. Without this, the
        // provider of the case before would still be at index 0.
        Reset();
        TempFolder tree;
        ASSERT_EQ(mkdir((tree.Path() + "/deep").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((tree.Path() + "/deep/er").c_str(), 0700), 0);
        std::string const name = c.mp3 ? "song.mp3" : "song.wav";
        std::string const found = tree.Path() + "/deep/er/" + name;
        QVAudioInfo shape;
        if (c.mp3) {
            Mp3Recipe recipe;
            recipe.frames = 20000;
            ASSERT_TRUE(WriteMp3File(found, MakeMp3(recipe)));
            QVAudioInfo real;
            ASSERT_EQ(QVSoundFileReader::ReadSoundInfo(EnginePath(found), &real, nullptr, nullptr), 0);
            // The saved count may differ from the one read now by a few frames.
            shape.Setup(real.channelCount, real.frameCount - 1000, real.sampleRate);
        } else {
            SoundRecipe recipe;
            // A surplus of 1 makes a file of 1001 frames against a saved shape of 1000, and for a
            // WAV file that single frame is enough to refuse it.
            recipe.frames = 1000 + static_cast<unsigned long long>(c.surplus);
            ASSERT_TRUE(WriteSoundFile(found, recipe));
            shape.Setup(2, 1000, 44100.0);
        }
        // Three bytes under another name, in a folder the walk passes through: it must neither
        // match nor stop the search.
        WriteBytes(tree.Path() + "/deep/other.wav", {1, 2, 3});
        ASSERT_EQ(mMgr.ReadMoreFromDictionary(Document({Entry(1, AKFilePath(("/gone/" + name).c_str()), AKFilePath(),
                                                              c.savedShape ? shape : kQVNullAudioInfo)}),
                                              EnginePath(mFolder.Path()), nullptr),
                  0);
        // A document's sounds are described later: lost once described.
        EXPECT_EQ(mMgr.GetTotalLostSoundCount(), 0u) << c.label;
        // Describing the provider is what makes it notice that its file is gone, and the search
        // below works on sounds known to be lost.
        EXPECT_EQ(mMgr.DescribeNow(mMgr.GetProviders()[0]), kQVErrorProviderSoundFileNotFound) << c.label;
        ASSERT_EQ(mMgr.GetTotalLostSoundCount(), 1u) << c.label;

        LogCapture log;
        // Preset to 9, a value no case expects, so that the zeros checked below must have been
        // written by the call.
        unsigned int lost = 9, retrieved = 9, weak = 9, duplicates = 9;
        EXPECT_EQ(mMgr.RetrieveAllLostSounds(EnginePath(tree.Path()), c.weak, &lost, &retrieved, &weak, &duplicates), 0)
            << c.label;
        EXPECT_EQ(lost, 1u) << c.label;
        EXPECT_EQ(retrieved, c.retrieved) << c.label;
        EXPECT_EQ(weak, c.weakMatches) << c.label;
        EXPECT_EQ(duplicates, 0u) << c.label;
        // The sentence is logged even when nothing was found. With the newline added at the end,
        // the check also fails if a warning about weak matches appears where none is due.
        std::string sentence =
            "# PROVIDERS: Has retrieved " + std::to_string(c.retrieved) + " sound(s) on a total of 1.";
        if (c.weakMatches > 0)
            sentence += " WARNING: 1 of those sound(s) have been identified weakly (only by their file name).";
        EXPECT_TRUE(HasLine(log, sentence + "\n")) << c.label;
        QVProvider* provider = mMgr.GetProviders()[0];
        if (c.retrieved > 0) {
            EXPECT_EQ(provider->GetPath(), EnginePath(found)) << c.label;
            // Relinking doesn't load the sound; the provider is left idle, ready for a later load.
            EXPECT_EQ(provider->GetState(), kQVProviderStateIdle) << c.label;
            EXPECT_EQ(mMgr.GetTotalLostSoundCount(), 0u) << c.label;
        } else {
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNotFound) << c.label;
        }
    }
}

// Two lost sounds of the same file are relinked to it, and the duplicate goes.
TEST_F(ProviderMgrTest, LostDuplicatesAreRelinkedOnceAndRemoved)
{
    TempFolder tree;
    SoundRecipe recipe;
    // The plain recipe must agree with the shape below, two channels and 1000 frames at 44100, or
    // neither sound would be matched.
    ASSERT_TRUE(WriteSoundFile(tree.File("x.wav"), recipe));
    QVAudioInfo shape;
    shape.Setup(2, 1000, 44100.0);
    // Two dead paths in different folders with the same file name and shape, so they start out as
    // two providers.
    ASSERT_EQ(mMgr.ReadMoreFromDictionary(Document({Entry(1, AKFilePath("/a/x.wav"), AKFilePath(), shape),
                                                    Entry(2, AKFilePath("/b/x.wav"), AKFilePath(), shape)}),
                                          EnginePath(mFolder.Path()), nullptr),
              0);
    LogCapture log;
    unsigned int lost = 0, retrieved = 0, weak = 0, duplicates = 0;
    EXPECT_EQ(mMgr.RetrieveAllLostSounds(EnginePath(tree.Path()), false, &lost, &retrieved, &weak, &duplicates), 0);
    EXPECT_EQ(lost, 2u);
    // Both count as retrieved before the duplicate is removed, so the figures are two retrieved
    // and one removed, with one provider left.
    EXPECT_EQ(retrieved, 2u);
    EXPECT_EQ(duplicates, 1u);
    EXPECT_EQ(mMgr.GetProviders().Count(), 1u);
    EXPECT_TRUE(
        HasLine(log, "# PROVIDERS: Has retrieved 2 sound(s) on a total of 2. 1 duplicate(s) have been removed.\n"));

    EXPECT_EQ(mMgr.RetrieveAllLostSounds(EnginePath(tree.File("none")), true, &lost, &retrieved, &weak, &duplicates),
              0);  // nothing lost: no walk
    EXPECT_EQ(lost, 0u);
}

}  // namespace
