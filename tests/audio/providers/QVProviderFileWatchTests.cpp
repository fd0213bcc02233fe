// Which samples a sound holds (its generation): every sound made has one no
// other sound had, even at a freed sound's address, and a mapped sound gets
// a new one when its file is written in place while it is published, the
// length kept (its samples change under the readers): taken on the main
// thread before a block, or by the watch's own thread alone where blocks
// are read off the main thread. A decoded sound, or a sound taken back, is
// not watched.

#include "audio/providers/QVProviderFileWatch.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace SoundFixtures;

namespace {

constexpr unsigned long long kFrames = 4410;

class ProviderFileWatchTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Reset();
        QVProviderFileWatch::Shared().Stop();
    }
    static void Reset()
    {
        QVProviderMgr::sShared.RemoveAllProviders(nullptr);
        DrainReleaseQueue();
    }
    QVProvider* Load(std::string const& name, int format)
    {
        std::string const path = mFolder.File(name);
        EXPECT_TRUE(WriteSoundFile(path, SoundRecipe{SF_FORMAT_WAV | format, 2, kFrames}));
        QVProvider* const provider = QVProviderMgr::sShared.RegisterProvider(EnginePath(path));
        EXPECT_NE(provider, nullptr);
        if (provider != nullptr) {
            EXPECT_EQ(provider->LoadSoundSync(), 0);
        }
        return provider;
    }
    // The file's samples written over, in place, with other values.
    bool Rewrite(std::string const& name) const
    {
        SF_INFO info = {};
        SNDFILE* const file = sf_open(mFolder.File(name).c_str(), SFM_RDWR, &info);
        if (file == nullptr)
            return false;
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels), -0.5f);
        bool const done = sf_writef_float(file, samples.data(), info.frames) == info.frames;
        return sf_close(file) == 0 && done;
    }
    static unsigned long long Generation(QVProvider const* provider)
    {
        QVProviderSound const* const sound = provider != nullptr ? provider->GetSound() : nullptr;
        return sound != nullptr ? sound->generation.load() : 0;
    }

    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
};

}  // namespace

TEST_F(ProviderFileWatchTest, ASoundWrittenInPlaceGetsANewGenerationByEitherTaker)
{
    struct Case {
        char const* label;
        int format;
        bool threaded;  // blocks read off the main thread: the watch's thread takes the reports
    };
    Case const cases[] = {
        {"16-bit, on the main thread", SF_FORMAT_PCM_16, false},
        {"floats, on the main thread", SF_FORMAT_FLOAT, false},
        {"16-bit, by the watch's thread", SF_FORMAT_PCM_16, true},
        {"floats, by the watch's thread", SF_FORMAT_FLOAT, true},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        Reset();
        mServices.readOffMainThread = c.threaded;
        std::string const name = "s" + std::to_string(index++) + ".wav";
        QVProvider* const written = Load(name, c.format);
        QVProvider* const other = Load("other" + name, c.format);
        ASSERT_EQ(written->GetMode(), kQVProviderModeMapped);
        unsigned long long const before = Generation(written);
        unsigned long long const otherBefore = Generation(other);
        ASSERT_NE(before, 0u);
        ASSERT_NE(otherBefore, 0u);
        EXPECT_NE(before, otherBefore);
        EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 2u);

        ASSERT_TRUE(Rewrite(name));
        if (c.threaded) {
            // Nothing on this thread looks at the files: wait for the watch's
            // thread (bounded, so that a watch that never comes fails).
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Generation(written) == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            EXPECT_EQ(Generation(written), before);
            EXPECT_GE(QVProviderFileWatch::Shared().TakeReports(), 1u);
        }
        unsigned long long const after = Generation(written);
        EXPECT_NE(after, before);
        EXPECT_NE(after, 0u);
        EXPECT_NE(after, otherBefore);
        // The other file was not written: its sound keeps its samples' generation.
        EXPECT_EQ(Generation(other), otherBefore);
        QVProviderFileWatch::Shared().Stop();
    }
}

TEST_F(ProviderFileWatchTest, EverySoundMadeHasAGenerationNoneHadAndOnlyPublishedMappedOnesAreWatched)
{
    // Sounds freed at once (no block reads off the main thread): the next
    // sound made may take the memory of the last one freed.
    mServices.readOffMainThread = false;
    QVProvider* const provider = Load("a.wav", SF_FORMAT_PCM_16);
    ASSERT_TRUE(WriteSoundFile(mFolder.File("b.wav"), SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
    std::set<unsigned long long> seen{Generation(provider)};
    for (int round = 0; round < 8; ++round) {
        // Pointed at the other file and read again (Replace Sound, Retrieve Lost Sounds).
        std::string const next = round % 2 == 0 ? "b.wav" : "a.wav";
        ASSERT_EQ(provider->Reinit(EnginePath(mFolder.File(next))), 0);
        EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 0u);
        ASSERT_EQ(provider->LoadSoundSync(), 0);
        EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 1u);
        unsigned long long const generation = Generation(provider);
        EXPECT_NE(generation, 0u);
        EXPECT_TRUE(seen.insert(generation).second) << "round " << round;
    }
    // A sound taken back is no longer watched: its file's writes renew nothing.
    QVProviderMgr::sShared.RemoveProvider(provider);
    EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 0u);
    ASSERT_TRUE(Rewrite("a.wav"));
    ASSERT_TRUE(Rewrite("b.wav"));
    EXPECT_EQ(QVProviderFileWatch::Shared().TakeReports(), 0u);

    // A decoded sound holds its own copy of the samples: not watched.
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    QVProvider* const decoded = Load("c.wav", SF_FORMAT_PCM_16);
    ASSERT_EQ(decoded->GetMode(), kQVProviderModeDecoded);
    EXPECT_NE(Generation(decoded), 0u);
    EXPECT_EQ(QVProviderFileWatch::Shared().WatchedCount(), 0u);
}

TEST_F(ProviderFileWatchTest, WithoutADescriptorTheFileIsWatchedByTheSystemFormOfItsPath)
{
    // Engine text spells "é" in its own byte and escapes "♫": the file the
    // system watches is the one the text names.
    for (std::string const name : {"plain.wav", "\xC3\xA9t\xC3\xA9.wav", "\xE2\x99\xAB.wav"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteSoundFile(mFolder.File(name), SoundRecipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames}));
        QVProviderSound sound(kQVProviderModeMapped, 2, kFrames, 48000.0);
        ASSERT_TRUE(QVProviderFileWatch::Shared().Watch(&sound, -1, EnginePath(mFolder.File(name)), false));
        unsigned long long const before = sound.generation.load();
        ASSERT_TRUE(Rewrite(name));
        EXPECT_GE(QVProviderFileWatch::Shared().TakeReports(), 1u);
        EXPECT_NE(sound.generation.load(), before);
        QVProviderFileWatch::Shared().Unwatch(&sound);
    }
    // A file that is not there cannot be watched: nothing kept of the sound
    // is reused.
    QVProviderSound lost(kQVProviderModeMapped, 2, kFrames, 48000.0);
    EXPECT_FALSE(QVProviderFileWatch::Shared().Watch(&lost, -1, EnginePath(mFolder.File("gone.wav")), false));
    EXPECT_EQ(lost.generation.load(), 0u);
}
