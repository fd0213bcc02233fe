/*
 * Carries progress from nested work to one listener per thread through thread-local state: the
 * listener, a cancel flag and the current span. Scopes and parts save what they change when built
 * and put it back when destroyed, so they must end in the reverse order of their start. Telling
 * maps a part's fraction into the span and remembers a refusal.
 */
#include "foundation/system/AKWorkProgressListener.h"

#include <atomic>

namespace {

thread_local AKWorkProgressListener* tListener = nullptr;
thread_local bool tCancelled = false;
// The current part's span of the whole work.
thread_local double tFrom = 0.0;
thread_local double tTo = 1.0;
// Read by any thread that waits; written once at start.
std::atomic<AKWorkProgressWaitMaker> sWaitMaker{nullptr};

}  // namespace

AKWorkProgressScope::AKWorkProgressScope(AKWorkProgressListener* listener)
    : mOuterListener(tListener), mOuterCancelled(tCancelled), mOuterFrom(tFrom), mOuterTo(tTo)
{
    tListener = listener;
    tCancelled = false;
    tFrom = 0.0;
    tTo = 1.0;
    if (listener != nullptr && !listener->OnWorkProgress(0.0))
        tCancelled = true;
}

AKWorkProgressScope::~AKWorkProgressScope()
{
    // An inner scope's cancel ends with it: the outer work gets its own flag back.
    tListener = mOuterListener;
    tCancelled = mOuterCancelled;
    tFrom = mOuterFrom;
    tTo = mOuterTo;
}

bool AKWorkProgressScope::IsCancelled() const { return tCancelled; }

AKWorkProgressPart::AKWorkProgressPart(double from, double to) : mOuterFrom(tFrom), mOuterTo(tTo)
{
    // Parts nest: inside 0.5 to 1, a part from 0.2 to 0.6 takes 0.6 to 0.8, so a told 0.5 reaches
    // the listener as 0.7.
    double const span = mOuterTo - mOuterFrom;
    tFrom = mOuterFrom + span * from;
    tTo = mOuterFrom + span * to;
}

AKWorkProgressPart::~AKWorkProgressPart()
{
    tFrom = mOuterFrom;
    tTo = mOuterTo;
}

bool AKWorkProgressIsListened() { return tListener != nullptr; }

bool AKWorkProgressTell(double fraction)
{
    if (tListener == nullptr)
        return true;
    if (tCancelled)
        return false;
    // A part's end is its span's end exactly: the whole's end is 1, which
    // the listener may show apart.
    double whole = -1.0;
    if (fraction >= 1.0)
        whole = tTo;
    else if (fraction >= 0.0)
        whole = tFrom + (tTo - tFrom) * fraction;
    if (!tListener->OnWorkProgress(whole))
        tCancelled = true;
    return !tCancelled;
}

bool AKWorkProgressTellStep(unsigned long long step, unsigned long long total, unsigned int every)
{
    if (tListener == nullptr)
        return true;
    if (tCancelled)
        return false;
    // An earlier cancel is tested first, so even a skipped step reports it. With every at 100,
    // step 200 of 400 is told as 0.5 and step 250 is skipped.
    if (every > 1 && step % every != 0)
        return true;
    return AKWorkProgressTell(total > 0 ? static_cast<double>(step) / static_cast<double>(total) : -1.0);
}

void AKWorkProgressSetWaitMaker(AKWorkProgressWaitMaker maker) { sWaitMaker.store(maker); }

std::unique_ptr<AKWorkProgressListener> AKWorkProgressNewWait(char const* fileName)
{
    AKWorkProgressWaitMaker const maker = sWaitMaker.load();
    return maker != nullptr ? maker(fileName) : nullptr;
}
