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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

// Ten times the stretch of kCount frames read at once, so a stretch can lie wholly inside the
// sound, or straddle its start or its end.
constexpr unsigned long long kReaderFrames = 3000;
constexpr unsigned int kCount = 300;

// One sound to write and the way to load it. `mapped` sets the memory mapping preference before
// the load and also picks the mode the provider must then report; two entries may share a label,
// as the failure messages add "mapped" or "decoded" to it.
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
    // A fatal assertion in a helper ends the helper, not the test that called it: if the
    // allocation fails, the test is marked failed but its comparisons still run.
    ASSERT_TRUE(copy->AllocateClean(provider.GetFileInfo().channelCount, kCount, 44100.0));
    provider.CopySampleBuffer(copy, -1, -1, first, true, nullptr);
}

// Compares representations, not values: 0.0 and -0.0 are equal under == but differ here, so a lost
// sign of zero or a last-bit rounding difference is caught.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The byte offset of the samples of a WAV file, 0 when it has none.
long DataOffset(std::string const& path)
{
    // Walks the RIFF chunks from the 12-byte file header on until one is named "data". A file that
    // cannot be opened, is not RIFF or ends before such a chunk gives 0, which cannot be mistaken
    // for a real offset since the headers come first.
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    long offset = 0;
    unsigned char header[12];
    bool ok = std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0;
    while (ok) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8)
            break;
        // The chunk size is stored least significant byte first. The top byte is widened to
        // unsigned before its shift, as a byte of 0x80 or more moved up 24 bits would overflow a
        // signed int.
        uint32_t const size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | static_cast<uint32_t>(chunk[7]) << 24;
        if (std::memcmp(chunk, "data", 4) == 0) {
            // The eight bytes of the chunk's name and size have just been read, so the position is
            // that of the first sample byte.
            offset = std::ftell(file);
            break;
        }
        // RIFF pads a chunk of odd size with one byte that its size leaves out: a chunk of 27
        // bytes is skipped with a step of 28. A seek past the end may succeed, but the next read
        // then comes up short and ends the loop.
        ok = std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) == 0;
    }
    std::fclose(file);
    return offset;
}

// Writes `value` over sample `index` of a float WAV file, in place.
bool OverwriteFloat(std::string const& path, long dataOffset, size_t index, float value)
{
    // "r+b" updates the file without truncating it; "wb" would cut it to nothing while the
    // provider has it mapped.
    std::FILE* const file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr)
        return false;
    // `index` counts interleaved samples, not frames: in a stereo file, index 3 is the right
    // channel of frame 1, 12 bytes after dataOffset.
    bool const ok = std::fseek(file, dataOffset + static_cast<long>(index * sizeof value), SEEK_SET) == 0 &&
                    std::fwrite(&value, sizeof value, 1, file) == 1;
    // The close comes first in the condition so that it happens even after a failed write. It also
    // flushes the buffered bytes to the file, so its own failure counts as a failed overwrite.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

// Mapped floats and 16-bit integers, mono and stereo, read over stretches of
// every length a vector loop splits differently, at every offset into the
// sound, through each read: the samples the file holds, widened, and 0 for a
// float written over with a NaN or an infinity after the load. Denormals,
// the largest floats and negative zeros are read as they are.
TEST(QVProviderFrameReader, MappedReadsGiveTheFileSamplesWhateverIsWrittenOverThem)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    // Has to precede the loads. The check of GetMode below stops the test if a sound was decoded
    // instead, since the overwrites made in its file would then not be seen through a mapping.
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
    constexpr unsigned long long kSoundFrames = 1200;
    // The first five values are not finite and must read as 0. The other five (two denormals, the
    // two largest magnitudes and a negative zero) are finite and must come through with their bits
    // unchanged.
    float const kOverwrites[] = {std::numeric_limits<float>::quiet_NaN(),     -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::signaling_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),     std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::min() / 2.0f,   std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),          -0.0f};
    // The format joins the container and the sample coding in one libsndfile value. At most two
    // channels: the destination arrays in the loop below hold two pointers.
    struct File {
        char const* label;
        int format;
        unsigned int channels;
    };
    File const files[] = {
        {"float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
        {"float mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
        {"16-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
    };
    // Lengths on and just beside multiples of 8 and 16, so that whole vectors with no tail, tails
    // of several sizes and stretches shorter than one vector are all run; 1031 is 1024 + 7, a long
    // run with a tail.
    unsigned int const lengths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 300, 1031};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    int index = 0;
    for (File const& file : files) {
        SCOPED_TRACE(file.label);
        std::string const path = folder.File("m" + std::to_string(index++) + ".wav");
        SoundRecipe recipe;
        recipe.format = file.format;
        recipe.channels = file.channels;
        recipe.frames = kSoundFrames;
        recipe.signal = Signal::Pattern;
        ASSERT_TRUE(WriteSoundFile(path, recipe));
        // The reference for the expected values: interleaved floats read back before the provider
        // loads the file. For the float files it is changed below in step with the file, so that
        // it goes on describing what the mapping shows.
        std::vector<float> samples = ReadSoundFile(path);
        ASSERT_EQ(samples.size(), kSoundFrames * file.channels);
        QVProvider provider(EnginePath(path));
        // The load comes before the overwrites, so a check of the samples made while loading could
        // not find the NaNs and infinities: they have to be caught by the read itself.
        ASSERT_EQ(provider.LoadSoundSync(), 0);
        ASSERT_EQ(provider.GetMode(), kQVProviderModeMapped);
        // 16-bit integers have no NaN or infinity, so those files keep the pattern they were
        // written with.
        bool const floats = (file.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
        if (floats) {
            // Every fifth sample, so that each value lands in every lane of a vector.
            long const offset = DataOffset(path);
            ASSERT_NE(offset, 0);
            // Sample 3 takes the first value, 8 the second, and after ten values the list starts
            // over at sample 53. The step is odd, so in a stereo file the writes fall on the two
            // channels in turn.
            for (size_t i = 3, k = 0; i < samples.size(); i += 5, ++k) {
                samples[i] = kOverwrites[k % (sizeof kOverwrites / sizeof kOverwrites[0])];
                ASSERT_TRUE(OverwriteFloat(path, offset, i, samples[i]));
            }
        }
        // The straightforward read: the sample widened, 0 for a non-finite
        // one and for a frame the sound has not.
        unsigned int const channels = file.channels;
        // Takes the frame as a signed number, since stretches start before the sound. Negative
        // zero is finite, so it is widened to -0.0 and not replaced by 0.0.
        auto expected = [&](long long frame, unsigned int c) {
            if (frame < 0 || frame >= static_cast<long long>(kSoundFrames))
                return 0.0;
            float const sample = samples[static_cast<size_t>(frame) * channels + c];
            return std::isfinite(sample) ? static_cast<double>(sample) : 0.0;
        };
        QVProviderFrameReader const reader(provider);
        ASSERT_TRUE(reader.IsReadable());
        ASSERT_TRUE(reader.CanWriteFrames());
        for (unsigned int length : lengths) {
            // The last start from which the whole stretch still fits: 1200 - 300 = 900 for a
            // length of 300. From end + 4, the last four frames lie past the sound, or the whole
            // stretch when it is four frames or shorter; from -3, the first three are silence.
            long long const end = static_cast<long long>(kSoundFrames) - length;
            for (long long first : {0ll, 1ll, 5ll, 13ll, end, -3ll, end + 4}) {
                // Filled with 7.0, and the written blocks with 3.0, so that a frame the reader
                // leaves untouched cannot pass for silence.
                std::vector<double> interleaved(length * channels, 7.0);
                reader.ReadFrames(first, length, interleaved.data());
                std::vector<std::vector<double>> written(channels, std::vector<double>(length, 3.0));
                std::vector<std::vector<double>> added(channels), scaled(channels);
                double* writeTo[2] = {};
                double* addTo[2] = {};
                double* scaleTo[2] = {};
                for (unsigned int c = 0; c < channels; ++c) {
                    for (unsigned int f = 0; f < length; ++f) {
                        // Negative zeros catch a reader that skips silent frames: -0.0 + 0.0 is
                        // 0.0, while a skipped sum would leave -0.0 in place. The same value goes
                        // into both blocks, so one saved copy serves to check both gains.
                        double const v = f % 4 == 0 ? -0.0 : noise(random);
                        added[c].push_back(v);
                        scaled[c].push_back(v);
                    }
                    writeTo[c] = written[c].data();
                    addTo[c] = added[c].data();
                    scaleTo[c] = scaled[c].data();
                }
                std::vector<std::vector<double>> const before = added;
                EXPECT_TRUE(reader.WriteFrames(first, length, writeTo));
                // The same frames written as a block and a tail after it.
                unsigned int const split = length / 3;
                // A third goes to the head and the rest to the tail: 100 and 200 frames for a
                // length of 300. The tail's pointers start right after the head in the same
                // vectors, so the two parts can be checked as one stretch.
                std::vector<std::vector<double>> splitWritten(channels, std::vector<double>(length, 3.0));
                double* headTo[2] = {};
                double* tailTo[2] = {};
                for (unsigned int c = 0; c < channels; ++c) {
                    headTo[c] = splitWritten[c].data();
                    tailTo[c] = splitWritten[c].data() + split;
                }
                // Lengths 1 and 2 give a head of no frames, for which the call must return false;
                // the contents are then not compared.
                EXPECT_EQ(reader.WriteFramesSplit(first, split, headTo, length - split, tailTo), split != 0)
                    << "split " << split << " of " << length;
                reader.AddFrames(first, length, addTo, 1.0);
                reader.AddFrames(first, length, scaleTo, 0.3);
                for (unsigned int f = 0; f < length; ++f)
                    for (unsigned int c = 0; c < channels; ++c) {
                        double const x = expected(first + f, c);
                        ASSERT_TRUE(SameBits(interleaved[f * channels + c], x))
                            << "read, from " << first << ", length " << length << ", frame " << f << ", channel " << c
                            << ": " << interleaved[f * channels + c] << " for " << x;
                        ASSERT_TRUE(SameBits(written[c][f], x))
                            << "written, from " << first << ", length " << length << ", frame " << f << ", channel "
                            << c << ": " << written[c][f] << " for " << x;
                        ASSERT_TRUE(split == 0 || SameBits(splitWritten[c][f], x))
                            << "split, from " << first << ", length " << length << ", frame " << f << ", channel " << c
                            << ": " << splitWritten[c][f] << " for " << x;
                        ASSERT_TRUE(SameBits(added[c][f], before[c][f] + x))
                            << "added, from " << first << ", length " << length << ", frame " << f << ", channel " << c;
                        // The product is rounded, then the sum, as when a scaled copy is added. A
                        // fused multiply-add rounds once and could differ in the last bit.
                        ASSERT_TRUE(SameBits(scaled[c][f], before[c][f] + x * 0.3))
                            << "scaled, from " << first << ", length " << length << ", frame " << f << ", channel "
                            << c;
                    }
            }
        }
    }
    // The providers went out of scope with their loop turns; the release queue is emptied while
    // the services and the folder still exist.
    DrainReleaseQueue();
}

// The reference here is the mixing path itself: CopySampleBuffer for reads and writes, then
// ApplyGain and CopyAdd for sums. The reader is thus held to whatever those calls do, in layouts
// it cannot write directly as well as in those it can.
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
        // Testing one bit tells these two containers apart because libsndfile codes WAV as
        // 0x010000 and AIFF as 0x020000. A container such as AU, 0x030000, shares the bit and
        // would need a comparison under SF_FORMAT_TYPEMASK.
        std::string const path =
            folder.File("s" + std::to_string(index++) + (layout.format & SF_FORMAT_AIFF ? ".aiff" : ".wav"));
        SoundRecipe recipe;
        recipe.format = layout.format;
        recipe.channels = layout.channels;
        recipe.frames = kReaderFrames;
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
        for (long long first : {-kCount - 10ll, -40ll, 0ll, 1001ll, static_cast<long long>(kReaderFrames) - 77}) {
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
                // Decoded sounds can be written in each layout listed. Of the mapped ones, floats
                // and 16-bit WAV can; the 24-bit file and the big-endian AIFF cannot, so
                // WriteFrames must return false for them and the comparison of its output is
                // skipped.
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
                // ApplyGain produces the expected block, so AddFrames must agree with it to the
                // bit even at 1.0000004, where treating the gain as 1 and multiplying by it give
                // different results.
                QXSampleBuffer<double> expected;
                QXSampleBuffer<double> added;
                ASSERT_TRUE(expected.AllocateClean(channels, kCount, 44100.0));
                ASSERT_TRUE(added.AllocateClean(channels, kCount, 44100.0));
                for (unsigned int c = 0; c < channels; ++c)
                    for (unsigned int f = 0; f < kCount; ++f)
                        *expected.SamplePtr(c, f) = *added.SamplePtr(c, f) = f % 5 == 0 ? -0.0 : noise(random);
                QXSampleBuffer<double> scaled;
                // Copied afresh for each gain, because ApplyGain changes the buffer it is called
                // on and the gains would otherwise multiply up.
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
        // Three pointers suffice for the widest layout; narrower ones leave the rest unused. The
        // vectors are allocated before the probe starts, so that they are not counted.
        double* const destinations[3] = {left.data(), right.data(), third.data()};
        AllocationProbe::Start();
        // Starting at -10 puts both the silence before the sound and 290 frames of samples under
        // the probe.
        reader.ReadFrames(-10, kCount, frames.data());
        reader.AddFrames(-10, kCount, destinations, 0.5);
        AllocationProbe::Stop();
        // Checked after the probe stops, so that building a failure message cannot add to the
        // count.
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
    // The provider is constructed but LoadSoundSync is not called, so the reader has to cope with
    // a provider that holds no sound, although its file exists.
    QVProviderFrameReader const reader(provider);
    EXPECT_FALSE(reader.IsReadable());
    EXPECT_EQ(reader.FrameChannelCount(), 0u);
    // Reading gives silence, adding changes nothing.
    double frames[4] = {1.0, 1.0, 1.0, 1.0};
    // The reader reports no channels, yet the fourth value must be cleared: the read has to fill
    // one double a frame, and no more, as the buffer holds just four.
    reader.ReadFrames(0, 4, frames);
    EXPECT_EQ(frames[3], 0.0);
    double block[2] = {0.5, 0.5};
    double* const destinations[1] = {block};
    reader.AddFrames(0, 2, destinations, 1.0);
    EXPECT_EQ(block[1], 0.5);
}

// The look at a mapped sound's file compares its header with the runs the
// sound keeps: those lie in cache lines of the sound that a block's read of
// it loads anyway (the fields a read of a mapped sound takes), so that the
// look adds no line of the sound to a block of many tracks; and a read loads
// no more than three lines of it.
TEST(QVProviderFrameReader, TheKeptHeaderLiesInTheLinesOfTheSoundAReadLoads)
{
    // Built directly, with no file or provider: the test looks at where the fields lie, not at
    // what they hold.
    QVProviderSound const sound(kQVProviderModeMapped, 2, 1000, 48000.0);
    auto const base = reinterpret_cast<uintptr_t>(&sound);
    // The line numbers below are counted from the start of the object, so they match real 64-byte
    // cache lines just when the object starts on one.
    ASSERT_EQ(base % 64, 0u);
    auto const lineOf = [base](void const* field) { return (reinterpret_cast<uintptr_t>(field) - base) / 64; };
    // Kept by hand: a field that a block's read newly takes has to be added here, or the limit of
    // three lines no longer covers it. The first and last entries of headerRunAt stand for the
    // whole array.
    void const* const readFields[] = {&sound.mode,
                                      &sound.channelCount,
                                      &sound.frameCount,
                                      &sound.sampleRate,
                                      &sound.framesDescribed,
                                      &sound.framesReadable,
                                      &sound.headerChanged,
                                      &sound.nativeFloats,
                                      &sound.nativeInt16,
                                      &sound.generation,
                                      &sound.frameBytesAt,
                                      &sound.bytesPerFrame,
                                      &sound.wordFrames,
                                      &sound.header,
                                      &sound.headerRunAt[0],
                                      &sound.headerRunAt[kQVProviderHeaderRuns - 1]};
    // The distinct lines on which the listed fields start; fields sharing a line count once.
    std::vector<uintptr_t> lines;
    for (void const* const field : readFields)
        if (std::find(lines.begin(), lines.end(), lineOf(field)) == lines.end())
            lines.push_back(lineOf(field));
    EXPECT_LE(lines.size(), 3u);
    // One look every 16 bytes is enough: an aligned 16-byte word cannot straddle two 64-byte
    // lines, so the line of its first byte is the line of all of it.
    for (unsigned int byte = 0; byte < kQVProviderHeaderLookBytes; byte += 16)
        EXPECT_NE(std::find(lines.begin(), lines.end(), lineOf(sound.headerRuns + byte)), lines.end())
            << "kept run at byte " << byte;
    // The runs are compared as aligned 16-byte words.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sound.headerRuns) % 16, 0u);
}
