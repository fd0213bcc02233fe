// Loaded ahead of the C library into a program under test (LD_PRELOAD): a
// call that changes a file, chosen by ORVEL_CALL_HOLD ("renameat",
// "unlinkat", "fremovexattr" or "pwrite"), is held as it enters, before it
// does anything, when the name it works on begins with ORVEL_CALL_HOLD_NAME:
// the new name of a rename, the name unlinked, the attribute removed, the
// name of the file written. The held call writes "held <call> <name>" to the
// file ORVEL_CALL_HOLD_RECORD and waits there, for the test to kill the
// program at that very point (two minutes at most, then it goes on).

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsChosen(char const* call)
{
    char const* const held = std::getenv("ORVEL_CALL_HOLD");
    return held != nullptr && std::strcmp(held, call) == 0;
}

bool IsHeldCall(char const* call, char const* name)
{
    char const* const prefix = std::getenv("ORVEL_CALL_HOLD_NAME");
    if (!IsChosen(call) || prefix == nullptr || name == nullptr)
        return false;
    char const* const slash = std::strrchr(name, '/');
    char const* const base = slash != nullptr ? slash + 1 : name;
    return std::strncmp(base, prefix, std::strlen(prefix)) == 0;
}

void Record(char const* call, char const* name)
{
    char const* const path = std::getenv("ORVEL_CALL_HOLD_RECORD");
    if (path == nullptr || path[0] == '\0')
        return;
    int const fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string const line = std::string("held ") + call + " " + name + "\n";
    (void)!write(fd, line.data(), line.size());
    close(fd);
}

void HoldIfAsked(char const* call, char const* name)
{
    if (!IsHeldCall(call, name))
        return;
    int const reason = errno;
    Record(call, name);
    for (int i = 0; i < 12000; ++i)
        usleep(10000);
    errno = reason;
}

// The name of the file open as `fd`.
std::string NameOf(int fd)
{
    char path[4096];
    ssize_t const length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

template <typename Function>
Function Next(char const* symbol)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" int renameat(int fromFolder, char const* from, int toFolder, char const* to)
{
    using Call = int (*)(int, char const*, int, char const*);
    static Call const real = Next<Call>("renameat");
    HoldIfAsked("renameat", to);
    return real != nullptr ? real(fromFolder, from, toFolder, to) : (errno = ENOSYS, -1);
}

extern "C" int unlinkat(int folder, char const* name, int flags)
{
    using Call = int (*)(int, char const*, int);
    static Call const real = Next<Call>("unlinkat");
    HoldIfAsked("unlinkat", name);
    return real != nullptr ? real(folder, name, flags) : (errno = ENOSYS, -1);
}

extern "C" int fremovexattr(int fd, char const* name)
{
    using Call = int (*)(int, char const*);
    static Call const real = Next<Call>("fremovexattr");
    HoldIfAsked("fremovexattr", name);
    return real != nullptr ? real(fd, name) : (errno = ENOSYS, -1);
}

using WriteCall = ssize_t (*)(int, void const*, size_t, off_t);

extern "C" ssize_t pwrite(int fd, void const* data, size_t size, off_t offset)
{
    static WriteCall const real = Next<WriteCall>("pwrite");
    if (IsChosen("pwrite"))
        HoldIfAsked("pwrite", NameOf(fd).c_str());
    return real != nullptr ? real(fd, data, size, offset) : (errno = ENOSYS, -1);
}

extern "C" ssize_t pwrite64(int fd, void const* data, size_t size, off_t offset)
{
    static WriteCall const real = Next<WriteCall>("pwrite64");
    if (IsChosen("pwrite"))
        HoldIfAsked("pwrite", NameOf(fd).c_str());
    return real != nullptr ? real(fd, data, size, offset) : (errno = ENOSYS, -1);
}
