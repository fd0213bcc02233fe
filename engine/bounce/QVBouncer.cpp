/*
 * Renders a selected sequence into a sound file, as a job that moves through states.
 * InitAndReserveSoundFile pastes the selection into a private document, trims it, works out the
 * length and opens a recorder on a hidden path. BouncerAttemptStart then waits for the sounds,
 * BouncerWriteStart prepares the render, BouncerWriteNext is called repeatedly to pull and push
 * blocks, and BouncerWriteEnd flushes them and puts the file in its target's place. Each step
 * refuses to run in the wrong state. BounceSoundSync runs the steps after the reservation in one
 * call, and LowCloseRecorder releases what a job holds.
 */
#include "engine/bounce/QVBouncer.h"

#include "foundation/files/AKFileKinds.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKSys.h"
#include "foundation/system/AKUserNotices.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "tree/selection/AKTreeSel.h"
#include "tree/selection/AKTreeSelCache.h"
#include "tree/history/QVCommandInfo.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/objects/QVObjectAtomic.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/objects/QVPlayableConstants.h"
#include "engine/preferences/QVPrefs.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderFileWatch.h"
#include "audio/recording/QVSoundFileRecorder.h"
#include "engine/handler/QVTreeHandler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

namespace {

// IDs of the command entries under which the private document's edits are
// grouped (its history is never shown).
constexpr int kCommandEditDelete = 8241;
constexpr int kCommandSequenceAddNewCursor = 8262;

// A block whose every sample is within this of 0 holds no sound.
constexpr double kSilenceLevel = 1e-9;

std::atomic<QVBouncerID> sLastBouncerID{kQVNullBouncerID};

double DurationMax() { return QVPrefs::sShared.GetBounceExportMaxDuration(); }

// Text for the log only, counted from 1: indexes 0 and 2 give "1 3".
AKString TrackIndexesText(QVBounceTrackIndexes const& indexes)
{
    if (indexes.IsEmpty())
        return AKString("all");
    AKString text;
    for (unsigned int i = 0; i < indexes.Count(); ++i) {
        AKString number;
        number.Assignf(i == 0 ? "%u" : " %u", indexes[i] + 1);
        text.Append(number);
    }
    return text;
}

bool IsListed(QVBounceTrackIndexes const& indexes, unsigned int index)
{
    for (unsigned int listed : indexes)
        if (listed == index)
            return true;
    return false;
}

int Refuse(char const* what) { return AKLogError(kQVErrorBouncerInvalidParameter, "Can't bounce: %s", what); }

// A bounce's file that can't be written is told to the person, whoever
// asked: the job may end long after the asking, and the menus' command has
// no status to show. The words are the file layer's, as in a document's
// alert: "it is a named pipe (FIFO), not a regular file".
void TellNotWritten(AKFilePath const& path)
{
    // These words describe the last failed save, whichever it was, so callers forget the previous
    // failure just before the operation they may report.
    std::string const words = AKFileLastSaveFailureWords();
    std::string text = std::string("The bounce could not be written to \"") + path.c_str() +
                       "\": " + (words.empty() ? std::string("it failed") : words) + ".";
    if (AKFileHeldByReaderText(AKFileGetLastSaveFailureReason()) != nullptr)
        text += " The file there is left as it was.";
    AKUserNotices::sShared.Add(AKString(text.c_str()));
}

}  // namespace

// fetch_add returns the old value, hence the + 1: the first job gets the ID after the null one.
// Relaxed order is enough, since the counter only has to give distinct numbers and guards no other
// data.
QVBouncer::QVBouncer()
    : mID(sLastBouncerID.fetch_add(1, std::memory_order_relaxed) + 1), mCreationDate(AKSys::GetCurrentDateAndTime())
{}

// Destroying a job that has not completed also drops its hidden file.
QVBouncer::~QVBouncer() { LowCloseRecorder(); }

double QVBouncer::Now() const { return AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6; }

// --- Reservation ---

int QVBouncer::InitAndReserveSoundFile(unsigned int mode, AKTreeSelCache const& selection, AKFilePath const& path,
                                       QVBounceParam const& param)
{
    // Returns without LowFail on purpose of state: a second reservation is refused while the job
    // already under way keeps its recorder and document.
    if (mState != kQVBouncerStateNew)
        return AKLogError(kQVErrorBouncerBadState, "Can't bounce: the job %u is already reserved", mID);
    // LowReserve can return from many points with a document, a replacement or a recorder half set
    // up. LowFail is the single place that cleans up after it, so LowReserve itself releases
    // nothing.
    int const status = LowReserve(mode, selection, path, param);
    if (status != 0)
        return LowFail(status);
    return 0;
}

int QVBouncer::LowReserve(unsigned int mode, AKTreeSelCache const& selection, AKFilePath const& path,
                          QVBounceParam const& param)
{
    // A part is rendered for its own length: it never waits for silence.
    mUntilSilence = !(param.duration > 0.0) && !param.renderIntervalFromStart;
    mAsync = (mode & kQVBounceModeSync) == 0;
    if (mAsync && !gQVLib.realTime)
        return Refuse("Impossible to launch asynchroneously");
    if (selection.IsEmpty())
        return Refuse("No selection to bounce");
    if (path.IsEmpty())
        return Refuse("Invalid sound-file path");
    AKString message;
    if (!param.CanApply(&message))
        return AKLogError(kQVErrorBouncerInvalidParameter, "Can't bounce: %s", message.c_str());

    // Owned by the job until LowCloseRecorder deletes it. The edits below are made to this copy,
    // so the person's own document is not changed by trimming tracks or replacing players.
    mDocument = new QVDocument(1, kQVDocumentFlagPrivate);
    if (int const status = mDocument->OnDocumentNew(AKString("temp"), 0, false); status != 0)
        return status;
    if (int const status = LowPasteSequence(selection); status != 0)
        return status;
    // Done before the interval is read below, so that the full interval is taken from the trimmed
    // sequence.
    if (!param.trackIndexes.IsEmpty()) {
        if (int const status = LowKeepTracks(param.trackIndexes); status != 0)
            return status;
    }
    mDocument->GetTree()->ClearAllObjectsUIPeerData();
    mDocument->SynchronizeAllAndNotifyGandlerListeners();

    // Three sources, the later ones winning: the full interval, the sequence's span window if it
    // has one, then the part's own interval. The window is centred on its time: time 10 with span
    // 4 gives 8 to 12.
    AKTimeIntv interval = mSequence->GetFLFullIntv();
    double const span = mSequence->GetUserSpan();
    if (span > 0.0) {
        double const time = mSequence->GetUserTime();
        interval = AKTimeIntv{time - span / 2.0, time + span / 2.0};
    }
    if (param.renderIntervalFromStart && param.hasPartInterval)
        interval = param.partInterval;
    // Negated so that a NaN bound is refused along with a reversed or tiny interval. It applies
    // even when the parameters give a duration of their own.
    if (!(interval.end - interval.beg >= kQVBounceDurationMin))
        return AKLogError(kQVErrorBouncerInvalidParameter,
                          "Can't bounce: Duration is too small (%.3lf second at least)", kQVBounceDurationMin);

    // A part gets one fresh player at the interval's start. Otherwise existing players are kept,
    // and only a sequence with none is given one, at time 0.
    if (param.renderIntervalFromStart) {
        if (int const status = LowReplacePlayers(interval.beg); status != 0)
            return status;
        mDocument->SynchronizeAllAndNotifyGandlerListeners();
    } else if (mSequence->GetFLSubPlayers().IsEmpty()) {
        if (int const status = LowAddPlayer(0.0, nullptr); status != 0)
            return status;
        mDocument->SynchronizeAllAndNotifyGandlerListeners();
    }
    // Must follow the player changes above, because the length can depend on the speeds of the
    // players present.
    LowComputeDuration(interval, param);

    // A plugin on the sequence itself or anywhere counted below it makes the job real time, which
    // a synchronous job can't be.
    mRealTime = mSequence->GetPluginUID() != kQVNullPluginDescUID || mSequence->GetFLPluginCount() > 0;
    if (mRealTime && !mAsync)
        return Refuse("Impossible to launch synchroneously with plugins");

    // Switching play off first makes the second call a change from 0 to 1 even if the pasted
    // sequence was already playing.
    mSequence->SetUserPlay(0);
    mSequence->SetUserPlay(1);

    QVAudioFileInfo const info = param.GetSoundFileInfo();
    // With owner idling, the job drives the queue's disk writes itself, through WriteQueueToDisk.
    unsigned int const flags = (mode & kQVBounceModeSync) | kQVSoundFileRecorderOwnerIdling;
    AKFileForgetLastSaveFailure();
    // The recorder writes to the hidden path this prepares; the target is not replaced before
    // Commit in BouncerWriteEnd.
    if (int const status = mReplacement.Begin(path); status != 0) {
        TellNotWritten(path);
        return status;
    }
    mRecorder = new QVSoundFileRecorder(mReplacement.GetHiddenPath(), info,
                                        mRealTime ? kQVBounceQueueSecondsRealTime : kQVBounceQueueSeconds, flags);
    // Set only once Begin has succeeded, and before Open: LowCloseRecorder takes a non-empty path
    // as the sign that there is a replacement to abandon. Set earlier, a failed Begin would be
    // abandoned too; set later, a failed Open would leave its hidden file.
    mFilePath = path;
    if (int const status = mRecorder->Open(); status != 0)
        return status;

    // LowFail logs by this name and stays quiet while it is empty, so earlier refusals are not
    // reported twice.
    mName = path.ShortFileName();
    mFileInfo = info;
    // Rounded to the nearest frame: 0.5 s at 11025 Hz is 5512.5, which becomes 5513.
    mTotalFrames = static_cast<unsigned long long>(std::floor(GetDuration() * info.sampleRate + 0.5));
    mState = kQVBouncerStateWaiting;
    QVProviderMgr::sShared.GrabActiveProviderIDsInDocument(&mProviderIDs, mDocument);
    // Sounds nobody asked to load yet would keep the job waiting for ever.
    for (QVProviderID id : mProviderIDs) {
        QVProvider const* const provider = QVProviderMgr::sShared.GetProviderByID(id);
        if (provider != nullptr && provider->GetState() == kQVProviderStateIdle &&
            !provider->IsSoundDataCompletelyAvailable()) {
            // The call names no single provider, so one idle sound is enough to trigger it and the
            // loop ends.
            QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
            break;
        }
    }
    AKLog("# Bounce <%s> Stacked: %s%s with Tracks[%s] to:\"%s\".\n", mName.c_str(), mAsync ? "Async" : "Sync",
          mRealTime ? "-RealTime" : "", TrackIndexesText(param.trackIndexes).c_str(), mFilePath.c_str());
    return 0;
}

// Accepts a paste only if it made exactly one object and that object is a sequence. mSequence
// points into mDocument and is not owned separately, so it must never outlive the document.
int QVBouncer::LowPasteSequence(AKTreeSelCache const& selection)
{
    AKTreeActionParam action(mDocument->GetTree());
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(mDocument);
    if (int const status = handler->DoPasteFromPasteboard(action, &selection, AKString()); status != 0)
        return status;
    // What the paste made, as its result selection.
    ATObjectArray<AKObject> const& objects = action.GetResultTreeSel().GetObjects();
    if (objects.Count() != 1 || objects[0] == nullptr || !objects[0]->IsKindOfT<QVObjectSequence>())
        return -1;
    mSequence = static_cast<QVObjectSequence*>(objects[0]);
    mDocument->SynchronizeAllAndNotifyGandlerListeners();
    return 0;
}

// Tracks to remove are gathered first, since deleting while walking the sequence's own list would
// shift the indexes. Keeping 0 and 2 of four tracks deletes 1 and 3. A repeated index changes
// nothing, and one past the last track matches nothing.
int QVBouncer::LowKeepTracks(QVBounceTrackIndexes const& indexes)
{
    QVObjectTrackArray const& tracks = mSequence->GetFLSubTracks();
    ATObjectArray<AKObject> doomed;
    for (unsigned int i = 0; i < tracks.Count(); ++i)
        if (!IsListed(indexes, i))
            doomed.Push(tracks[i]);
    if (doomed.IsEmpty())
        return 0;
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(mDocument);
    handler->DoEasyStart(QVCommandInfo(kCommandEditDelete, AKString("Delete")), nullptr);
    // The status is held until after DoEasyEnd, so the command is closed even when the deletion
    // fails.
    int const status = handler->DoEasyDeleteObjects(&doomed);
    handler->DoEasyEnd();
    return status;
}

// Adds one player as the sequence's last child. The out pointer may be null and is written only on
// success.
int QVBouncer::LowAddPlayer(double time, QVObjectPlayable** added)
{
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(mDocument);
    handler->DoEasyStart(QVCommandInfo(kCommandSequenceAddNewCursor, AKString("Add Player To Sequence")), nullptr);
    QVObjectPlayable* player = nullptr;
    int const status = handler->DoEasyNewCursor(&player, AKString(), 0, time, mSequence, kAKLinkModeLastChildren);
    handler->DoEasyEnd();
    if (status != 0)
        return status;
    if (player == nullptr || !player->IsKindOfT<QVObjectAtomic>())
        return -1;
    if (added != nullptr)
        *added = player;
    return 0;
}

int QVBouncer::LowReplacePlayers(double time)
{
    // A separate list, because the deletion changes the sequence's own list of players. With no
    // player to remove, no delete command is opened at all.
    ATObjectArray<AKObject> doomed;
    for (QVObjectPlayable* player : mSequence->GetFLSubPlayers())
        doomed.Push(player);
    if (!doomed.IsEmpty()) {
        QVTreeHandler* const handler = QVTreeHandlerOfDocument(mDocument);
        handler->DoEasyStart(QVCommandInfo(kCommandEditDelete, AKString("Delete")), nullptr);
        int const status = handler->DoEasyDeleteObjects(&doomed);
        handler->DoEasyEnd();
        if (status != 0)
            return status;
    }
    QVObjectPlayable* player = nullptr;
    if (int const status = LowAddPlayer(time, &player); status != 0)
        return status;
    // A new player takes only a time after 0; the interval may begin before.
    // It reads the interval once, forwards at speed 1, whatever the
    // preferences give new players.
    player->LowSetUserTimeAndSpan(time, player->GetUserSpan(), false);
    player->SetUserSpeed(1.0);
    player->SetUserSpeedWow(0.0);
    player->SetUserLoop(0);
    return 0;
}

// Sets the job's length, which is exact for a given duration or a part. For a job that runs until
// silence it is only the upper limit, and LowWriteOneBlock may end sooner.
void QVBouncer::LowComputeDuration(AKTimeIntv interval, QVBounceParam const& param)
{
    if (param.duration > 0.0) {
        // Not clamped again: CanApply has already tested it against the same limits.
        mDuration = param.duration;
        return;
    }
    if (param.renderIntervalFromStart) {
        mDuration = std::clamp(interval.end - interval.beg, kQVBounceDurationMin,
                               std::max(kQVBounceDurationMin, DurationMax()));
        return;
    }
    // The slowest player decides, since it is the last to cross the interval, and direction
    // doesn't matter. A 12 s interval with players at speeds 1 and -0.5 gives 24 s. The -1 marks
    // that no speed has been seen yet.
    double slowest = -1.0;
    for (QVObjectPlayable const* player : mSequence->GetFLSubPlayers()) {
        double const speed = std::fabs(player->GetUserSpeed());
        if (slowest < 0.0 || speed < slowest)
            slowest = speed;
    }
    // Kept when the slowest speed is practically 0, where dividing would give an endless or
    // meaningless length.
    double duration = kQVBounceStillDuration;
    if (slowest >= kQVEngineSpeedEpsilon)
        duration = (interval.end - interval.beg) / slowest;
    mDuration = std::clamp(duration, kQVBounceDurationMin, std::max(kQVBounceDurationMin, DurationMax()));
}

// --- States ---

int QVBouncer::BouncerAttemptStart()
{
    if (mState != kQVBouncerStateWaiting)
        return AKLogError(kQVErrorBouncerBadState, "Bounce <%s>: can't start in state %d", mName.c_str(), GetState());
    bool loading = false;
    bool failed = false;
    for (QVProviderID id : mProviderIDs) {
        QVProvider const* const provider = QVProviderMgr::sShared.GetProviderByID(id);
        if (provider == nullptr || provider->IsSoundDataCompletelyAvailable())
            continue;
        // A load that ended without the sound's data never completes: the
        // sound plays as silence, as it would on the device.
        if (provider->GetError() != kQVProviderErrorNone || provider->GetState() == kQVProviderStateDone)
            failed = true;
        else
            loading = true;
    }
    // Loading outranks failure: the job waits for the remaining sounds even if one has failed, so
    // the warning comes once all have settled.
    if (loading)
        return 0;
    if (failed && !mSilentSoundsLogged) {
        mSilentSoundsLogged = true;
        AKLogWarning(kQVErrorBouncerInternalError, "Bounce <%s>: some sounds could not be loaded, they are silent",
                     mName.c_str());
    }
    mState = kQVBouncerStateReady;
    return 0;
}

int QVBouncer::BouncerWriteStart()
{
    if (mState != kQVBouncerStateReady)
        return AKLogError(kQVErrorBouncerBadState, "Bounce <%s>: can't write in state %d", mName.c_str(), GetState());
    // A missing source is not an error here; the first LowWriteOneBlock fails the job instead.
    QVDocumentAudioSource* const source = mDocument->GetAudioSource();
    if (source != nullptr) {
        QVAudioInfo format;
        // The block size must match the one LowWriteOneBlock pulls.
        format.Setup(mFileInfo.channelCount, kQVBounceBlockFrames, mFileInfo.sampleRate);
        source->PrepareAudioResources(format);
        source->SynchronizeWithDoc(true);
        // The first block starts from the players' stored state.
        source->ForceUpdatePoolsRTState();
    }
    mState = kQVBouncerStateWriting;
    mStartTime = Now();
    mWrittenFrames = 0;
    AKLog("# Bounce <%s> Start.\n", mName.c_str());
    return 0;
}

// Writes a limited number of blocks so that the caller regains control between calls. A return of
// 0 can mean more to write, all written, or no room in the queue; the state shows whether the
// writing is over.
int QVBouncer::BouncerWriteNext()
{
    if (mState != kQVBouncerStateWriting)
        return kQVErrorBouncerBadState;  // worker side: nothing logged
    unsigned int const blocks = mRealTime ? kQVBounceBlocksPerStepRealTime : kQVBounceBlocksPerStep;
    int status = 0;
    for (unsigned int b = 0; b < blocks && mState == kQVBouncerStateWriting; ++b)
        if (!LowWriteOneBlock(&status))
            break;
    mElapsedTime = Now() - mStartTime;
    return status;
}

// Returns true only when another block may follow at once. False with the status untouched means
// finished or waiting for room. A failure is recorded in the state, mFailure and the status, but
// nothing is released here.
bool QVBouncer::LowWriteOneBlock(int* status)
{
    if (mWrittenFrames >= mTotalFrames) {
        mState = kQVBouncerStateWritten;
        return false;
    }
    // A queued block that does not fit would be dropped: wait for the disk.
    if (mRecorder->IsQueued()) {
        // Occupation is a fraction: a queue of 48000 frames that is 0.75 full has room for 12000.
        // Two blocks are asked for, not one, as a margin.
        double const room =
            (1.0 - mRecorder->GetBufferOccupation()) * static_cast<double>(mRecorder->GetQueueFrameCount());
        if (room < static_cast<double>(2 * kQVBounceBlockFrames))
            return false;
    }
    // Offline, the render takes the reports of sound files written in place
    // itself: an engine without real time has no thread that takes them.
    QVProviderFileWatch::Shared().TakeReports();
    QVDocumentAudioSource* const source = mDocument->GetAudioSource();
    // The block is pushed and looked at while the source's gate keeps it.
    unsigned long long frames = 0;
    int pushed = 0;
    bool silentEnd = false;
    bool const pulled =
        source != nullptr &&
        source->PullAudioBlockWith(kQVBounceBlockFrames, [&](QXSampleBuffer<double>& block, QVAudioInfo const&) {
            // The last block is cut to what the job still needs: with 300 frames left, a longer
            // block contributes only its first 300. The sub-range makes the recorder see just
            // those and is undone before the block goes back to the source.
            frames = std::min(block.FrameCount(), GetTotalFrames() - GetWrittenFrames());
            block.StackWorkingSubRange(0, frames);
            pushed = mRecorder->PushNextFrames(block);
            block.UnstackWorkingSubRange();
            // Jobs of fixed length skip the scan. The frame count is passed along because the
            // block has its full size again.
            silentEnd = mUntilSilence && LowIsSilentEnd(block, frames);
        });
    // Also reached with no source, as the && then skips the pull and the lambda never runs.
    if (!pulled) {
        mFailure = kQVErrorBouncerInternalError;
        mState = kQVBouncerStateFailed;
        *status = kQVErrorBouncerInternalError;
        return false;
    }
    if (pushed != 0) {
        mFailure = pushed;
        mState = kQVBouncerStateFailed;
        *status = pushed;
        return false;
    }
    // Counted only after the pull and the push have both succeeded.
    mWrittenFrames += frames;
    if (silentEnd) {
        // The silent block has already been pushed and stays in the file. The total shrinks to
        // match, so length and log agree with what was written: 96000 frames at 48000 Hz give 2 s.
        mTotalFrames = GetWrittenFrames();
        mDuration = static_cast<double>(GetWrittenFrames()) / mFileInfo.sampleRate;
        mState = kQVBouncerStateWritten;
        return false;
    }
    if (mWrittenFrames >= mTotalFrames) {
        mState = kQVBouncerStateWritten;
        return false;
    }
    return true;
}

// Both conditions are needed: after the players stop, a tail that still sounds keeps the job
// going. A channel without sample data counts as silent.
bool QVBouncer::LowIsSilentEnd(QXSampleBuffer<double> const& block, unsigned long long frames) const
{
    // A gap between zones is silent too: only a silent block once the
    // sequence has stopped ends the job early.
    if (mSequence->IsFLSomeSubPlaying())
        return false;
    for (unsigned int c = 0; c < block.ChannelCount(); ++c) {
        double const* samples = block.SamplePtrConst(c, 0);
        for (unsigned long long f = 0; samples != nullptr && f < frames; ++f)
            if (std::fabs(samples[f]) > kSilenceLevel)
                return false;
    }
    return true;
}

int QVBouncer::BouncerWriteEnd()
{
    if (mState != kQVBouncerStateWritten)
        return AKLogError(kQVErrorBouncerBadState, "Bounce <%s>: can't end in state %d", mName.c_str(), GetState());
    // Everything queued is written before the file counts as complete; a
    // failed write or a lost block fails the job instead.
    // Closing writes what is left and ends the file; only a file closed
    // without a failure takes the target's place.
    WriteQueueToDisk();
    mRecorder->Close();
    // Read after Close, which does the last writes and so can still produce an error.
    if (int const error = mRecorder->GetWriteError(); error != 0)
        return LowFail(error);
    // Blocks can be lost without a write error, and the file would then have a gap, so the counts
    // are tested separately.
    if (mRecorder->GetDroppedBlockCount() > 0 || mRecorder->GetRefusedBlockCount() > 0)
        return LowFail(AKLogError(kQVErrorBouncerInternalError, "Bounce <%s>: blocks were lost", mName.c_str()));
    AKFileForgetLastSaveFailure();
    if (int const status = mReplacement.Commit(); status != 0) {
        // Written on an idle pass, long after the person asked.
        TellNotWritten(mFilePath);
        return LowFail(status);
    }
    // Must be set before LowCloseRecorder, which would otherwise treat the job as unfinished,
    // abandon its replacement and reset the written frames.
    mState = kQVBouncerStateCompleted;
    mElapsedTime = Now() - mStartTime;
    LowCloseRecorder();
    double const elapsed = GetElapsedTime();
    // Seconds of sound per second of work: 60 s written in 12 s gives 5. The guard avoids dividing
    // by an elapsed time of 0.
    double const ratio = elapsed > 0.0 ? GetDuration() / elapsed : 0.0;
    AKLog("# Bounce <%s> Completed: Taken %.3lf sec. for %.3lf sec. (Ratio x %lf).\n", mName.c_str(), GetElapsedTime(),
          GetDuration(), ratio);
    return 0;
}

int QVBouncer::BouncerWriteAbort()
{
    // A job that has reached a final state is left alone, so a late cancel can't undo a completed
    // file.
    if (IsFinal())
        return AKLogError(kQVErrorBouncerBadState, "Bounce <%s>: can't abort in state %d", mName.c_str(), GetState());
    mState = kQVBouncerStateAborted;
    // A job cancelled before BouncerWriteStart has no start time to measure from.
    if (mStartTime > 0.0)
        mElapsedTime = Now() - mStartTime;
    LowCloseRecorder();
    AKLog("# Bounce <%s> Canceled: Taken %.3lf sec.\n", mName.c_str(), GetElapsedTime());
    return 0;
}

// Runs a reserved job to its end on the calling thread. Sounds get a single start attempt, with no
// waiting for loads: if they are not available by then, the job fails.
int QVBouncer::BounceSoundSync()
{
    if (mState != kQVBouncerStateWaiting && mState != kQVBouncerStateReady)
        return AKLogError(kQVErrorBouncerBadState, "Bounce <%s>: can't run in state %d", mName.c_str(), GetState());
    if (mState == kQVBouncerStateWaiting)
        BouncerAttemptStart();
    // Nothing would be written: a failure, never a success.
    if (mState == kQVBouncerStateWaiting)
        return LowFail(
            AKLogError(kQVErrorBouncerBadState, "Can't bounce <%s>: its sounds are not loaded yet", mName.c_str()));
    int status = BouncerWriteStart();
    while (status == 0 && mState == kQVBouncerStateWriting)
        status = BouncerWriteNext();
    if (status == 0 && mState == kQVBouncerStateWritten)
        status = BouncerWriteEnd();
    // Anything short of Completed is turned into a non-zero status. LowFail may run a second time
    // here, after BouncerWriteEnd has failed; it then keeps the first error and finds nothing left
    // to release.
    if (status != 0 || mState != kQVBouncerStateCompleted)
        return LowFail(status != 0 ? status : kQVErrorBouncerInternalError);
    return 0;
}

// Keeps the first error in mFailure and lets an aborted job stay aborted. The status is handed
// back so that callers can return the call directly.
int QVBouncer::LowFail(int status)
{
    if (mFailure == 0)
        mFailure = status;
    if (mState != kQVBouncerStateFailed && mState != kQVBouncerStateAborted)
        mState = kQVBouncerStateFailed;
    LowCloseRecorder();
    if (!mName.IsEmpty())
        AKLog("# Bounce <%s> Failed: error %d.\n", mName.c_str(), status);
    return status;
}

// --- Progress ---

double QVBouncer::BouncerProgress() const
{
    if (mState == kQVBouncerStateWriting)
        return GetTotalFrames() > 0 ? static_cast<double>(GetWrittenFrames()) / static_cast<double>(GetTotalFrames())
                                    : 0.0;
    if (mState == kQVBouncerStateWritten || mState == kQVBouncerStateCompleted)
        return 1.0;
    return 0.0;
}

// The seconds of sound in one block, or 0 for a job that is not real time. A block of 480 frames
// at 48000 Hz would last 0.01 s.
double QVBouncer::GetOneCycleDurationForRealTime() const
{
    if (!mRealTime || !mFileInfo.IsValid())
        return 0.0;
    return static_cast<double>(kQVBounceBlockFrames) / mFileInfo.sampleRate;
}

double QVBouncer::GetQueueBufferOccupation() const
{
    return mRecorder != nullptr ? mRecorder->GetBufferOccupation() : 0.0;
}

// Does nothing once the recorder is gone or when it has no queue, so it may be called in any
// state.
void QVBouncer::WriteQueueToDisk()
{
    if (mRecorder != nullptr && mRecorder->IsQueued())
        mRecorder->DoIdling();
}

// --- Release ---

void QVBouncer::LowCloseRecorder()
{
    if (mRecorder != nullptr) {
        mRecorder->Close();
        delete mRecorder;
        mRecorder = nullptr;
    }
    // Whatever a job that did not complete wrote goes, also after a failed
    // write closed the writer on its own; the target stays as it was.
    if (mState != kQVBouncerStateCompleted && !mFilePath.IsEmpty()) {
        // Clearing the path afterwards keeps a later call from abandoning the same replacement
        // again. A completed job keeps its path.
        mReplacement.Abandon();
        mFilePath.Clear();
    }
    if (mDocument != nullptr) {
        QVDocumentAudioSource* const source = mDocument->GetAudioSource();
        // The source is reached through the document, so its audio resources are released before
        // the document is deleted.
        if (source != nullptr)
            source->ReleaseAudioResources();
        delete mDocument;
        mDocument = nullptr;
        // The sequence belonged to the deleted document, so this pointer would dangle.
        mSequence = nullptr;
    }
    mProviderIDs.Clear();
    // A completed job keeps its count of written frames; for others it would describe a file that
    // is gone.
    if (GetState() != kQVBouncerStateCompleted)
        mWrittenFrames = 0;
}
