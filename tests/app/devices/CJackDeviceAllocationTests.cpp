// The JACK device's blocks allocate nothing: on a JACK server of the test's
// own, the program's one client plays through a CJackDevice whose callback
// reads, on the library's process thread, how many allocations that thread
// has made; from the tenth block on the figure stands still (the library's
// cycle, the client's rendering and the device's own work between blocks).
// Skipped, with the reason, where jackd cannot run.

#include "tests/support/EnvironmentSkip.h"
#include "app/devices/CJackDevice.h"
#include "tests/app/support/ProgramHarness.h"
#include "tests/support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Counts the blocks and notes the process thread's allocation count at the
// tenth and at the latest one; writes silence.
class CountingCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext(float const* const*, int, float* const* outputs, int outputCount, int frames,
                                          juce::AudioIODeviceCallbackContext const&) override
    {
        for (int channel = 0; channel < outputCount; ++channel) {
            for (int frame = 0; frame < frames; ++frame)
                outputs[channel][frame] = 0.0f;
        }
        unsigned long const count = AllocationProbe::ThisThreadCount();
        int const block = mBlocks.fetch_add(1) + 1;
        if (block == 10)
            mAtTenth.store(count);
        mLatest.store(count);
        mChannels.store(outputCount);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> mBlocks{0};
    std::atomic<unsigned long> mAtTenth{0};
    std::atomic<unsigned long> mLatest{0};
    std::atomic<int> mChannels{0};
};

TEST(CJackDeviceAllocation, TheBlocksOfAPlayingJackDeviceAllocateNothing)
{
    char folder[] = "/tmp/orvel-jack-alloc-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    JackTestServer server;
    std::string reason;
    if (!server.Start(256, std::string(folder) + "/jackd.log", &reason))
        ORVEL_SKIP_FOR_ENVIRONMENT() << reason;

    // Each request to the server waits a bounded time, and on a loaded
    // machine the server may answer after it: a scan or an open that ended
    // first is made again, and finds what the answer brought.
    CJackDeviceType type;
    EXPECT_TRUE(ProgramHarness::WaitFor(
        [&] {
            type.scanForDevices();
            return type.getDeviceNames(false).contains("system");
        },
        std::chrono::seconds(60)))
        << type.getDeviceNames(false).joinIntoString(",");
    std::unique_ptr<juce::AudioIODevice> device(type.createDevice("system", {}));
    ASSERT_NE(device, nullptr);
    juce::BigInteger outputs;
    outputs.setRange(0, 2, true);
    juce::String opened;
    ProgramHarness::WaitFor(
        [&] {
            opened = device->open({}, outputs, 48000.0, 256);
            return opened.isEmpty();
        },
        std::chrono::seconds(60));
    ASSERT_EQ(opened, juce::String());
    CountingCallback callback;
    device->start(&callback);
    EXPECT_TRUE(ProgramHarness::WaitFor([&] { return callback.mBlocks.load() >= 200; }, std::chrono::seconds(60)))
        << callback.mBlocks.load() << " blocks";
    device->stop();
    int const blocks = callback.mBlocks.load();
    device->close();
    device.reset();

    EXPECT_EQ(callback.mChannels.load(), 2);
    EXPECT_EQ(callback.mLatest.load(), callback.mAtTenth.load())
        << "the process thread allocated between the 10th and the " << blocks << "th block";
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
