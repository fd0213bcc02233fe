// QVProviderFileWatch: writes to the files of mapped sounds, seen through
// inotify, renew the sounds' generations.

#include "audio/providers/QVProviderFileWatch.h"

#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileUtils.h"
#include "audio/providers/QVProviderSound.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// What counts as a write: the bytes (IN_MODIFY covers a cut too).
constexpr uint32_t kWrites = IN_MODIFY;
// A writer closed the file: its lease may be taken again.
constexpr uint32_t kWatchedEvents = kWrites | IN_CLOSE_WRITE;
// The thread renews the blocks' trust in the leases this often at least.
constexpr int kRenewMilliseconds = 1000;

// The signals the thread receives through its descriptor: a lease breaking,
// and SIGIO, which the system sends instead when it could not queue that one.
sigset_t BreakSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, QVProviderLeases::BreakSignal());
    sigaddset(&signals, SIGIO);
    return signals;
}

}  // namespace

QVProviderFileWatch& QVProviderFileWatch::Shared()
{
    static QVProviderFileWatch* const sWatch = new QVProviderFileWatch();
    return *sWatch;
}

QVProviderFileWatch::QVProviderFileWatch()
    : mNotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), mWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{}

bool QVProviderFileWatch::Watch(QVProviderSound* sound, int descriptor, AKFilePath const& path, bool threaded)
{
    if (sound == nullptr)
        return false;
    int wd = -1;
    // The descriptor's link names the file mapped even when its path was
    // given to another file since; the path is the system's form of the
    // engine's text.
    char file[kAKSystemPathMaxSize];
    bool const named = descriptor >= 0 ? std::snprintf(file, sizeof file, "/proc/self/fd/%d", descriptor) > 0
                                       : AKFileUtils::GetAsSystemPath(file, path, false);
    if (mNotify >= 0 && named)
        wd = ::inotify_add_watch(mNotify, file, kWatchedEvents);
    if (wd < 0) {
        sound->generation.store(0, std::memory_order_release);
        return false;
    }
    std::lock_guard<std::mutex> const lock(mLock);
    mSounds.emplace(wd, sound);
    mWatchOf[sound] = wd;
    bool const leasing = descriptor >= 0 && sound->header != nullptr;
    if ((threaded || leasing) && !mThread.joinable() && mWake >= 0)
        mThreadId = LockedStartThread();
    if (threaded && mThread.joinable() && !mReportsOnThread.exchange(true)) {
        uint64_t const one = 1;
        ssize_t const wrote = ::write(mWake, &one, sizeof one);
        (void)wrote;
    }
    if (leasing)
        mLeases.Take(sound, descriptor, mThreadId);
    return true;
}

pid_t QVProviderFileWatch::LockedStartThread()
{
    // Blocked before the thread starts, which inherits the mask: a break
    // signalled to it is never delivered (the default ends the process),
    // only read from its descriptor.
    sigset_t const signals = BreakSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &signals, &before);
    int const breaks = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    std::promise<pid_t> started;
    std::future<pid_t> id = started.get_future();
    mEnding.store(false);
    mThread = std::thread(&QVProviderFileWatch::Run, this, breaks, &started);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pid_t const thread = id.get();
    return thread > 0 ? thread : 0;
}

void QVProviderFileWatch::Unwatch(QVProviderSound const* sound)
{
    if (sound == nullptr)
        return;
    std::lock_guard<std::mutex> const lock(mLock);
    mLeases.Drop(const_cast<QVProviderSound*>(sound));
    auto const watched = mWatchOf.find(sound);
    if (watched == mWatchOf.end())
        return;
    int const wd = watched->second;
    mWatchOf.erase(watched);
    auto const range = mSounds.equal_range(wd);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == sound) {
            mSounds.erase(it);
            break;
        }
    }
    // One system watch serves every sound of a file.
    if (mSounds.count(wd) == 0)
        ::inotify_rm_watch(mNotify, wd);
}

unsigned int QVProviderFileWatch::TakeReports()
{
    if (mNotify < 0)
        return 0;
    std::lock_guard<std::mutex> const lock(mLock);
    return LockedTakeReports();
}

unsigned int QVProviderFileWatch::LockedTakeReports()
{
    unsigned int renewed = 0;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        ssize_t const got = ::read(mNotify, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            auto const* const event = reinterpret_cast<struct inotify_event const*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Reports were lost: any file may have been written, and closed.
                for (auto& watched : mSounds) {
                    watched.second->generation.store(QVProviderSoundNewGeneration(), std::memory_order_release);
                    mLeases.Retake(watched.second, mThreadId);
                }
                renewed += static_cast<unsigned int>(mSounds.size());
                continue;
            }
            if ((event->mask & kWatchedEvents) == 0)
                continue;
            auto const range = mSounds.equal_range(event->wd);
            for (auto it = range.first; it != range.second; ++it) {
                if ((event->mask & kWrites) != 0) {
                    it->second->generation.store(QVProviderSoundNewGeneration(), std::memory_order_release);
                    ++renewed;
                }
                if ((event->mask & IN_CLOSE_WRITE) != 0)
                    mLeases.Retake(it->second, mThreadId);
            }
        }
    }
    mLeases.RetakeWaiting(mThreadId, QVProviderLeases::Now());
    return renewed;
}

void QVProviderFileWatch::Run(int breaks, std::promise<pid_t>* started)
{
    started->set_value(breaks >= 0 ? static_cast<pid_t>(::gettid()) : -1);
    for (;;) {
        // Every break signalled until now is answered before the blocks
        // trust the leases further: a writer waits on each.
        long long const answeredAt = QVProviderLeases::Now();
        AnswerBreaks(breaks);
        if (breaks >= 0)
            QVProviderLeases::Renew(answeredAt);
        bool const reports = mReportsOnThread.load();
        int wait = kRenewMilliseconds;
        // Where the reports are taken here, so are the sounds waiting for
        // their lease tried again (else by the one taking the reports).
        if (reports) {
            int const due = RetakeWaitingLeases();
            if (due >= 0)
                wait = std::min(due, kRenewMilliseconds);
        }
        struct pollfd waits[3] = {{reports ? mNotify : -1, POLLIN, 0}, {mWake, POLLIN, 0}, {breaks, POLLIN, 0}};
        int const ready = ::poll(waits, 3, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if ((waits[1].revents & POLLIN) != 0) {
            uint64_t count = 0;
            ssize_t const got = ::read(mWake, &count, sizeof count);
            (void)got;
            if (mEnding.load())
                break;
        }
        if ((waits[0].revents & POLLIN) != 0)
            TakeReports();
    }
    QVProviderLeases::Distrust();
    if (breaks >= 0)
        ::close(breaks);
}

int QVProviderFileWatch::RetakeWaitingLeases()
{
    std::lock_guard<std::mutex> const lock(mLock);
    return mLeases.RetakeWaiting(mThreadId, QVProviderLeases::Now());
}

void QVProviderFileWatch::AnswerBreaks(int breaks)
{
    if (breaks < 0)
        return;
    for (;;) {
        struct signalfd_siginfo signalled;
        ssize_t const got = ::read(breaks, &signalled, sizeof signalled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != static_cast<ssize_t>(sizeof signalled))
            return;
        std::lock_guard<std::mutex> const lock(mLock);
        // SIGIO: the system could not queue a break's signal, nor say whose.
        mLeases.Break(signalled.ssi_signo == static_cast<uint32_t>(SIGIO) ? -1 : signalled.ssi_fd);
    }
}

void QVProviderFileWatch::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> const lock(mLock);
        // The thread that answers the breaks ends: no lease stands without it.
        mLeases.Stop();
        mThreadId = 0;
        mReportsOnThread.store(false);
        thread.swap(mThread);
    }
    if (!thread.joinable())
        return;
    mEnding.store(true);
    uint64_t const one = 1;
    ssize_t const wrote = ::write(mWake, &one, sizeof one);
    (void)wrote;
    thread.join();
    uint64_t count = 0;
    ssize_t const got = ::read(mWake, &count, sizeof count);
    (void)got;
}

unsigned int QVProviderFileWatch::WatchedCount() const
{
    std::lock_guard<std::mutex> const lock(mLock);
    return static_cast<unsigned int>(mSounds.size());
}

unsigned int QVProviderFileWatch::GuardedCount() const
{
    std::lock_guard<std::mutex> const lock(mLock);
    return mLeases.GuardedCount();
}

unsigned long long QVProviderFileWatch::RetakeCount() const
{
    std::lock_guard<std::mutex> const lock(mLock);
    return mLeases.RetakeCount();
}
