// A sound output that is missing or goes away, end to end: the built
// Orvel-Player started without any audio device tells so in a notice that
// names the device and holds nothing up (the document window still takes
// its keys); framed by a window manager, the notice of a long device name
// lies whole on the screen, every line and its button shown; on a JACK server of the test's own that ends while a
// player plays, the notice tells the device stopped, and when the server starts again under the same name the program
// opens it again by itself, the notice goes, and the player's time moves on (asked over OSC). A server that does not
// answer at start (stopped for ten seconds) holds nothing up: the window comes, OSC is answered, the notice says the
// server did not answer, and the device is taken once the server goes on. So does a server stopped while another output
// is chosen in the audio setup: the window answers, and the chosen device plays once the server goes on. A server that
// refuses to activate the program (at start, or when it comes back) or that starts only after the program leaves it
// answering, with a notice saying why, and is played on once it takes the program. Starting and quitting on a server
// cancels no thread of the program (each pthread_cancel is recorded by a library loaded ahead of the C library).
// Without a server, JACK library threads that start late (held by a library loaded ahead of the C library) leave the
// program running.

#include "tests/support/EnvironmentSkip.h"
#include "tests/support/ProcessStop.h"
#include "tests/app/support/ProgramProcess.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::ScreenRect;

constexpr char kNotice[] = "CAudioOutputNotice";

// The values of the last player dump reply of oscdump's lines:
// `... /quorvex sisi... "player" 5 "play" 1 "time" 1.25 ...`.
std::map<std::string, double> LastDumpValues(std::string const& text)
{
    std::map<std::string, double> values;
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        if (line.find("/quorvex") != std::string::npos && line.find("\"time\"") != std::string::npos)
            last = line;
    }
    std::istringstream tokens(last);
    std::string token;
    std::string key;
    while (tokens >> token) {
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
            key = token.substr(1, token.size() - 2);
            continue;
        }
        if (!key.empty()) {
            values[key] = std::strtod(token.c_str(), nullptr);
            key.clear();
        }
    }
    return values;
}

// The document of a long sequence, whose player is ":Seq:1".
class OrvelPlayerSoundDevice : public ProgramSequenceSession
{
protected:
    // The notice's text (its message label's), or empty when none shows.
    std::string NoticeText() const
    {
        std::vector<ComponentLine> const components = Components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i].name.find(kNotice) == std::string::npos)
                continue;
            for (std::size_t j = i + 1; j < components.size(); ++j) {
                if (components[j].name.find("Label") != std::string::npos)
                    return components[j].Text();
            }
            return "(no message)";
        }
        return std::string();
    }

    void Osc(std::string const& arguments) const
    {
        std::string failure;
        EXPECT_TRUE(SendOsc(arguments, &failure)) << arguments << ": " << failure;
    }

    // The player's time, from a dump reply that came after asking; false
    // when no new reply came (UDP may lose one).
    bool PlayerTime(double* time) const
    {
        std::size_t const known = ProgramHarness::ReadText(mReplies).size();
        Osc("ssss player :Seq:1 dump values");
        std::map<std::string, double> values;
        if (!WaitFor([&] { return ProgramHarness::ReadText(mReplies).size() > known; }, 3s, 20ms))
            return false;
        values = LastDumpValues(ProgramHarness::ReadText(mReplies));
        if (values.count("time") == 0)
            return false;
        *time = values["time"];
        return true;
    }

    // Whether the player's time moves on by at least `seconds` within 20 s.
    bool PlayerTimeMoves(double seconds, double* from, double* to) const
    {
        *from = -1.0;
        *to = -1.0;
        if (!WaitFor([&] { return PlayerTime(from); }, 20s, 100ms))
            return false;
        return WaitFor([&] { return PlayerTime(to) && *to >= *from + seconds; }, 20s, 200ms);
    }

    // Starts oscdump on the program's send port, into mReplies.
    void StartReplies(ProgramProcess* dump)
    {
        mReplies = (mFolder / "oscdump.txt").string();
        ASSERT_TRUE(dump->Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)}, {}, mReplies));
    }

    // The program's outputs are on the server and sent to its playback ports.
    bool OutputsReachPlayback() const
    {
        return ProgramHarness::ReadCommand("jack_lsp -c Orvel-Player:out_2 2>/dev/null").find("system:playback_2") !=
               std::string::npos;
    }

    std::string mReplies;
};

// Goes on with a stopped process when the test ends, however it ends.
class ContinueAtEnd
{
public:
    explicit ContinueAtEnd(pid_t pid) : mPid(pid) {}
    ~ContinueAtEnd() { Continue(); }
    ContinueAtEnd(ContinueAtEnd const&) = delete;
    ContinueAtEnd& operator=(ContinueAtEnd const&) = delete;
    void Continue()
    {
        if (mPid > 0)
            kill(mPid, SIGCONT);
        mPid = -1;
    }

private:
    pid_t mPid;
};

TEST_F(OrvelPlayerSoundDevice, WithoutADeviceANoticeNamesItAndHoldsNothingUp)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string text;
    ASSERT_TRUE(WaitNudging([&] { return !(text = NoticeText()).empty(); }, 30s))
        << "no notice of the missing output: " << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_NE(text.find("No sound output"), std::string::npos) << text;
    EXPECT_NE(text.find("\"default\" could not be opened"), std::string::npos) << text;
    SaveSnapshot("sound-device-notice.png");
    // Told once: the log line too.
    std::string const output = mProgram.Output();
    std::size_t const first = output.find("# AUDIO: No sound output");
    EXPECT_NE(first, std::string::npos) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(output.find("# AUDIO: No sound output", first + 1), std::string::npos) << output;

    // Its Close button takes it away; the document window still takes
    // keys: Ctrl+Q quits with status 0.
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* close = ProgramSessionDumps::FindComponent(
        components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Close"; });
    ASSERT_NE(close, nullptr) << ComponentsText();
    ClickOn(*close);
    EXPECT_TRUE(WaitNudging([&] { return NoticeText().empty(); }, 30s)) << ComponentsText();

    // The output is tried again every two seconds: the JACK library's own
    // lines about the missing server never reach the terminal, at the first
    // try or at the next ones.
    std::this_thread::sleep_for(5s);
    std::string const later = mProgram.Output();
    for (char const* libraryLine : {"Cannot connect to server", "jack server is not running", "JackShm"})
        EXPECT_EQ(later.find(libraryLine), std::string::npos) << libraryLine << "\n" << ProgramHarness::Tail(mOutput);
    QuitAndCheckNothingIsLeft();
}

// The rectangle xwininfo gives a window, in screen coordinates; with
// `frame`, that of the window manager's frame around it (its parent below
// the root window).
ScreenRect XWindowInfoRect(std::string const& display, Window window, bool frame)
{
    std::string const command = "DISPLAY=" + display + " xwininfo ";
    std::string id = std::to_string(window);
    std::string const tree = ProgramHarness::ReadCommand(command + "-tree -id " + id);
    std::size_t const parent = tree.find("Parent window id: ");
    if (frame && parent != std::string::npos && tree.find("(the root window)", parent) > tree.find('\n', parent))
        id = tree.substr(parent + 18, tree.find(' ', parent + 18) - parent - 18);
    std::string const info = ProgramHarness::ReadCommand(command + "-id " + id);
    auto value = [&](std::string const& key) {
        std::size_t const at = info.find(key);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
    };
    return {value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"), value("Height:")};
}

bool LiesInside(ScreenRect const& inner, ScreenRect const& outer)
{
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// The lines of text drawn in a region: runs of rows holding dark pixels.
int TextLinesIn(XWindowPixels const& shot, ScreenRect const& region)
{
    int lines = 0;
    bool inLine = false;
    for (int row = region.y; row < region.y + region.height; ++row) {
        bool const dark = shot.CountDark(region.x, row, region.width, 1, 90) > 0;
        lines += dark && !inLine ? 1 : 0;
        inLine = dark;
    }
    return lines;
}

TEST_F(OrvelPlayerSoundDevice, TheNoticeOfALongDeviceNameIsWholeOnTheScreenWithItsButton)
{
    // A desktop's window manager frames the notice; the preferences name a
    // device that is not there, with a name as long as sound cards' get.
    mWindowManager = true;
    std::string const name = "USB Audio Interface of the Diffusion Desk, Front Left Loudspeaker Pair Output Channels 1 "
                             "to 16 (hw:CARD=Diffusion,DEV=0), second bus of the rear ring, balcony delay line and "
                             "subwoofer feed";
    mPreferences.device = name;
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string text;
    ASSERT_TRUE(WaitNudging([&] { return !(text = NoticeText()).empty(); }, 30s))
        << "no notice of the missing output: " << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_NE(text.find(name), std::string::npos) << text;
    Window notice = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("No Sound Output", &notice); }, 30s)) << ComponentsText();

    // The notice's window and its frame lie inside the screen.
    ScreenRect const screen{0, 0, 1280, 1024};
    ScreenRect const window = XWindowInfoRect(mXServer.Display(), notice, false);
    ScreenRect const frame = XWindowInfoRect(mXServer.Display(), notice, true);
    EXPECT_TRUE(LiesInside(window, screen))
        << window.x << "," << window.y << " " << window.width << "x" << window.height;
    EXPECT_TRUE(LiesInside(frame, screen)) << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;

    // Its message and button are inside it, and the screenshot shows every
    // line of the message (five at the notice's width) and the
    // button's text.
    std::vector<ComponentLine> const components = Components();
    ComponentLine const* close = ProgramSessionDumps::FindComponent(
        components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Close"; });
    ComponentLine const* label = ProgramSessionDumps::FindComponent(
        components, "Label", [&](ComponentLine const& c) { return c.Text() == text; });
    ASSERT_NE(close, nullptr) << ComponentsText();
    ASSERT_NE(label, nullptr) << ComponentsText();
    EXPECT_TRUE(LiesInside(label->rect, window)) << ComponentsText();
    EXPECT_TRUE(LiesInside(close->rect, window)) << ComponentsText();
    XWindowPixels const shot = GrabScreen();
    SaveSnapshot(shot, "sound-device-long-name-notice.png");
    EXPECT_GE(TextLinesIn(shot, label->rect), 5) << "the message is cut: " << text;
    EXPECT_GT(shot.CountDark(close->rect.x + 4, close->rect.y + 4, close->rect.width - 8, close->rect.height - 8, 90),
              0)
        << "the button's text does not show";

    // The button answers where it shows.
    ClickOn(*close);
    EXPECT_TRUE(WaitNudging([&] { return NoticeText().empty(); }, 30s)) << ComponentsText();
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerSoundDevice, AJackServerThatEndsWhilePlayingIsToldAndOpenedAgainWhenItComesBack)
{
    for (char const* tool : {"jackd", "jack_lsp", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveLongDocument(300.0);
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_TRUE(NoticeText().empty()) << NoticeText();

    mReplies = (mFolder / "oscdump.txt").string();
    ProgramProcess dump;
    ASSERT_TRUE(dump.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)}, {}, mReplies));
    Osc("sssi player :Seq:1 play 1");
    double from = 0.0;
    double to = 0.0;
    ASSERT_TRUE(PlayerTimeMoves(1.0, &from, &to))
        << "the player does not play: " << from << " to " << to << ProgramHarness::Tail(mOutput);

    // The server goes away: the program tells so, naming the device.
    mJack.End();
    std::string text;
    ASSERT_TRUE(WaitNudging([&] { return !(text = NoticeText()).empty(); }, 30s))
        << "no notice of the stopped output: " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(text.find("\"system\" stopped"), std::string::npos) << text;

    // It comes back under the same name: the program is on it again, the
    // notice goes, and the player plays on.
    std::string reason;
    ASSERT_TRUE(mJack.StartAgain((mFolder / "jackd-again.log").string(), &reason)) << reason;
    EXPECT_TRUE(mJack.WaitForPorts(30.0, {"Orvel-Player:out_2"}))
        << "the program did not open the device again: " << ProgramHarness::Tail(mOutput);
    // Its outputs go to the server's playback ports again.
    EXPECT_TRUE(mJack.WaitForPorts(30.0, {"Orvel-Player:out_1=system:playback_1"}))
        << ProgramHarness::ReadCommand("jack_lsp -c 2>/dev/null");
    EXPECT_TRUE(WaitNudging([&] { return NoticeText().empty(); }, 30s)) << NoticeText();
    EXPECT_NE(mProgram.Output().find("# AUDIO: Sound output back on the device \"system\""), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(PlayerTimeMoves(1.0, &from, &to))
        << "the player's time stands: " << from << " to " << to << ProgramHarness::Tail(mOutput);

    dump.Kill();
    QuitAndCheckNothingIsLeft();
}

// The server answers only ten seconds after the program started on it:
// long after the program's first wait for it, and after several looks of
// the output check. The program takes it then, without a restart.
TEST_F(OrvelPlayerSoundDevice, AJackServerThatDoesNotAnswerHoldsNothingUpAndItsDeviceIsTakenWhenItDoes)
{
    for (char const* tool : {"jackd", "jack_lsp", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveLongDocument(300.0);
    mPreferences.oscSendEnabled = true;
    mPreferences.device = "system";
    std::string reason;
    if (!mJack.Start(512, (mFolder / "jackd.log").string(), &reason))
        ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
    mJackPid = mJack.Pid();
    // The server is there but answers nothing (no jack_lsp until it goes on).
    ASSERT_TRUE(ProcessStop::StopAndWait(mJackPid)) << "the server did not stop";
    ContinueAtEnd server(mJackPid);
    auto const answers = std::chrono::steady_clock::now() + 10s;

    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ProgramProcess dump;
    ASSERT_NO_FATAL_FAILURE(StartReplies(&dump));
    double time = -1.0;
    EXPECT_TRUE(WaitFor([&] { return PlayerTime(&time); }, 20s, 100ms))
        << "OSC is not answered: " << ProgramHarness::Tail(mOutput);
    std::string text;
    ASSERT_TRUE(WaitNudging([&] { return !(text = NoticeText()).empty(); }, 30s))
        << "no notice of the server: " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(text.find("the sound server did not answer"), std::string::npos) << text;
    EXPECT_NE(mProgram.Output().find("# AUDIO: No sound output: the sound server did not answer (device \"system\")"),
              std::string::npos)
        << ProgramHarness::Tail(mOutput);
    SaveSnapshot("sound-server-not-answering.png");

    // The server goes on ten seconds after it stopped (the time is the
    // case tested, not a wait for a state): the device is taken, its
    // outputs reach the playback ports, the notice goes, and a player plays.
    std::this_thread::sleep_until(answers);
    server.Continue();
    EXPECT_TRUE(WaitFor([&] { return OutputsReachPlayback(); }, 30s, 200ms))
        << "the device was not taken: " << ProgramHarness::Tail(mOutput)
        << ProgramHarness::ReadCommand("jack_lsp -c 2>/dev/null");
    EXPECT_TRUE(WaitNudging([&] { return NoticeText().empty(); }, 30s)) << NoticeText();
    Osc("sssi player :Seq:1 play 1");
    double from = 0.0;
    double to = 0.0;
    EXPECT_TRUE(PlayerTimeMoves(1.0, &from, &to))
        << "the player does not play: " << from << " to " << to << ProgramHarness::Tail(mOutput);
    dump.Kill();
    QuitAndCheckNothingIsLeft();
}

// Whether the process is stopped (by SIGSTOP), as its state in /proc says.
bool IsStopped(pid_t pid)
{
    std::string const stat = ProgramHarness::ReadText("/proc/" + std::to_string(pid) + "/stat");
    std::size_t const end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

// The loudest sample of a sound file's last `seconds`; -1 when it cannot be
// read.
double LastPeak(std::string const& path, double seconds)
{
    SF_INFO info = {};
    SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return -1.0;
    std::vector<float> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_count_t const frames = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    sf_count_t const from = std::max<sf_count_t>(0, frames - static_cast<sf_count_t>(seconds * info.samplerate));
    double peak = 0.0;
    for (std::size_t i = static_cast<std::size_t>(from) * info.channels;
         i < static_cast<std::size_t>(frames) * info.channels; ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
    return peak;
}

// Another output chosen in "Audio And Midi Setup..." while the server is
// stopped: the client library would wait inside the request for as long as
// the server stays stopped. The window answers while the server is still
// stopped (the choice shows, and the notice tells that the server did not
// answer, naming the device chosen); once the server goes on, the chosen
// device is opened by itself and plays: the recorder that is that device
// hears the player, the notice goes, and "Ok" keeps the device in the saved
// preferences.
TEST_F(OrvelPlayerSoundDevice, AnOutputChosenWhileTheServerIsStoppedHoldsNothingUpAndPlaysWhenItGoesOn)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveLongDocument(300.0);
    mPreferences.oscSendEnabled = true;
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ProgramProcess dump;
    ASSERT_NO_FATAL_FAILURE(StartReplies(&dump));
    Osc("sssi player :Seq:1 play 1");
    double from = 0.0;
    double to = 0.0;
    ASSERT_TRUE(PlayerTimeMoves(0.5, &from, &to))
        << "the player does not play: " << from << " to " << to << ProgramHarness::Tail(mOutput);

    // The other output: a recorder of four inputs, which the program's
    // outputs are not connected to yet (choosing it registers two more).
    std::string const recording = (mFolder / "recorder.wav").string();
    ProgramProcess recorder;
    ASSERT_TRUE(
        recorder.Start("/usr/bin/jack_capture",
                       {"--channels", "4", "--recording-time", "600", "--no-stdin", "--disable-console", recording},
                       ProgramHarness::Environment(mHome, ""), (mFolder / "recorder.txt").string()));
    ASSERT_TRUE(WaitFor([&] { return mJack.HasPort("jack_capture:input4"); }, 30s, 100ms))
        << ProgramHarness::Tail((mFolder / "recorder.txt").string());

    char const* const preferences = "Orvel-Player Preferences";
    TypeKeys("ctrl+alt+a");
    ASSERT_TRUE(WaitForWindowShown(preferences, true)) << "no audio setup: " << ProgramHarness::Tail(mOutput);
    ComponentLine device;
    ASSERT_TRUE(FindShownStartingWith("ComboBox", "system", &device)) << ComponentsText();
    SaveSnapshot("sound-device-setup.png");

    ASSERT_TRUE(ProcessStop::StopAndWait(mJackPid)) << "the server did not stop";
    ContinueAtEnd server(mJackPid);
    ClickOn(device);
    ASSERT_TRUE(ChooseMenuItem("jack_capture")) << ComponentsText();
    auto const chosen = std::chrono::steady_clock::now();
    // Everything below is seen while the server is still stopped.
    std::string text;
    EXPECT_TRUE(WaitNudging(
        [&] {
            text = NoticeText();
            return text.find("the sound server did not answer") != std::string::npos;
        },
        30s))
        << "the window did not answer while the server was stopped: notice \"" << text << "\"\n"
        << ComponentsText() << ProgramHarness::Tail(mOutput) << mProgram.DescribeStillRunning();
    std::cout << "The notice showed "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count()
              << " s after the choice." << std::endl;
    EXPECT_NE(text.find("\"jack_capture\""), std::string::npos) << text;
    EXPECT_NE(
        mProgram.Output().find("# AUDIO: No sound output: the sound server did not answer (device \"jack_capture\")"),
        std::string::npos)
        << ProgramHarness::Tail(mOutput);
    SaveSnapshot("sound-device-chosen-while-stopped.png");
    // The server is still stopped: nothing above waited for it.
    EXPECT_TRUE(IsStopped(mJackPid)) << "the server went on before the window answered";

    // The toolkit's selector says the open failed, in an alert: Return
    // takes its "OK" (once: a second one would reach the preferences).
    bool alertClosed = false;
    for (int attempt = 0; attempt < 3 && !alertClosed; ++attempt) {
        Window alert = 0;
        if (WaitNudging([&] { return FindWindow("Error when trying to open audio device!", &alert); }, 10s))
            TryTypeKeysInto(alert, "Return");
        alertClosed = WaitNudging(
            [&] { return ProgramSessionDumps::FindComponent(Components(), "AlertWindow") == nullptr; }, 10s);
    }
    EXPECT_TRUE(alertClosed) << ComponentsText();

    // The server goes on: the chosen device is taken and plays.
    server.Continue();
    EXPECT_TRUE(mJack.WaitForPorts(30.0, {"Orvel-Player:out_1=jack_capture:input1"}))
        << "the chosen device was not taken: " << ProgramHarness::Tail(mOutput)
        << ProgramHarness::ReadCommand("jack_lsp -c 2>/dev/null");
    EXPECT_TRUE(mJack.HasPort("Orvel-Player:out_4")) << ProgramHarness::ReadCommand("jack_lsp 2>/dev/null");
    EXPECT_TRUE(WaitNudging([&] { return NoticeText().empty(); }, 30s)) << NoticeText();
    EXPECT_NE(mProgram.Output().find("# AUDIO: Sound output back on the device \"jack_capture\""), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(PlayerTimeMoves(1.0, &from, &to))
        << "the player's time stands: " << from << " to " << to << ProgramHarness::Tail(mOutput);
    recorder.Terminate(30s);
    double const peak = LastPeak(recording, 1.0);
    EXPECT_GT(peak, 0.01) << "the chosen device does not hear the player: " << recording;

    ComponentLine ok;
    ASSERT_TRUE(FindShownStartingWith("TextButton", "Ok", &ok)) << ComponentsText();
    ClickOn(ok);
    ASSERT_TRUE(WaitForWindowShown(preferences, false)) << ComponentsText();
    EXPECT_NE(ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome)).find("<string>jack_capture</string>"),
              std::string::npos)
        << ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome));
    dump.Kill();
    QuitAndCheckNothingIsLeft();
}

// Starting on a JACK server, playing and quitting cancel no thread but the
// JACK client's process thread, which the library cancels when the client
// leaves the server's graph at the quit (it then waits for a cycle, holding
// no lock): any other thread cancelled where it stands may hold a lock of
// the C library (the loader's, the allocator's) that every later thread
// start then waits for.
TEST_F(OrvelPlayerSoundDevice, StartingPlayingAndQuittingOnJackCancelNoThreadButTheProcessThreadAtTheQuit)
{
    for (char const* tool : {"jackd", "jack_lsp", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveLongDocument(300.0);
    mPreferences.oscSendEnabled = true;
    std::string const record = (mFolder / "cancelled.txt").string();
    mEnvironment["LD_PRELOAD"] = ProgramHarness::BuiltFile(ORVEL_PTHREAD_CANCEL_RECORDER);
    mEnvironment["ORVEL_PTHREAD_CANCEL_RECORD"] = record;
    // The sanitizer's runtime accepts a library loaded ahead of it.
    char const* const asan = std::getenv("ASAN_OPTIONS");
    mEnvironment["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    Launch(mDocument, kTitle, true);
    if (IsSkipped() || HasFatalFailure())
        return;
    ProgramProcess dump;
    ASSERT_NO_FATAL_FAILURE(StartReplies(&dump));
    Osc("sssi player :Seq:1 play 1");
    double from = 0.0;
    double to = 0.0;
    EXPECT_TRUE(PlayerTimeMoves(0.5, &from, &to))
        << "the player does not play: " << from << " to " << to << ProgramHarness::Tail(mOutput);
    dump.Kill();
    // Nothing is cancelled while the program plays.
    EXPECT_EQ(ProgramHarness::ReadText(record), "");
    QuitAndCheckNothingIsLeft();
    std::istringstream cancelled(ProgramHarness::ReadText(record));
    for (std::string line; std::getline(cancelled, line);)
        EXPECT_TRUE(line.rfind("pthread_cancel of \"JACK process\" asked from ", 0) == 0 &&
                    line.find("libjack") != std::string::npos)
            << line;
}

// Without a server, the JACK library's threads starting late, as on a loaded
// machine (each held at its start by a library loaded ahead of the C
// library until the test lets it go): the program tells the device could
// not be opened, and once every held thread has gone on it still answers
// OSC and quits with status 0. The library gives up on a thread that has not
// started within about a second when an open fails, and frees it; such a
// thread crashed the program when it ran at last.
TEST_F(OrvelPlayerSoundDevice, WithoutAServerLateStartingJackThreadsLeaveTheProgramRunning)
{
    for (char const* tool : {"jackd", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    SaveLongDocument(300.0);
    mPreferences.oscSendEnabled = true;
    mPreferences.device = "system";
    std::string const record = (mFolder / "jack-threads.txt").string();
    fs::path const release = mFolder / "release-jack-threads";
    mEnvironment["LD_PRELOAD"] = ProgramHarness::BuiltFile(ORVEL_JACK_THREAD_START_HOLD);
    mEnvironment["ORVEL_JACK_THREAD_RECORD"] = record;
    mEnvironment["ORVEL_JACK_THREAD_RELEASE"] = release.string();
    char const* const asan = std::getenv("ASAN_OPTIONS");
    mEnvironment["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    // The server's name stays the program's JACK_DEFAULT_SERVER; it is not
    // running when the program starts.
    LaunchWithItsServerGone(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::string text;
    EXPECT_TRUE(WaitNudging([&] { return !(text = NoticeText()).empty(); }, 30s))
        << "no notice of the missing output: " << ProgramHarness::Tail(mOutput);

    // Every held thread goes on.
    std::ofstream(release.string()) << "go\n";
    auto const count = [&record](std::string const& word) {
        std::istringstream lines(ProgramHarness::ReadText(record));
        int found = 0;
        for (std::string line; std::getline(lines, line);)
            found += line == word ? 1 : 0;
        return found;
    };
    EXPECT_TRUE(WaitFor([&] { return count("released") == count("held"); }, 30s, 50ms))
        << ProgramHarness::ReadText(record);
    ProgramProcess dump;
    ASSERT_NO_FATAL_FAILURE(StartReplies(&dump));
    double time = -1.0;
    EXPECT_TRUE(WaitFor([&] { return PlayerTime(&time); }, 20s, 100ms))
        << "OSC is not answered: " << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(WaitNudging(
        [&] {
            text = NoticeText();
            return text.find("\"system\" could not be opened") != std::string::npos;
        },
        30s))
        << text << ProgramHarness::Tail(mOutput);
    dump.Kill();
    QuitAndCheckNothingIsLeft();
}

// Where the sound server lets the program down, one row each: the server
// refuses to activate the program's client at start, or when it comes
// back after it ended (the program's test setting
// ORVEL_TEST_JACK_REFUSE_ACTIVATION refuses while a file lies there), it is
// stopped (SIGSTOP) when the program asks it again to activate its client,
// or it is started only after the program. While there is no sound, OSC is
// answered and the notice says why; once the server takes the program, the
// outputs reach the playback ports, the notice goes, and a player is heard
// on the program's output port, without a restart.
enum class JackTrouble {
    kActivationRefusedAtStart,
    kActivationRefusedWhenTheServerComesBack,
    kServerStoppedAcrossTheActivation,
    kServerStartedAfterTheProgram,
};

struct JackTroubleRow {
    char const* name;
    JackTrouble trouble;
    // What the notice says while there is no sound.
    char const* says;
};

std::ostream& operator<<(std::ostream& stream, JackTroubleRow const& row) { return stream << row.name; }

class OrvelPlayerJackTrouble : public OrvelPlayerSoundDevice, public ::testing::WithParamInterface<JackTroubleRow>
{
protected:
    // The loudest sample of two seconds of the program's first output, as
    // jack_capture records it; -1 when it could not record.
    double RecordedPeak()
    {
        std::string const path = (mFolder / "out_1.wav").string();
        ProgramProcess recorder;
        if (!recorder.Start("/usr/bin/jack_capture",
                            {"--channels", "1", "--port", "Orvel-Player:out_1", "--recording-time", "2", "--no-stdin",
                             "--disable-console", path},
                            ProgramHarness::Environment(mHome, ""), (mFolder / "out_1.txt").string()))
            return -1.0;
        int status = -1;
        if (!recorder.WaitForExit(60s, &status)) {
            recorder.Kill();
            return -1.0;
        }
        return LastPeak(path, 1.0);
    }
};

TEST_P(OrvelPlayerJackTrouble, TheWindowAnswersAndTheSoundComesBackWithoutARestart)
{
    for (char const* tool : {"jackd", "jack_lsp", "jack_capture", "oscdump"}) {
        if (!ProgramHarness::HasCommand(tool))
            ORVEL_SKIP_FOR_ENVIRONMENT() << tool << " is not installed";
    }
    JackTroubleRow const& row = GetParam();
    SaveLongDocument(300.0);
    mPreferences.oscSendEnabled = true;
    mPreferences.device = "system";
    fs::path const refuse = mFolder / "refuse-activation";
    mEnvironment["ORVEL_TEST_JACK_REFUSE_ACTIVATION"] = refuse.string();
    std::string reason;
    if (!mJack.Start(512, (mFolder / "jackd.log").string(), &reason))
        ORVEL_SKIP_FOR_ENVIRONMENT() << reason;
    mJackPid = mJack.Pid();
    bool const refusedAtStart = row.trouble == JackTrouble::kActivationRefusedAtStart ||
                                row.trouble == JackTrouble::kServerStoppedAcrossTheActivation;
    if (refusedAtStart)
        std::ofstream(refuse.string()) << "refused\n";
    // The server's name stays the program's JACK_DEFAULT_SERVER.
    if (row.trouble == JackTrouble::kServerStartedAfterTheProgram)
        mJack.End();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ProgramProcess dump;
    ASSERT_NO_FATAL_FAILURE(StartReplies(&dump));
    if (row.trouble == JackTrouble::kActivationRefusedWhenTheServerComesBack) {
        ASSERT_TRUE(WaitFor([&] { return OutputsReachPlayback(); }, 60s, 200ms))
            << "the program does not play on the server: " << ProgramHarness::Tail(mOutput);
        std::ofstream(refuse.string()) << "refused\n";
        mJack.End();
        ASSERT_TRUE(WaitNudging([&] { return NoticeText().find("stopped") != std::string::npos; }, 30s))
            << "no notice of the stopped output: " << NoticeText() << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(mJack.StartAgain((mFolder / "jackd-again.log").string(), &reason)) << reason;
        mJackPid = mJack.Pid();
    }

    // No sound: the program answers, and its notice says why.
    double time = -1.0;
    EXPECT_TRUE(WaitFor([&] { return PlayerTime(&time); }, 20s, 100ms))
        << "OSC is not answered: " << ProgramHarness::Tail(mOutput);
    std::string text;
    EXPECT_TRUE(WaitNudging(
        [&] {
            text = NoticeText();
            return text.find(row.says) != std::string::npos;
        },
        30s))
        << "the notice does not say \"" << row.says << "\" but \"" << text << "\"\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_NE(text.find("\"system\""), std::string::npos) << text;
    SaveSnapshot(std::string("jack-trouble-") + row.name + ".png");

    ContinueAtEnd server(row.trouble == JackTrouble::kServerStoppedAcrossTheActivation ? mJackPid : -1);
    if (row.trouble == JackTrouble::kServerStoppedAcrossTheActivation) {
        // The server stops, and the activation is no longer refused: the
        // next one goes to the stopped server. The window and OSC answer
        // meanwhile, and the notice tells that the server does not answer.
        ASSERT_TRUE(ProcessStop::StopAndWait(mJackPid)) << "the server did not stop";
        fs::remove(refuse);
        EXPECT_TRUE(WaitNudging(
            [&] {
                text = NoticeText();
                return text.find("the sound server did not answer") != std::string::npos;
            },
            30s))
            << "the window did not answer while the server was stopped: notice \"" << text << "\"\n"
            << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(WaitFor([&] { return PlayerTime(&time); }, 20s, 100ms))
            << "OSC is not answered while the server is stopped: " << ProgramHarness::Tail(mOutput);
        SaveSnapshot("jack-trouble-stopped-across-activation.png");
        EXPECT_TRUE(IsStopped(mJackPid)) << "the server went on before the window answered";
        server.Continue();
    }

    // The trouble ends: the program takes the server by itself.
    if (row.trouble == JackTrouble::kServerStartedAfterTheProgram) {
        ASSERT_TRUE(mJack.StartAgain((mFolder / "jackd-again.log").string(), &reason)) << reason;
        mJackPid = mJack.Pid();
    } else {
        fs::remove(refuse);
    }
    EXPECT_TRUE(WaitFor([&] { return OutputsReachPlayback(); }, 30s, 200ms))
        << "the device was not taken: " << ProgramHarness::Tail(mOutput)
        << ProgramHarness::ReadCommand("jack_lsp -c 2>/dev/null");
    EXPECT_TRUE(WaitNudging([&] { return NoticeText().empty(); }, 30s)) << NoticeText();
    EXPECT_NE(mProgram.Output().find("# AUDIO: Sound output back on the device \"system\""), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    Osc("sssi player :Seq:1 play 1");
    double from = 0.0;
    double to = 0.0;
    EXPECT_TRUE(PlayerTimeMoves(0.5, &from, &to))
        << "the player does not play: " << from << " to " << to << ProgramHarness::Tail(mOutput);
    double const peak = RecordedPeak();
    EXPECT_GT(peak, 0.01) << "the program's output is silent: " << ProgramHarness::Tail(mOutput)
                          << ProgramHarness::Tail((mFolder / "out_1.txt").string());
    dump.Kill();
    QuitAndCheckNothingIsLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OrvelPlayerJackTrouble,
    ::testing::Values(JackTroubleRow{"ActivationRefusedAtStart", JackTrouble::kActivationRefusedAtStart,
                                     "the sound server refused to activate the program"},
                      JackTroubleRow{"ActivationRefusedWhenTheServerComesBack",
                                     JackTrouble::kActivationRefusedWhenTheServerComesBack,
                                     "the sound server refused to activate the program"},
                      JackTroubleRow{"ServerStoppedAcrossTheActivation", JackTrouble::kServerStoppedAcrossTheActivation,
                                     "the sound server refused to activate the program"},
                      JackTroubleRow{"ServerStartedAfterTheProgram", JackTrouble::kServerStartedAfterTheProgram,
                                     "could not be opened"}),
    [](::testing::TestParamInfo<JackTroubleRow> const& info) { return std::string(info.param.name); });

}  // namespace
