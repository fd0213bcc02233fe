#include "app/devices/CAudioMasterSource.h"

#include "app/toolkit/JCAudioBlocks.h"
#include "engine/documents/QVDocumentMgr.h"

#include <algorithm>
#include <utility>

CAudioMasterSource::CAudioMasterSource(QVDocumentMgr* documents, ChannelCountSource channelCount)
    : mDocuments(documents != nullptr ? documents : &QVDocumentMgr::sShared), mChannelCount(std::move(channelCount))
{}

void CAudioMasterSource::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    unsigned int const channels = mChannelCount ? mChannelCount() : 0;
    unsigned long long const frames = static_cast<unsigned long long>(std::max(0, samplesPerBlockExpected));
    QVAudioInfo info;
    // Without an output channel or a usable rate the info stays invalid: the
    // manager then holds no mix and every block plays silence.
    info.Setup(channels, frames, sampleRate);
    mDocuments->PrepareRealTimeAudioResources(info);
    mPreparedFrames.store(mDocuments->IsAudioPrepared() ? frames : 0, std::memory_order_release);
}

void CAudioMasterSource::releaseResources()
{
    mPreparedFrames.store(0, std::memory_order_release);
    mDocuments->ReleaseRealTimeAudioResources();
}

void CAudioMasterSource::getNextAudioBlock(juce::AudioSourceChannelInfo const& block)
{
    juce::AudioBuffer<float>* const buffer = block.buffer;
    if (buffer == nullptr || block.startSample < 0 || block.numSamples <= 0)
        return;
    int const frames = std::min(block.numSamples, buffer->getNumSamples() - block.startSample);
    if (frames <= 0)
        return;
    buffer->clear(block.startSample, frames);

    unsigned long long const prepared = GetPreparedFrameCount();
    if (prepared == 0)
        return;
    // Pieces of at most the prepared size: the mix buffer holds no more.
    int const pieceMax =
        static_cast<int>(std::min<unsigned long long>(prepared, static_cast<unsigned long long>(frames)));
    for (int done = 0; done < frames;) {
        int const piece = std::min(pieceMax, frames - done);
        juce::AudioSourceChannelInfo const part(buffer, block.startSample + done, piece);
        // Copied under the manager's gate: a preparation waiting for it may
        // resize or free the mix once it is left. A skipped block (the
        // documents are being changed) stays silent.
        mDocuments->PullRealTimeAudioBlockWith(
            static_cast<unsigned long long>(piece),
            [&part](QXSampleBuffer<double> const& mix, QVAudioInfo const&) { QV2JCAudioSampleBuffer(&part, mix); });
        done += piece;
    }
}
