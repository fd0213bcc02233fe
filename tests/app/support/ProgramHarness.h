#pragma once

// What an end-to-end test of the built program sets up around it: a
// temporary HOME whose preferences name the audio device and free OSC ports,
// an environment that points nowhere else, a JACK server of the test's own
// (its dummy back end: no sound card), and waiting for a state rather than
// for a fixed time. The X server is XvfbServer, the processes ProgramProcess.

#include "tests/app/support/ProgramProcess.h"
#include "tests/support/JackServerSlot.h"
#include "tests/support/jackports/JackPortsWait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ProgramHarness {

// What a shell command printed on its standard output.
inline std::string ReadCommand(std::string const& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            text += buffer;
        pclose(pipe);
    }
    return text;
}

inline bool HasCommand(char const* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The last lines of a log, for a failure message, without the toolkit's
// complaints about the missing window manager.
inline std::string Tail(std::string const& path)
{
    std::string const text = ReadCommand("grep -v 'X returned BadAtom' '" + path + "' 2>/dev/null | tail -n 12");
    return text.empty() ? "(no output)" : text;
}

// A file the build makes, named relative to the test program's folder (as
// the build's compile definitions name the program): the test's objects then
// hold no path of this build folder, and a clone elsewhere compiles the same
// bytes and shares their cache.
inline std::string BuiltFile(char const* besideTestProgram)
{
    std::filesystem::path const tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (tests / besideTestProgram).lexically_normal().string();
}

inline std::string ReadText(std::filesystem::path const& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Polls the condition until it holds or the limit passes; whether it held.
// The limits are generous: they only bound a failure, and a loaded machine
// (every test running at once) can be many times slower than an idle one.
template <class Condition>
bool WaitFor(Condition&& condition, std::chrono::milliseconds limit,
             std::chrono::milliseconds step = std::chrono::milliseconds(50))
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

// The folders the toolkit's font list reads for a started program: those
// holding the installed TrueType and OpenType files, and the Type 1 files'
// only where they hold a family and style found in no other. The toolkit
// opens every font file of its folders at each start, and Type 1 copies of
// fonts also installed as OpenType (X11's copies of the URW fonts) cost it
// most of that under the sanitizer; every family and style it lists is
// still there. Bitmap fonts it leaves out anyway. Empty when the font list
// cannot be read: the toolkit then reads its own folders.
inline std::string ToolkitFontFolders()
{
    static std::string const folders = [] {
        std::string const list = ReadCommand("fc-list --format '%{file}|%{family[0]}|%{style[0]}\\n' 2>/dev/null");
        std::set<std::string> found;
        std::set<std::string> outlineFaces;
        std::vector<std::pair<std::string, std::string>> typeOneFaces;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);) {
            std::size_t const bar = line.find('|');
            if (bar == std::string::npos)
                continue;
            std::filesystem::path const file(line.substr(0, bar));
            std::string const face = line.substr(bar + 1);
            std::string extension = file.extension().string();
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (extension == ".ttf" || extension == ".otf") {
                found.insert(file.parent_path().string());
                outlineFaces.insert(face);
            } else if (extension == ".pfb") {
                typeOneFaces.emplace_back(file.parent_path().string(), face);
            }
        }
        for (auto const& [folder, face] : typeOneFaces)
            if (outlineFaces.count(face) == 0)
                found.insert(folder);
        std::string joined;
        for (std::string const& folder : found)
            joined += (joined.empty() ? "" : ";") + folder;
        return joined;
    }();
    return folders;
}

// The test's own environment without anything that points elsewhere than
// the temporary home (display, home, XDG folders, resources), with HOME, the
// display when given, the log on the standard error, and no JACK server
// started behind the test's back.
inline std::map<std::string, std::string> Environment(std::filesystem::path const& home, std::string const& display)
{
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string const text(*entry);
        std::size_t const equal = text.find('=');
        if (equal == std::string::npos)
            continue;
        std::string const key = text.substr(0, equal);
        if (key == "DISPLAY" || key == "HOME" || key.rfind("XDG_", 0) == 0 || key == "ORVEL_RESOURCES_DIR")
            continue;
        environment[key] = text.substr(equal + 1);
    }
    environment["HOME"] = home.string();
    environment["ORVEL_LOG_TO_STDERR"] = "1";
    environment["JACK_NO_START_SERVER"] = "1";
    // The program's leak check matches the suppressions by module alone and
    // its reports name frames by module and offset: symbolizing the stacks
    // the suppressions match started the symbolizer at every end of the
    // program, most of a second of processor time each. The reports the
    // tests show are symbolized by ProgramProcess::SanitizerReport.
    std::string& leakOptions = environment["LSAN_OPTIONS"];
    leakOptions += std::string(leakOptions.empty() ? "" : ":") + "symbolize=0";
    if (environment.count("JUCE_FONT_PATH") == 0 && !ToolkitFontFolders().empty())
        environment["JUCE_FONT_PATH"] = ToolkitFontFolders();
    // The graphics library's compiled shaders are kept beside the test
    // programs for every start of the build's tests, as a person's home
    // keeps them from one start to the next: each test's home is new, and
    // each start compiled them all again.
    if (environment.count("MESA_SHADER_CACHE_DIR") == 0)
        environment["MESA_SHADER_CACHE_DIR"] = BuiltFile("mesa-shader-cache");
    // The software GL driver draws on the thread that asks, as it draws
    // the same pixels with helpers: a helper thread of its own for each
    // processor, started with each display connection of the program (its
    // windows' and its glyph fonts'), cost every start more than the little
    // drawing a test asks of them, and a test runs beside others anyway.
    if (environment.count("LP_NUM_THREADS") == 0)
        environment["LP_NUM_THREADS"] = "0";
    if (!display.empty())
        environment["DISPLAY"] = display;
    return environment;
}

// The preferences file of the program in that home.
inline std::filesystem::path PreferencesPath(std::filesystem::path const& home)
{
    return home / ".local/share/Orvel-Player/Settings/Orvel-Player-Prefs.plist";
}

// Preferences a test starts the program with.
struct Preferences {
    // The output device ("system": JUCE's name for a JACK server) and its
    // block size; empty: the program's default device.
    std::string device;
    int bufferSize = 512;
    // OSC: received on this port, sends off (to a port of its own anyway).
    int oscReceivePort = 0;
    int oscSendPort = 0;
    // Whether the program sends (replies to dump requests, for one).
    bool oscSendEnabled = false;
    bool showFPSGauges = false;
    bool newDocumentAtStartup = true;
    // Raw PCM sound files mapped into memory (the program's default), or
    // decoded.
    bool mapSoundFiles = true;
    // The page of a sequence follows its player only while it plays.
    bool followOnlyWhenPlay = false;
    // The console window shows from the start.
    bool console = false;
};

inline void WritePreferences(std::filesystem::path const& home, Preferences const& prefs)
{
    std::filesystem::create_directories(PreferencesPath(home).parent_path());
    std::ofstream file(PreferencesPath(home));
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict>"
            "<key>_Version</key><integer>4</integer>";
    if (!prefs.device.empty())
        file << "<key>PortAudio</key><dict><key>OutDeviceName</key><string>" << prefs.device
             << "</string><key>OutChannelsBitmap</key><integer>3</integer><key>SampleRate</key><real>48000</real>"
                "<key>BufferSize</key><integer>"
             << prefs.bufferSize << "</integer></dict>";
    if (prefs.oscReceivePort > 0)
        file << "<key>Osc</key><dict><key>ReceiveEnabled</key><true /><key>ReceiveOnPort</key><integer>"
             << prefs.oscReceivePort << "</integer><key>SendEnabled</key>"
             << (prefs.oscSendEnabled ? "<true />" : "<false />")
             << "<key>SendToHostName</key><string>127.0.0.1</string>"
                "<key>SendToHostPort</key><integer>"
             << prefs.oscSendPort << "</integer></dict>";
    if (!prefs.mapSoundFiles)
        file << "<key>Provider</key><dict><key>UseMemoryMapping</key><false /></dict>";
    if (prefs.followOnlyWhenPlay)
        file << "<key>Player</key><dict><key>FollowOnlyWhenPlay</key><true /></dict>";
    file << "<key>Gui</key><dict><key>ShowFPSGauges</key>" << (prefs.showFPSGauges ? "<true />" : "<false />")
         << "</dict><key>General</key><dict><key>NewDocAtStartup</key>"
         << (prefs.newDocumentAtStartup ? "<true />" : "<false />") << "<key>AppUseConsole</key>"
         << (prefs.console ? "<true />" : "<false />") << "</dict></dict></plist>\n";
}

// Whether a process of that id still exists (a zombie counts).
inline bool ProcessExists(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace ProgramHarness

// A JACK server of the test's own: jackd with its dummy back end at 48000
// frames a second, in the test program's own /dev/shm (JackPrivateShm) and
// under a name no other running test uses (JackServerSlot), set as
// JACK_DEFAULT_SERVER for this process and the programs it starts. Clients
// run synchronously (-S) and may take 5 s to answer (-t 5000): a loaded
// machine does not get them thrown out. Stopped (and waited for) by the
// destructor.
class JackTestServer
{
public:
    JackTestServer() = default;
    ~JackTestServer() { Stop(); }

    JackTestServer(JackTestServer const&) = delete;
    JackTestServer& operator=(JackTestServer const&) = delete;

    // Starts the server and waits for its playback ports; the log goes to
    // logPath. False, with the reason, when it could not run here.
    // The machine's JACK servers are a shared, limited resource ("Too many
    // servers already active" while other tests run theirs): a server that
    // does not come up is tried once more, fresh, under another name.
    bool Start(int period, std::string const& logPath, std::string* reason)
    {
        mPeriod = period;
        std::string first;
        if (StartFresh(logPath, &first))
            return true;
        std::cout << "The JACK server did not start (" << first << "); trying once more with a fresh one." << std::endl;
        std::string second;
        if (StartFresh(logPath, &second))
            return true;
        *reason = second;
        return false;
    }

    // Ends the server, asked and then killed after kEndWait, but keeps its
    // name for StartAgain: a server that goes away under its clients.
    void End() { mServer.Terminate(kEndWait); }

    // Asks the server to end and waits up to `limit` for it; whether it
    // ended by itself. Stop follows either way.
    bool EndsWhenAsked(std::chrono::milliseconds limit)
    {
        bool const ended =
            mServer.Pid() > 0 && kill(mServer.Pid(), SIGTERM) == 0 && mServer.WaitForExit(limit, nullptr);
        Stop();
        return ended;
    }

    // Starts the server again, after End, under the same name and period.
    bool StartAgain(std::string const& logPath, std::string* reason)
    {
        End();
        return Run(logPath, reason);
    }

    // Waits up to `seconds` for every condition on the server: a port's
    // full name, or "PORT=PART" for a link of the port to a port whose name
    // holds PART (JackPortsWait); whether they all held.
    bool WaitForPorts(double seconds, std::vector<std::string> const& conditions) const
    {
        return JackPortsWait(seconds, conditions, mName).Wait();
    }

    // Whether a port of that full name is on the server.
    bool HasPort(std::string const& port) const
    {
        return ProgramHarness::ReadCommand("jack_lsp 2>/dev/null").find(port) != std::string::npos;
    }

    // Asks the server to end, kills it after kStopWait; waits for it either
    // way, then gives its name back to the pool. A server whose clients are
    // alive or closed ends within a tenth of a second. The program never
    // closes its client (see CJackConnection.h): it leaves the graph and
    // ends, and a server that outlives such a client waits out its time-out
    // twice when asked to end (10 s, at times a minute), which a test's end
    // has no use for. A killed server leaves its entry in the machine's
    // registry of JACK servers and a few files named after it; the next
    // server started takes its shared memory back, and the pool's names
    // bound the files.
    void Stop()
    {
        mServer.Terminate(kStopWait);
        mSlot.Release();
    }

    std::string const& Name() const { return mName; }
    pid_t Pid() const { return mServer.Pid(); }

private:
    static constexpr std::chrono::seconds kEndWait{10};
    static constexpr std::chrono::seconds kStopWait{2};

    // Takes a free name of the pool and starts a server under it.
    bool StartFresh(std::string const& logPath, std::string* reason)
    {
        if (!mSlot.Acquire()) {
            *reason = "no JACK server name of the tests' pool came free";
            return false;
        }
        mName = mSlot.Name();
        setenv("JACK_DEFAULT_SERVER", mName.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        return Run(logPath, reason);
    }

    // Starts jackd under the server's name and waits for its playback ports.
    bool Run(std::string const& logPath, std::string* reason)
    {
        using namespace std::chrono_literals;
        std::map<std::string, std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string const text(*entry);
            std::size_t const equal = text.find('=');
            if (equal != std::string::npos)
                environment[text.substr(0, equal)] = text.substr(equal + 1);
        }
        if (!mServer.Start("/usr/bin/jackd",
                           {"--no-realtime", "-S", "-t", "5000", "-n", mName, "-d", "dummy", "-r", "48000", "-p",
                            std::to_string(mPeriod)},
                           environment, logPath)) {
            *reason = "jackd did not start";
            return false;
        }
        // Given up as soon as the server ends.
        JackPortsWait ports(20.0, {"system:playback_1"}, mName);
        while (!ports.Ended() && !mServer.WaitForExit(50ms, nullptr)) {
        }
        bool const ready = ports.Held();
        if (ready && mServer.IsRunning())
            return true;
        *reason = "jackd could not run here: " + ProgramHarness::Tail(logPath);
        Stop();
        return false;
    }

    JackServerSlot mSlot;
    std::string mName;
    int mPeriod = 512;
    ProgramProcess mServer;
};
