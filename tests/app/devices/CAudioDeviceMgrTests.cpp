// The audio and MIDI device glue without a real device: the blocks fed from
// the document manager's mix, the preferences read and written around
// devices of the test's own, and the MIDI routing and name lists.

#include "app/devices/CAudioDeviceMgr.h"
#include "app/devices/CAudioMasterSource.h"
#include "app/devices/CMidiMasterInput.h"
#include "control/midi/QVMidiGandler.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/app/devices/DeviceGlueFixture.h"
#include "tests/app/devices/FakeAudioDevices.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using DeviceGlueFixtures::DeviceGlueTest;
using DeviceGlueFixtures::OwnBlockSource;
using DeviceGlueFixtures::Ramp;

// --- The blocks ---

TEST_F(DeviceGlueTest, WithoutOutputChannelsOrRateNothingIsPreparedAndBlocksAreSilent)
{
    // Each half of this test breaks one precondition and keeps the other sound. Here the block
    // size and rate are usable and the channel count is zero.
    CAudioMasterSource silent(&mDocuments, [] { return 0u; });
    silent.prepareToPlay(512, 48000.0);
    EXPECT_FALSE(mDocuments.IsAudioPrepared());
    juce::AudioBuffer<float> buffer(2, 512);
    // A stale level is left in the buffer, so a source that returned without writing would fail
    // the magnitude check. An unprepared source still has to clear the block it is handed.
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.5f, 512);
    silent.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, 512));
    EXPECT_EQ(buffer.getMagnitude(0, 512), 0.0f);

    // The other half: two channels, but a rate of zero and a negative block size. The prepared
    // count must stay 0 and not become -5 read as a huge unsigned number.
    CAudioMasterSource noRate(&mDocuments, [] { return 2u; });
    noRate.prepareToPlay(-5, 0.0);
    EXPECT_FALSE(mDocuments.IsAudioPrepared());
    EXPECT_EQ(noRate.GetPreparedFrameCount(), 0u);
}

TEST_F(DeviceGlueTest, TheToolkitsPlayerCarriesTheMixAndNoInputToTheOutputs)
{
    CAudioMasterSource source(&mDocuments, [] { return 2u; });
    juce::AudioSourcePlayer player;
    player.setSource(&source);
    FakeAudioDevice device({"Card"}, "Fake");
    // 0xF sets four bits, so channels 0 to 3 are open in both directions.
    device.open(juce::BigInteger(0xF), juce::BigInteger(0xF), 48000.0, 512);
    // The player had neither rate nor block size when the source was set, so it calls
    // prepareToPlay here, with those of the device.
    player.audioDeviceAboutToStart(&device);
    ASSERT_TRUE(mDocuments.IsAudioPrepared());

    // Four inputs, four outputs: the player first copies each input into its
    // paired output; the engine covers two channels.
    std::vector<std::vector<float>> inputs(4, std::vector<float>(512, 0.5f));
    // The outputs start at 0.25 and the inputs hold 0.5, so a wrong sample tells its cause: 0.25
    // was never written, 0.5 is input let through.
    std::vector<std::vector<float>> outputs(4, std::vector<float>(512, 0.25f));
    std::vector<float const*> in;
    std::vector<float*> out;
    for (int c = 0; c < 4; ++c) {
        in.push_back(inputs[static_cast<size_t>(c)].data());
        out.push_back(outputs[static_cast<size_t>(c)].data());
    }
    player.audioDeviceIOCallbackWithContext(in.data(), 4, out.data(), 4, 512, {});
    for (unsigned int c = 0; c < 4; ++c) {
        // Channels 0 and 1 carry the ramp from frame 0. Channels 2 and 3 lie beyond the engine's
        // two and must be cleared of the input the player copied into them.
        for (unsigned long long f = 0; f < 512; ++f)
            ASSERT_EQ(outputs[c][f], c < 2 ? Ramp(f, c) : 0.0f) << "channel " << c << " frame " << f;
    }
    player.audioDeviceStopped();
    EXPECT_FALSE(mDocuments.IsAudioPrepared());
    player.setSource(nullptr);
}

// A document source whose every block holds one level in every sample.
class LevelSource : public OwnBlockSource
{
public:
    static QVDocumentAudioSource* Make(QVDocument*) { return new LevelSource(); }

protected:
    void Prepared(QXSampleBuffer<double>& block) override
    {
        // The level depends on neither frame nor channel, so blocks from different preparations
        // hold the same samples and the reader needs no stream position to judge them.
        for (unsigned int c = 0; c < block.ChannelCount(); ++c)
            for (unsigned long long f = 0; f < block.FrameCount(); ++f)
                *block.SamplePtr(c, f) = 0.5;
    }
};

// The device's blocks on their own thread while the device glue prepares the
// documents again for other channel counts and block sizes, and releases
// them (a device restarted or reconfigured): each block is silence or the
// mix whole in the channels of one preparation, never one torn by a
// preparation (nor read from a freed mix, which the sanitizer sees).
TEST_F(DeviceGlueTest, EveryBlockIsWholeWhileTheDocumentsArePreparedAgain)
{
    // The fixture's own document leaves the mix first. Its samples added to the constant level
    // would break the exact comparison with 0.5 below.
    mDocuments.RemoveDocument(mDocument.get());
    // The maker goes in before the document exists, so the document cannot get another kind of
    // source, whenever it asks for one.
    QVDocumentAudioSource::InstallMaker(&LevelSource::Make);
    QVDocument document(1, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio);
    mDocuments.AddDocument(&document);
    mDocuments.ListDocument(&document);

    // One more channel than the largest count prepared below, which is 3, so a whole block has at
    // least one silent channel.
    constexpr int kDeviceChannels = 4;
    constexpr int kBlock = 64;
    std::atomic<unsigned int> channels{1};
    CAudioMasterSource source(&mDocuments, [&channels] { return channels.load(); });
    source.prepareToPlay(kBlock, 48000.0);

    std::atomic<bool> stop{false};
    std::atomic<unsigned long> sounding{0};
    std::atomic<unsigned long> badBlocks{0};
    // This thread only counts what it sees. The expectations are checked on the test's own thread
    // after the join.
    std::thread device([&] {
        juce::AudioBuffer<float> buffer(kDeviceChannels, kBlock);
        while (!stop.load(std::memory_order_acquire)) {
            source.getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, kBlock));
            // As many leading channels at the level in every frame as one
            // preparation gave, the others silent.
            int playing = 0;
            // The first frame tells how many channels play, and the other frames are held against
            // it. With two channels prepared it reads 0.5, 0.5, 0, 0, so playing is 2; a single 0
            // later in channel 1, or a 0.5 in channel 2, makes the block torn.
            while (playing < kDeviceChannels && buffer.getSample(playing, 0) != 0.0f)
                ++playing;
            // No preparation asks for more than three channels, so a fourth one sounding is
            // already wrong.
            bool whole = playing <= 3;
            for (int c = 0; c < kDeviceChannels && whole; ++c)
                for (int f = 0; f < kBlock && whole; ++f)
                    whole = buffer.getSample(c, f) == (c < playing ? 0.5f : 0.0f);
            // A silent block is whole too, as it is right after a release, but it is not counted
            // as sounding. Otherwise a source that never played could pass.
            if (!whole)
                badBlocks.fetch_add(1, std::memory_order_relaxed);
            else if (playing > 0)
                sounding.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // Block sizes of at least the device's: one piece per device block.
    int const sizes[] = {64, 128, 96};
    // Both conditions must be met: 10000 rounds give the races a chance, and 500 sounding blocks
    // make sure the device thread really read the mix, even where it is scheduled rarely.
    for (unsigned int round = 0; round < 10000 || sounding.load() < 500; ++round) {
        // Rounds 6, 13, 20 and so on release instead of preparing, so the device thread also meets
        // a source without a mix.
        if (round % 7 == 6) {
            source.releaseResources();
        } else {
            // The channel count changes every second round and the size every round: rounds 0 and
            // 1 prepare one channel with 64 and 128 frames, rounds 2 and 3 two channels with 96
            // and 64. So some preparations change the size alone, others both.
            channels = 1 + (round / 2) % 3;
            source.prepareToPlay(sizes[round % 3], 48000.0);
        }
        std::this_thread::yield();
    }
    // The thread uses the source and the buffers of the mix, so it has to end before the counters
    // are judged and before anything is released.
    stop = true;
    device.join();

    EXPECT_GE(sounding.load(), 500u);
    EXPECT_EQ(badBlocks.load(), 0u);
    // The document is local while the manager belongs to the fixture and outlives it, so it must
    // be taken out before it goes out of scope.
    source.releaseResources();
    mDocuments.RemoveDocument(&document);
}

// --- Preferences around devices ---

std::vector<FakeTypeSpec> TwoTypes()
{
    // Its one rate and one block size lie below the smallest values the preferences store, 100 Hz
    // and 8 frames, which forces the clamping on write-back.
    FakeDeviceSpec slow{"Slow"};
    slow.rates = {50.0};
    slow.sizes = {3};
    // The order matters to the tests: "Card A" is the default as the first device of the first
    // type, "Shared" is in both types to show which one wins, and "system" is in the second alone,
    // so opening it needs a change of type.
    return {{"Fake ALSA", {{"Card A"}, {"Shared"}, slow}}, {"Fake JACK", {{"system"}, {"Shared"}}}};
}

// Only the creation of the toolkit's manager is replaced. The choice of type, the write-back and
// the output check that run in the tests are those of CAudioDeviceMgr itself.
class TestDeviceMgr : public CAudioDeviceMgr
{
public:
    using CAudioDeviceMgr::CAudioDeviceMgr;

protected:
    std::unique_ptr<juce::AudioDeviceManager> CreateToolkitDeviceManager() const override
    {
        return std::make_unique<FakeDeviceManager>(TwoTypes());
    }
};

class DeviceMgrTest : public DeviceGlueTest
{
protected:
    // Stores the setup as if loaded from disk. The modified flag is cleared last, after the
    // setters, so a flag found set later comes from the device manager.
    void StorePrefs(char const* name, unsigned int channels, double rate, unsigned int block)
    {
        mPrefs.SetPortAudioOutDeviceName(AKString(name));
        mPrefs.SetPortAudioOutChannelsBitmap(channels);
        mPrefs.SetPortAudioSampleRate(rate);
        mPrefs.SetPortAudioBufferSize(block);
        mPrefs.SetModified(false);
    }
    // Null while no device is open. It goes through the toolkit's manager, which is gone after
    // Terminate, so it may be called only between a start and its Terminate.
    juce::AudioIODevice* Device() const { return mDevices.GetDeviceManager()->getCurrentAudioDevice(); }

    // The preferences and the manager of the documents are members of the base fixture, so they
    // are built before this object and destroyed after it, and its pointers stay valid.
    TestDeviceMgr mDevices{&mPrefs, &mDocuments};
};

TEST_F(DeviceMgrTest, TheStoredDeviceOpensInTheTypeThatListsItWithTheStoredChannelsAndNoInput)
{
    // 0x6 is binary 110: channels 1 and 2 without channel 0. A setup that merely opened the first
    // two channels would give 0x3 and fail.
    StorePrefs("system", 0x6, 48000.0, 512);
    mDevices.InitializeWithCurrentPrefs();
    // The change message of the opening is delivered before the checks, so the unmodified
    // preferences below also cover the write-back: storing an equal setup must not mark them.
    DeliverMessages();
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->getTypeName(), "Fake JACK");
    EXPECT_EQ(Device()->getName(), "system");
    EXPECT_EQ(Device()->getActiveOutputChannels(), juce::BigInteger(0x6));
    EXPECT_TRUE(Device()->getActiveInputChannels().isZero());
    EXPECT_EQ(Device()->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(Device()->getCurrentBufferSizeSamples(), 512);
    EXPECT_FALSE(mPrefs.IsModified());

    QVAudioInfo const info = mDevices.GetCurrentAudioInfo();
    // The count is that of the open channels, the two bits of 0x6, not the highest channel number.
    EXPECT_EQ(info.channelCount, 2u);
    EXPECT_EQ(info.frameCount, 512u);
    EXPECT_EQ(info.sampleRate, 48000.0);
    EXPECT_TRUE(mDocuments.IsAudioPrepared());
    EXPECT_NE(mDevices.CreateDeviceSelectorComponent(nullptr), nullptr);

    // A name two types list opens in the first of them.
    mDevices.Terminate();
    StorePrefs("Shared", 0x3, 44100.0, 256);
    mDevices.InitializeWithCurrentPrefs();
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->getTypeName(), "Fake ALSA");
}

TEST_F(DeviceMgrTest, TheOpenDeviceIsFedByTheMixOfTheDocuments)
{
    StorePrefs("Card A", 0x3, 48000.0, 256);
    mDevices.InitializeWithCurrentPrefs();
    auto* const device = dynamic_cast<FakeAudioDevice*>(Device());
    ASSERT_NE(device, nullptr);
    std::vector<std::vector<float>> outputs;
    // The position runs on across the blocks, which start at frames 0, 256 and 512. A block
    // dropped, repeated or prepared anew in between would break the ramp.
    unsigned long long frame = 0;
    for (int block = 0; block < 3; ++block) {
        device->Pump(256, &outputs, 0.5f, 0.25f);
        ASSERT_EQ(outputs.size(), 2u);
        for (unsigned int c = 0; c < 2; ++c) {
            for (unsigned long long f = 0; f < 256; ++f)
                ASSERT_EQ(outputs[c][f], Ramp(frame + f, c));
        }
        frame += 256;
    }
    EXPECT_GE(mDevices.GetCurrentCpuUsage(), 0.0);

    // After Terminate the getters must still answer, with null pointers, zero channels and zero
    // load, since callers may ask at any time.
    mDevices.Terminate();
    EXPECT_FALSE(mDevices.IsInitialized());
    EXPECT_EQ(mDevices.GetDeviceManager(), nullptr);
    EXPECT_EQ(mDevices.GetMasterSource(), nullptr);
    EXPECT_EQ(mDevices.GetMidiInput(), nullptr);
    EXPECT_FALSE(mDocuments.IsAudioPrepared());
    EXPECT_EQ(mDevices.GetCurrentAudioInfo().channelCount, 0u);
    EXPECT_EQ(mDevices.GetCurrentCpuUsage(), 0.0);
    EXPECT_EQ(mDevices.CreateDeviceSelectorComponent(nullptr), nullptr);
    // Ending twice must be harmless.
    mDevices.Terminate();
}

TEST_F(DeviceMgrTest, AnEmptyNameOpensTheDefaultDeviceAndStoresItsName)
{
    StorePrefs("", 0x3, 44100.0, 256);
    mDevices.InitializeWithCurrentPrefs();
    ASSERT_NE(Device(), nullptr);
    // The first device of the first type. Its name goes into the preferences, which, unlike after
    // opening a device stored by name, are now modified.
    EXPECT_EQ(Device()->getName(), "Card A");
    EXPECT_EQ(mPrefs.GetPortAudioOutDeviceName(), "Card A");
    EXPECT_TRUE(mPrefs.IsModified());
}

TEST_F(DeviceMgrTest, AMissingDeviceOpensNothingAndLeavesThePreferencesAsTheyAre)
{
    StorePrefs("Gone", 0xC, 96000.0, 128);
    // Taken after StorePrefs has made its own changes, so the comparison below sees only what the
    // manager did.
    unsigned int const stamp = mPrefs.GetChangeStamp();
    mDevices.InitializeWithCurrentPrefs();
    DeliverMessages();
    EXPECT_EQ(Device(), nullptr);
    EXPECT_EQ(mPrefs.GetPortAudioOutDeviceName(), "Gone");
    EXPECT_EQ(mPrefs.GetPortAudioOutChannelsBitmap(), 0xCu);
    EXPECT_EQ(mPrefs.GetPortAudioSampleRate(), 96000.0);
    EXPECT_EQ(mPrefs.GetPortAudioBufferSize(), 128u);
    EXPECT_FALSE(mPrefs.IsModified());
    EXPECT_EQ(mPrefs.GetChangeStamp(), stamp);
    EXPECT_EQ(mDevices.GetCurrentAudioInfo().channelCount, 0u);
}

TEST_F(DeviceMgrTest, ALostOutputIsToldOnceAndTheStoredDeviceOpensAgainWhenOffered)
{
    std::vector<juce::String> told;
    // The notifier gets a text when the output is lost and an empty one when it is back, so the
    // length of this list counts the changes of state.
    mDevices.SetOutputNotifier([&told](juce::String const& message) { told.push_back(message); });
    StorePrefs("system", 0x3, 48000.0, 256);
    // The hidden names are shared by all fake types and outlive a test. The destructor clears them
    // even when a failed ASSERT leaves the test early, which keeps the next test's devices on
    // offer.
    struct Offered {
        ~Offered() { FakeDeviceType::Hidden().clear(); }
    } const offeredAfter;
    FakeDeviceType::Hidden() = {"system"};

    // Not there at start: told once, looked for again, the preferences kept.
    mDevices.InitializeWithCurrentPrefs();
    EXPECT_EQ(Device(), nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains("\"system\" could not be opened")) << told[0];
    // The check is called directly here instead of waiting for the timer. Further checks while the
    // device stays away must not repeat the message.
    mDevices.CheckOutput();
    mDevices.CheckOutput();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(mDevices.IsOutputLost());
    EXPECT_EQ(mPrefs.GetPortAudioOutDeviceName(), "system");
    EXPECT_FALSE(mPrefs.IsModified());

    // Offered: opened, fed, and the loss is over.
    FakeDeviceType::Hidden().clear();
    mDevices.CheckOutput();
    ASSERT_NE(Device(), nullptr);
    EXPECT_TRUE(Device()->isOpen());
    EXPECT_EQ(Device()->getTypeName(), "Fake JACK");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].isEmpty());
    EXPECT_FALSE(mDevices.IsOutputLost());
    EXPECT_TRUE(mDocuments.IsAudioPrepared());

    // It stops under the program: told once, opened again when offered.
    FakeDeviceType::Hidden() = {"system"};
    // The name was hidden first, so the next check cannot open the device again at once and end
    // the loss before it is seen.
    dynamic_cast<FakeAudioDevice&>(*Device()).Vanish();
    mDevices.CheckOutput();
    mDevices.CheckOutput();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_TRUE(told[2].contains("\"system\" stopped")) << told[2];
    EXPECT_TRUE(mDevices.IsOutputLost());
    // The stopped device is let go while its name is not offered.
    EXPECT_EQ(Device(), nullptr);
    FakeDeviceType::Hidden().clear();
    mDevices.CheckOutput();
    auto* const device = dynamic_cast<FakeAudioDevice*>(Device());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isOpen());
    // One message for each change: missing at start, opened, stopped, opened again.
    EXPECT_EQ(told.size(), 4u);
    std::vector<std::vector<float>> outputs;
    device->Pump(256, &outputs);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[1][10], Ramp(10, 1));

    // An output the person closes stays closed, without a word.
    StorePrefs("", 0x3, 48000.0, 256);
    // An empty name here means that no output is wanted: the device closes, and this is not a
    // loss, so later checks neither open anything nor add a message. At a start the same empty
    // name opens the default device.
    mDevices.UpdateAudioSetupFromCurrentPrefs();
    EXPECT_EQ(Device(), nullptr);
    mDevices.CheckOutput();
    EXPECT_EQ(Device(), nullptr);
    EXPECT_EQ(told.size(), 4u);
    EXPECT_FALSE(mDevices.IsOutputLost());
}

// The lost output is looked for by the manager's own check, which runs
// from each start to its stop only: outside of a run the manager holds no
// toolkit timer, as its shared instance is destroyed after the toolkit.
TEST_F(DeviceMgrTest, TheOutputCheckRunsFromEachStartToItsStopAndOpensTheOfferedDevice)
{
    struct Offered {
        ~Offered() { FakeDeviceType::Hidden().clear(); }
    } const offeredAfter;
    StorePrefs("system", 0x3, 48000.0, 256);
    EXPECT_FALSE(mDevices.IsOutputCheckRunning());
    // The second run shows that a start after Terminate sets the check going again and that no
    // state of the first run is left over.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        FakeDeviceType::Hidden() = {"system"};
        mDevices.InitializeWithCurrentPrefs();
        EXPECT_TRUE(mDevices.IsOutputLost());
        EXPECT_TRUE(mDevices.IsOutputCheckRunning());
        FakeDeviceType::Hidden().clear();
        // The toolkit's timers fire through the message loop, so the wait has to dispatch
        // messages; sleeping would hold the check back. The deadline turns a check that never
        // opens the device into a failure instead of a hang.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (mDevices.IsOutputLost() && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_FALSE(mDevices.IsOutputLost()) << "the check did not open the offered device";
        ASSERT_NE(Device(), nullptr);
        EXPECT_TRUE(Device()->isOpen());
        EXPECT_EQ(Device()->getTypeName(), "Fake JACK");
        mDevices.Terminate();
        EXPECT_FALSE(mDevices.IsOutputCheckRunning());
        EXPECT_EQ(mDevices.GetDeviceManager(), nullptr);
        EXPECT_EQ(mDevices.GetMasterSource(), nullptr);
        EXPECT_EQ(mDevices.GetMidiInput(), nullptr);
    }
}

TEST_F(DeviceMgrTest, WhatTheDeviceBecameIsWrittenBackClampedAndLogged)
{
    // The device offers only 50 Hz and blocks of 3 frames.
    StorePrefs("Slow", 0x3, 44100.0, 256);
    mDevices.InitializeWithCurrentPrefs();
    ASSERT_NE(Device(), nullptr);
    // The device keeps its 50 Hz and 3 frames. Only the stored values are raised to the bounds, to
    // 100 Hz and 8 frames.
    EXPECT_EQ(Device()->getCurrentSampleRate(), 50.0);
    EXPECT_EQ(mPrefs.GetPortAudioSampleRate(), 100.0);
    EXPECT_EQ(mPrefs.GetPortAudioBufferSize(), 8u);
    DeliverMessages();

    // A reconfiguration to another device of the same type, then its change
    // message: written back and logged once, the documents refreshed for the
    // new channels.
    LogCapture log;
    // 0x5 sets bits 0 and 2. The log line below counts channels from one and puts a dot for the
    // closed one between them, hence "[1 . 3]".
    StorePrefs("Card A", 0x5, 48000.0, 512);
    mPrefs.SetPortAudioSampleRate(44100.0);
    int const refreshes = mDocument->refreshes;
    mDevices.UpdateAudioSetupFromCurrentPrefs();
    // The preferences are changed behind the open device, before its change message arrives. The
    // write-back must take the channels from the device, so 0x5 replaces this 0x3.
    mPrefs.SetPortAudioOutChannelsBitmap(0x3);
    DeliverMessages();
    EXPECT_EQ(Device()->getName(), "Card A");
    EXPECT_EQ(mPrefs.GetPortAudioOutChannelsBitmap(), 0x5u);
    EXPECT_GT(mDocument->refreshes, refreshes);
    std::vector<std::string> const lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "# AUDIO: Reinit Device:\"Card A\" Channels:[1 . 3] BufferSize:512 SampleRate:44100.\n\n");
}

TEST_F(DeviceMgrTest, AReconfigurationMovesToTheTypeOfTheNameAndAnEmptyNameClosesWithoutForgettingIt)
{
    StorePrefs("Card A", 0x3, 48000.0, 512);
    mDevices.InitializeWithCurrentPrefs();
    DeliverMessages();
    // The open device is of the first type and "system" is listed by the second, so the
    // reconfiguration has to change the type as well as the name.
    StorePrefs("system", 0x3, 48000.0, 512);
    mDevices.UpdateAudioSetupFromCurrentPrefs();
    DeliverMessages();
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->getTypeName(), "Fake JACK");
    EXPECT_EQ(Device()->getName(), "system");

    StorePrefs("", 0x3, 48000.0, 512);
    mDevices.UpdateAudioSetupFromCurrentPrefs();
    DeliverMessages();
    EXPECT_EQ(Device(), nullptr);
    // No device opened: the preferences are not rewritten from nothing.
    EXPECT_FALSE(mPrefs.IsModified());
}

TEST(CAudioDeviceMgrSetup, PreferencesBecomeASetupAndASetupIsStoredWithinTheBounds)
{
    QVPrefs prefs;
    prefs.SetupDefaults();
    // The stored name is not UTF-8: its single byte 0x8E has to become the two bytes 0xC3 0xA9, or
    // the name would never match the one the toolkit lists.
    prefs.SetPortAudioOutDeviceName(AKString("Caf\x8E"));
    prefs.SetPortAudioOutChannelsBitmap(0x30);
    CAudioDeviceMgr::AudioSetup setup = CAudioDeviceMgr::MakeAudioSetup(prefs);
    EXPECT_EQ(setup.outputDeviceName, juce::String(juce::CharPointer_UTF8("Caf\xc3\xa9")));
    EXPECT_EQ(setup.outputChannels, juce::BigInteger(0x30));
    EXPECT_FALSE(setup.useDefaultOutputChannels);
    EXPECT_TRUE(setup.inputDeviceName.isEmpty());
    EXPECT_TRUE(setup.inputChannels.isZero());
    EXPECT_FALSE(setup.useDefaultInputChannels);
    // An empty bitmap stands for the device's default channels, not for an output without
    // channels.
    prefs.SetPortAudioOutChannelsBitmap(0);
    EXPECT_TRUE(CAudioDeviceMgr::MakeAudioSetup(prefs).useDefaultOutputChannels);

    struct Case {
        double rate;
        int block;
        double storedRate;
        unsigned int storedBlock;
    };
    // The rate is kept within 100 to 200000 and the block within 8 to 50000. A block of -1 has to
    // be compared while still signed: turned unsigned first, it would be huge and end up as 50000
    // instead of 8.
    for (Case const c : {Case{50.0, 3, 100.0, 8}, Case{-5.0, -1, 100.0, 8}, Case{300000.0, 60000, 200000.0, 50000},
                         Case{48000.0, 512, 48000.0, 512}}) {
        setup.sampleRate = c.rate;
        setup.bufferSize = c.block;
        CAudioDeviceMgr::WriteAudioSetupToPrefs(&prefs, setup);
        EXPECT_EQ(prefs.GetPortAudioSampleRate(), c.storedRate) << c.rate;
        EXPECT_EQ(prefs.GetPortAudioBufferSize(), c.storedBlock) << c.block;
    }
    EXPECT_EQ(prefs.GetPortAudioOutChannelsBitmap(), 0x30u);
    // The setup still holds the last case, which is already stored, so nothing changes and the
    // result is false.
    EXPECT_FALSE(CAudioDeviceMgr::WriteAudioSetupToPrefs(&prefs, setup));
}

// --- MIDI ---

juce::Array<juce::MidiDeviceInfo> Inputs(std::vector<std::pair<char const*, char const*>> const& list)
{
    juce::Array<juce::MidiDeviceInfo> inputs;
    for (auto const& [name, identifier] : list)
        inputs.add(juce::MidiDeviceInfo(name, identifier));
    return inputs;
}

TEST(CAudioDeviceMgrMidi, EnabledInputsAreStoredByNameInTheSystemsOrder)
{
    auto const available = Inputs({{"A", "a"}, {"C;D", "cd"}, {"B", "b"}, {"E", "e"}});
    unsigned int count = 0;
    // The order is that of the available inputs, whatever the predicate tests first, and each name
    // ends in a semicolon. "C;D" and "E" are left out because their identifiers are not enabled.
    AKString const text = CAudioDeviceMgr::MidiInputNamesText(
        available, [](juce::String const& id) { return id == "b" || id == "a"; }, &count);
    EXPECT_EQ(text, "A;B;");
    EXPECT_EQ(count, 2u);

    juce::Array<juce::MidiDeviceInfo> many;
    // 300 enabled inputs are more than the list takes, so the count stops at the maximum.
    for (int i = 0; i < 300; ++i)
        many.add(juce::MidiDeviceInfo("M" + juce::String(i), juce::String(i)));
    CAudioDeviceMgr::MidiInputNamesText(
        many, [](juce::String const&) { return true; }, &count);
    EXPECT_EQ(count, kCAudioDeviceMgrMidiInputCountMax);
}

TEST(CAudioDeviceMgrMidi, OnlyInputsWhoseWholeNameWasStoredAreEnabledAgain)
{
    // "C" is listed beside "C;D" to show which of them a stored "C;D;" enables, and the nameless
    // input must not match the empty piece that ";;" leaves.
    auto const available = Inputs({{"A", "a"}, {"C;D", "cd"}, {"B", "b"}, {"C", "c"}, {"", "nameless"}});
    struct Case {
        char const* stored;
        juce::StringArray enabled;
    };
    std::vector<Case> const cases = {
        {"A;B;", {"a", "b"}},
        // The selector stored "C;D;" for the input named "C;D": it reads
        // as "C" and "D" and never enables "C;D" again.
        {"C;D;", {"c"}},
        {" B , A;;", {"a", "b"}},
        {"", {}},
        {"a;b;", {}},
    };
    // The cases also show that commas separate names, that spaces around a name are dropped, that
    // case counts, so "a" does not match "A", and that the result follows the available inputs: "
    // B , A;;" gives a, then b.
    for (Case const& c : cases)
        EXPECT_EQ(CAudioDeviceMgr::MidiInputsToEnable(AKString(c.stored), available), c.enabled) << c.stored;
}

struct HeardMessages {
    static void Notify(void* self, QVDocument* document, QVMidiResult const& result)
    {
        // The pointer is the one registered with the notifier, so it must be a HeardMessages. The
        // message is copied, as the result is only lent for the call.
        auto* heard = static_cast<HeardMessages*>(self);
        heard->documents.push_back(document);
        heard->messages.push_back(result.mMessage);
    }
    std::vector<QVDocument*> documents;
    std::vector<QVMidiMessage> messages;
};

// The glue with the engine started: a document becomes active only once its
// new has succeeded, which builds its tree from the engine's classes.
class DeviceGlueWithEngineTest : public DeviceGlueTest
{
protected:
    void SetUp() override
    {
        // Remembers whether this test started the engine, so TearDown ends only an engine started
        // here and leaves one that was already running.
        mStarted = !QVLibEnv::IsInitialized();
        if (mStarted) {
            ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        }
        // The engine is up before the fixture builds on it, and TearDown goes the other way round.
        DeviceGlueTest::SetUp();
    }
    void TearDown() override
    {
        DeviceGlueTest::TearDown();
        if (mStarted)
            QVLibEnv::Terminate();
    }

    bool mStarted = false;
};

TEST_F(DeviceGlueWithEngineTest, MidiReachesTheActiveDocumentsHandlerAndIsDroppedWithoutOne)
{
    QVMidiGandler handler;
    HeardMessages heard;
    handler.SetMidiViewNotifier(&HeardMessages::Notify, &heard);
    CMidiMasterInput input(&mDocuments, &handler);

    // The notifier is already connected, so nothing heard means the message was dropped for want
    // of an active document.
    input.handleIncomingMidiMessage(nullptr, juce::MidiMessage::noteOn(1, 60, 0.5f));
    EXPECT_TRUE(heard.documents.empty());

    // Made whole and listed, as the shared manager's documents list themselves.
    ASSERT_EQ(mDocument->OnDocumentNew(AKString("Ramp"), 0, false), 0);
    mDocuments.ListDocument(mDocument.get());
    mDocuments.SetActiveDocument(mDocument.get());
    // The toolkit counts MIDI channels from 1 and the engine from 0, so channel 2 arrives as 1,
    // while controller 7 and value 100 pass unchanged.
    input.handleIncomingMidiMessage(nullptr, juce::MidiMessage::controllerEvent(2, 7, 100));
    // Exactly one message: the note sent before a document was active was not kept and delivered
    // late.
    ASSERT_EQ(heard.documents.size(), 1u);
    EXPECT_EQ(heard.documents[0], mDocument.get());
    EXPECT_EQ(heard.messages[0].mChannel, 1);
    EXPECT_EQ(heard.messages[0].mNumber, 7);
    EXPECT_EQ(heard.messages[0].mValue, 100);
}

}  // namespace
