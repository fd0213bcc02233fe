// orvel_jack_ports_wait: waits, in a process of its own, until ports are on
// a JACK server and links between them are made.
//
//   orvel_jack_ports_wait [--server NAME] SECONDS CONDITION...
//
// A condition is a port's full name (the port is on the server) or
// "PORT=PART" (the port is linked to a port whose full name holds PART).
// The server is the one named, else JACK_DEFAULT_SERVER's. One client is
// opened once the server answers, and the conditions are read from the
// graph the server keeps in shared memory every 50 ms until all
// hold or the time is out: 0 seconds reads them once. Exits 0 when they
// held, 1 when the time ran out, 2 when it was called wrongly.
//
// A test that polled the listing program instead started a shell and a
// client at every look, each a process start and two rebuilds of the
// server's graph. A test process whose own code under test holds a client
// of the library cannot look for itself: the clients of one process share
// the library's state, and a probe's would change what the tests check.

#include "tests/support/jackports/JackPortProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Condition {
    std::string port;
    // Empty: the port is there; otherwise the link asked for.
    std::string linkedTo;
};

bool Holds(JackPortProbe& probe, Condition const& condition)
{
    return condition.linkedTo.empty() ? probe.HasPort(condition.port)
                                      : probe.IsConnectedTo(condition.port, condition.linkedTo);
}

}  // namespace

int main(int argc, char** argv)
{
    int next = 1;
    std::string server;
    if (next + 1 < argc && std::string(argv[next]) == "--server") {
        server = argv[next + 1];
        next += 2;
    }
    if (next + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--server NAME] SECONDS CONDITION...\n", argv[0]);
        return 2;
    }
    double const seconds = std::atof(argv[next++]);
    std::vector<Condition> conditions;
    for (; next < argc; ++next) {
        std::string const text = argv[next];
        std::size_t const equal = text.find('=');
        conditions.push_back(equal == std::string::npos ? Condition{text, {}}
                                                        : Condition{text.substr(0, equal), text.substr(equal + 1)});
    }

    JackPortProbe probe(server);
    auto const deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
    bool held = false;
    for (;;) {
        held = true;
        for (Condition const& condition : conditions)
            held = held && Holds(probe, condition);
        if (held || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // This process ends right after: its client leaves the live server as
    // any program's does.
    probe.Close();
    return held ? 0 : 1;
}
