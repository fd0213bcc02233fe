// Sound providers: loading every kind of fixture decoded and mapped, the
// loading states and their failures, files whose length differs from their
// header, the copies' edge cases and the deferred release of samples.

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKStatus.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Mp3Fixtures.h"
#include "tests/audio/providers/ProviderTestSupport.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderReaders.h"
#include "audio/providers/QVProviderReaderFactory.h"
#include "audio/soundfiles/QVSoundFileReader.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace SoundFixtures;

namespace {

// Sound files are written into a temporary folder, providers are built on them, and what they
// deliver is compared with an independent read of the same file. A load runs either in one
// LoadSoundSync call or by hand, as LowLoadStart, LowLoadNext until the loading state is left,
// then LowLoadEnd; CopyAll and BitIdentical turn the result into an exact comparison. The tests
// share process-wide state: the preferences in sShared, the factory's reader maker, the ID counter
// and the release queue. Preferences are therefore set before a provider is constructed, and
// queues are drained at the end so that later counts start from zero.
bool HasLine(LogCapture const& log, std::string const& part)
{
    for (std::string const& line : log.Lines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// Every frame of a loaded provider, interleaved, through CopySampleBuffer.
std::vector<float> CopyAll(QVProvider const& provider)
{
    QVProviderSound const* sound = provider.GetSound();
    EXPECT_NE(sound, nullptr);
    // EXPECT_NE records the failure but lets the function go on, so this second test is what
    // prevents the null dereference below. The fatal ASSERT form can't be used here because it
    // needs a function that returns void.
    if (sound == nullptr)
        return {};
    QXSampleBuffer<float> buffer;
    // The buffer is labelled 44100 Hz even for the 48 kHz fixtures, which must still come out
    // bit-identical: the copy is expected to move frames one to one and not to convert by rate.
    EXPECT_TRUE(buffer.AllocateClean(sound->channelCount, sound->frameCount, 44100.0));
    unsigned long long copied = 0;
    EXPECT_TRUE(provider.CopySampleBuffer(&buffer, -1, -1, 0, true, &copied));
    EXPECT_EQ(copied, sound->frameCount);
    // The buffer is planar while ReadSoundFile gives interleaved frames, so the samples are woven
    // together as frame * channels + channel. With three channels, frame 2 of channel 1 lands at
    // index 7.
    std::vector<float> frames(sound->channelCount * sound->frameCount);
    for (unsigned long long f = 0; f < sound->frameCount; ++f)
        for (unsigned int c = 0; c < sound->channelCount; ++c)
            frames[f * sound->channelCount + c] = *buffer.SamplePtrConst(c, f);
    return frames;
}

// Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ here, and a NaN equals
// itself. The sizes are compared first so that memcmp never reads past the shorter vector.
bool BitIdentical(std::vector<float> const& a, std::vector<float> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// One row of the fixture table. The label serves as the file's base name, as the failure text and
// as the suffix of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct FixtureCase {
    char const* label;
    char const* extension;
    // The libsndfile container and encoding flags, combined with a bitwise or.
    int format;
    unsigned int channels;
    // Whether the mapped mode is expected once the preference allows it; with the preference off,
    // decoding is expected regardless of this flag.
    bool mappable;
    int sampleRate = 44100;
};

// By its label: the default printer shows the text pointers' bytes, which
// change from build to build and so change the test's listed name.
void PrintTo(FixtureCase const& c, std::ostream* os) { *os << c.label; }

// Both members live for the whole of a test body. The services are declared first, so they are
// constructed before the preferences guard and destroyed after it.
class ProviderFixtureTest : public ::testing::TestWithParam<FixtureCase>
{
protected:
    ProviderTestServices mServices;
    ScopedAudioPrefs mPrefs;
};

// Decoded and mapped loads deliver exactly libsndfile's float samples, and
// the mapping is used only for raw PCM files.
TEST_P(ProviderFixtureTest, LoadsBitIdenticalInBothModes)
{
    FixtureCase const& c = GetParam();
    TempFolder folder;
    std::string const path = folder.File(std::string(c.label) + c.extension);
    SoundRecipe recipe;
    recipe.format = c.format;
    recipe.channels = c.channels;
    recipe.frames = 3001;
    recipe.sampleRate = c.sampleRate;
    ASSERT_TRUE(WriteSoundFile(path, recipe));
    // The reference is read straight from the file, before a provider exists, so an error in the
    // provider's own reading can't slip into both sides of the comparison.
    std::vector<float> const expected = ReadSoundFile(path);

    mServices.waveform = true;
    for (bool mapping : {false, true}) {
        // The preference has to be in place before the constructor runs, because the mode is
        // already checked before the load begins.
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        // Small blocks: the load takes several steps.
        QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
        QVProvider provider(EnginePath(path));
        // Both conditions must hold for a mapping. With the preference on, wav16 is expected
        // mapped while flac16 stays decoded; with it off, both are decoded.
        unsigned int const wantedMode = mapping && c.mappable ? kQVProviderModeMapped : kQVProviderModeDecoded;
        EXPECT_EQ(provider.GetMode(), wantedMode) << c.label;
        ASSERT_EQ(provider.LoadSoundSync(), 0) << c.label;
        EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
        EXPECT_EQ(provider.GetError(), kQVProviderErrorNone);
        EXPECT_TRUE(provider.IsSoundDataCompletelyAvailable());
        ASSERT_NE(provider.GetEnvelope(), nullptr);
        EXPECT_EQ(provider.GetEnvelope()->FrameCount(), recipe.frames);
        EXPECT_TRUE(BitIdentical(CopyAll(provider), expected)) << c.label << (mapping ? " mapped" : " decoded");

        // The raw interleaved copy is a second way out of the provider and is held to the same
        // reference. Its count goes in as the number of frames wanted and comes back as the number
        // delivered.
        std::vector<float> raw(expected.size());
        unsigned long long count = recipe.frames;
        EXPECT_TRUE(provider.CopyRawInterleavedSampleBuffer(raw.data(), &count, 0));
        EXPECT_EQ(count, recipe.frames);
        EXPECT_TRUE(BitIdentical(raw, expected)) << c.label;
    }
    // The providers of both passes are gone by now, so whatever they left in the shared queue can
    // be emptied. Other tests check exact queue counts and would be upset by leftovers.
    DrainReleaseQueue();
}

// The envelope built while loading, in either mode and over several steps
// (three channels make steps that start inside an entry), is the one the
// loaded samples give in a single pass.
TEST_P(ProviderFixtureTest, EnvelopeMatchesTheSamplesInBothModes)
{
    FixtureCase const& c = GetParam();
    TempFolder folder;
    std::string const path = folder.File(std::string(c.label) + c.extension);
    SoundRecipe recipe;
    recipe.format = c.format;
    recipe.channels = c.channels;
    // At 1 MB, a block of floats holds 1048576 / 8 = 131072 stereo frames or 1048576 / 12 = 87381
    // frames of three channels. This length therefore spans two blocks in stereo and three with
    // three channels, which makes the envelope carry on across block borders.
    recipe.frames = 200003;
    recipe.sampleRate = c.sampleRate;
    ASSERT_TRUE(WriteSoundFile(path, recipe));
    std::vector<float> const samples = ReadSoundFile(path);
    QXSampleBuffer<float> planar;
    // The fixture's own rate is passed here, unlike in CopyAll, since the envelope's sample rate
    // is compared further down.
    ASSERT_TRUE(planar.AllocateClean(c.channels, recipe.frames, c.sampleRate));
    for (unsigned long long f = 0; f < recipe.frames; ++f)
        for (unsigned int channel = 0; channel < c.channels; ++channel)
            *planar.SamplePtr(channel, f) = samples[f * c.channels + channel];
    QVSampleEnvelope expected;
    // This is the single-pass reference: the whole sound is integrated at once, with no block
    // borders that could disturb an entry.
    ASSERT_TRUE(expected.AllocateAndIntegrateSamples(planar));

    mServices.waveform = true;
    QVAudioResourcePrefs::sShared.providerReadBlockSizeMB = 1;
    for (bool mapping : {false, true}) {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        QVProvider provider(EnginePath(path));
        ASSERT_EQ(provider.LoadSoundSync(), 0) << c.label;
        QVSampleEnvelope const* const envelope = provider.GetEnvelope();
        ASSERT_NE(envelope, nullptr);
        // A fatal check, because the loops below take their bounds from the expected envelope and
        // would index past the end of a shorter one.
        ASSERT_EQ(envelope->MinimaxCountPerChannel(), expected.MinimaxCountPerChannel());
        EXPECT_EQ(envelope->SampleRate(), expected.SampleRate());
        for (unsigned int channel = 0; channel < c.channels; ++channel)
            for (unsigned int g = 0; g < expected.GroupCount(); ++g)
                for (unsigned int e = 0; e < expected.MinimaxCountInGroup(g); ++e)
                    ASSERT_EQ(*envelope->MinimaxPtrConst(channel, g, e), *expected.MinimaxPtrConst(channel, g, e))
                        << c.label << (mapping ? " mapped" : " decoded") << ", channel " << channel << ", group " << g
                        << ", entry " << e;
    }
    DrainReleaseQueue();
}

// The rows vary sample width, channel count, rate and byte order. 24-bit frames take 6 bytes in
// stereo and 9 with three channels, so mapped samples can't be read as aligned words, and AIFF
// stores its PCM big-endian. FLAC is the compressed row, and the one where a mapping must be
// declined.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProviderFixtureTest,
    ::testing::Values(FixtureCase{"wav16", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},
                      FixtureCase{"wav24", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, true},
                      FixtureCase{"wav24stereo", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, true},
                      FixtureCase{"wav32", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, true},
                      FixtureCase{"wavu8", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true},
                      FixtureCase{"wavfloat", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true},
                      FixtureCase{"wavfloat3", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, true},
                      FixtureCase{"wav16_48k", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, 48000},
                      FixtureCase{"wav24_48k", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, true, 48000},
                      FixtureCase{"wavfloat_48k", ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true, 48000},
                      FixtureCase{"wavdouble", ".wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, true},
                      FixtureCase{"aiff16", ".aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true},
                      FixtureCase{"aiff24", ".aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, true},
                      FixtureCase{"flac16", ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, false}),
    [](::testing::TestParamInfo<FixtureCase> const& info) { return std::string(info.param.label); });

// An MP3 file is always decoded, to the MP3 reader's own samples.
TEST(ProviderTest, Mp3IsDecodedEvenWithMapping)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    std::string const path = folder.File("tone.mp3");
    Mp3Recipe recipe;
    recipe.frames = 5000;
    ASSERT_TRUE(WriteMp3File(path, MakeMp3(recipe)));

    std::unique_ptr<QVSoundFileReader> reader(QVSoundFileReader::New(EnginePath(path), true));
    ASSERT_NE(reader, nullptr);
    // Sizes come from the reader's info and not from the recipe, so the test holds for whatever
    // length the MP3 reader announces.
    unsigned int const channels = reader->GetFileInfo().channelCount;
    std::vector<float> expected(reader->GetFileInfo().frameCount * channels);
    unsigned long long count = reader->GetFileInfo().frameCount;
    ASSERT_EQ(reader->ReadNextFrames(expected.data(), &count), 0);

    QVProvider provider(EnginePath(path));
    // No preference is changed in this test. FileShrunkSinceRegistrationIsDecodedNotOverread
    // starts the same way and gets a mapped WAV, so it is the kind of file that leads to decoding
    // here.
    EXPECT_EQ(provider.GetMode(), kQVProviderModeDecoded);
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    EXPECT_TRUE(BitIdentical(CopyAll(provider), expected));
    EXPECT_EQ(provider.GetReaderName(), AKString("Mad"));
    DrainReleaseQueue();
}

// The done state covers failure as well as success, so a caller has to look at GetError to tell
// them apart. The constructor has no status to return; Reinit on the same path gives the matching
// status code.
TEST(ProviderTest, MissingAndUnusableFilesEndDoneWithTheirError)
{
    ProviderTestServices services;
    TempFolder folder;
    LogCapture log;
    {
        QVProvider provider(EnginePath(folder.File("gone.wav")));
        EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
        EXPECT_EQ(provider.GetError(), kQVProviderErrorNotFound);
        EXPECT_EQ(provider.GetMode(), kQVProviderModeNone);
        EXPECT_FALSE(provider.GetFileInfo().IsValid());
        EXPECT_EQ(provider.GetInfoString(), AKString("(Unknown Format)"));
        // The name part drops the folder and the extension, and it is available even though the
        // file is not.
        EXPECT_EQ(provider.GetNameAndInfoString(), AKString("gone / (Unknown Format)"));
        EXPECT_EQ(provider.Reinit(EnginePath(folder.File("gone.wav"))), kQVErrorProviderSoundFileNotFound);
        // Loading can start from the idle state alone, and a provider that failed at construction
        // is already done.
        EXPECT_EQ(provider.LowLoadStart(), kQVErrorProviderInternalBadState);
        EXPECT_EQ(provider.LoadingProgress(), 0.0);
    }
    EXPECT_TRUE(HasLine(log, "Can't build provider with not found sound file"));

    // 300 equal bytes carry no WAV header, so the .wav extension alone must not make the file
    // usable. The file exists, which is why the error differs from the one for gone.wav.
    WriteBytes(folder.File("noise.wav"), std::vector<unsigned char>(300, 0x5A));
    QVProvider unusable(EnginePath(folder.File("noise.wav")));
    EXPECT_EQ(unusable.GetError(), kQVProviderErrorUnusable);
    EXPECT_EQ(unusable.Reinit(EnginePath(folder.File("noise.wav"))), kQVErrorProviderSoundFileUnknownFormat);
}

// Block sizes follow the preference and the channel count; the states move
// 0 -> 1 -> 2 -> 3 with one step per block, and a step out of turn is refused.
TEST(ProviderTest, LoadingStepsAndStates)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    TempFolder folder;
    SoundRecipe stereo;
    // Far fewer frames than one block holds, so a single step reads the whole sound.
    stereo.frames = 44100;
    ASSERT_TRUE(WriteSoundFile(folder.File("stereo.wav"), stereo));
    SoundRecipe three;
    three.channels = 3;
    three.frames = 10;
    ASSERT_TRUE(WriteSoundFile(folder.File("three.wav"), three));

    QVProvider provider(EnginePath(folder.File("stereo.wav")));
    EXPECT_EQ(provider.GetState(), kQVProviderStateIdle);
    EXPECT_EQ(provider.LowLoadNext(), kQVErrorProviderInternalBadState);
    ASSERT_EQ(provider.LowLoadStart(), 0);
    // The two block sizes checked in this test both fit 8388608 bytes of floats: divided by 2 * 4
    // bytes that is 1048576 frames, and divided by 3 * 4 bytes it is 699050 after rounding down to
    // whole frames.
    EXPECT_EQ(provider.GetBlockFrames(), 1048576u);
    EXPECT_EQ(provider.GetState(), kQVProviderStateLoading);
    // A refused start must leave the running load alone; the steps below carry on from where it
    // stood.
    EXPECT_EQ(provider.LowLoadStart(), kQVErrorProviderInternalBadState);
    EXPECT_FALSE(provider.IsSoundDataCompletelyAvailable());
    ASSERT_EQ(provider.LowLoadNext(), 0);
    // The first step delivers all 44100 frames, yet the state is still loading and the progress is
    // already 1.0. It takes a further step to find the end of the file, so progress must not be
    // used as the sign that loading is over.
    EXPECT_EQ(provider.GetState(), kQVProviderStateLoading);
    EXPECT_EQ(provider.LoadingFrameCount(), 44100u);
    EXPECT_EQ(provider.LoadingProgress(), 1.0);
    ASSERT_EQ(provider.LowLoadNext(), 0);
    EXPECT_EQ(provider.GetState(), kQVProviderStateLoaded);
    // The last transition belongs to LowLoadEnd. Code that drives the steps by hand has to call
    // it, while LoadSoundSync arrives at the done state by itself.
    provider.LowLoadEnd();
    EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
    // The memory reported is that of the float samples: 2 * 44100 * 4 = 352800 bytes, although
    // other sizes may be stored in the file.
    EXPECT_EQ(provider.GetUsedMemory(), 2u * 44100u * sizeof(float));
    EXPECT_EQ(provider.LoadSoundSync(), 0);  // done already: nothing

    QVProvider threeChannels(EnginePath(folder.File("three.wav")));
    ASSERT_EQ(threeChannels.LowLoadStart(), 0);
    EXPECT_EQ(threeChannels.GetBlockFrames(), 699050u);
    DrainReleaseQueue();
}

TEST(ProviderTest, ColoursFollowTheID)
{
    AKString name;
    EXPECT_EQ(QVProviderGetUIDataColor(1, &name), AGColor::FromRGBA(0, 128, 0));
    EXPECT_EQ(name, AKString("Green"));
    EXPECT_EQ(QVProviderGetUIDataColor(6, &name), AGColor::FromRGBA(64, 0, 128));
    EXPECT_EQ(name, AKString("Violet"));
    // The name still holds "Violet" from the call before, so this also checks that an ID without a
    // colour clears it.
    EXPECT_EQ(QVProviderGetUIDataColor(9, &name), kAGColorBlack);
    EXPECT_TRUE(name.IsEmpty());

    // Fixes the ID counter, so that the next two providers get 8 and 9 whatever ran before. The
    // colour function gives black for 9, but the ninth provider is green like ID 1: a provider
    // wraps its ID into 1 to 8 before asking. Neither file exists, and the ID and colour are
    // assigned all the same.
    QVProvider::SetNextIDForTesting(8);
    QVProvider eighth(AKFilePath("/nowhere/x.wav"));
    EXPECT_EQ(eighth.GetID(), 8u);
    EXPECT_EQ(eighth.GetColor(), AGColor::FromRGBA(128, 0, 0));
    QVProvider ninth(AKFilePath("/nowhere/y.wav"));
    EXPECT_EQ(ninth.GetID(), 9u);
    EXPECT_EQ(ninth.GetColor(), AGColor::FromRGBA(0, 128, 0));
}

// A reader standing in for files whose real length differs from the header.
class LyingReader final : public QVSoundFileReader
{
public:
    // Static because the factory's maker receives nothing but a path. It must be set before the
    // reader opens, since Open works it into the available length.
    static long long sSurplus;  // frames delivered beyond (or, negative, short of) the info

    explicit LyingReader(AKFilePath const& path) : QVSoundFileReader("Lying", path) {}
    ~LyingReader() override { Close(); }

    // Has the signature that SetMakerForTesting takes. The reader comes back as a raw pointer,
    // already opened, for the caller to own; a failed Open shows through IsOpened.
    static QVSoundFileReader* Make(AKFilePath const& path)
    {
        auto* reader = new LyingReader(path);
        reader->Open();
        return reader;
    }

    bool IsOpened() const override { return mOpened; }
    int Open() override
    {
        // The info is read from the real file, so format and channel count are true and the length
        // is the one thing that can disagree.
        mOpened = QVSoundFileReader::ReadSoundInfo(mPath, &mFileInfo, nullptr, nullptr) == 0;
        // The sum is made in signed arithmetic so that a negative surplus subtracts: 1000 frames
        // and -400 leave 600. The surplus must not go below minus the frame count, or the cast
        // back would wrap to a huge length.
        mAvailable = static_cast<unsigned long long>(static_cast<long long>(mFileInfo.frameCount) + sSurplus);
        return mOpened ? 0 : kQVErrorProviderInternalError;
    }
    void Close() override { mOpened = false; }
    int ReadNextFrames(float* frames, unsigned long long* count) const override
    {
        // The position never passes the available length, because each read adds at most the
        // difference, so this unsigned subtraction can't wrap. At the end a read succeeds with a
        // count of 0, which is how the loader learns that nothing is left.
        unsigned long long const n = std::min(*count, mAvailable - mPosition);
        // 0.25 is exact in a float and differs from silence, so the test can tell delivered frames
        // from untouched ones.
        std::fill(frames, frames + n * mFileInfo.channelCount, 0.25f);
        mPosition += n;
        *count = n;
        return 0;
    }
    int SkipNextFrames(unsigned long long* count) const override
    {
        *count = 0;
        return 0;
    }

private:
    bool mOpened = false;
    unsigned long long mAvailable = 0;
};

long long LyingReader::sSurplus = 0;

TEST(ProviderTest, ShorterAndLongerFilesWarnAndKeepTheAnnouncedLength)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    TempFolder folder;
    SoundRecipe recipe;
    recipe.frames = 1000;
    ASSERT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
    // Installed before the providers are built, so that their loads go through the lying reader.
    QVProviderReaderFactory::SetMakerForTesting(LyingReader::Make);

    struct Case {
        long long surplus;
        int warning;
        char const* text;
        int steps;  // LowLoadNext calls until state 2
    };
    // The step counts show how the end is recognised. With -1000 nothing ever arrives, and the
    // load gives up after 11 empty steps; with -400 one step brings 600 frames and 11 empty ones
    // follow, making 12. With a surplus, the first step fills the announced 1000 frames and the
    // second finds the extra ones.
    for (Case const& c : {Case{-1000, kQVWarningProviderSoundDurationLower, "(-1000 frames)", 11},
                          Case{-400, kQVWarningProviderSoundDurationLower, "(-400 frames)", 12},
                          Case{+70, kQVWarningProviderSoundDurationGreater, "(+70 frames)", 2},
                          // A surplus the decoder delivers over several of its runs.
                          Case{+70000, kQVWarningProviderSoundDurationGreater, "(+70000 frames)", 2}}) {
        LyingReader::sSurplus = c.surplus;
        LogCapture log;
        QVProvider provider(EnginePath(folder.File("a.wav")));
        ASSERT_EQ(provider.LowLoadStart(), 0);
        int steps = 0;
        // The limit of 50 keeps a load that never leaves the loading state from hanging the test;
        // the step count below then fails instead.
        while (provider.GetState() == kQVProviderStateLoading && steps < 50) {
            ASSERT_EQ(provider.LowLoadNext(), 0);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.surplus;
        // A wrong length is a warning and not an error: the provider stays usable.
        EXPECT_EQ(provider.GetError(), kQVProviderErrorNone);
        EXPECT_TRUE(HasLine(log, std::to_string(c.warning))) << c.surplus;
        EXPECT_TRUE(HasLine(log, c.text)) << c.surplus;
        provider.LowLoadEnd();
        EXPECT_EQ(provider.LoadingFrameCount(), 1000u);
        // What was delivered is there; the frames never read stay silent.
        std::vector<float> const all = CopyAll(provider);
        // The frames expected to hold sound: 0 for -1000, 600 for -400, and 1000 for both
        // surpluses, whose extra frames are not kept.
        unsigned long long const delivered = std::min<long long>(1000, 1000 + c.surplus);
        for (unsigned long long f = 0; f < 1000; ++f)
            ASSERT_EQ(all[f * 2], f < delivered ? 0.25f : 0.0f) << f;
    }
    // The maker is shared by the whole process; left in place, it would hand the lying reader to
    // the tests that follow.
    QVProviderReaderFactory::SetMakerForTesting(nullptr);
    DrainReleaseQueue();
}

// A file that shrank after its info was read is never read past the end of
// its mapping: the load decodes what is left instead.
TEST(ProviderTest, FileShrunkSinceRegistrationIsDecodedNotOverread)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    std::string const path = folder.File("shrinks.wav");
    SoundRecipe recipe;
    recipe.frames = 200000;
    ASSERT_TRUE(WriteSoundFile(path, recipe));

    QVProvider provider(EnginePath(path));
    ASSERT_EQ(provider.GetMode(), kQVProviderModeMapped);
    // A 44-byte WAV header, then 4 bytes for each 16-bit stereo frame: 4044 bytes remain. The
    // provider has already read its info, so it still believes in 200000 frames and a mapping.
    TruncateFile(path, 44 + 4 * 1000);  // 1000 frames left
    LogCapture log;
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    // The mode is not fixed at construction: the load itself moved the provider from mapped to
    // decoded.
    EXPECT_EQ(provider.GetMode(), kQVProviderModeDecoded);
    EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
    EXPECT_TRUE(HasLine(log, std::to_string(kQVWarningProviderSoundDurationLower)));
    QXSampleBuffer<double> tail;
    ASSERT_TRUE(tail.AllocateClean(2, 512, 44100.0));
    // Frames 199000 to 199511 lie inside the announced length but far beyond the 1000 that remain.
    // The copy must still succeed there and give silence.
    EXPECT_TRUE(provider.CopySampleBuffer(&tail, -1, -1, 199000, false, nullptr));
    EXPECT_TRUE(tail.IsAlmostZero(kQVSampleRangeAll, 0.0));
    DrainReleaseQueue();
}

// An empty sound loads empty, with or without an envelope, in either mode.
TEST(ProviderTest, ZeroFrameSoundLoadsEmpty)
{
    ProviderTestServices services;
    services.waveform = true;
    ScopedAudioPrefs prefs;
    TempFolder folder;
    SoundRecipe recipe;
    recipe.frames = 0;
    ASSERT_TRUE(WriteSoundFile(folder.File("empty.wav"), recipe));
    for (bool mapping : {false, true}) {
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = mapping;
        LogCapture log;
        QVProvider provider(EnginePath(folder.File("empty.wav")));
        // A length of zero is still valid info, unlike that of a missing file.
        ASSERT_TRUE(provider.GetFileInfo().IsValid());
        EXPECT_EQ(provider.LoadSoundSync(), 0);
        EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
        EXPECT_EQ(provider.GetError(), kQVProviderErrorNone);
        // The streamed message is evaluated on failure alone, so front() is never called on an
        // empty list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        QXSampleBuffer<float> buffer;
        ASSERT_TRUE(buffer.AllocateClean(2, 16, 44100.0));
        // Starts at 99 so that the check for 0 proves the refused copy wrote the count.
        unsigned long long copied = 99;
        EXPECT_FALSE(provider.CopySampleBuffer(&buffer, -1, -1, 0, true, &copied));
        EXPECT_EQ(copied, 0u);
    }
    DrainReleaseQueue();
}

// Re-pointing a provider takes its sound away from readers at once, but the
// memory stays valid while a read section that may have loaded it runs, and
// goes on the first idle pass after it ends.
TEST(ProviderTest, ReinitDefersTheReleaseOfTheOldSound)
{
    ProviderTestServices services;
    TempFolder folder;
    SoundRecipe recipe;
    ASSERT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
    // The second file gets another signal, so the final comparison can't pass on samples left over
    // from the first.
    recipe.signal = Signal::Sine;
    ASSERT_TRUE(WriteSoundFile(folder.File("b.wav"), recipe));
    // Empties what earlier tests may have queued, since exact counts are checked below.
    DrainReleaseQueue();

    QVProvider provider(EnginePath(folder.File("a.wav")));
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    {
        // Held through a pointer so that this section can be ended in the middle of the block,
        // while the later one is still open.
        auto reading = std::make_unique<QVProviderReaders::Scope>();
        QVProviderSound const* old = provider.GetSound();
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(provider.Reinit(EnginePath(folder.File("b.wav"))), 0);
        EXPECT_EQ(provider.GetSound(), nullptr);
        EXPECT_EQ(provider.GetState(), kQVProviderStateIdle);
        EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 1u);
        // The reader that loaded the pointer before finishes its reads.
        for (int pass = 0; pass < 10; ++pass) {
            // Idle passes alone must not free the sound while the older section is open. Reading
            // through the old pointer after each pass would touch freed memory if one did.
            AKIdlingCenter::sShared.DoGlobalIdling();
            EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 1u) << pass;
            EXPECT_EQ(old->frameCount, recipe.frames);
        }
        // A section opened after the sound was taken back does not hold it.
        QVProviderReaders::Scope const later;
        // Ends the section that was open when the sound was taken back. One idle pass is then
        // enough, although the later section is still running.
        reading.reset();
        AKIdlingCenter::sShared.DoGlobalIdling();
        EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 0u);
    }

    QXSampleBuffer<float> buffer;
    ASSERT_TRUE(buffer.AllocateClean(2, 8, 44100.0));
    EXPECT_FALSE(provider.CopySampleBuffer(&buffer, -1, -1, 0, true, nullptr));  // idle: refused
    ASSERT_EQ(provider.LoadSoundSync(), 0);
    EXPECT_TRUE(BitIdentical(CopyAll(provider), ReadSoundFile(folder.File("b.wav"))));
    DrainReleaseQueue();
}

// Where every block runs within a call of the main thread, nothing can read
// a sound taken back: it goes at once, with or without idle passes.
TEST(ProviderTest, WithoutBlocksOffTheMainThreadTheOldSoundGoesAtOnce)
{
    ProviderTestServices services;
    // Tells the provider side that no reads happen outside the main thread, which removes the
    // reason for waiting on idle passes.
    services.readOffMainThread = false;
    TempFolder folder;
    SoundRecipe recipe;
    ASSERT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
    DrainReleaseQueue();

    // Allocated with new because Push further down takes the provider over; the pointer must not
    // be used after that call.
    auto* provider = new QVProvider(EnginePath(folder.File("a.wav")));
    ASSERT_EQ(provider->LoadSoundSync(), 0);
    ASSERT_EQ(provider->GetMode(), kQVProviderModeMapped);
    EXPECT_EQ(provider->Reinit(EnginePath(folder.File("a.wav"))), 0);
    EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 0u);
    ASSERT_EQ(provider->LoadSoundSync(), 0);
    // A whole provider goes through the same queue as a sound taken back by Reinit, and here it
    // too is gone before Push returns.
    QVProviderReleaseQueue::sShared.Push(provider);
    EXPECT_EQ(QVProviderReleaseQueue::sShared.Count(), 0u);
}

// The size limit is enforced by LowLoadStart, before a single step is run. The provider ends with
// the same error as a file of unknown format, so the returned status and the log line are what
// name the cause.
TEST(ProviderTest, FailedReadEndsWithEverythingReleasedLater)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    QVAudioResourcePrefs::sShared.providerSoundMaxSizeMB = 1;
    TempFolder folder;
    SoundRecipe recipe;
    recipe.frames = 300000;  // 1.2 MB of floats per channel
    ASSERT_TRUE(WriteSoundFile(folder.File("big.wav"), recipe));
    LogCapture log;
    QVProvider provider(EnginePath(folder.File("big.wav")));
    EXPECT_EQ(provider.LowLoadStart(), kQVErrorProviderSoundFileTooBig);
    EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
    EXPECT_EQ(provider.GetError(), kQVProviderErrorUnusable);
    EXPECT_EQ(provider.GetSound(), nullptr);
    EXPECT_TRUE(HasLine(log, "Can't build provider with biggest sound file"));
}

// A file replaced since its info was read by one of another channel count
// is not read into samples shaped for the old one: the load fails, the
// provider unusable, and nothing is written beyond the memory it has.
TEST(ProviderTest, FileWithOtherChannelsSinceRegistrationIsRefused)
{
    ProviderTestServices services;
    ScopedAudioPrefs prefs;
    QVAudioResourcePrefs::sShared.providerUseMemoryMapping = false;
    TempFolder folder;
    std::string const path = folder.File("grows.wav");
    // The refusal is checked for two sample encodings, 16-bit PCM and double, since the width of
    // the stored samples must not matter to it.
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_DOUBLE}) {
        SoundRecipe recipe;
        recipe.format = format;
        recipe.channels = 1;
        recipe.frames = 5000;
        ASSERT_TRUE(WriteSoundFile(path, recipe));
        // Built while the file is mono, so its samples are shaped for 5000 floats. The file
        // rewritten below has six channels, and the same number of frames would need 30000.
        QVProvider provider(EnginePath(path));
        ASSERT_EQ(provider.GetMode(), kQVProviderModeDecoded);
        recipe.channels = 6;
        ASSERT_TRUE(WriteSoundFile(path, recipe));
        EXPECT_NE(provider.LoadSoundSync(), 0) << format;
        EXPECT_EQ(provider.GetState(), kQVProviderStateDone);
        EXPECT_EQ(provider.GetError(), kQVProviderErrorUnusable);
        // After the failure no sound is published, so a reader finds null and not a partly filled
        // sound.
        EXPECT_EQ(provider.GetSound(), nullptr);
    }
    DrainReleaseQueue();
}

}  // namespace
