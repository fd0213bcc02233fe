/*
 * Carries frames from one producer to one consumer through a fixed planar buffer, using two
 * running counts in place of wrapped positions. A push checks the free room, writes its samples
 * through ForEachPiece and then stores the write count, which is what makes them visible. A peek
 * works the other way round: it loads the write count, copies out what is queued and then stores
 * the read count, which hands the slots back. Storing either count before its samples are dealt
 * with would let the other side touch slots still in use.
 */
#include "audio/buffers/QXSampleCircular.h"

#include "audio/signal/QVSig.h"

#include <algorithm>
#include <cstring>

// Calls piece(storage frame, offset in the run, frame count) for the one or
// two pieces of a run of `count` queued frames from frame number `start`,
// split where the run wraps past the end of the storage.
template <class F>
static void ForEachPiece(unsigned long long start, unsigned long long count, unsigned long long capacity, F&& piece)
{
    // With capacity 8, start 6 and count 5, the position is 6 and the first piece holds 2 frames;
    // the second takes the other 3 from storage frame 0. Callers must pass a count of at least 1
    // and at most the capacity, which also keeps the modulo away from a capacity of 0.
    unsigned long long const position = start % capacity;
    unsigned long long const first = std::min(count, capacity - position);
    piece(position, 0ull, first);
    if (count > first)
        piece(0ull, first, count - first);
}

template <class T>
bool QXSampleCircular<T>::Allocate(unsigned int channelCount, unsigned long long capacity, double sampleRate)
{
    // Relaxed stores are enough because neither side may be running. The counts go to 0 before the
    // storage is requested, so the queue is empty even when that request fails.
    mWriteCount.store(0, std::memory_order_relaxed);
    mReadCount.store(0, std::memory_order_relaxed);
    return mStorage.Allocate(channelCount, capacity, sampleRate, false);
}

template <class T>
void QXSampleCircular<T>::Free()
{
    mWriteCount.store(0, std::memory_order_relaxed);
    mReadCount.store(0, std::memory_order_relaxed);
    mStorage.Free();
}

template <class T>
void QXSampleCircular<T>::Reset()
{
    // The old samples stay in storage but can no longer be reached, and the next push starts again
    // at storage frame 0.
    mWriteCount.store(0, std::memory_order_relaxed);
    mReadCount.store(0, std::memory_order_relaxed);
}

template <class T>
unsigned long long QXSampleCircular<T>::QueuedFrameCount() const
{
    // Both sides may advance between the two loads, which can make the difference too large. With
    // capacity 8, a read count of 0 is loaded, then 8 frames are consumed and 5 more pushed on top
    // of the 8: the write count loads as 13, and the result is cut to 8.
    unsigned long long const read = mReadCount.load(std::memory_order_acquire);
    unsigned long long const written = mWriteCount.load(std::memory_order_acquire);
    return std::min(written - read, mStorage.TotalFrameCount());
}

template <class T>
unsigned long long QXSampleCircular<T>::AvailableFrameCountForPush() const
{
    // The clamp in QueuedFrameCount keeps this from going below 0. Asked by the producer, the
    // answer is a lower bound, since the consumer can only free more room.
    return mStorage.TotalFrameCount() - QueuedFrameCount();
}

template <class T>
unsigned long long QXSampleCircular<T>::AvailableFrameCountToPeek() const
{
    return QueuedFrameCount();
}

template <class T>
double QXSampleCircular<T>::BufferOccupation() const
{
    unsigned long long const capacity = mStorage.TotalFrameCount();
    // Without storage the division would be 0 / 0, which is NaN.
    if (capacity == 0)
        return 0.0;
    return static_cast<double>(QueuedFrameCount()) / static_cast<double>(capacity);
}

template <class T>
bool QXSampleCircular<T>::PushFrames(QXSampleBuffer<T> const& source, QVSampleRange const& range,
                                     unsigned long long overlap)
{
    QVSampleRange src = range;
    if (!QVSampleRangeCheck("PushFrames", "Src", &src, source) || src.channel != kQVSampleRangeAllChannels ||
        source.ChannelCount() != mStorage.ChannelCount())
        return false;

    unsigned long long const capacity = mStorage.TotalFrameCount();
    // Relaxed is enough for the producer's own count, which no other thread changes during a push.
    unsigned long long const written = mWriteCount.load(std::memory_order_relaxed);
    // Acquire: the consumer has finished reading every slot it released.
    unsigned long long const read = mReadCount.load(std::memory_order_acquire);
    // The consumer may release more slots after this load, so `queued` can be too high but not too
    // low. At worst a push is refused that would have fitted a moment later.
    unsigned long long const queued = written - read;
    // The overlap must exist on both sides: an overlap of 3 with 2 frames queued is refused. This
    // also keeps the subtraction below from wrapping.
    if (overlap > 0 && (src.frameCount < overlap || queued < overlap))
        return false;
    unsigned long long const count = src.frameCount - overlap;
    // When the overlap covers the whole range, count is 0 but there are still frames to add, so
    // only a push with neither part ends here.
    if (overlap == 0 && count == 0)
        return true;
    if (count > capacity - queued)
        return false;

    unsigned int const channelCount = mStorage.ChannelCount();
    if (overlap > 0) {
        // With 10 frames written, a range of 16 and an overlap of 4, source frames 0 to 3 are
        // added onto queued frames 6 to 9. Source frames 4 to 15 then become frames 10 to 21, and
        // the write count ends at 22.
        ForEachPiece(written - overlap, overlap, capacity,
                     [&](unsigned long long position, unsigned long long offset, unsigned long long n) {
                         for (unsigned int channel = 0; channel < channelCount; ++channel) {
                             T const* from = source.SamplePtrConst(channel, src.firstFrame + offset);
                             T* to = mStorage.SamplePtr(channel, position);
                             QVSig::CopyAddWithGain(to, from, static_cast<unsigned int>(n), 1.0);
                         }
                     });
    }
    if (count > 0) {
        ForEachPiece(written, count, capacity,
                     [&](unsigned long long position, unsigned long long offset, unsigned long long n) {
                         for (unsigned int channel = 0; channel < channelCount; ++channel) {
                             T const* from = source.SamplePtrConst(channel, src.firstFrame + overlap + offset);
                             T* to = mStorage.SamplePtr(channel, position);
                             if (from != nullptr && to != nullptr)
                                 memcpy(to, from, static_cast<size_t>(n) * sizeof(T));
                         }
                     });
        // Release: the frames are in place before the consumer can see them.
        mWriteCount.store(written + count, std::memory_order_release);
    }
    return true;
}

template <class T>
bool QXSampleCircular<T>::PushZeros(unsigned long long frameCount)
{
    // Pushing nothing succeeds even without storage, and leaving here keeps a capacity of 0 away
    // from ForEachPiece.
    if (frameCount == 0)
        return true;
    unsigned long long const capacity = mStorage.TotalFrameCount();
    unsigned long long const written = mWriteCount.load(std::memory_order_relaxed);
    unsigned long long const read = mReadCount.load(std::memory_order_acquire);
    if (frameCount > capacity - (written - read))
        return false;

    unsigned int const channelCount = mStorage.ChannelCount();
    // The slots may hold samples from an earlier lap, so silence has to be written out and not
    // just counted. All-zero bytes are 0.0 in both sample types.
    ForEachPiece(written, frameCount, capacity,
                 [&](unsigned long long position, unsigned long long, unsigned long long n) {
                     for (unsigned int channel = 0; channel < channelCount; ++channel) {
                         T* to = mStorage.SamplePtr(channel, position);
                         if (to != nullptr)
                             memset(to, 0, static_cast<size_t>(n) * sizeof(T));
                     }
                 });
    mWriteCount.store(written + frameCount, std::memory_order_release);
    return true;
}

template <class T>
unsigned long long QXSampleCircular<T>::PeekFrames(QXSampleBuffer<T>* destination, QVSampleRange const& range,
                                                   unsigned long long keep, bool add)
{
    if (destination == nullptr)
        return 0;
    QVSampleRange des = range;
    // A refusal leaves the destination untouched, whereas an empty queue also returns 0 but,
    // without `add`, zeroes the whole range.
    if (!QVSampleRangeCheck("PeekFrames", "Des", &des, *destination) || des.channel != kQVSampleRangeAllChannels ||
        destination->ChannelCount() != mStorage.ChannelCount() || keep > des.frameCount)
        return 0;

    unsigned long long const capacity = mStorage.TotalFrameCount();
    unsigned long long const read = mReadCount.load(std::memory_order_relaxed);
    // Acquire: the frames the producer published are in place.
    unsigned long long const written = mWriteCount.load(std::memory_order_acquire);
    unsigned long long const delivered = std::min(des.frameCount, written - read);

    unsigned int const channelCount = mStorage.ChannelCount();
    // With 600 frames queued from read count 0, a range of 512 and keep 128, 512 frames are
    // delivered and the read count moves to 384, where the next peek starts. With only 100 queued,
    // all 100 are kept and the read count does not move.
    if (delivered > 0) {
        ForEachPiece(read, delivered, capacity,
                     [&](unsigned long long position, unsigned long long offset, unsigned long long n) {
                         for (unsigned int channel = 0; channel < channelCount; ++channel) {
                             T const* from = mStorage.SamplePtrConst(channel, position);
                             T* to = destination->SamplePtr(channel, des.firstFrame + offset);
                             if (from == nullptr || to == nullptr)
                                 continue;
                             if (add)
                                 QVSig::CopyAddWithGain(to, from, static_cast<unsigned int>(n), 1.0);
                             else
                                 memcpy(to, from, static_cast<size_t>(n) * sizeof(T));
                         }
                     });
        // Release: the slots given back have been read.
        mReadCount.store(read + delivered - std::min(keep, delivered), std::memory_order_release);
    }
    // When adding, missing frames count as silence and the destination keeps what it holds.
    if (delivered < des.frameCount && !add)
        destination->Zeroset(
            QVSampleRangeMake(kQVSampleRangeAllChannels, des.firstFrame + delivered, des.frameCount - delivered));
    return delivered;
}

template <class T>
unsigned long long QXSampleCircular<T>::SkipFrames(unsigned long long frameCount)
{
    unsigned long long const read = mReadCount.load(std::memory_order_relaxed);
    unsigned long long const written = mWriteCount.load(std::memory_order_acquire);
    // Stopping at the queued count keeps the read count from passing the write count, which would
    // make their unsigned difference wrap.
    unsigned long long const skipped = std::min(frameCount, written - read);
    if (skipped > 0)
        mReadCount.store(read + skipped, std::memory_order_release);
    return skipped;
}

// The header declares both instances extern, so their code is generated here and nowhere else.
template class QXSampleCircular<float>;
template class QXSampleCircular<double>;
