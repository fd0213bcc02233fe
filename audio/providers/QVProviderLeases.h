#pragma once

// QVProviderLeases: the system's read leases on the files of published mapped
// sounds, and the guard word (QVProviderSound::guard) through which a block
// learns that the file could not be written while it read, so that it skips
// its compares (the header's bytes after each read, the frames of its kept
// overlap tail). A read lease (fcntl F_SETLEASE, F_RDLCK) is granted only
// while no one holds the file open for writing; any later open for writing
// or cut, by any program or user, first breaks it: the system sends a signal
// to the watch's thread and holds the writer's open until the lease is
// released (or until /proc/sys/fs/lease-break-time has passed).
//
// Where the system grants no lease (another user's file without CAP_LEASE, a
// file open for writing elsewhere, a file system not listed below, no
// descriptor left within the budget), or once a lease broke, the guard word
// is even and blocks compare as they do for every mapped sound.
//
// Who writes the guard word, and while what: this class only, with the file
// watch's lock held (QVProviderFileWatch), each change adding 1:
// - odd: on the thread publishing the sound (Take), or the one taking the
//   watch's reports once a writer closed the file, or the watch's thread
//   trying again while the sound waits (Retake, RetakeWaiting), after the
//   lease was granted and the file found to hold the header the sound was
//   read with (the file cannot change from the grant on); never asked for
//   while a writer of this process opens a file past a lease
//   (AKFileWriterOpensPastLeases): it would take the lease back between
//   that writer's tries;
// - even: on the watch's thread when a break is signalled, before the lease
//   is released (Break), and before a lease is given back (Drop, Stop).
// A 32-bit word takes a value again only after 2^32 changes: a block never
// sees the same odd value across a break and a new lease.
//
// Why a block that saw the same odd value before its reads and after them
// read only what the file held all along: a write lands only after the
// writer's open returned, which is after the lease was released, which is
// after the guard word was made even (a store, then a system call). A sample
// load that saw the write is thus after that store, and the load of the
// guard word after it (an acquire fence keeps the sample loads before it)
// sees the even value or a later one, never the odd one seen before. One gap
// is left to the system: a lease not released within the lease-break-time is
// taken away without the watch. So an audio block trusts the guard words only
// within a window (BlockTrust) that the watch's thread renews each second
// once it has answered every break signalled until then (never longer than
// half the lease-break-time): a write let through by the system after that
// time was signalled before the renewal the block loaded, so its break made
// the guard word even before the block began. A block that ends past its
// window (the process stopped meanwhile: a debugger, SIGSTOP) is silenced,
// and the blocks after it compare until the watch's thread has run again.

#include "audio/providers/QVProviderSound.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QVProviderLeases
{
public:
    // --- A block (any thread; allocates, locks, logs nothing) ---

    // The guard word, loaded before the sound's samples are read.
    static uint32_t Seen(QVProviderSound const& sound) { return sound.guard.load(std::memory_order_acquire); }
    // After the reads: whether the file could not have been written since
    // `seen` was loaded (Seen), so that no compare is needed.
    // Only inside a block's trust (BlockTrust): false elsewhere.
    static bool Held(QVProviderSound const& sound, uint32_t seen)
    {
        if ((seen & 1u) == 0 || tBlockTrust == 0)
            return false;
#if defined(__SANITIZE_THREAD__)
        // The sample loads before, the load of the word after: gcc's thread
        // sanitizer refuses fences, and on x86, which keeps loads in their
        // order, a barrier to the compiler keeps the same order.
        asm volatile("" ::: "memory");
#else
        // The sample loads before, the load of the word after.
        std::atomic_thread_fence(std::memory_order_acquire);
#endif
        return sound.guard.load(std::memory_order_relaxed) == seen;
    }

    // The trust of one audio block in the guard words, on the calling
    // thread while it lives: what the watch's thread last renewed, none once
    // that window has passed. Two reads of the clock a block.
    class BlockTrust
    {
    public:
        BlockTrust()
        {
            // Acquire: the guard words the watch's thread made even before
            // it renewed the window are seen by every read of the block.
            long long const until = sTrustedUntil.load(std::memory_order_acquire);
            mUntil = until != 0 && Now() < until ? until : 0;
            tBlockTrust = mUntil;
        }
        ~BlockTrust() { tBlockTrust = 0; }
        BlockTrust(BlockTrust const&) = delete;
        BlockTrust& operator=(BlockTrust const&) = delete;
        // At the block's end, once it has read: false when the block ended
        // past the window it trusted the guard words for (the process stood
        // still that long): what it read is not to be heard.
        bool HeldToTheEnd() const { return mUntil == 0 || Now() < mUntil; }

    private:
        long long mUntil = 0;
    };

    // --- The file watch, its lock held ---

    // Leases the file of a sound about to be published through a descriptor
    // of its own (a duplicate of `descriptor`, the sound's open one) whose
    // breaks are signalled to `thread`; the guard word odd when granted.
    // Nothing when leases cannot serve (see above).
    void Take(QVProviderSound* sound, int descriptor, pid_t thread);
    // A writer closed the sound's file: leased again, its breaks signalled
    // to `thread`, when the system grants it and the header holds. Refused
    // because a writer still holds the file, the sound waits (below).
    void Retake(QVProviderSound* sound, pid_t thread);
    // Sounds that wait for their lease: broken by a writer, or refused while
    // one held the file. The system reports a writer's close before it
    // counts the writer gone (a lease asked for at once is refused), and a
    // cut through the path writes without an open, so no close is reported:
    // the one taking the watch's reports tries these again, until granted,
    // refused for another reason, or given back. It tries them once they are
    // due (`now`, Now()): kRetakeFirstNanos after a lease refused at a
    // publish or at a report of a close, kRetakeLastNanos after a break (a
    // writer comes: its close is reported; another program that opens
    // without waiting, and tries again, gets its turn), then after twice as
    // long each time, up to kRetakeLastNanos, so that a writer holding the
    // file costs no system calls at every block of a render that takes the
    // reports. Returns the milliseconds until they are due again, -1 when
    // none waits.
    int RetakeWaiting(pid_t thread, long long now);
    // How many times they were tried again (tests).
    unsigned long long RetakeCount() const { return mRetakeCount; }
    static constexpr long long kRetakeFirstNanos = 5000000ll;
    static constexpr long long kRetakeLastNanos = 1000000000ll;
    // The sound is no longer published: its lease given back, its descriptor
    // closed.
    void Drop(QVProviderSound* sound);
    // Every lease given back and its descriptor closed: the watch's thread
    // ends (its sounds compare from then on).
    void Stop();
    // The watch's thread: the signal that says a lease breaks, then the
    // break of the lease of that descriptor (every lease when the system
    // lost signals, `descriptor` -1).
    static int BreakSignal();
    void Break(int descriptor);
    // The watch's thread, once it answered every break signalled until
    // `answeredAt` (Now()): blocks trust the guard words for a while more.
    static void Renew(long long answeredAt);
    static void Distrust() { sTrustedUntil.store(0, std::memory_order_relaxed); }

    // The system's lease-break-time in seconds, read again (0 when it
    // cannot be read): how long it holds a writer on a lease at most.
    static long ReadBreakSeconds();

    // Sounds whose guard word is odd now.
    unsigned int GuardedCount() const;
    // Whether the sound's guard word is odd (tests).
    static bool IsGuarded(QVProviderSound const& sound) { return (Seen(sound) & 1u) != 0; }
    // A benchmark's mix without the leases (true) or with them again: only
    // between blocks, with no break possible.
    static void SetAsideForMeasure(QVProviderSound* sound, bool aside);

    // The coarse monotonic clock, in nanoseconds (no system call).
    static long long Now()
    {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000ll + now.tv_nsec;
    }

private:
    // Odd once the file holds the header: the lease stands.
    static void GuardIfHeaderHolds(QVProviderSound* sound);
    static void Unguard(QVProviderSound* sound);

    inline static std::atomic<long long> sTrustedUntil{0};
    // The window of the calling thread's block (BlockTrust), 0 outside one.
    inline static thread_local long long tBlockTrust = 0;
    // Lease descriptor -> its sound.
    std::unordered_map<int, QVProviderSound*> mLeased;
    // Leased again if the system grants it; false when refused.
    bool TryAgain(QVProviderSound* sound, pid_t thread);
    // A writer came or went: the waiting sounds are due `after` from now.
    void RetakeAfter(long long after);

    // The sounds waiting for their lease (Waiting), and a copy to walk them.
    std::unordered_set<QVProviderSound*> mWaiting;
    std::vector<QVProviderSound*> mTrying;
    // When they are due to be tried again (Now()), and the wait after that.
    long long mRetakeDue = 0;
    long long mRetakeAfter = kRetakeFirstNanos;
    unsigned long long mRetakeCount = 0;
};
