#pragma once

// What the engine's benchmarks share: one engine for the program, loaded
// stereo sine sounds written once, one-zone tracks of them, block time
// percentiles, and a console reporter that keeps each row's time for the
// ratios printed after the run.

#include "audio/providers/QVProviderMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "engine/tracks/QVTrackZoneArray.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr double kEngineBenchSoundSeconds = 10.0;

// The engine, started at the first call and stopped at exit. Players loop
// over their whole sequence, so that they play for a whole run.
inline void StartEngineForBench()
{
    struct Engine {
        Engine()
        {
            QVLibEnv::Initialize(false);
            QVPrefs::sShared.SetSequenceFullSeqInLoopMode(true);
        }
        ~Engine() { QVLibEnv::Terminate(); }
    };
    static Engine sEngine;
}

// A new registered, loaded stereo sound of kEngineBenchSoundSeconds at that
// rate: a 440 Hz sine of that amplitude (0: silence), in 32-bit floats or
// 16-bit integers, its file written for it alone (so that it is mapped on
// its own). Null when it cannot be written or loaded.
inline QVProvider* NewEngineBenchSound(int rate, bool integers, double amplitude)
{
    static unsigned int sWritten = 0;
    std::string const path =
        "/tmp/orvel-enginebench-" + std::to_string(getpid()) + "-" + std::to_string(sWritten++) + ".wav";
    SF_INFO info = {};
    info.channels = 2;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | (integers ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return nullptr;
    auto const frames = static_cast<unsigned long long>(kEngineBenchSoundSeconds * rate);
    // The last sine made is kept for the next sound of its kind (a scene
    // may write a hundred).
    static std::vector<float> sSamples;
    static int sRate = 0;
    static double sAmplitude = 0.0;
    if (sSamples.size() != frames * 2 || sRate != rate || sAmplitude != amplitude) {
        sSamples.assign(frames * 2, 0.0f);
        for (unsigned long long f = 0; f < frames; ++f)
            for (unsigned int c = 0; c < 2; ++c)
                sSamples[f * 2 + c] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 440.0 * f / rate + c));
        sRate = rate;
        sAmplitude = amplitude;
    }
    std::vector<float> const& samples = sSamples;
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(AKFilePath(path.c_str()));
    bool const loaded = sound != nullptr && sound->LoadSoundSync() == 0;
    std::remove(path.c_str());
    return loaded ? sound : nullptr;
}

// NewEngineBenchSound made once per kind and shared by every caller.
inline QVProvider* EngineBenchSound(int rate, bool integers, double amplitude)
{
    struct Made {
        int rate;
        bool integers;
        double amplitude;
        QVProvider* sound;
    };
    static std::vector<Made> sMade;
    for (Made const& made : sMade)
        if (made.rate == rate && made.integers == integers && made.amplitude == amplitude)
            return made.sound;
    QVProvider* const sound = NewEngineBenchSound(rate, integers, amplitude);
    if (sound != nullptr)
        sMade.push_back({rate, integers, amplitude, sound});
    return sound;
}

// A new track of one zone playing the whole sound.
inline QVObjectTrack* NewOneZoneBenchTrack(QVProvider* sound)
{
    QVObjectTrack* const track = AKNew<QVObjectTrack>("%s", "");
    QVTrackZoneArray zones;
    QVTrackZone zone = QVTrackZone::MakeSafe(sound->GetID(), 0.0, kEngineBenchSoundSeconds, 1.0);
    zone.SetProvider(sound);
    zones.Push(zone);
    zones.UpdateZonesLocalTime(nullptr, nullptr, kQVTrackZoneFadeDurationDefault);
    track->InitWithTrackZones(zones);
    return track;
}

// The smallest, the median, the p99 and the largest of the block times
// measured (s), as counters in microseconds (the smallest and the median
// stand on a busy machine, where other programs' bursts lift the mean).
inline void SetBlockTimeCounters(benchmark::State& state, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    state.counters["min_us"] = times.empty() ? 0.0 : times.front() * 1e6;
    state.counters["p50_us"] = times.empty() ? 0.0 : times[times.size() / 2] * 1e6;
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100] * 1e6;
    state.counters["max_us"] = times.empty() ? 0.0 : times.back() * 1e6;
}

// The usual table, keeping each row's processor time (single runs, or the
// median of repetitions) for the ratios a benchmark prints in Finalize.
class BenchRowTimesReporter : public benchmark::ConsoleReporter
{
public:
    struct Row {
        std::string name;  // "function/args"
        double seconds;
        double p50Seconds;  // the row's "p50_us" counter, else 0
        double minSeconds;  // the row's "min_us" counter, else 0
    };

    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            if (run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median") {
                auto const counter = [&run](char const* name) {
                    auto const found = run.counters.find(name);
                    return found != run.counters.end() ? found->second.value * 1e-6 : 0.0;
                };
                mRows.push_back({run.run_name.function_name + "/" + run.run_name.args,
                                 run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
                                 counter("p50_us"), counter("min_us")});
            }
        }
    }

protected:
    std::vector<Row> const& Rows() const { return mRows; }
    Row const* Find(std::string const& name) const
    {
        for (Row const& row : mRows)
            if (row.name == name)
                return &row;
        return nullptr;
    }

private:
    std::vector<Row> mRows;
};
