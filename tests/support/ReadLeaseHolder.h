#pragma once

// A second program that reads a file and holds a read lease on it (fcntl
// F_SETLEASE, F_RDLCK) without ever answering its break: a child process
// that blocks every signal, so the system's break signal stays pending and
// a writer's open is held (or refused under O_NONBLOCK) until the system's
// lease-break-time has passed. The child only makes system calls between
// fork and its end, so a test program with threads may start it. It ends
// when this ends (its pipe closed), killed if it does not.

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

class ReadLeaseHolder
{
public:
    explicit ReadLeaseHolder(std::string const& path)
    {
        int ready[2] = {-1, -1};
        int hold[2] = {-1, -1};
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (::pipe2(hold, O_CLOEXEC) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        mPid = ::fork();
        if (mPid == 0) {
            sigset_t all;
            sigfillset(&all);
            ::sigprocmask(SIG_BLOCK, &all, nullptr);
            ::close(ready[0]);
            ::close(hold[1]);
            int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            char const granted = fd != -1 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? '1' : '0';
            if (::write(ready[1], &granted, 1) != 1)
                ::_exit(1);
            char ignored = 0;
            while (::read(hold[0], &ignored, 1) == -1 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        mHold = hold[1];
        char granted = '0';
        ssize_t got = -1;
        if (mPid > 0)
            do
                got = ::read(ready[0], &granted, 1);
            while (got == -1 && errno == EINTR);
        ::close(ready[0]);
        mHeld = got == 1 && granted == '1';
    }

    ~ReadLeaseHolder() { Release(); }
    ReadLeaseHolder(ReadLeaseHolder const&) = delete;
    ReadLeaseHolder& operator=(ReadLeaseHolder const&) = delete;

    // Whether the system granted the lease.
    bool IsHeld() const { return mHeld; }

    // The child ends, its lease with it.
    void Release()
    {
        if (mHold != -1)
            ::close(mHold);
        mHold = -1;
        if (mPid > 0) {
            int status = 0;
            for (int tried = 0; ::waitpid(mPid, &status, WNOHANG) == 0; ++tried) {
                if (tried == 2000)
                    ::kill(mPid, SIGKILL);
                ::usleep(1000);
            }
        }
        mPid = -1;
        mHeld = false;
    }

private:
    pid_t mPid = -1;
    int mHold = -1;
    bool mHeld = false;
};

// Whether the system lists a lease on the file (/proc/locks, by its inode),
// held by the process `owner` (by any when 0): a lease being broken stays
// listed until its holder lets go or the system's lease-break-time ends it.
inline bool ReadLeaseListed(std::string const& path, pid_t owner = 0)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    std::string const inode = ":" + std::to_string(info.st_ino) + " ";
    std::string const pid = " " + std::to_string(owner) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("LEASE") != std::string::npos && line.find(inode) != std::string::npos &&
            (owner == 0 || line.find(pid) != std::string::npos))
            return true;
    return false;
}
