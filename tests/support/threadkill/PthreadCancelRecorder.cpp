// Loaded ahead of the C library into a program under test (LD_PRELOAD): every
// pthread_cancel of the process is written, with the cancelled thread's name
// and the library and function that asked for it, as one line of the file
// ORVEL_PTHREAD_CANCEL_RECORD names, then done as asked. A thread cancelled where it stands may take a
// lock of the C library with it; the end-to-end tests check that none is.

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

void Append(int fd, char const* text)
{
    if (text != nullptr)
        (void)!write(fd, text, std::strlen(text));
}

void Record(pthread_t thread, void* caller)
{
    char const* const path = std::getenv("ORVEL_PTHREAD_CANCEL_RECORD");
    if (path == nullptr || path[0] == '\0')
        return;
    int const fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    Dl_info info = {};
    bool const known = dladdr(caller, &info) != 0;
    char name[16] = {};
    if (pthread_getname_np(thread, name, sizeof name) != 0)
        name[0] = '\0';
    Append(fd, "pthread_cancel of \"");
    Append(fd, name);
    Append(fd, "\" asked from ");
    Append(fd, known && info.dli_fname != nullptr ? info.dli_fname : "?");
    Append(fd, " ");
    Append(fd, known && info.dli_sname != nullptr ? info.dli_sname : "?");
    Append(fd, "\n");
    close(fd);
}

}  // namespace

extern "C" int pthread_cancel(pthread_t thread)
{
    Record(thread, __builtin_return_address(0));
    using Cancel = int (*)(pthread_t);
    static Cancel const real = reinterpret_cast<Cancel>(dlsym(RTLD_NEXT, "pthread_cancel"));
    return real != nullptr ? real(thread) : ESRCH;
}
