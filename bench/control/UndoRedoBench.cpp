// Undo and redo of a track edit on a track of many zones, through the
// C-style interface with undo on (no real time): the edit (a cut of one
// second from the middle) is recorded once, then every iteration undoes it
// and redoes it.
//
// Rows (time of one undo plus one redo, the values set around them not
// counted; counters: peak_heap, the most bytes the heap held at once during
// one undo and redo above what it held before):
//   plain/z     nothing set outside commands;
//   outside/z   the track's volume and routing and the player's volume and
//               pan set outside commands (as a fader or OSC does) before
//               every undo and every redo.
// The second row must stay within twice the first in time and in memory.
// Run: bench_control_UndoRedoBench [--benchmark_filter=...]

#include "bench/engine/support/BenchStereoSound.h"
#include "control/cstyle/QVUniversalProcs.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The replaced operators below pair malloc with new and free with delete,
// which the compiler cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<long long> sHeld{0};
std::atomic<long long> sPeak{0};

void Note(void* block)
{
    if (block == nullptr)
        return;
    long long const held = sHeld.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                           static_cast<long long>(malloc_usable_size(block));
    long long peak = sPeak.load();
    while (held > peak && !sPeak.compare_exchange_weak(peak, held)) {
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    void* const block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    Note(block);
    return block;
}

void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    sHeld.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
    std::free(block);
}

void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }

namespace {

std::string sSound;

void Ignore(char const*) {}

// Five seconds of a stereo ramp.
void WriteSound(std::string const& path)
{
    BenchStereoSound::Write(path, 44100, 5 * 44100,
                            [](std::size_t i) { return 0.25f * static_cast<float>((i / 2) % 100) / 100.0f; });
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    char pattern[] = "/tmp/orvel-undobench-XXXXXX";
    char const* const made = mkdtemp(pattern);
    if (made == nullptr)
        std::abort();
    sSound = std::string(made) + "/tone.wav";
    WriteSound(sSound);
    if (_QX_initialize("RealTime=0;UndoRedo=1;", &Ignore) != 0)
        std::abort();
}

double Duration(int document, int track)
{
    double value = 0.0;
    _QX_getObjectParameter(document, track, "track", "duration", 0, &value, nullptr, nullptr);
    return value;
}

// A document whose track holds `zones` zones of two stretches of the sound
// in turn (built with the history off), the cut recorded.
struct Document {
    int document = 0;
    int sequence = 0;
    int track = 0;
    int player = 0;

    explicit Document(unsigned int zones)
    {
        Start();
        _QX_newDocument("bench", &document);
        _QX_createSequenceWithSound(document, "", sSound.c_str(), &sequence);
        int* ids = nullptr;
        int count = 0;
        _QX_getSubTracks(document, sequence, &ids, &count);
        track = count > 0 ? ids[0] : 0;
        _QX_getAttachedPlayers(document, sequence, &ids, &count);
        player = count > 0 ? ids[0] : sequence;
        int result = 0;
        _QX_historyOnDocument(document, "disabon", &result);
        _QX_commandOnTracks(document, track, "remove", 0.0, 100.0, 0.0, 0.0);
        _QX_insertTrackWithSound(document, track, sSound.c_str(), 0.01, 0.013, 0.0);
        _QX_insertTrackWithSound(document, track, sSound.c_str(), 0.0, 0.002, 0.0);
        unsigned int made = 2;
        for (; made * 2 <= zones; made *= 2) {
            double const duration = Duration(document, track);
            _QX_commandOnTracks(document, track, "copy", 0.0, duration, 0.0, 0.0);
            _QX_commandOnTracks(document, track, "pasteAt", 0.0, 0.0, duration, 0.0);
        }
        for (; made < zones; ++made)
            _QX_insertTrackWithSound(document, track, sSound.c_str(), 0.1, 0.104, 0.0);
        _QX_historyOnDocument(document, "disaboff", &result);
        _QX_historyOnDocument(document, "reopen", &result);
        double const middle = Duration(document, track) / 2.0;
        if (_QX_commandOnTracks(document, track, "cut", middle - 0.5, middle + 0.5, 0.0, 0.0) != 0)
            std::abort();
    }
    ~Document() { _QX_closeDocument(document); }

    void SetOutside(double value)
    {
        _QX_setObjectParameter(document, track, "track", "volume", 0, value, 0.0);
        _QX_setObjectParameter(document, track, "track", "fillOut", 0, value < -5.0 ? 1.0 : 0.0, 0.0);
        _QX_setObjectParameter(document, player, "playable", "volume", 0, value / 2.0, 0.0);
        _QX_setObjectParameter(document, player, "playable", "panora", 0, value / 20.0, 0.0);
    }
};

// Only the undo and the redo are timed, not the values set around them.
void Run(benchmark::State& state, bool outside)
{
    Document document(static_cast<unsigned int>(state.range(0)));
    long long peak = 0;
    double value = -3.0;
    for (auto _ : state) {
        if (outside)
            document.SetOutside(value);
        sPeak.store(sHeld.load());
        long long const base = sHeld.load();
        auto const start = std::chrono::steady_clock::now();
        if (_QX_commandOnDocument(document.document, "undo", nullptr, 0, nullptr, nullptr) != 0)
            std::abort();
        auto const undone = std::chrono::steady_clock::now();
        if (outside)
            document.SetOutside(value - 1.0);
        auto const again = std::chrono::steady_clock::now();
        if (_QX_commandOnDocument(document.document, "redo", nullptr, 0, nullptr, nullptr) != 0)
            std::abort();
        auto const redone = std::chrono::steady_clock::now();
        peak = std::max(peak, sPeak.load() - base);
        state.SetIterationTime(std::chrono::duration<double>((undone - start) + (redone - again)).count());
        value = value < -20.0 ? -3.0 : value - 2.0;
    }
    state.counters["peak_heap"] = static_cast<double>(peak);
    state.counters["zones"] = static_cast<double>(state.range(0));
}

void BM_UndoRedo_plain(benchmark::State& state) { Run(state, false); }
void BM_UndoRedo_outside(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_UndoRedo_plain)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo_outside)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
