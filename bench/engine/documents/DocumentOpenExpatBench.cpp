// The engine's open of a document beside expat parsing the same bytes into
// the same text. A document of n sequences is as the program writes one
// made by New Sequences With Sounds: per sequence, one track of one zone
// over a short sound and one player (the sounds are 8 files, registered,
// never loaded: the open is timed, not the sound files' reads).
//
// Rows (processor time per open; items: sequences; bytes: the file's size):
//   engine_open/n  QVDocument::OnDocumentOpen of the XML file, as the
//                  program opens one (undo and redo on): reading it, the
//                  XML parse, the dictionary, the objects and the tree;
//   expat_text/n   reference: the file read whole into expat's buffer and
//                  parsed by expat, every element's name, attribute names
//                  and values and character data copied into one string
//                  (what a parse that keeps the text must do at least).
// The ratio engine_open / expat_text at 3,000 is the figure followed.
// Run: taskset -c 2 bench_engine_DocumentOpenExpatBench
//          --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "bench/engine/support/BenchDocumentForm.h"
#include "bench/engine/support/BenchStereoSound.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kSounds = 8;
constexpr unsigned int kSaveAsOverwrite = 0x4000;

std::string sFolder;

using BenchDocumentForm::Node;
using BenchDocumentForm::SetSubs;

std::string SoundPath(unsigned int k) { return sFolder + "/sound-" + std::to_string(k) + ".wav"; }

// A tenth of a second of stereo silence.
void WriteSound(std::string const& path) { BenchStereoSound::Write(path, 44100, 4410); }

AKDictionary Track(unsigned int sequence)
{
    AKDictionary dictionary = Node("track", "");
    AKDictionary zone;
    zone.SetValue("pid", AKValueSetasUInt(sequence % kSounds + 1));
    zone.SetValue("beg", AKValueSetasFloat64(0.0));
    zone.SetValue("end", AKValueSetasFloat64(0.1));
    AKValueArray zones;
    zones.Push(AKValueSetasAKDictionary(zone));
    dictionary.SetValue("Zones", AKValueSetasAKValueArray(zones));
    return dictionary;
}

AKDictionary DocumentForm(unsigned int sequences)
{
    AKValueArray sequenceList;
    for (unsigned int s = 0; s < sequences; ++s) {
        AKDictionary sequence = Node("sequenc", "S" + std::to_string(s + 1));
        AKValueArray subs;
        subs.Push(AKValueSetasAKDictionary(Node("atomic", "")));
        subs.Push(AKValueSetasAKDictionary(Track(s)));
        SetSubs(&sequence, subs);
        sequenceList.Push(AKValueSetasAKDictionary(sequence));
    }
    return BenchDocumentForm::Form(sequenceList, kSounds, SoundPath, "Score");
}

bool sShowLog = false;

void LogToError(char const* line)
{
    if (sShowLog)
        std::fputs(line, stderr);
}

struct Engine {
    Engine()
    {
        // Freed blocks stay in the heap for the next iteration: returned to
        // the system, each iteration's large blocks came back as fresh pages
        // whose faults made a row's time follow the heap that the rows before
        // it left (expat's 3,000 took 0.05 to 0.9 s). Both rows run alike.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        AKSetCustomLogMessageProc(&LogToError, false);
        QVLibEnv::Initialize(false);
        char pattern[] = "/tmp/orvel-openbench-XXXXXX";
        char const* made = mkdtemp(pattern);
        if (made == nullptr)
            std::abort();
        sFolder = made;
        for (unsigned int k = 1; k <= kSounds; ++k)
            WriteSound(SoundPath(k));
    }
    ~Engine() { std::system(("rm -rf '" + sFolder + "'").c_str()); }
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

std::unique_ptr<QVDocument> NewDocument()
{
    return std::make_unique<QVDocument>(1, kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
}

// The document of n sequences as the engine saves it, made once.
std::string const& FileOf(unsigned int sequences)
{
    static std::map<unsigned int, std::string> made;
    auto found = made.find(sequences);
    if (found != made.end())
        return found->second;
    TheEngine();
    sShowLog = true;
    std::string const stem = sFolder + "/" + std::to_string(sequences);
    std::string const form = stem + "-form.qvd";
    std::string const path = stem + ".qvd";
    if (DocumentForm(sequences).SaveToXmlFile(AKFilePath(form.c_str()), true) != 0)
        std::abort();
    auto document = NewDocument();
    if (document->OnDocumentOpen(AKFilePath(form.c_str()), 0, false) != 0 ||
        document->DoDocumentSaveAs(AKFilePath(path.c_str()), kSaveAsOverwrite, nullptr) != 0)
        std::abort();
    sShowLog = false;
    return made.emplace(sequences, path).first->second;
}

long long FileSize(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

void Count(benchmark::State& state, std::string const& path)
{
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void BM_engine_open(benchmark::State& state)
{
    std::string const& path = FileOf(static_cast<unsigned int>(state.range(0)));
    for (auto _ : state) {
        auto document = NewDocument();
        if (document->OnDocumentOpen(AKFilePath(path.c_str()), 0, false) != 0)
            state.SkipWithError("open failed");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    Count(state, path);
}

// The text of a parse: each element's name, its attributes' names and
// values, and its character data, copied one after the other (a zero byte
// after each) into one string.
struct ExpatText {
    std::string text;
    static void Start(void* data, XML_Char const* name, XML_Char const** attributes)
    {
        auto* self = static_cast<ExpatText*>(data);
        self->text.append(name).push_back('\0');
        for (XML_Char const** a = attributes; *a != nullptr; ++a)
            self->text.append(*a).push_back('\0');
    }
    static void End(void*, XML_Char const*) {}
    static void Characters(void* data, XML_Char const* s, int length)
    {
        auto* self = static_cast<ExpatText*>(data);
        self->text.append(s, static_cast<std::size_t>(length)).push_back('\0');
    }
};

// The file is read whole into expat's own buffer, as an expat program reads
// a file it parses at once, and the text has room for the file's bytes (it
// holds fewer): the reference's large blocks are taken once an iteration,
// not grown by doubling and copied.
void BM_expat_text(benchmark::State& state)
{
    std::string const& path = FileOf(static_cast<unsigned int>(state.range(0)));
    int const size = static_cast<int>(FileSize(path));
    for (auto _ : state) {
        ExpatText text;
        text.text.reserve(static_cast<std::size_t>(size));
        XML_Parser const parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &text);
        XML_SetElementHandler(parser, &ExpatText::Start, &ExpatText::End);
        XML_SetCharacterDataHandler(parser, &ExpatText::Characters);
        void* const buffer = XML_GetBuffer(parser, size);
        std::FILE* const file = std::fopen(path.c_str(), "rb");
        bool const read = buffer != nullptr && file != nullptr &&
                          std::fread(buffer, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
        if (file != nullptr)
            std::fclose(file);
        if (!read || XML_ParseBuffer(parser, size, 1) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(text.text.data());
    }
    Count(state, path);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(100)->Arg(1000)->Arg(3000);
    benchmark->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_engine_open)->Name("engine_open")->Apply(Sizes);
BENCHMARK(BM_expat_text)->Name("expat_text")->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
