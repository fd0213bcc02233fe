#pragma once

// CJackConnection: the program's one client of the JACK sound server, kept
// for as long as its server runs.
//
// The client library ends its own threads by cancelling them wherever they
// stand (asynchronously) when a client is closed: a client closed while its
// threads are still starting, or while they handle a notice of the server,
// can take a lock of the C library (the loader's, the allocator's, the
// locale's) with it, and the next thread any part of the program starts then
// waits for ever. So the program never opens a client only to look at the
// server and close it again: this one client lists the server's ports and
// plays, and a client is closed only once its server has ended (its threads
// have stopped by then). At the program's end it is not closed either, but
// it leaves the server's graph (Deactivate): a client that dies while active
// holds a synchronous server's every cycle up on its time-out until the
// server throws it out, a minute or more, and every other program playing
// on that server falls silent meanwhile. The deactivation only takes the
// client out of the graph and then cancels its process thread ("JACK
// process"), which by then waits for a cycle the server no longer gives
// and in any case renders without locks or allocation: it holds none of
// the C library's. The library's other threads run on until the process
// ends.
//
// The client goes through three states: none, opened (its callbacks set,
// not yet taking part in the server's cycles) and active. Refresh moves it
// on from where it stands: it opens a client when there is none, and
// activates an opened one; an activation that the server refused, or did
// not answer in time, is asked for again at the next refresh, on the same
// client (a client is never closed while its server runs). Only an active
// client plays: the devices and the ports count it as connected.
//
// An open is tried only when a server may be listening (CJackServerSocket):
// the library's failed open can leave a thread of its own to start on freed
// memory, and without a server every refresh would risk that. An open not
// tried ends as a failed one (no client, kNoServer), and the next refresh
// looks again: a server started later is found as before.
//
// A server that does not answer (stopped, or stuck) never holds the program
// up: every request to it (the open, the activation, listing the ports,
// registering and connecting them, the close) runs on the connection's
// request thread (CJackRequestThread) and is waited for a bounded time (the
// deactivation at the program's end too, and the request before it). A
// request that did not end in time runs on and keeps what it does when it
// ends (the opened client, its activation, the registered ports, the
// connection made); until it has ended, later requests are refused at
// once, and the caller is told that the server did not answer: it asks
// again later (the output check does, every two seconds), and so the
// server is asked again while it runs, until it answers. Reading the server's rate, block size and the client's name
// asks the server nothing (the library keeps them in shared memory).
//
// Threads: Refresh, the port and device calls run on the message thread;
// the requests on the request thread; the blocks on the library's process
// thread, which renders through the attached renderer without lock or
// allocation.

#include <juce_core/juce_core.h>

#include "app/devices/CJackRequestThread.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <vector>

class CJackConnection
{
public:
    // What renders the blocks while attached: called on the process thread.
    class Renderer
    {
    public:
        virtual ~Renderer() = default;
        virtual void RenderJackBlock(jack_nframes_t frames) = 0;
    };

    static constexpr int kMaxOutputPorts = 64;
    // The name of the library's process thread, which renders the blocks.
    static constexpr char kProcessThreadName[] = "JACK process";
    // How long a request other than the open is waited for: a request the
    // server has not answered by then is let run on.
    static constexpr std::chrono::milliseconds kRequestWait{500};
    // How long the program's end waits for the client to leave the
    // server's graph (and for a request still running before that).
    static constexpr std::chrono::milliseconds kDeactivateWait{2000};

    // Made once, never destroyed: the library's threads may still call it
    // while the process ends.
    static CJackConnection& sShared;

    // Why there is no active client.
    enum class Problem {
        kNone,          // an active client of a running server is there
        kNoServer,      // no server to open a client on (or no library)
        kNotAnswered,   // a request to the server runs past its wait
        kNotActivated,  // the server refused to activate the opened client
    };

    // Brings the client up to date: a client whose server ended is closed;
    // without a client, an open is asked for; an opened client that is not
    // active yet is activated (unless a request is still unanswered). The
    // close and the open are waited for up to `wait` in all; the
    // activation that follows an open for what is left of it (kRequestWait
    // at least), any other for kRequestWait. True when an active client of
    // a running server is there afterwards.
    bool Refresh(std::chrono::milliseconds wait);
    // Whether an active client of a running server is there.
    bool IsConnected() const;
    // Whether a request to the server (the open or a later one) was not
    // answered in time and still runs.
    bool IsWaitingForServer() const;
    Problem GetProblem() const;

    // The client's name on the server ("Orvel-Player", unless taken).
    juce::String GetClientName() const;
    // The full names ("client:port") of the server's audio ports with those
    // flags (JackPortIsInput: ports that play what is sent to them). When
    // the server does not answer in time, the names it last gave for those
    // flags: a stopped server changes nothing, and the devices and their
    // channels stay as they were rather than vanish. Empty when not
    // connected.
    juce::StringArray GetPortNames(unsigned long flags);
    double GetSampleRate() const;
    int GetBufferSize() const;
    int GetXRunCount() const { return mXRuns.load(std::memory_order_relaxed); }

    // Registers the outputs out_1..out_count that do not exist yet (at most
    // kMaxOutputPorts); false when the client could not or the server did
    // not answer (IsWaitingForServer tells which).
    bool EnsureOutputPorts(int count);
    int GetOutputPortCount() const { return mOutputPortCount.load(std::memory_order_acquire); }
    // Connects output `index` to that port of the server, leaving its other
    // connections; `destination` empty: nothing. False when the server did
    // not answer.
    bool RouteOutput(int index, juce::String const& destination);
    // The process thread's buffer of output `index`.
    float* GetOutputBuffer(int index, jack_nframes_t frames) const;

    // At the program's end: lets go of the renderer, then takes the client
    // out of the server's graph, without closing it. A request still
    // running is waited for first; both share the wait, and a server that
    // has not answered by then is let be (the deactivation runs on if it
    // was asked). True when no client is left in a running server's graph.
    // A later Refresh activates the client again.
    bool Deactivate(std::chrono::milliseconds wait);

    // The renderer of the blocks; null: silence. Attaching null or another
    // renderer returns once the process thread has left the previous one.
    void Attach(Renderer* renderer);
    Renderer* GetRenderer() const { return mRenderer.load(); }

private:
    struct Library;

    CJackConnection();
    ~CJackConnection() = delete;

    Library const* Functions() const;
    void Open(std::chrono::milliseconds wait);
    void TakeOpenedClient();
    void Activate(std::chrono::milliseconds wait);
    void TakeActivation();
    void TakeDeactivation();
    void CloseEndedClient(std::chrono::milliseconds wait);
    void Render(jack_nframes_t frames);

    static void ProcessThreadStarts(void* connection);
    static int ProcessCallback(jack_nframes_t frames, void* connection);
    static int XRunCallback(void* connection);
    static void ShutdownCallback(jack_status_t code, char const* reason, void* connection);

    CJackRequestThread mRequests;
    jack_client_t* mClient = nullptr;  // message thread
    // Whether mClient is active, and whether its last activation failed
    // (message thread).
    bool mActive = false;
    bool mActivationFailed = false;
    // The client an open request made, until the message thread takes it.
    std::atomic<jack_client_t*> mOpened{nullptr};
    // What the last activation request ended with, until the message thread
    // takes it: one of the kActivation values of the source.
    std::atomic<int> mActivation{0};
    // Whether a deactivation request ended, until the message thread takes
    // it.
    std::atomic<bool> mDeactivated{false};
    // While a file lies there, activations are answered as refused without
    // asking the server (a test's setting; null otherwise).
    char const* const mRefuseActivationFile;
    // The ports the client last listed, with their flags (message thread;
    // not a StringArray: the connection is never destroyed, and the
    // toolkit would count that as a leak at the end).
    std::vector<juce::String> mListed;
    unsigned long mListedFlags = 0;
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mRendering{false};
    std::atomic<Renderer*> mRenderer{nullptr};
    std::atomic<int> mXRuns{0};
    std::atomic<int> mOutputPortCount{0};
    std::atomic<jack_port_t*> mOutputPorts[kMaxOutputPorts] = {};
};
