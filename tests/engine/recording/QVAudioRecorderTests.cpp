// Document recorder: files of each record format hold exactly the pushed
// blocks, pause and the toggles, a device change that ends the recording, a
// start that fails, numbered files, a write failure reported by the message
// thread's idle pass, and pushes from an audio thread while the message
// thread starts, pauses and stops.

#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKStatus.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "audio/format/QVAudioFormat.h"
#include "engine/recording/QVAudioRecorder.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace SoundFixtures;

namespace {

// Stereo blocks of 512 frames last about 11.6 ms at 44100 Hz. The expected lengths and times below
// are derived from these three values.
constexpr unsigned int kChannels = 2;
constexpr unsigned long long kBlockFrames = 512;
constexpr double kRate = 44100.0;

// A private document named "Doc" recording into a folder of its own, with
// the record format given; the previous preferences come back afterwards.
class RecorderTest : public ::testing::Test
{
protected:
    // The recorder needs a prepared device format before it can start, so the setup ends with
    // PrepareAudioResources. The preferences are shared by the process and are saved before the
    // first of them is changed.
    void SetUp() override
    {
        QVPrefs& prefs = QVPrefs::sShared;
        mSavedFolder = prefs.GetRecordSoundFolderPath();
        mSavedFormat = prefs.GetRecordSoundFormat();
        mSavedPCM = prefs.GetRecordSoundFormatInfo();
        prefs.SetRecordSoundFolderPath(AKFilePath((mFolder.Path() + "/").c_str()));
        UseFormat("wav", "16");
        // A plain pointer, because some tests delete the document halfway and set this to null.
        mDocument = new QVDocument(1, kQVDocumentFlagPrivate);
        ASSERT_EQ(mDocument->OnDocumentNew(AKString("Doc"), 0, false), 0);
        mRecorder = mDocument->GetAudioRecorder();
        ASSERT_NE(mRecorder, nullptr);
        QVAudioInfo info;
        ASSERT_TRUE(info.Setup(kChannels, kBlockFrames, kRate));
        mRecorder->PrepareAudioResources(info);
        ASSERT_TRUE(mBlock.Allocate(kChannels, kBlockFrames, kRate, true));
    }
    // Deleting the document closes a recording still running, before the folder member is
    // destroyed. After a test that deleted it already, the pointer is null and the delete does
    // nothing.
    void TearDown() override
    {
        delete mDocument;
        QVPrefs& prefs = QVPrefs::sShared;
        prefs.SetRecordSoundFolderPath(mSavedFolder);
        prefs.SetRecordSoundFormat(mSavedFormat);
        prefs.SetRecordSoundFormatInfo(mSavedPCM);
    }

    // Sets the preferences for recordings started afterwards, so a test calls it before
    // SetRecording(true).
    void UseFormat(char const* format, char const* pcm)
    {
        QVPrefs::sShared.SetRecordSoundFormat(QVAudioFormatFromAKString(AKString(format)));
        QVPrefs::sShared.SetRecordSoundFormatInfo(QVAudioPCMInfoFromAKString(AKString(pcm)));
    }

    // Pushes `count` blocks of the pattern signal, from frame `first` on.
    void Push(unsigned long long first, unsigned int count, unsigned int bits = 16)
    {
        // The pattern runs on across blocks and calls: with first = 30 * 512 = 15360, the block b
        // = 1 begins with pattern frame 15872. A block lost, doubled or out of order therefore
        // shows in the file.
        for (unsigned int b = 0; b < count; ++b) {
            for (unsigned int c = 0; c < kChannels; ++c)
                for (unsigned long long f = 0; f < kBlockFrames; ++f)
                    *mBlock.SamplePtr(c, f) = SignalSample(Signal::Pattern, first + b * kBlockFrames + f, c, bits);
            // The block is shared by all calls of Push, so two threads must not be in it at once;
            // the tests join their thread before they push again.
            mRecorder->PushNextAudioBlock(mBlock);
        }
    }

    // Returns a copy of the text, which stays valid when the recorder is gone. Tests take it while
    // the recording runs.
    std::string FilePath() const { return mRecorder->GetFilePath().c_str(); }

    TempFolder mFolder;
    QVDocument* mDocument = nullptr;
    // Belongs to the document and dangles once that is deleted.
    QVAudioRecorder* mRecorder = nullptr;
    QXSampleBuffer<double> mBlock;
    // The user's preferences from before the test, written back by TearDown.
    AKFilePath mSavedFolder;
    QVAudioFormat mSavedFormat;
    QVAudioPCMInfo mSavedPCM = 0;
};

// The file holds exactly the pattern's frames of the given ranges, in order.
void ExpectPatternFrames(std::string const& path, std::vector<std::pair<unsigned long long, unsigned long long>> ranges,
                         unsigned int bits = 16)
{
    // ReadSoundFile returns the channels interleaved, while info.frames counts a frame once for
    // both channels.
    SF_INFO info = {};
    std::vector<float> const samples = ReadSoundFile(path, &info);
    unsigned long long total = 0;
    for (auto const& range : ranges)
        total += range.second;
    // The header is checked with ASSERT, since the loops below index the samples by these numbers
    // and would read past the end of a shorter file.
    ASSERT_EQ(info.channels, static_cast<int>(kChannels));
    ASSERT_EQ(info.samplerate, static_cast<int>(kRate));
    ASSERT_EQ(static_cast<unsigned long long>(info.frames), total);
    // Counts file frames across all ranges, while f restarts with each one. File frame 3, channel
    // 1 is samples[3 * 2 + 1] = samples[7]. The comparison has no tolerance, so `bits` has to be
    // the depth the blocks were pushed with.
    unsigned long long at = 0;
    for (auto const& range : ranges)
        for (unsigned long long f = 0; f < range.second; ++f, ++at)
            for (unsigned int c = 0; c < kChannels; ++c)
                ASSERT_EQ(samples[at * kChannels + c], SignalSample(Signal::Pattern, range.first + f, c, bits))
                    << "file frame " << at << " channel " << c;
}

// The two texts choose the file format through the preferences, and `bits` the depth of the test
// signal. pcm and bits must name the same depth, or the exact comparison fails.
struct FormatCase {
    char const* format;
    char const* pcm;
    unsigned int bits;
};

// By its values: the default printer shows the text pointers' bytes, which
// change from build to build and so change the test's listed name.
void PrintTo(FormatCase const& c, std::ostream* os) { *os << c.format << " " << c.pcm << "-bit"; }

// Joins the recorder's setup with a FormatCase as the parameter; SetUp's 16-bit WAV is replaced by
// the test itself.
class RecorderFormatTest : public RecorderTest, public ::testing::WithParamInterface<FormatCase>
{};

TEST_P(RecorderFormatTest, TheFileHoldsThePushedBlocksSampleExact)
{
    FormatCase const& format = GetParam();
    UseFormat(format.format, format.pcm);
    ASSERT_TRUE(mRecorder->SetRecording(true));
    // The idle pass writes these 30 blocks out; the 20 pushed after it are left for the stop to
    // write. The file must join both parts without a gap.
    Push(0, 30, format.bits);
    AKIdlingCenter::sShared.DoGlobalIdling();
    Push(30 * kBlockFrames, 20, format.bits);
    // 50 blocks are 25600 frames, about 0.580 s. Blocks still waiting to be written count as well.
    EXPECT_NEAR(mRecorder->CurrentTime(), 50.0 * kBlockFrames / kRate, 1e-9);
    std::string const path = FilePath();
    EXPECT_NE(path.find("Doc Rec001."), std::string::npos) << path;
    ASSERT_TRUE(mRecorder->SetRecording(false));
    EXPECT_EQ(mRecorder->CurrentTime(), 0.0);
    ExpectPatternFrames(path, {{0, 50 * kBlockFrames}}, format.bits);
}

// Three file types at two depths each, so the test runs six times.
INSTANTIATE_TEST_SUITE_P(Formats, RecorderFormatTest,
                         ::testing::Values(FormatCase{"wav", "16", 16}, FormatCase{"wav", "24", 24},
                                           FormatCase{"aiff", "16", 16}, FormatCase{"aiff", "24", 24},
                                           FormatCase{"flac", "16", 16}, FormatCase{"flac", "24", 24}));

TEST_F(RecorderTest, PauseDropsBlocksAndTheToggleGoesOnInTheSameFile)
{
    // Pausing while idle does nothing.
    EXPECT_FALSE(mRecorder->SetPaused(true));
    // False means that nothing changed, and the change stamp stays at 0 accordingly.
    EXPECT_FALSE(mRecorder->DoTogglePaused());
    EXPECT_FALSE(mRecorder->IsPaused());
    EXPECT_EQ(mRecorder->GetChangeStamp(), 0u);

    ASSERT_TRUE(mRecorder->DoToggleRecording());
    EXPECT_TRUE(mRecorder->IsRecording());
    unsigned int stamp = mRecorder->GetChangeStamp();
    Push(0, 4);
    EXPECT_TRUE(mRecorder->DoTogglePaused());
    EXPECT_TRUE(mRecorder->IsPaused());
    EXPECT_GT(mRecorder->GetChangeStamp(), stamp);
    // The pattern from frame 10000 on appears nowhere else in this test, so any of it reaching the
    // file would break the comparison at the end.
    Push(10000, 3);  // dropped
    // Already paused, so this call changes nothing and says so.
    EXPECT_FALSE(mRecorder->SetPaused(true));
    stamp = mRecorder->GetChangeStamp();
    std::string const path = FilePath();

    // Toggling the recording while paused leaves the pause only.
    EXPECT_TRUE(mRecorder->DoToggleRecording());
    EXPECT_TRUE(mRecorder->IsRecording());
    EXPECT_FALSE(mRecorder->IsPaused());
    EXPECT_GT(mRecorder->GetChangeStamp(), stamp);
    EXPECT_EQ(FilePath(), path);
    // Goes on at frame 2048, right after the first four blocks. The file then reads as one
    // unbroken range although three blocks were pushed in between.
    Push(4 * kBlockFrames, 2);

    // A pause at the stop is cleared with it.
    EXPECT_TRUE(mRecorder->SetPaused(true));
    EXPECT_TRUE(mRecorder->SetRecording(false));
    EXPECT_FALSE(mRecorder->IsPaused());
    // A second stop finds no recording to end and returns false.
    EXPECT_FALSE(mRecorder->SetRecording(false));
    Push(50000, 1);  // not recording: dropped
    // Four blocks before the pause and two after it: 6 * 512 = 3072 frames.
    ExpectPatternFrames(path, {{0, 6 * kBlockFrames}});
}

TEST_F(RecorderTest, ANewDeviceFormatOrItsReleaseEndsTheRecording)
{
    // Differs from the recording's format in channels, block size and rate.
    QVAudioInfo mono;
    ASSERT_TRUE(mono.Setup(1, 256, 48000.0));
    // The first pass changes the device format, the second releases the device.
    for (bool release : {false, true}) {
        ASSERT_TRUE(mRecorder->SetRecording(true));
        Push(0, 3);
        std::string const path = FilePath();
        unsigned int const stamp = mRecorder->GetChangeStamp();
        if (release)
            mRecorder->ReleaseAudioResources();
        else
            mRecorder->PrepareAudioResources(mono);
        EXPECT_FALSE(mRecorder->IsRecording());
        EXPECT_GT(mRecorder->GetChangeStamp(), stamp);
        // The file can be read in full at once, so the blocks still queued were written and the
        // file closed within the call that ended the recording.
        ExpectPatternFrames(path, {{0, 3 * kBlockFrames}});
        QVAudioInfo stereo;
        ASSERT_TRUE(stereo.Setup(kChannels, kBlockFrames, kRate));
        // Back to the stereo format, as the next pass can't start a recording without it.
        mRecorder->PrepareAudioResources(stereo);
    }
}

TEST_F(RecorderTest, AFailedStartSetsTheErrorUntilTheNextStart)
{
    // Takes away the format prepared by SetUp, which makes the start fail.
    mRecorder->ReleaseAudioResources();
    LogCapture log;
    EXPECT_FALSE(mRecorder->SetRecording(true));
    EXPECT_TRUE(mRecorder->HasError());
    EXPECT_FALSE(mRecorder->IsRecording());
    // The failed first start leaves neither a path nor a new change stamp; the error flag alone
    // tells of it.
    EXPECT_TRUE(mRecorder->GetFilePath().IsEmpty());
    EXPECT_EQ(mRecorder->GetChangeStamp(), 0u);

    QVAudioInfo info;
    ASSERT_TRUE(info.Setup(kChannels, kBlockFrames, kRate));
    mRecorder->PrepareAudioResources(info);
    EXPECT_TRUE(mRecorder->SetRecording(true));
    // The start that succeeds clears the flag, no call is needed to reset it.
    EXPECT_FALSE(mRecorder->HasError());
}

// Searches for the text anywhere within a single line; text spread over two lines isn't found.
bool LogHas(LogCapture const& log, std::string const& text)
{
    for (std::string const& line : log.Lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Every start names its whole path in the log; a start on a full disk
// leaves no empty file behind and says why.
TEST_F(RecorderTest, AStartLogsItsFileAndAStartOnAFullDiskLeavesNoFile)
{
    // The numbers run on over both passes: 001 is recorded and 002 fails as AIFF, then 003 is
    // recorded and 004 fails as WAV. A failed start uses up its number even though its file is
    // removed.
    for (char const* format : {"aiff", "wav"}) {
        SCOPED_TRACE(format);
        UseFormat(format, "16");
        {
            LogCapture log;
            ASSERT_TRUE(mRecorder->SetRecording(true));
            EXPECT_TRUE(LogHas(log, "\"" + FilePath() + "\"")) << FilePath();
            ASSERT_TRUE(mRecorder->SetRecording(false));
        }
        // The failed start takes the number after the good one.
        std::string const next = mFolder.File(std::string("Doc Rec") + (format[0] == 'a' ? "002.aiff" : "004.wav"));
        // A new capture, so that the lines searched below come from the failing start and not from
        // the good one.
        LogCapture log;
        {
            // The limit has a scope of its own around the one start. With 0 bytes allowed, not
            // even a file's header can be written.
            FileSizeLimit limit;
            ASSERT_NO_FATAL_FAILURE(limit.Set(0));
            EXPECT_FALSE(mRecorder->SetRecording(true));
        }
        EXPECT_TRUE(mRecorder->HasError());
        EXPECT_FALSE(mRecorder->IsRecording());
        EXPECT_FALSE(std::filesystem::exists(next)) << next;
        EXPECT_TRUE(LogHas(log, "\"" + next + "\": the file can't be written, it is removed"));
    }
    // Counts the files in the folder whatever their names, which also finds a leftover that the
    // check by name would miss.
    size_t files = 0;
    for (auto const& entry : std::filesystem::directory_iterator(mFolder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u) << "only the two good recordings";
}

TEST_F(RecorderTest, EachRecordingTakesTheNextNumber)
{
    std::vector<std::string> paths;
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(mRecorder->SetRecording(true));
        Push(0, 1);
        paths.push_back(FilePath());
        ASSERT_TRUE(mRecorder->SetRecording(false));
    }
    // The first number is 001, written with three digits, and the second recording doesn't
    // overwrite the first.
    EXPECT_EQ(paths[0], mFolder.File("Doc Rec001.wav"));
    EXPECT_EQ(paths[1], mFolder.File("Doc Rec002.wav"));
    ExpectPatternFrames(paths[1], {{0, kBlockFrames}});

    // A document deleted while it records closes its file.
    ASSERT_TRUE(mRecorder->SetRecording(true));
    Push(0, 2);
    std::string const last = FilePath();
    delete mDocument;
    // Keeps TearDown from deleting the document twice. mRecorder must not be used from here on.
    mDocument = nullptr;
    ExpectPatternFrames(last, {{0, 2 * kBlockFrames}});
}

TEST_F(RecorderTest, AWriteFailureIsReportedByTheMessageThread)
{
    ASSERT_TRUE(mRecorder->SetRecording(true));
    unsigned int const stamp = mRecorder->GetChangeStamp();

    FileSizeLimit limit;
    // A 16-bit stereo frame takes 4 bytes and a block 2048. Forty blocks need 81920 bytes, so the
    // limit is passed within the tenth block, at 20480 bytes.
    ASSERT_NO_FATAL_FAILURE(limit.Set(20000));
    LogCapture log;
    // The audio thread queues; nothing fails there, nothing is closed there.
    std::thread audio([this] { Push(0, 40); });
    audio.join();
    // The state between the pushes and the idle pass is kept in locals and compared once the limit
    // is lifted. By then the recording has ended and the log has grown.
    bool const recordingAfterPushes = mRecorder->IsRecording();
    size_t const linesAfterPushes = log.Lines().size();
    // The drain fails on the idle pass, which then ends the recording.
    AKIdlingCenter::sShared.DoGlobalIdling();
    // Pushes after the failure are ignored.
    std::thread late([this] { Push(0, 2); });
    late.join();
    limit.Lift();

    // Still recording and nothing logged after the pushes: the full disk is noticed when the queue
    // is written, not when it is filled.
    EXPECT_TRUE(recordingAfterPushes);
    EXPECT_EQ(linesAfterPushes, 0u);
    EXPECT_FALSE(mRecorder->IsRecording());
    EXPECT_TRUE(mRecorder->HasError());
    EXPECT_GT(mRecorder->GetChangeStamp(), stamp);
    // The time goes back to 0 as after an ordinary stop, though the recording ended by itself.
    EXPECT_EQ(mRecorder->CurrentTime(), 0.0);
    bool reported = false;
    for (std::string const& line : log.Lines())
        reported = reported || line.find("Recording of") != std::string::npos;
    EXPECT_TRUE(reported);

    // The next start clears the error and writes a new file.
    ASSERT_TRUE(mRecorder->SetRecording(true));
    EXPECT_FALSE(mRecorder->HasError());
    Push(0, 2);
    std::string const path = FilePath();
    ASSERT_TRUE(mRecorder->SetRecording(false));
    // Holds the two new blocks alone; nothing queued for the failed recording spills over into the
    // next file.
    ExpectPatternFrames(path, {{0, 2 * kBlockFrames}});
}

TEST_F(RecorderTest, AWriteFailureAtStopIsReported)
{
    ASSERT_TRUE(mRecorder->SetRecording(true));
    FileSizeLimit limit;
    ASSERT_NO_FATAL_FAILURE(limit.Set(20000));
    LogCapture log;
    // Queued, never drained by an idle pass: the stop writes them and fails.
    Push(0, 40);
    // Taken after the pushes, so that the changes counted below are those made by the stop.
    unsigned int const stamp = mRecorder->GetChangeStamp();
    // True tells that a recording was ended, not that its file is complete. The failed write shows
    // in HasError.
    EXPECT_TRUE(mRecorder->SetRecording(false));
    limit.Lift();

    EXPECT_FALSE(mRecorder->IsRecording());
    EXPECT_TRUE(mRecorder->HasError());
    // One change isn't enough here: the stamp must move at least twice during the stop.
    EXPECT_GT(mRecorder->GetChangeStamp(), stamp + 1);
    EXPECT_FALSE(log.Lines().empty());
}

// Whatever ends a recording, the log pairs its start with one stop line
// naming the file and the seconds it recorded; a pause or its end is no
// stop.
TEST_F(RecorderTest, EveryEndOfARecordingLogsItsFileAndItsDuration)
{
    // One way to end a recording, with the name that a failed check prints.
    struct Door {
        char const* name;
        std::function<void()> stop;
    };
    QVAudioInfo mono;
    ASSERT_TRUE(mono.Setup(1, 256, 48000.0));
    // The functions read mRecorder when they are called, not when the table is built. The entry
    // that deletes the document has to stay last, since the others need a living recorder.
    Door const doors[] = {
        {"stop", [this] { mRecorder->SetRecording(false); }},
        {"toggle", [this] { mRecorder->DoToggleRecording(); }},
        {"new device format", [this, &mono] { mRecorder->PrepareAudioResources(mono); }},
        {"device released", [this] { mRecorder->ReleaseAudioResources(); }},
        {"document closed",
         [this] {
             delete mDocument;
             mDocument = nullptr;
         }},
    };
    // Grows by one per pass, so each way of stopping must log a duration of its own: the first
    // records 4 blocks and logs 0.046, the last 8 blocks and 0.093.
    unsigned int blocks = 3;
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        if (mDocument == nullptr)
            break;
        QVAudioInfo stereo;
        ASSERT_TRUE(stereo.Setup(kChannels, kBlockFrames, kRate));
        // The pass before may have left the mono format or no device at all.
        mRecorder->PrepareAudioResources(stereo);
        LogCapture log;
        ASSERT_TRUE(mRecorder->SetRecording(true));
        std::string const path = FilePath();
        // The log names the recording by its file name without the extension. Both texts are taken
        // before the stop, which may delete the recorder.
        std::string const name = std::filesystem::path(path).stem().string();
        Push(0, blocks);
        // A pause and its end leave the file open.
        ASSERT_TRUE(mRecorder->DoTogglePaused());
        // While paused, this toggle ends the pause and keeps the recording, so no stop line may
        // come from it.
        ASSERT_TRUE(mRecorder->DoToggleRecording());
        Push(0, 1);
        door.stop();
        char seconds[32];
        // The + 1 is the block pushed after the pause. The time is in seconds with three decimals,
        // as the log prints it.
        std::snprintf(seconds, sizeof seconds, "%.3f", (blocks + 1) * kBlockFrames / kRate);
        std::vector<std::string> stops;
        for (std::string const& line : log.Lines())
            if (line.find(" Stop") != std::string::npos)
                stops.push_back(line);
        ASSERT_EQ(stops.size(), 1u) << "pauses, their ends and the stop: one stop line";
        // The whole line is compared, its newline included, so a change to the log's wording has
        // to be made here too.
        EXPECT_EQ(stops[0], "# Record <" + name + "> Stop: " + seconds + " sec. to:\"" + path + "\".\n");
        EXPECT_TRUE(LogHas(log, "# Record <" + name + "> Start: to:\"" + path + "\"."));
        ++blocks;
    }

    // A write failure ends the recording at the next idle pass: its error,
    // then its stop.
    mDocument = new QVDocument(1, kQVDocumentFlagPrivate);
    ASSERT_EQ(mDocument->OnDocumentNew(AKString("Doc"), 0, false), 0);
    mRecorder = mDocument->GetAudioRecorder();
    QVAudioInfo stereo;
    ASSERT_TRUE(stereo.Setup(kChannels, kBlockFrames, kRate));
    mRecorder->PrepareAudioResources(stereo);
    ASSERT_TRUE(mRecorder->SetRecording(true));
    std::string const path = FilePath();
    FileSizeLimit limit;
    ASSERT_NO_FATAL_FAILURE(limit.Set(20000));
    // Begins after the start, so the capture holds what the failure and the stop log.
    LogCapture log;
    Push(0, 40);
    AKIdlingCenter::sShared.DoGlobalIdling();
    limit.Lift();
    ASSERT_FALSE(mRecorder->IsRecording());
    // Taken once, since the searches below need their iterators to come from one and the same
    // vector.
    std::vector<std::string> const lines = log.Lines();
    auto const stop = std::find_if(lines.begin(), lines.end(), [](std::string const& line) {
        return line.find("# Record <") == 0 && line.find("> Stop: ") != std::string::npos;
    });
    ASSERT_NE(stop, lines.end()) << "no stop line after a write failure";
    EXPECT_NE(stop->find("to:\"" + path + "\"."), std::string::npos) << *stop;
    // Searches the lines before the stop line only, which checks the order as well as the presence
    // of the error.
    EXPECT_TRUE(std::any_of(lines.begin(), stop, [](std::string const& line) {
        return line.find("Recording of") != std::string::npos;
    })) << "the error comes first";
}

TEST_F(RecorderTest, AnAudioThreadPushesWhileTheMessageThreadStartsPausesAndStops)
{
    std::atomic<bool> done{false};
    std::thread audio([&] {
        // The thread has a block of its own and shares just the recorder and the flag with the
        // test.
        QXSampleBuffer<double> block;
        block.Allocate(kChannels, kBlockFrames, kRate, true);
        while (!done.load())
            mRecorder->PushNextAudioBlock(block);
    });
    // A pass with an even n starts a recording, pauses it, idles and resumes it; the next one
    // stops it, and its pause toggles find nothing to pause. Sixty passes make 30 starts and 30
    // stops while blocks keep coming in.
    for (int n = 0; n < 60; ++n) {
        mRecorder->DoToggleRecording();
        mRecorder->DoTogglePaused();
        AKIdlingCenter::sShared.DoGlobalIdling();
        mRecorder->DoTogglePaused();
        mRecorder->CurrentTime();
    }
    done.store(true);
    // The thread must have ended before the document is deleted by TearDown, because it pushes
    // into that document's recorder.
    audio.join();
    mRecorder->SetRecording(false);
    // No expectation is set on the files' contents, as the number of blocks that fall into each
    // recording depends on the timing of the threads.
    EXPECT_FALSE(mRecorder->HasError());
}

}  // namespace
