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

#include <dlfcn.h>
#include <jack/jack.h>

#include <atomic>
#include <string>
#include <type_traits>
#include <utility>

class JackPortProbe
{
public:
    // The server of that name; empty for the default one (JACK_DEFAULT_SERVER,
    // the test's).
    explicit JackPortProbe(std::string server = std::string()) : mServer(std::move(server)) {}
    ~JackPortProbe() { Close(); }

    JackPortProbe(JackPortProbe const&) = delete;
    JackPortProbe& operator=(JackPortProbe const&) = delete;

    // Whether the library is there to be asked.
    bool CanLoad() { return Load(); }

    // Whether a port of that full name is on the server; false while the
    // server does not answer.
    bool HasPort(std::string const& port)
    {
        return Client() != nullptr && mPortByName(mClient, port.c_str()) != nullptr;
    }

    // Whether the port is connected to a port whose full name holds `part`.
    bool IsConnectedTo(std::string const& port, std::string const& part)
    {
        if (Client() == nullptr)
            return false;
        jack_port_t const* const found = mPortByName(mClient, port.c_str());
        if (found == nullptr)
            return false;
        char const** const names = mAllConnections(mClient, found);
        bool connected = false;
        for (char const** name = names; name != nullptr && *name != nullptr && !connected; ++name)
            connected = std::string(*name).find(part) != std::string::npos;
        if (names != nullptr)
            mFree(names);
        return connected;
    }

    void Close()
    {
        if (mClient != nullptr)
            mClose(mClient);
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
        if (mClient != nullptr || !Load())
            return mClient;
        jack_status_t status = {};
        int const options = JackNoStartServer | (mServer.empty() ? 0 : JackServerName);
        mClient = mOpen("orvel-port-probe", static_cast<jack_options_t>(options), &status, mServer.c_str());
        if (mClient != nullptr)
            mOnShutdown(mClient, &JackPortProbe::Ended, this);
        return mClient;
    }

    static void Quiet(char const*) {}
    static void Ended(void* probe) { static_cast<JackPortProbe*>(probe)->mEnded.store(true); }

    bool Load()
    {
        if (mOpen != nullptr)
            return true;
        void* library = dlopen("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            return false;
        bool found = true;
        auto const find = [library, &found](auto& function, char const* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            found = found && function != nullptr;
        };
        find(mClose, "jack_client_close");
        find(mOnShutdown, "jack_on_shutdown");
        find(mPortByName, "jack_port_by_name");
        find(mAllConnections, "jack_port_get_all_connections");
        find(mFree, "jack_free");
        using Message = void (*)(char const*);
        for (char const* setter : {"jack_set_error_function", "jack_set_info_function"}) {
            if (auto const set = reinterpret_cast<void (*)(Message)>(dlsym(library, setter)))
                set(&JackPortProbe::Quiet);
        }
        // Last: Load is done once this one is set.
        find(mOpen, "jack_client_open");
        if (!found)
            mOpen = nullptr;
        return found;
    }

    std::string mServer;
    jack_client_t* (*mOpen)(char const*, jack_options_t, jack_status_t*, ...) = nullptr;
    int (*mClose)(jack_client_t*) = nullptr;
    void (*mOnShutdown)(jack_client_t*, JackShutdownCallback, void*) = nullptr;
    jack_port_t* (*mPortByName)(jack_client_t*, char const*) = nullptr;
    char const** (*mAllConnections)(jack_client_t const*, jack_port_t const*) = nullptr;
    void (*mFree)(void*) = nullptr;
    jack_client_t* mClient = nullptr;
    std::atomic<bool> mEnded{false};
};
