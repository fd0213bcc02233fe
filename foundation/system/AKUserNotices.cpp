/*
 * Keeps a mutex-guarded list of notices; taking them swaps in an empty array under the lock, so
 * each notice is handed over once.
 */
#include "foundation/system/AKUserNotices.h"

#include <utility>

AKUserNotices AKUserNotices::sShared;

void AKUserNotices::Add(AKString const& text)
{
    std::lock_guard<std::mutex> lock(mLock);
    mNotices.Push(text);
}

bool AKUserNotices::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mNotices.IsEmpty();
}

AKStringArray AKUserNotices::Take()
{
    AKStringArray taken;
    std::lock_guard<std::mutex> lock(mLock);
    std::swap(taken, mNotices);
    return taken;
}
