#pragma once

// A document manager of the test's own with one real-time document that
// plays a ramp, for the tests of the device glue.

#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <memory>

namespace DeviceGlueFixtures {

// The stream of every test document: exact in floats, different per channel.
inline float Ramp(unsigned long long frame, unsigned int channel)
{
    return static_cast<float>(static_cast<double>((frame * 3 + channel * 1000) % 65536) / 65536.0);
}

// A document source that gives its own block, filled by the kind of source,
// in as many frames as asked; a block larger than prepared gives nothing.
class OwnBlockSource : public QVDocumentAudioSource
{
public:
    void PrepareAudioResources(QVAudioInfo const& format) override
    {
        mBlock.AllocateClean(format.channelCount, format.frameCount, format.sampleRate);
        Prepared(mBlock);
    }
    void ReleaseAudioResources() override { mBlock.Free(); }
    void SynchronizeWithDoc(bool) override {}
    bool PullAudioBlock(unsigned long long frames, BlockReader& reader) override
    {
        return ReadOwnBlock(NextBlock(frames), reader);
    }
    QXSampleBuffer<double>* NextBlock(unsigned long long frames)
    {
        if (frames > mBlock.TotalFrameCount() || mBlock.TotalChannelCount() == 0)
            return nullptr;
        mBlock.ResetAllWorkingSubRanges();
        if (frames < mBlock.TotalFrameCount())
            mBlock.StackWorkingSubRange(0, frames);
        Fill(mBlock, frames);
        return &mBlock;
    }

protected:
    // Called once the block is made, and for each block given.
    virtual void Prepared(QXSampleBuffer<double>&) {}
    virtual void Fill(QXSampleBuffer<double>&, unsigned long long) {}

private:
    QXSampleBuffer<double> mBlock;
};

// Plays the ramp on, frame after frame, whatever the block sizes asked.
class RampSource : public OwnBlockSource
{
public:
    static QVDocumentAudioSource* Make(QVDocument*) { return new RampSource(); }

protected:
    void Prepared(QXSampleBuffer<double>&) override { mNextFrame = 0; }
    void Fill(QXSampleBuffer<double>& block, unsigned long long frames) override
    {
        for (unsigned int c = 0; c < block.ChannelCount(); ++c) {
            for (unsigned long long f = 0; f < frames; ++f)
                *block.SamplePtr(c, f) = Ramp(mNextFrame + f, c);
        }
        mNextFrame += frames;
    }

private:
    unsigned long long mNextFrame = 0;
};

class RefreshCountingDocument : public QVDocument
{
public:
    RefreshCountingDocument() : QVDocument(1, kQVDocumentFlagPrivate | kQVDocumentFlagRealTimeAudio) {}
    void ForceRefreshDocument() override { ++refreshes; }
    int refreshes = 0;
};

// One real-time document playing the ramp, in a document manager of the
// test's own, and a toolkit for the change messages.
class DeviceGlueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVDocumentAudioSource::InstallMaker(&RampSource::Make);
        mDocument = std::make_unique<RefreshCountingDocument>();
        // Listed by hand, as a document whose making is over: the mix hears
        // listed documents only.
        mDocuments.AddDocument(mDocument.get());
        mDocuments.ListDocument(mDocument.get());
        mPrefs.SetupDefaults();
        mPrefs.SetModified(false);
    }
    void TearDown() override
    {
        mDocuments.RemoveDocument(mDocument.get());
        mDocument.reset();
        QVDocumentAudioSource::InstallMaker(nullptr);
    }

    // Lets the toolkit deliver its queued change messages.
    static void DeliverMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    QVDocumentMgr mDocuments;
    std::unique_ptr<RefreshCountingDocument> mDocument;
    QVPrefs mPrefs;
};

}  // namespace DeviceGlueFixtures
