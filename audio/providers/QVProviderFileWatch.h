#pragma once

// QVProviderFileWatch: the files of published mapped sounds, watched for
// writes. A mapped sound reads its samples where the file's pages lie: a
// program that writes the file in place (the same file, not a new one put
// in its stead) changes them under every reader, without a fault for
// AKMappingGuard to catch when the length stays. The system reports each
// write (inotify); the watch then gives every sound mapped from that file a
// new generation (QVProviderSound::generation), so that what a reader kept
// of the old samples (the mix's overlap tail) is read again.
//
// Reports are taken as soon as they come by a thread of the watch's own
// while sounds are read off the main thread (a real-time engine), so that
// the new generation is in place before the next block as nearly as the
// system allows; and by TakeReports, which a puller of blocks on the main
// thread (the engine without real time) calls before each block: a write
// done before that call is always seen there. The audio block itself only
// loads the generation.
//
// A sound whose file cannot be watched (no watch left in the system, or no
// descriptor and a path with no system form) gets generation 0: nothing kept
// of it is reused. Writes through another
// program's own mapping of the file are not reported by the system.
//
// The watch also leases the files of the sounds it watches where the system
// grants it (QVProviderLeases): its thread, started with the first lease,
// answers the breaks the system signals to it, and the one taking the
// reports leases the file again once its last writer is gone (a close
// reported, or tried again while the sound waits: QVProviderLeases::Waiting).
//
// Any thread; the watch's own lock is never taken by an audio block.

#include "audio/providers/QVProviderLeases.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <unordered_map>

struct QVProviderSound;
class AKFilePath;

class QVProviderFileWatch
{
public:
    // The one watch, kept to the end of the process: sounds deleted by
    // static destructors still leave it.
    static QVProviderFileWatch& Shared();

    QVProviderFileWatch(QVProviderFileWatch const&) = delete;
    QVProviderFileWatch& operator=(QVProviderFileWatch const&) = delete;

    // Watches the file of a mapped sound about to be published, through
    // its open descriptor when there is one (the very file mapped, wherever
    // its path now leads), else its path; `threaded`: reports are taken
    // by the watch's thread too (started when needed). A file that cannot
    // be watched leaves the sound at generation 0. False then.
    bool Watch(QVProviderSound* sound, int descriptor, AKFilePath const& path, bool threaded);
    // Stops watching the sound's file for it (nothing when not watched);
    // after it, the watch never touches the sound.
    void Unwatch(QVProviderSound const* sound);

    // Takes the reports waiting and renews the sounds of the files written;
    // how many sounds were renewed.
    unsigned int TakeReports();

    // Ends the thread (Watch starts it again when needed).
    void Stop();

    // Sounds watched now.
    unsigned int WatchedCount() const;
    // Sounds whose file is leased now, the header found as it was read.
    unsigned int GuardedCount() const;
    // How many times the sounds waiting for their lease were tried again.
    unsigned long long RetakeCount() const;

private:
    QVProviderFileWatch();
    ~QVProviderFileWatch() = default;

    // The reports waiting, taken with the lock held.
    unsigned int LockedTakeReports();
    // Starts the thread, the lock held; its system id, 0 when it could not.
    pid_t LockedStartThread();
    // `started` is given the thread's system id once it can receive the
    // signals of lease breaks (-1 when it cannot).
    void Run(int breaks, std::promise<pid_t>* started);
    // The breaks signalled until now answered.
    void AnswerBreaks(int breaks);
    // The watch's thread: the sounds waiting for their lease tried again
    // when due, taking the lock; the milliseconds until they are due again,
    // -1 when none waits.
    int RetakeWaitingLeases();

    int mNotify = -1;  // the inotify descriptor, -1 when none could be made
    int mWake = -1;    // wakes the thread to look at what it polls, or to end
    std::atomic<bool> mEnding{false};
    // The thread takes the reports too (blocks are read off the main thread).
    std::atomic<bool> mReportsOnThread{false};
    // The thread's system id, where lease breaks are signalled; 0 when none.
    pid_t mThreadId = 0;
    QVProviderLeases mLeases;
    mutable std::mutex mLock;
    // Watch descriptor -> the sounds mapped from that file, and each
    // sound's watch descriptor (tens of thousands of sounds may go at once).
    std::multimap<int, QVProviderSound*> mSounds;
    std::unordered_map<QVProviderSound const*, int> mWatchOf;
    std::thread mThread;
};
