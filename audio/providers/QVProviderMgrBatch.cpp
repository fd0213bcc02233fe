// QVProviderMgr: batches of sounds registered a slice at a time.

#include "foundation/system/AKSys.h"
#include "audio/providers/QVProviderMgr.h"

// Queues the paths, then registers them in order a slice at a time: the first slice before
// returning, the rest on idle passes. A slice checks its time budget only after each path, so even
// a budget of 0 registers one.
void QVProviderMgr::RegisterBatchDescribedLater(AKFilePathArray const& paths, double nowMicroSec)
{
    for (unsigned int i = 0; i < paths.Count(); ++i)
        mBatchWaiting.push_back(paths[i]);
    RegisterBatchSlice(nowMicroSec);
    // The passes register the rest.
    if (!mBatchWaiting.empty())
        GiveMeIdling(true);
}

bool QVProviderMgr::RegisterBatchSlice(double microSec)
{
    if (mBatchWaiting.empty())
        return false;
    double const start = AKSys::GetCurrentApplicationTimeMicroSec();
    do {
        RegisterProviderDescribedLater(mBatchWaiting.front());
        mBatchWaiting.pop_front();
    } while (!mBatchWaiting.empty() && AKSys::GetCurrentApplicationTimeMicroSec() - start < microSec);
    return true;
}
