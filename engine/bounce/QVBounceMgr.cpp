/*
 * Runs bounce jobs from launch to deletion, and resolves the file path a bounce writes to. A
 * launch either renders the job on the spot or queues it; idle passes then pick one queued job at
 * a time and step it through its states, while the worker thread renders blocks of that job alone.
 * Both sides share the pointer to the job in process, so the message thread pauses or stops the
 * worker before changing it. Finished jobs stay listed as history until they are cleared or the
 * manager terminates.
 */
#include "engine/bounce/QVBounceMgr.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "engine/documents/QVDocument.h"

#include <algorithm>

QVBounceMgr QVBounceMgr::sShared;

namespace {

constexpr unsigned int kReservedJobs = 40;

}  // namespace

QVBounceMgr::QVBounceMgr() : AKThreadClient(kQVBounceWorkerShare), AKIdlingClient("QVBounceMgr", this == &sShared)
{
    mBouncers.Reserve(kReservedJobs);
    mDirectTable.Reserve(kReservedJobs);
}

QVBounceMgr::~QVBounceMgr()
{
    // The worker must stop first, because its callback uses the job in process, which is one of
    // those deleted here.
    mThread.Stop();
    for (QVBouncer* bouncer : mBouncers)
        delete bouncer;
}

// --- Launching ---

int QVBounceMgr::LaunchBounce(unsigned int mode, AKTreeSelCache const& selection, AKFilePath const& path,
                              QVBounceParam const& param)
{
    auto* const bouncer = new QVBouncer();
    // Until this succeeds the job belongs to this call alone, so a failure deletes it and leaves
    // the list, table and stamps untouched.
    if (int const status = bouncer->InitAndReserveSoundFile(mode, selection, path, param); status != 0) {
        delete bouncer;
        return status;
    }
    if ((mode & kQVBounceModeSync) != 0) {
        int const status = bouncer->BounceSoundSync();
        delete bouncer;
        return status;
    }

    mThread.Pause();
    mBouncers.Push(bouncer);
    // The first ID above 9999 gives up the direct table for good, and lookups walk the list
    // instead. Only Terminate turns the table back on.
    if (mDirectAccess && bouncer->GetID() > kQVBounceDirectIDMax) {
        mDirectAccess = false;
        mDirectTable.Clear();
    }
    if (mDirectAccess) {
        // Pads with null so that the index equals the ID: with 3 entries and ID 5, three nulls are
        // pushed and slot 5 is then filled.
        while (mDirectTable.Count() <= bouncer->GetID())
            mDirectTable.Push(nullptr);
        mDirectTable[bouncer->GetID()] = bouncer;
    }
    ++mListStamp;
    mThread.UnPause();
    // The worker stops when no job is left to run, so a launch after that has to start it and ask
    // for idle passes again.
    if (!mThread.IsRunning()) {
        if (mThread.Start() != 0)
            return AKLogError(kQVErrorBouncerCantStartBounceThread, "Bounce manager can't start thread");
        GiveMeIdling(true);
    }
    return 0;
}

int QVBounceMgr::LaunchBounceWithCurrentPrefs(unsigned int mode, AKTreeSelCache const& selection,
                                              AKFilePath const& path, double duration)
{
    QVBounceParam param;
    param.SetupFromCurrentPrefs();
    param.duration = duration;
    return LaunchBounce(mode, selection, path, param);
}

// --- Queries ---

QVBouncer* QVBounceMgr::GetBouncerByID(QVBouncerID id) const
{
    if (id == kQVNullBouncerID)
        return nullptr;
    // The slot of a cleared job is null, so an old ID gives null just like one never issued.
    if (mDirectAccess)
        return id < mDirectTable.Count() ? mDirectTable[id] : nullptr;
    for (QVBouncer* bouncer : mBouncers)
        if (bouncer->GetID() == id)
            return bouncer;
    return nullptr;
}

double QVBounceMgr::GetCurrentProcessingBouncerProgress() const
{
    return mProcessing != nullptr ? mProcessing->BouncerProgress() : 0.0;
}

void QVBounceMgr::GetCurrentUsedPrivateDocuments(ATArray<QVDocument*>* documents) const
{
    if (documents == nullptr)
        return;
    documents->Clear();
    for (QVBouncer* bouncer : mBouncers)
        if (bouncer->GetPrivateDocument() != nullptr)
            documents->Push(bouncer->GetPrivateDocument());
}

// --- Aborting and clearing ---

void QVBounceMgr::AbortUncompletedBouncer(QVBouncerID id)
{
    QVBouncer* const bouncer = GetBouncerByID(id);
    if (bouncer == nullptr || bouncer->IsFinal())
        return;
    // The worker may be inside this job's write, so it is paused for the abort. The job isn't
    // counted as finished here, since LowFinishProcessing does that and counting twice would spoil
    // the total.
    if (bouncer == mProcessing) {
        // The next idle pass sees its final state.
        mThread.Pause();
        bouncer->BouncerWriteAbort();
        mThread.UnPause();
        return;
    }
    // No idle pass will process this job any more, so it is counted here.
    bouncer->BouncerWriteAbort();
    ++mFinishedCount;
    LowRaiseStateStamp();
}

void QVBounceMgr::AbortAllUncompletedBouncers()
{
    if (mBouncers.IsEmpty() && !mThread.IsRunning() && !IsIdlingRegistered())
        return;
    // With the worker stopped, the job in process can be dropped and aborted like the others,
    // without a pause around each.
    mThread.Stop();
    GiveMeIdling(false);
    LowSetSharePacing();
    mProcessing = nullptr;
    mProcessingID = kQVNullBouncerID;
    for (QVBouncer* bouncer : mBouncers)
        if (!bouncer->IsFinal())
            bouncer->BouncerWriteAbort();
    mFinishedCount = mBouncers.Count();
    LowRaiseStateStamp();
}

void QVBounceMgr::ClearHistoryOfCompletedBouncers()
{
    if (mFinishedCount == 0)
        return;
    mThread.Pause();
    // Compacts the list in place: kept jobs slide down over deleted ones in launch order. With
    // finished, waiting, finished, the waiting job moves to index 0 and the list shrinks to 1.
    unsigned int kept = 0;
    for (unsigned int i = 0; i < mBouncers.Count(); ++i) {
        QVBouncer* const bouncer = mBouncers[i];
        // The job in process stays until the idle pass has counted it.
        if (bouncer->IsFinal() && bouncer != mProcessing) {
            // Clears the slot before the delete, so that GetBouncerByID can't return a dangling
            // pointer. Once the table has been given up it is empty and this test skips it.
            if (bouncer->GetID() < mDirectTable.Count())
                mDirectTable[bouncer->GetID()] = nullptr;
            delete bouncer;
        } else {
            mBouncers[kept++] = bouncer;
        }
    }
    mBouncers.StdVector().resize(kept);
    // Zero holds even if a final job was kept as the one in process: it hasn't been counted yet,
    // and LowFinishProcessing will add it.
    mFinishedCount = 0;
    ++mListStamp;
    mThread.UnPause();
}

int QVBounceMgr::Terminate()
{
    AbortAllUncompletedBouncers();
    mThread.Stop();
    GiveMeIdling(false);
    for (QVBouncer* bouncer : mBouncers)
        delete bouncer;
    mBouncers.Clear();
    mDirectTable.Clear();
    mDirectAccess = true;
    mFinishedCount = 0;
    ++mListStamp;
    return 0;
}

// --- Worker and idle passes ---

double QVBounceMgr::ComputeTunedShare(double share, double occupation)
{
    // Written as a negation so that a NaN occupation also leaves the share alone.
    if (!(occupation > 0.0))
        return share;
    if (occupation >= kQVBounceQueueBehind)
        return kQVBounceShareSlow;
    // A share of 0.2 goes to 0.22, then 0.242; 0.6 would give 0.66 and is held at 0.65.
    return std::min(share * kQVBounceShareGrowth, kQVBounceShareMax);
}

void QVBounceMgr::ThreadCallback()
{
    QVBouncer* const bouncer = mProcessing;
    // The state is tested on each call because the job in process may still be waiting, or already
    // be written or aborted.
    if (bouncer != nullptr && bouncer->GetState() == kQVBouncerStateWriting)
        bouncer->BouncerWriteNext();
}

void QVBounceMgr::LowSetSharePacing()
{
    mThread.SetRealTimeMode(0.0);
    mThread.SetExpectedCpuUsage(kQVBounceWorkerShare);
}

// Returns the first job that is ready, trying to start waiting ones on the way. If none is ready
// it returns the last one still waiting, so that the worker isn't stopped while a job could yet
// start; null means nothing is left to run.
QVBouncer* QVBounceMgr::LowChooseNextJob()
{
    QVBouncer* lastWaiting = nullptr;
    for (QVBouncer* bouncer : mBouncers) {
        if (bouncer->GetState() == kQVBouncerStateWaiting) {
            bouncer->BouncerAttemptStart();
            if (bouncer->GetState() == kQVBouncerStateWaiting)
                lastWaiting = bouncer;
        }
        if (bouncer->GetState() == kQVBouncerStateReady)
            return bouncer;
    }
    return lastWaiting;
}

void QVBounceMgr::LowFinishProcessing()
{
    mThread.Pause();
    LowSetSharePacing();
    mProcessing = nullptr;
    mProcessingID = kQVNullBouncerID;
    ++mFinishedCount;
    LowRaiseStateStamp();
    mThread.UnPause();
}

void QVBounceMgr::DoIdling()
{
    // Reached on the pass after the worker was stopped below: idle passes end here, until a launch
    // asks for them again.
    if (!mThread.IsRunning()) {
        GiveMeIdling(false);
        LowSetSharePacing();
        mProcessing = nullptr;
        mProcessingID = kQVNullBouncerID;
        LowRaiseStateStamp();
        return;
    }
    if (mProcessing == nullptr) {
        QVBouncer* const next = LowChooseNextJob();
        if (next == nullptr) {
            mThread.Stop();
            return;
        }
        mThread.Pause();
        mProcessing = next;
        mProcessingID = next->GetID();
        mThread.UnPause();
    }

    QVBouncer* const bouncer = mProcessing;
    switch (bouncer->GetState()) {
    case kQVBouncerStateWaiting:
        bouncer->BouncerAttemptStart();
        break;
    case kQVBouncerStateReady:
        // Pacing and write start are both set under one pause, so the worker never renders a block
        // of this job at the previous job's pace.
        mThread.Pause();
        if (bouncer->IsRealTime()) {
            mThread.SetRealTimeMode(bouncer->GetOneCycleDurationForRealTime());
        } else {
            mThread.SetRealTimeMode(0.0);
            mThread.SetExpectedCpuUsage(kQVBounceWorkerShare);
        }
        bouncer->BouncerWriteStart();
        LowRaiseStateStamp();
        mThread.UnPause();
        break;
    case kQVBouncerStateWriting: {
        double const share = mThread.GetExpectedCpuUsage();
        // The occupation is read before the queue is written out, so it shows what piled up since
        // the last pass. A real-time job keeps its fixed period and isn't tuned.
        double const tuned = ComputeTunedShare(share, bouncer->GetQueueBufferOccupation());
        if (tuned != share && mThread.GetRealTimePeriod() <= 0.0)
            mThread.SetExpectedCpuUsage(tuned);
        bouncer->WriteQueueToDisk();
        LowRaiseStateStamp();
        break;
    }
    case kQVBouncerStateWritten:
        mThread.Pause();
        bouncer->BouncerWriteEnd();
        mThread.UnPause();
        LowRaiseStateStamp();
        break;
    // A job that ended or was aborted while in process arrives here, which frees the place for the
    // next pass to choose another.
    default:
        LowFinishProcessing();
        break;
    }
}

// --- File names ---

int QVBounceResolveExportPath(QVDocument* document, AKString const& exportPath, bool overwrite,
                              QVBounceParam const& param, AKFilePath* result)
{
    AKString const extension = param.GetSoundFileExtension();
    // The automatic name is numbered whatever the overwrite flag says.
    if (exportPath.StdString() == kQVBounceAutoPath)
        return document->ComputeNextBounceSoundFilePath(AKFilePath(), extension, true, result);
    // A folder named explicitly is where the file goes: when it is missing
    // the bounce fails, rather than writing the file somewhere else.
    AKFilePath const given(exportPath.c_str());
    AKString const folder = given.Path();
    // A bare file name has no folder part and passes without this check.
    if (!folder.IsEmpty() && !AKFileUtils::DirExists(AKFilePath(folder))) {
        result->Clear();
        return AKLogError(kAKErrorCantFindDirectory, "Can't bounce to \"%s\": the folder doesn't exist",
                          exportPath.c_str());
    }
    return document->ComputeNextBounceSoundFilePath(AKFilePath(exportPath.c_str()), extension, !overwrite, result);
}
