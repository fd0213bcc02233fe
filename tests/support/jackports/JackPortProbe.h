#pragma once

// JackPortProbe: the ports of a JACK server and their links, read by a
// client of this process. The client is opened once the server answers and
// kept while the server runs: it never activates, so it takes no part in
// the server's cycles, and a look at the ports reads the graph the server
// keeps in shared memory without asking the server anything. The library's
// messages (a server that does not answer yet) are not printed.
//
// Clients of one process share the library's state: the probe runs in a
// process of its own (orvel_jack_ports_wait), never beside the code under
// test's client.

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <utility>

class JackPortProbe
{
public:
    // The server of that name; empty for the default one (JACK_DEFAULT_SERVER,
    // the test's).
    explicit JackPortProbe(std::string server = std::string()) : mServer(std::move(server))
    {
        jack_set_error_function(&JackPortProbe::Quiet);
        jack_set_info_function(&JackPortProbe::Quiet);
    }
    ~JackPortProbe() { Close(); }

    JackPortProbe(JackPortProbe const&) = delete;
    JackPortProbe& operator=(JackPortProbe const&) = delete;

    // Whether a port of that full name is on the server; false while the
    // server does not answer.
    bool HasPort(std::string const& port)
    {
        return Client() != nullptr && jack_port_by_name(mClient, port.c_str()) != nullptr;
    }

    // Whether the port is linked to a port whose full name holds `part`.
    bool IsConnectedTo(std::string const& port, std::string const& part)
    {
        if (Client() == nullptr)
            return false;
        jack_port_t const* const found = jack_port_by_name(mClient, port.c_str());
        if (found == nullptr)
            return false;
        char const** const names = jack_port_get_all_connections(mClient, found);
        bool connected = false;
        for (char const** name = names; name != nullptr && *name != nullptr && !connected; ++name)
            connected = std::string(*name).find(part) != std::string::npos;
        if (names != nullptr)
            jack_free(names);
        return connected;
    }

    void Close()
    {
        if (mClient != nullptr)
            jack_client_close(mClient);
        mClient = nullptr;
        mEnded.store(false);
    }

private:
    // The client, opened when there is none or the server it had ended;
    // null while the server does not answer.
    jack_client_t* Client()
    {
        if (mClient != nullptr && mEnded.load())
            Close();
        if (mClient != nullptr)
            return mClient;
        jack_status_t status = {};
        int const options = JackNoStartServer | (mServer.empty() ? 0 : JackServerName);
        mClient = jack_client_open("orvel-port-probe", static_cast<jack_options_t>(options), &status, mServer.c_str());
        if (mClient != nullptr)
            jack_on_shutdown(mClient, &JackPortProbe::Ended, this);
        return mClient;
    }

    static void Quiet(char const*) {}
    static void Ended(void* probe) { static_cast<JackPortProbe*>(probe)->mEnded.store(true); }

    std::string mServer;
    jack_client_t* mClient = nullptr;
    std::atomic<bool> mEnded{false};
};
