#pragma once

// JackCycleCounter: another program on the test's JACK server, as a rig
// has them beside the player: a client of the test's own process that plays
// silence into the server's first playback port and counts the cycles it
// is run in, and those in which its input, connected to another program's
// output, hears sound. A synchronous server whose graph waits on a client
// that died inside it runs it once per client time-out at most, or not at
// all.
//
// The client library cancels a client's threads wherever they stand when
// it is closed: the client is closed only once its server has ended (the
// test stops the server first; a fixture's servers stop in its TearDown,
// before its members go).

#include <dlfcn.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <type_traits>

class JackCycleCounter
{
public:
    JackCycleCounter() = default;
    ~JackCycleCounter() { Close(); }

    JackCycleCounter(JackCycleCounter const&) = delete;
    JackCycleCounter& operator=(JackCycleCounter const&) = delete;

    // Opens the client "cycle-counter" on the default server (the test's,
    // JACK_DEFAULT_SERVER), activates it and connects its output; false,
    // with the reason, when it could not.
    bool Open(std::string* reason)
    {
        if (!Load()) {
            *reason = "the JACK library could not be loaded";
            return false;
        }
        jack_status_t status = {};
        mClient = mOpen("cycle-counter", JackNoStartServer, &status);
        if (mClient == nullptr) {
            *reason = "the counting client could not open (status " + std::to_string(status) + ")";
            return false;
        }
        mSetProcess(mClient, &JackCycleCounter::Process, this);
        mPort = mRegister(mClient, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        mInput = mRegister(mClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (mPort == nullptr || mInput == nullptr || mActivate(mClient) != 0 ||
            mConnect(mClient, "cycle-counter:out", "system:playback_1") != 0) {
            *reason = "the counting client could not play on the server";
            return false;
        }
        return true;
    }

    // Connects that output port ("client:port") to the counter's input.
    bool ListenTo(std::string const& port)
    {
        return mClient != nullptr && mConnect(mClient, port.c_str(), "cycle-counter:in") == 0;
    }

    long long Cycles() const { return mCycles.load(); }
    // The cycles in which the input heard a sample other than 0.
    long long SoundingCycles() const { return mSounding.load(); }

    // Whether `more` cycles after those counted now run within the limit.
    bool WaitForMoreCycles(long long more, std::chrono::milliseconds limit) const
    {
        long long const target = Cycles() + more;
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (Cycles() < target) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Closes the client: only once its server has ended.
    void Close()
    {
        if (mClient != nullptr)
            mClose(mClient);
        mClient = nullptr;
        mPort = nullptr;
        mInput = nullptr;
    }

private:
    bool Load()
    {
        void* library = dlopen("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            return false;
        bool found = true;
        auto const find = [library, &found](auto& function, char const* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            found = found && function != nullptr;
        };
        find(mOpen, "jack_client_open");
        find(mClose, "jack_client_close");
        find(mSetProcess, "jack_set_process_callback");
        find(mRegister, "jack_port_register");
        find(mBuffer, "jack_port_get_buffer");
        find(mActivate, "jack_activate");
        find(mConnect, "jack_connect");
        return found;
    }

    static int Process(jack_nframes_t frames, void* counter)
    {
        auto* const self = static_cast<JackCycleCounter*>(counter);
        if (auto* const buffer = static_cast<float*>(self->mBuffer(self->mPort, frames))) {
            for (jack_nframes_t i = 0; i < frames; ++i)
                buffer[i] = 0.0f;
        }
        if (auto const* const heard = static_cast<float const*>(self->mBuffer(self->mInput, frames))) {
            for (jack_nframes_t i = 0; i < frames; ++i) {
                if (heard[i] != 0.0f) {
                    self->mSounding.fetch_add(1);
                    break;
                }
            }
        }
        self->mCycles.fetch_add(1);
        return 0;
    }

    jack_client_t* (*mOpen)(char const*, jack_options_t, jack_status_t*, ...) = nullptr;
    int (*mClose)(jack_client_t*) = nullptr;
    int (*mSetProcess)(jack_client_t*, JackProcessCallback, void*) = nullptr;
    jack_port_t* (*mRegister)(jack_client_t*, char const*, char const*, unsigned long, unsigned long) = nullptr;
    void* (*mBuffer)(jack_port_t*, jack_nframes_t) = nullptr;
    int (*mActivate)(jack_client_t*) = nullptr;
    int (*mConnect)(jack_client_t*, char const*, char const*) = nullptr;
    jack_client_t* mClient = nullptr;
    // The ports, registered before the activation starts the process thread.
    jack_port_t* mPort = nullptr;
    jack_port_t* mInput = nullptr;
    std::atomic<long long> mCycles{0};
    std::atomic<long long> mSounding{0};
};
