// QVDocumentAudioSource: the installed maker of documents' audio sources and
// the pull of a source without a gate of its own.

#include "engine/documents/QVDocumentAudioSource.h"

#include <atomic>

namespace {

std::atomic<QVDocumentAudioSource::Maker> sMaker{nullptr};

}  // namespace

void QVDocumentAudioSource::InstallMaker(Maker maker) { sMaker.store(maker, std::memory_order_release); }

QVDocumentAudioSource::Maker QVDocumentAudioSource::GetMaker() { return sMaker.load(std::memory_order_acquire); }

bool QVDocumentAudioSource::ReadOwnBlock(QXSampleBuffer<double>* block, BlockReader& reader)
{
    if (block == nullptr)
        return false;
    QVAudioInfo format;
    format.channelCount = block->ChannelCount();
    format.frameCount = block->FrameCount();
    format.sampleCount = static_cast<unsigned long long>(format.channelCount) * format.frameCount;
    reader.ReadBlock(*block, format);
    return true;
}
