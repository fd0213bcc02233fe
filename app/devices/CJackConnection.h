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
// have stopped by then). At the program's end it is left to the process's
// end, quiet (no device renders through it).
//
// A server that does not answer (stopped, or stuck) never holds the program
// up: the client is opened on a thread of its own, which is left to finish,
// and waited for a bounded time; the program goes on without the client and
// takes it when the open ends.
//
// Threads: Refresh, the port and device calls run on the message thread;
// the blocks on the library's process thread, which renders through the
// attached renderer without lock or allocation.

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <memory>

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

    // Made once, never destroyed: the library's threads may still call it
    // while the process ends.
    static CJackConnection& sShared;

    // Brings the client up to date: a client whose server ended is closed;
    // without a client, an open is started on a thread of its own (unless
    // one is under way) and waited for up to `wait`. True when a client of a
    // running server is there afterwards.
    bool Refresh(std::chrono::milliseconds wait);
    // Whether a client of a running server is there.
    bool IsConnected() const;
    // Whether an open was started and the server has not answered yet.
    bool IsWaitingForServer() const;

    // The client's name on the server ("Orvel-Player", unless taken).
    juce::String GetClientName() const;
    // The full names ("client:port") of the server's audio ports with those
    // flags (JackPortIsInput: ports that play what is sent to them).
    juce::StringArray GetPortNames(unsigned long flags) const;
    double GetSampleRate() const;
    int GetBufferSize() const;
    int GetXRunCount() const { return mXRuns.load(std::memory_order_relaxed); }

    // Registers the outputs out_1..out_count that do not exist yet (at most
    // kMaxOutputPorts); false when the client could not.
    bool EnsureOutputPorts(int count);
    int GetOutputPortCount() const { return mOutputPortCount.load(std::memory_order_acquire); }
    // Sends output `index` to that port of the server alone; `destination`
    // empty: to nothing.
    void RouteOutput(int index, juce::String const& destination);
    // The process thread's buffer of output `index`.
    float* GetOutputBuffer(int index, jack_nframes_t frames) const;

    // The renderer of the blocks; null: silence. Attaching null or another
    // renderer returns once the process thread has left the previous one.
    void Attach(Renderer* renderer);
    Renderer* GetRenderer() const { return mRenderer.load(); }

private:
    struct Library;
    struct OpenAttempt;

    CJackConnection();
    ~CJackConnection() = delete;

    Library const* Functions() const;
    void StartOpen();
    void TakeFinishedOpen();
    void CloseEndedClient();
    void Render(jack_nframes_t frames);

    static int ProcessCallback(jack_nframes_t frames, void* connection);
    static int XRunCallback(void* connection);
    static void ShutdownCallback(jack_status_t code, char const* reason, void* connection);

    jack_client_t* mClient = nullptr;  // message thread
    std::shared_ptr<OpenAttempt> mAttempt;
    std::atomic<bool> mEnded{false};
    std::atomic<bool> mRendering{false};
    std::atomic<Renderer*> mRenderer{nullptr};
    std::atomic<int> mXRuns{0};
    std::atomic<int> mOutputPortCount{0};
    std::atomic<jack_port_t*> mOutputPorts[kMaxOutputPorts] = {};
};
