/*
 * Presents a JACK client's playback ports as a toolkit audio device whose blocks are written
 * straight into JACK buffers. A scan fills the name list that createDevice checks; open then
 * connects the chosen outputs, records their ranks and attaches the device as the connection's
 * renderer, and start puts the callback in place. From then on the process thread calls
 * RenderJackBlock, which shares the rank fields with the message thread without a lock. They are
 * therefore rewritten only after close has detached the device.
 */
#include "app/devices/CJackDevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Port names read client:port, so "system:playback_1" gives "system"; a name without a colon comes
// back whole.
juce::String ClientOfPort(juce::String const& port) { return port.upToFirstOccurrenceOf(":", false, false); }

// What an open that the server did not answer in time says.
constexpr char kNoAnswer[] = "The sound server did not answer";

// The full names of the device's playback ports, in the server's order.
juce::StringArray DevicePlaybackPorts(CJackConnection& connection, juce::String const& device)
{
    juce::StringArray ports;
    for (juce::String const& port : connection.GetPortNames(JackPortIsInput)) {
        if (ClientOfPort(port) == device)
            ports.add(port);
    }
    return ports;
}

}  // namespace

// --- The device ---

CJackDevice::CJackDevice(juce::String const& outputName, CJackDeviceType& type)
    : juce::AudioIODevice(outputName, "JACK"), mConnection(CJackConnection::sShared), mType(type)
{}

CJackDevice::~CJackDevice() { close(); }

juce::StringArray CJackDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (juce::String const& port : DevicePlaybackPorts(mConnection, getName()))
        names.add(port.fromFirstOccurrenceOf(":", false, false));
    return names;
}

juce::Array<double> CJackDevice::getAvailableSampleRates()
{
    juce::Array<double> rates;
    if (mConnection.IsConnected())
        rates.add(mConnection.GetSampleRate());
    return rates;
}

juce::Array<int> CJackDevice::getAvailableBufferSizes()
{
    juce::Array<int> sizes;
    if (mConnection.IsConnected())
        sizes.add(mConnection.GetBufferSize());
    return sizes;
}

int CJackDevice::getCurrentBufferSizeSamples() { return mConnection.GetBufferSize(); }

double CJackDevice::getCurrentSampleRate() { return mConnection.GetSampleRate(); }

// The connection's count is not this device's own, so the value noted at open is taken off: 7 then
// and 9 now give 2.
int CJackDevice::getXRunCount() const noexcept { return mConnection.GetXRunCount() - mXRunsAtOpen; }

juce::String CJackDevice::open(juce::BigInteger const&, juce::BigInteger const& outputChannels, double, int)
{
    close();
    mLastError = OpenOutputs(outputChannels);
    // Only an unanswered open is remembered for another try; any other error leaves an earlier
    // entry as it was.
    if (mLastError == kNoAnswer)
        mType.mUnanswered = {getName(), outputChannels};
    if (mLastError.isNotEmpty())
        return mLastError;
    mType.mUnanswered = {};
    mXRunsAtOpen = mConnection.GetXRunCount();
    mOpen = true;
    mConnection.Attach(this);
    return {};
}

juce::String CJackDevice::OpenOutputs(juce::BigInteger const& outputChannels)
{
    if (!mConnection.IsConnected())
        return "The sound server is not connected";
    // Each request below waits a bounded time: a server that does not answer
    // fails the open at once, and the device asked for is opened again once
    // the server answers (CAudioDeviceMgr's output check).
    juce::StringArray const destinations = DevicePlaybackPorts(mConnection, getName());
    // The cap keeps ranks within mActiveRanks and mBuffers, which have kMaxOutputPorts entries;
    // further device ports are left unused.
    int const channels = std::min(destinations.size(), CJackConnection::kMaxOutputPorts);
    if (!mConnection.EnsureOutputPorts(channels))
        return mConnection.IsWaitingForServer() ? kNoAnswer : "The sound server refused the program's outputs";
    mActiveOutputs.clear();
    mActiveCount = 0;
    // Ranks are packed in ascending order: asking for channels 0 and 2 of a four-port device gives
    // mActiveRanks {0, 2} and mActiveCount 2.
    for (int rank = 0; rank < channels; ++rank) {
        if (!outputChannels[rank])
            continue;
        if (!mConnection.RouteOutput(rank, destinations[rank]))
            return kNoAnswer;
        mActiveOutputs.setBit(rank);
        mActiveRanks[mActiveCount++] = rank;
    }
    return {};
}

void CJackDevice::close()
{
    // Stopping first ends the callback while the device is still attached; the detach that follows
    // is skipped when another renderer has taken over, which would otherwise be silenced.
    stop();
    // Nothing is asked of the server here: closing never waits for one
    // that does not answer. The outputs stay, silent, for the next device.
    if (mConnection.GetRenderer() == this)
        mConnection.Attach(nullptr);
    mOpen = false;
}

bool CJackDevice::isOpen() { return mOpen && mConnection.IsConnected(); }

void CJackDevice::start(juce::AudioIODeviceCallback* callback)
{
    if (!mOpen || callback == mCallback.load())
        return;
    // The new callback is prepared before the exchange, because the process thread may call it
    // from the next block on.
    if (callback != nullptr)
        callback->audioDeviceAboutToStart(this);
    juce::AudioIODeviceCallback* const previous = mCallback.exchange(callback);
    // The process thread is out of the previous callback when this returns.
    mConnection.Attach(this);
    if (previous != nullptr)
        previous->audioDeviceStopped();
}

void CJackDevice::stop()
{
    // Swapping in null makes later blocks silent; attaching again waits out a block still using
    // the old callback, so audioDeviceStopped does not overlap it.
    juce::AudioIODeviceCallback* const previous = mCallback.exchange(nullptr);
    if (previous == nullptr)
        return;
    if (mConnection.GetRenderer() == this)
        mConnection.Attach(this);
    previous->audioDeviceStopped();
}

void CJackDevice::RenderJackBlock(jack_nframes_t frames)
{
    int const registered = mConnection.GetOutputPortCount();
    int opened = 0;
    for (int index = 0; index < mActiveCount; ++index) {
        int const rank = mActiveRanks[index];
        // A rank without a registered port or buffer is left out, so the callback sees consecutive
        // non-null channels: ranks 0 and 2 arrive as channels 0 and 1.
        float* const buffer = rank < registered ? mConnection.GetOutputBuffer(rank, frames) : nullptr;
        if (buffer != nullptr)
            mBuffers[opened++] = buffer;
    }
    juce::AudioIODeviceCallback* const callback = mCallback.load();
    if (callback != nullptr && opened > 0) {
        juce::AudioIODeviceCallbackContext const context{};
        callback->audioDeviceIOCallbackWithContext(nullptr, 0, mBuffers, opened, static_cast<int>(frames), context);
    } else {
        // JACK does not clear output buffers, so without a callback they must be zeroed or stale
        // sound could play.
        for (int index = 0; index < opened; ++index)
            std::memset(mBuffers[index], 0, sizeof(float) * frames);
    }
    // The outputs that are not opened stay silent.
    for (int rank = 0; rank < registered; ++rank) {
        if (!mActiveOutputs[rank]) {
            if (float* const buffer = mConnection.GetOutputBuffer(rank, frames))
                std::memset(buffer, 0, sizeof(float) * frames);
        }
    }
}

// --- The device type ---

void CJackDeviceType::scanForDevices()
{
    CJackConnection& connection = CJackConnection::sShared;
    mOutputNames.clear();
    if (!connection.Refresh(kServerAnswerWait))
        return;
    juce::String const own = connection.GetClientName();
    for (juce::String const& port : connection.GetPortNames(JackPortIsInput)) {
        juce::String const client = ClientOfPort(port);
        // Several ports of one client make one entry; the program's own client is not offered as a
        // device.
        if (client != own)
            mOutputNames.addIfNotAlreadyThere(client);
    }
}

juce::StringArray CJackDeviceType::getDeviceNames(bool wantInputNames) const
{
    return wantInputNames ? juce::StringArray() : mOutputNames;
}

int CJackDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const
{
    if (asInput || device == nullptr)
        return -1;
    return mOutputNames.indexOf(device->getName());
}

juce::AudioIODevice* CJackDeviceType::createDevice(juce::String const& outputDeviceName, juce::String const&)
{
    if (!mOutputNames.contains(outputDeviceName))
        return nullptr;
    return new CJackDevice(outputDeviceName, *this);
}
