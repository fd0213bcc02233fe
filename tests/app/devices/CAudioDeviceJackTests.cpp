// The device glue on a real JACK server (its dummy back end, no sound card):
// a document playing a known sound is opened through CAudioDeviceMgr as the
// JACK device "system", recorded by jack_capture from the program's own
// ports, and compared with the engine's offline bounce of the same
// sequence. A server that ends is let go; one that does not answer holds the
// open a few seconds at most, and a device asked for while the server is
// stopped holds nothing up and opens once the server goes on. The tests'
// servers have a /dev/shm of their own: they pass beside a machine whose
// registry of JACK servers is full. Skipped, with the reason, where jackd
// cannot run.

#include "tests/support/EnvironmentSkip.h"
#include "app/devices/CAudioDeviceMgr.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKIdlingCenter.h"
#include "tests/app/support/BounceComparison.h"
#include "tests/app/support/ProgramHarness.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/support/JackPrivateShm.h"
#include "tests/support/JackServerSlot.h"
#include "tests/support/ProcessStop.h"
#include "tests/support/jackports/JackPortsWait.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A program started with its output sent to a log file.
class Process
{
public:
    Process() = default;
    ~Process() { Stop(); }
    Process(Process const&) = delete;
    Process& operator=(Process const&) = delete;

    bool Start(std::vector<std::string> const& arguments, std::string const& log)
    {
        std::vector<char*> argv;
        for (std::string const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        int const failed = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            mPid = -1;
        return mPid > 0;
    }
    // Waits for the end; the exit status, or -1 when it had to be killed.
    int Wait(double seconds)
    {
        if (mPid <= 0)
            return -1;
        auto const end = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
        return -1;
    }
    bool IsRunning() { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }
    // Stops it (SIGSTOP) and waits until every thread of it has stopped:
    // until then a server still answers its clients; whether it has.
    bool Hold() const { return ProcessStop::StopAndWait(mPid); }
    // Ends it at once, as SIGKILL does.
    void Kill()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
    }
    void Signal(int signal) const
    {
        if (mPid > 0)
            kill(mPid, signal);
    }
    // Asks it to end, then ends it.
    void Stop()
    {
        if (mPid <= 0)
            return;
        // A killed JACK server keeps its slot in the machine's registry of
        // servers (eight at most): give it time to end by itself.
        kill(mPid, SIGTERM);
        for (int i = 0; i < 2000 && waitpid(mPid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(mPid, nullptr, WNOHANG) == 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        mPid = -1;
    }

private:
    pid_t mPid = -1;
};

using ProgramHarness::ReadCommand;

std::string LogTail(std::string const& path)
{
    std::string const text = ReadCommand("tail -n 5 '" + path + "' 2>/dev/null");
    return text.empty() ? "(no output)" : text;
}

using BounceComparison::ReadSound;
using BounceComparison::Sound;

constexpr double kRate = 48000.0;
constexpr double kSoundSeconds = 7.0;
constexpr double kCompareSeconds = 5.0;
constexpr double kCaptureSeconds = 8.0;
// One step of a 24-bit sample.
constexpr double kOneLsb24 = 1.0 / 8388608.0;

class JackDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/orvel-jack-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
    }
    void TearDown() override
    {
        mServer.Stop();
        mSlot.Release();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // Starts a server of a name of its own for this process and everything
    // it starts; false, with the reason, when it does not come up. The
    // server runs its clients synchronously and waits long for them: on a
    // loaded machine a cycle may end late, but no client's block is then
    // replaced by an old one, and no slow client is thrown out.
    bool StartServer(int period, std::string* reason, int playbackPorts = 2)
    {
        mServer.Stop();
        if (!mSlot.Acquire()) {
            *reason = "no JACK server name of the tests' pool came free";
            return false;
        }
        std::string const name = mSlot.Name();
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        std::string const log = ServerLog(period);
        if (!mServer.Start({"jackd", "--no-realtime", "-S", "-t", "5000", "-n", name, "-d", "dummy", "-r", "48000",
                            "-p", std::to_string(period), "-P", std::to_string(playbackPorts)},
                           log)) {
            *reason = "jackd is not installed";
            return false;
        }
        // Given up as soon as the server ends.
        JackPortsWait ready(10.0, {"system:playback_1"});
        while (!ready.Ended() && mServer.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ready.Held())
            return true;
        *reason = "jackd could not run here: " + LogTail(log);
        mServer.Stop();
        return false;
    }

    std::string ServerLog(int period) const { return mFolder + "/jackd-" + std::to_string(period) + ".log"; }

    // Runs the message loop and the idle passes for that long.
    static void RunFor(double seconds)
    {
        auto const end = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
        while (Clock::now() < end) {
            AKIdlingCenter::sShared.DoGlobalIdling();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
    }

    // The device the manager opened. The program waits a few seconds for
    // the server to answer the open at start and then goes on without it; a
    // server slow to answer (a loaded machine) is taken by a later look of
    // the output check, as in the program. Null when it was not taken in a
    // minute; `waited` tells how long the device took.
    static juce::AudioIODevice* OpenedDevice(CAudioDeviceMgr& devices, double* waited)
    {
        auto const start = Clock::now();
        auto const end = start + std::chrono::seconds(60);
        juce::AudioIODevice* device = devices.GetDeviceManager()->getCurrentAudioDevice();
        while (device == nullptr && Clock::now() < end) {
            devices.CheckOutput();
            RunFor(0.5);
            device = devices.GetDeviceManager()->getCurrentAudioDevice();
        }
        *waited = std::chrono::duration<double>(Clock::now() - start).count();
        return device;
    }

    // Plays the document's sequence on a JACK server of that period and
    // records the program's two outputs.
    void CaptureOnJack(int period, Sound* capture)
    {
        std::string reason;
        if (!StartServer(period, &reason))
            ORVEL_SKIP_FOR_ENVIRONMENT() << reason;

        QVPrefs prefs;
        prefs.SetupDefaults();
        prefs.SetPortAudioOutDeviceName(AKString("system"));
        prefs.SetPortAudioOutChannelsBitmap(0x3);
        prefs.SetPortAudioSampleRate(kRate);
        prefs.SetPortAudioBufferSize(static_cast<unsigned int>(period));
        QVDocumentMgr documents;
        MixDocument mix;
        QVObjectAtomic* player = nullptr;
        QVObjectSequence* const sequence = mix.AddSequence(mSound, kSoundSeconds, &player);
        documents.AddDocument(mix.document);

        CAudioDeviceMgr devices(&prefs, &documents);
        devices.InitializeWithCurrentPrefs();
        double waited = 0.0;
        juce::AudioIODevice* const device = OpenedDevice(devices, &waited);
        ASSERT_NE(device, nullptr) << "the JACK device did not open in " << waited
                                   << " s of the server answering its clients: " << LogTail(ServerLog(period));
        EXPECT_EQ(device->getTypeName(), "JACK");
        // The types the preferences' selector offers: ALSA, and JACK once,
        // the program's own.
        juce::StringArray types;
        for (juce::AudioIODeviceType* type : devices.GetDeviceManager()->getAvailableDeviceTypes())
            types.add(type->getTypeName());
        EXPECT_EQ(types.joinIntoString(","), "ALSA,JACK");
        EXPECT_EQ(device->getCurrentBufferSizeSamples(), period);
        EXPECT_EQ(devices.GetCurrentAudioInfo().channelCount, 2u);
        ASSERT_TRUE(documents.IsAudioPrepared());

        std::string const path = mFolder + "/capture-" + std::to_string(period) + ".wav";
        Process recorder;
        auto const recording = Clock::now();
        ASSERT_TRUE(recorder.Start({"jack_capture", "--channels", "2", "--port", "Orvel-Player:out_1", "--port",
                                    "Orvel-Player:out_2", "--recording-time", std::to_string(kCaptureSeconds),
                                    "--no-stdin", "--disable-console", path},
                                   mFolder + "/capture.log"));
        JackPortsWait linked(20.0, {"Orvel-Player:out_2=jack_capture"});
        bool const connected = linked.Wait([] { RunFor(0.05); });
        ASSERT_TRUE(connected) << "jack_capture did not connect: " << LogTail(mFolder + "/capture.log");

        // How far into the capture the play starts: a loaded machine may
        // take seconds to show the recorder connected.
        mPlayDelay = std::chrono::duration<double>(Clock::now() - recording).count();
        sequence->SetUserPlay(0);
        sequence->SetUserPlay(1);
        RunFor(kCaptureSeconds - 0.5);
        EXPECT_EQ(recorder.Wait(10.0), 0) << LogTail(mFolder + "/capture.log");
        mLateCycles = device->getXRunCount();
        devices.Terminate();
        documents.RemoveDocument(mix.document);
        *capture = ReadSound(path);
        (void)player;
    }

    // The engine's offline bounce of the same sequence, as floats.
    void Bounce(Sound* bounce)
    {
        MixDocument mix;
        QVObjectAtomic* player = nullptr;
        QVObjectSequence* const sequence = mix.AddSequence(mSound, kSoundSeconds, &player);
        BounceComparison::BounceSequence(mix.document, sequence, kSoundSeconds, kRate, mFolder + "/bounce.wav", bounce);
        (void)player;
    }

    // Whether the capture holds the bounce within one step of 24 bits.
    static bool SameAsBounce(Sound const& capture, Sound const& bounce)
    {
        return BounceComparison::SameWithin(capture, bounce, static_cast<size_t>(kCompareSeconds * kRate), kOneLsb24);
    }

    void ExpectSameAsBounce(Sound const& capture, Sound const& bounce)
    {
        ASSERT_EQ(capture.channels, 2);
        ASSERT_EQ(bounce.channels, 2);
        size_t const frames = static_cast<size_t>(kCompareSeconds * kRate);
        size_t const captureStart = capture.FirstSounding();
        size_t const bounceStart = bounce.FirstSounding();
        ASSERT_GE(capture.Frames(), captureStart + frames)
            << "the capture is too short or silent: " << capture.Frames() << " frames, sounding from " << captureStart
            << "; the play began " << mPlayDelay << " s into it" << Load();
        ASSERT_GE(bounce.Frames(), bounceStart + frames);
        size_t worstFrame = 0;
        double const worst = BounceComparison::LargestDifference(capture, bounce, frames, &worstFrame);
        EXPECT_LE(worst, kOneLsb24) << "largest difference at frame " << worstFrame << " after the start" << Load();
    }

    // A capture the machine's load may have spoilt: the play began too late
    // for the part compared to be recorded, or cycles ended late.
    bool Loaded() const { return mLateCycles > 0 || mPlayDelay > kCaptureSeconds - kCompareSeconds - 1.0; }
    std::string Load() const
    {
        return Loaded() ? " (a loaded machine: " + std::to_string(mLateCycles) + " late cycles, the play began " +
                              std::to_string(mPlayDelay) + " s into the capture; captured three times)"
                        : " (no late cycle, the play began in time: a fault of the output)";
    }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    std::string mFolder;
    JackServerSlot mSlot;
    Process mServer;
    int mLateCycles = 0;
    double mPlayDelay = 0.0;
    QVProvider* mSound = nullptr;
};

TEST_F(JackDeviceTest, ThePlayedDocumentReachesJackAsTheOfflineBounceAtBothBlockSizes)
{
    MixDocument owner;
    mSound = owner.Sound(TrackReaderFixtures::Sine(441.0, kRate, 0.5), kSoundSeconds + 1.0);
    ASSERT_NE(mSound, nullptr);
    Sound bounce;
    Bounce(&bounce);
    for (int period : {512, 256}) {
        SCOPED_TRACE("period " + std::to_string(period));
        // A capture that differs where the machine's load was seen is made
        // again; one made in time is compared at once.
        Sound capture;
        for (int attempt = 0; attempt < 3; ++attempt) {
            CaptureOnJack(period, &capture);
            if (IsSkipped() || HasFatalFailure())
                return;
            if (!Loaded() || SameAsBounce(capture, bounce))
                break;
            mServer.Stop();
        }
        ExpectSameAsBounce(capture, bounce);
        mServer.Stop();
    }
}

// The server ends under a playing device: the library calls the device's
// shutdown callback on its own thread, and a port change the server told
// just before may still wait on the message thread. Once the output is
// noticed as lost, the dead device is let go before the next look for the
// device opens a client of the library again (that open clears the
// library's state of the ended server, and a later call on one of the old
// ports would then abort the program); the port change that waited is
// dropped with it.
TEST_F(JackDeviceTest, AServerThatEndsIsLetGoBeforeTheDeviceIsLookedForAgain)
{
    // Looked for again by the output check, or by the device selector of
    // the preferences, which scans the device types as it is made.
    for (bool const bySelector : {false, true}) {
        SCOPED_TRACE(bySelector ? "by the selector" : "by the output check");
        std::string reason;
        if (!StartServer(256, &reason))
            ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
        QVPrefs prefs;
        prefs.SetupDefaults();
        prefs.SetPortAudioOutDeviceName(AKString("system"));
        prefs.SetPortAudioOutChannelsBitmap(0x3);
        QVDocumentMgr documents;
        CAudioDeviceMgr devices(&prefs, &documents);
        std::vector<std::string> told;
        devices.SetOutputNotifier([&told](juce::String const& message) { told.push_back(message.toStdString()); });
        devices.InitializeWithCurrentPrefs();
        double waited = 0.0;
        juce::AudioIODevice* const device = OpenedDevice(devices, &waited);
        ASSERT_NE(device, nullptr) << "the JACK device did not open in " << waited
                                   << " s of the server answering its clients: " << LogTail(ServerLog(256));
        ASSERT_TRUE(device->isOpen());
        // An open the server answered late (a loaded machine) was told;
        // what counts here is what is told once the server ends.
        told.clear();
        RunFor(0.2);

        // No message is handled from here until the device was looked for,
        // as on a busy message thread.
        mServer.Stop();
        auto const end = Clock::now() + std::chrono::seconds(20);
        while (device->isOpen() && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(device->isOpen()) << "the device was not told that its server ended";

        if (bySelector) {
            EXPECT_NE(devices.CreateDeviceSelectorComponent(nullptr), nullptr);
            RunFor(0.5);
        }
        for (int check = 0; check < 2; ++check) {
            devices.CheckOutput();
            RunFor(0.5);
        }
        EXPECT_TRUE(devices.IsOutputLost());
        EXPECT_EQ(devices.GetDeviceManager()->getCurrentAudioDevice(), nullptr);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("\"system\" stopped"), std::string::npos) << told[0];
        // The person's device stays in the preferences, to be opened again.
        EXPECT_STREQ(prefs.GetPortAudioOutDeviceName().c_str(), "system");
        devices.Terminate();
    }
}

// Goes on with a stopped server after a minute, or when told, or when the
// test ends, however it ends.
class ServerWatchdog
{
public:
    explicit ServerWatchdog(Process const& server)
        : mServer(server), mThread([this] {
              std::unique_lock<std::mutex> lock(mMutex);
              mByItself = !mWake.wait_for(lock, std::chrono::seconds(60), [this] { return mDone; });
              mServer.Signal(SIGCONT);
          })
    {}
    ~ServerWatchdog() { Continue(); }
    ServerWatchdog(ServerWatchdog const&) = delete;
    ServerWatchdog& operator=(ServerWatchdog const&) = delete;

    void Continue()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

    // Whether it went on with the server after the minute, untold: what
    // the test ran waited for the stopped server that long.
    bool WentOnByItself()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mByItself;
    }

private:
    Process const& mServer;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    bool mByItself = false;
    std::thread mThread;
};

// A server that is there but does not answer (stopped): opening the
// devices waits for it a few seconds at most, then goes on without output,
// saying so once; when the server goes on, the output check takes the
// device, which then plays. (Without the bound, the open would wait for as
// long as the server is stopped: a watchdog goes on with it after 60 s.)
TEST_F(JackDeviceTest, AServerThatDoesNotAnswerHoldsTheOpenAFewSecondsAtMostAndItsDeviceIsTakenWhenItDoes)
{
    std::string reason;
    if (!StartServer(256, &reason))
        ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
    ServerWatchdog watchdog(mServer);
    ASSERT_TRUE(mServer.Hold()) << "the server did not stop";

    QVPrefs prefs;
    prefs.SetupDefaults();
    prefs.SetPortAudioOutDeviceName(AKString("system"));
    prefs.SetPortAudioOutChannelsBitmap(0x3);
    QVDocumentMgr documents;
    CAudioDeviceMgr devices(&prefs, &documents);
    std::vector<std::string> told;
    devices.SetOutputNotifier([&told](juce::String const& message) { told.push_back(message.toStdString()); });
    auto const start = Clock::now();
    devices.InitializeWithCurrentPrefs();
    double const waited = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(waited, 30.0) << "the open waited for the stopped server";
    EXPECT_TRUE(devices.IsOutputLost());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("the sound server did not answer"), std::string::npos) << told[0];
    EXPECT_STREQ(prefs.GetPortAudioOutDeviceName().c_str(), "system");

    watchdog.Continue();
    auto const end = Clock::now() + std::chrono::seconds(30);
    while (devices.IsOutputLost() && Clock::now() < end) {
        devices.CheckOutput();
        RunFor(0.2);
    }
    EXPECT_FALSE(devices.IsOutputLost());
    juce::AudioIODevice* const device = devices.GetDeviceManager()->getCurrentAudioDevice();
    ASSERT_NE(device, nullptr) << "the device was not taken";
    EXPECT_EQ(device->getTypeName(), "JACK");
    EXPECT_EQ(device->getName(), "system");
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(devices.GetCurrentAudioInfo().channelCount, 2u);
    EXPECT_EQ(device->getCurrentBufferSizeSamples(), 256);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "");
    bool const linked =
        ReadCommand("jack_lsp -c Orvel-Player:out_2 2>/dev/null").find("system:playback_2") != std::string::npos;
    EXPECT_TRUE(linked) << ReadCommand("jack_lsp -c 2>/dev/null");
    devices.Terminate();
}

// Every way to a JACK device opens it with requests to the server (its
// ports listed, registered and connected): the device selector's choice
// and the preferences applied (as "Ok", "Cancel" and "Reset" apply them).
// With the server stopped, each request is waited for a bounded time: the
// choice returns while the server is still stopped, so do the output
// check and the selector made after it (they do not queue behind the
// request the server has not answered), and the output is told lost once,
// because the server did not answer, naming the device asked for. Once the
// server goes on, the device asked for is opened, its outputs reach the
// device's ports, the notice is taken back and the preferences name it.
// (Without the bound, a door would wait for as long as the server is
// stopped: a watchdog goes on with it after 60 s.)
TEST_F(JackDeviceTest, ADeviceAskedForWhileTheServerIsStoppedReturnsAtOnceAndOpensWhenItGoesOn)
{
    struct Door {
        char const* name;
        bool byPreferences;
        // The device asked for and its outputs (0: the toolkit's default).
        char const* device;
        unsigned int outputs;
        // The server's playback ports.
        int playbackPorts;
    };
    Door const doors[] = {
        // A recorder of four inputs: the program registers two more outputs.
        {"the selector, outputs to register", false, "jack_capture", 0, 2},
        // The server's own outputs 3 and 4, registered at the start already:
        // the program connects them.
        {"the preferences applied, outputs to connect", true, "system", 0xC, 4},
    };
    for (Door const& door : doors) {
        SCOPED_TRACE(door.name);
        std::string reason;
        if (!StartServer(256, &reason, door.playbackPorts))
            ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
        // The other device: a recorder, the client "jack_capture".
        Process recorder;
        ASSERT_TRUE(recorder.Start({"jack_capture", "--channels", "4", "--recording-time", "600", "--no-stdin",
                                    "--disable-console", mFolder + "/recorder.wav"},
                                   mFolder + "/recorder.log"));
        ASSERT_TRUE(JackPortsWait(20.0, {"jack_capture:input4"}).Wait()) << LogTail(mFolder + "/recorder.log");

        QVPrefs prefs;
        prefs.SetupDefaults();
        prefs.SetPortAudioOutDeviceName(AKString("system"));
        prefs.SetPortAudioOutChannelsBitmap(0x3);
        QVDocumentMgr documents;
        CAudioDeviceMgr devices(&prefs, &documents);
        std::vector<std::string> told;
        devices.SetOutputNotifier([&told](juce::String const& message) { told.push_back(message.toStdString()); });
        devices.InitializeWithCurrentPrefs();
        juce::AudioDeviceManager& manager = *devices.GetDeviceManager();
        // The client of the previous server may still be letting go of it
        // (its end is told on the library's thread): the output check then
        // takes the device a moment later.
        auto const opened = Clock::now() + std::chrono::seconds(30);
        while (devices.IsOutputLost() && Clock::now() < opened) {
            devices.CheckOutput();
            RunFor(0.2);
        }
        ASSERT_NE(manager.getCurrentAudioDevice(), nullptr) << "the JACK device did not open";
        ASSERT_TRUE(manager.getCurrentAudioDevice()->isOpen());
        RunFor(0.2);
        told.clear();

        ServerWatchdog watchdog(mServer);
        ASSERT_TRUE(mServer.Hold()) << "the server did not stop";
        if (door.byPreferences) {
            prefs.SetPortAudioOutDeviceName(AKString(door.device));
            prefs.SetPortAudioOutChannelsBitmap(door.outputs);
            devices.UpdateAudioSetupFromCurrentPrefs();
        } else {
            // What the selector does when a device is chosen in its list.
            CAudioDeviceMgr::AudioSetup setup = manager.getAudioDeviceSetup();
            setup.outputDeviceName = door.device;
            setup.useDefaultOutputChannels = true;
            EXPECT_EQ(manager.setAudioDeviceSetup(setup, true).toStdString(), "The sound server did not answer");
        }
        RunFor(0.2);
        devices.CheckOutput();
        EXPECT_NE(devices.CreateDeviceSelectorComponent(nullptr), nullptr);
        RunFor(0.2);
        EXPECT_FALSE(watchdog.WentOnByItself()) << "a door waited for the stopped server";
        EXPECT_TRUE(devices.IsOutputLost());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("the sound server did not answer"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("\"" + std::string(door.device) + "\""), std::string::npos) << told[0];

        watchdog.Continue();
        unsigned int const outputs = door.outputs != 0 ? door.outputs : 0x3;
        auto const end = Clock::now() + std::chrono::seconds(30);
        while ((devices.IsOutputLost() || prefs.GetPortAudioOutDeviceName() != AKString(door.device) ||
                prefs.GetPortAudioOutChannelsBitmap() != outputs) &&
               Clock::now() < end) {
            devices.CheckOutput();
            RunFor(0.2);
        }
        EXPECT_FALSE(devices.IsOutputLost());
        juce::AudioIODevice* const device = manager.getCurrentAudioDevice();
        ASSERT_NE(device, nullptr) << "the device asked for was not taken";
        EXPECT_EQ(device->getName().toStdString(), door.device);
        EXPECT_TRUE(device->isOpen());
        EXPECT_EQ(devices.GetCurrentAudioInfo().channelCount, 2u);
        for (int output = 1; output <= 4; ++output) {
            if ((outputs & (1u << (output - 1))) == 0)
                continue;
            std::string const port = door.byPreferences ? "system:playback_" : "jack_capture:input";
            std::string const links =
                ReadCommand("jack_lsp -c Orvel-Player:out_" + std::to_string(output) + " 2>/dev/null");
            EXPECT_NE(links.find(port + std::to_string(output)), std::string::npos)
                << ReadCommand("jack_lsp -c 2>/dev/null");
        }
        EXPECT_NE(ReadCommand("jack_lsp 2>/dev/null").find("Orvel-Player:out_4"), std::string::npos)
            << ReadCommand("jack_lsp 2>/dev/null");
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), "");
        EXPECT_STREQ(prefs.GetPortAudioOutDeviceName().c_str(), door.device);
        EXPECT_EQ(prefs.GetPortAudioOutChannelsBitmap(), outputs);
        devices.Terminate();
        recorder.Stop();
        mServer.Stop();
    }
}

// The device tests pass beside any number of other JACK servers on the
// machine, live or killed: JACK's registry of servers holds eight, and a
// killed server keeps its entry. The machine is played by this program's
// own /dev/shm (JackPrivateShm): two servers are started there and killed
// with SIGKILL, then others until the registry takes no more. A test of
// this program run as a program of its own beside them (its servers in a
// /dev/shm of its own, as every JACK test program's are) then passes.
TEST(JackServersApart, TheDeviceTestsPassBesideAMachineWhoseRegistryIsFull)
{
    ASSERT_TRUE(JackPrivateShm::IsOwn()) << JackPrivateShm::Reason();
    if (ReadCommand("command -v jackd").empty() || ReadCommand("command -v jack_lsp").empty())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "jackd is not installed";
    char self[4096] = {};
    ssize_t const length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    std::string const folder =
        std::filesystem::temp_directory_path() / ("orvel-jack-crowd-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    // Whether the server of that name came to answer, its ports on it.
    auto const startServer = [&](Process* server, std::string const& name) {
        if (!server->Start({"jackd", "--no-realtime", "-n", name, "-d", "dummy"}, folder + "/" + name + ".log"))
            return false;
        JackPortsWait ready(10.0, {"system:playback_1"}, name);
        while (!ready.Ended() && server->IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ready.Held();
    };
    for (int killed = 1; killed <= 2; ++killed) {
        Process server;
        ASSERT_TRUE(startServer(&server, "crowd-killed-" + std::to_string(killed)));
        server.Kill();
    }
    std::vector<std::unique_ptr<Process>> crowd;
    int live = 0;
    for (int other = 1; other <= 8; ++other) {
        crowd.push_back(std::make_unique<Process>());
        if (startServer(crowd.back().get(), "crowd-" + std::to_string(other)))
            ++live;
    }
    EXPECT_GE(live, 6);
    std::string const refused = ReadCommand("timeout 20 jackd --no-realtime -n crowd-more -d dummy 2>&1 </dev/null");
    ASSERT_NE(refused.find("Too many servers already active"), std::string::npos)
        << "the registry is not full: " << refused;

    std::string const log = folder + "/tests.log";
    std::string const command = "CI=true '" + std::string(self, static_cast<size_t>(length)) +
                                "' --gtest_filter=JackDeviceTest.AServerThatEndsIsLetGoBeforeTheDeviceIsLookedForAgain"
                                " >'" +
                                log + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << ReadCommand("grep -E 'FAILED|Failure|Too many|Missing|could not' '" + log + "' | head -n 20");
    crowd.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
