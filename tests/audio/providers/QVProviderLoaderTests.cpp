// The provider manager's loader thread: pacing by "Provider.SimultaneousLoad"
// under idle passes, the deferred start, and providers registered, removed
// and re-pointed while the loader runs and the audio thread reads.

#include "foundation/system/AKSys.h"
#include "tests/support/LogCapture.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "audio/providers/QVProviderMapBudget.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderReleaseQueue.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace SoundFixtures;

namespace {

bool HasLine(LogCapture const& log, std::string const& part)
{
    for (std::string const& line : log.Lines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

class ProviderLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mServices.realTime = true;
        Reset();
    }
    void TearDown() override { Reset(); }

    void Reset()
    {
        mMgr.RemoveAllProviders(nullptr);
        // Let a deferred start or a running loader wind down.
        for (int i = 0; i < 25; ++i)
            AKIdlingCenter::sShared.DoGlobalIdling();
        DrainReleaseQueue();
    }

    AKFilePath Sound(std::string const& name, unsigned long long frames)
    {
        SoundRecipe recipe;
        recipe.frames = frames;
        recipe.signal = Signal::Sine;
        EXPECT_TRUE(WriteSoundFile(mFolder.File(name), recipe));
        return EnginePath(mFolder.File(name));
    }

    unsigned int CountInState(unsigned int state) const
    {
        unsigned int n = 0;
        for (QVProvider* provider : mMgr.GetProviders())
            n += provider->GetState() == state;
        return n;
    }

    // Idle passes until the loader has stopped; false after too long.
    bool RunUntilLoaded()
    {
        for (int pass = 0; pass < 20000; ++pass) {
            AKIdlingCenter::sShared.DoGlobalIdling();
            if (!mMgr.IsLoaderRunning() && mMgr.GetDelay() == 0)
                return true;
            AKSys::SleepMicroSec(1000);
        }
        return false;
    }

    QVProviderMgr& mMgr = QVProviderMgr::sShared;
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
};

// A float mapped sound found to hold NaNs on the loader thread is ended
// there, and the next idle pass starts it again decoded, NaNs silent.
TEST_F(ProviderLoaderTest, MappedFloatsWithNaNsAreDecodedInstead)
{
    mServices.waveform = true;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
    std::string const path = mFolder.File("nan.wav");
    std::vector<float> samples(2 * 300000, 0.5f);
    samples[2 * 250000 + 1] = NAN;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_float(file, samples.data(), 300000), 300000);
    sf_close(file);

    QVProvider* const provider = mMgr.RegisterProvider(EnginePath(path));
    ASSERT_NE(provider, nullptr);
    ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
    LogCapture log;
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(provider->GetState(), kQVProviderStateDone);
    EXPECT_EQ(provider->GetError(), kQVProviderErrorNone);
    EXPECT_EQ(provider->GetMode(), kQVProviderModeDecoded);
    EXPECT_TRUE(provider->HasNonFiniteSamples());
    EXPECT_EQ(mMgr.GetFinishedCount(), 1u);
    EXPECT_EQ(mMgr.GetMemory(), provider->GetUsedMemory());
    EXPECT_TRUE(HasLine(log, "Non-finite samples read as silence"));
    QXSampleBuffer<double> block;
    ASSERT_TRUE(block.AllocateClean(2, 4, 44100.0));
    ASSERT_TRUE(provider->CopySampleBuffer(&block, -1, -1, 249999, false, nullptr));
    EXPECT_EQ(*block.SamplePtrConst(1, 0), 0.5);
    EXPECT_EQ(*block.SamplePtrConst(1, 1), 0.0);
    EXPECT_EQ(*block.SamplePtrConst(0, 1), 0.5);
}

// With three loads at once and five sounds, the first pass starts three and
// each later pass starts one more for each load that ended.
TEST_F(ProviderLoaderTest, LoadsArePacedBySimultaneousLoad)
{
    QVAudioResourcePrefs::sShared.providerSimultaneousLoad = 3;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    for (int i = 0; i < 5; ++i)
        mMgr.RegisterProvider(Sound("s" + std::to_string(i) + ".wav", 2000));
    ATArray<QVProvider*> const providers = mMgr.GetProviders();

    // Hold the loader from its start, so that only this test advances the
    // loads: the loader would start and end them itself.
    mMgr.GetThread().Pause();
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    ASSERT_TRUE(mMgr.IsLoaderRunning());
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(mMgr.GetLoadingCount(), 3u);
    EXPECT_EQ(CountInState(kQVProviderStateLoading), 3u);
    EXPECT_EQ(providers[3]->GetState(), kQVProviderStateIdle);

    while (providers[1]->GetState() == kQVProviderStateLoading)
        ASSERT_EQ(providers[1]->LowLoadNext(), 0);
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_EQ(providers[1]->GetState(), kQVProviderStateDone);
    EXPECT_EQ(mMgr.GetFinishedCount(), 1u);
    EXPECT_EQ(mMgr.GetLoadingCount(), 3u);
    EXPECT_EQ(providers[3]->GetState(), kQVProviderStateLoading);
    EXPECT_EQ(providers[4]->GetState(), kQVProviderStateIdle);
    mMgr.GetThread().UnPause();

    LogCapture log;
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(CountInState(kQVProviderStateDone), 5u);
    EXPECT_EQ(mMgr.GetFinishedCount(), 5u);
    EXPECT_EQ(mMgr.GetLoadingCount(), 0u);
    EXPECT_EQ(mMgr.GetMemory(), 5u * 2u * 2000u * sizeof(float));
    EXPECT_FALSE(mMgr.IsIdlingRegistered());
    EXPECT_TRUE(HasLine(log, "# PROVIDERS: Has finished to load some sounds (5 in total).\n\n"));
}

// The loader ends each load and starts the next itself: sounds load while
// no idle pass comes (the main thread busy), never more at once than
// "Provider.SimultaneousLoad", and the next pass accounts them all.
TEST_F(ProviderLoaderTest, TheLoaderStartsTheNextLoadItselfWithoutIdlePasses)
{
    constexpr unsigned int kSounds = 40;
    for (bool mapping : {true, false}) {
        Reset();
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        QVAudioResourcePrefs::sShared.providerSimultaneousLoad = 2;
        std::vector<QVProvider*> providers;
        for (unsigned int i = 0; i < kSounds; ++i)
            providers.push_back(mMgr.RegisterProvider(Sound("n" + std::to_string(i) + ".wav", 300)));
        ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
        unsigned int mostLoading = 0;
        for (int wait = 0; wait < 20000 && CountInState(kQVProviderStateDone) < kSounds; ++wait) {
            mostLoading = std::max(mostLoading, CountInState(kQVProviderStateLoading));
            AKSys::SleepMicroSec(500);
        }
        ASSERT_EQ(CountInState(kQVProviderStateDone), kSounds) << mapping << ": loaded without idle passes";
        for (QVProvider* provider : providers) {
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNone);
            EXPECT_EQ(provider->GetMode(), mapping ? kQVProviderModeMapped : kQVProviderModeDecoded);
        }
        // Sampled while the loader moves on: a start may fall between two
        // reads of one sampling, never more.
        EXPECT_LE(mostLoading, 3u);
        LogCapture log;
        AKIdlingCenter::sShared.DoGlobalIdling();
        EXPECT_FALSE(mMgr.IsLoaderRunning());
        EXPECT_EQ(mMgr.GetFinishedCount(), kSounds);
        EXPECT_EQ(mMgr.GetLoadingCount(), 0u);
        EXPECT_TRUE(HasLine(log, "Has finished to load some sounds (40 in total)"));
    }
}

// Mapped sounds past a lowered budget of memory mappings, loaded by each
// door (the loader thread, and synchronously as without real time): those
// within it are mapped, each short one past it is decoded, each past it
// that would need mappings of its own (samples the allocator maps apart) is
// refused with its reason; one notice tells the person, and sounds given
// back free their mappings for later ones.
TEST_F(ProviderLoaderTest, SoundsPastTheMappingBudgetAreDecodedOrRefusedWithTheReason)
{
    constexpr unsigned int kBudget = 6;
    // Long enough for each channel's samples to be mapped apart.
    constexpr unsigned long long kLongFrames = 2 * QVProviderMapBudget::kSeparateMappingBytes / sizeof(float);
    struct Door {
        char const* name;
        bool realTime;
    };
    for (Door const door : {Door{"loader", true}, Door{"sync", false}}) {
        Reset();
        AKUserNotices::sShared.Take();
        mServices.realTime = door.realTime;
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
        QVAudioResourcePrefs::sShared.providerSimultaneousLoad = 3;
        unsigned long long const heldBefore = QVProviderMapBudget::Held();
        QVProviderMapBudget::SetBudgetForTesting(heldBefore + kBudget);
        std::vector<QVProvider*> shorts;
        for (unsigned int i = 0; i < kBudget + 4; ++i)
            shorts.push_back(mMgr.RegisterProvider(Sound("m" + std::to_string(i) + ".wav", 4410)));
        QVProvider* const longOne = mMgr.RegisterProvider(Sound("long.wav", kLongFrames));
        for (QVProvider* provider : shorts)
            ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
        LogCapture log;
        mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
        ASSERT_TRUE(RunUntilLoaded()) << door.name;

        unsigned int mapped = 0;
        for (QVProvider* provider : shorts) {
            EXPECT_EQ(provider->GetState(), kQVProviderStateDone) << door.name;
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNone) << door.name;
            EXPECT_EQ(provider->LoadingFrameCount(), 4410u) << door.name;
            if (provider->GetMode() == kQVProviderModeMapped) {
                ++mapped;
                EXPECT_EQ(provider->GetMapBudgetOutcome(), kQVProviderWithinMapBudget);
            } else {
                EXPECT_EQ(provider->GetMode(), kQVProviderModeDecoded) << door.name;
                EXPECT_EQ(provider->GetMapBudgetOutcome(), kQVProviderDecodedPastMapBudget) << door.name;
            }
        }
        // The long sound loads in list order after the short ones.
        EXPECT_EQ(mapped, kBudget) << door.name;
        EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore + kBudget) << door.name;
        EXPECT_EQ(longOne->GetState(), kQVProviderStateDone) << door.name;
        EXPECT_EQ(longOne->GetError(), kQVProviderErrorUnusable) << door.name;
        EXPECT_EQ(longOne->GetMapBudgetOutcome(), kQVProviderRefusedPastMapBudget) << door.name;
        EXPECT_EQ(longOne->GetRefusal(), ENOMEM) << door.name;
        EXPECT_EQ(longOne->GetInfoString(), AKString((std::string("(") + AKGetErrnoWords(ENOMEM) + ")").c_str()))
            << door.name;
        EXPECT_TRUE(HasLine(log, "vm.max_map_count")) << door.name;
        EXPECT_TRUE(HasLine(log, "long.wav")) << door.name;
        AKStringArray const notices = AKUserNotices::sShared.Take();
        ASSERT_EQ(notices.Count(), 1u) << door.name;
        std::string const notice = notices[0].StdString();
        EXPECT_NE(notice.find("4 further sound(s) were loaded into memory"), std::string::npos) << notice;
        EXPECT_NE(notice.find("1 sound(s) could not be loaded"), std::string::npos) << notice;
        EXPECT_NE(notice.find("long.wav"), std::string::npos) << notice;

        // Mapped sounds given back make room: the long sound, loaded again,
        // is mapped.
        for (QVProvider* provider : shorts)
            mMgr.RemoveProvider(provider);
        DrainReleaseQueue();
        EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore) << door.name;
        ASSERT_EQ(mMgr.ReplaceSoundProvider(longOne->GetPath(), longOne->GetPath(), false), 0);
        mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
        ASSERT_TRUE(RunUntilLoaded()) << door.name;
        EXPECT_EQ(longOne->GetError(), kQVProviderErrorNone) << door.name;
        EXPECT_EQ(longOne->GetMode(), kQVProviderModeMapped) << door.name;
        EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore + 1) << door.name;
        mMgr.RemoveAllProviders(nullptr);
        DrainReleaseQueue();
        EXPECT_EQ(QVProviderMapBudget::Held(), heldBefore) << door.name;
        QVProviderMapBudget::SetBudgetForTesting(0);
    }
}

// Mode 2 waits twenty idle passes; a start in mode 0 meanwhile changes
// nothing, and mode 1 starts with a pass of its own.
TEST_F(ProviderLoaderTest, DeferredAndImmediateStarts)
{
    QVProvider* provider = mMgr.RegisterProvider(Sound("a.wav", 500));
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadDeferred);
    EXPECT_EQ(mMgr.GetDelay(), kQVProviderMgrDeferredStartPasses);
    EXPECT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    for (int pass = 1; pass < kQVProviderMgrDeferredStartPasses; ++pass) {
        AKIdlingCenter::sShared.DoGlobalIdling();
        ASSERT_FALSE(mMgr.IsLoaderRunning()) << pass;
    }
    AKIdlingCenter::sShared.DoGlobalIdling();
    // The twentieth pass started the load (the loader may end it at once).
    EXPECT_NE(provider->GetState(), kQVProviderStateIdle);
    EXPECT_EQ(mMgr.GetDelay(), 0);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(provider->GetState(), kQVProviderStateDone);

    QVProvider* second = mMgr.RegisterProvider(Sound("b.wav", 500));
    unsigned int const stamp = mMgr.GetLoadStamp();
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNowAndIdle);
    EXPECT_NE(second->GetState(), kQVProviderStateIdle);  // started by the immediate pass
    EXPECT_GT(mMgr.GetLoadStamp(), stamp);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(second->GetState(), kQVProviderStateDone);

    // Nothing idle: nothing starts.
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    EXPECT_FALSE(mMgr.IsLoaderRunning());
}

// Sounds whose files went after they were registered fail on the loader
// thread: read meanwhile from this thread, none is ever seen whole or done
// loading, mapped or decoded. (A bounce took such a sound for loaded and
// rendered its silence without a word.)
TEST_F(ProviderLoaderTest, ASoundWhoseLoadFailsIsNeverSeenWholeByAnotherThread)
{
    constexpr unsigned int kSounds = 150;
    for (bool mapping : {true, false}) {
        Reset();
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        std::vector<QVProvider*> providers;
        for (unsigned int i = 0; i < kSounds; ++i) {
            std::string const name = "gone" + std::to_string(i) + ".wav";
            providers.push_back(mMgr.RegisterProvider(Sound(name, 300)));
            std::remove(mFolder.File(name).c_str());
        }
        ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
        unsigned int seenWhole = 0;
        unsigned int seenDone = 0;
        while (CountInState(kQVProviderStateDone) < kSounds) {
            for (QVProvider const* provider : providers) {
                seenWhole += provider->IsSoundDataCompletelyAvailable();
                seenDone += provider->LoadingProgress() == 1.0;
            }
        }
        EXPECT_EQ(seenWhole, 0u) << "mapping " << mapping;
        EXPECT_EQ(seenDone, 0u) << "mapping " << mapping;
        for (QVProvider const* provider : providers)
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNotFound) << provider->GetPath().c_str();
        ASSERT_TRUE(RunUntilLoaded());
    }
}

// A deferred start waits for the document's window: once the program has
// drawn it, the next idle pass starts the loads, and the window's drawing
// itself starts nothing. With no deferred start pending, the call changes
// nothing.
TEST_F(ProviderLoaderTest, DrawnWindowEndsTheDeferredWaitAtTheNextPass)
{
    QVProvider* const provider = mMgr.RegisterProvider(Sound("drawn.wav", 500));
    ASSERT_NE(provider, nullptr);
    mMgr.EndDeferredWait();
    EXPECT_EQ(mMgr.GetDelay(), 0);
    EXPECT_FALSE(mMgr.IsLoaderRunning());

    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadDeferred);
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_FALSE(mMgr.IsLoaderRunning());
    mMgr.EndDeferredWait();
    EXPECT_FALSE(mMgr.IsLoaderRunning());
    EXPECT_EQ(provider->GetState(), kQVProviderStateIdle);
    AKIdlingCenter::sShared.DoGlobalIdling();
    EXPECT_NE(provider->GetState(), kQVProviderStateIdle);
    EXPECT_EQ(mMgr.GetDelay(), 0);
    ASSERT_TRUE(RunUntilLoaded());
    EXPECT_EQ(provider->GetState(), kQVProviderStateDone);
}

// Idle passes that come only after long frames of a large document: a
// deferred load still ends within a few passes, as its wait is a length of
// time rather than a count of passes, and the pass ending the wait starts
// the load.
TEST_F(ProviderLoaderTest, DeferredLoadEndsWithinFewPassesWhenPassesComeAfterLongFrames)
{
    QVProvider* const provider = mMgr.RegisterProvider(Sound("slow.wav", 500));
    ASSERT_NE(provider, nullptr);
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadDeferred);
    // A frame of 150 ms before each pass: the deferred wait takes about seven.
    unsigned int const frameMicroSec = 150000;
    int passes = 0;
    while (provider->GetState() != kQVProviderStateDone && passes < 40) {
        AKSys::SleepMicroSec(frameMicroSec);
        AKIdlingCenter::sShared.DoGlobalIdling();
        ++passes;
    }
    EXPECT_EQ(provider->GetState(), kQVProviderStateDone);
    EXPECT_LE(passes, 12);
    ASSERT_TRUE(RunUntilLoaded());
}

// Registering, removing and re-pointing while the loader decodes and an
// audio thread copies: every sound ends loaded or gone, and no memory is
// released under a reader (checked by the sanitizers).
TEST_F(ProviderLoaderTest, ChangesWhileTheLoaderAndTheAudioThreadRun)
{
    mServices.waveform = true;
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;  // many steps per sound
    QVAudioResourcePrefs::sShared.providerSimultaneousLoad = 2;
    std::vector<AKFilePath> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(Sound("s" + std::to_string(i) + ".wav", 300000));

    for (bool mapping : {false, true}) {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        Reset();
        QVProvider* played = mMgr.RegisterProvider(paths[0]);
        QVProvider* replaced = mMgr.RegisterProvider(paths[1]);
        QVProvider* removed = mMgr.RegisterProvider(paths[2]);
        mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);

        // The audio thread reads what the mixing path may: sounds done
        // loading, and mapped sounds at any time (the file is not written).
        std::atomic<QVProvider*> slots[3] = {{played}, {replaced}, {removed}};
        std::atomic<bool> stop{false};
        std::atomic<unsigned long long> blocks{0};
        std::thread audio([&] {
            QXSampleBuffer<double> block;
            block.AllocateClean(2, 512, 44100.0);
            long long position = 0;
            while (!stop.load()) {
                for (std::atomic<QVProvider*>& slot : slots) {
                    QVProvider* provider = slot.load();
                    if (provider == nullptr)
                        continue;
                    unsigned int const state = provider->GetState();
                    if (state == kQVProviderStateDone ||
                        (state != kQVProviderStateIdle && provider->GetMode() == kQVProviderModeMapped))
                        provider->CopySampleBuffer(&block, -1, -1, position, true, nullptr);
                }
                position = (position + 4096) % 300000;
                blocks.fetch_add(1);
            }
        });
        // Like the mixing path, a block in flight ends long before the
        // release queue's passes: wait for the audio thread to move on.
        auto waitForBlocks = [&blocks] {
            unsigned long long const seen = blocks.load();
            while (blocks.load() < seen + 2)
                AKSys::SleepMicroSec(100);
        };

        int step = 0;
        while (mMgr.IsLoaderRunning() || step < 6) {
            AKIdlingCenter::sShared.DoGlobalIdling();
            switch (step++) {
            case 1:
                mMgr.RegisterProvider(paths[3]);
                break;
            case 2:
                slots[2].store(nullptr);
                EXPECT_TRUE(mMgr.RemoveProvider(removed));
                waitForBlocks();
                break;
            case 3:
                EXPECT_EQ(mMgr.ReplaceSoundProvider(replaced->GetPath(), paths[4], false), 0);
                waitForBlocks();
                break;
            case 4:
                mMgr.RegisterProvider(paths[5]);
                mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);  // the running loader picks it up
                break;
            default:
                break;
            }
            if (step >= 50000) {
                ADD_FAILURE() << "the loader never stopped";
                break;
            }
            AKSys::SleepMicroSec(500);
        }
        stop.store(true);
        audio.join();

        EXPECT_EQ(mMgr.GetProviders().Count(), 4u);
        EXPECT_EQ(CountInState(kQVProviderStateDone), 4u);
        EXPECT_EQ(replaced->GetPath(), paths[4]);
        EXPECT_EQ(replaced->GetError(), kQVProviderErrorNone);
        QXSampleBuffer<float> check;
        ASSERT_TRUE(check.AllocateClean(2, 300000, 44100.0));
        ASSERT_TRUE(replaced->CopySampleBuffer(&check, -1, -1, 0, false, nullptr));
        std::vector<float> const expected = ReadSoundFile(mFolder.File("s4.wav"));
        for (unsigned long long f = 0; f < 300000; f += 997)
            ASSERT_EQ(*check.SamplePtrConst(1, f), expected[f * 2 + 1]) << f;
    }
}

// Mapped sounds taken back while a thread reads them, and idle passes run at
// once after, block after block: the release queue deletes each only once
// the reads that loaded it are over (checked under ThreadSanitizer and
// AddressSanitizer), whatever the number of passes between.
TEST_F(ProviderLoaderTest, ASoundTakenBackIsDeletedOnlyAfterTheReadsThatSawIt)
{
    constexpr unsigned long long kFrames = 48000;
    AKFilePath const paths[2] = {Sound("a.wav", kFrames), Sound("b.wav", kFrames)};
    {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
        Reset();
        QVProvider* const provider = mMgr.RegisterProvider(paths[0]);
        ASSERT_NE(provider, nullptr);
        mMgr.LoadAllProvidersSoundFileSync();
        ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);

        std::atomic<bool> stop{false};
        std::atomic<unsigned long long> reads{0};
        std::thread audio([&] {
            QXSampleBuffer<double> block;
            block.AllocateClean(2, 512, 44100.0);
            std::vector<double> frames(2 * 512);
            long long position = 0;
            while (!stop.load()) {
                // What the mixing path reads: mapped sounds at any time.
                if (provider->GetState() != kQVProviderStateIdle) {
                    QVProviderFrameReader const reader(*provider);
                    if (reader.IsReadable())
                        reader.ReadFrames(position, 512, frames.data());
                    provider->CopySampleBuffer(&block, -1, -1, position, true, nullptr);
                }
                position = (position + 4096) % static_cast<long long>(kFrames);
                reads.fetch_add(1);
            }
        });
        for (int round = 0; round < 40; ++round) {
            unsigned long long const seen = reads.load();
            EXPECT_EQ(mMgr.ReplaceSoundProvider(provider->GetPath(), paths[(round + 1) % 2], false), 0);
            mMgr.LoadAllProvidersSoundFileSync();
            for (int pass = 0; pass < 8; ++pass)
                AKIdlingCenter::sShared.DoGlobalIdling();
            // The reader reads the new sound before the next round.
            while (reads.load() < seen + 2)
                std::this_thread::yield();
        }
        stop.store(true);
        audio.join();
        for (int pass = 0; pass < 2; ++pass)
            AKIdlingCenter::sShared.DoGlobalIdling();
        EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 0u) << "every sound went once no read was left";
    }
}

// A synchronous load while the loader thread runs: the two never step the
// same sound at once (checked under ThreadSanitizer), and every sound ends
// loaded with its own samples.
TEST_F(ProviderLoaderTest, SyncLoadWhileTheLoaderRuns)
{
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;  // many steps per sound
    QVAudioResourcePrefs::sShared.providerSimultaneousLoad = 2;
    std::vector<AKFilePath> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(Sound("s" + std::to_string(i) + ".wav", 300000));

    for (bool mapping : {false, true}) {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        Reset();
        for (AKFilePath const& path : paths)
            mMgr.RegisterProvider(path);
        unsigned int const finished = mMgr.GetFinishedCount();
        // The loader runs but no idle pass has started a load yet.
        ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
        ASSERT_TRUE(mMgr.IsLoaderRunning());
        mMgr.LoadAllProvidersSoundFileSync();

        EXPECT_EQ(CountInState(kQVProviderStateDone), 3u) << mapping;
        EXPECT_EQ(mMgr.GetFinishedCount(), finished + 3u) << mapping;
        QXSampleBuffer<float> check;
        ASSERT_TRUE(check.AllocateClean(2, 300000, 44100.0));
        for (unsigned int i = 0; i < 3; ++i) {
            QVProvider* provider = mMgr.GetProviders()[i];
            EXPECT_EQ(provider->GetError(), kQVProviderErrorNone);
            ASSERT_TRUE(provider->CopySampleBuffer(&check, -1, -1, 0, false, nullptr));
            std::vector<float> const expected = ReadSoundFile(mFolder.File("s" + std::to_string(i) + ".wav"));
            for (unsigned long long f = 0; f < 300000; f += 997)
                ASSERT_EQ(*check.SamplePtrConst(1, f), expected[f * 2 + 1]) << mapping << " " << i << " " << f;
        }
        // The loader finds nothing left and stops.
        ASSERT_TRUE(RunUntilLoaded());
    }
}

// Many short sounds of the four kinds a provider loads: mapped floats,
// mapped integers, decoded integers and a compressed format.
class SyncLoadTest : public ProviderLoaderTest
{
protected:
    struct Kind {
        int format;
        bool mapping;
        unsigned int mode;
    };
    static constexpr Kind kKinds[] = {
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, kQVProviderModeMapped},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, true, kQVProviderModeMapped},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_24, false, kQVProviderModeDecoded},
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, kQVProviderModeDecoded},
    };

    void SetUp() override
    {
        ProviderLoaderTest::SetUp();
        mServices.waveform = true;
        QVAudioResourcePrefs::sShared.providerSimultaneousLoad = 4;
    }

    void WriteSounds(unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i) {
            SoundRecipe recipe;
            recipe.format = kKinds[i % 4].format;
            recipe.channels = 1 + (i / 4) % 2;
            recipe.frames = 4000 + (i * 397) % 24000;
            recipe.signal = Signal::Sine;
            mFiles.push_back(mFolder.File("s" + std::to_string(i) + (i % 4 == 3 ? ".flac" : ".wav")));
            ASSERT_TRUE(WriteSoundFile(mFiles.back(), recipe));
            mPaths.push_back(EnginePath(mFiles.back()));
        }
    }

    QVProvider* Register(unsigned int i)
    {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = kKinds[i % 4].mapping;
        return mMgr.RegisterProvider(mPaths[i]);
    }

    // Done, of its kind, with every frame of its file.
    void ExpectLoadedExactly(QVProvider* provider, unsigned int i)
    {
        SF_INFO info{};
        std::vector<float> const expected = ReadSoundFile(mFiles[i], &info);
        auto const frames = static_cast<unsigned long long>(info.frames);
        auto const channels = static_cast<unsigned int>(info.channels);
        ASSERT_EQ(provider->GetState(), kQVProviderStateDone) << i;
        ASSERT_EQ(provider->GetError(), kQVProviderErrorNone) << i;
        EXPECT_EQ(provider->GetMode(), kKinds[i % 4].mode) << i;
        ASSERT_EQ(provider->LoadingFrameCount(), frames) << i;
        QXSampleBuffer<float> check;
        ASSERT_TRUE(check.AllocateClean(channels, frames, 44100.0));
        ASSERT_TRUE(provider->CopySampleBuffer(&check, -1, -1, 0, false, nullptr)) << i;
        for (unsigned int c = 0; c < channels; ++c)
            for (unsigned long long f = 0; f < frames; ++f)
                ASSERT_EQ(*check.SamplePtrConst(c, f), expected[f * channels + c]) << i << " " << c << " " << f;
    }

    std::vector<AKFilePath> mPaths;
    std::vector<std::string> mFiles;
};

// Sounds registered and loaded one by one on this thread while the loader
// thread runs, as the tests of the program do: no load is stepped by two
// threads at once (checked by the sanitizers), and every sound is done at
// once with every frame of its file, those the loader had started too.
TEST_F(SyncLoadTest, LoadSoundSyncOfEachSoundWhileTheLoaderRuns)
{
    constexpr unsigned int kSounds = 240;
    // Sounds the loader starts before this thread asks for them.
    constexpr unsigned int kStartedByLoader = 8;
    WriteSounds(kSounds);
    std::vector<QVProvider*> providers;
    for (unsigned int i = 0; i < kStartedByLoader; ++i)
        providers.push_back(Register(i));
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    ASSERT_TRUE(mMgr.IsLoaderRunning());
    // Four loads at once, started by the loader or a pass.
    for (int pass = 0; pass < 20000 && CountInState(kQVProviderStateIdle) > kStartedByLoader - 4; ++pass) {
        AKIdlingCenter::sShared.DoGlobalIdling();
        AKSys::SleepMicroSec(100);
    }
    ASSERT_LE(CountInState(kQVProviderStateIdle), kStartedByLoader - 4);

    for (unsigned int i = 0; i < kSounds; ++i) {
        QVProvider* const provider = Register(i);
        ASSERT_NE(provider, nullptr);
        if (i >= kStartedByLoader)
            providers.push_back(provider);
        ASSERT_EQ(provider->LoadSoundSync(), 0) << i;
        EXPECT_EQ(provider->GetState(), kQVProviderStateDone) << i;
    }
    for (unsigned int i = 0; i < kSounds; ++i)
        ExpectLoadedExactly(providers[i], i);
    ASSERT_TRUE(RunUntilLoaded());
}

// Another thread loads the sounds one by one while this one runs the idle
// passes that start and end the loader's loads of the same sounds: each
// load runs on one thread, and every sound ends done with its frames.
TEST_F(SyncLoadTest, LoadSoundSyncOnAnotherThreadWhileIdlePassesRun)
{
    constexpr unsigned int kSounds = 120;
    WriteSounds(kSounds);
    std::vector<QVProvider*> providers;
    for (unsigned int i = 0; i < kSounds; ++i)
        providers.push_back(Register(i));
    ASSERT_EQ(mMgr.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);

    std::atomic<bool> done{false};
    std::vector<int> statuses(kSounds, 1);
    std::thread loader([&] {
        // From the last: the idle passes start the first ones.
        for (unsigned int i = kSounds; i > 0; --i)
            statuses[i - 1] = providers[i - 1]->LoadSoundSync();
        done.store(true);
    });
    while (!done.load())
        AKIdlingCenter::sShared.DoGlobalIdling();
    loader.join();
    ASSERT_TRUE(RunUntilLoaded());
    for (unsigned int i = 0; i < kSounds; ++i) {
        EXPECT_EQ(statuses[i], 0) << i;
        ExpectLoadedExactly(providers[i], i);
    }
}

}  // namespace
