#pragma once

// UDP ports for tests that nothing else on the machine is given while a test
// holds them. A port taken by binding port 0 and closing the socket is free
// only "a moment ago": it lies in the kernel's ephemeral range, and any
// socket bound to port 0 afterwards (another test, the program's own sender,
// a JACK client) can be given it before the test's listener binds it. These
// ports come from a fixed pool below that range, which the kernel never
// hands out by itself, and each is held by a lock on a file of its own in a
// folder shared by every test program of the machine, so that no other test
// takes it until the holder lets it go (the system drops the lock when the
// holder's process ends, however it ends). A port some other program has
// bound is passed over when taken.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class UdpPortLease
{
public:
    // The pool, before the ephemeral range is taken out of it.
    static constexpr int kFirstPort = 21000;
    static constexpr int kPortCount = 1000;

    UdpPortLease() = default;
    ~UdpPortLease() { Release(); }
    UdpPortLease(UdpPortLease const&) = delete;
    UdpPortLease& operator=(UdpPortLease const&) = delete;

    // Takes a port of the pool; false when none is free.
    bool Acquire() { return AcquireFrom(Pool()); }

    // Takes the first free port of `ports`, in their order.
    bool AcquireFrom(std::vector<int> const& ports)
    {
        Release();
        for (int const port : ports) {
            int const fd = open(LockPath(port).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0 && IsBindable(port)) {
                mFd = fd;
                mPort = port;
                return true;
            }
            close(fd);
        }
        return false;
    }

    void Release()
    {
        if (mFd >= 0)
            close(mFd);
        mFd = -1;
        mPort = 0;
    }

    // The port held; 0 when none.
    int Port() const { return mPort; }

    // The kernel's ephemeral range (first, last), where it picks the ports
    // of sockets bound to port 0.
    static std::pair<int, int> EphemeralRange()
    {
        std::ifstream file("/proc/sys/net/ipv4/ip_local_port_range");
        int first = 0;
        int last = 0;
        if (!(file >> first >> last) || first <= 0 || last < first)
            return {1024, 65535};  // unknown: treat every unprivileged port as the kernel's
        return {first, last};
    }

    // The ports handed out: the pool without the ephemeral range.
    static std::vector<int> Pool()
    {
        std::pair<int, int> const range = EphemeralRange();
        std::vector<int> ports;
        for (int port = kFirstPort; port < kFirstPort + kPortCount; ++port)
            if (port < range.first || port > range.second)
                ports.push_back(port);
        return ports;
    }

    // Whether a socket can listen on the port on every address now.
    static bool IsBindable(int port)
    {
        int const s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(uint16_t(port));
        bool const bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        close(s);
        return bound;
    }

    // The lock file of a port. The folder is shared by every user (sticky,
    // like /tmp): a port whose file another user made and this one cannot
    // open is passed over.
    static std::string LockPath(int port)
    {
        static std::string const folder = [] {
            std::string const path = "/tmp/orvel-udp-ports";
            if (mkdir(path.c_str(), 01777) == 0)
                chmod(path.c_str(), 01777);  // past the umask
            return path;
        }();
        return folder + "/" + std::to_string(port) + ".lock";
    }

private:
    int mFd = -1;
    int mPort = 0;
};

// The ports a test holds, each until the holder goes (a fixture member: the
// test's end).
class UdpPortLeases
{
public:
    // A port of the pool, held from now on; 0 when none is free (said on
    // the standard output).
    int Take()
    {
        auto lease = std::make_unique<UdpPortLease>();
        if (!lease->Acquire()) {
            std::pair<int, int> const range = UdpPortLease::EphemeralRange();
            std::cout << "No UDP port of the tests' pool (" << UdpPortLease::kFirstPort << " to "
                      << UdpPortLease::kFirstPort + UdpPortLease::kPortCount - 1 << ", without the ephemeral range "
                      << range.first << " to " << range.second << ") is free." << std::endl;
            return 0;
        }
        mLeases.push_back(std::move(lease));
        return mLeases.back()->Port();
    }

private:
    std::vector<std::unique_ptr<UdpPortLease>> mLeases;
};
