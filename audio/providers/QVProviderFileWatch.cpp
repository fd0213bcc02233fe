// QVProviderFileWatch: writes to the files of mapped sounds, seen through
// inotify, renew the sounds' generations.

#include "audio/providers/QVProviderFileWatch.h"

#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileUtils.h"
#include "audio/providers/QVProviderSound.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What counts as a write: the bytes (IN_MODIFY covers a cut too).
constexpr uint32_t kWatchedEvents = IN_MODIFY;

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
    if (threaded && !mThread.joinable() && mWake >= 0)
        mThread = std::thread(&QVProviderFileWatch::Run, this);
    return true;
}

void QVProviderFileWatch::Unwatch(QVProviderSound const* sound)
{
    if (sound == nullptr)
        return;
    std::lock_guard<std::mutex> const lock(mLock);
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
                // Reports were lost: any file may have been written.
                for (auto& watched : mSounds)
                    watched.second->generation.store(QVProviderSoundNewGeneration(), std::memory_order_release);
                renewed += static_cast<unsigned int>(mSounds.size());
                continue;
            }
            if ((event->mask & kWatchedEvents) == 0)
                continue;
            auto const range = mSounds.equal_range(event->wd);
            for (auto it = range.first; it != range.second; ++it) {
                it->second->generation.store(QVProviderSoundNewGeneration(), std::memory_order_release);
                ++renewed;
            }
        }
    }
    return renewed;
}

void QVProviderFileWatch::Run()
{
    for (;;) {
        struct pollfd waits[2] = {{mNotify, POLLIN, 0}, {mWake, POLLIN, 0}};
        int const ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (waits[1].revents & POLLIN) != 0)
            return;
        if ((waits[0].revents & POLLIN) != 0)
            TakeReports();
    }
}

void QVProviderFileWatch::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> const lock(mLock);
        thread.swap(mThread);
    }
    if (!thread.joinable())
        return;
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
