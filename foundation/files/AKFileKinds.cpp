/*
 * Names the kind of a file-system entry from its stat mode, and opens files by two guarded routes.
 * The reading route looks at the path, opens it without blocking, then checks the descriptor
 * itself before handing it out. The writing route tries openat once and, on EWOULDBLOCK, tries
 * again under a progress listener until the open succeeds, fails for another reason, times out or
 * is cancelled. Both report through errno, so its value is saved before calls that could change
 * it. An atomic count tells other threads that a writer is inside the second route.
 */
#include "foundation/files/AKFileKinds.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKWorkProgressListener.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

char const* AKFileKindText(unsigned int mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe (FIFO)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "a special file";
    }
}

char const* AKFileSpecialKindAt(AKFilePath const& path)
{
    char system[kAKSystemPathMaxSize];
    struct stat info;
    // An empty path, one that does not convert and a failed stat all give null, so null does not
    // prove that the entry exists.
    if (path.IsEmpty() || !AKFileUtils::GetAsSystemPath(system, path, false) || ::stat(system, &info) != 0)
        return nullptr;
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return nullptr;
    return AKFileKindText(info.st_mode);
}

int AKFileLookRegular(AKFilePath const& path, char const** kind)
{
    *kind = nullptr;
    char system[kAKSystemPathMaxSize];
    struct stat info;
    errno = 0;
    if (path.IsEmpty() || !AKFileUtils::GetAsSystemPath(system, path, false)) {
        // No system call has reported a reason here, so errno is set by hand; callers read it when
        // kind stays null.
        errno = ENOENT;
        return -1;
    }
    if (::stat(system, &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        *kind = AKFileKindText(info.st_mode);
        errno = 0;
        return -1;
    }
    return 0;
}

int AKFileOpenRegularForRead(AKFilePath const& path, int* descriptor, char const** kind)
{
    *descriptor = -1;
    // Looked at first: opening some devices acts on them.
    if (AKFileLookRegular(path, kind) != 0)
        return -1;
    char system[kAKSystemPathMaxSize];
    if (!AKFileUtils::GetAsSystemPath(system, path, false))
        return -1;
    // O_NONBLOCK keeps this from hanging if a FIFO took the entry's place after the look, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    int const fd = ::open(system, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd == -1)
        return -1;
    // The entry may have been put in another's stead since it was looked at.
    struct stat info;
    bool const known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        // Taken before close, which may overwrite the reason fstat failed.
        int const reason = errno;
        ::close(fd);
        *kind = known ? AKFileKindText(info.st_mode) : nullptr;
        errno = known ? 0 : reason;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *descriptor = fd;
    return 0;
}

namespace {

long long MonotonicMilliSec()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The tries after the first open met a lease break; errno says why the last
// one failed.
int OpenWhileTheLeaseBreaks(int folder, char const* path, int flags, mode_t mode)
{
    long long const until = MonotonicMilliSec() + kAKLeaseBreakWaitMilliSec;
    for (;;) {
        struct timespec const pause = {0, 1000000};
        ::nanosleep(&pause, nullptr);
        int const fd = ::openat(folder, path, flags, mode);
        if (fd != -1 || errno != EWOULDBLOCK)
            return fd;
        // Tested only after a failed try, so at least one retry is made however long the pause
        // took.
        if (MonotonicMilliSec() >= until) {
            errno = EWOULDBLOCK;
            return -1;
        }
        if (!AKWorkProgressTell(-1.0)) {
            errno = ECANCELED;
            return -1;
        }
    }
}

}  // namespace

namespace {

std::atomic<int> sOpenersPastLeases{0};

// Counts a thread in AKFileOpenAtPastLeaseBreak from before its first try.
class OpenerPastLeases
{
public:
    OpenerPastLeases() { sOpenersPastLeases.fetch_add(1, std::memory_order_acq_rel); }
    ~OpenerPastLeases() { sOpenersPastLeases.fetch_sub(1, std::memory_order_acq_rel); }
    OpenerPastLeases(OpenerPastLeases const&) = delete;
    OpenerPastLeases& operator=(OpenerPastLeases const&) = delete;
};

}  // namespace

bool AKFileWriterOpensPastLeases() { return sOpenersPastLeases.load(std::memory_order_acquire) > 0; }

int AKFileOpenAtPastLeaseBreak(int folder, char const* path, int flags, mode_t mode)
{
    // Built before the first try and destroyed on every return, so the count stays above zero
    // during the whole open, pauses included.
    OpenerPastLeases const opener;
    int fd = ::openat(folder, path, flags, mode);
    if (fd != -1 || errno != EWOULDBLOCK)
        return fd;
    int reason = 0;
    {
        std::unique_ptr<AKWorkProgressListener> shown;
        if (!AKWorkProgressIsListened()) {
            char const* const slash = std::strrchr(path, '/');
            shown = AKWorkProgressNewWait(slash != nullptr ? slash + 1 : path);
        }
        // Declared after shown, so it is destroyed first and the scope ends while its listener
        // still exists.
        std::optional<AKWorkProgressScope> scope;
        if (shown != nullptr)
            scope.emplace(shown.get());
        fd = OpenWhileTheLeaseBreaks(folder, path, flags, mode);
        reason = errno;
    }
    // The listener's window may have set errno as it went.
    errno = reason;
    return fd;
}

char const* AKFileHeldByReaderText(int reason)
{
    static_assert(kAKLeaseBreakWaitMilliSec == 5000, "the words name the wait");
    if (reason == EWOULDBLOCK)
        return "another program holds the file open and did not let it go within 5 s (EWOULDBLOCK)";
    if (reason == ECANCELED)
        return "another program holds the file open and did not let it go (the wait was cancelled)";
    return nullptr;
}
