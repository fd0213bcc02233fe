/*
 * Enforces a script's time limit by comparing the clock with a deadline fixed at the start.
 */
#include "control/scripts/QVJavaScriptEngineWatcher.h"

#include "foundation/system/AKSys.h"
#include "control/scripts/QVScriptSandbox.h"

namespace {

constexpr double kProcessorShare = 0.5;
// Raised by the thread class to its minimum: the watcher only reads the clock.
constexpr double kExpectedProcessorUse = 0.001;

double NowSec() { return AKSys::GetCurrentApplicationTimeMicroSec() / 1000000.0; }

}  // namespace

QVJavaScriptEngineWatcher::QVJavaScriptEngineWatcher() : AKThreadClient(kProcessorShare)
{
    mThread.SetExpectedCpuUsage(kExpectedProcessorUse);
}

QVJavaScriptEngineWatcher::~QVJavaScriptEngineWatcher() { mThread.Stop(); }

int QVJavaScriptEngineWatcher::Start(double durationSec)
{
    // Both values are reset before the thread starts, so the callback cannot judge this run by the
    // last one's deadline.
    mTimedOut.store(false);
    mDeadline.store(NowSec() + durationSec);
    return mThread.Start();
}

void QVJavaScriptEngineWatcher::Stop() { mThread.Stop(); }

void QVJavaScriptEngineWatcher::ThreadCallback()
{
    if (!mTimedOut.load() && NowSec() > mDeadline.load()) {
        // Noted before the stop is raised, so a script ended by it is already marked as timed out;
        // the flag also keeps later callbacks from raising it again.
        mTimedOut.store(true);
        QVScriptSandbox::RaiseStop();
    }
}
