// The MP3 reader: tag measuring, exact frame counts, decoding in requests of
// any size, the count cache, damaged files and refusals.

#include "audio/soundfiles/QVSoundFileReaderLibMad.h"
#include "audio/soundfiles/QVSoundFileReaderLibMadLow.h"

#include "foundation/system/AKStatus.h"
#include "foundation/text/AKStringEncoding.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Mp3Fixtures.h"
#include "audio/buffers/QXSampleInterleaved.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every frame the reader delivers, read in requests of `request` frames
// until a request delivers none. Stops with a failure on an error or when
// the reader delivers far more than it announced.
std::vector<float> ReadAll(QVSoundFileReader const& reader, unsigned long long request)
{
    unsigned int const channels = reader.GetFileInfo().channelCount;
    // A bound against endless delivery, wide enough not to trip on a small overrun: 1000 announced
    // frames read one at a time give 1000 + 10 + 100000 = 101010.
    unsigned long long const limit = reader.GetFileInfo().frameCount + 10 * request + 100000;
    std::vector<float> all;
    std::vector<float> block(request * channels);
    for (;;) {
        // The count goes in as the request and comes out as what was delivered, so it has to be
        // set again for each round.
        unsigned long long count = request;
        int const status = reader.ReadNextFrames(block.data(), &count);
        EXPECT_EQ(status, 0);
        if (status != 0 || count == 0)
            break;
        // More than the request would mean that the reader wrote past the end of the block.
        EXPECT_LE(count, request);
        all.insert(all.end(), block.begin(), block.begin() + count * channels);
        if (all.size() / channels > limit) {
            ADD_FAILURE() << "the reader never stops delivering";
            break;
        }
    }
    return all;
}

// RMS of one channel over frames [first, first + count).
double ChannelRms(std::vector<float> const& samples, unsigned int channels, unsigned int channel, size_t first,
                  size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i) {
        // Samples are interleaved, so one channel is found every `channels` floats. The sum is
        // kept in double to avoid losing small squares.
        double const v = samples[i * channels + channel];
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// Rising zero crossings of one channel per second.
double ChannelFrequency(std::vector<float> const& samples, unsigned int channels, unsigned int channel, size_t first,
                        size_t count, double rate)
{
    // A sine crosses upwards once per period. Over 4000 frames at 44100 Hz one crossing more or
    // less moves the result by about 11 Hz, which bounds how precise a caller's check can be.
    int crossings = 0;
    // Starts one later because each step compares a sample with the one before it.
    for (size_t i = first + 1; i < first + count; ++i) {
        if (samples[(i - 1) * channels + channel] < 0.0f && samples[i * channels + channel] >= 0.0f)
            ++crossings;
    }
    return crossings * rate / static_cast<double>(count);
}

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t CountLinesWith(LogCapture const& log, char const* text)
{
    size_t count = 0;
    for (std::string const& line : log.Lines()) {
        if (line.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

// Gives each test a temporary folder, numbered files and opened readers, so that tests differ in
// the bytes they write and the requests they make.
class Mp3ReaderTest : public ::testing::Test
{
protected:
    // Writes the bytes as a new file of the temporary folder; its engine
    // path. Every file gets its own name: the count cache knows files by
    // path, size and modification time in seconds.
    AKFilePath Put(std::string const& name, Mp3Bytes const& bytes)
    {
        std::string const path = mDir.Path(std::to_string(++mFileCounter) + "-" + name);
        EXPECT_TRUE(WriteMp3File(path, bytes));
        return AKFilePath(path);
    }

    // An open reader of the path (a test failure when it does not open).
    std::unique_ptr<QVSoundFileReaderLibMad> OpenReader(AKFilePath const& path)
    {
        auto reader = std::make_unique<QVSoundFileReaderLibMad>(path);
        // A failed open is reported but the reader is still returned, so the test goes on with a
        // closed reader.
        EXPECT_EQ(reader->Open(), 0) << path.c_str();
        return reader;
    }

    Mp3TempDir mDir;
    unsigned int mFileCounter = 0;
};

// --- Tags before the first frame ---

TEST(Mp3SkipMetadata, MeasuresLeadingTagsAndInformationFrame)
{
    // 1024 bytes: a three-letter mark, then the given bytes, then zeros.
    auto withHeader = [](char const* mark, std::vector<unsigned char> const& rest) {
        // The padding to 1024 bytes matters: the tag sizes tested on such data, at most 277, end
        // well inside it.
        Mp3Bytes data(1024, 0);
        std::memcpy(data.data(), mark, 3);
        for (size_t i = 0; i < rest.size(); ++i)
            data[3 + i] = rest[i];
        return data;
    };
    Mp3Recipe recipe;
    recipe.infoFrame = true;
    Mp3Bytes const withInfo = MakeMp3(recipe);
    std::vector<size_t> const frames = Mp3FrameOffsets(withInfo, 0);
    ASSERT_GE(frames.size(), 2u);
    // The first two frame offsets differ by the byte length of the first frame, which is the Info
    // frame and so the part to be skipped.
    size_t const infoLength = frames[1] - frames[0];
    ASSERT_TRUE(Mp3IsInfoFrame(withInfo, 0));

    Mp3Bytes taggedInfo = MakeId3v2Tag(300, true);
    size_t const tagLength = taggedInfo.size();
    taggedInfo.insert(taggedInfo.end(), withInfo.begin(), withInfo.end());

    recipe.infoFrame = false;
    Mp3Bytes const plain = MakeMp3(recipe);
    Mp3Bytes const hugeTag = MakeId3v2Tag(400000, false);
    // Keeps just the first kQVMadMetadataProbeSize bytes of the tag. The expected result is still
    // the full tag size, so it has to come from the size in the header and not from the data at
    // hand.
    Mp3Bytes const hugeTagHead(hugeTag.begin(), hugeTag.begin() + kQVMadMetadataProbeSize);

    struct Case {
        char const* name;
        Mp3Bytes data;
        unsigned long expected;
    };
    // ID3v2 sizes have seven bits per byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and the 10-byte
    // header makes 267. Flag 0x10 announces a footer of 10 more, giving 277. A size byte of 0x80
    // has its top bit set, so the tag is not accepted and nothing is skipped.
    Case const cases[] = {
        {"ID3v1 at the start", withHeader("TAG", {}), 128},
        {"ID3v2", withHeader("ID3", {4, 0, 0, 0, 0, 2, 1}), 267},
        {"ID3v2 with footer", withHeader("ID3", {4, 0, 0x10, 0, 0, 2, 1}), 277},
        {"ID3v2 size byte not synchsafe", withHeader("ID3", {4, 0, 0, 0x80, 0, 2, 1}), 0},
        {"ID3v2 version 0xFF", withHeader("ID3", {0xFF, 0, 0, 0, 0, 2, 1}), 0},
        {"tag footer first", withHeader("3DI", {4, 0, 0x10, 0, 0, 2, 1}), 0},
        {"too short for anything", Mp3Bytes{'I', 'D'}, 0},
        {"plain audio", plain, 0},
        {"Info frame", withInfo, static_cast<unsigned long>(infoLength)},
        {"ID3v2 then Info frame", taggedInfo, static_cast<unsigned long>(tagLength + infoLength)},
        {"tag larger than the data read", hugeTagHead, static_cast<unsigned long>(hugeTag.size())},
    };
    for (Case const& c : cases)
        EXPECT_EQ(mad_skip_metadata(c.data.data(), c.data.size()), c.expected) << c.name;
}

// --- Exact counts and decoding of well-formed files ---

struct FixtureCase {
    // The channel count is given apart from the recipe, as the value the reader must report.
    char const* name;
    Mp3Recipe recipe;
    unsigned int channels;
};

Mp3Recipe Recipe(unsigned int channels, int rate, int bitRate, bool joint = false)
{
    Mp3Recipe recipe;
    recipe.channels = channels;
    recipe.sampleRate = rate;
    recipe.bitRate = bitRate;
    recipe.jointStereo = joint;
    // Three quarters of a second: 44100 Hz gives 33075 frames. The cast comes first so that the
    // multiplication is done in the wide type.
    recipe.frames = static_cast<unsigned long long>(rate) * 3 / 4;
    return recipe;
}

// A plain set of rates and channel layouts, followed by variants that add tags, an Info frame or
// an extremely short source. The variants are built by changing fields after Recipe has filled in
// the rest.
std::vector<FixtureCase> WellFormedFixtures()
{
    std::vector<FixtureCase> cases = {
        {"mono 44.1 kHz", Recipe(1, 44100, 64), 1},
        {"stereo 44.1 kHz", Recipe(2, 44100, 128), 2},
        {"joint stereo 48 kHz", Recipe(2, 48000, 128, true), 2},
        {"stereo 32 kHz", Recipe(2, 32000, 96), 2},
        {"stereo 24 kHz", Recipe(2, 24000, 64), 2},
        {"mono 22.05 kHz", Recipe(1, 22050, 32), 1},
        {"joint stereo 16 kHz", Recipe(2, 16000, 48, true), 2},
    };
    FixtureCase info = {"Info frame", Recipe(2, 44100, 128), 2};
    info.recipe.infoFrame = true;
    FixtureCase tagged = {"ID3v2, ID3v1 and Info frame", Recipe(1, 48000, 64), 1};
    tagged.recipe.infoFrame = true;
    tagged.recipe.id3v1 = true;
    tagged.recipe.id3v2PayloadSize = 2000;
    tagged.recipe.id3v2Footer = true;
    FixtureCase v1 = {"ID3v1 only", Recipe(2, 22050, 64), 2};
    v1.recipe.id3v1 = true;
    FixtureCase single = {"a single frame", Recipe(2, 44100, 128), 2};
    // A source of 100 frames is shorter than the 1152 of one MP3 frame at this rate.
    single.recipe.frames = 100;
    cases.push_back(info);
    cases.push_back(tagged);
    cases.push_back(v1);
    cases.push_back(single);
    return cases;
}

TEST_F(Mp3ReaderTest, ExactCountIsEveryFrameAndEveryFrameIsDecoded)
{
    for (FixtureCase const& c : WellFormedFixtures()) {
        SCOPED_TRACE(c.name);
        Mp3Bytes const bytes = MakeMp3(c.recipe);
        ASSERT_FALSE(bytes.empty());
        // An Info frame tells what the encoder added around the source: it
        // is left out, and the source's frames are what remains.
        unsigned long long const frames = c.recipe.infoFrame ? c.recipe.frames : Mp3PcmFrameCount(bytes);
        // Without this, an empty result would satisfy the count checks below by matching zero with
        // zero.
        ASSERT_GT(frames, 0u);

        auto reader = OpenReader(Put("fixture.mp3", bytes));
        QVAudioFileInfo const& info = reader->GetFileInfo();
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(info.sampleRate, c.recipe.sampleRate);
        EXPECT_EQ(info.frameCount, frames);
        EXPECT_EQ(info.bitRate, c.recipe.bitRate);
        EXPECT_EQ(QVAudioFormatToAKString(info.format), AKString("mp3"));

        // Every frame comes from the decoder, the last one included: no
        // silence is needed to reach the count.
        LogCapture log;
        std::vector<float> const samples = ReadAll(*reader, 4096);
        // Floats, not frames: the expected number is frames times channels.
        EXPECT_EQ(samples.size(), frames * c.channels);
        EXPECT_EQ(reader->GetPosition(), frames);
        EXPECT_TRUE(reader->IsEndReached());
        EXPECT_EQ(CountLinesWith(log, "Warning"), 0u);

        // The window is 4000 frames around the middle, clear of the start and end of the sound.
        // Files of 8000 frames or fewer are left out because the window would come too near their
        // ends.
        if (frames > 8000) {
            // The sine is there at its level (0.5 peak) and frequency.
            size_t const middle = frames / 2 - 2000;
            for (unsigned int channel = 0; channel < c.channels; ++channel) {
                // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2), about 0.354; the
                // tolerance leaves room for the loss in encoding.
                EXPECT_NEAR(ChannelRms(samples, c.channels, channel, middle, 4000), 0.5 / std::sqrt(2.0), 0.03);
                // Counting crossings over 4000 frames is itself only good to about 11 or 12 Hz at
                // the higher rates, hence a tolerance of 30.
                EXPECT_NEAR(ChannelFrequency(samples, c.channels, channel, middle, 4000, c.recipe.sampleRate),
                            c.recipe.frequency, 30.0);
            }
        }
    }
}

// --- The encoder's delay and padding ---

// PCM frames libmad's synthesis puts before the first frame it was given.
constexpr unsigned long long kDecoderDelay = 529;

// The first frame of a source made by the recipe where the sine's magnitude
// exceeds `threshold`.
size_t SourceFirstFrameAbove(Mp3Recipe const& recipe, double threshold)
{
    // The sine starts at phase zero right after the silence. For 440 Hz at 44100 Hz, amplitude 0.5
    // and threshold 0.25, the eighth frame after the start reaches 0.240 and the ninth 0.267; with
    // 1102 silent frames the result is 1111.
    for (unsigned long long i = recipe.silentFrames; i < recipe.frames; ++i) {
        double const t = static_cast<double>(i - recipe.silentFrames) / recipe.sampleRate;
        if (std::fabs(recipe.amplitude * std::sin(2.0 * M_PI * recipe.frequency * t)) > threshold)
            return static_cast<size_t>(i);
    }
    // A source that never gets loud enough, such as one that is silent throughout, gives its own
    // length.
    return static_cast<size_t>(recipe.frames);
}

// A source of `seconds` whose sine starts after 25 ms of silence, with an
// Info frame.
Mp3Recipe GapRecipe(unsigned int channels, int rate, int bitRate, double seconds)
{
    Mp3Recipe recipe = Recipe(channels, rate, bitRate);
    // Replaces the length Recipe chose; the integer silence below is 1102 frames at 44100 Hz.
    recipe.frames = static_cast<unsigned long long>(rate * seconds);
    recipe.silentFrames = static_cast<unsigned long long>(rate) / 40;
    recipe.frequency = 440.0;
    // The Info frame carries the encoder's delay and padding, which the reader needs in order to
    // leave them out.
    recipe.infoFrame = true;
    return recipe;
}

// Checks the result in two ways: the count against the source, and the place of the sine's onset.
// A delay removed by the wrong amount could still give the right count, but would shift the onset.
TEST_F(Mp3ReaderTest, EncoderDelayAndPaddingAreLeftOutSoTheSourceComesBackInPlace)
{
    struct Case {
        char const* name;
        Mp3Recipe recipe;
    };
    Case const cases[] = {
        {"stereo 44.1 kHz, 5 s", GapRecipe(2, 44100, 128, 5.0)},
        {"mono 44.1 kHz", GapRecipe(1, 44100, 64, 0.75)},
        {"mono 48 kHz", GapRecipe(1, 48000, 96, 0.5)},
        {"stereo 32 kHz", GapRecipe(2, 32000, 96, 0.6)},
        {"stereo 22.05 kHz", GapRecipe(2, 22050, 64, 0.7)},
        {"mono 16 kHz", GapRecipe(1, 16000, 48, 0.8)},
        {"mono 8 kHz", GapRecipe(1, 8000, 32, 1.0)},
        {"a source shorter than one MP3 frame", GapRecipe(2, 44100, 128, 0.02)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in by MakeMp3 with the encoder's own figures, so the test does not assume a
        // particular delay.
        Mp3EncoderGaps gaps;
        Mp3Bytes const bytes = MakeMp3(c.recipe, &gaps);
        ASSERT_FALSE(bytes.empty());
        // With no delay to remove, the checks below would hold even for a reader that ignores it.
        ASSERT_GT(gaps.delay, 0);

        // Announced at open, before anything is decoded: what the encoder
        // was given, the decoded frames less its delay and padding.
        auto reader = OpenReader(Put("gaps.mp3", bytes));
        unsigned int const channels = c.recipe.channels;
        // The same number from two sides: the length of the source, and the frames in the file
        // less what the encoder added.
        EXPECT_EQ(reader->GetFileInfo().frameCount, c.recipe.frames);
        EXPECT_EQ(reader->GetFileInfo().frameCount,
                  Mp3PcmFrameCount(bytes) - static_cast<unsigned long long>(gaps.delay + gaps.padding));

        LogCapture log;
        std::vector<float> const samples = ReadAll(*reader, 4096);
        EXPECT_EQ(samples.size(), c.recipe.frames * channels);
        EXPECT_EQ(CountLinesWith(log, "Warning"), 0u);
        // The shortest case has 882 frames but 1102 of silence, so no sine is ever reached and
        // there is no onset to compare.
        if (c.recipe.silentFrames < c.recipe.frames) {
            long long const source = static_cast<long long>(SourceFirstFrameAbove(c.recipe, 0.25));
            long long const decoded = static_cast<long long>(FirstFrameAbove(samples, channels, 0.25f));
            // One frame of slack: encoding alters the samples slightly, so the threshold may be
            // crossed a frame early or late.
            EXPECT_NEAR(static_cast<double>(decoded), static_cast<double>(source), 1.0);
        }
    }
}

TEST_F(Mp3ReaderTest, ALeftOutDelayReadsTheSameInAnyRequestAndSkipAgrees)
{
    for (unsigned int channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        // MPEG-2: the delay spans more than one MP3 frame of 576.
        Mp3Recipe const recipe = GapRecipe(channels, 22050, 64, 0.5);
        Mp3EncoderGaps gaps;
        AKFilePath const path = Put("requests.mp3", MakeMp3(recipe, &gaps));
        // The temporary reader lives until the end of the whole statement, so it is still open
        // while ReadAll uses it.
        std::vector<float> const reference = ReadAll(*OpenReader(path), 4096);
        ASSERT_EQ(reference.size(), recipe.frames * channels);
        // One frame at a time, one more than an MP3 frame of 576, and more than the 11025 frames
        // of the source.
        for (unsigned long long request : {1ull, 577ull, 100000ull}) {
            SCOPED_TRACE(request);
            std::vector<float> const samples = ReadAll(*OpenReader(path), request);
            ASSERT_EQ(samples.size(), reference.size());
            // Compares the bytes, so the samples must be identical and not just close: splitting a
            // request may not change any rounding.
            EXPECT_EQ(std::memcmp(samples.data(), reference.data(), samples.size() * sizeof(float)), 0);
        }

        // Skipping passes whole MP3 frames, counting only the source's
        // frames among theirs (the first one passed holds none): what
        // follows adds up to the count.
        unsigned long long const soundStart = static_cast<unsigned long long>(gaps.delay) + kDecoderDelay;
        for (unsigned long long skip : {1ull, 576ull, 5000ull}) {
            SCOPED_TRACE(skip);
            auto reader = OpenReader(path);
            unsigned long long count = skip;
            ASSERT_EQ(reader->SkipNextFrames(&count), 0);
            // Rounds the end of the skip up to a multiple of 576. If the source started at 1634, a
            // skip of 1 would end at 1635, be rounded up to 1728 and count as 94 frames.
            unsigned long long const passedEnd = (soundStart + skip + 575) / 576 * 576;
            EXPECT_EQ(count, passedEnd - soundStart);
            LogCapture log;
            std::vector<float> const rest = ReadAll(*reader, 4096);
            // What was skipped and what is read afterwards must together make the source, with
            // nothing lost or counted twice.
            EXPECT_EQ(count + rest.size() / channels, recipe.frames);
        }
    }
}

TEST_F(Mp3ReaderTest, WithoutEncoderFiguresOrWhenCutShortTheEndIsKept)
{
    Mp3Recipe const recipe = GapRecipe(2, 44100, 128, 1.0);
    Mp3EncoderGaps gaps;
    Mp3Bytes const bytes = MakeMp3(recipe, &gaps);
    std::vector<size_t> const offsets = Mp3FrameOffsets(bytes, 0);
    // Makes sure that enough is left once the last ten frames are cut off.
    ASSERT_GT(offsets.size(), 20u);

    // An Info frame of another encoder, without the encoder's figures: no
    // frame is left out.
    Mp3Bytes other = bytes;
    static char const kName[] = "LAME";
    size_t const mark =
        std::search(other.begin(), other.begin() + static_cast<long>(offsets[1]), kName, kName + 4) - other.begin();
    // When the name is not found, search returns the end of the range and mark equals offsets[1];
    // this stops the test before the wrong bytes are overwritten.
    ASSERT_LT(mark, offsets[1]);
    // Four letters replace four, so sizes and frame offsets stay as they were. The terminating
    // zero is not copied.
    std::memcpy(&other[mark], "Enc0", 4);
    EXPECT_EQ(OpenReader(Put("other.mp3", other))->GetFileInfo().frameCount, Mp3PcmFrameCount(other));

    // The last ten MP3 frames missing: the delay is still left out, but
    // what comes last is the source itself, not the encoder's padding.
    Mp3Bytes const cut(bytes.begin(), bytes.begin() + static_cast<long>(offsets[offsets.size() - 10]));
    auto reader = OpenReader(Put("cut.mp3", cut));
    // In an uncut file the 529 frames of decoder delay are made up for by the padding at the end.
    // Here that padding is gone, so they have to be taken off as well as the encoder's delay.
    unsigned long long const frames =
        Mp3PcmFrameCount(cut) - static_cast<unsigned long long>(gaps.delay) - kDecoderDelay;
    EXPECT_EQ(reader->GetFileInfo().frameCount, frames);
    std::vector<float> const samples = ReadAll(*reader, 4096);
    ASSERT_EQ(samples.size(), frames * 2);
    EXPECT_NEAR(static_cast<double>(FirstFrameAbove(samples, 2, 0.25f)),
                static_cast<double>(SourceFirstFrameAbove(recipe, 0.25)), 1.0);
}

TEST_F(Mp3ReaderTest, RequestSizesDeliverTheSameSamples)
{
    for (unsigned int channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        Mp3Recipe recipe = Recipe(channels, 44100, 128);
        recipe.frames = 150000;  // more than the largest request
        // Different tones left and right, so that channels swapped at the edge of a request would
        // show in the comparison.
        recipe.rightFrequency = 1500.0;
        AKFilePath const path = Put("requests.mp3", MakeMp3(recipe));

        auto whole = OpenReader(path);
        unsigned long long const frames = whole->GetFileInfo().frameCount;
        // The reference is read in a single request by a reader of its own, so the split reads
        // below are measured against a read without any seams.
        std::vector<float> reference(frames * channels);
        unsigned long long count = frames;
        ASSERT_EQ(whole->ReadNextFrames(reference.data(), &count), 0);
        ASSERT_EQ(count, frames);

        // None of these is a multiple of the 1152 frames in an MP3 frame, so requests keep ending
        // in the middle of decoded frames and the remainder has to be carried over.
        for (unsigned long long request : {1ull, 1000ull, 2049ull, 131072ull}) {
            SCOPED_TRACE(request);
            auto reader = OpenReader(path);
            std::vector<float> const samples = ReadAll(*reader, request);
            ASSERT_EQ(samples.size(), reference.size());
            EXPECT_EQ(std::memcmp(samples.data(), reference.data(), samples.size() * sizeof(float)), 0);
        }
    }
}

TEST_F(Mp3ReaderTest, ShortReadZeroesTheRestAndEndsWithNothing)
{
    Mp3Recipe recipe = Recipe(2, 44100, 128);
    recipe.frames = 5000;
    auto reader = OpenReader(Put("short.mp3", MakeMp3(recipe)));
    unsigned long long const frames = reader->GetFileInfo().frameCount;

    // The 7.0 marks floats that the reader has not touched, so zeros after the sound must have
    // been written by it.
    std::vector<float> block((frames + 1000) * 2, 7.0f);
    unsigned long long count = frames + 1000;
    ASSERT_EQ(reader->ReadNextFrames(block.data(), &count), 0);
    // The count tells the real frames, not the zeros that follow them.
    EXPECT_EQ(count, frames);
    for (size_t i = frames * 2; i < block.size(); ++i)
        ASSERT_EQ(block[i], 0.0f) << i;

    // Nothing more, and no silence is owed.
    LogCapture log;
    // The block is marked again because the first read left zeros at its end and sound at its
    // start, which would blur the next check.
    std::fill(block.begin(), block.end(), 7.0f);
    count = 1000;
    // Reading at the end is no error: status 0 and a count of 0 are what ends the loop in ReadAll.
    EXPECT_EQ(reader->ReadNextFrames(block.data(), &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_TRUE(reader->IsEndReached());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Mp3ReaderTest, MonoFrameInsideStereoStreamFillsBothChannels)
{
    // A stereo stream whose channels differ, followed by mono frames.
    Mp3Recipe stereo = Recipe(2, 44100, 128);
    stereo.frames = 11025;
    stereo.rightFrequency = 3000.0;
    Mp3Recipe mono = Recipe(1, 44100, 128);
    mono.frames = 22050;
    Mp3Bytes bytes = MakeMp3(stereo);
    Mp3Bytes const tail = MakeMp3(mono);
    // Taken before the mono part is appended, so it tells where that part begins.
    size_t const stereoFrames = Mp3PcmFrameCount(bytes);
    bytes.insert(bytes.end(), tail.begin(), tail.end());

    auto reader = OpenReader(Put("switch.mp3", bytes));
    // The first frames decide the channel count for the whole file, so the mono part has to be
    // delivered as stereo too.
    ASSERT_EQ(reader->GetFileInfo().channelCount, 2u);
    std::vector<float> const samples = ReadAll(*reader, 4096);
    ASSERT_EQ(samples.size(), reader->GetFileInfo().frameCount * 2);

    // In the mono part (past the decoder's overlap) right equals left.
    size_t const first = stereoFrames + 2304;
    size_t const count = samples.size() / 2 - first - 2304;
    double peak = 0.0;
    for (size_t i = first; i < first + count; ++i) {
        ASSERT_EQ(samples[2 * i + 1], samples[2 * i]) << i;
        peak = std::max(peak, std::fabs(static_cast<double>(samples[2 * i])));
    }
    // Two silent channels would be equal as well; the peak shows that there was sound to compare.
    EXPECT_GT(peak, 0.3);
}

// --- Skipping ---

TEST_F(Mp3ReaderTest, SkippingCountsWholeFramesOfTheirOwnDuration)
{
    struct Case {
        int rate;
        unsigned long long skip;
        unsigned long long expected;
    };
    // Skips are rounded up to whole MP3 frames: 4 * 1152 + 1 = 4609 becomes 5760. At 22050 Hz a
    // frame holds 576, so 7 * 576 = 4032 stays as it is, whereas units of 1152 would have given
    // 4608.
    Case const cases[] = {
        {44100, 1, 1152},
        {44100, 4 * 1152, 4 * 1152},
        {44100, 4 * 1152 + 1, 5 * 1152},
        {22050, 7 * 576, 7 * 576},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.skip);
        auto reader = OpenReader(Put("skip.mp3", MakeMp3(Recipe(2, c.rate, 64))));
        EXPECT_FALSE(reader->IsSkipNextFramesSafe());
        // In and out like the count of a read, but here more can come back than was asked for.
        unsigned long long count = c.skip;
        ASSERT_EQ(reader->SkipNextFrames(&count), 0);
        EXPECT_EQ(count, c.expected);
        EXPECT_EQ(reader->GetPosition(), c.expected);

        // What follows the skip still adds up to the announced count.
        LogCapture log;
        std::vector<float> const rest = ReadAll(*reader, 4096);
        // Dividing by 2 turns the floats of the stereo file into frames.
        EXPECT_EQ(rest.size() / 2 + c.expected, reader->GetFileInfo().frameCount);
    }
}

TEST_F(Mp3ReaderTest, SkipAfterReadKeepsPendingFramesAndZeroSkipsNothing)
{
    auto reader = OpenReader(Put("pending.mp3", MakeMp3(Recipe(2, 44100, 128))));
    unsigned long long const frames = reader->GetFileInfo().frameCount;
    std::vector<float> block(2 * 10);
    unsigned long long count = 10;
    // Ten frames leave the other 1142 of a decoded block of 1152 waiting inside the reader.
    ASSERT_EQ(reader->ReadNextFrames(block.data(), &count), 0);
    ASSERT_EQ(count, 10u);

    count = 0;
    EXPECT_EQ(reader->SkipNextFrames(&count), 0);
    EXPECT_EQ(count, 0u);
    count = 2000;
    ASSERT_EQ(reader->SkipNextFrames(&count), 0);
    // 2000 rounded up to two MP3 frames of 1152. The waiting frames are not part of this number.
    EXPECT_EQ(count, 2304u);

    LogCapture log;
    std::vector<float> const rest = ReadAll(*reader, 1000);
    // The sum leaves no room for losing the waiting frames or for counting them among the skipped
    // ones.
    EXPECT_EQ(10 + 2304 + rest.size() / 2, frames);
}

// --- The count cache ---

void SetModificationTime(std::string const& path, time_t seconds)
{
    // Sets access and modification time alike, with no fraction, since the cache goes by whole
    // seconds.
    timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // A failed ASSERT leaves this helper only; the calling test reports the failure but carries
    // on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Uses a deliberately stale count to show that the cache is consulted, then a new modification
// time to show that it is dropped.
TEST_F(Mp3ReaderTest, CountCacheServesUnchangedFilesAndRecountsChangedOnes)
{
    Mp3Bytes bytes = MakeMp3(Recipe(2, 44100, 128));
    unsigned long long const frames = Mp3PcmFrameCount(bytes);
    AKFilePath const path = Put("cached.mp3", bytes);
    std::string const systemPath = path.c_str();
    SetModificationTime(systemPath, 1500000000);
    // The first open counts the frames and fills the cache.
    EXPECT_EQ(OpenReader(path)->GetFileInfo().frameCount, frames);

    // The same size and time, but two frames fewer: the cached count stays.
    std::vector<size_t> const offsets = Mp3FrameOffsets(bytes, 0);
    // Breaking a header leaves the number of bytes unchanged, which the cache needs in order to
    // take the file for the same one.
    Mp3BreakFrameHeader(&bytes, offsets[5]);
    Mp3BreakFrameHeader(&bytes, offsets[9]);
    ASSERT_TRUE(WriteMp3File(systemPath, bytes));
    // Rewriting the file gave it the current time, so the old one has to be put back before the
    // next open.
    SetModificationTime(systemPath, 1500000000);
    EXPECT_EQ(OpenReader(path)->GetFileInfo().frameCount, frames);

    // Touched: counted again.
    SetModificationTime(systemPath, 1500000100);
    // The two broken frames are now missing from the count, 2304 PCM frames in all.
    EXPECT_EQ(OpenReader(path)->GetFileInfo().frameCount, frames - 2 * 1152);
}

// --- Damaged and unusable files ---

TEST_F(Mp3ReaderTest, DamagedMiddleFramesWarnAndTheFileStillLoads)
{
    Mp3Bytes bytes = MakeMp3(Recipe(2, 44100, 128));
    std::vector<size_t> const offsets = Mp3FrameOffsets(bytes, 0);
    unsigned long long const intact = Mp3PcmFrameCount(bytes);
    // Two damaged frames next to each other and one alone, so the decoder has to find its way back
    // both after a longer gap and after a short one.
    for (size_t index : {6u, 7u, 12u})
        Mp3BreakFrameHeader(&bytes, offsets[index]);

    // The decoder passes the broken frames (and may take a stray sync word
    // inside them for a frame): the count drops, and what is counted is read.
    LogCapture log;
    auto reader = OpenReader(Put("damaged.mp3", bytes));
    // More than one and at most three MP3 frames may be missing, that is up to 3456 PCM frames.
    EXPECT_LT(reader->GetFileInfo().frameCount, intact - 1152);
    EXPECT_GE(reader->GetFileInfo().frameCount, intact - 3 * 1152);
    std::vector<float> const samples = ReadAll(*reader, 4096);
    EXPECT_EQ(samples.size() / 2, reader->GetFileInfo().frameCount);
    // At least one warning for each of the three damaged headers; stray sync words may add more.
    EXPECT_GE(CountLinesWith(log, "# Quorvex Warning 1: Mad recoverable frame level error ("), 3u);
}

TEST_F(Mp3ReaderTest, FramesLostInDecodingAreMadeUpWithSilenceAtTheEnd)
{
    // Frames whose headers are sound but whose side information is not (a
    // big_values count above 288): counted, then dropped by the decoder.
    Mp3Bytes bytes = MakeMp3(Recipe(2, 44100, 128));
    std::vector<size_t> const offsets = Mp3FrameOffsets(bytes, 0);
    for (size_t index : {10u, 11u}) {
        // The side information follows the four header bytes, and the nine bits of the first
        // big_values fill byte 8 and the top bit of byte 9. Setting them all gives 511, far above
        // 288. The headers stay intact, so the frames still count.
        bytes[offsets[index] + 8] = 0xFF;
        bytes[offsets[index] + 9] |= 0x80;
    }
    // Counted after the damage, from the headers, which is the number the reader has to announce
    // and then deliver.
    unsigned long long const frames = Mp3PcmFrameCount(bytes);

    LogCapture log;
    auto reader = OpenReader(Put("lost.mp3", bytes));
    ASSERT_EQ(reader->GetFileInfo().frameCount, frames);
    std::vector<float> const samples = ReadAll(*reader, 1000);
    ASSERT_EQ(samples.size() / 2, frames);
    // One warning is enough, because the whole shortfall may be filled in at once.
    EXPECT_GE(CountLinesWith(log, "Mad can't decode the current MP3 chunk, pass a zero buffer"), 1u);
    // The last 2 × 1152 frames are the silence that made up the count.
    for (size_t i = (frames - 2 * 1152) * 2; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f) << i;
}

TEST_F(Mp3ReaderTest, FilesWithoutUsableFirstFrameAreRefusedWith587)
{
    Mp3Recipe recipe = Recipe(2, 44100, 128);
    recipe.infoFrame = true;
    Mp3Bytes const good = MakeMp3(recipe);
    std::vector<size_t> const offsets = Mp3FrameOffsets(good, 0);
    // The bytes up to the second frame: a file whose one frame describes the encoding and holds no
    // sound.
    Mp3Bytes const infoOnly(good.begin(), good.begin() + offsets[1]);
    // The header of the Info frame is overwritten with spaces, while the sound frames after it are
    // left whole. Good frames further on do not rescue a file that starts with junk.
    Mp3Bytes junkFirst = good;
    std::memset(junkFirst.data(), 0x20, 4);
    // Made without an Info frame, so the broken header at offset 0 belongs to the first frame of
    // sound.
    Mp3Bytes brokenFirst = MakeMp3(Recipe(2, 44100, 128));
    Mp3BreakFrameHeader(&brokenFirst, 0);
    Mp3Bytes const tagOnly = MakeId3v2Tag(500, false);

    struct Case {
        char const* name;
        Mp3Bytes bytes;
    };
    Case const cases[] = {
        {"empty file", {}},
        {"tag only", tagOnly},
        {"Info frame only", infoOnly},
        {"junk before the first frame", junkFirst},
        {"first header broken", brokenFirst},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        AKFilePath const path = Put("refused.mp3", c.bytes);
        QVSoundFileReaderLibMad reader(path);
        // A new capture for each case, so the check for a single line is not disturbed by earlier
        // refusals.
        LogCapture log;
        EXPECT_EQ(reader.Open(), kQVErrorSoundFileCantInit);
        EXPECT_FALSE(reader.IsOpened());
        // Stops here when the log is empty, since the next check reads its first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "# Quorvex Error -587 (kQVErrorSoundFileCantInit): Can't init the MP3 decoder for "
                                  "sound-file \"" +
                                      std::string(path.c_str()) + "\".\n");
    }
}

// Provokes the refusals one after another under a single capture. The order of the calls matters,
// because the list at the end is compared with the log line by line.
TEST_F(Mp3ReaderTest, RefusalsOfTheReaderItself)
{
    AKFilePath const path = Put("ok.mp3", MakeMp3(Recipe(1, 44100, 64)));
    std::string const missing = mDir.Path("missing.mp3");
    LogCapture log;

    QVSoundFileReaderLibMad reader(path);
    float block[8];
    unsigned long long count = 4;
    EXPECT_EQ(reader.ReadNextFrames(block, &count), kQVErrorSoundFileNotOpened);
    // A refused call also sets the count to zero, so a caller that ignores the status does not
    // take the block for filled.
    EXPECT_EQ(count, 0u);
    count = 4;
    EXPECT_EQ(reader.SkipNextFrames(&count), kQVErrorSoundFileNotOpened);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(reader.Open(), 0);
    // The second open is refused without closing what the first one opened.
    EXPECT_EQ(reader.Open(), kQVErrorSoundFileYetOpened);
    EXPECT_TRUE(reader.IsOpened());
    reader.Close();
    EXPECT_FALSE(reader.IsOpened());
    EXPECT_EQ(reader.GetPosition(), 0u);

    // Braces are needed: with parentheses this would declare a function taking an AKFilePath and
    // not create a reader.
    QVSoundFileReaderLibMad absent{AKFilePath(missing)};
    EXPECT_EQ(absent.Open(), kQVErrorSoundFileCantOpen);
    QVSoundFileReaderLibMad unnamed{AKFilePath()};
    EXPECT_EQ(unnamed.Open(), kQVErrorSoundFileCantOpen);
    // Nothing ever writes to the pipe: an open of it would wait for ever.
    std::string const pipe = mDir.Path("pipe.mp3");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QVSoundFileReaderLibMad piped{AKFilePath(pipe)};
    EXPECT_EQ(piped.Open(), kQVErrorSoundFileCantOpen);
    EXPECT_FALSE(piped.IsOpened());

    std::string const p = path.c_str();
    // Six lines for the six refused calls; the successful open and the close add none.
    std::vector<std::string> const expected = {
        "# Quorvex Error -589 (kQVErrorSoundFileNotOpened): The sound-file \"" + p + "\" is not opened.\n",
        "# Quorvex Error -589 (kQVErrorSoundFileNotOpened): The sound-file \"" + p + "\" is not opened.\n",
        "# Quorvex Error -588 (kQVErrorSoundFileYetOpened): The sound-file \"" + p + "\" is already opened.\n",
        "# Quorvex Error -585 (kQVErrorSoundFileCantOpen): Can't open (for read) sound-file \"" + missing + "\".\n",
        "# Quorvex Error -585 (kQVErrorSoundFileCantOpen): Can't open (for read) sound-file \"\".\n",
        "# Quorvex Error -585 (kQVErrorSoundFileCantOpen): Can't open (for read) sound-file \"" + pipe +
            "\": it is a named pipe (FIFO), not a regular file.\n",
    };
    EXPECT_EQ(log.Lines(), expected);
}

// Two ways a destination can fail to fit the stereo file, followed by one that fits, to show that
// the refusals left the reader usable.
TEST_F(Mp3ReaderTest, RefusedBufferReadsReturnAnError)
{
    auto reader = OpenReader(Put("buffer.mp3", MakeMp3(Recipe(2, 44100, 128))));
    LogCapture log;
    // One channel cannot take the two channels of the file.
    QXSampleInterleaved<float> mono;
    ASSERT_TRUE(mono.AllocateClean(1, 1000, 44100.0));
    QVSampleRange range = kQVSampleRangeAll;
    EXPECT_EQ(reader->ReadNextFrames(&mono, &range), kQVErrorSoundFileCantRead);

    QXSampleInterleaved<float> stereo;
    ASSERT_TRUE(stereo.AllocateClean(2, 1000, 44100.0));
    // The buffer has two channels, but the range names channel 0 alone, which is refused as well.
    range = QVSampleRangeMake(0, 0, 1000);
    EXPECT_EQ(reader->ReadNextFrames(&stereo, &range), kQVErrorSoundFileCantRead);
    // Refused reads consume nothing, so the next read starts at the first frame.
    EXPECT_EQ(reader->GetPosition(), 0u);

    // The range describes the place in the buffer and not in the file: the file's first 500 frames
    // go to frames 200 to 699, and the position moves to 500.
    range = QVSampleRangeMake(kQVSampleRangeAllChannels, 200, 500);
    ASSERT_EQ(reader->ReadNextFrames(&stereo, &range), 0);
    EXPECT_EQ(range.firstFrame, 200u);
    EXPECT_EQ(range.frameCount, 500u);
    EXPECT_EQ(reader->GetPosition(), 500u);
}

// --- Description ---

TEST_F(Mp3ReaderTest, DescribesItselfAndItsFile)
{
    EXPECT_EQ(QVSoundFileReaderLibMad::GetRecognizedFileExtensions().Count(), 1u);
    EXPECT_EQ(QVSoundFileReaderLibMad::GetRecognizedFileExtensions()[0], AKString("mp3"));

    Mp3Recipe recipe = Recipe(2, 48000, 128, true);
    // No footer and no Info frame are added, so the sound starts after the tag's 10-byte header
    // and its 100 bytes of payload, at 110 as checked below.
    recipe.id3v2PayloadSize = 100;
    auto reader = OpenReader(Put("described.mp3", MakeMp3(recipe)));
    EXPECT_EQ(reader->GetName(), AKString("Mad"));
    std::string const raw = reader->GetRawInfo().c_str();
    EXPECT_NE(raw.find("layer:              3 (MPEG layer III)\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("mode:               2 (joint stereo)\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("samplerate:         48000\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("bitrate:            128000\n"), std::string::npos) << raw;
    // One MP3 frame lasts 1152 / 48000 = 0.024 seconds.
    EXPECT_NE(raw.find("block_duration:     0.024\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("block_frame_count:  1152\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("file_data_pos:      110\n"), std::string::npos) << raw;
    EXPECT_NE(raw.find("exact_frame_count:  " + std::to_string(reader->GetFileInfo().frameCount) + "\n"),
              std::string::npos)
        << raw;
}

TEST_F(Mp3ReaderTest, FactoryOpensMp3FilesWithThisReader)
{
    Mp3Bytes const bytes = MakeMp3(Recipe(2, 44100, 128));
    // The extension is in capitals on purpose: the factory must match it with the reader's
    // lower-case mp3.
    AKFilePath const path = Put("factory.MP3", bytes);
    std::unique_ptr<QVSoundFileReader> reader(QVSoundFileReader::New(path, true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetName(), AKString("Mad"));
    EXPECT_TRUE(reader->IsOpened());
    EXPECT_EQ(reader->GetFileInfo().frameCount, Mp3PcmFrameCount(bytes));

    AKStringArray const& extensions = QVSoundFileReader::GetRecognizedFileExtensions();
    EXPECT_TRUE(extensions.Find(AKString("mp3"), nullptr));
}

TEST_F(Mp3ReaderTest, OpensFilesWithNonAsciiNames)
{
    // "Café – été.mp3": engine paths are Mac Roman, the file system's UTF-8.
    std::string const utf8Name = "Caf\xC3\xA9 \xE2\x80\x93 \xC3\xA9t\xC3\xA9.mp3";
    Mp3Bytes const bytes = MakeMp3(Recipe(1, 44100, 64));
    // Written directly under the UTF-8 name, because Put would use one and the same string for the
    // file system and for the engine path.
    ASSERT_TRUE(WriteMp3File(mDir.Path(utf8Name), bytes));
    AKString const engineText =
        AKStringCopyWithEncoding(AKString(mDir.Path(utf8Name)), kAKStringEncodingUTF8, kAKStringEncodingMacRoman);
    // An empty result would mean that the name could not be converted, and the open below would
    // then fail for another reason than the one tested.
    ASSERT_FALSE(engineText.IsEmpty());

    auto reader = OpenReader(AKFilePath(engineText));
    // Reaching the count at all shows that the reader turned the Mac Roman path back into the
    // UTF-8 name of the file.
    EXPECT_EQ(reader->GetFileInfo().frameCount, Mp3PcmFrameCount(bytes));
}

}  // namespace
