// A track's waveform drawn on this thread while the loader thread fills the
// sound's samples and envelope: every point drawn is either not there yet
// (flat) or already its final value, the waveform grows, and once loaded
// every entry of the envelope is the one computed from the whole sound in
// one go.

#include "audio/display/QVDisplayZone.h"
#include "audio/display/QVEnvelopeLowHelpers.h"
#include "audio/envelope/QVSampleEnvelope.h"
#include "audio/providers/QVProvider.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace SoundFixtures;

namespace {

using Points = QVEnvelopeLowHelpers::Points<double>;

constexpr int kRate = 44100;
// Three channels make loading blocks that end inside an entry.
constexpr unsigned int kChannels = 3;
constexpr unsigned long long kFrames = 30ull * kRate;

// One zone playing the whole sound over the track's first seconds.
class WholeSoundZone final : public QVDisplayZoneList
{
public:
    explicit WholeSoundZone(QVProvider const* provider) : mProvider(provider) {}
    unsigned int GetDisplayZoneCount() const override { return 1; }
    bool SearchDisplayZone(double, unsigned int* index, bool) const override
    {
        *index = 0;
        return true;
    }
    QVDisplayZone GetDisplayZone(unsigned int, AKTimeIntv span) const override
    {
        double const length = static_cast<double>(kFrames) / kRate;
        QVDisplayZone zone;
        zone.provider = mProvider;
        zone.reversed = false;
        zone.local = {std::max(span.beg, 0.0), std::min(span.end, length)};
        zone.source = zone.local;
        return zone;
    }

private:
    QVProvider const* mProvider;
};

// A sine per channel whose loudness grows through the sound, so that an
// entry summarising part of a stretch differs from the whole stretch's.
bool WriteGrowingSound(std::string const& path, int format)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> frames(kFrames * kChannels);
    for (unsigned long long f = 0; f < kFrames; ++f)
        for (unsigned int c = 0; c < kChannels; ++c) {
            double const loudness = static_cast<double>(f + 1) / kFrames * (c + 1) / kChannels;
            frames[f * kChannels + c] = static_cast<float>(
                0.9 * loudness * std::sin(2.0 * M_PI * static_cast<double>(f) * (110.0 + 55.0 * c) / kRate));
        }
    bool const written =
        sf_writef_float(file, frames.data(), static_cast<sf_count_t>(kFrames)) == static_cast<sf_count_t>(kFrames);
    return sf_close(file) == 0 && written;
}

// How the track panel draws each channel: the whole sound at about 660
// samples a unit, as envelope triplets, and at about 100, as waveform
// min/max pairs read from a finer level of the envelope; and from the end
// of the first loading block on, at about 3, one waveform point a sample
// read from the samples.
struct View {
    AKTimeIntv span;
    double width;
    unsigned int waveformStride;  // values a waveform point takes: (x, min), (x, max) pairs or (x, y)
};
constexpr double kLength = static_cast<double>(kFrames) / kRate;
View const kViews[] = {{{0.0, kLength}, 1000.0, 4}, {{0.0, kLength}, 6615.0, 4}, {{1.5, 12.0}, 64000.0, 2}};

// Lists drawn, waveform then envelope for each view and channel.
struct Drawn {
    std::vector<Points> lists;
    std::vector<unsigned int> strides;
};

Drawn Draw(QVDisplayZoneList const& zones)
{
    Drawn drawn;
    for (View const& view : kViews)
        for (unsigned int channel = 0; channel < kChannels; ++channel) {
            Points waveform;
            Points envelope;
            EXPECT_TRUE(QVEnvelopeLowHelpers::ComputeOneChannelEnvelope(&waveform, &envelope, zones, channel, 0,
                                                                        view.span, view.width));
            drawn.lists.push_back(std::move(waveform));
            drawn.strides.push_back(view.waveformStride);
            drawn.lists.push_back(std::move(envelope));
            drawn.strides.push_back(3);
        }
    return drawn;
}

// Checks a drawing of the sound while it loads against the drawing of the
// loaded sound: the same places, and each point's values either all there
// (equal to the loaded ones) or none (flat). The points there.
size_t CheckPartOfTheLoaded(Drawn const& drawn, Drawn const& loaded, size_t* total)
{
    size_t there = 0;
    *total = 0;
    EXPECT_EQ(drawn.lists.size(), loaded.lists.size());
    for (size_t list = 0; list < drawn.lists.size() && list < loaded.lists.size(); ++list) {
        Points const& a = drawn.lists[list];
        Points const& b = loaded.lists[list];
        unsigned int const stride = drawn.strides[list];
        EXPECT_EQ(a.Count(), b.Count()) << "list " << list;
        if (a.Count() != b.Count() || a.Count() % stride != 0)
            continue;
        for (unsigned int p = 0; p < a.Count(); p += stride) {
            bool flat = true;
            bool same = true;
            for (unsigned int k = 0; k < stride; ++k) {
                // Places: x of each (x, y) pair, the first of a triplet.
                bool const place = stride == 3 ? k == 0 : k % 2 == 0;
                if (place) {
                    EXPECT_EQ(a[p + k], b[p + k]) << "list " << list << ", point " << p / stride;
                    continue;
                }
                flat = flat && a[p + k] == 0.0;
                same = same && a[p + k] == b[p + k];
            }
            EXPECT_TRUE(flat || same) << "list " << list << ", point " << p / stride << " is neither there nor flat";
            ++*total;
            if (same)
                ++there;
        }
    }
    return there;
}

struct LoadCase {
    char const* label;
    int format;
    bool mapping;  // integrated from the mapped file's bytes, else from the decoded samples or floats
};

void PrintTo(LoadCase const& c, std::ostream* out) { *out << c.label; }

class EnvelopeDrawnWhileLoadingTest : public ::testing::TestWithParam<LoadCase>
{
protected:
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
};

TEST_P(EnvelopeDrawnWhileLoadingTest, DrawsOnlyFinishedEntriesAndEndsWithTheWholeEnvelope)
{
    LoadCase const& c = GetParam();
    std::string const path = mFolder.File(std::string(c.label) + ".wav");
    ASSERT_TRUE(WriteGrowingSound(path, c.format));

    // The envelope of the whole sound in one go.
    std::vector<float> const samples = ReadSoundFile(path);
    ASSERT_EQ(samples.size(), kFrames * kChannels);
    QXSampleBuffer<float> planar;
    ASSERT_TRUE(planar.AllocateClean(kChannels, kFrames, kRate));
    for (unsigned long long f = 0; f < kFrames; ++f)
        for (unsigned int channel = 0; channel < kChannels; ++channel)
            *planar.SamplePtr(channel, f) = samples[f * kChannels + channel];
    QVSampleEnvelope expected;
    ASSERT_TRUE(expected.AllocateAndIntegrateSamples(planar));

    mServices.waveform = true;
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = c.mapping;
    QVAudioResourcePrefs::sShared.envelopeAlwaysAsWaveform = false;
    QVAudioResourcePrefs::sShared.envelopeMoreResolutionCoeff = 2.0;
    QVEnvelopeLowHelpers::ReloadPrefs();

    // What the drawing shows of the loaded sound.
    QVProvider loadedProvider(EnginePath(path));
    ASSERT_EQ(loadedProvider.LoadSoundSync(), 0);
    Drawn const loaded = Draw(WholeSoundZone(&loadedProvider));

    QVProvider provider(EnginePath(path));
    ASSERT_EQ(provider.LowLoadStart(), 0);
    ASSERT_EQ(provider.GetSound() != nullptr && provider.GetSound()->mode == kQVProviderModeMapped, c.mapping);
    WholeSoundZone const zones(&provider);

    // The loader takes one block, waits for one drawing of it, then goes on.
    std::atomic<bool> firstBlock{false};
    std::atomic<bool> drawnFirst{false};
    std::atomic<bool> finished{false};
    int loaderStatus = 0;
    std::thread loader([&] {
        int status = provider.LowLoadNext();
        firstBlock.store(true);
        while (!drawnFirst.load())
            std::this_thread::yield();
        while (status == 0 && provider.GetState() == kQVProviderStateLoading)
            status = provider.LowLoadNext();
        loaderStatus = status;
        finished.store(true);
    });

    while (!firstBlock.load())
        std::this_thread::yield();
    size_t total = 0;
    size_t there = CheckPartOfTheLoaded(Draw(zones), loaded, &total);
    drawnFirst.store(true);
    EXPECT_GT(there, 0u) << "the first block shows";
    EXPECT_LT(there, total) << "the rest is still to come";

    // Drawn again and again while the rest loads: it only grows.
    while (!finished.load() && !HasFailure()) {
        size_t const now = CheckPartOfTheLoaded(Draw(zones), loaded, &total);
        EXPECT_GE(now, there);
        there = now;
    }
    loader.join();
    ASSERT_EQ(loaderStatus, 0);
    provider.LowLoadEnd();
    ASSERT_EQ(provider.GetState(), kQVProviderStateDone);
    EXPECT_EQ(CheckPartOfTheLoaded(Draw(zones), loaded, &total), total);

    QVSampleEnvelope const* const envelope = provider.GetEnvelope();
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->GroupCount(), expected.GroupCount());
    for (unsigned int channel = 0; channel < kChannels; ++channel)
        for (unsigned int g = 0; g < expected.GroupCount(); ++g) {
            EXPECT_EQ(envelope->ReadyMinimaxCountInGroup(g), expected.MinimaxCountInGroup(g)) << "group " << g;
            for (unsigned int e = 0; e < expected.MinimaxCountInGroup(g); ++e)
                ASSERT_EQ(*envelope->MinimaxPtrConst(channel, g, e), *expected.MinimaxPtrConst(channel, g, e))
                    << "channel " << channel << ", group " << g << ", entry " << e;
        }
    DrainReleaseQueue();
}

INSTANTIATE_TEST_SUITE_P(Loads, EnvelopeDrawnWhileLoadingTest,
                         ::testing::Values(LoadCase{"mapped16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
                                           LoadCase{"decoded16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
                                           LoadCase{"decodedFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false}),
                         [](::testing::TestParamInfo<LoadCase> const& info) { return std::string(info.param.label); });

}  // namespace
