#include "app/devices/CJackConnection.h"

#include "app/devices/CJackLibraryQuiet.h"
#include "app/devices/CJackServerSocket.h"
#include "foundation/system/AKLog.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

CJackConnection& CJackConnection::sShared = *new CJackConnection();

namespace {

constexpr char const* kJackClientName = "Orvel-Player";

// What an activation request ended with (mActivation).
constexpr int kActivationNone = 0;
constexpr int kActivationDone = 1;
constexpr int kActivationRefused = 2;

// The end-to-end tests make the server refuse the activation when they
// want: while a file lies where this variable says, every activation is
// answered as refused without asking the server.
constexpr char kRefuseActivationVariable[] = "ORVEL_TEST_JACK_REFUSE_ACTIVATION";

}  // namespace

// The library's functions, looked up once in the library the toolkit loads
// too (by the same names, so the handle is shared).
struct CJackConnection::Library {
    jack_client_t* (*clientOpen)(char const*, jack_options_t, jack_status_t*, ...) = nullptr;
    int (*clientClose)(jack_client_t*) = nullptr;
    int (*activate)(jack_client_t*) = nullptr;
    int (*deactivate)(jack_client_t*) = nullptr;
    int (*setProcessCallback)(jack_client_t*, JackProcessCallback, void*) = nullptr;
    int (*setThreadInit)(jack_client_t*, JackThreadInitCallback, void*) = nullptr;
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
        find(deactivate, "jack_deactivate");
        find(setProcessCallback, "jack_set_process_callback");
        find(setThreadInit, "jack_set_thread_init_callback");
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

CJackConnection::CJackConnection() : mRefuseActivationFile(std::getenv(kRefuseActivationVariable)) {}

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
    // The close of an ended client and the open of the next one share the
    // wait: closing takes the library a moment (it stops the client's
    // threads), and the open comes after it.
    auto const deadline = std::chrono::steady_clock::now() + wait;
    auto const left = [deadline] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    // What requests that ran past their wait brought meanwhile.
    TakeOpenedClient();
    TakeActivation();
    TakeDeactivation();
    if (mClient != nullptr && mEnded.load())
        CloseEndedClient(left());
    bool const opening = mClient == nullptr;
    if (opening)
        Open(left());
    // An activation that failed before is asked again: the server may take
    // it now. Right after the open it has what is left of the wait; alone,
    // the wait of any other request.
    if (mClient != nullptr && !mActive && !mEnded.load())
        Activate(opening ? std::max(left(), kRequestWait) : kRequestWait);
    return IsConnected();
}

bool CJackConnection::IsConnected() const { return mClient != nullptr && mActive && !mEnded.load(); }

bool CJackConnection::IsWaitingForServer() const { return mRequests.IsWaiting(); }

CJackConnection::Problem CJackConnection::GetProblem() const
{
    if (IsConnected())
        return Problem::kNone;
    if (IsWaitingForServer())
        return Problem::kNotAnswered;
    if (mClient != nullptr && !mEnded.load() && mActivationFailed)
        return Problem::kNotActivated;
    return Problem::kNoServer;
}

void CJackConnection::Open(std::chrono::milliseconds wait)
{
    Library const* const library = Functions();
    // Refused while an earlier request (an open among them) runs on: that
    // one belongs to a server that did not answer before.
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [this, library] {
            // No client is there now: an end told from here on is the new
            // client's.
            mEnded.store(false);
            // Without a server the open would fail anyway, and its failure
            // may leave a thread of the library to start on freed memory
            // (CJackServerSocket): it is not tried, and ends as a failed one.
            if (!CJackServerSocket::MayListen()) {
                mOpened.store(nullptr);
                return;
            }
            jack_status_t status = {};
            jack_client_t* const client = library->clientOpen(kJackClientName, JackNoStartServer, &status);
            if (client != nullptr) {
                library->setProcessCallback(client, &CJackConnection::ProcessCallback, this);
                library->setThreadInit(client, &CJackConnection::ProcessThreadStarts, this);
                library->setXRunCallback(client, &CJackConnection::XRunCallback, this);
                library->onInfoShutdown(client, &CJackConnection::ShutdownCallback, this);
            }
            mOpened.store(client);
        },
        wait);
    if (outcome == CJackRequestThread::Outcome::kAnswered)
        TakeOpenedClient();
}

void CJackConnection::TakeOpenedClient()
{
    if (mClient != nullptr)
        return;
    jack_client_t* const client = mOpened.exchange(nullptr);
    if (client == nullptr)
        return;
    mClient = client;
    mActive = false;
    mActivationFailed = false;
    mActivation.store(kActivationNone);
}

void CJackConnection::Activate(std::chrono::milliseconds wait)
{
    Library const* const library = Functions();
    jack_client_t* const client = mClient;
    // Refused while an earlier request runs on: asked again at the next
    // refresh.
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [this, library, client] {
            bool const refused = (mRefuseActivationFile != nullptr && access(mRefuseActivationFile, F_OK) == 0) ||
                                 library->activate(client) != 0;
            mActivation.store(refused ? kActivationRefused : kActivationDone);
        },
        wait);
    if (outcome == CJackRequestThread::Outcome::kAnswered)
        TakeActivation();
}

void CJackConnection::TakeActivation()
{
    int const activation = mActivation.exchange(kActivationNone);
    if (activation == kActivationNone || mClient == nullptr)
        return;
    mActive = activation == kActivationDone;
    // Said once for each run of refusals: the output check asks every two
    // seconds.
    if (!mActive && !mActivationFailed)
        AKLog("# AUDIO: The sound server refused to activate the program's client; it is asked again.\n");
    if (mActive && mActivationFailed)
        AKLog("# AUDIO: The sound server activated the program's client.\n");
    mActivationFailed = !mActive;
}

bool CJackConnection::Deactivate(std::chrono::milliseconds wait)
{
    // No block uses the renderer from here on, whatever the server answers.
    Attach(nullptr);
    // Without a client, and without an open still running, there is nothing
    // to take out (and no library to load for it).
    if (mClient == nullptr && mOpened.load() == nullptr && !mRequests.IsWaiting())
        return true;
    auto const deadline = std::chrono::steady_clock::now() + wait;
    // A request the server answers late (an activation, a port listing of
    // the output check) would have the deactivation refused: it is waited
    // for first, within the same wait.
    mRequests.WaitUntilIdle(wait);
    TakeOpenedClient();
    TakeActivation();
    TakeDeactivation();
    if (mClient == nullptr || mEnded.load())
        return true;
    Library const* const library = Functions();
    jack_client_t* const client = mClient;
    auto const left =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [this, library, client] {
            if (library->deactivate(client) != 0)
                return;
            // The library has cancelled and joined the process thread: one
            // cancelled within a block leaves no block behind it for Attach
            // to wait for.
            mRendering.store(false);
            mDeactivated.store(true);
        },
        left);
    // Not answered in time (or refused behind a request still running, an
    // activation perhaps): the client may be in the graph when the process
    // ends.
    bool const answered = outcome == CJackRequestThread::Outcome::kAnswered;
    if (answered)
        TakeDeactivation();
    if (!answered || mActive) {
        AKLog("# AUDIO: The sound server did not take the program's client out of its graph%s.\n",
              answered ? "" : " in time");
        return false;
    }
    return true;
}

void CJackConnection::TakeDeactivation()
{
    if (mDeactivated.exchange(false) && mClient != nullptr)
        mActive = false;
}

void CJackConnection::CloseEndedClient(std::chrono::milliseconds wait)
{
    // The server ended: the library's threads of this client have stopped
    // or wait for a server that is gone, so closing it cancels none at work.
    // Its ports are forgotten in the close's turn, after any registration
    // still running.
    Attach(nullptr);
    Library const* const library = Functions();
    jack_client_t* const client = mClient;
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [this, library, client] {
            mOutputPortCount.store(0, std::memory_order_release);
            for (std::atomic<jack_port_t*>& port : mOutputPorts)
                port.store(nullptr, std::memory_order_relaxed);
            library->clientClose(client);
        },
        wait);
    // Refused: closed at a later refresh, once the request before it ended.
    if (outcome == CJackRequestThread::Outcome::kRefused)
        return;
    mClient = nullptr;
    mActive = false;
    mActivationFailed = false;
    mActivation.store(kActivationNone);
    mEnded.store(false);
    mListed.clear();
}

juce::String CJackConnection::GetClientName() const
{
    if (!IsConnected())
        return {};
    char const* const name = Functions()->getClientName(mClient);
    return name != nullptr ? juce::String::fromUTF8(name) : juce::String();
}

juce::StringArray CJackConnection::GetPortNames(unsigned long flags)
{
    if (!IsConnected())
        return {};
    Library const* const library = Functions();
    jack_client_t* const client = mClient;
    // Filled on the request thread; read here only once the request ended.
    auto const listed = std::make_shared<std::vector<juce::String>>();
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [library, client, flags, listed] {
            char const** const ports = library->getPorts(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
            if (ports == nullptr)
                return;
            for (char const** port = ports; *port != nullptr; ++port)
                listed->push_back(juce::String::fromUTF8(*port));
            library->free(static_cast<void*>(ports));
        },
        kRequestWait);
    if (outcome == CJackRequestThread::Outcome::kAnswered) {
        mListed.swap(*listed);
        mListedFlags = flags;
    }
    juce::StringArray names;
    if (mListedFlags == flags) {
        for (juce::String const& name : mListed)
            names.add(name);
    }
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
    if (GetOutputPortCount() >= count)
        return true;
    Library const* const library = Functions();
    jack_client_t* const client = mClient;
    // Each port is kept as soon as it is registered, also when the server
    // answers after the wait: the next open finds it there.
    auto const registered = std::make_shared<bool>(false);
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [this, library, client, count, registered] {
            for (int index = GetOutputPortCount(); index < count; ++index) {
                juce::String const name = "out_" + juce::String(index + 1);
                jack_port_t* const port =
                    library->portRegister(client, name.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
                if (port == nullptr)
                    return;
                mOutputPorts[index].store(port, std::memory_order_relaxed);
                mOutputPortCount.store(index + 1, std::memory_order_release);
            }
            *registered = true;
        },
        kRequestWait);
    return outcome == CJackRequestThread::Outcome::kAnswered && *registered;
}

bool CJackConnection::RouteOutput(int index, juce::String const& destination)
{
    if (!IsConnected() || index < 0 || index >= GetOutputPortCount() || destination.isEmpty())
        return true;
    Library const* const library = Functions();
    jack_client_t* const client = mClient;
    jack_port_t* const port = mOutputPorts[index].load(std::memory_order_relaxed);
    std::string const to = destination.toStdString();
    CJackRequestThread::Outcome const outcome = mRequests.Run(
        [library, client, port, to] {
            // Other connections (a recorder listening) are left as they are.
            if (library->portConnectedTo(port, to.c_str()) == 0)
                library->connect(client, library->portName(port), to.c_str());
        },
        kRequestWait);
    return outcome == CJackRequestThread::Outcome::kAnswered;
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

void CJackConnection::ProcessThreadStarts(void*)
{
    // Named once, before its first block: the deactivation at the
    // program's end cancels this thread (and only this one), and a
    // debugger or the thread list tells it by its name.
    pthread_setname_np(pthread_self(), kProcessThreadName);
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
