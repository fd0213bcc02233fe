// The device's mix while a host opens, makes and closes documents through
// the C-style interface: a thread of the test pulls the shared manager's mix
// without pause, as the audio device does. A document being opened is
// prepared for the device, but no block plays it: as the open tells that
// its objects are set up (its source made live, its views still to come),
// the blocks mixed since have not played its source's new structure. Once
// the open ends, the next blocks do. Built to run under ThreadSanitizer
// too: a block that read the half-made document would race the open.
//
// The engine starts here with the test's log sink (CStyleOpenWatch): the
// file runs in a program of its own.

#include "control/cstyle/QVUniversalProcs.h"
#include "audio/format/QVAudioInfo.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "tests/control/cstyle/CStyleOpenWatch.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr double kRate = 48000.0;
constexpr unsigned long long kBlock = 256;
constexpr int kSequences = 40;

// The shared manager's mix pulled on a thread of its own, as by the device.
class DeviceThread
{
public:
    DeviceThread()
    {
        mOutput.AllocateClean(2, kBlock, kRate);
        mThread = std::thread([this] {
            while (!mStop.load(std::memory_order_acquire)) {
                if (QVDocumentMgr::sShared.CopyNextRealTimeAudioBlock(&mOutput, 0))
                    mMixed.fetch_add(1, std::memory_order_release);
            }
        });
    }
    ~DeviceThread()
    {
        mStop.store(true, std::memory_order_release);
        mThread.join();
    }
    DeviceThread(DeviceThread const&) = delete;
    DeviceThread& operator=(DeviceThread const&) = delete;

    // Until two more blocks were mixed: one of them began after this call.
    void WaitForBlocks() const
    {
        unsigned long const from = mMixed.load(std::memory_order_acquire);
        while (mMixed.load(std::memory_order_acquire) < from + 2)
            std::this_thread::yield();
    }

private:
    QXSampleBuffer<double> mOutput;
    std::atomic<bool> mStop{false};
    std::atomic<unsigned long> mMixed{0};
    std::thread mThread;
};

QVAudioSource* SourceOf(QVDocument const* document)
{
    return document != nullptr ? static_cast<QVAudioSource*>(document->GetAudioSource()) : nullptr;
}

// The registered document whose making is not over (main thread).
QVDocument* OpeningDocument()
{
    for (QVDocument* document : QVDocumentMgr::sShared.GetDocuments()) {
        if (!QVDocumentMgr::sShared.IsListed(document))
            return document;
    }
    return nullptr;
}

struct Door {
    char const* name;
    int (*open)(char const* path, int* document);
};

TEST(OpeningMix, NoBlockPlaysADocumentBeforeItsOpenEndsAndTheNextBlocksDo)
{
    SoundFixtures::TempFolder folder;
    std::string const heldPath = folder.File("Held.qvd");
    ASSERT_TRUE(CStyleOpenWatch::SaveSequencesDocument(folder, heldPath, "Held", kSequences, kRate));

    int resident = 0;
    ASSERT_EQ(_QX_newDocument("Resident", &resident), 0);
    QVAudioInfo format;
    format.Setup(2, kBlock, kRate);
    QVDocumentMgr::sShared.PrepareRealTimeAudioResources(format);
    {
        DeviceThread const device;
        Door const doors[] = {
            {"_QX_openDocument", &_QX_openDocument},
            {"_QX_openDocumentU8", &_QX_openDocumentU8},
        };
        for (int round = 0; round < 2; ++round) {
            for (Door const& door : doors) {
                SCOPED_TRACE(door.name);
                bool acted = false;
                bool prepared = false;
                bool played = true;
                CStyleOpenWatch::DuringNextOpen("Held", [&] {
                    QVAudioSource* const source = SourceOf(OpeningDocument());
                    ASSERT_NE(source, nullptr);
                    acted = true;
                    prepared = source->IsPrepared();
                    device.WaitForBlocks();
                    played = !source->IsTradePending();
                });
                int opened = 0;
                ASSERT_EQ(door.open(heldPath.c_str(), &opened), 0);
                CStyleOpenWatch::DuringNextOpen("", nullptr);
                ASSERT_TRUE(acted) << "the open never told its objects were set up";
                EXPECT_TRUE(prepared) << "the opening document was not prepared for the device";
                EXPECT_FALSE(played) << "a block played the document before its open ended";

                // Whole: the next blocks play it.
                QVAudioSource* const source = SourceOf(QVDocumentMgr::sShared.GetDocumentByID(opened));
                ASSERT_NE(source, nullptr);
                while (source->IsTradePending())
                    std::this_thread::yield();

                // Another made and closed beside it while the device plays.
                int beside = 0;
                ASSERT_EQ(_QX_newDocument("Beside", &beside), 0);
                device.WaitForBlocks();
                EXPECT_EQ(_QX_closeDocument(beside), 0);
                EXPECT_EQ(_QX_closeDocument(opened), 0);
                device.WaitForBlocks();
            }
        }
    }
    QVDocumentMgr::sShared.ReleaseRealTimeAudioResources();
    EXPECT_EQ(_QX_closeDocument(resident), 0);
}

}  // namespace
