// Sound files of floats holding NaN or infinite samples: every way a
// provider reads them (decoded as raw floats or through the decoder, mapped
// with or without a waveform, either byte order, through the loader thread)
// gives silence where they were and the file's own samples elsewhere, and
// flags the sound once. (The loader thread's part: QVProviderLoaderTests.)

#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderFiniteSamples.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

// The two sizes give 10000 interleaved samples, with frame f, channel c at index f * 2 + c. The
// positions set in Samples() need at least 3100 frames and exactly two channels to land where they
// do.
constexpr unsigned int kChannels = 2;
constexpr unsigned long long kFrames = 5000;
// 0.25 is exact in both float and double, so the tests can compare with equality after a sample
// was widened to double and back.
constexpr float kGood = 0.25f;

// Interleaved samples of kGood with non-finite ones scattered: a NaN at the
// first sample, infinities of both signs, a run of NaNs and the last sample.
std::vector<float> Samples()
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    std::vector<float> samples(kFrames * kChannels, kGood);
    samples[0] = nan;
    // Index 1403, the second channel of frame 701. The next one, index 4444, is in the first
    // channel, so both channels have an infinity.
    samples[701 * kChannels + 1] = inf;
    samples[2222 * kChannels] = -inf;
    // Only the second channel of these 100 frames is bad. The first keeps kGood, which shows that
    // a bad sample does not silence its whole frame. With the four single ones this makes 104
    // non-finite samples.
    for (unsigned long long f = 3000; f < 3100; ++f)
        samples[f * kChannels + 1] = -nan;
    samples.back() = inf;
    return samples;
}

// What the provider should answer: 0 where a sample was not finite.
std::vector<float> Expected(std::vector<float> samples)
{
    // Works on its own copy, so the caller can still use the samples it passed in. Finite samples
    // come back unchanged.
    for (float& sample : samples)
        if (!std::isfinite(sample))
            sample = 0.0f;
    return samples;
}

// The vector must hold at least kFrames * kChannels samples, because the length written comes from
// the constants and not from the vector. For a double format libsndfile widens each float, and NaN
// and the infinities survive that.
bool WriteFloats(std::string const& path, int format, std::vector<float> const& samples)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = kChannels;
    info.format = format;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // sf_writef_float counts in frames, not in samples, so a full write returns 5000 and not
    // 10000.
    sf_count_t const written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(kFrames));
    // Closing completes the file on disk, which has to happen before a provider opens it by its
    // path.
    sf_close(file);
    return written == static_cast<sf_count_t>(kFrames);
}

// Puts the samples back in interleaved order, so the result can be compared index by index with
// what WriteFloats was given. The checks are EXPECT ones because gtest's ASSERT macros return
// without a value and cannot be used in a function that returns one.
std::vector<float> CopyAll(QVProvider const& provider)
{
    QXSampleBuffer<float> buffer;
    EXPECT_TRUE(buffer.AllocateClean(kChannels, kFrames, 44100.0));
    // Starts at 0 so that a copy which reports no count fails the check below.
    unsigned long long copied = 0;
    EXPECT_TRUE(provider.CopySampleBuffer(&buffer, -1, -1, 0, true, &copied));
    EXPECT_EQ(copied, kFrames);
    std::vector<float> frames(kChannels * kFrames);
    for (unsigned long long f = 0; f < kFrames; ++f)
        for (unsigned int c = 0; c < kChannels; ++c)
            frames[f * kChannels + c] = *buffer.SamplePtrConst(c, f);
    return frames;
}

int WarningCount(LogCapture const& log)
{
    int count = 0;
    // The comparison adds 0 or 1 for each line, so a line naming the warning's number twice still
    // counts once.
    for (std::string const& line : log.Lines())
        count += line.find(std::to_string(kQVWarningProviderNonFiniteSamples)) != std::string::npos;
    return count;
}

struct NonFiniteCase {
    // Becomes the end of the test's name, so it must be unique among the cases and use only
    // letters, digits and underscores.
    char const* label;
    char const* extension;
    int format;
    bool mapping;   // the preference
    bool waveform;  // the library option
};

// gtest finds this by argument lookup and prints the label where it would otherwise dump the
// struct's bytes.
void PrintTo(NonFiniteCase const& c, std::ostream* os) { *os << c.label; }

class ProviderNonFiniteTest : public ::testing::TestWithParam<NonFiniteCase>
{
protected:
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
    TempFolder mFolder;
};

TEST_P(ProviderNonFiniteTest, NonFiniteSamplesReadAsSilenceAndFlagTheSound)
{
    NonFiniteCase const& c = GetParam();
    std::string const path = mFolder.File(std::string("bad") + c.extension);
    std::vector<float> const samples = Samples();
    ASSERT_TRUE(WriteFloats(path, c.format, samples));
    // The option and the preferences are set before the provider is constructed, since its mode is
    // already checked before loading.
    mServices.waveform = c.waveform;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = c.mapping;
    // Small blocks: the load takes several steps.
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
    // Capturing starts before the provider exists, so a warning raised during construction would
    // be counted too.
    LogCapture log;
    QVProvider provider(EnginePath(path));
    EXPECT_FALSE(provider.HasNonFiniteSamples());
    // Before the load the mode follows the preference alone. For the mapped cases it has to change
    // by the end of the load, as checked further down.
    EXPECT_EQ(provider.GetMode(), c.mapping ? kQVProviderModeMapped : kQVProviderModeDecoded);
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    // Bad samples do not make the load fail: it ends as done and without an error, and only the
    // flag and the warning tell of them.
    EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
    EXPECT_EQ(provider.GetError(), kQVProviderErrorNone);
    // A mapping would hand its samples to the mix as they are.
    EXPECT_EQ(provider.GetMode(), kQVProviderModeDecoded);
    EXPECT_TRUE(provider.IsSoundDataCompletelyAvailable());
    EXPECT_TRUE(provider.HasNonFiniteSamples());
    // One warning for the sound, although 104 of its samples are bad.
    EXPECT_EQ(WarningCount(log), 1);

    std::vector<float> const expected = Expected(samples);
    std::vector<float> const copied = CopyAll(provider);
    ASSERT_EQ(copied.size(), expected.size());
    // A NaN left in the copy would fail here as well, since NaN equals nothing, itself included.
    for (size_t i = 0; i < copied.size(); ++i)
        ASSERT_EQ(copied[i], expected[i]) << "sample " << i;
    // Filled with 9.0, a value the sound does not hold, so a sample the copy skipped shows up as a
    // mismatch.
    std::vector<double> raw(expected.size(), 9.0);
    unsigned long long count = kFrames;
    EXPECT_TRUE(provider.CopyRawInterleavedSampleBuffer(raw.data(), &count, 0));
    for (size_t i = 0; i < raw.size(); ++i)
        ASSERT_EQ(raw[i], static_cast<double>(expected[i])) << "sample " << i;
    DrainReleaseQueue();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProviderNonFiniteTest,
    ::testing::Values(
        NonFiniteCase{"float_mapped_waveform", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, true},
        NonFiniteCase{"float_mapped", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, false},
        NonFiniteCase{"float_decoded", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false, true},
        NonFiniteCase{"double_mapped", ".wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, true, true},
        NonFiniteCase{"double_decoded", ".wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, false, false},
        NonFiniteCase{"bigendian_float_mapped", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT | SF_ENDIAN_BIG, true, false},
        NonFiniteCase{"bigendian_float_decoded", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT | SF_ENDIAN_BIG, false, true}),
    [](::testing::TestParamInfo<NonFiniteCase> const& info) { return std::string(info.param.label); });

// Finite floats keep their mapping and raise nothing.
TEST(ProviderNonFiniteCheck, FiniteFloatsStayMapped)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    std::string const path = folder.File("good.wav");
    // The same sound with its 104 bad samples already set to 0, so the two tests differ in the
    // file's values and not in its length or layout.
    std::vector<float> const samples = Expected(Samples());
    ASSERT_TRUE(WriteFloats(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, samples));
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
    for (bool const waveform : {true, false}) {
        SCOPED_TRACE(waveform ? "with a waveform" : "without a waveform");
        services.waveform = waveform;
        LogCapture log;
        QVProvider provider(EnginePath(path));
        // Loads step by step instead of with LoadSoundSync, so the state between the start and the
        // end can be looked at.
        ASSERT_EQ(provider.LowLoadStart(), 0);
        // Unchecked floats are not the mix's to read yet.
        EXPECT_EQ(provider.GetSound(), nullptr);
        EXPECT_FALSE(provider.IsSoundDataCompletelyAvailable());
        // The assertion also ends the loop when a step fails, so an error cannot leave it
        // spinning.
        while (provider.GetState() == kQVProviderStateLoading)
            ASSERT_EQ(provider.LowLoadNext(), 0);
        provider.LowLoadEnd();
        EXPECT_EQ(provider.GetMode(), kQVProviderModeMapped);
        EXPECT_TRUE(provider.IsSoundDataCompletelyAvailable());
        EXPECT_FALSE(provider.HasNonFiniteSamples());
        EXPECT_EQ(WarningCount(log), 0);
        EXPECT_EQ(CopyAll(provider), samples);
    }
    DrainReleaseQueue();
}

// The kernels over every layout they know, with each kind of non-finite
// value at the start, the end and across a chunk's border.
TEST(ProviderNonFiniteCheck, KernelsFindAndZeroEveryNonFiniteValue)
{
    // -1.5 has 0xBF as its most significant byte in both widths, which lets the last check in the
    // loop tell an untouched sample from a zeroed one.
    std::vector<double> values(3000, -1.5);
    values[0] = std::numeric_limits<double>::quiet_NaN();
    // Indices 1023 and 1024 are the two sides of a border at 1024 values.
    values[1023] = std::numeric_limits<double>::infinity();
    values[1024] = -std::numeric_limits<double>::infinity();
    values[2999] = std::numeric_limits<double>::signaling_NaN();
    // Large doubles become infinite as floats.
    values[1500] = 1e300;
    for (bool const big : {false, true}) {
        for (unsigned int const bits : {32u, 64u}) {
            SCOPED_TRACE(std::to_string(bits) + (big ? " big-endian" : " little-endian"));
            // The layout is the width in bits combined with the flags for float and byte order.
            QVAudioPCMInfo const layout = static_cast<QVAudioPCMInfo>(
                kQVAudioPCMInfoFloat | bits | (big ? kQVAudioPCMInfoBigEndian : kQVAudioPCMInfoLittleEndian));
            unsigned int const size = bits / 8;
            std::vector<unsigned char> bytes(values.size() * size);
            for (size_t i = 0; i < values.size(); ++i) {
                unsigned char sample[8];
                if (bits == 32) {
                    float const f = static_cast<float>(values[i]);
                    std::memcpy(sample, &f, 4);
                } else {
                    std::memcpy(sample, &values[i], 8);
                }
                // Reversing the bytes gives big-endian data on a little-endian host, which this
                // test takes for granted.
                for (unsigned int b = 0; b < size; ++b)
                    bytes[i * size + b] = big ? sample[size - 1 - b] : sample[b];
            }
            // Four values are set non-finite outright. As a float 1e300 is a fifth, being far
            // above the largest float of about 3.4e38.
            unsigned int const nonFinite = bits == 32 ? 5 : 4;
            EXPECT_TRUE(QVProviderHasNonFinite(bytes.data(), values.size(), layout));
            // Covers indices 1 to 1022, the finite stretch between the first two bad values, so
            // reading one value too far at either end would be noticed.
            EXPECT_FALSE(QVProviderHasNonFinite(bytes.data() + size, 1022, layout));
            EXPECT_EQ(QVProviderZeroNonFinite(bytes.data(), values.size(), layout), nonFinite);
            EXPECT_FALSE(QVProviderHasNonFinite(bytes.data(), values.size(), layout));
            // A second pass finds nothing left to replace, so the count is of values changed and
            // not of zeros seen.
            EXPECT_EQ(QVProviderZeroNonFinite(bytes.data(), values.size(), layout), 0u);
            // Checking bytes asks for positive zero, so a -0.0 in place of the negative infinity
            // would fail. Index 1500 is left out because it is zeroed only in the 32-bit layouts.
            for (size_t i : {size_t{0}, size_t{1023}, size_t{1024}, size_t{2999}})
                for (unsigned int b = 0; b < size; ++b)
                    ASSERT_EQ(bytes[i * size + b], 0) << i;
            // Finite samples are left alone.
            EXPECT_NE(bytes[5 * size + (big ? 0 : size - 1)], 0);
        }
    }
    // Integer layouts hold none.
    unsigned char ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The same bits read as a 32-bit float would be a NaN. Without the float flag they are two
    // ordinary integers, so the layout has to decide and not the bit pattern.
    EXPECT_FALSE(QVProviderHasNonFinite(ones, 2, static_cast<QVAudioPCMInfo>(32 | kQVAudioPCMInfoLittleEndian)));
    EXPECT_EQ(QVProviderZeroNonFinite(ones, 2, static_cast<QVAudioPCMInfo>(32 | kQVAudioPCMInfoLittleEndian)), 0u);
}

}  // namespace
