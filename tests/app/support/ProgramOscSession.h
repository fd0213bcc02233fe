#pragma once

// The end-to-end fixture of ProgramSequenceSession, heard and asked: the
// program's two JACK outputs recorded by jack_capture, commands sent to it
// over OSC in oscsend's words (SendOsc), and its replies read from oscdump's
// output.

#include "tests/app/support/ProgramSequenceSession.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Every frame of a recording of the program's two outputs.
struct ProgramRecording {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double At(std::size_t frame, int channel) const
    {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
    // The root mean square over every channel of the frames from `from`.
    double Rms(std::size_t from) const
    {
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t i = from * static_cast<std::size_t>(channels); i < samples.size(); ++i, ++count)
            sum += static_cast<double>(samples[i]) * samples[i];
        return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
    }
    // The largest magnitude over every channel.
    double Peak() const
    {
        double peak = 0.0;
        for (float const sample : samples)
            peak = std::max(peak, static_cast<double>(std::fabs(sample)));
        return peak;
    }
    // The largest magnitude on one channel, and the frame where it lies.
    double Peak(int channel, std::size_t* where = nullptr) const
    {
        double peak = 0.0;
        for (std::size_t f = 0; f < Frames(); ++f) {
            if (std::fabs(At(f, channel)) > peak) {
                peak = std::fabs(At(f, channel));
                if (where != nullptr)
                    *where = f;
            }
        }
        return peak;
    }
};

// The value after the key in the last line of oscdump's output that holds
// it: `... /quorvex s i s f ... "player" 5 "play" 1 "speed" 2 ...`; false
// when none does.
inline bool ProgramOscLastDumpValue(std::string const& text, std::string const& key, double* value)
{
    std::string const quoted = "\"" + key + "\" ";
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
        if (line.find("/quorvex") != std::string::npos && line.find(quoted) != std::string::npos)
            last = line;
    std::size_t const at = last.find(quoted);
    if (at == std::string::npos)
        return false;
    *value = std::strtod(last.c_str() + at + quoted.size(), nullptr);
    return true;
}

class ProgramOscSession : public ProgramSequenceSession
{
protected:
    void TearDown() override
    {
        mOscDump.Kill();
        ProgramSequenceSession::TearDown();
    }

    // Sends one message to the program's OSC port: the address "/quorvex"
    // and oscsend's arguments (types, then values).
    void Osc(std::string const& arguments) const
    {
        std::string failure;
        EXPECT_TRUE(SendOsc(arguments, &failure)) << arguments << ": " << failure;
    }

    // Starts oscdump on the port the program sends its replies to; they
    // gather in mReplies.
    void StartOscDump()
    {
        mReplies = (mFolder / "oscdump.txt").string();
        ASSERT_TRUE(mOscDump.Start("/usr/bin/oscdump", {"-L", std::to_string(mOscSendPort)}, {}, mReplies));
    }

    // The value of that key in a dump reply of the player at that path,
    // asked now; false when no reply came (no such player, or UDP lost it).
    bool DumpedValue(std::string const& path, std::string const& key, double* value) const
    {
        using namespace std::chrono_literals;
        std::size_t const known = ProgramHarness::ReadText(mReplies).size();
        Osc("ssss player " + path + " dump values");
        if (!ProgramHarness::WaitFor([&] { return ProgramHarness::ReadText(mReplies).size() > known; }, 3s, 20ms))
            return false;
        return ProgramOscLastDumpValue(ProgramHarness::ReadText(mReplies).substr(known), key, value);
    }

    // The sequences of the active document, asked over OSC ("s dump": the
    // node IDs of its folder's subs); -1 when no reply came.
    int SequencesAskedOverOsc() const
    {
        using namespace std::chrono_literals;
        std::size_t const known = ProgramHarness::ReadText(mReplies).size();
        Osc("s dump");
        std::string reply;
        if (!ProgramHarness::WaitFor(
                [&] {
                    reply = ProgramHarness::ReadText(mReplies).substr(known);
                    return reply.find("\"folder\"") != std::string::npos && reply.find('\n') != std::string::npos;
                },
                5s, 20ms))
            return -1;
        std::size_t const subs = reply.find("\"subs\"");
        if (subs == std::string::npos)
            return 0;
        std::istringstream line(reply.substr(subs + 6));
        int count = 0;
        for (long id = 0; line >> id;)
            ++count;
        return count;
    }

    // Waits until the time of the player at that path, asked over OSC,
    // reaches `seconds`: it has played that far, however slowly the machine
    // runs.
    bool PlayedTo(std::string const& path, double seconds) const
    {
        using namespace std::chrono_literals;
        double time = 0.0;
        return ProgramHarness::WaitFor([&] { return DumpedValue(path, "time", &time) && time >= seconds; }, 60s, 100ms);
    }

    // What the program's two outputs give for that long, recorded by
    // jack_capture; `during`, when given, runs once jack_capture is
    // connected to both. Fails when it does not end well or the recording
    // has not two channels.
    void CaptureOutputs(double seconds, ProgramRecording* recording, std::function<void()> const& during = {})
    {
        using namespace std::chrono_literals;
        std::string const name = "capture-" + std::to_string(++mCaptures);
        std::string const path = (mFolder / (name + ".wav")).string();
        std::string const log = (mFolder / (name + ".log")).string();
        ProgramProcess recorder;
        ASSERT_TRUE(
            recorder.Start("/usr/bin/jack_capture",
                           {"--channels", "2", "--port", "Orvel-Player:out_1", "--port", "Orvel-Player:out_2",
                            "--recording-time", std::to_string(seconds), "--no-stdin", "--disable-console", path},
                           ProgramHarness::Environment(mHome, ""), log));
        if (during) {
            ASSERT_TRUE(JackPortsWait(30.0, {"Orvel-Player:out_2=jack_capture"}).Wait())
                << "jack_capture did not connect: " << ProgramHarness::Tail(log);
            during();
        }
        int status = -1;
        ASSERT_TRUE(recorder.WaitForExit(std::chrono::milliseconds(static_cast<int>(seconds * 1000) + 60000), &status))
            << "jack_capture did not end: " << ProgramHarness::Tail(log);
        ASSERT_EQ(status, 0) << ProgramHarness::Tail(log);
        SF_INFO info = {};
        SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << "no recording: " << ProgramHarness::Tail(log);
        recording->channels = info.channels;
        recording->rate = info.samplerate;
        recording->samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels),
                                  0.0f);
        sf_readf_float(file, recording->samples.data(), info.frames);
        sf_close(file);
        ASSERT_EQ(recording->channels, 2);
    }

    // Ctrl+S (values set over OSC mark the document edited), then Ctrl+Q.
    void SaveAndQuit()
    {
        using namespace std::chrono_literals;
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        QuitAndCheckNothingIsLeft();
    }

    // oscdump's output: the program's replies since StartOscDump.
    std::string mReplies;
    ProgramProcess mOscDump;
    int mCaptures = 0;
};
