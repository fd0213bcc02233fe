// OSC messages against a document that is closed under them. One thread hands
// "/quorvex" packets of one section kind to the shared OSC handler without a
// pause, as its receive thread does, while the main thread makes the active
// document (new or opened from its file), deletes its sequence, undoes the
// deletion and closes it through the commands, round after round. A close
// waits for the section in progress, so no section reads a freed document
// (AddressSanitizer), and the edits get in between sections that come back
// to back (ThreadSanitizer runs it too).

#include "control/commands/QVCommands.h"
#include "control/osc/QVOscGandler.h"
#include "control/osc/QVOscSenderLibext.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/control/osc/QVOscEngineFixture.h"
#include "tests/support/LogCapture.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

class CloseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        gQVLib.realTime = false;
        QVParams::BuildParamInfoList();
        QVCommands::BuildCommandInfoList();
    }
    void TearDown() override
    {
        QVGandler::sShared.SetQVLibExtendedFunctions(nullptr);
        QVLibEnv::Terminate();
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CloseEnvironment());

constexpr unsigned int kRounds = 12;

// A connected sender that counts the replies and keeps none.
class CountingSender : public QVOscSenderLibext
{
public:
    bool Connect(AKString const&, uint32_t, bool) override { return true; }
    void Disconnect() override {}
    bool IsConnected() const override { return true; }
    bool SendPacket(char const*, int) override
    {
        mReplies.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    unsigned int Replies() const { return mReplies.load(std::memory_order_relaxed); }

private:
    std::atomic<unsigned int> mReplies{0};
};

// One kind of section, naming the sequence "Target", its track or its
// player by name path.
struct SectionKind {
    char const* name;
    std::string packet;
};

std::vector<SectionKind> const& SectionKinds()
{
    using osctest::Quorvex;
    static std::vector<SectionKind> const kinds = {
        {"PlayerValues", Quorvex("player", ":Target:1", "volume", -3.0, "speed", 1.5)},
        {"PlayerDump", Quorvex("player", ":Target:1", "dump", "values")},
        {"SequenceValues", Quorvex("sequence", ":Target", "volume", -6.0)},
        {"TrackValues", Quorvex("track", ":Target:1", "gain", 1.5)},
        {"Selection", Quorvex("selection", ":Target", "begin", 1.0, "end", 2.0)},
        {"Presets", Quorvex("presets", ":Target", "save", 1, "duration", 0.01)},
        {"Plugin", Quorvex("plugin", ":Target:1", "bypass", true)},
        {"FolderDump", Quorvex("dump")},
    };
    return kinds;
}

class OscDocumentCloseTest : public ::testing::TestWithParam<std::tuple<int, char const*>>
{
protected:
    void SetUp() override
    {
        mSender = new CountingSender();
        QVOscGandler::sShared.SetQVLibExtendedFunctions(mSender, nullptr);
        // The file the "open" rounds open.
        ASSERT_TRUE(NewTarget());
        QVGandlerParam saveAs;
        saveAs.WithOptionAsAKFilePath("DocPath", AKFilePath(mDir.At("target.qvd").c_str()));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveAs, false), 0);
        Close();
    }
    void TearDown() override
    {
        QVDocumentMgr::sShared.CloseAllDocuments();
        QVDocumentMgr::sShared.SetActiveDocument(nullptr);
        QVOscGandler::sShared.SetQVLibExtendedFunctions(nullptr, nullptr);
    }

    // A new active document holding "Target" with a track and a player.
    bool NewTarget()
    {
        QVGandlerParam param;
        if (QVGandler::sShared.DoCmd_DocumentNew(param, false) != 0)
            return false;
        QVDocument* const document = QVDocumentMgr::sShared.GetActiveDocument();
        QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
        QVObjectSequence* sequence = nullptr;
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        QVObjectPlayable* player = nullptr;
        handler->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        bool const made = handler->DoEasyNewSequenceWithNewTrack(&sequence, AKString("Target"), &track) == 0 &&
                          handler->DoEasyNewCursor(&player, AKString(), 0, 0.0, sequence, kAKLinkModeLastChildren) == 0;
        handler->DoEasyEnd();
        document->SynchronizeAllAndNotifyGandlerListeners();
        return made;
    }
    bool OpenTarget()
    {
        QVGandlerParam open;
        open.WithOptionAsAKFilePath("DocPath", AKFilePath(mDir.At("target.qvd").c_str()));
        return QVGandler::sShared.DoCmd_DocumentOpen(open, false) == 0;
    }
    AKObject* Target() const
    {
        QVDocument* const document = QVDocumentMgr::sShared.GetActiveDocument();
        return document != nullptr ? document->GetObjectForOSCT<QVObjectSequence>(0, AKString(":Target")) : nullptr;
    }
    int DeleteTarget()
    {
        QVGandlerParam param(QVDocumentMgr::sShared.GetActiveDocument());
        ATObjectArray<AKObject> objects;
        objects.Push(Target());
        param.GetTreeActionParam().WithTreeObjects(objects);
        return QVGandler::sShared.DoCommand(kQVCmdID_EditDelete, param, QVGandlerDoor::kSelectionWithDialogs);
    }
    int Undo()
    {
        QVGandlerParam param(QVDocumentMgr::sShared.GetActiveDocument());
        return QVGandler::sShared.DoCmd_EditUndo(param);
    }
    // Idles the document (its deleted objects are freed there), then closes it.
    int Close()
    {
        QVDocument* const document = QVDocumentMgr::sShared.GetActiveDocument();
        if (document == nullptr)
            return -1;
        document->DoIdlingForTreeObjectsAndGarbage();
        QVGandlerParam close(document);
        return QVGandler::sShared.DoCmd_DocumentClose(close, false);
    }

    ScopedFakeHost mHost;
    GandlerTempDir mDir;
    CountingSender* mSender = nullptr;
};

TEST_P(OscDocumentCloseTest, SectionsInProgressKeepTheirDocumentUntilTheyEnd)
{
    SectionKind const& kind = SectionKinds()[std::get<0>(GetParam())];
    std::string const action = std::get<1>(GetParam());
    LogCapture log;

    std::atomic<bool> done{false};
    std::atomic<unsigned int> handled{0};
    std::thread osc([&] {
        while (!done.load(std::memory_order_acquire)) {
            QVOscGandler::sShared.HandleReceivedOscPacket(kind.packet.data(), int(kind.packet.size()));
            handled.fetch_add(1, std::memory_order_release);
        }
    });
    // Waits until the OSC thread has run whole sections on the current state.
    auto const letSectionsRun = [&] {
        unsigned int const start = handled.load(std::memory_order_acquire);
        while (handled.load(std::memory_order_acquire) < start + 2)
            std::this_thread::yield();
    };

    unsigned int const repliesBefore = mSender->Replies();
    for (unsigned int round = 0; round < kRounds && !HasFatalFailure(); ++round) {
        ASSERT_TRUE(action == "open" ? OpenTarget() : NewTarget());
        letSectionsRun();
        if (action == "delete" || action == "undo") {
            ASSERT_EQ(DeleteTarget(), 0);
            letSectionsRun();
            EXPECT_EQ(Target(), nullptr);
        }
        if (action == "undo") {
            ASSERT_EQ(Undo(), 0);
            letSectionsRun();
            EXPECT_NE(Target(), nullptr);
        }
        ASSERT_EQ(Close(), 0);
        EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 0u);
        log.Clear();
    }
    done.store(true, std::memory_order_release);
    osc.join();

    if (kind.name == std::string("PlayerDump") || kind.name == std::string("FolderDump")) {
        EXPECT_GT(mSender->Replies(), repliesBefore) << "sections found the documents while they were open";
    }
}

std::string CaseName(::testing::TestParamInfo<std::tuple<int, char const*>> const& info)
{
    return std::string(SectionKinds()[std::get<0>(info.param)].name) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(KindsAndActions, OscDocumentCloseTest,
                         ::testing::Combine(::testing::Range(0, 8),
                                            ::testing::Values("close", "open", "delete", "undo")),
                         CaseName);

}  // namespace
