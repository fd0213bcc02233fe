// Blocks read from a track over a mapped 16-bit sound whose file another
// program cuts or rewrites meanwhile, loaded or still loading: the reading
// goes on without a fault or an allocation, the frames the file lost are
// silence, and the sound is marked as changed.

#include "tests/support/AllocationProbe.h"
#include "engine/audio/QVAudioMemory.h"
#include "audio/signal/QVSig.h"
#include "engine/audio/QVTrackReader.h"
#include "tests/engine/audio/TrackReaderFixtures.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace TrackReaderFixtures;

namespace {

constexpr double kRate = 44100.0;
constexpr unsigned long long kFrames = 20 * 44100;  // 16-bit stereo
constexpr unsigned long long kCutBytes = 4096;
constexpr unsigned long long kFramesKept = (kCutBytes - 44) / 4;

class TrackReaderChangedFileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QVSig::InitTables(), 0); }

    void SetUp() override
    {
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(2, 512, kRate));
        ASSERT_TRUE(mMemory.PrepareAudioResources(info));
        mBlock = mMemory.RetainWorkingBuffer(2);
        ASSERT_NE(mBlock, nullptr);
    }
    void TearDown() override
    {
        mProvider.reset();
        for (int i = 0; i <= QVProviderReleaseQueue::kReleasePassCount; ++i)
            AKIdlingCenter::sShared.DoGlobalIdling();
        if (mBlock != nullptr)
            mMemory.ReleaseWorkingBuffer(*mBlock);
    }

    // The mapped sound, its load started; loaded whole unless told not to.
    void OpenSound(bool load)
    {
        mPath = mFolder.File("take.wav");
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = kFrames;
        recipe.signal = SoundFixtures::Signal::Sine;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mPath, recipe));
        mProvider = std::make_unique<QVProvider>(SoundFixtures::EnginePath(mPath));
        ASSERT_EQ(mProvider->GetMode(), kQVProviderModeMapped);
        ASSERT_EQ(load ? mProvider->LoadSoundSync() : mProvider->LowLoadStart(), 0);
        mZones = MakeZones({{mProvider.get(), 0.0, kFrames / kRate, 1.0}}, 0.005);
        mSource.zones = &mZones;
        mSource.gain = 1.0;
    }

    // The block at a frame of the track, filled with a mark first.
    bool Pull(unsigned long long frame)
    {
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long long f = 0; f < mBlock->FrameCount(); ++f)
                *mBlock->SamplePtr(c, f) = 7.0;
        double const time = static_cast<double>(frame) / kRate;
        unsigned int hint = 0;
        return mReader.GrabAudioBlockOfTrackZones(mBlock, mSource, {time, time + mBlock->BufferDuration()}, 1.0, 0.0,
                                                  &hint, true, nullptr);
    }
    bool Silent() const { return mBlock->IsAlmostZero(kQVSampleRangeAll, 0.0); }

    SoundFixtures::TempFolder mFolder;
    std::string mPath;
    std::unique_ptr<QVProvider> mProvider;
    QVTrackZoneArray mZones;
    QVTrackReadSource mSource;
    QVAudioMemory mMemory{nullptr};
    QVTrackReader mReader{mMemory};
    QXSampleBuffer<double>* mBlock = nullptr;
};

TEST_F(TrackReaderChangedFileTest, BlocksOfACutOrRewrittenMappedSoundAreSilentWhereItsFramesWent)
{
    Mp3Recipe mp3;
    mp3.frames = 4410;
    Mp3Bytes const mp3Bytes = MakeMp3(mp3);
    struct Case {
        char const* name;
        bool loaded;  // loaded whole before the change, or only started
        std::function<void(std::string const&)> change;
    };
    Case const cases[] = {
        {"cut", true, [](std::string const& path) { SoundFixtures::TruncateFile(path, kCutBytes); }},
        {"rewritten with MP3 bytes", true, [&](std::string const& path) { ASSERT_TRUE(WriteMp3File(path, mp3Bytes)); }},
        {"cut while loading", false, [](std::string const& path) { SoundFixtures::TruncateFile(path, kCutBytes); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenSound(c.loaded));
        ASSERT_TRUE(Pull(10 * 44100));
        EXPECT_FALSE(Silent());

        c.change(mPath);
        // A block every quarter of a second, as a player reads them, with
        // nothing allocated by the reading thread (the file watch's thread,
        // told of the change, may allocate meanwhile).
        AllocationProbe::Start();
        unsigned long const before = AllocationProbe::ThisThreadCount();
        bool read = true;
        bool silentPastTheCut = true;
        for (unsigned long long frame = 0; frame + 512 < kFrames; frame += 44100 / 4) {
            read &= Pull(frame);
            if (frame > kFramesKept + 2048)
                silentPastTheCut &= Silent();
        }
        unsigned long const allocated = AllocationProbe::ThisThreadCount() - before;
        AllocationProbe::Stop();
        EXPECT_EQ(allocated, 0u);
        EXPECT_TRUE(read);
        EXPECT_TRUE(silentPastTheCut);
        EXPECT_TRUE(mProvider->IsMappedSoundDamaged());

        // A load still going on ends, the sound unreadable or marked.
        while (mProvider->GetState() == kQVProviderStateLoading)
            mProvider->LowLoadNext();
        mProvider->LowLoadEnd();
        EXPECT_EQ(mProvider->GetState(), kQVProviderStateDone);
        EXPECT_TRUE(mProvider->GetError() != kQVProviderErrorNone || mProvider->IsMappedSoundDamaged());
        Pull(15 * 44100);
        EXPECT_TRUE(Silent());
        TearDown();
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

}  // namespace
