// The UDP ports the OSC and end-to-end tests listen and send on: a port
// handed to one holder is handed to no other, and no socket bound to port 0
// is given it, until the holder lets it go.

#include "tests/support/UdpPortLease.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <thread>

extern char** environ;

namespace {

// What holds ports beside the taker of a case; let go at its end.
struct Beside {
    std::vector<std::unique_ptr<UdpPortLeases>> holders;
    std::vector<int> held;  // the ports held beside the taker
    std::vector<int> sockets;
    pid_t child = -1;
    int fromChild = -1;
    int toChild = -1;

    Beside() = default;
    Beside(Beside const&) = delete;
    Beside& operator=(Beside const&) = delete;
    ~Beside()
    {
        for (int s : sockets)
            close(s);
        if (toChild >= 0)
            close(toChild);  // the child lets its ports go and ends when its pipe closes
        if (fromChild >= 0)
            close(fromChild);
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
};

// A UDP socket bound to that port on every address (port 0: the kernel's
// pick), kept open; its port, or 0 when it could not bind.
int BindUdp(Beside& beside, int port)
{
    int const s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        return 0;
    }
    beside.sockets.push_back(s);
    return ntohs(address.sin_port);
}

std::vector<int> Take(UdpPortLeases& holder, int count)
{
    std::vector<int> ports;
    for (int i = 0; i < count; ++i)
        ports.push_back(holder.Take());
    return ports;
}

std::vector<int> ReadPorts(int fd, std::size_t count)
{
    std::vector<int> ports(count);
    std::size_t got = 0;
    char* bytes = reinterpret_cast<char*>(ports.data());
    while (got < count * sizeof(int)) {
        ssize_t const n = read(fd, bytes + got, count * sizeof(int) - got);
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ports.resize(got / sizeof(int));
    return ports;
}

constexpr int kTaken = 100;

// A case: what is set up beside the taker before it takes its ports
// (`before`), the holders that take theirs in threads at the same moment,
// and what runs beside it after it took them (`after`).
struct Situation {
    char const* name;
    std::function<void(Beside&)> before;
    int threads;
    std::function<void(Beside&)> after;
};

}  // namespace

// Every situation a test takes its ports in: the ports it holds are its own
// (taken once, held by nothing beside it) and still free to bind when it
// starts its listeners, however much else on the machine binds ports
// meanwhile.
TEST(UdpPortLease, APortHeldByOneIsGivenToNoOtherUntilLetGo)
{
    std::pair<int, int> const range = UdpPortLease::EphemeralRange();
    ASSERT_FALSE(UdpPortLease::Pool().empty())
        << "the ephemeral range " << range.first << " to " << range.second << " covers the whole pool";

    std::vector<Situation> const situations = {
        {"another holder of the same test (its listener beside its sender)",
         [](Beside& beside) {
             beside.holders.push_back(std::make_unique<UdpPortLeases>());
             beside.held = Take(*beside.holders.back(), kTaken);
         },
         0, nullptr},
        {"takers in threads at once", nullptr, 4, nullptr},
        {"a test program taking its ports at once",
         [](Beside& beside) {
             int out[2];
             int in[2];
             ASSERT_EQ(pipe(out), 0);
             ASSERT_EQ(pipe(in), 0);
             beside.child = fork();
             ASSERT_GE(beside.child, 0);
             if (beside.child == 0) {
                 // Takes its ports while the parent takes its own, says
                 // them and holds them until the parent closes the pipe.
                 close(out[0]);
                 close(in[1]);
                 UdpPortLeases holder;
                 std::vector<int> const ports = Take(holder, kTaken);
                 ssize_t const written = write(out[1], ports.data(), ports.size() * sizeof(int));
                 char byte;
                 while (read(in[0], &byte, 1) > 0) {
                 }
                 _exit(written == ssize_t(ports.size() * sizeof(int)) ? 0 : 1);
             }
             close(out[1]);
             close(in[0]);
             beside.fromChild = out[0];
             beside.toChild = in[1];
         },
         0, [](Beside& beside) { beside.held = ReadPorts(beside.fromChild, kTaken); }},
        {"sockets bound to port 0 many times after it took them", nullptr, 0,
         [](Beside& beside) {
             for (int i = 0; i < 400; ++i)
                 beside.held.push_back(BindUdp(beside, 0));
         }},
        {"ports of the pool bound by a program that does not take them",
         [](Beside& beside) {
             // Bound while held (no other test is given them meanwhile),
             // then let go with the sockets still bound.
             UdpPortLeases holder;
             for (int port : Take(holder, kTaken))
                 beside.held.push_back(BindUdp(beside, port));
         },
         0, nullptr},
    };

    for (Situation const& situation : situations) {
        SCOPED_TRACE(situation.name);
        Beside beside;
        if (situation.before) {
            ASSERT_NO_FATAL_FAILURE(situation.before(beside));
        }
        // The threads and the taker start taking at the same moment.
        std::atomic<bool> go{false};
        std::vector<UdpPortLeases> threadHolders(std::size_t(situation.threads));
        std::vector<std::vector<int>> threadPorts(threadHolders.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < threadHolders.size(); ++i)
            threads.emplace_back([&, i] {
                while (!go.load()) {
                }
                threadPorts[i] = Take(threadHolders[i], kTaken);
            });
        go = true;
        UdpPortLeases taker;
        std::vector<int> const taken = Take(taker, kTaken);
        for (std::thread& thread : threads)
            thread.join();
        if (situation.after)
            situation.after(beside);
        std::vector<int> besidePorts = beside.held;
        for (std::vector<int> const& ports : threadPorts)
            besidePorts.insert(besidePorts.end(), ports.begin(), ports.end());
        EXPECT_GE(besidePorts.size(), std::size_t(kTaken)) << "less was held beside than the case sets up";
        EXPECT_EQ(std::count(besidePorts.begin(), besidePorts.end(), 0), 0) << "a port beside was not taken";

        std::vector<int> inKernelRange;
        std::vector<int> boundElsewhere;
        for (int port : taken) {
            if (port >= range.first && port <= range.second)
                inKernelRange.push_back(port);
            if (port != 0 && !UdpPortLease::IsBindable(port))
                boundElsewhere.push_back(port);
        }
        EXPECT_EQ(std::count(taken.begin(), taken.end(), 0), 0) << "a port could not be taken";
        EXPECT_TRUE(inKernelRange.empty()) << inKernelRange.size() << " ports lie in the kernel's range, the first "
                                           << (inKernelRange.empty() ? 0 : inKernelRange.front());
        EXPECT_TRUE(boundElsewhere.empty())
            << boundElsewhere.size() << " ports were bound by something else, the first "
            << (boundElsewhere.empty() ? 0 : boundElsewhere.front());
        std::map<int, int> holders;
        for (int port : taken)
            ++holders[port];
        for (int port : besidePorts)
            ++holders[port];
        std::vector<int> twice;
        for (auto const& [port, count] : holders)
            if (port != 0 && count > 1)
                twice.push_back(port);
        EXPECT_TRUE(twice.empty()) << twice.size() << " ports were given to two holders, the first "
                                   << (twice.empty() ? 0 : twice.front());
    }
}

// A port let go is taken again, by a taker of the same process or of
// another, even while a program the holder started still runs (it does not
// inherit the hold), and so is the port of a holder that was killed.
TEST(UdpPortLease, APortLetGoOrOfAKilledHolderIsTakenAgain)
{
    struct Case {
        char const* name;
        bool killed;
    } const cases[] = {{"let go with a program it started still running", false}, {"held by a killed process", true}};
    // Every other taker (the test programs of other suites running on the
    // machine) takes the lowest free port: the port looked at here is taken
    // from the top of the pool, so that none of them takes it between its
    // holder's end and the taking again.
    std::vector<int> topFirst = UdpPortLease::Pool();
    std::reverse(topFirst.begin(), topFirst.end());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        int port = 0;
        pid_t program = -1;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        if (!c.killed) {
            UdpPortLease held;
            ASSERT_TRUE(held.AcquireFrom(topFirst));
            port = held.Port();
            UdpPortLease other;
            EXPECT_FALSE(other.AcquireFrom({port})) << "taken while held";
            char const* const argv[] = {"sleep", "600", nullptr};
            ASSERT_EQ(posix_spawnp(&program, "sleep", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
        } else {
            program = fork();
            ASSERT_GE(program, 0);
            if (program == 0) {
                UdpPortLease held;
                int const taken = held.AcquireFrom(topFirst) ? held.Port() : 0;
                ssize_t const written = write(ready[1], &taken, sizeof(taken));
                (void)written;
                pause();
                _exit(0);
            }
            ASSERT_EQ(read(ready[0], &port, sizeof(port)), ssize_t(sizeof(port)));
            ASSERT_GT(port, 0);
            UdpPortLease other;
            EXPECT_FALSE(other.AcquireFrom({port})) << "taken while the other process holds it";
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
            program = -1;
        }
        close(ready[0]);
        close(ready[1]);

        UdpPortLease again;
        EXPECT_TRUE(again.AcquireFrom({port})) << "still held";
        EXPECT_EQ(again.Port(), port);
        if (program > 0) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
    }
}
