// QVProviderMgr: the queue of loads, shared by the loader thread and the
// idle passes, and the accounting of the loads ended.

#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/providers/QVProviderMapBudget.h"
#include "audio/providers/QVProviderMgr.h"

#include <algorithm>

namespace {

// Paths named in the notice of sounds refused past the mapping budget.
constexpr unsigned int kNamedRefusals = 10;

}  // namespace

void QVProviderMgr::QueueLoad(QVProvider* provider)
{
    if (provider->GetState() != kQVProviderStateIdle)
        return;
    std::lock_guard<std::mutex> const lock(mQueueLock);
    mQueued.emplace(provider->GetID(), provider);
}

void QVProviderMgr::UnqueueLoad(QVProvider* provider)
{
    CollectEndedLoads();
    std::lock_guard<std::mutex> const lock(mQueueLock);
    mQueued.erase({provider->GetID(), provider});
    mRunning.erase(std::remove(mRunning.begin(), mRunning.end(), provider), mRunning.end());
    mStarting.erase(std::remove(mStarting.begin(), mStarting.end(), provider), mStarting.end());
    // A sound described is in no header queue: its long queue is not walked.
    if (!provider->IsDescribed())
        mHeaderQueue.erase(std::remove(mHeaderQueue.begin(), mHeaderQueue.end(), provider), mHeaderQueue.end());
    mHeadersRead.erase(std::remove(mHeadersRead.begin(), mHeadersRead.end(), provider), mHeadersRead.end());
}

bool QVProviderMgr::AnyLoadLeft()
{
    std::lock_guard<std::mutex> const lock(mQueueLock);
    return !mQueued.empty() || !mRunning.empty() || !mStarting.empty() || !mHeaderQueue.empty() ||
           !mHeadersRead.empty();
}

bool QVProviderMgr::PaceLoads(std::vector<QVProvider*>* running)
{
    std::unique_lock<std::mutex> lock(mQueueLock);
    // Ends first: each frees a place for a start.
    for (size_t i = 0; i < mRunning.size();) {
        QVProvider* const provider = mRunning[i];
        // A load that failed gives its sound back to the release queue,
        // which is the main thread's: the loader leaves it to a pass.
        bool const mayEnd = running == nullptr || provider->GetError() == kQVProviderErrorNone;
        if (provider->GetState() == kQVProviderStateLoaded && mayEnd) {
            provider->LowLoadEnd();
            if (provider->GetState() == kQVProviderStateDone)
                mEnded.emplace_back(provider, true);
            else if (provider->GetState() == kQVProviderStateIdle)
                mQueued.emplace(provider->GetID(), provider);  // to be decoded instead
        }
        unsigned int const state = provider->GetState();
        // Loading, or ended by neither thread yet (a step holds it): kept.
        // Done or idle otherwise (loaded or re-pointed elsewhere): gone.
        if (state == kQVProviderStateLoading || state == kQVProviderStateLoaded)
            ++i;
        else
            mRunning.erase(mRunning.begin() + static_cast<long>(i));
    }
    // Starts, outside the lock: a start opens and maps the file, or takes
    // and touches the memory of a whole decoded sound, which the other
    // thread is not kept waiting for. The starting sounds hold their places.
    unsigned int const simultaneous = std::max(1u, QVAudioResourcePrefs::sShared.providerSimultaneousLoad);
    std::vector<QVProvider*> starting;
    while (mRunning.size() + mStarting.size() < simultaneous && !mQueued.empty()) {
        QVProvider* const provider = mQueued.begin()->second;
        mQueued.erase(mQueued.begin());
        // Loaded meanwhile by a synchronous load: nothing to start.
        if (provider->GetState() != kQVProviderStateIdle)
            continue;
        mStarting.push_back(provider);
        starting.push_back(provider);
    }
    if (!starting.empty()) {
        lock.unlock();
        std::vector<int> statuses;
        for (QVProvider* provider : starting) {
            statuses.push_back(provider->LowLoadStart());
            mLoadStamp.fetch_add(1, std::memory_order_relaxed);
        }
        lock.lock();
        for (size_t i = 0; i < starting.size(); ++i) {
            QVProvider* const provider = starting[i];
            auto const place = std::find(mStarting.begin(), mStarting.end(), provider);
            // Taken out meanwhile (removed or re-pointed, the loader paused).
            if (place == mStarting.end())
                continue;
            mStarting.erase(place);
            if (statuses[i] == 0)
                mRunning.push_back(provider);
            else if (provider->GetState() == kQVProviderStateDone)
                mEnded.emplace_back(provider, false);  // failed: done, not counted as finished
        }
    }
    if (running != nullptr)
        *running = mRunning;
    return !mRunning.empty() || !mQueued.empty() || !mStarting.empty();
}

void QVProviderMgr::AccountEnded(QVProvider* provider, bool counted)
{
    provider->SettleLoad();
    if (counted) {
        ++mFinished;
        mMemory += provider->GetUsedMemory();
    }
    mLostCount = -1;
    NotePastMapBudget(provider);
}

void QVProviderMgr::CollectEndedLoads()
{
    std::vector<std::pair<QVProvider*, bool>> ended;
    {
        std::lock_guard<std::mutex> const lock(mQueueLock);
        ended.swap(mEnded);
    }
    for (auto const& [provider, counted] : ended)
        AccountEnded(provider, counted);
}

void QVProviderMgr::NotePastMapBudget(QVProvider* provider)
{
    switch (provider->GetMapBudgetOutcome()) {
    case kQVProviderDecodedPastMapBudget:
        ++mDecodedPastBudget;
        break;
    case kQVProviderRefusedPastMapBudget:
        if (mRefusedPastBudgetCount++ < kNamedRefusals)
            mRefusedPastBudget.Appendf("\n\"%s\"", provider->GetPath().c_str());
        break;
    default:
        break;
    }
}

void QVProviderMgr::TellPastMapBudget()
{
    if (mDecodedPastBudget == 0 && mRefusedPastBudgetCount == 0)
        return;
    unsigned long long const budget = QVProviderMapBudget::Budget();
    AKString text;
    text.Appendf("The sounds hold the %llu memory mappings that the system's limit (vm.max_map_count %llu) leaves "
                 "them; the program keeps the rest for itself.",
                 budget, QVProviderMapBudget::SystemLimit());
    if (mDecodedPastBudget > 0) {
        text.Appendf(" %u further sound(s) were loaded into memory instead of being mapped.", mDecodedPastBudget);
        AKLogWarning(kQVWarningProviderMappingBudget,
                     "%u sound(s) loaded into memory, the sounds hold the %llu memory mappings the system's limit "
                     "leaves them",
                     mDecodedPastBudget, budget);
    }
    if (mRefusedPastBudgetCount > 0) {
        text.Appendf(" %u sound(s) could not be loaded, as they need mappings of their own:%s", mRefusedPastBudgetCount,
                     mRefusedPastBudget.c_str());
        if (mRefusedPastBudgetCount > kNamedRefusals)
            text.Appendf("\n(and %u more)", mRefusedPastBudgetCount - kNamedRefusals);
    }
    AKUserNotices::sShared.Add(text);
    mDecodedPastBudget = 0;
    mRefusedPastBudget.Clear();
    mRefusedPastBudgetCount = 0;
}
