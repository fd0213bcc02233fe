// A mapped sound whose file another program cuts or rewrites while it is
// open: its lost frames read as silence, the manager takes the sound back on
// an idle pass, marks it as a sound that cannot be read, tells the person
// once, and the same file pointed at again is read again. So for every
// mapped sound, however many are open: one that cannot be guarded is read
// whole into memory instead.

#include "foundation/files/AKMappingGuard.h"
#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

constexpr unsigned long long kFrames = 88200;  // 2 s of 16-bit stereo
constexpr unsigned long long kCutBytes = 4096;
constexpr unsigned long long kBlockFrames = 512;
constexpr unsigned long long kFarFrame = 44100;  // well past the cut

class ProviderChangedOnDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        AKUserNotices::sShared.Take();
        mServices.waveform = true;
    }
    // A 16-bit stereo sound, loaded mapped.
    void OpenMappedSound()
    {
        Reset();
        ASSERT_TRUE(WriteSoundFile(mFolder.File("s.wav"), SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
        mPath = EnginePath(mFolder.File("s.wav"));
        mProvider = mMgr.RegisterProvider(mPath);
        ASSERT_NE(mProvider, nullptr);
        mMgr.LoadAllProvidersSoundFileSync();
        ASSERT_EQ(mProvider->GetMode(), kQVProviderModeMapped);
        ASSERT_EQ(mProvider->GetState(), kQVProviderStateDone);
        ASSERT_TRUE(mBlock.AllocateClean(2, kBlockFrames, 44100.0));
    }
    void TearDown() override
    {
        Reset();
        AKUserNotices::sShared.Take();
    }
    static void Reset()
    {
        QVProviderMgr::sShared.RemoveAllProviders(nullptr);
        DrainReleaseQueue();
    }

    // The block read from a frame on, filled with a mark first; whether the copy succeeded.
    bool ReadAt(unsigned long long frame) { return ReadAt(mProvider, frame); }
    bool ReadAt(QVProvider* provider, unsigned long long frame)
    {
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long long f = 0; f < kBlockFrames; ++f)
                *mBlock.SamplePtr(c, f) = 9.0;
        return provider->CopySampleBuffer(&mBlock, -1, -1, static_cast<long long>(frame), true, nullptr);
    }
    bool BlockIsSilent() const { return mBlock.IsAlmostZero(kQVSampleRangeAll, 0.0); }
    bool BlockIsTheSound(unsigned long long frame) const
    {
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long long f = 0; f < kBlockFrames; ++f)
                if (*mBlock.SamplePtrConst(c, f) != SignalSample(Signal::Pattern, frame + f, c, 16))
                    return false;
        return true;
    }
    static void IdlePasses(int count)
    {
        for (int i = 0; i < count; ++i)
            AKIdlingCenter::sShared.DoGlobalIdling();
    }

    QVProviderMgr& mMgr = QVProviderMgr::sShared;
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
    AKFilePath mPath;
    QVProvider* mProvider = nullptr;
    QXSampleBuffer<double> mBlock;
};

TEST_F(ProviderChangedOnDiskTest, ACutOrRewrittenSoundPlaysSilenceIsMarkedToldOnceAndReadsAgain)
{
    struct Case {
        char const* name;
        std::function<void(std::string const&)> change;
        bool readsAgain;  // the changed file is a sound the program reads
        unsigned long long framesAfter;
    };
    Mp3Recipe mp3;
    mp3.frames = 4410;
    Mp3Bytes const mp3Bytes = MakeMp3(mp3);
    Case const cases[] = {
        {"cut after its header", [](std::string const& path) { TruncateFile(path, kCutBytes); }, true,
         (kCutBytes - 44) / 4},
        {"cut to nothing", [](std::string const& path) { TruncateFile(path, 0); }, false, 0},
        // MP3 bytes in a file named as a WAV one: the program does not read them.
        {"rewritten as an MP3 file", [&](std::string const& path) { ASSERT_TRUE(WriteMp3File(path, mp3Bytes)); }, false,
         0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenMappedSound());
        unsigned long long const memory = mMgr.GetMemory();
        ASSERT_TRUE(ReadAt(kFarFrame));
        EXPECT_TRUE(BlockIsTheSound(kFarFrame));

        c.change(mFolder.File("s.wav"));
        // The pages the file lost read as silence, on the reading thread,
        // at once; the sound is marked.
        EXPECT_TRUE(ReadAt(kFarFrame));
        EXPECT_TRUE(BlockIsSilent());
        EXPECT_TRUE(mProvider->IsMappedSoundDamaged());
        EXPECT_EQ(mProvider->GetError(), kQVProviderErrorNone);

        // An idle pass takes it back: done, a sound that cannot be read.
        unsigned int const listStamp = mMgr.GetListStamp();
        IdlePasses(1);
        EXPECT_EQ(mProvider->GetState(), kQVProviderStateDone);
        EXPECT_EQ(mProvider->GetError(), kQVProviderErrorUnusable);
        EXPECT_EQ(mProvider->GetSound(), nullptr);
        EXPECT_FALSE(mProvider->IsMappedSoundDamaged());
        EXPECT_NE(mMgr.GetListStamp(), listStamp);
        EXPECT_LT(mMgr.GetMemory(), memory);
        EXPECT_FALSE(ReadAt(0));
        EXPECT_TRUE(BlockIsSilent());
        DrainReleaseQueue();
        IdlePasses(3);
        AKStringArray const notices = AKUserNotices::sShared.Take();
        ASSERT_EQ(notices.Count(), 1u);
        EXPECT_NE(notices[0].StdString().find(std::string("\"") + mPath.c_str() + "\""), std::string::npos)
            << notices[0].c_str();

        // Pointed at again, the file is read as it is now.
        int const status = mMgr.ReplaceSoundProvider(mPath, mPath, true);
        EXPECT_EQ(status == 0, c.readsAgain) << status;
        mMgr.LoadAllProvidersSoundFileSync();
        EXPECT_EQ(mProvider->GetState(), kQVProviderStateDone);
        EXPECT_EQ(mProvider->GetError(), c.readsAgain ? kQVProviderErrorNone : kQVProviderErrorUnusable);
        if (c.framesAfter > 0) {
            EXPECT_EQ(mProvider->GetFileInfo().frameCount, c.framesAfter);
            ASSERT_TRUE(ReadAt(0));
            EXPECT_TRUE(BlockIsTheSound(0));
        }
        IdlePasses(2);
        EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
    }
}

// 600 mapped sounds open at once, the last 120 cut while they are read: each
// reads silence where its frames went, the others play on, and one notice
// names them all.
TEST_F(ProviderChangedOnDiskTest, EveryMappedSoundIsGuardedHoweverManyAreOpen)
{
    constexpr unsigned int kSounds = 600;
    constexpr unsigned int kFirstCut = 480;
    constexpr unsigned long long kSmallFrames = 8192;
    constexpr unsigned long long kReadFrame = 6000;  // past the cut
    ASSERT_TRUE(mBlock.AllocateClean(2, kBlockFrames, 44100.0));
    std::vector<QVProvider*> providers;
    std::vector<AKFilePath> paths;
    for (unsigned int i = 0; i < kSounds; ++i) {
        std::string const file = mFolder.File("s" + std::to_string(i) + ".wav");
        ASSERT_TRUE(WriteSoundFile(file, SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kSmallFrames}));
        paths.push_back(EnginePath(file));
        providers.push_back(mMgr.RegisterProvider(paths.back()));
        ASSERT_NE(providers.back(), nullptr);
    }
    mMgr.LoadAllProvidersSoundFileSync();
    for (unsigned int i = 0; i < kSounds; ++i) {
        ASSERT_EQ(providers[i]->GetState(), kQVProviderStateDone) << i;
        ASSERT_EQ(providers[i]->GetMode(), kQVProviderModeMapped) << i;
    }
    EXPECT_GE(AKMappingGuard::GuardedCount(), kSounds);

    for (unsigned int i = kFirstCut; i < kSounds; ++i) {
        ASSERT_TRUE(ReadAt(providers[i], kReadFrame));
        ASSERT_TRUE(BlockIsTheSound(kReadFrame)) << i;
        TruncateFile(mFolder.File("s" + std::to_string(i) + ".wav"), kCutBytes);
        ASSERT_TRUE(ReadAt(providers[i], kReadFrame));
        EXPECT_TRUE(BlockIsSilent()) << i;
        EXPECT_TRUE(providers[i]->IsMappedSoundDamaged()) << i;
    }
    for (unsigned int i = 0; i < kFirstCut; i += 60) {
        ASSERT_TRUE(ReadAt(providers[i], kReadFrame));
        EXPECT_TRUE(BlockIsTheSound(kReadFrame)) << i;
    }

    IdlePasses(1);
    DrainReleaseQueue();
    IdlePasses(3);
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    for (unsigned int i = 0; i < kSounds; ++i) {
        bool const cut = i >= kFirstCut;
        EXPECT_EQ(providers[i]->GetError(), cut ? kQVProviderErrorUnusable : kQVProviderErrorNone) << i;
        bool const named =
            notices[0].StdString().find(std::string("\"") + paths[i].c_str() + "\"") != std::string::npos;
        EXPECT_EQ(named, cut) << i;
    }
}

// When no mapping can be guarded any more (the table full), a sound is read
// whole into memory: cutting its file changes nothing of what plays.
TEST_F(ProviderChangedOnDiskTest, ASoundThatCannotBeGuardedIsReadIntoMemory)
{
    static char const kNowhere[1] = {0};
    std::vector<int> taken;
    for (int slot = AKMappingGuard::Guard(kNowhere, 1); slot >= 0; slot = AKMappingGuard::Guard(kNowhere, 1))
        taken.push_back(slot);
    EXPECT_EQ(AKMappingGuard::GuardedCount(), unsigned(AKMappingGuard::kSlotCount));

    ASSERT_TRUE(WriteSoundFile(mFolder.File("s.wav"), SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
    mPath = EnginePath(mFolder.File("s.wav"));
    mProvider = mMgr.RegisterProvider(mPath);
    ASSERT_NE(mProvider, nullptr);
    mMgr.LoadAllProvidersSoundFileSync();
    for (int slot : taken)
        AKMappingGuard::Release(slot);
    ASSERT_EQ(mProvider->GetState(), kQVProviderStateDone);
    EXPECT_EQ(mProvider->GetMode(), kQVProviderModeDecoded);
    ASSERT_TRUE(mBlock.AllocateClean(2, kBlockFrames, 44100.0));

    TruncateFile(mFolder.File("s.wav"), kCutBytes);
    ASSERT_TRUE(ReadAt(kFarFrame));
    EXPECT_TRUE(BlockIsTheSound(kFarFrame));
    IdlePasses(2);
    EXPECT_EQ(mProvider->GetError(), kQVProviderErrorNone);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
}

TEST_F(ProviderChangedOnDiskTest, AnUnchangedSoundPointedAtAgainIsLeftAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenMappedSound());
    QVProviderSound const* const sound = mProvider->GetSound();
    unsigned int const stamp = mMgr.GetListStamp();
    EXPECT_EQ(mMgr.ReplaceSoundProvider(mPath, mPath, true), 0);
    EXPECT_EQ(mProvider->GetSound(), sound);
    EXPECT_EQ(mProvider->GetState(), kQVProviderStateDone);
    EXPECT_EQ(mMgr.GetListStamp(), stamp);
    EXPECT_EQ(mMgr.DropDamagedSounds(), 0u);
}

}  // namespace
