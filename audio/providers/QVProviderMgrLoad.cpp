// QVProviderMgr: starting the loads, the loader thread and the idle passes.

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKSys.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProviderMgr.h"

namespace {

// The loader's rest when it has nothing to load, until the next idle pass
// stops it: short, as a pause waits for it.
constexpr double kLoaderIdleRestMicroSec = 500.0;
// The length of one call of the loader: short too, for the same reason.
constexpr double kLoaderCallMicroSec = 2000.0;

}  // namespace

void QVProviderMgr::LoadAllProvidersSoundFile(unsigned int mode)
{
    if (QVAudioServices::Get().IsRealTimeLoadingOn())
        LoadAllProvidersSoundFileAsync(mode);
    else
        LoadAllProvidersSoundFileSync();
}

void QVProviderMgr::LoadAllProvidersSoundFileSync()
{
    // A running loader would step the sounds loaded here along with this
    // loop: it is held off until every sound is done. The sounds to load
    // are those queued and those it runs, not the whole list.
    mThread.Pause();
    CollectEndedLoads();
    // The sounds waiting for their header are described here: this
    // thread's caller waits for them as for their loads.
    DescribeAllWaiting();
    std::vector<QVProvider*> toLoad;
    {
        std::lock_guard<std::mutex> const lock(mQueueLock);
        // Nothing is starting: the loader is paused, and this thread is
        // not in a pass.
        toLoad = mRunning;
        for (auto const& queued : mQueued)
            toLoad.push_back(queued.second);
        mRunning.clear();
        mQueued.clear();
    }
    for (QVProvider* provider : toLoad) {
        unsigned int const state = provider->GetState();
        if (state == kQVProviderStateDone)
            continue;
        // Started by the loader, or idle: loaded from where it is.
        provider->LoadSoundSync();
        AccountEnded(provider, provider->GetState() == kQVProviderStateDone);
        mLoadStamp.fetch_add(1, std::memory_order_relaxed);
    }
    mThread.UnPause();
    mLostCount = -1;
    TellPastMapBudget();
    mDamageWatch.Watch();
}

int QVProviderMgr::LoadAllProvidersSoundFileAsync(unsigned int mode)
{
    // A running loader picks queued providers up itself.
    if (!AnyLoadLeft() || mThread.IsRunning())
        return 0;
    if (mode == kQVProviderLoadDeferred) {
        mDelay = kQVProviderMgrDeferredStartPasses;
        mDelayStartMicroSec = AKSys::GetCurrentApplicationTimeMicroSec();
        GiveMeIdling(true);
        return 0;
    }
    if (mode == kQVProviderLoadNow && mDelay > 0)
        return 0;
    mDelay = 0;
    // The first loads start on this thread before the loader runs: a start
    // with an immediate pass has its sounds loading when it returns.
    if (mode == kQVProviderLoadNowAndIdle)
        PaceLoads(nullptr);
    if (mThread.Start() != 0)
        return AKLogError(kQVErrorProviderCantStartLoadThread,
                          "Provider manager can't start thread to load sound files");
    GiveMeIdling(true);
    if (mode == kQVProviderLoadNowAndIdle)
        DoIdlingLow();
    return 0;
}

void QVProviderMgr::EndDeferredWait()
{
    // Left to the next pass, as any start: a window's drawing starts nothing.
    if (mDelay > 1)
        mDelay = 1;
}

void QVProviderMgr::ThreadCallback()
{
    // Ends what reached its end and starts the next loads at once, then
    // steps each load running by one block: side by side, at the loader's
    // own pace rather than the idle passes'.
    // Rounds follow one another within a call until it has lasted a few
    // milliseconds: a short sound takes a round or two, and a rest after
    // each (a quarter of the call, at the share of 0.8) would cost more in
    // wake-ups than the round itself. The rest after the call keeps the share.
    // The headers waiting first, for a few milliseconds: what a sound is
    // shows before its load starts, and each load waits for its header.
    bool worked = ReadWaitingHeaders();
    double const start = AKSys::GetCurrentApplicationTimeMicroSec();
    do {
        if (!PaceLoads(&mStepping)) {
            // Nothing left: the next idle pass stops the loader.
            if (!worked)
                AKSys::SleepMicroSec(kLoaderIdleRestMicroSec);
            return;
        }
        worked = true;
        for (QVProvider* provider : mStepping) {
            if (provider->GetState() != kQVProviderStateLoading)
                continue;
            provider->LowLoadNext();
            mLoadStamp.fetch_add(1, std::memory_order_relaxed);
        }
    } while (AKSys::GetCurrentApplicationTimeMicroSec() - start < kLoaderCallMicroSec);
}

void QVProviderMgr::DoIdling()
{
    if (mDelay > 0) {
        bool const waited =
            AKSys::GetCurrentApplicationTimeMicroSec() - mDelayStartMicroSec >= kQVProviderMgrDeferredStartMicroSec;
        if (--mDelay > 0 && !waited)
            return;
        // The pass ending the wait also starts the loads: one pass less
        // between a document's opening and its sounds.
        mDelay = 0;
        LoadAllProvidersSoundFileAsync(kQVProviderLoadNowAndIdle);
        return;
    }
    if (!mThread.IsRunning()) {
        DescribeReadHeaders();
        CollectEndedLoads();
        TellPastMapBudget();
        GiveMeIdling(false);
        return;
    }

    // The loader ends and starts loads itself; a pass does the same for
    // loads it left (while it is held, say), then accounts what ended. The
    // sounds whose header it read are described first, their loads queued.
    DescribeReadHeaders();
    PaceLoads(nullptr);
    CollectEndedLoads();
    {
        std::lock_guard<std::mutex> const lock(mQueueLock);
        mLoading = static_cast<unsigned int>(mRunning.size() + mStarting.size());
    }
    mDamageWatch.Watch();
    FinishIfAllDone();
}

bool QVProviderMgr::FinishIfAllDone()
{
    if (AnyLoadLeft())
        return false;
    StopLoader();
    // What the loader ended before it stopped.
    CollectEndedLoads();
    // Once for the whole batch.
    TellPastMapBudget();
    mLoading = 0;
    GiveMeIdling(false);
    AKLog("# PROVIDERS: Has finished to load some sounds (%u in total).\n\n", mFinished);
    return true;
}
