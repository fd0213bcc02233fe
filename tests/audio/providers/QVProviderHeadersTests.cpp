// Sounds registered to be described later: the loader thread reads their
// headers while the main thread goes on, and a caller that needs a sound at
// once describes it itself, at the same moment.

#include "foundation/system/AKSys.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/support/LogCapture.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace SoundFixtures;

namespace {

class ProviderHeadersTest : public ::testing::Test
{
protected:
    static constexpr int kSounds = 400;

    void SetUp() override
    {
        mServices.realTime = true;
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
        Reset();
        ASSERT_TRUE(WriteSinesBadAndMissing(mFolder, kSounds, &mPaths));
        AKUserNotices::sShared.Take();
    }
    void TearDown() override { Reset(); }

    void Reset()
    {
        mMgr.RemoveAllProviders(nullptr);
        for (int i = 0; i < 25; ++i)
            AKIdlingCenter::sShared.DoGlobalIdling();
        DrainReleaseQueue();
    }

    bool RunUntilLoaded()
    {
        for (int pass = 0; pass < 60000; ++pass) {
            AKIdlingCenter::sShared.DoGlobalIdling();
            if (!mMgr.IsLoaderRunning() && mMgr.GetDelay() == 0)
                return true;
            AKSys::SleepMicroSec(1000);
        }
        return false;
    }

    // Every good sound listed, described and loaded with its own length;
    // the two files that are no sounds gone, told.
    void ExpectLoadedAndTold()
    {
        ASSERT_EQ(mMgr.GetProviders().Count(), static_cast<unsigned int>(kSounds));
        EXPECT_EQ(mMgr.GetUndescribedCount(), 0u);
        for (int i = 0; i < kSounds; ++i) {
            QVProvider* const provider = mMgr.GetProviderByPath(mPaths[static_cast<size_t>(i)], false);
            ASSERT_NE(provider, nullptr) << i;
            EXPECT_TRUE(provider->IsDescribed()) << i;
            EXPECT_EQ(provider->GetState(), kQVProviderStateDone) << i;
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNone) << i;
            EXPECT_EQ(provider->GetFileInfo().frameCount, 100u + static_cast<unsigned int>(i)) << i;
            EXPECT_NE(provider->GetInfoString().StdString(), "") << i;
        }
        EXPECT_EQ(mMgr.GetProviderByPath(mPaths[kSounds], false), nullptr);
        EXPECT_EQ(mMgr.GetProviderByPath(mPaths[kSounds + 1], false), nullptr);
        // One notice for the files a pass found, here one or two passes.
        AKStringArray const notices = AKUserNotices::sShared.Take();
        ASSERT_GE(notices.Count(), 1u);
        ASSERT_LE(notices.Count(), 2u);
        std::string told;
        for (AKString const& notice : notices)
            told += notice.StdString() + "\n";
        EXPECT_TRUE(notices.Count() == 2 || told.find("2 sound files cannot be read:") != std::string::npos) << told;
        for (char const* part : {"bad.wav\"", "(not a sound it can read)", "missing.wav\"", "(not found)"})
            EXPECT_NE(told.find(part), std::string::npos) << told;
    }

    QVProviderMgr& mMgr = QVProviderMgr::sShared;
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
    std::vector<AKFilePath> mPaths;
};

// Registering reads nothing: every sound is listed at once, undescribed.
// The loader then reads the headers while this thread, as a script or the
// C-style interface would, registers every fifth sound again and uses it at
// once: each is described when RegisterProvider returns, whether the loader
// had read it, was reading it or had not reached it.
TEST_F(ProviderHeadersTest, TheLoaderDescribesWhileCallersWaitForTheirOwn)
{
    for (AKFilePath const& path : mPaths)
        ASSERT_NE(mMgr.RegisterProviderDescribedLater(path), nullptr);
    ASSERT_EQ(mMgr.GetProviders().Count(), static_cast<unsigned int>(kSounds + 2));
    EXPECT_EQ(mMgr.GetUndescribedCount(), static_cast<unsigned int>(kSounds + 2));
    QVProvider* const first = mMgr.GetProviders()[0];
    EXPECT_FALSE(first->IsDescribed());
    EXPECT_FALSE(first->GetFileInfo().IsValid());
    EXPECT_EQ(first->GetNameAndInfoString().StdString(), "S0") << "only the name before the header is read";

    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    for (int i = kSounds - 1; i >= 0; i -= 5) {
        QVProvider* const provider = mMgr.RegisterProvider(mPaths[static_cast<size_t>(i)]);
        ASSERT_NE(provider, nullptr);
        EXPECT_TRUE(provider->IsDescribed());
        EXPECT_EQ(provider->GetFileInfo().frameCount, 100u + static_cast<unsigned int>(i));
        if (i % 25 == 0)
            AKIdlingCenter::sShared.DoGlobalIdling();
    }
    ASSERT_TRUE(RunUntilLoaded());
    ExpectLoadedAndTold();
}

// A load on the calling thread (the engine without its real-time option)
// describes every sound waiting first, and loads them all before it returns.
TEST_F(ProviderHeadersTest, ASynchronousLoadDescribesEverySoundWaiting)
{
    mServices.realTime = false;
    for (AKFilePath const& path : mPaths)
        ASSERT_NE(mMgr.RegisterProviderDescribedLater(path), nullptr);
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    ExpectLoadedAndTold();
}

// Sounds removed, re-pointed or all released while the loader reads their
// headers leave nothing behind and nothing read by a thread after its end.
TEST_F(ProviderHeadersTest, RemovalsWhileTheLoaderReadsHeaders)
{
    for (AKFilePath const& path : mPaths)
        ASSERT_NE(mMgr.RegisterProviderDescribedLater(path), nullptr);
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    for (int i = 0; i < kSounds; i += 7) {
        QVProvider* const provider = mMgr.GetProviderByPath(mPaths[static_cast<size_t>(i)], false);
        ASSERT_NE(provider, nullptr);
        if (i % 2 == 0)
            EXPECT_TRUE(mMgr.RemoveProvider(provider));
        else
            EXPECT_EQ(mMgr.ReplaceSoundProvider(mPaths[static_cast<size_t>(i)], mPaths[0], false), 0);
        AKIdlingCenter::sShared.DoGlobalIdling();
    }
    mMgr.RemoveAllProviders(nullptr);
    EXPECT_EQ(mMgr.GetUndescribedCount(), 0u);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(mMgr.GetProviders().Count(), 0u);
}

// Sounds a document's tracks name, registered so by its read: a block on
// another thread reads each one's description while the main thread writes
// it, and sees either none or the whole of it. The two files that are no
// sounds stay listed with their errors (the tracks name them), untold here:
// the open tells its person itself.
TEST_F(ProviderHeadersTest, ABlockSeesANamedSoundsDescriptionWholeOnceGiven)
{
    std::vector<QVProvider const*> named;
    for (AKFilePath const& path : mPaths)
        named.push_back(mMgr.RegisterProviderDescribedLater(path, true));
    std::atomic<bool> stop{false};
    std::atomic<unsigned int> seen{0};
    std::thread block([&] {
        while (!stop.load()) {
            for (size_t i = 0; i < named.size(); ++i) {
                QVAudioFileInfo const& info = named[i]->GetDescribedInfo();
                if (info.channelCount == 0)
                    continue;
                // Whole: the length it was written with.
                EXPECT_EQ(info.frameCount, 100u + i) << i;
                seen.fetch_add(1);
            }
        }
    });
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    for (int i = 0; i < kSounds; i += 9)
        EXPECT_EQ(mMgr.DescribeNow(mMgr.GetProviders()[static_cast<unsigned int>(i)]), 0);
    bool const loaded = RunUntilLoaded();
    stop = true;
    block.join();
    ASSERT_TRUE(loaded);
    EXPECT_GT(seen.load(), 0u);
    ASSERT_EQ(mMgr.GetProviders().Count(), static_cast<unsigned int>(kSounds + 2));
    EXPECT_EQ(mMgr.GetUndescribedCount(), 0u);
    EXPECT_EQ(named[kSounds]->GetError(), kQVProviderErrorUnusable);
    EXPECT_EQ(named[kSounds + 1]->GetError(), kQVProviderErrorNotFound);
    EXPECT_EQ(mMgr.GetTotalLostSoundCount(), 1u);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
}

// The notice of a document's unreadable sounds waits for every one to be
// described, then names those that cannot be read, once.
TEST_F(ProviderHeadersTest, ANoticeOfUnreadableSoundsWaitsForTheirDescriptions)
{
    ATArray<QVProvider*> named;
    for (AKFilePath const& path : mPaths)
        named.Push(mMgr.RegisterProviderDescribedLater(path, true));
    mMgr.TellUnreadableWhenDescribed("Heading:", named);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    ASSERT_TRUE(RunUntilLoaded());
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    EXPECT_EQ(notices[0].StdString(), "Heading:\n\"" + std::string(mPaths[kSounds].c_str()) +
                                          "\" (not a sound it can read)\n\"" + mPaths[kSounds + 1].c_str() +
                                          "\" (not found)");
    // All described already: told at once, or not at all when all are read.
    mMgr.TellUnreadableWhenDescribed("Again:", named);
    EXPECT_EQ(AKUserNotices::sShared.Take().Count(), 1u);
    named.SetCount(kSounds);
    mMgr.TellUnreadableWhenDescribed("None:", named);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
}

}  // namespace
