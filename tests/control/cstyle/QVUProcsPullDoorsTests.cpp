// A host pulls a real-time document's blocks through the C-style interface
// on a thread of its own while the document's audio state changes through
// every door that can change it: the C-style release and preparation, the
// device's preparation through the document manager, the close, and other
// documents prepared and closed beside it. Each pull copies either silence
// or one whole block in the format the source holds at that moment: the
// channels and frames written, and the levels, always match one block.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleRealTimeEngine.h"
#include "audio/format/QVAudioInfo.h"
#include "engine/documents/QVDocumentMgr.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr unsigned int kHostChannels = 8;
constexpr unsigned int kHostFrames = 1024;
// What the host writes into its buffers before each pull: a value no block
// holds, so what the pull wrote shows.
constexpr double kUnwritten = 9.0;
constexpr int kDocumentUnknown = -554;

// The channels and frames one pull wrote; {-1, -1} when what it wrote is
// no single block (a channel shorter than another, a level that is not its
// channel's peak, a sample out of range).
struct Shape {
    int channels = 0;
    int frames = 0;
    bool operator==(Shape const& other) const { return channels == other.channels && frames == other.frames; }
};
constexpr Shape kTorn{-1, -1};

std::string ShapeText(Shape shape) { return std::to_string(shape.channels) + "x" + std::to_string(shape.frames); }

// A host's pull with channel count 0 and frame count 0 (every prepared
// channel, the whole block) into buffers larger than any format here.
class HostPull
{
public:
    HostPull() : mStorage(kHostChannels, std::vector<double>(kHostFrames)), mLevels(kHostChannels)
    {
        for (unsigned int c = 0; c < kHostChannels; ++c)
            mChannels[c] = mStorage[c].data();
    }

    int Pull(int document, Shape* shape)
    {
        for (std::vector<double>& channel : mStorage)
            std::fill(channel.begin(), channel.end(), kUnwritten);
        std::fill(mLevels.begin(), mLevels.end(), kUnwritten);
        int const status = _QX_audioCopyNextBuffer64(document, mChannels, mLevels.data(), 0, 0);
        *shape = Written();
        return status;
    }

    // The loudest level the last pull wrote.
    double Peak() const
    {
        double peak = 0.0;
        for (double level : mLevels)
            peak = level != kUnwritten ? std::max(peak, level) : peak;
        return peak;
    }

private:
    Shape Written() const
    {
        Shape shape;
        while (shape.frames < static_cast<int>(kHostFrames) && mStorage[0][shape.frames] != kUnwritten)
            ++shape.frames;
        for (unsigned int c = 0; c < kHostChannels; ++c) {
            double peak = 0.0;
            int frames = 0;
            while (frames < static_cast<int>(kHostFrames) && mStorage[c][frames] != kUnwritten) {
                if (!(std::fabs(mStorage[c][frames]) <= 1.0))
                    return kTorn;
                peak = std::max(peak, std::fabs(mStorage[c][frames]));
                ++frames;
            }
            bool const written = frames > 0 || mLevels[c] != kUnwritten;
            if (!written)
                break;
            if (frames != shape.frames || mLevels[c] != peak || static_cast<int>(c) != shape.channels)
                return kTorn;
            ++shape.channels;
        }
        // Nothing beyond the written channels.
        for (unsigned int c = static_cast<unsigned int>(shape.channels); c < kHostChannels; ++c) {
            if (mLevels[c] != kUnwritten || mStorage[c][0] != kUnwritten)
                return kTorn;
        }
        return shape.channels == 0 ? Shape{} : shape;
    }

    std::vector<std::vector<double>> mStorage;
    double* mChannels[kHostChannels];
    std::vector<double> mLevels;
};

// Sounds load on the engine's loader: asking for the state is a call of the
// host like any other.
bool WaitLoaded(int provider)
{
    for (int i = 0; i < 1000; ++i) {
        int state = 0;
        EXPECT_EQ(_QX_getProviderState(provider, &state, nullptr), 0);
        if (state == 2)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class PullDoors : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sFolder = new SoundFixtures::TempFolder();
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = static_cast<unsigned long long>(kRate);
        recipe.signal = SoundFixtures::Signal::Sine;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(sFolder->File("tone.wav"), recipe));
        ASSERT_EQ(_QX_newProviderWithSound(sFolder->File("tone.wav").c_str(), &sProvider), 0);
        ASSERT_TRUE(WaitLoaded(sProvider));
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }

    // A real-time document playing the looped tone, prepared through the
    // C-style interface.
    int NewPlayingDocument(unsigned int channels, unsigned int frames)
    {
        int document = 0;
        int sequence = 0;
        EXPECT_EQ(_QX_newDocument("pulled", &document), 0);
        EXPECT_EQ(_QX_createSequenceWithProvider(document, "", static_cast<unsigned int>(sProvider), &sequence), 0);
        int* ids = nullptr;
        int count = 0;
        EXPECT_EQ(_QX_getAttachedPlayers(document, sequence, &ids, &count), 0);
        EXPECT_EQ(count, 1);
        int const player = count > 0 ? ids[0] : 0;
        EXPECT_EQ(_QX_setObjectParameter(document, player, "playable", "loop", 0, 1.0, 0.0), 0);
        EXPECT_EQ(_QX_audioPrepareResources(document, channels, frames, kRate), 0);
        EXPECT_EQ(_QX_setObjectParameter(document, player, "playable", "play", 0, 1.0, 0.0), 0);
        return document;
    }

    static SoundFixtures::TempFolder* sFolder;
    static int sProvider;
};

SoundFixtures::TempFolder* PullDoors::sFolder = nullptr;
int PullDoors::sProvider = 0;

void PrepareDevice(unsigned int channels, unsigned int frames)
{
    QVAudioInfo format;
    ASSERT_TRUE(format.Setup(channels, frames, kRate));
    QVDocumentMgr::sShared.PrepareRealTimeAudioResources(format);
}

// A source prepared again through the device's door copies the device's
// format; released there, it copies nothing.
TEST_F(PullDoors, APullCopiesTheFormatTheSourceHoldsWhicheverDoorPreparedIt)
{
    struct Row {
        Shape host;
        Shape device;
    };
    for (Row const& row : {Row{{2, 64}, {4, 128}}, Row{{4, 128}, {2, 64}}}) {
        SCOPED_TRACE("host " + ShapeText(row.host) + ", device " + ShapeText(row.device));
        int const document = NewPlayingDocument(static_cast<unsigned int>(row.host.channels),
                                                static_cast<unsigned int>(row.host.frames));
        HostPull pull;
        Shape shape;
        ASSERT_EQ(pull.Pull(document, &shape), 0);
        EXPECT_EQ(ShapeText(shape), ShapeText(row.host));
        PrepareDevice(static_cast<unsigned int>(row.device.channels), static_cast<unsigned int>(row.device.frames));
        ASSERT_EQ(pull.Pull(document, &shape), 0);
        EXPECT_EQ(ShapeText(shape), ShapeText(row.device));
        QVDocumentMgr::sShared.ReleaseRealTimeAudioResources();
        ASSERT_EQ(pull.Pull(document, &shape), 0);
        EXPECT_EQ(ShapeText(shape), ShapeText(Shape{}));
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }
}

// What a host's audio thread saw while the main thread went through a door.
struct Stream {
    int document = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> pulls{0};
    // Pulls that gave the shape and status expected after the last change.
    std::atomic<int> settled{0};
    std::atomic<int> expectedChannels{0};
    std::atomic<int> expectedFrames{0};
    std::atomic<int> expectedStatus{0};
    std::atomic<int> torn{0};
    std::atomic<int> heard{0};
    std::atomic<int> badStatus{0};
};

void RunStream(Stream* stream)
{
    HostPull pull;
    while (!stream->stop.load()) {
        Shape shape;
        int const status = pull.Pull(stream->document, &shape);
        if (shape == kTorn)
            ++stream->torn;
        if (pull.Peak() > 0.01)
            ++stream->heard;
        if (status != 0 && status != kDocumentUnknown)
            ++stream->badStatus;
        if (status == stream->expectedStatus.load() && shape.channels == stream->expectedChannels.load() &&
            shape.frames == stream->expectedFrames.load())
            ++stream->settled;
        ++stream->pulls;
        // About the pace of a device, so that the main thread finds the
        // gate free between blocks.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// Waits until the stream has pulled `count` blocks of the expected shape and
// status since the expectation was set; false after a minute without.
bool WaitSettled(Stream& stream, Shape expected, int status, int count)
{
    stream.expectedChannels = expected.channels;
    stream.expectedFrames = expected.frames;
    stream.expectedStatus = status;
    stream.settled = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (stream.settled.load() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct DoorCase {
    char const* name;
    // The change through the door and the state it leaves.
    std::function<void(int document)> change;
    Shape changed;
    int changedStatus;
    // Back to the first state (null: the change is final).
    std::function<void(int document)> back;
};

class PullDoorsRace : public PullDoors, public ::testing::WithParamInterface<DoorCase>
{};

constexpr Shape kFirst{2, 64};
constexpr int kRounds = 12;

TEST_P(PullDoorsRace, EveryPullCopiesSilenceOrOneWholeBlockInTheSourcesFormat)
{
    DoorCase const& door = GetParam();
    Stream stream;
    stream.document = NewPlayingDocument(kFirst.channels, kFirst.frames);
    std::thread audio(&RunStream, &stream);
    ASSERT_TRUE(WaitSettled(stream, kFirst, 0, 3));
    // The tone is heard before the doors open: the blocks copied are the
    // document's, not silence alone.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (stream.heard.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GT(stream.heard.load(), 0);
    for (int round = 0; round < (door.back ? kRounds : 1); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        door.change(stream.document);
        bool const changed = WaitSettled(stream, door.changed, door.changedStatus, 3);
        EXPECT_TRUE(changed) << "never pulled " << ShapeText(door.changed) << " with status " << door.changedStatus;
        if (door.back) {
            door.back(stream.document);
            EXPECT_TRUE(WaitSettled(stream, kFirst, 0, 3));
        }
        if (!changed)
            break;
    }
    stream.stop = true;
    audio.join();
    EXPECT_EQ(stream.torn.load(), 0);
    EXPECT_EQ(stream.badStatus.load(), 0);
    EXPECT_GT(stream.pulls.load(), 0);
    if (door.back) {
        EXPECT_EQ(_QX_closeDocument(stream.document), 0);
    }
}

void PrepareFirst(int document)
{
    EXPECT_EQ(_QX_audioPrepareResources(document, kFirst.channels, kFirst.frames, kRate), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Doors, PullDoorsRace,
    ::testing::Values(
        DoorCase{"Release", [](int document) { EXPECT_EQ(_QX_audioReleaseResources(document), 0); }, Shape{}, 0,
                 &PrepareFirst},
        DoorCase{"PrepareAgain", [](int document) { EXPECT_EQ(_QX_audioPrepareResources(document, 3, 96, kRate), 0); },
                 Shape{3, 96}, 0, &PrepareFirst},
        DoorCase{"PrepareAgainAtAnotherRate",
                 [](int document) { EXPECT_EQ(_QX_audioPrepareResources(document, 2, 64, kRate / 2), 0); },
                 Shape{2, 64}, 0, &PrepareFirst},
        DoorCase{"DevicePrepares", [](int) { PrepareDevice(5, 160); }, Shape{5, 160}, 0,
                 [](int document) {
                     QVDocumentMgr::sShared.ReleaseRealTimeAudioResources();
                     PrepareFirst(document);
                 }},
        DoorCase{"DeviceReleases",
                 [](int) {
                     PrepareDevice(2, 64);
                     QVDocumentMgr::sShared.ReleaseRealTimeAudioResources();
                 },
                 Shape{}, 0, &PrepareFirst},
        DoorCase{"AnotherDocumentPreparedAndClosed",
                 [](int) {
                     int other = 0;
                     EXPECT_EQ(_QX_newDocument("beside", &other), 0);
                     EXPECT_EQ(_QX_audioPrepareResources(other, 6, 512, kRate), 0);
                     EXPECT_EQ(_QX_closeDocument(other), 0);
                 },
                 kFirst, 0, [](int) {}},
        DoorCase{"Close", [](int document) { EXPECT_EQ(_QX_closeDocument(document), 0); }, Shape{}, kDocumentUnknown,
                 nullptr}),
    [](::testing::TestParamInfo<DoorCase> const& info) { return std::string(info.param.name); });

}  // namespace
