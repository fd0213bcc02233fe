// The document manager and the document across threads: a real audio thread
// mixing blocks while the message thread registers, removes and deletes
// documents and prepares the device; the busy handshake in both directions;
// look-ups by document ID while the direct-access table grows and after it
// is given up; look-ups of objects by node ID and name path while the tree
// grows. Built to run under ThreadSanitizer.

#include "tests/engine/documents/DocumentTestObjects.h"
#include "tests/engine/documents/FakeAudioSource.h"
#include "engine/documents/QVDocumentHold.h"
#include "engine/documents/QVDocumentMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned int kPrivateRealTime = kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio;

QVAudioInfo Format(unsigned int channels, unsigned long long frames)
{
    QVAudioInfo info;
    info.Setup(channels, frames, 48000.0);
    return info;
}

void WaitFor(std::atomic<bool> const& flag)
{
    while (!flag.load(std::memory_order_acquire))
        std::this_thread::yield();
}

class QVDocumentMgrThreadTest : public ::testing::Test
{
protected:
    void SetUp() override { QVDocumentAudioSource::InstallMaker(&FakeAudioSource::Make); }
    void TearDown() override { QVDocumentAudioSource::InstallMaker(nullptr); }

    static std::unique_ptr<QVDocument> NewDocument(double level, unsigned int flags = kPrivateRealTime)
    {
        FakeAudioSource::NextLevel() = level;
        return std::make_unique<QVDocument>(1, flags);
    }

    QVDocumentMgr mMgr;
};

// The audio thread mixes without pause while documents come and go and the
// device format changes; no source is ever asked for a block once its
// document has left the list, and every block mixed is whole.
TEST_F(QVDocumentMgrThreadTest, TheAudioThreadNeverMixesAStaleList)
{
    std::unique_ptr<QVDocument> const resident = NewDocument(0.5);
    mMgr.AddDocument(resident.get());
    mMgr.ListDocument(resident.get());
    mMgr.PrepareRealTimeAudioResources(Format(2, 64));
    FakeAudioSource::RetiredAsks() = 0;

    std::atomic<bool> stop{false};
    std::atomic<unsigned long> mixed{0};
    std::atomic<unsigned long> badBlocks{0};
    // The device glue's own buffer, as large as the largest format used.
    QXSampleBuffer<double> output;
    output.AllocateClean(2, 64, 48000.0);
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire)) {
            if (!mMgr.CopyNextRealTimeAudioBlock(&output, 0))
                continue;
            // The resident document always plays 0.5; a guest adds 1. Every
            // format used has at least 32 frames.
            double const level = *output.SamplePtrConst(0, 0);
            if ((level != 0.5 && level != 1.5) || *output.SamplePtrConst(1, 31) != level)
                badBlocks.fetch_add(1, std::memory_order_relaxed);
            mixed.fetch_add(1, std::memory_order_relaxed);
        }
    });

    for (unsigned int round = 0; round < 400 || mixed.load() < 200; ++round) {
        std::unique_ptr<QVDocument> guest = NewDocument(1.0);
        mMgr.AddDocument(guest.get());
        mMgr.ListDocument(guest.get());
        std::this_thread::yield();
        mMgr.RemoveDocument(guest.get());
        FakeAudioSource::Of(guest.get())->mRetired = true;
        guest.reset();
        if (round % 50 == 0)
            mMgr.PrepareRealTimeAudioResources(Format(2, round % 100 == 0 ? 32 : 64));
    }
    stop = true;
    audio.join();

    EXPECT_GE(mixed.load(), 200u);
    EXPECT_EQ(badBlocks.load(), 0u);
    EXPECT_EQ(FakeAudioSource::RetiredAsks().load(), 0u);
    mMgr.RemoveDocument(resident.get());
}

// Every door that reads the manager's mix, against preparations that change
// its channels and frames and releases that free it: each block copied out
// is silence or one whole block of a format used, never one torn by a
// preparation (nor read from a freed mix, which the sanitizers see).
TEST_F(QVDocumentMgrThreadTest, EveryDoorReadsTheMixWholeWhileTheDeviceIsPreparedAgain)
{
    struct Shape {
        unsigned int channels;
        unsigned long long frames;
    };
    static constexpr Shape kShapes[] = {{1, 32}, {3, 64}, {2, 48}, {3, 32}, {1, 64}};
    constexpr unsigned int kChannelMax = 3;
    constexpr unsigned long long kFrameMax = 64;
    // The door the device glue uses, and the copy a host's tests use.
    using Door = bool (*)(QVDocumentMgr&, QXSampleBuffer<double>&);
    struct Row {
        char const* name;
        Door door;
    };
    Row const rows[] = {
        {"device",
         [](QVDocumentMgr& mgr, QXSampleBuffer<double>& output) {
             output.Zeroset(kQVSampleRangeAll);
             return mgr.PullRealTimeAudioBlockWith(
                 0, [&output](QXSampleBuffer<double> const& mix, QVAudioInfo const& format) {
                     output.Copy(mix, kQVSampleRangeAll);
                     // The format handed is the one the mix was made for.
                     if (format.channelCount != mix.ChannelCount() || format.frameCount != mix.FrameCount())
                         *output.SamplePtr(0, 0) = -1.0;
                 });
         }},
        {"copy",
         [](QVDocumentMgr& mgr, QXSampleBuffer<double>& output) { return mgr.CopyNextRealTimeAudioBlock(&output, 0); }},
    };

    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QVDocument> const document = NewDocument(0.5);
        mMgr.AddDocument(document.get());
        mMgr.ListDocument(document.get());
        mMgr.PrepareRealTimeAudioResources(Format(kShapes[0].channels, kShapes[0].frames));

        std::atomic<bool> stop{false};
        std::atomic<unsigned long> mixed{0};
        std::atomic<unsigned long> badBlocks{0};
        std::thread audio([&] {
            QXSampleBuffer<double> output;
            output.AllocateClean(kChannelMax, kFrameMax, 48000.0);
            while (!stop.load(std::memory_order_acquire)) {
                if (!row.door(mMgr, output))
                    continue;
                mixed.fetch_add(1, std::memory_order_relaxed);
                // The block's shape: its leading channels and frames at the level.
                unsigned int channels = 0;
                while (channels < kChannelMax && *output.SamplePtrConst(channels, 0) != 0.0)
                    ++channels;
                unsigned long long frames = 0;
                while (frames < kFrameMax && *output.SamplePtrConst(0, frames) != 0.0)
                    ++frames;
                bool whole = channels == 0 && frames == 0;
                for (Shape const& shape : kShapes)
                    whole = whole || (shape.channels == channels && shape.frames == frames);
                for (unsigned int c = 0; c < kChannelMax && whole; ++c)
                    for (unsigned long long f = 0; f < kFrameMax && whole; ++f)
                        whole = *output.SamplePtrConst(c, f) == (c < channels && f < frames ? 0.5 : 0.0);
                if (!whole)
                    badBlocks.fetch_add(1, std::memory_order_relaxed);
            }
        });

        for (unsigned int round = 0; round < 2000 || mixed.load() < 500; ++round) {
            if (round % 7 == 6)
                mMgr.ReleaseRealTimeAudioResources();
            else
                mMgr.PrepareRealTimeAudioResources(
                    Format(kShapes[round % std::size(kShapes)].channels, kShapes[round % std::size(kShapes)].frames));
            std::this_thread::yield();
        }
        stop = true;
        audio.join();

        EXPECT_GE(mixed.load(), 500u);
        EXPECT_EQ(badBlocks.load(), 0u);
        mMgr.ReleaseRealTimeAudioResources();
        mMgr.RemoveDocument(document.get());
    }
}

// A change started during a block waits for the block to end.
TEST_F(QVDocumentMgrThreadTest, AChangeWaitsForTheBlockInProgress)
{
    std::unique_ptr<QVDocument> const playing = NewDocument(0.5);
    mMgr.AddDocument(playing.get());
    mMgr.ListDocument(playing.get());
    mMgr.PrepareRealTimeAudioResources(Format(2, 16));
    FakeAudioSource* const source = FakeAudioSource::Of(playing.get());
    source->mHoldBlocks = true;

    std::atomic<bool> mixedOne{false};
    std::thread audio([&] {
        mixedOne = mMgr.PullRealTimeAudioBlockWith(0, [](QXSampleBuffer<double> const&, QVAudioInfo const&) {});
    });
    WaitFor(source->mHolding);
    EXPECT_TRUE(mMgr.IsBusy());

    std::unique_ptr<QVDocument> const newcomer = NewDocument(1.0);
    std::atomic<bool> added{false};
    std::thread changer([&] {
        mMgr.AddDocument(newcomer.get());
        added = true;
    });
    // However long the block lasts, the newcomer is not in the list before it ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(added.load());
    EXPECT_EQ(mMgr.CountDocuments(), 1u);

    source->mHoldBlocks = false;
    audio.join();
    changer.join();
    EXPECT_TRUE(mixedOne.load());
    EXPECT_TRUE(added.load());
    EXPECT_FALSE(mMgr.IsBusy());
    mMgr.RemoveDocument(newcomer.get());
    mMgr.RemoveDocument(playing.get());
}

// A block asked while a change holds the documents is skipped at once.
TEST_F(QVDocumentMgrThreadTest, ABlockAskedDuringAChangeIsSkippedNotWaitedFor)
{
    std::unique_ptr<QVDocument> const document = NewDocument(0.5);
    mMgr.AddDocument(document.get());
    mMgr.ListDocument(document.get());
    FakeAudioSource* const source = FakeAudioSource::Of(document.get());
    source->mHoldPreparation = true;
    std::thread preparer([&] { mMgr.PrepareRealTimeAudioResources(Format(2, 16)); });
    WaitFor(source->mPreparing);

    std::atomic<int> result{-1};
    std::atomic<bool> read{false};
    auto const reader = [&read](QXSampleBuffer<double> const&, QVAudioInfo const&) { read = true; };
    std::thread audio([&] { result = mMgr.PullRealTimeAudioBlockWith(0, reader) ? 1 : 0; });
    audio.join();  // returns while the change is still held
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(read.load());
    EXPECT_EQ(source->mBlocksAsked.load(), 0u);

    source->mHoldPreparation = false;
    preparer.join();
    double level = 0.0;
    EXPECT_TRUE(mMgr.PullRealTimeAudioBlockWith(
        0, [&level](QXSampleBuffer<double> const& mix, QVAudioInfo const&) { level = *mix.SamplePtrConst(0, 0); }));
    EXPECT_EQ(level, 0.5);
    mMgr.RemoveDocument(document.get());
}

// Look-ups by ID from another thread meet a table that grows, chunk after
// chunk, then is given up for the list.
TEST_F(QVDocumentMgrThreadTest, LookUpsByIDNeverRaceTheGrowthOfTheTable)
{
    std::vector<std::unique_ptr<QVDocument>> documents;
    std::atomic<QVDocumentID> highest{0};
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> found{0};
    std::atomic<unsigned long> wrong{0};
    std::thread reader([&] {
        QVDocumentID id = 0;
        while (!stop.load(std::memory_order_acquire)) {
            id = id >= highest.load(std::memory_order_acquire) + 2 ? 0 : id + 1;
            if (QVDocument const* const document = mMgr.GetDocumentByID(id)) {
                if (document->GetDocumentID() != id)
                    wrong.fetch_add(1, std::memory_order_relaxed);
                found.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });

    auto registerSome = [&](unsigned int count) {
        for (unsigned int i = 0; i < count; ++i) {
            documents.push_back(NewDocument(0, kQVDocumentFlagPrivate));
            mMgr.AddDocument(documents.back().get());
            mMgr.ListDocument(documents.back().get());
            highest = documents.back()->GetDocumentID();
            if (i % 3 == 2)
                mMgr.RemoveDocument(documents[documents.size() - 2].get());
        }
    };
    registerSome(600);
    // Past the table's last ID (IDs are never reused, so burn them).
    while (true) {
        QVDocument probe(1, kQVDocumentFlagPrivate);
        if (probe.GetDocumentID() >= kQVDocumentIDTableMaxID)
            break;
    }
    registerSome(300);
    EXPECT_FALSE(mMgr.IsDirectAccessOn());
    stop = true;
    reader.join();

    EXPECT_EQ(wrong.load(), 0u);
    EXPECT_GT(found.load(), 0u);
    for (auto const& document : documents)
        mMgr.RemoveDocument(document.get());
}

// A removal waits until the holds taken before it are dropped; from its
// start no new hold is given, so a holder that comes late finds nothing
// instead of holding it up.
TEST_F(QVDocumentMgrThreadTest, ARemovalWaitsForTheHoldsInProgressAndGivesNoNewOne)
{
    std::unique_ptr<QVDocument> const document = NewDocument(0.5);
    mMgr.AddDocument(document.get());
    mMgr.ListDocument(document.get());
    QVDocumentID const id = document->GetDocumentID();

    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
        QVDocumentHold const hold(id, mMgr);
        EXPECT_EQ(hold.Get(), document.get());
        held.store(true, std::memory_order_release);
        WaitFor(letGo);
    });
    WaitFor(held);

    std::atomic<bool> removed{false};
    std::thread remover([&] {
        mMgr.RemoveDocument(document.get());
        removed.store(true, std::memory_order_release);
    });
    // Until the removal has begun: the document is no longer given.
    while (QVDocumentHold(id, mMgr).Get() != nullptr)
        std::this_thread::yield();
    EXPECT_EQ(mMgr.GetDocumentByID(id), nullptr);
    EXPECT_FALSE(removed.load(std::memory_order_acquire)) << "removed under its holder";

    letGo.store(true, std::memory_order_release);
    remover.join();
    holder.join();
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(QVDocumentHold(id, mMgr).Get(), nullptr);
}

// Another thread asks for a document by its ID without pause while the
// message thread builds it, as an open does (its tree edited, its name set),
// then makes it whole and lists it: the other thread never gets it before
// it is whole, and gets it once listed. Under ThreadSanitizer a hold given
// early would show as a race on what the open writes.
TEST_F(QVDocumentMgrThreadTest, AnOpeningDocumentIsGivenToNoOtherThreadBeforeItIsListed)
{
    std::unique_ptr<QVDocument> const document = NewDocument(0.5, kQVDocumentFlagPrivate);
    mMgr.AddDocument(document.get());
    QVDocumentID const id = document->GetDocumentID();

    std::atomic<bool> found{false};
    std::atomic<unsigned long> early{0};
    std::thread asker([&] {
        auto whole = [](QVDocument const* given) {
            return given->IsInitialized() && given->GetDocumentName() == AKString("Opened");
        };
        while (!found.load(std::memory_order_acquire)) {
            QVDocumentHold const hold(id, mMgr);
            if (QVDocument const* const held = hold.Get()) {
                if (!whole(held))
                    early.fetch_add(1, std::memory_order_relaxed);
                found.store(true, std::memory_order_release);
            } else if (QVDocument const* const looked = mMgr.GetDocumentByID(id)) {
                if (!whole(looked))
                    early.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        QVDocumentTreeGuard::EditScope edit(document->GetTreeGuard());
        document->SetDocumentName(i % 2 == 0 ? "Half" : "Made");
        std::this_thread::yield();
    }
    ASSERT_EQ(document->OnDocumentNew(AKString("Opened"), 0, false), 0);
    mMgr.ListDocument(document.get());
    asker.join();
    EXPECT_EQ(early.load(), 0u);
    mMgr.RemoveDocument(document.get());
}

// The device's thread pulls the shared manager's mix without pause while
// documents are made through every door, as the program makes them, and
// closed: no block asks a document for sound before its making is over
// (before it starts, as its source goes live, nor at any point of a making
// that fails), each one is heard once whole, and none is asked after its
// close (the sanitizers see a source asked once deleted). Each making waits
// for blocks mixed while the document is registered and half made.
TEST_F(QVDocumentMgrThreadTest, TheMixHearsADocumentOnlyFromItsMakingsEndToItsClose)
{
    QVDocumentMgr& shared = QVDocumentMgr::sShared;
    constexpr unsigned int kRealTime = kQVDocumentFlagRealTimeAudio;
    char folderPattern[] = "/tmp/orvel-openmix-XXXXXX";
    ASSERT_NE(mkdtemp(folderPattern), nullptr);
    std::string const folder = folderPattern;
    std::string const saved = folder + "/Saved.qvd";
    std::string const notADocument = folder + "/Broken.qvd";
    {
        std::unique_ptr<QVDocument> const source = NewDocument(0.0, kRealTime);
        ASSERT_EQ(source->OnDocumentNew(AKString("Saved"), 0, false), 0);
        for (int i = 0; i < 20; ++i)
            ASSERT_NE(TestAddObject<TestSequence>(*source, nullptr, "Sequence"), nullptr);
        ASSERT_EQ(source->DoDocumentSaveAs(AKFilePath(saved.c_str()), 0, nullptr), 0);
        std::FILE* const broken = std::fopen(notADocument.c_str(), "w");
        ASSERT_NE(broken, nullptr);
        std::fputs("<not a document", broken);
        std::fclose(broken);
    }

    std::unique_ptr<QVDocument> const resident = NewDocument(0.5, kRealTime);
    ASSERT_EQ(resident->OnDocumentNew(AKString("Resident"), 0, false), 0);
    shared.PrepareRealTimeAudioResources(Format(2, 32));
    FakeAudioSource::HalfMadeAsks() = 0;
    FakeAudioSource::WatchWhole() = true;

    std::atomic<bool> stop{false};
    std::atomic<unsigned long> mixed{0};
    std::atomic<unsigned long> heard{0};
    std::atomic<unsigned long> badBlocks{0};
    QXSampleBuffer<double> output;
    output.AllocateClean(2, 32, 48000.0);
    std::thread audio([&] {
        while (!stop.load(std::memory_order_acquire)) {
            if (!shared.CopyNextRealTimeAudioBlock(&output, 0))
                continue;
            // The resident plays 0.5; the one document made beside it, 1.
            double const level = *output.SamplePtrConst(0, 0);
            if (level == 1.5)
                heard.fetch_add(1, std::memory_order_relaxed);
            else if (level != 0.5)
                badBlocks.fetch_add(1, std::memory_order_relaxed);
            mixed.fetch_add(1, std::memory_order_release);
        }
    });
    // Until two more blocks were mixed: one of them began after this call.
    auto const waitForBlocks = [&] {
        unsigned long const from = mixed.load(std::memory_order_acquire);
        while (mixed.load(std::memory_order_acquire) < from + 2)
            std::this_thread::yield();
    };

    struct Door {
        char const* name;
        std::function<int(QVDocument&)> make;
        bool whole;
    };
    std::vector<Door> const doors = {
        {"new", [](QVDocument& d) { return d.OnDocumentNew(AKString("Made"), 0, false); }, true},
        {"open", [&](QVDocument& d) { return d.OnDocumentOpen(AKFilePath(saved.c_str()), 0, false); }, true},
        {"open as a copy", [&](QVDocument& d) { return d.OnDocumentOpen(AKFilePath(saved.c_str()), 0, true); }, true},
        {"open of a file that is no document",
         [&](QVDocument& d) { return d.OnDocumentOpen(AKFilePath(notADocument.c_str()), 0, false); }, false},
    };
    unsigned int liveSyncs = 0;
    unsigned int wholeMakings = 0;
    FakeAudioSource::OnLiveSync() = [&] {
        ++liveSyncs;
        waitForBlocks();
    };
    for (int round = 0; round < 3; ++round) {
        for (Door const& door : doors) {
            SCOPED_TRACE(door.name);
            unsigned long const halfMadeBefore = FakeAudioSource::HalfMadeAsks().load();
            std::unique_ptr<QVDocument> made = NewDocument(1.0, kRealTime);
            waitForBlocks();
            int const status = door.make(*made);
            EXPECT_EQ(status == 0, door.whole) << status;
            EXPECT_EQ(FakeAudioSource::HalfMadeAsks().load(), halfMadeBefore);
            unsigned long const heardBefore = heard.load();
            if (door.whole) {
                ++wholeMakings;
                while (heard.load() == heardBefore)
                    std::this_thread::yield();
            } else {
                waitForBlocks();
                EXPECT_EQ(heard.load(), heardBefore);
            }
            made.reset();
            waitForBlocks();
        }
    }
    FakeAudioSource::OnLiveSync() = nullptr;
    stop = true;
    audio.join();
    FakeAudioSource::WatchWhole() = false;

    // Every successful making made its source live half-way through.
    EXPECT_EQ(liveSyncs, wholeMakings);
    EXPECT_EQ(FakeAudioSource::HalfMadeAsks().load(), 0u);
    EXPECT_EQ(badBlocks.load(), 0u);
    shared.ReleaseRealTimeAudioResources();
    std::filesystem::remove_all(folder);
}

// OSC look-ups of objects by node ID and by name path while the message
// thread adds objects (growing the tree's tables) and resynchronises.
TEST_F(QVDocumentMgrThreadTest, ObjectLookUpsNeverRaceTheGrowthOfTheTree)
{
    QVDocument document(1, kQVDocumentFlagPrivate);
    ASSERT_EQ(document.OnDocumentNew("Tree", 0, false), 0);
    AKObject* const sequence = TestAddObject<TestSequence>(document, nullptr, "S");
    ASSERT_NE(sequence, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<unsigned long> wrong{0};
    std::atomic<unsigned long> byPath{0};
    std::thread osc([&] {
        AKNodeID id = 0;
        while (!stop.load(std::memory_order_acquire)) {
            id = id > 4000 ? 1 : id + 1;
            if (AKObject const* const object = document.GetObjectForOSC(id, AKString(), AKClassID())) {
                if (object->NodeOwnerID() != id)
                    wrong.fetch_add(1, std::memory_order_relaxed);
            }
            if (document.GetObjectForOSCT<TestPlayer>(0, ":S:1") != nullptr)
                byPath.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // Until the reader has had its share of look-ups as well.
    unsigned int added = 0;
    while (added < 1500 || (byPath.load() < 100 && added < 100000)) {
        AKTreeActionParam created(document.GetTree());
        ASSERT_NE(TestAddObject<TestPlayer>(document, sequence, "P", kAKLinkModeFirstChildren, &created), nullptr);
        if (++added % 25 == 0)
            document.SynchronizeAllAndNotifyGandlerListeners(created);
    }
    stop = true;
    osc.join();

    EXPECT_EQ(wrong.load(), 0u);
    EXPECT_GE(byPath.load(), 100u);
    EXPECT_EQ(document.GetTree()->CountNodes(), 2 + added);
}

}  // namespace
