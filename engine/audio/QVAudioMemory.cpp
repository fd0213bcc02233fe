/*
 * Owns the scratch storage for computing a document's blocks and lends it out by bookkeeping
 * alone. Preparation first releases everything, then sizes the pools, kept blocks and gain matrix
 * from one device format, and finally passes the format on to the playables in the document's
 * tree. Inside a block, each pool works as a stack driven by a lent count, the kept blocks by a
 * bit mask and the matrix by a count of 0 or 1. That state is mutable, so the const lending
 * methods change it without a lock and rely on a single block thread.
 */
#include "engine/audio/QVAudioMemory.h"

#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/objects/QVObjectPoolable.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/preferences/QVRealTimePrefs.h"

namespace {

// Buffers of each pool, in pool order.
constexpr unsigned int kPoolSizes[kQVAudioMemoryPoolCount] = {9, 5, 1, 1, 1};
// The fixed factor of the pool 4 resampling source.
constexpr unsigned long long kResamplingFactor = 4;

}  // namespace

QVAudioMemory::QVAudioMemory(QVDocument* document) : mDocument(document)
{
    for (int pool = 1; pool <= kQVAudioMemoryPoolCount; ++pool) {
        Pool& entry = mPools[pool - 1];
        entry.buffers.Reserve(kPoolSizes[pool - 1]);
        for (unsigned int i = 0; i < kPoolSizes[pool - 1]; ++i) {
            QXSampleBuffer<double>* const buffer = new QXSampleBuffer<double>();
            // The tag is set once here and is what the giving-back and same-as calls use to find
            // the pool again.
            buffer->SetUserFlag(pool);
            entry.buffers.Push(buffer);
        }
    }
    for (QXSampleBuffer<double>& kept : mKeptBlocks)
        kept.SetUserFlag(1);
    mZoneDesc.Reserve(kQVAudioSectorListReserve);
    mLoopDesc.Reserve(kQVAudioSectorListReserve);
}

QVAudioMemory::~QVAudioMemory()
{
    // The document's tree may be gone already: its playables free their own
    // resources when they are deleted.
    mAudioInfo.Clear();
    // With the format cleared above, the release skips VisitPlayables and so never touches the
    // document.
    ReleaseAudioResources();
    for (Pool& pool : mPools)
        pool.buffers.DeleteAllObjectsWithDeleter<_AKDefaultDeleter>();
}

bool QVAudioMemory::PrepareAudioResources(QVAudioInfo const& info)
{
    // Releasing first lets playables prepared for the old format let go while mAudioInfo still
    // holds it. It also clears mAudioInfo, so info must not refer to that member.
    ReleaseAudioResources();
    if (!info.IsValid() || info.frameCount == 0)
        return false;
    unsigned int const channels = info.channelCount;
    unsigned long long const block = info.frameCount;
    double const rate = info.sampleRate;
    unsigned long long const overlap = QVPrefs::EngineComputeOlapsysFrameCount(block, rate);
    unsigned long long const border = 2 * QXSampleBuffer<double>::GetSourceBorderFrameCountNeededToResample();

    // From here on a failed allocation releases with a valid format, so the playables are asked to
    // release although this call has not prepared them yet.
    mAudioInfo = info;
    mBlockFrameCount = block;
    mOlapsysFrameCount = overlap;
    // With a block of 512 and an overlap of 128, this is 4 x 640 = 2560 frames plus the border;
    // the wide size below is 64 x 640 = 40960 plus the border.
    mResamplingFrameCount = kResamplingFactor * (block + overlap) + border;
    mWideResamplingFrameCount = kQVEngineSourceResampleRatioMax * (block + overlap) + border;

    struct Shape {
        unsigned int channels;
        unsigned long long frames;
    };
    // Rows follow pool order, pool number minus 1, and must stay in step with kPoolSizes.
    Shape const shapes[kQVAudioMemoryPoolCount] = {{channels, block},
                                                   {channels, block + overlap},
                                                   {kQVEngineSourceChannelCountMax, block + overlap},
                                                   {kQVEngineSourceChannelCountMax, mResamplingFrameCount},
                                                   {1, mWideResamplingFrameCount}};
    for (int pool = 0; pool < kQVAudioMemoryPoolCount; ++pool) {
        for (QXSampleBuffer<double>* buffer : mPools[pool].buffers) {
            if (!buffer->AllocateClean(shapes[pool].channels, shapes[pool].frames, rate)) {
                ReleaseAudioResources();
                return false;
            }
        }
    }
    for (QXSampleBuffer<double>& kept : mKeptBlocks) {
        if (!kept.AllocateClean(channels, block, rate)) {
            ReleaseAudioResources();
            return false;
        }
    }
    if (!mGainMatrix.Allocate(channels, kQVEngineSourceChannelCountMax)) {
        ReleaseAudioResources();
        return false;
    }
    mGainMatrix.Clear();
    // Playables come last: mOlapsysFrameCount is set by now and nothing after this can fail, so
    // they are not prepared for a format that is then given up.
    VisitPlayables(&mAudioInfo);
    return true;
}

void QVAudioMemory::ReleaseAudioResources()
{
    mZoneDesc.Clear();
    mLoopDesc.Clear();
    mGainMatrix.Free();
    mLentMatrixCount = 0;
    for (QXSampleBuffer<double>& kept : mKeptBlocks)
        kept.Free();
    mLentKeptBlocks = 0;
    for (int pool = kQVAudioMemoryPoolCount - 1; pool >= 0; --pool) {
        ATArray<QXSampleBuffer<double>*>& buffers = mPools[pool].buffers;
        for (unsigned int i = buffers.Count(); i > 0; --i)
            buffers[i - 1]->Free();
        // Buffers still lent count as returned, so pointers kept from before a release must not be
        // used.
        mPools[pool].lent = 0;
    }
    // A valid format means a preparation got far enough to store one; otherwise there is nothing
    // for the playables to release.
    if (mAudioInfo.IsValid())
        VisitPlayables(nullptr);
    mAudioInfo.Clear();
    mBlockFrameCount = 0;
    mOlapsysFrameCount = 0;
    mResamplingFrameCount = 0;
    mWideResamplingFrameCount = 0;
}

QXSampleBuffer<double>* QVAudioMemory::RetainWorkingBuffer(int pool) const
{
    if (!IsPool(pool))
        return nullptr;
    Pool& entry = mPools[pool - 1];
    // The lent count is also the index of the next free buffer: in pool 2, with 2 of 5 lent,
    // buffers[2] goes out and the count becomes 3. At 5 the pool is exhausted.
    if (entry.lent >= entry.buffers.Count())
        return nullptr;
    QXSampleBuffer<double>* const buffer = entry.buffers[entry.lent++];
    buffer->ResetAllWorkingSubRanges();
    return buffer;
}

QXSampleBuffer<double>* QVAudioMemory::RetainWorkingBufferSameAs(QXSampleBuffer<double> const& block) const
{
    QXSampleBuffer<double>* const buffer = RetainWorkingBuffer(block.UserFlag());
    if (buffer != nullptr && !buffer->CopyWorkingSubRanges(block)) {
        // A block of another shape than its pool's: no copy can cover it.
        ReleaseWorkingBuffer(*buffer);
        return nullptr;
    }
    return buffer;
}

// Only the count drops; which buffer came back is not checked. If A then B were lent and A is
// returned first, the next loan hands out B while it is still in use, hence the reverse order.
// Kept blocks also carry pool 1's number and must go back through ReleaseKeptBlock instead.
void QVAudioMemory::ReleaseWorkingBuffer(QXSampleBuffer<double>& buffer) const
{
    int const pool = buffer.UserFlag();
    if (IsPool(pool) && mPools[pool - 1].lent > 0)
        --mPools[pool - 1].lent;
}

unsigned int QVAudioMemory::CountPoolBuffers(int pool) const
{
    return IsPool(pool) ? mPools[pool - 1].buffers.Count() : 0;
}

unsigned int QVAudioMemory::CountLentBuffers(int pool) const { return IsPool(pool) ? mPools[pool - 1].lent : 0; }

QXSampleBuffer<double>* QVAudioMemory::RetainKeptBlock(unsigned int* slot) const
{
    // The slot bits are clear before preparation too, so the block size is what tells that the
    // kept blocks have no samples.
    if (mBlockFrameCount == 0)
        return nullptr;
    for (unsigned int i = 0; i < kQVAudioKeptBlockCount; ++i) {
        // The lowest clear bit wins: with slots 0 and 2 lent the mask is 5, slot 1 is taken and
        // the mask becomes 7.
        if ((mLentKeptBlocks & (1u << i)) != 0)
            continue;
        mLentKeptBlocks |= 1u << i;
        *slot = i;
        QXSampleBuffer<double>* const kept = &mKeptBlocks[i];
        kept->ResetAllWorkingSubRanges();
        return kept;
    }
    return nullptr;
}

QXSampleBuffer<double>* QVAudioMemory::GetKeptBlock(unsigned int slot) const
{
    // The range test comes first because shifting by the width of the integer or more is
    // undefined.
    if (slot >= kQVAudioKeptBlockCount || (mLentKeptBlocks & (1u << slot)) == 0)
        return nullptr;
    return &mKeptBlocks[slot];
}

void QVAudioMemory::ReleaseKeptBlock(unsigned int slot) const
{
    if (slot < kQVAudioKeptBlockCount)
        mLentKeptBlocks &= ~(1u << slot);
}

unsigned int QVAudioMemory::CountLentKeptBlocks() const
{
    unsigned int count = 0;
    for (unsigned int i = 0; i < kQVAudioKeptBlockCount; ++i)
        count += (mLentKeptBlocks >> i) & 1u;
    return count;
}

QVGainMatrix* QVAudioMemory::RetainWorkingGainMatrix() const
{
    // There is a single matrix, so a second request fails until the first is given back.
    if (mLentMatrixCount > 0)
        return nullptr;
    QVGainMatrix* const matrix = &mGainMatrix;
    matrix->Clear();
    ++mLentMatrixCount;
    return matrix;
}

QVGainMatrix* QVAudioMemory::RetainWorkingGainMatrix(unsigned int outputCount, unsigned int inputCount) const
{
    if (mLentMatrixCount > 0)
        return nullptr;
    QVGainMatrix* const matrix = &mGainMatrix;
    // The count rises only after the sizing succeeds, so a refused size leaves the matrix free for
    // the next request.
    if (!matrix->SetSize(outputCount, inputCount))
        return nullptr;
    ++mLentMatrixCount;
    return matrix;
}

void QVAudioMemory::ReleaseWorkingGainMatrix(QVGainMatrix& matrix) const
{
    if (&matrix == &mGainMatrix && mLentMatrixCount > 0)
        --mLentMatrixCount;
}

unsigned int QVAudioMemory::GetResamplingQuality() const
{
    if (mDocument == nullptr || !mDocument->IsRealTimeAudio())
        return 4;
    unsigned int const quality = QVRealTimePrefs::sShared.engineResamplingQuality.Get() + 1;
    // A preference of 0 gives 1, 1 gives 2, and 2 or more gives 3.
    return quality < 2 ? 1 : quality > 3 ? 3 : quality;
}

void QVAudioMemory::VisitPlayables(QVAudioInfo const* info) const
{
    AKTree const* const tree = mDocument != nullptr ? mDocument->GetTree() : nullptr;
    if (tree == nullptr)
        return;
    for (AKNode* node : tree->GetNodes()) {
        AKObject* const object = node != nullptr ? node->GetObject() : nullptr;
        // The kind test is what makes the static_cast below valid; empty nodes and other objects
        // are passed over.
        if (object == nullptr || !object->IsKindOfT<QVObjectPoolable>())
            continue;
        // The base answers nothing; sequences and players set up their
        // plug-in instance and overlap buffer.
        QVObjectPoolable* const poolable = static_cast<QVObjectPoolable*>(object);
        if (info != nullptr)
            poolable->PrepareAudioResources(*info, mOlapsysFrameCount);
        else
            poolable->ReleaseAudioResources();
    }
}
