// Opening and saving documents in both file forms, beside a bare TinyXML
// parse and print of the same XML file. A document of n sequences holds, per
// sequence, one player and 16 tracks of 20 zones over 8 short sound files
// (registered, never loaded). The engine runs as the
// application does: undo and redo on, the history in a temporary file.
//
// Rows (time per open or save; items: sequences; bytes: the file's size):
//   bin_save/n       saving the binary form (built in memory, written
//                    beside the target, synced, renamed over it);
//   bin_open/n       opening the binary form: reading it, building the
//                    tree, writing the history's initial state;
//   xml_save/n       saving the XML form the same way;
//   xml_open/n       opening the XML form;
//   tinyxml_parse/n  reference: TiXmlDocument::LoadFile of the XML file;
//   tinyxml_print/n  reference: TiXmlDocument::SaveFile of that parsed
//                    file to another file.
// Times are the process's processor time (the XML parse of a large file runs
// on a thread of its own; waiting for the disk is not counted).
// Run: bench_engine_DocumentFilesBench [--benchmark_filter=...]

#include "bench/engine/support/BenchDocumentForm.h"
#include "bench/engine/support/BenchStereoSound.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"
#include "foundation/system/AKLog.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/objects/QVObjectFolderSequence.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kTracksPerSequence = 16;
constexpr unsigned int kZonesPerTrack = 20;
constexpr unsigned int kSounds = 8;
constexpr unsigned int kBinarySignature = 0x42454E43;  // 'BENC'
constexpr unsigned int kSaveAsOverwrite = 0x4000;

unsigned int sBinaryType = 0;
std::string sFolder;

using BenchDocumentForm::Node;
using BenchDocumentForm::SetSubs;

AKDictionary Track(unsigned int sequence, unsigned int track)
{
    AKDictionary dictionary = Node("track", "Track " + std::to_string(track + 1));
    AKValueArray zones;
    for (unsigned int zone = 0; zone < kZonesPerTrack; ++zone) {
        AKDictionary fields;
        fields.SetValue("pid", AKValueSetasUInt((sequence + track + zone) % kSounds + 1));
        fields.SetValue("beg", AKValueSetasFloat64(0.25 * zone));
        fields.SetValue("end", AKValueSetasFloat64(0.25 * zone + 1.5));
        fields.SetValue("scale", AKValueSetasFloat64(zone % 3 == 0 ? -1.0 : 1.0));
        zones.Push(AKValueSetasAKDictionary(fields));
    }
    dictionary.SetValue("Zones", AKValueSetasAKValueArray(zones));
    return dictionary;
}

std::string SoundPath(unsigned int k) { return sFolder + "/sound-" + std::to_string(k) + ".wav"; }

// Half a second of stereo silence.
void WriteSound(std::string const& path) { BenchStereoSound::Write(path, 48000, 24000); }

// The XML form of a document of n sequences.
AKDictionary DocumentForm(unsigned int sequences, char const* fileType)
{
    AKValueArray sequenceList;
    for (unsigned int s = 0; s < sequences; ++s) {
        AKDictionary sequence = Node("sequenc", "Sequence " + std::to_string(s + 1));
        AKValueArray subs;
        subs.Push(AKValueSetasAKDictionary(Node("atomic", "Player")));
        for (unsigned int t = 0; t < kTracksPerSequence; ++t)
            subs.Push(AKValueSetasAKDictionary(Track(s, t)));
        SetSubs(&sequence, subs);
        sequenceList.Push(AKValueSetasAKDictionary(sequence));
    }
    return BenchDocumentForm::Form(sequenceList, kSounds, SoundPath, fileType);
}

// Log lines are shown while the files are made, not while they are timed.
bool sShowLog = false;

void LogToError(char const* line)
{
    if (sShowLog)
        std::fputs(line, stderr);
}

struct Engine {
    Engine()
    {
        AKSetCustomLogMessageProc(&LogToError, false);
        QVLibEnv::Initialize(false);
        QVDocumentTypeMgr& types = QVDocumentTypeMgr::sShared;
        QVDocumentTypeInfo info(types.CountDocumentTypes() + 1, AKString("BenchBinary"), AKString("qvb"),
                                QVObjectFolderSequence::_ClassID(), QVObjectFolderCursor::_ClassID(),
                                QVObjectFolderTemp::_ClassID(), AKClassID());
        info.SetBinaryForm(kBinarySignature);
        types.RegisterDocumentTypeInfo(info);
        sBinaryType = types.CountDocumentTypes();
        char pattern[] = "/tmp/orvel-docbench-XXXXXX";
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

std::unique_ptr<QVDocument> NewDocument(unsigned int type)
{
    return std::make_unique<QVDocument>(type, kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
}

// The files of a document of n sequences, made once: "<n>.qvd" and "<n>.qvb".
struct Files {
    std::string xml;
    std::string bin;
};

Files const& FilesOf(unsigned int sequences)
{
    static std::map<unsigned int, Files> made;
    auto found = made.find(sequences);
    if (found != made.end())
        return found->second;
    TheEngine();
    sShowLog = true;
    Files files;
    std::string const stem = sFolder + "/" + std::to_string(sequences);
    files.xml = stem + ".qvd";
    files.bin = stem + ".qvb";
    std::string const form = stem + "-form.qvd";
    std::string const binaryForm = stem + "-form.xml";
    if (DocumentForm(sequences, "Score").SaveToXmlFile(AKFilePath(form.c_str()), true) != 0 ||
        DocumentForm(sequences, "BenchBinary").SaveToXmlFile(AKFilePath(binaryForm.c_str()), true) != 0)
        std::abort();
    auto document = NewDocument(sBinaryType);
    // The binary type takes the XML form as an import.
    if (document->OnDocumentImport(AKFilePath(binaryForm.c_str()), 0, nullptr) != 0 ||
        document->DoDocumentSaveAs(AKFilePath(files.bin.c_str()), kSaveAsOverwrite, nullptr) != 0)
        std::abort();
    auto xmlDocument = NewDocument(1);
    if (xmlDocument->OnDocumentOpen(AKFilePath(form.c_str()), 0, false) != 0 ||
        xmlDocument->DoDocumentSaveAs(AKFilePath(files.xml.c_str()), kSaveAsOverwrite, nullptr) != 0)
        std::abort();
    sShowLog = false;
    return made.emplace(sequences, files).first->second;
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

void Open(benchmark::State& state, unsigned int type, std::string const& path)
{
    for (auto _ : state) {
        auto document = NewDocument(type);
        if (document->OnDocumentOpen(AKFilePath(path.c_str()), 0, false) != 0)
            state.SkipWithError("open failed");
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    Count(state, path);
}

void Save(benchmark::State& state, unsigned int type, std::string const& source, char const* extension)
{
    auto document = NewDocument(type);
    if (document->OnDocumentOpen(AKFilePath(source.c_str()), 0, false) != 0)
        state.SkipWithError("open failed");
    std::string const target = source + "-saved" + extension;
    for (auto _ : state) {
        if (document->DoDocumentSaveAs(AKFilePath(target.c_str()), kSaveAsOverwrite, nullptr) != 0)
            state.SkipWithError("save failed");
    }
    Count(state, target);
}

void BM_bin_save(benchmark::State& state)
{
    Save(state, sBinaryType, FilesOf(static_cast<unsigned int>(state.range(0))).bin, ".qvb");
}

void BM_bin_open(benchmark::State& state)
{
    Open(state, sBinaryType, FilesOf(static_cast<unsigned int>(state.range(0))).bin);
}

void BM_xml_save(benchmark::State& state)
{
    Save(state, 1, FilesOf(static_cast<unsigned int>(state.range(0))).xml, ".qvd");
}

void BM_xml_open(benchmark::State& state) { Open(state, 1, FilesOf(static_cast<unsigned int>(state.range(0))).xml); }

void BM_tinyxml_parse(benchmark::State& state)
{
    std::string const& path = FilesOf(static_cast<unsigned int>(state.range(0))).xml;
    for (auto _ : state) {
        TiXmlDocument document;
        if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UNKNOWN))
            state.SkipWithError("parse failed");
        state.PauseTiming();
        document.Clear();
        state.ResumeTiming();
    }
    Count(state, path);
}

void BM_tinyxml_print(benchmark::State& state)
{
    std::string const& path = FilesOf(static_cast<unsigned int>(state.range(0))).xml;
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str(), TIXML_ENCODING_UNKNOWN))
        state.SkipWithError("parse failed");
    std::string const target = path + ".printed";
    for (auto _ : state) {
        if (!document.SaveFile(target.c_str()))
            state.SkipWithError("print failed");
    }
    Count(state, target);
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400);
    benchmark->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK(BM_bin_save)->Name("bin_save")->Apply(Sizes);
BENCHMARK(BM_bin_open)->Name("bin_open")->Apply(Sizes);
BENCHMARK(BM_xml_save)->Name("xml_save")->Apply(Sizes);
BENCHMARK(BM_xml_open)->Name("xml_open")->Apply(Sizes);
BENCHMARK(BM_tinyxml_parse)->Name("tinyxml_parse")->Apply(Sizes);
BENCHMARK(BM_tinyxml_print)->Name("tinyxml_print")->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
