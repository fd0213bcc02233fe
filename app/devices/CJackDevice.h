#pragma once

// CJackDevice, CJackDeviceType: the JACK sound server as the toolkit's
// device type "JACK", played through the program's one client
// (CJackConnection). A device is a client of the server holding playback
// ports ("system" for the server's own outputs); opening it registers the
// program's outputs out_1..out_n (n: the device's channels) and sends each
// opened one to the device's port of the same rank. Listing the devices
// asks the one client; when it is not there, its open is started and
// waited for a few seconds at most, and a server that did not answer is
// listed once it does. Every request of an open is waited for a bounded
// time (CJackConnection): an open the server did not answer in time fails
// with "The sound server did not answer", and is made again later.
//
// Threads: message thread, but the blocks on the library's process thread.

#include "app/devices/CJackConnection.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <chrono>

class CJackDeviceType;

class CJackDevice : public juce::AudioIODevice, private CJackConnection::Renderer
{
public:
    // Made by its type, which outlives it.
    CJackDevice(juce::String const& outputName, CJackDeviceType& type);
    ~CJackDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override { return getCurrentBufferSizeSamples(); }

    juce::String open(juce::BigInteger const& inputChannels, juce::BigInteger const& outputChannels, double sampleRate,
                      int bufferSizeSamples) override;
    void close() override;
    // Open while its server runs: a server that ended closes it.
    bool isOpen() override;
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return mCallback.load() != nullptr; }
    juce::String getLastError() override { return mLastError; }

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return mActiveOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    int getXRunCount() const noexcept override;

private:
    // Registers and connects the outputs; the error, or empty.
    juce::String OpenOutputs(juce::BigInteger const& outputChannels);
    void RenderJackBlock(jack_nframes_t frames) override;

    CJackConnection& mConnection;
    CJackDeviceType& mType;
    juce::String mLastError;
    juce::BigInteger mActiveOutputs;
    // What the process thread reads: the opened outputs' ranks.
    int mActiveRanks[CJackConnection::kMaxOutputPorts] = {};
    int mActiveCount = 0;
    float* mBuffers[CJackConnection::kMaxOutputPorts] = {};
    std::atomic<juce::AudioIODeviceCallback*> mCallback{nullptr};
    bool mOpen = false;
    int mXRunsAtOpen = 0;
};

class CJackDeviceType : public juce::AudioIODeviceType
{
public:
    // How long listing the devices waits for a client the server has not
    // given yet.
    static constexpr std::chrono::milliseconds kServerAnswerWait{3000};

    CJackDeviceType() : juce::AudioIODeviceType("JACK") {}

    void scanForDevices() override;
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(juce::String const& outputDeviceName,
                                      juce::String const& inputDeviceName) override;

    // The last open of a device of this type that the server did not answer
    // in time: the device and the outputs asked for, to be opened again
    // once the server answers (the toolkit forgets a device whose open
    // failed). The device is empty when none is waiting: any device of this
    // type that opens takes it back.
    struct UnansweredOpen {
        juce::String device;
        juce::BigInteger outputs;
    };
    UnansweredOpen const& GetUnansweredOpen() const { return mUnanswered; }

private:
    friend class CJackDevice;

    juce::StringArray mOutputNames;
    UnansweredOpen mUnanswered;
};
