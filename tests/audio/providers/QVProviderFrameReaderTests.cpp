// A provider's sound read as interleaved double frames, and added into
// planar blocks, against what the copies of the mixing path give: the same
// frames to the bit, zeros where the sound has none, and an added gain that
// rounds as applying it to a copy and adding the copy does.

#include "tests/support/AllocationProbe.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderFrameReader.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

constexpr unsigned long long kFrames = 3000;
constexpr unsigned int kCount = 300;

struct Layout {
    char const* label;
    int format;
    unsigned int channels;
    bool mapped;
};

// Frames [first, first + kCount) as CopySampleBuffer gives them, one planar
// buffer of doubles.
void CopyFrames(QVProvider const& provider, long long first, QXSampleBuffer<double>* copy)
{
    ASSERT_TRUE(copy->AllocateClean(provider.GetFileInfo().channelCount, kCount, 44100.0));
    provider.CopySampleBuffer(copy, -1, -1, first, true, nullptr);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(QVProviderFrameReader, FramesAndSumsMatchTheCopies)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    Layout const layouts[] = {
        {"float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true},
        {"float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, false},
        {"float mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, true},
        {"16-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},
        {"24-bit, 3 channels", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, true},
        {"16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, false},
        {"16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, true},
        {"big-endian 16-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true},
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    int index = 0;
    for (Layout const& layout : layouts) {
        std::string const path =
            folder.File("s" + std::to_string(index++) + (layout.format & SF_FORMAT_AIFF ? ".aiff" : ".wav"));
        SoundRecipe recipe;
        recipe.format = layout.format;
        recipe.channels = layout.channels;
        recipe.frames = kFrames;
        recipe.signal = Signal::Sine;
        ASSERT_TRUE(WriteSoundFile(path, recipe));
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = layout.mapped;
        QVProvider provider(EnginePath(path));
        ASSERT_EQ(provider.LoadSoundSync(), 0);
        ASSERT_EQ(provider.GetMode(), layout.mapped ? kQVProviderModeMapped : kQVProviderModeDecoded);
        QVProviderFrameReader const reader(provider);
        ASSERT_TRUE(reader.IsReadable());
        ASSERT_EQ(reader.FrameChannelCount(), layout.channels);
        unsigned int const channels = layout.channels;

        // Before the sound, at its start, inside, across its end, beyond it.
        for (long long first : {-kCount - 10ll, -40ll, 0ll, 1001ll, static_cast<long long>(kFrames) - 77}) {
            QXSampleBuffer<double> copy;
            CopyFrames(provider, first, &copy);
            std::vector<double> frames(kCount * channels, 7.0);
            reader.ReadFrames(first, kCount, frames.data());
            for (unsigned int f = 0; f < kCount; ++f)
                for (unsigned int c = 0; c < channels; ++c)
                    ASSERT_TRUE(SameBits(frames[f * channels + c], *copy.SamplePtrConst(c, f)))
                        << layout.label << (layout.mapped ? " mapped" : " decoded") << ", from " << first << ", frame "
                        << f << ", channel " << c;

            // Written over whatever the block held, where the layout allows.
            {
                QXSampleBuffer<double> written;
                ASSERT_TRUE(written.AllocateClean(channels, kCount, 44100.0));
                std::vector<double*> destinations;
                for (unsigned int c = 0; c < channels; ++c) {
                    for (unsigned int f = 0; f < kCount; ++f)
                        *written.SamplePtr(c, f) = 3.0;
                    destinations.push_back(written.SamplePtr(c, 0));
                }
                bool const writable = !layout.mapped || (layout.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ||
                                      ((layout.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 &&
                                       (layout.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV);
                EXPECT_EQ(reader.WriteFrames(first, kCount, destinations.data()), writable) << layout.label;
                for (unsigned int c = 0; c < channels && writable; ++c)
                    for (unsigned int f = 0; f < kCount; ++f)
                        ASSERT_TRUE(SameBits(*written.SamplePtrConst(c, f), *copy.SamplePtrConst(c, f)))
                            << "written, " << layout.label << (layout.mapped ? " mapped" : " decoded") << ", from "
                            << first << ", frame " << f << ", channel " << c;
            }

            // Added at unit gain, at a gain, and at a gain within 1e-6 of 1,
            // into blocks holding noise and negative zeros.
            for (double gain : {1.0, 0.3, 1.0000004}) {
                QXSampleBuffer<double> expected;
                QXSampleBuffer<double> added;
                ASSERT_TRUE(expected.AllocateClean(channels, kCount, 44100.0));
                ASSERT_TRUE(added.AllocateClean(channels, kCount, 44100.0));
                for (unsigned int c = 0; c < channels; ++c)
                    for (unsigned int f = 0; f < kCount; ++f)
                        *expected.SamplePtr(c, f) = *added.SamplePtr(c, f) = f % 5 == 0 ? -0.0 : noise(random);
                QXSampleBuffer<double> scaled;
                CopyFrames(provider, first, &scaled);
                ASSERT_TRUE(scaled.ApplyGain(gain, kQVSampleRangeAll));
                ASSERT_TRUE(expected.CopyAdd(scaled, kQVSampleRangeAll));
                std::vector<double*> destinations;
                for (unsigned int c = 0; c < channels; ++c)
                    destinations.push_back(added.SamplePtr(c, 0));
                reader.AddFrames(first, kCount, destinations.data(), gain);
                for (unsigned int c = 0; c < channels; ++c)
                    for (unsigned int f = 0; f < kCount; ++f)
                        ASSERT_TRUE(SameBits(*added.SamplePtrConst(c, f), *expected.SamplePtrConst(c, f)))
                            << layout.label << (layout.mapped ? " mapped" : " decoded") << ", from " << first
                            << ", gain " << gain << ", frame " << f << ", channel " << c;
            }
        }

        // Reading in the audio block allocates nothing.
        std::vector<double> frames(kCount * channels);
        std::vector<double> left(kCount), right(kCount), third(kCount);
        double* const destinations[3] = {left.data(), right.data(), third.data()};
        AllocationProbe::Start();
        reader.ReadFrames(-10, kCount, frames.data());
        reader.AddFrames(-10, kCount, destinations, 0.5);
        AllocationProbe::Stop();
        EXPECT_EQ(AllocationProbe::Count(), 0u) << layout.label;
    }
    DrainReleaseQueue();
}

TEST(QVProviderFrameReader, AnIdleProviderIsNotReadable)
{
    ProviderTestServices services;
    TempFolder folder;
    SoundRecipe recipe;
    ASSERT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
    QVProvider provider(EnginePath(folder.File("a.wav")));
    QVProviderFrameReader const reader(provider);
    EXPECT_FALSE(reader.IsReadable());
    EXPECT_EQ(reader.FrameChannelCount(), 0u);
    // Reading gives silence, adding changes nothing.
    double frames[4] = {1.0, 1.0, 1.0, 1.0};
    reader.ReadFrames(0, 4, frames);
    EXPECT_EQ(frames[3], 0.0);
    double block[2] = {0.5, 0.5};
    double* const destinations[1] = {block};
    reader.AddFrames(0, 2, destinations, 1.0);
    EXPECT_EQ(block[1], 0.5);
}
