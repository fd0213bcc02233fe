#pragma once

// JACK servers of a test program, apart from the machine's.
//
// JACK keeps every server of the machine in one registry in shared memory
// (/dev/shm/jack-shm-registry, eight entries), with the servers'
// semaphores, sockets and metadata beside it in /dev/shm; a server killed
// with SIGKILL keeps its entry. With other JACK users on the machine (a
// session of a developer's own, other test runs, entries of killed
// servers), a test's server could find the registry full ("Too many
// servers already active").
//
// So a test program that runs JACK servers moves, before main, into a
// mount namespace of its own with an empty tmpfs on /dev/shm: the servers
// it starts, the program under test and the JACK tools it runs (jack_lsp,
// jack_capture) inherit it and share that folder alone, and the registry
// they see holds the test's servers only. Where the process may not make a
// mount namespace (no root and no user namespaces), it stays with the
// machine's registry, and JackServerSlot draws server names from a pool.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace JackPrivateShm {

// Writes the text to a file of /proc; whether it was taken whole.
inline bool WriteProcFile(char const* path, std::string const& text)
{
    int const fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// Moves the calling thread, and every thread and process it starts from
// now on, into a mount namespace of its own with an empty /dev/shm. Called
// before main, while the process has one thread. False, with the reason,
// when it could not: the process then still sees the machine's /dev/shm.
inline bool Enter(std::string* reason)
{
    if (unshare(CLONE_NEWNS) != 0) {
        // Without the right to, a user namespace of its own gives it, the
        // user keeping its ids inside.
        uid_t const uid = getuid();
        gid_t const gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            *reason = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return false;
        }
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            *reason = "the user namespace took no ids";
            return false;
        }
    }
    // The mounts of the namespace are its own: the tmpfs never shows in
    // the machine's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *reason = std::string("the mounts could not be made private: ") + std::strerror(errno);
        return false;
    }
    if (mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        *reason = std::string("no tmpfs on /dev/shm: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Whether this process's JACK servers have a /dev/shm of their own; the
// move is made once, before main.
struct Status {
    bool own = false;
    std::string reason;
};

inline Status EnterOnce()
{
    Status status;
    status.own = Enter(&status.reason);
    return status;
}

inline Status const kStatus = EnterOnce();

inline bool IsOwn() { return kStatus.own; }
inline std::string const& Reason() { return kStatus.reason; }

}  // namespace JackPrivateShm
