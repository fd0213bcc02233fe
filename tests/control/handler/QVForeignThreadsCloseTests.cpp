// Every door through which a thread other than the message thread reaches a
// document, each running without a pause while the main thread opens a
// document of 300 sequences and closes it, 30 times over: a MIDI input
// sending control changes back to back (as a fader bank does), an OSC
// receiver flooding sections that name sequences and tracks, and a host
// pulling blocks through the C-style interface on a thread of its own.
// Each door holds the document for the whole of its work, so no close frees
// what a door still reads (AddressSanitizer), none races it
// (ThreadSanitizer), no close waits long for a door (the manager says so in
// the log after a second), and each message reaches the whole document or
// none of it.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "control/osc/QVOscInterpreter.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/objects/QVObjectSequence.h"
#include "tree/AKTree.h"
#include "tests/control/osc/QVOscEngineFixture.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSequences = 300;
constexpr int kRounds = 30;
constexpr unsigned int kChannels = 2;
constexpr unsigned int kBlock = 256;

std::mutex sLogMutex;
std::string sLog;

void KeepLog(char const* text)
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    sLog += text;
}

std::string TakeLog()
{
    std::lock_guard<std::mutex> lock(sLogMutex);
    std::string taken;
    taken.swap(sLog);
    return taken;
}

class HostEngine : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(_QX_initialize("RealTime=1;HostIdle=0;", &KeepLog), 0);
        // The application's start builds the MIDI templates after the
        // parameter table; the C-style start does not.
        QVMidiGandler::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        QVMidiGandler::sShared.Terminate();
        EXPECT_EQ(_QX_terminate(), 0);
    }
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HostEngine());

// A connected sender that keeps no reply.
class QuietSender : public QVOscSenderLibext
{
public:
    bool Connect(AKString const&, uint32_t, bool) override { return true; }
    void Disconnect() override {}
    bool IsConnected() const override { return true; }
    bool SendPacket(char const*, int) override { return true; }
};

// What one door's calls came to: acted on the open document, found none
// (between a close and the next open), or anything else.
struct Tally {
    std::atomic<unsigned long> acted{0};
    std::atomic<unsigned long> absent{0};
    std::atomic<unsigned long> wrong{0};
};

// One call through a door, on the door's thread; `document` is the
// document the main thread opened last (closed or not).
struct Door {
    char const* name;
    std::function<void(int document, Tally& tally)> call;
};

// The MIDI input's entry, as its device callback calls it: control change 7
// on any channel drives the volume of all 300 sequences.
void MidiCall(int, Tally& tally)
{
    static thread_local uint8_t value = 0;
    value = uint8_t((value + 1) & 0x7F);
    uint8_t const bytes[] = {uint8_t(0xB0 | (value & 0x0F)), 7, value};
    QVMidiResult result;
    if (!QVMidiGandler::sShared.HandleMidiInputPacket(QVDocumentMgr::sShared, bytes, 3, &result))
        tally.absent.fetch_add(1, std::memory_order_relaxed);
    else if (result.mMatchedCount == unsigned(kSequences))
        tally.acted.fetch_add(1, std::memory_order_relaxed);
    else
        tally.wrong.fetch_add(1, std::memory_order_relaxed);
}

// The OSC receive thread's interpreter: a sequence's volume and a track's
// gain by name path, in one bundle.
void OscCall(int, Tally& tally)
{
    static QuietSender sender;
    static std::string const packet = osctest::Packet()
                                          .BeginBundle()
                                          .Msg("sequence", ":S150", "volume", -6.0)
                                          .Msg("track", ":S299:1", "gain", 1.5)
                                          .EndBundle()
                                          .Bytes();
    QVOscInterpreter interpreter(sender);
    std::vector<int> statuses;
    if (!interpreter.InterpretPacket(packet.data(), int(packet.size()), &statuses) || statuses.size() != 2)
        tally.wrong.fetch_add(1, std::memory_order_relaxed);
    // Each message holds the document on its own: a close may come between
    // the two. -1987: no active document.
    for (int const status : statuses) {
        if (status == 0)
            tally.acted.fetch_add(1, std::memory_order_relaxed);
        else if (status == -1987)
            tally.absent.fetch_add(1, std::memory_order_relaxed);
        else
            tally.wrong.fetch_add(1, std::memory_order_relaxed);
    }
}

// A host's audio thread pulling the document it prepared.
void HostPullCall(int document, Tally& tally)
{
    static thread_local std::vector<double> left(kBlock), right(kBlock);
    double* channels[kChannels] = {left.data(), right.data()};
    double levels[kChannels] = {0.0, 0.0};
    int const status = _QX_audioCopyNextBuffer64(document, channels, levels, kChannels, 0);
    if (status == 0)
        tally.acted.fetch_add(1, std::memory_order_relaxed);
    else if (status == QX_ERROR_DOCUMENT_UNKNOWN)
        tally.absent.fetch_add(1, std::memory_order_relaxed);
    else
        tally.wrong.fetch_add(1, std::memory_order_relaxed);
}

std::vector<Door> const& Doors()
{
    static std::vector<Door> const doors = {
        {"MidiBurst", &MidiCall},
        {"OscFlood", &OscCall},
        {"HostThreadPull", &HostPullCall},
    };
    return doors;
}

class ForeignThreadsCloseTest : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = new SoundFixtures::TempFolder();
        sPath = sFolder->File("large.qvd");
        int document = 0;
        ASSERT_EQ(_QX_newDocument("large", &document), 0);
        QVDocument* const engineDocument = QVDocumentMgr::sShared.GetDocumentByID(QVDocumentID(document));
        ASSERT_NE(engineDocument, nullptr);
        for (int i = 0; i < kSequences; ++i) {
            int sequence = 0;
            ASSERT_EQ(_QX_createSequence(document, ("S" + std::to_string(i)).c_str(), 1, &sequence), 0);
            auto* const object = engineDocument->GetTree()->GetObjectT<QVObjectSequence>(AKNodeID(sequence));
            ASSERT_NE(object, nullptr);
            QVMidiPatcher* const patcher = QVMidiGetPatcher(object);
            ASSERT_NE(patcher, nullptr);
            QVMidiParamPatch* const patch = patcher->FindParamByTemplateID(kQVPrmID_Volume);
            ASSERT_NE(patch, nullptr);
            patch->SetMatchMidiType(kQVMidiMessageType_Controller);
            patch->SetMatchMidiNumber(7);
        }
        ASSERT_EQ(_QX_saveAsDocument(document, sPath.c_str(), 1), 0);
        ASSERT_EQ(_QX_closeDocument(document), 0);
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }

    static SoundFixtures::TempFolder* sFolder;
    static std::string sPath;
};

SoundFixtures::TempFolder* ForeignThreadsCloseTest::sFolder = nullptr;
std::string ForeignThreadsCloseTest::sPath;

// Until the door has acted twice more on the open document; false when it
// never does (a generous bound: the door runs without a pause).
bool LetTheDoorAct(Tally const& tally)
{
    unsigned long const start = tally.acted.load(std::memory_order_acquire);
    auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (tally.acted.load(std::memory_order_acquire) < start + 2) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_P(ForeignThreadsCloseTest, EachDoorHoldsTheDocumentItWorksOnWhileItIsOpenedAndClosed)
{
    Door const& door = Doors()[size_t(GetParam())];
    TakeLog();
    Tally tally;
    std::atomic<int> current{0};
    std::atomic<bool> done{false};
    std::thread foreign([&] {
        while (!done.load(std::memory_order_acquire))
            door.call(current.load(std::memory_order_acquire), tally);
    });

    for (int round = 0; round < kRounds && !HasFatalFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int document = 0;
        ASSERT_EQ(_QX_openDocument(sPath.c_str(), &document), 0);
        ASSERT_EQ(_QX_audioPrepareResources(document, kChannels, kBlock, 48000.0), 0);
        current.store(document, std::memory_order_release);
        EXPECT_TRUE(LetTheDoorAct(tally)) << "the door never reached the open document";
        ASSERT_EQ(_QX_closeDocument(document), 0);
        EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 0u);
    }
    done.store(true, std::memory_order_release);
    foreign.join();

    EXPECT_EQ(tally.wrong.load(), 0u) << "calls that reached part of a document, or failed otherwise";
    EXPECT_GE(tally.acted.load(), 2ul * kRounds);
    std::string const log = TakeLog();
    EXPECT_EQ(log.find("waits for"), std::string::npos) << log;
}

std::string DoorName(::testing::TestParamInfo<int> const& info) { return Doors()[size_t(info.param)].name; }

INSTANTIATE_TEST_SUITE_P(Doors, ForeignThreadsCloseTest, ::testing::Range(0, 3), DoorName);

}  // namespace
