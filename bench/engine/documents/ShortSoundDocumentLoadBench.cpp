// The engine's own load of a document of many short sounds: one sequence of
// one player and one track of 10,000 zones, each playing the whole of its
// own 0.1 s stereo 16-bit WAV at 44.1 kHz, opened from its XML file with
// undo and redo on (as the program opens it) and every sound loaded
// (mapped), as the engine does it alone (no loader thread: the sounds load
// as the document opens). The program's time to show the same document's
// window and finish loading its sounds ("# PROVIDERS: Has finished to load
// some sounds (10000 in total).") is measured against this figure; the 10
// row is the fixed cost.
//
// Rows (one open each, the document deleted and every sound released
// between them; wall time, as a person waits for it):
//   open_and_load/<sounds>   OnDocumentOpen of the file until the provider
//                            manager has finished that many sounds;
//                            counter us_per_sound.
// The files are written into a temporary folder, removed at the end unless
// ORVEL_BENCH_KEEP_FILES is set (its path is printed then: the program can
// be run on the same document: bench/app/short-sound-document-program.sh
// times the program on it).
// Run: bench_engine_ShortSoundDocumentLoadBench [--benchmark_filter=...]

#include "bench/engine/support/BenchDocumentForm.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "foundation/system/AKLog.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "audio/providers/QVProviderMgr.h"
#include "audio/providers/QVProviderReleaseQueue.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/environment/QVLibEnv.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr sf_count_t kSoundFrames = kRate / 10;

std::string sFolder;

void LogNothing(char const*) {}

std::string SoundPath(unsigned int k) { return sFolder + "/sound-" + std::to_string(k) + ".wav"; }
std::string DocumentPath(unsigned int sounds) { return sFolder + "/short-" + std::to_string(sounds) + ".qvd"; }

// 0.1 s of a stereo tone, a different pitch per sound.
bool WriteSound(std::string const& path, unsigned int k)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> frames(static_cast<size_t>(2 * kSoundFrames));
    for (sf_count_t f = 0; f < kSoundFrames; ++f)
        frames[static_cast<size_t>(2 * f)] = frames[static_cast<size_t>(2 * f + 1)] =
            static_cast<float>(0.25 * ((f * (k % 50 + 1)) % 100) / 100.0);
    bool const written = sf_writef_float(file, frames.data(), kSoundFrames) == kSoundFrames;
    return sf_close(file) == 0 && written;
}

using BenchDocumentForm::Node;
using BenchDocumentForm::SetSubs;

// The XML form: sound k (1-based) is provider k, and zone k plays it whole.
AKDictionary DocumentForm(unsigned int sounds)
{
    AKDictionary track = Node("track", "Track 1");
    AKValueArray zones;
    for (unsigned int k = 1; k <= sounds; ++k) {
        AKDictionary fields;
        fields.SetValue("pid", AKValueSetasUInt(k));
        fields.SetValue("beg", AKValueSetasFloat64(0.0));
        fields.SetValue("end", AKValueSetasFloat64(0.1));
        fields.SetValue("scale", AKValueSetasFloat64(1.0));
        zones.Push(AKValueSetasAKDictionary(fields));
    }
    track.SetValue("Zones", AKValueSetasAKValueArray(zones));
    AKDictionary sequence = Node("sequenc", "Sequence 1");
    AKValueArray subs;
    subs.Push(AKValueSetasAKDictionary(Node("atomic", "Player")));
    subs.Push(AKValueSetasAKDictionary(track));
    SetSubs(&sequence, subs);
    AKValueArray sequenceList;
    sequenceList.Push(AKValueSetasAKDictionary(sequence));
    return BenchDocumentForm::Form(sequenceList, sounds, SoundPath, "Score");
}

struct Engine {
    Engine()
    {
        AKSetCustomLogMessageProc(&LogNothing, false);
        QVLibEnv::Initialize(false);
        QVAudioResourcePrefs::sShared.providerUseMemoryMapping = true;
        char pattern[] = "/tmp/orvel-shortdoc-XXXXXX";
        char const* made = mkdtemp(pattern);
        if (made != nullptr)
            sFolder = made;
    }
    ~Engine()
    {
        if (sFolder.empty())
            return;
        if (std::getenv("ORVEL_BENCH_KEEP_FILES") != nullptr)
            std::printf("files kept in %s\n", sFolder.c_str());
        else
            std::system(("rm -rf '" + sFolder + "'").c_str());
    }
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

// The sounds and the document file of that many sounds, written once.
bool MakeFiles(unsigned int sounds)
{
    static unsigned int sWritten = 0;
    if (sFolder.empty())
        return false;
    for (; sWritten < sounds; ++sWritten)
        if (!WriteSound(SoundPath(sWritten + 1), sWritten + 1))
            return false;
    std::string const path = DocumentPath(sounds);
    return access(path.c_str(), F_OK) == 0 || DocumentForm(sounds).SaveToXmlFile(AKFilePath(path.c_str()), true) == 0;
}

void OpenAndLoad(benchmark::State& state)
{
    TheEngine();
    auto const sounds = static_cast<unsigned int>(state.range(0));
    if (!MakeFiles(sounds)) {
        state.SkipWithError("the files could not be written");
        return;
    }
    QVProviderMgr& manager = QVProviderMgr::sShared;
    std::string const path = DocumentPath(sounds);
    double total = 0.0;
    for (auto _ : state) {
        manager.RemoveAllProviders(nullptr);
        QVProviderReleaseQueue::sShared.ForcePurge();
        unsigned int const before = manager.GetFinishedCount();
        auto document = std::make_unique<QVDocument>(1, kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
        auto const start = std::chrono::steady_clock::now();
        if (document->OnDocumentOpen(AKFilePath(path.c_str()), 0, false) != 0) {
            state.SkipWithError("open failed");
            return;
        }
        // Loads the engine started and did not finish as the document opened.
        manager.LoadAllProvidersSoundFileSync();
        double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (manager.GetFinishedCount() - before < sounds) {
            state.SkipWithError("not every sound loaded");
            return;
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_sound"] = state.iterations() > 0 ? total / state.iterations() / sounds * 1e6 : 0.0;
}

}  // namespace

BENCHMARK(OpenAndLoad)
    ->Name("open_and_load")
    ->Arg(10)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
