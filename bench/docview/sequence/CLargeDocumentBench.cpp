// What a document of many sequences costs its window, drawn headless with
// Mesa's llvmpipe (an OSMesa context, no display) at 1280 x 800. Each
// sequence holds one track on a 5 s mono sine file and one player, and its
// slate stands where the document view puts a new one; the view shows what
// it shows at open, so most slates of a large document lie outside it or
// under others. For 10, 100 and 1000 sequences, one run each:
//
//   open_ms     the document view made over the document (every panel
//               built) and its first frame drawn;
//   frame_ms    the median of 10 still frames after it (schedule pass,
//               drawing, glFinish), the clock advanced 1/60 s a frame;
//   close_ms    the document view deleted (every panel let go).
//
// Each figure is also given against the same figure at 10 sequences
// (open_x10, frame_x10, close_x10; run the 10 case first): a cost in
// proportion to what is on screen stays near 1, a cost in proportion to the
// document grows with it. The manual time of an iteration is open + close.
//
// It needs the toolkit, so it builds in a Release folder with
// ORVEL_TOOLKIT=ON and ORVEL_BENCH=ON:
//   cmake --build build/release --target bench_docview_CLargeDocumentBench

#include "audio/providers/QVProvider.h"
#include "bench/docview/support/BenchSineFile.h"
#include "control/commands/QVCommands.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileSystemText.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsMgr.h"
#include "graphics/gl/AGLHelpers.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "widgets/services/LWidgetServices.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kSoundSeconds = 5.0;
constexpr int kStillFrames = 10;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class BenchServices : public LWidgetServices
{
public:
    BenchServices() { Install(this); }
    ~BenchServices() override { Install(nullptr); }
    double GetCurrentTime() const override { return now; }
    double now = 1000.0;
};

class BenchDocument : public QVDocument
{
public:
    BenchDocument() : QVDocument(1, kQVDocumentFlagPrivate) {}
};

struct Engine {
    Engine()
    {
        setenv("LIBGL_ALWAYS_INDIRECT", "1", 0);
        setenv("ORVEL_RESOURCES_DIR", ORVEL_BENCH_RESOURCES_DIR, 0);
        if (QVLibEnv::Initialize(false) != 0) {
            std::fprintf(stderr, "the engine does not start\n");
            std::exit(1);
        }
        gQVLib.realTime = false;
        QVCommands::BuildCommandInfoList();
        QVPrefs::sShared.SetGuiShowWaveformHD(false);
    }
};

// The GL context stays for the run; the document view comes and goes.
class Screen
{
public:
    Screen() : fBuffer(size_t(kWidth) * kHeight * 4)
    {
        fMesa = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (fMesa == nullptr || !OSMesaMakeCurrent(fMesa, fBuffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
            std::fprintf(stderr, "no OSMesa context\n");
            std::exit(1);
        }
        AGLHelpers::SetViewPortFor2D(kWidth, kHeight);
        AGLGraphicsMgr::Initialize(0x107);
    }
    ~Screen()
    {
        AGLGraphicsMgr::Terminate();
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(fMesa);
    }

private:
    std::vector<unsigned char> fBuffer;
    OSMesaContext fMesa = nullptr;
};

void BuildDocument(QVDocument& document, unsigned int sequences)
{
    std::filesystem::path const folder = std::filesystem::temp_directory_path() / "orvel-large-document-bench";
    std::filesystem::create_directories(folder);
    AKString enginePath;
    if (!AKEngineTextFromSystemText(WriteBenchSine((folder / "sine5.wav").string(), kSoundSeconds), &enginePath)) {
        std::fprintf(stderr, "no engine path for the sine file\n");
        std::exit(1);
    }
    if (document.OnDocumentNew(AKString("Large"), 0, false) != 0) {
        std::fprintf(stderr, "no document\n");
        std::exit(1);
    }
    QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    for (unsigned int s = 0; s < sequences; ++s) {
        QVObjectTrackArray tracks;
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        QVProvider* provider = nullptr;
        tracks[0]->InitWithSound(AKFilePath(enginePath), &provider, nullptr);
        if (provider != nullptr && provider->LoadSoundSync() != 0) {
            std::fprintf(stderr, "the sine file does not load\n");
            std::exit(1);
        }
        QVObjectSequence* sequence = nullptr;
        std::string const name = "Sequence " + std::to_string(s + 1);
        if (h->DoEasyNewSequenceWithNewTracks(&sequence, AKString(name.c_str()), &tracks) != 0) {
            std::fprintf(stderr, "no sequence\n");
            std::exit(1);
        }
        QVObjectPlayable* player = nullptr;
        h->DoEasyNewCursor(&player, AKString("Player"), 0, 1.0, sequence, kAKLinkModeLastChildren);
    }
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
}

// Let go before the program's exit: Mesa's own exit handlers leave no
// context to release by then.
std::unique_ptr<Screen> sScreen;

struct Figures {
    double open = 0, frame = 0, close = 0;
};

std::map<unsigned int, Figures> sFigures;

Figures Measure(unsigned int sequences)
{
    static Engine engine;
    if (sScreen == nullptr)
        sScreen = std::make_unique<Screen>();
    BenchServices services;
    BenchDocument document;
    BuildDocument(document, sequences);
    Figures figures;

    auto frame = [&](CRenderer& renderer) {
        services.now += kFrameSeconds;
        renderer.DoScheduleAll(services.now, 0);
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
        renderer.DrawRenderer(context);
        glFinish();
    };

    auto start = Clock::now();
    auto renderer = std::make_unique<CRenderer>(&document);
    renderer->ResizeRenderer(AGRect{0, 0, kWidth, kHeight});
    AKTreeActionParam refresh(document.GetTree());
    refresh.SetActionName(-1, AKString(""));
    renderer->NotifyGandlerListeners(refresh);
    frame(*renderer);
    figures.open = MillisecondsSince(start);
    if (renderer->GetDocMainPanel()->GetLayerOfSlates()->GetSequenceSlates().Count() != sequences) {
        std::fprintf(stderr, "not one slate per sequence\n");
        std::exit(1);
    }

    std::vector<double> frames;
    for (int i = 0; i < kStillFrames; ++i) {
        start = Clock::now();
        frame(*renderer);
        frames.push_back(MillisecondsSince(start));
    }
    std::sort(frames.begin(), frames.end());
    figures.frame = frames[frames.size() / 2];

    start = Clock::now();
    renderer.reset();
    figures.close = MillisecondsSince(start);
    return figures;
}

void BM_LargeDocument(benchmark::State& state)
{
    unsigned int const sequences = unsigned(state.range(0));
    Figures figures;
    for (auto _ : state) {
        figures = Measure(sequences);
        state.SetIterationTime((figures.open + figures.close) / 1000.0);
    }
    sFigures[sequences] = figures;
    state.counters["open_ms"] = figures.open;
    state.counters["frame_ms"] = figures.frame;
    state.counters["close_ms"] = figures.close;
    auto const base = sFigures.find(10);
    if (base != sFigures.end()) {
        state.counters["open_x10"] = figures.open / base->second.open;
        state.counters["frame_x10"] = figures.frame / base->second.frame;
        state.counters["close_x10"] = figures.close / base->second.close;
    }
}

}  // namespace

BENCHMARK(BM_LargeDocument)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sScreen.reset();
    return 0;
}
