// QVDocumentTreeGuard: edits of a document's tree against other threads' look-ups.

#include "engine/documents/QVDocumentTreeGuard.h"

namespace {

// The guard the calling thread reads (its innermost read scope), or null.
thread_local QVDocumentTreeGuard const* tReading = nullptr;

}  // namespace

// Calls nested on the owning thread only raise mDepth; the outermost one waits until no other edit
// runs and mReaders is 0. A thread must not begin an edit while it holds the read side itself: its
// own count would keep mReaders above 0 and the wait would never end.
void QVDocumentTreeGuard::BeginEdit()
{
    if (IsEditingThread()) {
        ++mDepth;
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mStateMutex);
        // Counted before the wait, so LockShared holds new readers back from here on and mReaders
        // can only fall.
        ++mWaitingEdits;
        mChanged.wait(lock, [this] { return !mEditing && mReaders == 0; });
        --mWaitingEdits;
        mEditing = true;
    }
    mOwner.store(std::this_thread::get_id(), std::memory_order_release);
    mDepth = 1;
}

void QVDocumentTreeGuard::EndEdit()
{
    if (!IsEditingThread() || --mDepth > 0)
        return;
    // Cleared while mEditing is still true: once that is false, another thread may become the
    // owner, and a later clear would wipe its ID.
    mOwner.store(std::thread::id(), std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        mEditing = false;
    }
    mChanged.notify_all();
}

bool QVDocumentTreeGuard::IsReadingThread() const { return tReading == this; }

void QVDocumentTreeGuard::LockShared() const
{
    std::unique_lock<std::mutex> lock(mStateMutex);
    mChanged.wait(lock, [this] { return !mEditing && mWaitingEdits == 0; });
    ++mReaders;
}

void QVDocumentTreeGuard::UnlockShared() const
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        last = --mReaders == 0;
    }
    // Only the wait in BeginEdit looks at mReaders, and it needs 0, so the earlier departures wake
    // nobody.
    if (last)
        mChanged.notify_all();
}

QVDocumentTreeGuard::ReadScope::ReadScope(QVDocumentTreeGuard const& guard)
    : mGuard(guard), mLocked(!guard.IsEditingThread() && !guard.IsReadingThread()), mOuter(tReading)
{
    if (mLocked) {
        mGuard.LockShared();
        tReading = &mGuard;
    }
}

QVDocumentTreeGuard::ReadScope::~ReadScope()
{
    if (!mLocked)
        return;
    tReading = mOuter;
    mGuard.UnlockShared();
}
