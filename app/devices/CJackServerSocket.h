#pragma once

// CJackServerSocket: whether a JACK server may be there to open a client on,
// told without the client library, from the socket a server listens on.
//
// The library (jack2) sets up its process-wide state at every open, a
// thread among it, and tears it down again when the open fails. It waits
// about a second for that thread to start and, past that, frees the thread's
// object while the thread is still to run: on a loaded machine the thread
// then starts on freed memory and the program crashes. Without a server the
// output check opens every two seconds, each time with that risk, so no
// open is tried when no server can answer it.
//
// A server listens on /dev/shm/jack_<name>_<uid>_0 (jack_<name>_0 when
// JACK_PROMISCUOUS_SERVER is set, whatever its value), <name> being
// JACK_DEFAULT_SERVER or "default", <uid> the user's; this is where the
// library connects first at every open. Only a socket that is not there or
// that nobody listens on rules a server out: any other answer, a path too
// long for a socket's address, or a server that accepts and then says
// nothing, leaves the open to be tried as before. The connection is made
// without waiting and closed at once.
//
// Threads: any; it keeps no state.

#include <string>
#include <vector>

class CJackServerSocket
{
public:
    // The socket paths the library may connect to: one for the real user
    // id, and one more for the effective one when it differs.
    static std::vector<std::string> Paths();
    // False only when no server listens on any of Paths().
    static bool MayListen();
};
