// A plug-in state restored on the message thread while the audio thread runs
// the plug-in: no block is processed while the plug-in takes the state, the
// blocks meanwhile are silent, and the audio thread never waits for the
// restore (it goes on producing blocks while the restore is held open).

#include "foundation/values/AKMemoryBlock.h"
#include "app/plugins/CPluginInstance.h"
#include "audio/plugins/QVPluginFormat.h"
#include "audio/buffers/QXSampleBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Doubles its input. Its restore stays open until the audio side has run
// `kBlocksDuringRestore` blocks, and counts the blocks processed meanwhile.
class SlowRestorePlugin : public juce::AudioPluginInstance
{
public:
    static constexpr unsigned long long kBlocksDuringRestore = 3;

    explicit SlowRestorePlugin(std::atomic<unsigned long long> const& blocks)
        : juce::AudioPluginInstance(BusesProperties()
                                        .withInput("In", juce::AudioChannelSet::stereo(), true)
                                        .withOutput("Out", juce::AudioChannelSet::stereo(), true)),
          mBlocks(blocks)
    {}

    void fillInPluginDescription(juce::PluginDescription& desc) const override { desc.name = getName(); }
    juce::String const getName() const override { return "SlowRestore"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (mRestoring.load())
            mProcessedDuringRestore.fetch_add(1);
        for (int j = 0; j < buffer.getNumChannels(); ++j)
            buffer.applyGain(j, 0, buffer.getNumSamples(), 2.0f);
        mState.size();  // what a plug-in's processing reads of its state
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    juce::String const getProgramName(int) override { return {}; }
    void changeProgramName(int, juce::String const&) override {}
    void getStateInformation(juce::MemoryBlock& dest) override { dest.append(mState.data(), mState.size()); }
    void setStateInformation(void const* data, int size) override
    {
        mRestoring.store(true);
        unsigned long long const start = mBlocks.load();
        while (mBlocks.load() < start + kBlocksDuringRestore)
            std::this_thread::yield();
        mState.assign(static_cast<char const*>(data), static_cast<size_t>(size));
        mRestoring.store(false);
    }

    std::atomic<bool> mRestoring{false};
    std::atomic<unsigned int> mProcessedDuringRestore{0};
    std::string mState;

private:
    std::atomic<unsigned long long> const& mBlocks;
};

TEST(CPluginInstanceRestoreTest, ProcessingIsSuspendedWhileAStateIsRestoredAndTheAudioThreadNeverWaits)
{
    juce::ScopedJuceInitialiser_GUI toolkit;
    std::atomic<unsigned long long> blocks{0};
    auto* const plugin = new SlowRestorePlugin(blocks);
    QVPluginDesc const desc(0x7673743200000002ull, kQVPluginFormatVST, "SlowRestore", "/vst/slow.so", 2, 2);
    CPluginInstance instance(desc, plugin);
    QVAudioInfo info;
    ASSERT_TRUE(info.Setup(2, 64, 44100.0));
    instance.PrepareAudioResources(info);

    std::atomic<bool> stop{false};
    std::atomic<unsigned int> silentDuringRestore{0};
    std::atomic<unsigned int> processedOutside{0};
    std::thread audio([&] {
        QXSampleBuffer<double> block;
        ASSERT_TRUE(block.AllocateClean(2, 64, 44100.0));
        while (!stop.load()) {
            for (unsigned int c = 0; c < 2; ++c)
                for (unsigned int i = 0; i < 64; ++i)
                    *block.SamplePtr(c, i) = 0.25;
            bool const restoring = plugin->mRestoring.load();
            instance.ApplyRTFilterSelf(&block, false, false);
            double const first = *block.SamplePtrConst(0, 0);
            if (restoring && plugin->mRestoring.load() && first == 0.0)
                silentDuringRestore.fetch_add(1);
            if (!restoring && first == 0.5)
                processedOutside.fetch_add(1);
            blocks.fetch_add(1);
        }
    });

    for (int round = 0; round < 20; ++round) {
        std::string const text = "state " + std::to_string(round);
        AKMemoryBlock state;
        state.Assign(text.data(), static_cast<unsigned int>(text.size()));
        EXPECT_TRUE(instance.SetStateInformation(state));
        EXPECT_EQ(plugin->mState, text);
        // Processing comes back after each restore: a processed block is
        // waited for before the next one (bounded, so a fault fails here).
        unsigned int const before = processedOutside.load();
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (processedOutside.load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (processedOutside.load() == before) {
            ADD_FAILURE() << "no block processed after restore " << round;
            break;
        }
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(plugin->mProcessedDuringRestore.load(), 0u) << "blocks processed while the state was taken";
    EXPECT_GT(silentDuringRestore.load(), 0u);
    EXPECT_GT(processedOutside.load(), 0u);
}

}  // namespace
