/*
 * Replaces audio hardware with objects built from plain specs: the manager turns each type spec
 * into a device type, and the type makes a new device from the first spec whose name matches. The
 * device keeps the channels, rate and size it was opened with until a test reads them or pumps a
 * block, which runs the callback on the calling thread. Opening comes before starting, as start
 * ignores a device that is not open. Two statics span the whole process: the pointer to the latest
 * device, which lets a test reach one that a manager owns, and the hidden names, which stay until
 * a test removes them.
 */
#pragma once

// Audio devices that exist only in the test: device types listing given
// device names, and devices that open whatever channels, rate and block
// size they offer and play when the test pumps a block through their
// callback (there is no device thread). A toolkit device manager made with
// FakeDeviceManager sees these types only.

#include <juce_audio_devices/juce_audio_devices.h>

#include <utility>
#include <vector>

struct FakeDeviceSpec {
    juce::String name;
    int outputs = 4;
    int inputs = 2;
    juce::Array<double> rates{44100.0, 48000.0};
    // The first entry doubles as the default block size, so the order matters.
    juce::Array<int> sizes{256, 512};
};

struct FakeTypeSpec {
    juce::String type;
    std::vector<FakeDeviceSpec> devices;
};

class FakeAudioDevice : public juce::AudioIODevice
{
public:
    // The base class is initialised before mSpec, so spec.name is still intact when it is read
    // here; the move comes after.
    FakeAudioDevice(FakeDeviceSpec spec, juce::String const& type)
        : juce::AudioIODevice(spec.name, type), mSpec(std::move(spec))
    {
        Last() = this;
    }
    ~FakeAudioDevice() override
    {
        close();
        // A newer device may have been made before this one is destroyed; the pointer is then the
        // newer one's and must stay.
        if (Last() == this)
            Last() = nullptr;
    }

    // The device made last, while it lives.
    static FakeAudioDevice*& Last()
    {
        static FakeAudioDevice* sLast = nullptr;
        return sLast;
    }

    juce::StringArray getOutputChannelNames() override { return Names("out ", mSpec.outputs); }
    juce::StringArray getInputChannelNames() override { return Names("in ", mSpec.inputs); }
    juce::Array<double> getAvailableSampleRates() override { return mSpec.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return mSpec.sizes; }
    int getDefaultBufferSize() override { return mSpec.sizes.getFirst(); }

    // Takes any rate and size without checking them against the spec, and returns the empty string
    // that JUCE reads as success. Each call counts, so a reopening with the same settings still
    // shows in OpenCount.
    juce::String open(juce::BigInteger const& inputs, juce::BigInteger const& outputs, double rate, int size) override
    {
        mOpen = true;
        mInputs = inputs;
        // Drops requested channels the device lacks by clearing 64 bits from the first missing
        // one: with 2 inputs, a request for channels 0 to 3 keeps 0 and 1.
        mInputs.setRange(mSpec.inputs, 64, false);
        mOutputs = outputs;
        mOutputs.setRange(mSpec.outputs, 64, false);
        mRate = rate;
        mSize = size;
        ++mOpenCount;
        return {};
    }
    void close() override
    {
        // Must come before mOpen is cleared: start returns early on a closed device, and the
        // callback would never hear audioDeviceStopped.
        stop();
        mOpen = false;
    }
    bool isOpen() override { return mOpen; }
    void start(juce::AudioIODeviceCallback* callback) override
    {
        // The second test also makes stop harmless on a stopped device, where both pointers are
        // null.
        if (!mOpen || callback == mCallback)
            return;
        // The new callback is prepared before it is installed, and the old one is told to stop
        // only after it has been replaced, so neither gets a block outside its started time.
        if (callback != nullptr)
            callback->audioDeviceAboutToStart(this);
        juce::AudioIODeviceCallback* const old = mCallback;
        mCallback = callback;
        if (old != nullptr)
            old->audioDeviceStopped();
    }
    void stop() override { start(nullptr); }
    // Stops and closes under its user, as a JACK device does when its
    // server goes away.
    void Vanish() { close(); }
    bool isPlaying() override { return mCallback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return mSize; }
    double getCurrentSampleRate() override { return mRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return mOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return mInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // One block of the active channels: the inputs hold `inputLevel`, the
    // outputs start as `staleLevel` (what the previous block left).
    void Pump(int frames, std::vector<std::vector<float>>* outputs, float inputLevel = 0.0f, float staleLevel = 0.0f)
    {
        // Buffers are packed, one per active channel: with outputs 0 and 2 active, the callback
        // gets two buffers at indices 0 and 1.
        int const ins = mInputs.countNumberOfSetBits();
        int const outs = mOutputs.countNumberOfSetBits();
        std::vector<std::vector<float>> inputs(static_cast<size_t>(ins),
                                               std::vector<float>(static_cast<size_t>(frames), inputLevel));
        outputs->assign(static_cast<size_t>(outs), std::vector<float>(static_cast<size_t>(frames), staleLevel));
        std::vector<float const*> in;
        for (auto& channel : inputs)
            in.push_back(channel.data());
        std::vector<float*> out;
        for (auto& channel : *outputs)
            out.push_back(channel.data());
        // With no callback, the outputs keep staleLevel throughout; a callback that skips a
        // channel leaves the same trace.
        if (mCallback != nullptr)
            mCallback->audioDeviceIOCallbackWithContext(in.data(), ins, out.data(), outs, frames, {});
    }

    int OpenCount() const { return mOpenCount; }

private:
    static juce::StringArray Names(char const* prefix, int count)
    {
        juce::StringArray names;
        for (int i = 1; i <= count; ++i)
            names.add(prefix + juce::String(i));
        return names;
    }

    FakeDeviceSpec mSpec;
    bool mOpen = false;
    juce::BigInteger mInputs, mOutputs;
    double mRate = 0.0;
    int mSize = 0;
    int mOpenCount = 0;
    juce::AudioIODeviceCallback* mCallback = nullptr;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType(FakeTypeSpec spec) : juce::AudioIODeviceType(spec.type), mSpec(std::move(spec)) {}

    // The names of devices that no type offers for now: not listed, not
    // made.
    static juce::StringArray& Hidden()
    {
        static juce::StringArray sHidden;
        return sHidden;
    }

    void scanForDevices() override {}
    // Filters on each call, so a change to Hidden shows without a new scan. Inputs and outputs
    // share one list.
    juce::StringArray getDeviceNames(bool) const override
    {
        juce::StringArray names;
        for (FakeDeviceSpec const& device : mSpec.devices) {
            if (!Hidden().contains(device.name))
                names.add(device.name);
        }
        return names;
    }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? getDeviceNames(false).indexOf(device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The output name decides; the input name counts only when no output is asked for. The caller
    // owns the device, and gets null for a hidden or unknown name.
    juce::AudioIODevice* createDevice(juce::String const& output, juce::String const& input) override
    {
        for (FakeDeviceSpec const& device : mSpec.devices) {
            if (Hidden().contains(device.name))
                continue;
            if (device.name == output || (output.isEmpty() && device.name == input))
                return new FakeAudioDevice(device, mSpec.type);
        }
        return nullptr;
    }

private:
    FakeTypeSpec mSpec;
};

class FakeDeviceManager : public juce::AudioDeviceManager
{
public:
    explicit FakeDeviceManager(std::vector<FakeTypeSpec> types) : mTypes(std::move(types)) {}

    // Overrides JUCE's own list, so no platform type is added. The array owns the new types, while
    // mTypes keeps the specs for a further call.
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        for (FakeTypeSpec const& type : mTypes)
            types.add(new FakeDeviceType(type));
    }

private:
    std::vector<FakeTypeSpec> mTypes;
};
