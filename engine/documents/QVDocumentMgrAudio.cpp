// QVDocumentMgr: the device format and the mix of the real-time documents.

#include "foundation/system/AKSys.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentMgr.h"

namespace {

// Adds each document's block to the mix while its source's gate holds it.
class MixAdder final : public QVDocumentAudioSource::BlockReader
{
public:
    explicit MixAdder(QXSampleBuffer<double>& mix) : mMix(mix) {}
    void ReadBlock(QXSampleBuffer<double>& block, QVAudioInfo const&) override
    {
        mMix.CopyAdd(block, kQVSampleRangeAll);
    }

private:
    QXSampleBuffer<double>& mMix;
};

}  // namespace

void QVDocumentMgr::SetClock(Clock clock)
{
    mClock = clock != nullptr ? clock : &AKSys::GetCurrentApplicationTimeMicroSec;
}

void QVDocumentMgr::PrepareRealTimeAudioResources(QVAudioInfo const& format)
{
    QVDocumentMgrBusyGate::ChangeScope change(mGate);
    mAudioInfo = format;
    mMix.AllocateClean(format.channelCount, format.frameCount, format.sampleRate);
    mAudioPrepared = format.IsValid();
    mLoad.store(0.0, std::memory_order_relaxed);
    // Inside the change: a source is never prepared while it renders.
    for (QVDocument* document : mDocuments) {
        if (document->IsRealTimeAudio() && document->GetAudioSource() != nullptr)
            document->GetAudioSource()->PrepareAudioResources(mAudioInfo);
    }
}

void QVDocumentMgr::ReleaseRealTimeAudioResources()
{
    QVDocumentMgrBusyGate::ChangeScope change(mGate);
    mAudioInfo.Clear();
    mMix.Free();
    mAudioPrepared = false;
    mLoad.store(0.0, std::memory_order_relaxed);
    for (QVDocument* document : mDocuments) {
        if (document->IsRealTimeAudio() && document->GetAudioSource() != nullptr)
            document->GetAudioSource()->ReleaseAudioResources();
    }
}

bool QVDocumentMgr::PullRealTimeAudioBlock(unsigned long long frameCount, MixReader& reader)
{
    double const start = mClock();
    if (!mGate.TryEnterAudio())
        return false;
    LowMixBlock(frameCount, start);
    // Read before leaving: a preparation waiting for the gate resizes or
    // frees the mix as soon as it is left.
    reader.ReadMix(mMix, mAudioInfo);
    mGate.LeaveAudio();
    return true;
}

bool QVDocumentMgr::CopyNextRealTimeAudioBlock(QXSampleBuffer<double>* destination, unsigned long long frameCount)
{
    destination->Zeroset(kQVSampleRangeAll);
    return PullRealTimeAudioBlockWith(frameCount, [destination](QXSampleBuffer<double> const& mix, QVAudioInfo const&) {
        destination->Copy(mix, kQVSampleRangeAll);
    });
}

void QVDocumentMgr::LowMixBlock(unsigned long long frameCount, double start)
{
    unsigned long long frames = frameCount != 0 ? frameCount : mAudioInfo.frameCount;
    mMix.ResetAllWorkingSubRanges();
    if (frames > mMix.TotalFrameCount())
        frames = mMix.TotalFrameCount();
    if (frames < mMix.TotalFrameCount())
        mMix.StackWorkingSubRange(0, frames);

    if (frames > 0) {
        // Cleared first, so a source's block shorter or narrower than the
        // mix leaves silence, not the previous block, in the rest.
        mMix.Zeroset(kQVSampleRangeAll);
        // This gate keeps the list; each source's gate keeps its block until
        // it is added, whatever else prepares or releases the source. Only
        // the listed documents are mixed: one still opening is not heard.
        MixAdder adder(mMix);
        for (QVDocument* document : mListed) {
            QVDocumentAudioSource* const source = document->GetAudioSource();
            if (source != nullptr && document->IsRealTimeAudio())
                source->PullAudioBlock(frames, adder);
        }
    }

    double const seconds = (mClock() - start) * 1e-6;
    double const cost = frames != 0 ? seconds * mAudioInfo.sampleRate / static_cast<double>(frames) : 0.0;
    double const load = mLoad.load(std::memory_order_relaxed);
    mLoad.store(load + kQVDocumentMgrLoadSmoothing * (cost - load), std::memory_order_relaxed);
}
