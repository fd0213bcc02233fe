/*
 * Moves sample blocks from a producer to a sound-file writer, through a frame queue or, in direct
 * mode, straight on the pushing thread. Open builds writer, queue and drain block before it lets
 * pushes in; PushNextFrames fills the queue, DoIdling empties it, and Close shuts pushes out,
 * writes the remainder and frees everything. The draining side takes a null mWriter as closed,
 * while a queued push looks at mAccepting. A failed write deletes the writer and latches its
 * status in mWriteError until an Open succeeds.
 */
#include "audio/recording/QVSoundFileRecorder.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKSys.h"
#include "audio/soundfiles/QVSoundFileWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBusyWaitMicroSec = 10.0;

// 5 gives 10, 30 stays 30 and 500 gives 200. A comparison with NaN is false, so the negated test
// sends NaN to the lower bound.
double ClampQueueSeconds(double seconds)
{
    if (!(seconds > kQVSoundFileRecorderMinQueueSeconds))  // NaN too
        return kQVSoundFileRecorderMinQueueSeconds;
    return std::min(seconds, kQVSoundFileRecorderMaxQueueSeconds);
}

}  // namespace

QVSoundFileRecorder::QVSoundFileRecorder(AKFilePath const& path, QVAudioFileInfo const& info, double queueSeconds,
                                         unsigned int flags)
    : AKIdlingClient("QVSoundFileRecorder", false), mPath(path), mFileInfo(info),
      mQueueSeconds(ClampQueueSeconds(queueSeconds)), mQueued((flags & kQVSoundFileRecorderDirect) == 0),
      mSelfIdling((flags & kQVSoundFileRecorderOwnerIdling) == 0)
{}

QVSoundFileRecorder::~QVSoundFileRecorder()
{
    Close();
    // Close returns at once when a failed write has already removed the writer, so this wait is
    // what keeps the members alive for a push still in progress.
    WaitWhileBusy();
}

int QVSoundFileRecorder::Open()
{
    if (mWriter != nullptr)
        return AKLogError(kQVErrorSoundFileYetOpened, "The sound-file \"%s\" is already opened", mPath.c_str());

    // The writer stays in a local until every step has succeeded, so a failed Open leaves mWriter
    // null and an earlier latched error in place.
    QVSoundFileWriter* writer = QVSoundFileWriter::New(mPath, mFileInfo);
    if (writer == nullptr)
        return AKLogError(kQVErrorSoundFileCantInit, "No sound-file writer for \"%s\"", mPath.c_str());
    if (int const status = writer->Open(); status != 0) {
        writer->Close();
        delete writer;
        return status;
    }

    if (mQueued) {
        // A push may still be answering a latched error on the old queue.
        WaitWhileBusy();
        double const rate = mFileInfo.sampleRate;
        // At 48000 Hz, 10 seconds give 480000 frames; at 8000 Hz they give 80000, which is raised
        // to 128000.
        unsigned long long const capacity = std::max(kQVSoundFileRecorderMinQueueFrames,
                                                     static_cast<unsigned long long>(std::ceil(mQueueSeconds * rate)));
        if (!mQueue.Allocate(mFileInfo.channelCount, capacity, rate) ||
            !mDrainBlock.Allocate(mFileInfo.channelCount, kQVSoundFileRecorderDrainFrames, rate, false)) {
            ReleaseQueue();
            writer->Close();
            delete writer;
            return AKLogError(kAKErrorNoMemory, "Can't allocate the recording queue of \"%s\"", mPath.c_str());
        }
    }

    mWriter = writer;
    mWriteError.store(0, std::memory_order_release);
    mRecordedTime.store(0.0, std::memory_order_relaxed);
    mDroppedBlocks.store(0, std::memory_order_relaxed);
    mRefusedBlocks.store(0, std::memory_order_relaxed);
    mDropsLogged = false;
    mRefusalsLogged = false;
    if (mQueued) {
        mAccepting.store(true);
        if (mSelfIdling)
            GiveMeIdling(true);
    }
    return 0;
}

int QVSoundFileRecorder::PushNextFrames(QXSampleBuffer<double> const& block)
{
    if (int const error = mWriteError.load(std::memory_order_acquire); error != 0)
        return error;

    if (!mQueued) {
        if (mWriter == nullptr)
            return AKLogError(kQVErrorSoundFileNotOpened, "The sound-file \"%s\" is not opened", mPath.c_str());
        int const status = mWriter->WriteNextFrames(block, kQVSampleRangeAll);
        if (status != 0)
            FailWrite(status);
        return status;
    }

    // Raised before the open state is read, and Close lowers that state
    // before it waits on this flag: either the push sees the recorder
    // closing, or Close sees the push.
    mBusy.store(true);
    int status = 0;
    // mQueue may be looked at only past this test, because Close frees the queue once pushes are
    // shut out and the busy flag is down.
    if (!mAccepting.load()) {
        status = kQVErrorSoundFileNotOpened;
    } else if (block.ChannelCount() != mQueue.ChannelCount()) {
        mRefusedBlocks.fetch_add(1, std::memory_order_relaxed);
        status = kQVErrorSoundFileCantWrite;
    } else if (block.FrameCount() > 0) {
        // A full queue leaves status at 0, so a drop shows only in the counter. Just the queued
        // blocks add to the recorded time: 480 frames at 48000 Hz add 0.01 s.
        if (mQueue.PushFrames(block, kQVSampleRangeAll, 0)) {
            double const rate = block.SampleRate();
            if (rate > 0.0)
                mRecordedTime.store(GetRecordedTime() + static_cast<double>(block.FrameCount()) / rate,
                                    std::memory_order_relaxed);
        } else {
            mDroppedBlocks.fetch_add(1, std::memory_order_relaxed);
        }
    }
    mBusy.store(false, std::memory_order_release);
    return status;
}

void QVSoundFileRecorder::DoIdling()
{
    if (!mQueued)
        return;
    if (mWriter != nullptr && GetWriteError() == 0) {
        // Only what is queued now: a producer that keeps pushing cannot hold
        // this pass forever.
        unsigned long long remaining = mQueue.AvailableFrameCountToPeek();
        while (remaining > 0) {
            WaitWhileBusy();
            int status = 0;
            unsigned long long const taken = DrainOneBlock(&status);
            if (status != 0) {
                FailWrite(status);
                break;
            }
            if (taken == 0)
                break;
            // A take may include frames pushed after the count was read; the min keeps the
            // unsigned count from wrapping. With 70000 counted, two takes of 32000 leave 6000, and
            // a third of 20000 brings it to 0.
            remaining -= std::min(taken, remaining);
        }
        ReportLostBlocks();
    }
    if (mSelfIdling && (mWriter == nullptr || GetWriteError() != 0))
        GiveMeIdling(false);
}

void QVSoundFileRecorder::Close()
{
    if (mWriter == nullptr)
        return;
    if (mQueued) {
        if (mSelfIdling)
            GiveMeIdling(false);
        // The drain loop below ends on an empty queue, so pushes are shut out first; a running
        // producer could otherwise keep it going.
        mAccepting.store(false);
        WaitWhileBusy();
        int status = 0;
        while (DrainOneBlock(&status) > 0 && status == 0) {
        }
        ReportLostBlocks();
        if (status != 0) {
            // The writer has logged it; latched so that the owner still sees
            // the lost tail after the file is closed.
            FailWrite(status);
            // FailWrite has already closed and deleted the writer, so falling through would call
            // Close on a null pointer.
            ReleaseQueue();
            return;
        }
    }
    mWriter->Close();
    delete mWriter;
    mWriter = nullptr;
    ReleaseQueue();
}

void QVSoundFileRecorder::WaitWhileBusy() const
{
    while (mBusy.load(std::memory_order_acquire))
        AKSys::SleepMicroSec(kBusyWaitMicroSec);
}

unsigned long long QVSoundFileRecorder::DrainOneBlock(int* status)
{
    *status = 0;
    unsigned long long const taken =
        mQueue.PeekFrames(&mDrainBlock, QVSampleRangeMake(-1, 0, mDrainBlock.FrameCount()), 0, false);
    if (taken > 0)
        *status = mWriter->WriteNextFrames(mDrainBlock, QVSampleRangeMake(-1, 0, taken));
    return taken;
}

// Needs a non-null mWriter, and no block may be drained afterwards. In direct mode it runs on the
// pushing thread. The queue stays allocated.
void QVSoundFileRecorder::FailWrite(int status)
{
    // Latched before the queue stops accepting, so that later pushes answer
    // this status rather than "not opened".
    mWriteError.store(status, std::memory_order_release);
    mAccepting.store(false);
    mWriter->Close();
    delete mWriter;
    mWriter = nullptr;
}

void QVSoundFileRecorder::ReportLostBlocks()
{
    unsigned long long const dropped = GetDroppedBlockCount();
    // Reported once per Open, so the logged number is the loss up to that pass; later drops show
    // only in GetDroppedBlockCount.
    if (dropped > 0 && !mDropsLogged) {
        mDropsLogged = true;
        AKLogWarning(kQVErrorSoundFileCantWrite, "Recording queue of \"%s\" full: %llu blocks dropped", mPath.c_str(),
                     dropped);
    }
    unsigned long long const refused = GetRefusedBlockCount();
    if (refused > 0 && !mRefusalsLogged) {
        mRefusalsLogged = true;
        AKLogWarning(kQVErrorSoundFileCantWrite,
                     "Recording of \"%s\": %llu blocks refused, their channel count is not %u", mPath.c_str(), refused,
                     mFileInfo.channelCount);
    }
}

void QVSoundFileRecorder::ReleaseQueue()
{
    mQueue.Free();
    mDrainBlock.Free();
}
