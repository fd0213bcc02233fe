#pragma once

// The source that the output device plays: every device block is the
// document manager's real-time mix of all documents.
//
// A block is pulled in exactly the frames the device asks for, in pieces of
// at most the prepared block size when it asks for more, so the engine's
// time follows the device's whatever its block sizes. The block's region is
// cleared first: channels the mix does not cover, and input audio that the
// toolkit's player leaves in output channels paired with inputs, never reach
// the speakers.
//
// Threads: prepareToPlay and releaseResources where the toolkit starts and
// stops the device; getNextAudioBlock on the audio device thread, where it
// never allocates, locks, logs or waits. Each piece is copied out of the mix
// under the manager's gate (QVDocumentMgr::PullRealTimeAudioBlock), so a
// preparation or release from another thread never resizes or frees the mix
// under the copy: it waits for the piece, or the piece stays silent.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

class QVDocumentMgr;

class CAudioMasterSource : public juce::AudioSource
{
public:
    // How many output channels the device plays, asked at each preparation.
    using ChannelCountSource = std::function<unsigned int()>;

    // A null manager means the shared one.
    CAudioMasterSource(QVDocumentMgr* documents, ChannelCountSource channelCount);

    // Prepares the manager for {the channel count, max(0, block), rate}.
    void prepareToPlay(int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(juce::AudioSourceChannelInfo const& block) override;

    // The block size the manager was last prepared with; 0 when released.
    unsigned long long GetPreparedFrameCount() const { return mPreparedFrames.load(std::memory_order_acquire); }

private:
    QVDocumentMgr* mDocuments;
    ChannelCountSource mChannelCount;
    std::atomic<unsigned long long> mPreparedFrames{0};
};
