#pragma once

// QVDocumentTreeGuard: keeps the look-ups that other threads make in a
// document's tree (the OSC references by node ID or name path) from racing
// the message thread's changes to the tree's structure, which grow and
// shrink the tree's node array and direct-access table.
//
// A reader-writer lock: every change to the tree's nodes runs inside an
// edit (the document's tree handler opens one around each of its actions,
// the document around its own initialisation and idle passes), and a
// reader holds the shared side for the whole of its look-up. Edits nest on
// the thread that owns them, and that thread reads without locking, so
// code that runs inside an edit may look objects up. Reads nest too: a
// thread that already reads the guard reads again without locking. A
// waiting edit goes first: no new reader gets in while it waits, so readers
// that come back to back cannot keep it out for longer than the reads in
// progress. The audio thread never takes the guard: it reads the objects
// through its own pools.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QVDocumentTreeGuard
{
public:
    QVDocumentTreeGuard() = default;
    QVDocumentTreeGuard(QVDocumentTreeGuard const&) = delete;
    QVDocumentTreeGuard& operator=(QVDocumentTreeGuard const&) = delete;

    // Changer side (the message thread); nestable.
    void BeginEdit();
    void EndEdit();
    // Whether the calling thread is inside an edit.
    bool IsEditingThread() const { return mOwner.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    // Whether the calling thread holds the read side.
    bool IsReadingThread() const;

    class EditScope
    {
    public:
        explicit EditScope(QVDocumentTreeGuard& guard) : mGuard(guard) { mGuard.BeginEdit(); }
        ~EditScope() { mGuard.EndEdit(); }
        EditScope(EditScope const&) = delete;
        EditScope& operator=(EditScope const&) = delete;

    private:
        QVDocumentTreeGuard& mGuard;
    };

    // Reader side, any thread: waits while an edit runs or waits elsewhere.
    class ReadScope
    {
    public:
        explicit ReadScope(QVDocumentTreeGuard const& guard);
        ~ReadScope();
        ReadScope(ReadScope const&) = delete;
        ReadScope& operator=(ReadScope const&) = delete;

    private:
        QVDocumentTreeGuard const& mGuard;
        bool mLocked;
        // The guard the thread read before this scope (scopes of other
        // guards may nest).
        QVDocumentTreeGuard const* mOuter;
    };

private:
    void LockShared() const;
    void UnlockShared() const;

    mutable std::mutex mStateMutex;
    mutable std::condition_variable mChanged;
    mutable unsigned int mReaders = 0;  // under mStateMutex
    unsigned int mWaitingEdits = 0;     // under mStateMutex
    bool mEditing = false;              // under mStateMutex
    std::atomic<std::thread::id> mOwner{};
    unsigned int mDepth = 0;  // touched by the owning thread only
};
