#include "app/devices/CJackConnection.h"

#include "app/devices/CJackLibraryQuiet.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

CJackConnection& CJackConnection::sShared = *new CJackConnection();

namespace {

constexpr char const* kJackClientName = "Orvel-Player";

}  // namespace

// The library's functions, looked up once in the library the toolkit loads
// too (by the same names, so the handle is shared).
struct CJackConnection::Library {
    jack_client_t* (*clientOpen)(char const*, jack_options_t, jack_status_t*, ...) = nullptr;
    int (*clientClose)(jack_client_t*) = nullptr;
    int (*activate)(jack_client_t*) = nullptr;
    int (*setProcessCallback)(jack_client_t*, JackProcessCallback, void*) = nullptr;
    int (*setXRunCallback)(jack_client_t*, JackXRunCallback, void*) = nullptr;
    void (*onInfoShutdown)(jack_client_t*, JackInfoShutdownCallback, void*) = nullptr;
    char const** (*getPorts)(jack_client_t*, char const*, char const*, unsigned long) = nullptr;
    void (*free)(void*) = nullptr;
    jack_nframes_t (*getSampleRate)(jack_client_t*) = nullptr;
    jack_nframes_t (*getBufferSize)(jack_client_t*) = nullptr;
    char* (*getClientName)(jack_client_t*) = nullptr;
    jack_port_t* (*portRegister)(jack_client_t*, char const*, char const*, unsigned long, unsigned long) = nullptr;
    void* (*portGetBuffer)(jack_port_t*, jack_nframes_t) = nullptr;
    char const* (*portName)(jack_port_t const*) = nullptr;
    int (*portConnectedTo)(jack_port_t const*, char const*) = nullptr;
    int (*connect)(jack_client_t*, char const*, char const*) = nullptr;

    bool Load()
    {
        void* library = dlopen("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            library = dlopen("libjack.so", RTLD_LAZY);
        if (library == nullptr)
            return false;
        bool found = true;
        auto const find = [library, &found](auto& function, char const* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            found = found && function != nullptr;
        };
        find(clientOpen, "jack_client_open");
        find(clientClose, "jack_client_close");
        find(activate, "jack_activate");
        find(setProcessCallback, "jack_set_process_callback");
        find(setXRunCallback, "jack_set_xrun_callback");
        find(onInfoShutdown, "jack_on_info_shutdown");
        find(getPorts, "jack_get_ports");
        find(free, "jack_free");
        find(getSampleRate, "jack_get_sample_rate");
        find(getBufferSize, "jack_get_buffer_size");
        find(getClientName, "jack_get_client_name");
        find(portRegister, "jack_port_register");
        find(portGetBuffer, "jack_port_get_buffer");
        find(portName, "jack_port_name");
        find(portConnectedTo, "jack_port_connected_to");
        find(connect, "jack_connect");
        return found;
    }
};

// One open of a client, on a thread of its own that nobody waits for at
// the end: the result is handed over under the lock.
struct CJackConnection::OpenAttempt {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    jack_client_t* client = nullptr;
};

CJackConnection::CJackConnection() = default;

CJackConnection::Library const* CJackConnection::Functions() const
{
    // Looked up on first use (message thread), before any client exists.
    static Library const* const library = [] {
        CJackLibraryKeepQuiet();
        auto* functions = new Library();
        if (functions->Load())
            return static_cast<Library const*>(functions);
        delete functions;
        return static_cast<Library const*>(nullptr);
    }();
    return library;
}

bool CJackConnection::Refresh(std::chrono::milliseconds wait)
{
    if (Functions() == nullptr)
        return false;
    TakeFinishedOpen();
    if (mClient != nullptr && mEnded.load())
        CloseEndedClient();
    if (mClient == nullptr && mAttempt == nullptr) {
        StartOpen();
        // Only an open started here is waited for: one already under way
        // belongs to a server that did not answer before.
        std::shared_ptr<OpenAttempt> const attempt = mAttempt;
        std::unique_lock<std::mutex> lock(attempt->mutex);
        attempt->done.wait_for(lock, wait, [&attempt] { return attempt->finished; });
        lock.unlock();
        TakeFinishedOpen();
    }
    return IsConnected();
}

bool CJackConnection::IsConnected() const { return mClient != nullptr && !mEnded.load(); }

bool CJackConnection::IsWaitingForServer() const
{
    if (mAttempt == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(mAttempt->mutex);
    return !mAttempt->finished;
}

void CJackConnection::StartOpen()
{
    Library const* const library = Functions();
    auto attempt = std::make_shared<OpenAttempt>();
    mAttempt = attempt;
    mEnded.store(false);
    // Left to finish: a server that never answers keeps this thread, not the
    // program, waiting; no one stops it.
    std::thread([attempt, library, this] {
        jack_status_t status = {};
        jack_client_t* const client = library->clientOpen(kJackClientName, JackNoStartServer, &status);
        if (client != nullptr) {
            library->setProcessCallback(client, &CJackConnection::ProcessCallback, this);
            library->setXRunCallback(client, &CJackConnection::XRunCallback, this);
            library->onInfoShutdown(client, &CJackConnection::ShutdownCallback, this);
            library->activate(client);
        }
        {
            std::lock_guard<std::mutex> lock(attempt->mutex);
            attempt->client = client;
            attempt->finished = true;
        }
        attempt->done.notify_all();
    }).detach();
}

void CJackConnection::TakeFinishedOpen()
{
    // Held here until after its lock is let go: the open's thread may have
    // dropped its share already.
    std::shared_ptr<OpenAttempt> const attempt = mAttempt;
    if (attempt == nullptr)
        return;
    std::lock_guard<std::mutex> lock(attempt->mutex);
    if (!attempt->finished)
        return;
    mClient = attempt->client;
    attempt->client = nullptr;
    mAttempt.reset();
}

void CJackConnection::CloseEndedClient()
{
    // The server ended: the library's threads of this client have stopped
    // or wait for a server that is gone, so closing it cancels none at work.
    Attach(nullptr);
    mOutputPortCount.store(0, std::memory_order_release);
    for (std::atomic<jack_port_t*>& port : mOutputPorts)
        port.store(nullptr, std::memory_order_relaxed);
    Functions()->clientClose(mClient);
    mClient = nullptr;
    mEnded.store(false);
}

juce::String CJackConnection::GetClientName() const
{
    if (!IsConnected())
        return {};
    char const* const name = Functions()->getClientName(mClient);
    return name != nullptr ? juce::String::fromUTF8(name) : juce::String();
}

juce::StringArray CJackConnection::GetPortNames(unsigned long flags) const
{
    juce::StringArray names;
    if (!IsConnected())
        return names;
    Library const* const library = Functions();
    char const** const ports = library->getPorts(mClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (ports == nullptr)
        return names;
    for (char const** port = ports; *port != nullptr; ++port)
        names.add(juce::String::fromUTF8(*port));
    library->free(static_cast<void*>(ports));
    return names;
}

double CJackConnection::GetSampleRate() const
{
    return IsConnected() ? static_cast<double>(Functions()->getSampleRate(mClient)) : 0.0;
}

int CJackConnection::GetBufferSize() const
{
    return IsConnected() ? static_cast<int>(Functions()->getBufferSize(mClient)) : 0;
}

bool CJackConnection::EnsureOutputPorts(int count)
{
    if (!IsConnected())
        return false;
    count = std::min(count, kMaxOutputPorts);
    for (int index = GetOutputPortCount(); index < count; ++index) {
        juce::String const name = "out_" + juce::String(index + 1);
        jack_port_t* const port =
            Functions()->portRegister(mClient, name.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (port == nullptr)
            return false;
        mOutputPorts[index].store(port, std::memory_order_relaxed);
        mOutputPortCount.store(index + 1, std::memory_order_release);
    }
    return true;
}

void CJackConnection::RouteOutput(int index, juce::String const& destination)
{
    if (!IsConnected() || index < 0 || index >= GetOutputPortCount() || destination.isEmpty())
        return;
    Library const* const library = Functions();
    jack_port_t* const port = mOutputPorts[index].load(std::memory_order_relaxed);
    // Other connections (a recorder listening) are left as they are.
    if (library->portConnectedTo(port, destination.toRawUTF8()) == 0)
        library->connect(mClient, library->portName(port), destination.toRawUTF8());
}

float* CJackConnection::GetOutputBuffer(int index, jack_nframes_t frames) const
{
    jack_port_t* const port = mOutputPorts[index].load(std::memory_order_relaxed);
    return port != nullptr ? static_cast<float*>(Functions()->portGetBuffer(port, frames)) : nullptr;
}

void CJackConnection::Attach(Renderer* renderer)
{
    // The process thread raises its flag before it reads the renderer, this
    // stores the renderer before it reads the flag: once the flag reads
    // down, no block uses the previous renderer.
    mRenderer.store(renderer);
    while (mRendering.load())
        std::this_thread::yield();
}

void CJackConnection::Render(jack_nframes_t frames)
{
    mRendering.store(true);
    if (Renderer* const renderer = mRenderer.load()) {
        renderer->RenderJackBlock(frames);
    } else {
        int const count = GetOutputPortCount();
        for (int index = 0; index < count; ++index) {
            if (float* const buffer = GetOutputBuffer(index, frames))
                std::memset(buffer, 0, sizeof(float) * frames);
        }
    }
    mRendering.store(false);
}

int CJackConnection::ProcessCallback(jack_nframes_t frames, void* connection)
{
    static_cast<CJackConnection*>(connection)->Render(frames);
    return 0;
}

int CJackConnection::XRunCallback(void* connection)
{
    static_cast<CJackConnection*>(connection)->mXRuns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void CJackConnection::ShutdownCallback(jack_status_t, char const*, void* connection)
{
    static_cast<CJackConnection*>(connection)->mEnded.store(true);
}
