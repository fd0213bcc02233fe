// The libsndfile writer and the writer factory: which descriptions are
// written and by whom, WAV, AIFF and FLAC files read back with libsndfile,
// the buffer writes, and every refusal with its message.

#include "tests/support/LogCapture.h"
#include "audio/soundfiles/QVSoundFileWriter.h"
#include "audio/soundfiles/QVSoundFileWriterLibSnd.h"
#include "audio/buffers/QXSampleBuffer.h"
#include "audio/buffers/QXSampleInterleaved.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

// These flags are OR-ed with a bit count to form one pcmInfo word: 24 | kLE asks for 24-bit
// little-endian samples, while a bare 16 leaves both the byte order and the number type unmarked.
constexpr QVAudioPCMInfo kLE = kQVAudioPCMInfoLittleEndian;
constexpr QVAudioPCMInfo kBE = kQVAudioPCMInfoBigEndian;
constexpr QVAudioPCMInfo kFloat = kQVAudioPCMInfoFloat;
constexpr QVAudioPCMInfo kUnsigned = kQVAudioPCMInfoUnsigned;

// Nothing here checks whether SetupForWrite accepted the values, so a caller passing 24 | kFloat
// still gets an info object back. OpenRefusals depends on that to carry an unsupported layout as
// far as Open.
QVAudioFileInfo Description(char const* format, unsigned int channels, double rate, QVAudioPCMInfo pcmInfo,
                            double bitRate = 0.0)
{
    QVAudioFileInfo info;
    info.SetupForWrite(QVAudioFormatFromAKString(format), channels, rate, pcmInfo, bitRate);
    return info;
}

// New hands back a raw pointer that the caller owns, so it is wrapped at once. A refusal arrives
// as null, which is why tests assert on the pointer or compare it before using it.
std::unique_ptr<QVSoundFileWriter> NewWriter(std::string const& path, QVAudioFileInfo const& info)
{
    return std::unique_ptr<QVSoundFileWriter>(QVSoundFileWriter::New(AKFilePath(path), info));
}

// Gives the whole logged line, with the final full stop and newline added here, so messages are
// passed without them. ErrorLine(5, "kX", "No") gives "# Quorvex Error 5 (kX): No." and a newline.
// Tests compare complete lines, so any change to the logged wording shows up.
std::string ErrorLine(int status, char const* name, std::string const& message)
{
    return "# Quorvex Error " + std::to_string(status) + " (" + name + "): " + message + ".\n";
}

// The writer field carries two expectations: a name means the format is supported and New returns
// a writer of that name, null means the support query says no and New returns nothing.
struct SupportCase {
    char const* format;
    QVAudioPCMInfo pcmInfo;
    char const* writer;  // null: none
};

// The factory's answer for format words and sample layouts: libsndfile for
// WAV and AIFF words with a layout it has, the MP3 writer for "mp3".
TEST(WriterSupportTest, FactoryPicksTheWriterOfEachDescription)
{
    SupportCase const cases[] = {
        {"wav", 8, "SndFile"},
        {"wav", 8 | kUnsigned, "SndFile"},
        {"wav", 16, "SndFile"},
        {"wav", 24 | kLE, "SndFile"},
        {"wav", 32 | kBE, "SndFile"},
        {"wav", 32 | kFloat, "SndFile"},
        {"wav", 64 | kFloat | kBE, "SndFile"},
        {"aif", 16, "SndFile"},
        {"aiff", 24 | kBE, "SndFile"},
        {"aiff", 8 | kUnsigned, "SndFile"},
        {"flac", 16, "SndFile"},
        {"flac", 32 | kFloat, "SndFile"},  // refused by libsndfile only when opening
        {"mp3", 16, "Lame"},
        {"AIFF", 16, nullptr},  // format words are lower case
        {"WAV", 16, nullptr},
        {"ogg", 16, nullptr},
        {"caf", 32 | kFloat, nullptr},
        {"wav", 12, nullptr},
        {"wav", 16 | kUnsigned, nullptr},
        {"wav", 24 | kFloat, nullptr},
        {"wav", 8 | kFloat | kUnsigned, nullptr},
        {"wav", 16 | kLE | kBE, nullptr},
        {"aiff", 16 | kLE | kBE, nullptr},
        {"flac", 16 | kLE | kBE, nullptr},
    };
    for (SupportCase const& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.pcmInfo));
        // The description is built by hand: SetupForWrite refuses layouts the
        // system itself never makes, and the writers must refuse them too.
        QVAudioFileInfo info;
        // Setup supplies two channels and a valid rate, so that only the format word and layout
        // can cause a refusal. It runs first so that the fields assigned below are the ones that
        // last.
        info.Setup(2, 0, 44100.0);
        info.format = QVAudioFormatFromAKString(c.format);
        info.pcmInfo = c.pcmInfo;
        // Derived from the same word, so the bit count and the layout of the hand-made description
        // cannot disagree.
        info.bitsPerSample = QVAudioPCMInfoGetBitsPerSample(c.pcmInfo);
        std::unique_ptr<QVSoundFileWriter> writer = NewWriter("/tmp/never-created.snd", info);
        // The support query and the factory are asked about the same description and must agree,
        // otherwise a caller could be promised a writer and then get null.
        EXPECT_EQ(QVSoundFileWriter::IsSupportedFileFormat(info), c.writer != nullptr);
        if (c.writer == nullptr) {
            EXPECT_EQ(writer, nullptr);
            continue;
        }
        // The lines below dereference the writer, so this must be an assertion. It ends the whole
        // test, leaving later rows unchecked.
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->GetName(), AKString(c.writer));
        EXPECT_FALSE(writer->IsOpened());
        EXPECT_EQ(writer->GetFileInfo().frameCount, 0u);
    }
}

TEST(WriterSupportTest, InvalidDescriptionsAndEmptyPathsGetNoWriter)
{
    // Only the word and layout are filled in; the channels and rate keep their defaults. The same
    // "wav" and 16 with two channels at 44100 get a writer in the table above, so the refusal
    // comes from what is left unset.
    QVAudioFileInfo noChannel;
    noChannel.format = QVAudioFormatFromAKString("wav");
    noChannel.pcmInfo = 16;
    QVAudioFileInfo const good = Description("wav", 2, 44100.0, 16);
    EXPECT_FALSE(QVSoundFileWriter::IsSupportedFileFormat(noChannel));
    EXPECT_FALSE(QVSoundFileWriterLibSnd::IsSupportedFileFormat(noChannel));
    EXPECT_EQ(NewWriter("/tmp/x.wav", noChannel), nullptr);
    // The description is a valid one, so the empty path alone must cause the refusal.
    EXPECT_EQ(NewWriter("", good), nullptr);
    // This overload takes the values separately instead of a ready description. Everything but the
    // rate of 0.0 is acceptable.
    EXPECT_EQ(QVSoundFileWriter::New(AKFilePath("/tmp/x.wav"), QVAudioFormatFromAKString("wav"), 2, 0.0, 16, 0.0),
              nullptr);
}

// The label serves as file name, printed value and test name, so each must be unique and made of
// letters, digits and underscores, as GoogleTest requires of parameter names.
struct RoundTripCase {
    char const* label;
    char const* format;
    QVAudioPCMInfo pcmInfo;
    unsigned int channels;
    int expectedSfFormat;
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{};

// By its label: the default printer shows the text pointers' bytes, which
// change from build to build and so change the test's listed name.
void PrintTo(RoundTripCase const& c, std::ostream* os) { *os << c.label; }

// Float and double frames, raw and through both buffer forms, read back by
// libsndfile: the file type and sample type asked for, float samples exact,
// integer samples within one step of their size.
TEST_P(RoundTripTest, LibSndFileReadsBackWhatWasWritten)
{
    RoundTripCase const& c = GetParam();
    TempFolder folder;
    // Each format is written under the same .snd extension, so the file type has to come from the
    // description and not from the path.
    std::string const path = folder.File(std::string(c.label) + ".snd");
    unsigned long long const frames = 1000;
    std::vector<float> const signal = SignalFrames(Signal::Pattern, c.channels, frames, 24);
    // Widening a float to double is exact, so one expected signal serves for both sample types.
    std::vector<double> const signalDouble(signal.begin(), signal.end());
    std::vector<float> const extremes = SignalFrames(Signal::Extremes, c.channels, 100, 24);

    std::unique_ptr<QVSoundFileWriter> writer = NewWriter(path, Description(c.format, c.channels, 48000.0, c.pcmInfo));
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(writer->Open(), 0);
    EXPECT_TRUE(writer->IsOpened());
    // Frames 0-399 as raw floats, 400-699 as raw doubles, 700-849 from an
    // interleaved block, 850-999 from a planar block, then full-scale frames.
    ASSERT_EQ(writer->WriteNextFrames(signal.data(), 400), 0);
    // The offset counts samples but the length counts frames: with 2 channels this starts at
    // element 800 and covers 600 samples.
    ASSERT_EQ(writer->WriteNextFrames(signalDouble.data() + 400 * c.channels, 300), 0);
    QXSampleInterleaved<double> interleaved;
    // The block holds signal frames 650 to 849, 50 more than are to be written. Those first 50
    // repeat frames already in the file, so a write that ignored the range's start would put the
    // wrong samples there.
    ASSERT_TRUE(interleaved.Allocate(c.channels, 200, 48000.0, true));
    std::copy(signalDouble.begin() + 650 * c.channels, signalDouble.begin() + 850 * c.channels,
              interleaved.FramePtr(0));
    // Channel -1 stands for all channels. Start 50 and length 150 pick block frames 50 to 199,
    // which are signal frames 700 to 849.
    ASSERT_EQ(writer->WriteNextFrames(interleaved, QVSampleRangeMake(-1, 50, 150)), 0);
    QXSampleBuffer<float> planar;
    ASSERT_TRUE(planar.AllocateClean(c.channels, 150, 48000.0));
    // Moves samples from interleaved order to one run per channel: frame f of channel ch comes
    // from element (850 + f) * channels + ch. The writer has to undo this for the file to match.
    for (unsigned long long f = 0; f < 150; ++f) {
        for (unsigned int ch = 0; ch < c.channels; ++ch)
            *planar.SamplePtr(ch, f) = signal[(850 + f) * c.channels + ch];
    }
    ASSERT_EQ(writer->WriteNextFrames(planar, kQVSampleRangeAll), 0);
    ASSERT_EQ(writer->WriteNextFrames(extremes.data(), 100), 0);
    // The count adds up over all the write forms: 400 + 300 + 150 + 150 + 100 = 1100 frames.
    EXPECT_EQ(writer->GetFileInfo().frameCount, frames + 100);
    // The file has to be finished before libsndfile opens it again by its path below.
    writer->Close();
    EXPECT_FALSE(writer->IsOpened());

    SF_INFO info;
    std::vector<float> const read = ReadSoundFile(path, &info);
    // The whole format word is compared, byte order bits included, so a layout without an order
    // flag must read back without one as well.
    EXPECT_EQ(info.format, c.expectedSfFormat);
    EXPECT_EQ(info.channels, static_cast<int>(c.channels));
    EXPECT_EQ(info.samplerate, 48000);
    // The comparison loop indexes the read samples by the expected size, so a length mismatch must
    // stop the test here.
    ASSERT_EQ(read.size(), (frames + 100) * c.channels);

    unsigned int const bits = QVAudioPCMInfoGetBitsPerSample(c.pcmInfo);
    // One integer step is 2^(1 - bits): 2^-15 for 16 bits, 1/128 for 8 bits. A sample of 1.0
    // stored in 8 bits reads back as 127/128, just within that limit. Float layouts get 0.0, which
    // demands equality.
    double const step = (c.pcmInfo & kFloat) ? 0.0 : std::ldexp(1.0, 1 - static_cast<int>(bits));
    std::vector<float> expected = signal;
    // Appended in the order of writing, so index i means the same sample in both vectors.
    expected.insert(expected.end(), extremes.begin(), extremes.end());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_LE(std::fabs(read[i] - expected[i]), step) << "sample " << i;
}

RoundTripCase const kRoundTripCases[] = {
    {"wav_u8", "wav", 8 | kUnsigned, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
    // WAV's 8-bit samples are unsigned by definition: 8 bits ask for those.
    {"wav_8", "wav", 8, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
    {"wav_s16", "wav", 16, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {"wav_s24_6", "wav", 24 | kLE, 6, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
    {"wav_s32", "wav", 32, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
    {"wav_f32_8", "wav", 32 | kFloat, 8, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    {"wav_f64", "wav", 64 | kFloat, 2, SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
    {"rifx_s16", "wav", 16 | kBE, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG},
    {"aif_s16", "aif", 16, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"aiff_s8_3", "aiff", 8, 3, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
    {"aiff_s24", "aiff", 24 | kBE, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG},
    {"aifc_le_s16", "aiff", 16 | kLE, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
    {"aifc_f32", "aiff", 32 | kFloat, 2, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {"flac_s16", "flac", 16, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {"flac_s24_6", "flac", 24, 6, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {"flac_s8", "flac", 8, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_S8},
};

// The labels replace the default numeric suffixes, giving names such as
// Formats/RoundTripTest.LibSndFileReadsBackWhatWasWritten/wav_s16.
INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         [](::testing::TestParamInfo<RoundTripCase> const& info) {
                             return std::string(info.param.label);
                         });

// GoogleTest builds a new fixture object for each test, so each has its own TempFolder object.
class LibSndWriterTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
};

TEST_F(LibSndWriterTest, RateIsRoundedAndMissingLayoutIsSixteenBits)
{
    std::string const path = mFolder.File("rounded.aiff");
    std::unique_ptr<QVSoundFileWriter> writer(
        QVSoundFileWriter::New(AKFilePath(path), QVAudioFormatFromAKString("aiff"), 1, 44099.6, 0, 0.0));
    ASSERT_NE(writer, nullptr);
    // A layout of 0 was passed in, and the description already shows 16 before the file is opened.
    EXPECT_EQ(writer->GetFileInfo().pcmInfo, 16);
    ASSERT_EQ(writer->Open(), 0);
    // These values are whole 16-bit levels (0.5 is 16384/32768, -0.25 is -8192/32768), so the
    // check below can ask for equality.
    float const frames[3] = {0.5f, -0.25f, 0.0f};
    ASSERT_EQ(writer->WriteNextFrames(frames, 3), 0);
    writer.reset();  // destroying an open writer finishes the file

    SF_INFO info;
    EXPECT_EQ(ReadSoundFile(path, &info), std::vector<float>(frames, frames + 3));
    // 44099.6 must round up; plain truncation to an integer would give 44099.
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
}

// Integer files hold full scale exactly and saturate beyond it: a sample
// of 1.0 or more never wraps around to a negative one.
TEST_F(LibSndWriterTest, FullScaleSaturates)
{
    struct Case {
        char const* format;
        QVAudioPCMInfo pcmInfo;
        int highest;  // largest level of the sample type, left-justified
    };
    // sf_read_int scales samples to 32 bits, so the highest 16-bit level, 32767, reads as
    // 0x7FFF0000 and the highest 8-bit level, 127, as 0x7F000000.
    Case const cases[] = {
        {"wav", 8 | kUnsigned, 0x7F000000}, {"aiff", 8, 0x7F000000}, {"wav", 16, 0x7FFF0000},
        {"aiff", 24, 0x7FFFFF00},           {"wav", 32, 0x7FFFFFFF},
    };
    float const floats[6] = {1.0f, -1.0f, 1.5f, -1.5f, 0.5f, -0.5f};
    double const doubles[6] = {1.0, -1.0, 1.5, -1.5, 0.5, -0.5};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.pcmInfo));
        // Rows with the same format word share a file name, so opening a writer must replace the
        // earlier file rather than add to it.
        std::string const path = mFolder.File(std::string("full.") + c.format);
        std::unique_ptr<QVSoundFileWriter> writer = NewWriter(path, Description(c.format, 1, 44100.0, c.pcmInfo));
        ASSERT_EQ(writer->Open(), 0);
        ASSERT_EQ(writer->WriteNextFrames(floats, 6), 0);
        // Repeats the values through the double overload. Levels 0 to 5 then come from floats and
        // 6 to 11 from doubles, and both must saturate alike.
        ASSERT_EQ(writer->WriteNextFrames(doubles, 6), 0);
        writer->Close();

        // libsndfile expects the format field to be zero when it opens a file for reading.
        // Integers are read because a float cannot tell 0x7FFFFFFF from full scale.
        SF_INFO info = {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        int levels[12] = {};
        EXPECT_EQ(sf_read_int(file, levels, 12), 12);
        sf_close(file);
        int const lowest = static_cast<int>(0x80000000u);
        int const half = 0x40000000;
        // Both 1.0 and 1.5 end at the highest level, both -1.0 and -1.5 at the lowest, while 0.5
        // and -0.5 show that values within range are not altered by the limiting.
        std::vector<int> const expected = {c.highest, lowest, c.highest, lowest, half, -half};
        EXPECT_EQ(std::vector<int>(levels, levels + 6), expected);
        EXPECT_EQ(std::vector<int>(levels + 6, levels + 12), expected);
    }
}

TEST_F(LibSndWriterTest, ZeroFramesWriteNothing)
{
    std::string const path = mFolder.File("nothing.wav");
    std::unique_ptr<QVSoundFileWriter> writer = NewWriter(path, Description("wav", 2, 44100.0, 16));
    ASSERT_EQ(writer->Open(), 0);
    LogCapture log;
    // The casts choose the float or double overload. A null pointer is acceptable here because the
    // count is 0.
    EXPECT_EQ(writer->WriteNextFrames(static_cast<float const*>(nullptr), 0), 0);
    EXPECT_EQ(writer->WriteNextFrames(static_cast<double const*>(nullptr), 0), 0);
    QXSampleBuffer<double> planar;
    ASSERT_TRUE(planar.AllocateClean(2, 10, 44100.0));
    // Start 10 in a 10-frame block is just past its last frame, which is allowed for an empty
    // range. A start beyond that point is refused, as RefusedBufferWritesFail shows.
    EXPECT_EQ(writer->WriteNextFrames(planar, QVSampleRangeMake(-1, 10, 0)), 0);
    EXPECT_EQ(writer->GetFileInfo().frameCount, 0u);
    EXPECT_TRUE(log.Lines().empty());
    writer->Close();
    SF_INFO info;
    // Closing without any frames still leaves a valid file that libsndfile can open.
    EXPECT_TRUE(ReadSoundFile(path, &info).empty());
    EXPECT_EQ(info.frames, 0);
}

TEST_F(LibSndWriterTest, NonAsciiFileName)
{
    std::string const path = mFolder.File("Aufnahme – été.flac");
    // The path goes through EnginePath, while the read below uses the original string. Both must
    // lead to the same file, so a name changed on the way to the disk fails the test.
    std::unique_ptr<QVSoundFileWriter> writer(
        QVSoundFileWriter::New(EnginePath(path), Description("flac", 1, 44100.0, 16)));
    ASSERT_EQ(writer->Open(), 0);
    float const frames[2] = {0.5f, -0.5f};
    ASSERT_EQ(writer->WriteNextFrames(frames, 2), 0);
    writer->Close();
    EXPECT_EQ(ReadSoundFile(path), std::vector<float>(frames, frames + 2));
}

// A buffer write that cannot be carried out is a failed write: an error, no
// frame written and the count unchanged, never an empty success.
TEST_F(LibSndWriterTest, RefusedBufferWritesFail)
{
    std::string const path = mFolder.File("refused.wav");
    std::unique_ptr<QVSoundFileWriter> writer = NewWriter(path, Description("wav", 2, 44100.0, 16));
    ASSERT_EQ(writer->Open(), 0);
    QXSampleInterleaved<float> stereo;
    ASSERT_TRUE(stereo.AllocateClean(2, 100, 44100.0));
    QXSampleInterleaved<double> mono;
    ASSERT_TRUE(mono.AllocateClean(1, 100, 44100.0));
    QXSampleBuffer<double> planarStereo;
    ASSERT_TRUE(planarStereo.AllocateClean(2, 100, 44100.0));
    QXSampleBuffer<float> planarSix;
    ASSERT_TRUE(planarSix.AllocateClean(6, 100, 44100.0));

    std::string const line = ErrorLine(kQVErrorSoundFileCantWrite, "kQVErrorSoundFileCantWrite",
                                       "Can't write to sound-file \"" + path + "\"");
    LogCapture log;
    // 90 + 11 is 101, one frame past the end of the block. The range is refused whole, not
    // shortened to the 10 frames that exist.
    EXPECT_EQ(writer->WriteNextFrames(stereo, QVSampleRangeMake(-1, 90, 11)), kQVErrorSoundFileCantWrite);
    // Picking channel 1 alone gives one channel for a two-channel file. The mono and six-channel
    // blocks below fail for the same kind of mismatch.
    EXPECT_EQ(writer->WriteNextFrames(stereo, QVSampleRangeMake(1, 0, 10)), kQVErrorSoundFileCantWrite);
    EXPECT_EQ(writer->WriteNextFrames(mono, kQVSampleRangeAll), kQVErrorSoundFileCantWrite);
    // The length is 0, but the start lies beyond the 100 frames, so this is an error and not an
    // empty write.
    EXPECT_EQ(writer->WriteNextFrames(planarStereo, QVSampleRangeMake(-1, 101, 0)), kQVErrorSoundFileCantWrite);
    EXPECT_EQ(writer->WriteNextFrames(planarStereo, QVSampleRangeMake(0, 0, 10)), kQVErrorSoundFileCantWrite);
    EXPECT_EQ(writer->WriteNextFrames(planarSix, kQVSampleRangeAll), kQVErrorSoundFileCantWrite);
    // Six refusals give six identical lines, one for each call.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(6, line));
    EXPECT_EQ(writer->GetFileInfo().frameCount, 0u);
    // A refused write does not close the writer, and the file can still be finished normally as an
    // empty one.
    EXPECT_TRUE(writer->IsOpened());
    writer->Close();
    EXPECT_TRUE(ReadSoundFile(path).empty());
}

TEST_F(LibSndWriterTest, OpenRefusals)
{
    // The folder "missing" is not created here, so the file has no directory to go into.
    std::string const inMissingFolder = mFolder.File("missing/folder.wav");
    struct Case {
        char const* label;
        std::string path;
        QVAudioFileInfo info;
    };
    Case const cases[] = {
        {"empty path", "", Description("wav", 2, 44100.0, 16)},
        {"unsupported layout", mFolder.File("layout.wav"), Description("wav", 2, 44100.0, 24 | kFloat)},
        {"unsupported word", mFolder.File("word.ogg"), Description("ogg", 2, 44100.0, 16)},
        {"flac of floats", mFolder.File("float.flac"), Description("flac", 2, 44100.0, 32 | kFloat)},
        {"missing folder", inMissingFolder, Description("wav", 2, 44100.0, 16)},
        {"device that takes no header", "/dev/full", Description("wav", 2, 44100.0, 16)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Built directly because the factory returns null for an empty path or an unsupported
        // layout, and Open would then never be reached.
        QVSoundFileWriterLibSnd writer{AKFilePath(c.path), c.info};
        LogCapture log;
        EXPECT_EQ(writer.Open(), kQVErrorSoundFileCantOpen);
        EXPECT_FALSE(writer.IsOpened());
        // Each cause gives the same single line, with the path as it was passed in; the empty path
        // shows as a pair of quotes.
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{ErrorLine(kQVErrorSoundFileCantOpen, "kQVErrorSoundFileCantOpen",
                                                     "Can't open (for write) sound-file \"" + c.path + "\"")});
    }
}

TEST_F(LibSndWriterTest, StateRefusals)
{
    std::string const path = mFolder.File("state.wav");
    std::unique_ptr<QVSoundFileWriter> writer = NewWriter(path, Description("wav", 1, 44100.0, 16));
    float const sample = 0.5f;
    double const sampleDouble = 0.5;
    LogCapture log;
    // Both raw overloads are tried before Open, and each must log its own refusal.
    EXPECT_EQ(writer->WriteNextFrames(&sample, 1), kQVErrorSoundFileNotOpened);
    EXPECT_EQ(writer->WriteNextFrames(&sampleDouble, 1), kQVErrorSoundFileNotOpened);
    ASSERT_EQ(writer->Open(), 0);
    // A second Open is refused without disturbing the file that is already open.
    EXPECT_EQ(writer->Open(), kQVErrorSoundFileYetOpened);
    EXPECT_TRUE(writer->IsOpened());
    // The options are turned down silently: the log check below allows only the three lines from
    // the writes and the second Open.
    EXPECT_FALSE(writer->SetMoreOption(1, 5));
    EXPECT_EQ(writer->GetMoreOption(1), 0);
    std::string const notOpened = ErrorLine(kQVErrorSoundFileNotOpened, "kQVErrorSoundFileNotOpened",
                                            "The sound-file \"" + path + "\" is not opened");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{notOpened, notOpened,
                                                     ErrorLine(kQVErrorSoundFileYetOpened, "kQVErrorSoundFileYetOpened",
                                                               "The sound-file \"" + path + "\" is already opened")}));
    EXPECT_EQ(writer->GetFileInfo().frameCount, 0u);
}

// libsndfile taking fewer frames than given (the device is full) is a
// failed write; the count stays as it was and the writer stays open.
TEST_F(LibSndWriterTest, ShortWriteFails)
{
    // On Linux, /dev/full accepts an open but fails writes for lack of space. Opening succeeds for
    // FLAC here, while OpenRefusals expects WAV to fail on the same device.
    std::unique_ptr<QVSoundFileWriter> writer = NewWriter("/dev/full", Description("flac", 2, 44100.0, 16));
    ASSERT_EQ(writer->Open(), 0);
    // The signal is long so that encoded data has to reach the device during the call; a handful
    // of frames could wait in a buffer and count as taken.
    std::vector<float> const frames = SignalFrames(Signal::Sine, 2, 20000, 16);
    LogCapture log;
    EXPECT_EQ(writer->WriteNextFrames(frames.data(), 20000), kQVErrorSoundFileCantWrite);
    EXPECT_EQ(writer->GetFileInfo().frameCount, 0u);
    EXPECT_TRUE(writer->IsOpened());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{ErrorLine(kQVErrorSoundFileCantWrite, "kQVErrorSoundFileCantWrite",
                                                              "Can't write to sound-file \"/dev/full\"")});
}

}  // namespace
