// Loaded ahead of the C library into a program under test (LD_PRELOAD): every
// thread the JACK client library starts is held at its very start, as a
// loaded machine may leave a new thread unscheduled for a second or more,
// until the file ORVEL_JACK_THREAD_RELEASE names exists (two minutes at
// most). Each such thread writes "held" to the file ORVEL_JACK_THREAD_RECORD
// when it is held and "released" when it goes on.
//
// The library's threads (jack2's) first set their cancellation type: that
// call is taken here, and told from others by the library in its caller's
// frames (the sanitizer's runtime may stand between them).

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void Record(char const* line)
{
    char const* const path = std::getenv("ORVEL_JACK_THREAD_RECORD");
    if (path == nullptr || path[0] == '\0')
        return;
    int const fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)!write(fd, line, std::strlen(line));
    close(fd);
}

bool CalledFromJack()
{
    void* frames[6];
    int const count = backtrace(frames, 6);
    for (int i = 1; i < count; ++i) {
        Dl_info info = {};
        if (dladdr(frames[i], &info) != 0 && info.dli_fname != nullptr && std::strstr(info.dli_fname, "libjack."))
            return true;
    }
    return false;
}

void HoldUntilReleased()
{
    char const* const release = std::getenv("ORVEL_JACK_THREAD_RELEASE");
    if (release == nullptr || release[0] == '\0')
        return;
    Record("held\n");
    // Polled: the held thread is to do nothing else before it goes on.
    for (int i = 0; i < 12000 && access(release, F_OK) != 0; ++i)
        usleep(10000);
    Record("released\n");
}

}  // namespace

extern "C" int pthread_setcanceltype(int type, int* previous)
{
    using SetCancelType = int (*)(int, int*);
    static SetCancelType const real = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (CalledFromJack())
        HoldUntilReleased();
    return real != nullptr ? real(type, previous) : EINVAL;
}
