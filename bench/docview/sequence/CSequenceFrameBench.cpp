// One frame of a document window's view of sequence slates, drawn headless
// with Mesa's llvmpipe (an OSMesa context, no display) at 1280 x 800: the
// document renderer over a document of sequences of 16 tracks each, every
// track on a 20 s mono sine file with its waveform shown. The slates stand
// in rows of 8; the view shows the first two rows whatever the count, so a
// larger document adds slates outside the view. Each iteration is one
// frame, timed on its own: the schedule pass (animations, follow steps),
// drawing the panel tree and glFinish, with the clock advanced 1/60 s a
// frame after a few frames that warm every cache. Reported: the median,
// the 99th percentile and the slowest frame in milliseconds against the
// 16.7 ms of a 60 Hz frame. With ORVEL_BENCH_FRAME_PPM naming a file, the
// last frame of the still case is saved there as a PPM image.
//
//   Still       nothing changes between frames.
//   Playing     every sequence has a playing cursor that its slate follows:
//               the cursor advances 1/60 s a frame (standing in for the
//               audio thread), so every page scrolls and the waveform tiles
//               slide and are filled in at the page's edge.
//   Zoom        each frame zooms every sequence's time scale by one step
//               (in and out in turn): every waveform tile is drawn again.
//               60 frames only: each one redraws every tile.
//   Sequences   the still case for 1, 4, 16 and 64 sequences.
//
// Run it pinned with taskset, with LP_NUM_THREADS set or not: llvmpipe
// draws with as many threads as cores it may run on unless told otherwise.
// The label names the GL renderer; lp_threads counts llvmpipe's threads.
// It needs the toolkit, so it builds in a Release folder of its own:
//   CC=gcc CXX=g++ scripts/configure.sh build/release-docview
//     -DCMAKE_BUILD_TYPE=Release -DORVEL_BENCH=ON -DORVEL_TEST_SET=optimised
//   cmake --build build/release-docview --target bench_docview_CSequenceFrameBench

#include "audio/providers/QVProvider.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "docview/layer/CSlateFollow.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileSystemText.h"
#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsMgr.h"
#include "graphics/gl/AGLHelpers.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "widgets/services/LWidgetServices.h"
#include "bench/docview/support/BenchSineFile.h"
#include "bench/widgets/renderer/GLFrameFile.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr unsigned int kTracks = 16;
constexpr double kSoundSeconds = 20.0;
constexpr int kFrames = 1000;
// The zoom case redraws every tile of every slate each frame, over a second
// a frame under llvmpipe: a thousand of them would take longer than a run
// may. Its frame count is in its name and its "frames" counter.
constexpr int kZoomFrames = 60;
constexpr unsigned int kColumns = 8;
constexpr double kGridOrigin = 1000.0;

// The clock the widgets read: the bench's own, advanced a frame at a time.
class BenchServices : public LWidgetServices
{
public:
    BenchServices() { Install(this); }
    ~BenchServices() override { Install(nullptr); }
    double GetCurrentTime() const override { return now; }
    double now = 1000.0;
};

// A document of its own: no window, no host.
class BenchDocument : public QVDocument
{
public:
    BenchDocument() : QVDocument(1, kQVDocumentFlagPrivate) {}
};

std::string WriteSine(std::filesystem::path const& folder)
{
    return WriteBenchSine((folder / "sine.wav").string(), kSoundSeconds);
}

class View
{
public:
    explicit View(unsigned int sequences) : fBuffer(size_t(kWidth) * kHeight * 4)
    {
        fMesa = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (fMesa == nullptr || !OSMesaMakeCurrent(fMesa, fBuffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
            std::fprintf(stderr, "no OSMesa context\n");
            std::exit(1);
        }
        AGLHelpers::SetViewPortFor2D(kWidth, kHeight);
        AGLGraphicsMgr::Initialize(0x107);
        BuildDocument(sequences);
        fRenderer = std::make_unique<CRenderer>(&fDocument);
        fRenderer->ResizeRenderer(AGRect{0, 0, kWidth, kHeight});
        AKTreeActionParam refresh(fDocument.GetTree());
        refresh.SetActionName(-1, AKString(""));
        fRenderer->NotifyGandlerListeners(refresh);
        Arrange();
    }
    ~View()
    {
        fRenderer.reset();
        AGLGraphicsMgr::Terminate();
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(fMesa);
    }

    // One frame, in milliseconds.
    double Frame()
    {
        fServices.now += kFrameSeconds;
        auto const start = std::chrono::steady_clock::now();
        fRenderer->DoScheduleAll(fServices.now, 0);
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
        fRenderer->DrawRenderer(context);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    void Play(bool on)
    {
        for (QVObjectPlayable* cursor : fCursors)
            cursor->SetUserPlay(on ? 1 : 0);
    }
    // What the audio thread would do in a frame: every cursor one frame on,
    // back to the start before the sound's end.
    void AdvanceCursors()
    {
        for (QVObjectPlayable* cursor : fCursors) {
            double t = cursor->GetUserTime() + kFrameSeconds;
            if (t > kSoundSeconds - 2.0)
                t = 1.0;
            cursor->LowSetUserTimeAndSpan(t, cursor->GetUserSpan(), false);
        }
    }
    void ZoomEverySequence(double coefficient)
    {
        for (CSlateSequence* slate : Layer()->GetSequenceSlates()) {
            LSharedScale& scale = slate->GetSharedScale();
            scale.SetPageSizeByZooming(coefficient);
            scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
        }
    }

    void SaveFrame(char const* path) const { SaveGLFrame(path, kWidth, kHeight); }
    unsigned int SlateCount() const { return Layer()->GetSequenceSlates().Count(); }

private:
    CLayerSlates* Layer() const { return fRenderer->GetDocMainPanel()->GetLayerOfSlates(); }

    void BuildDocument(unsigned int sequences)
    {
        std::filesystem::path const folder = std::filesystem::temp_directory_path() / "orvel-frame-bench";
        std::filesystem::create_directories(folder);
        AKString enginePath;
        if (!AKEngineTextFromSystemText(WriteSine(folder), &enginePath)) {
            std::fprintf(stderr, "no engine path for the sine file\n");
            std::exit(1);
        }
        if (fDocument.OnDocumentNew(AKString("Frames"), 0, false) != 0) {
            std::fprintf(stderr, "no document\n");
            std::exit(1);
        }
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&fDocument);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        for (unsigned int s = 0; s < sequences; ++s) {
            QVObjectTrackArray tracks;
            for (unsigned int t = 0; t < kTracks; ++t) {
                tracks.Push(AKNew<QVObjectTrack>("%s", ""));
                QVProvider* provider = nullptr;
                tracks[t]->InitWithSound(AKFilePath(enginePath), &provider, nullptr);
                if (provider != nullptr && provider->LoadSoundSync() != 0) {
                    std::fprintf(stderr, "the sine file does not load\n");
                    std::exit(1);
                }
            }
            QVObjectSequence* sequence = nullptr;
            std::string const name = "Sequence " + std::to_string(s + 1);
            if (h->DoEasyNewSequenceWithNewTracks(&sequence, AKString(name.c_str()), &tracks) != 0) {
                std::fprintf(stderr, "no sequence\n");
                std::exit(1);
            }
            QVObjectPlayable* cursor = nullptr;
            h->DoEasyNewCursor(&cursor, AKString("Cursor"), 0, 1.0, sequence, kAKLinkModeLastChildren);
            if (cursor != nullptr) {
                sequence->SetPlayableFollow(cursor->GetID());
                fCursors.push_back(cursor);
            }
        }
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
    }

    // The slates in rows of 8 at scale 1, a page of 4 s each; the view on
    // the first two rows (the 16 first slates fill it at the layer's
    // smallest zoom).
    void Arrange()
    {
        ATArray<CSlateSequence*> const& slates = Layer()->GetSequenceSlates();
        if (slates.Count() == 0) {
            std::fprintf(stderr, "no sequence slate\n");
            std::exit(1);
        }
        AGSize cell{0, 0};
        for (CSlateSequence* slate : slates) {
            slate->SetSlateScale(1.0);
            cell.width = std::max(cell.width, slate->GetSlateSize().width * 1.05);
            cell.height = std::max(cell.height, slate->GetSlateSize().height * 1.05);
        }
        unsigned int index = 0;
        for (CSlateSequence* slate : slates) {
            unsigned int const column = index % kColumns, row = index / kColumns;
            slate->SetSlateOrigin(
                AGPoint{kGridOrigin + cell.width * (column + 0.5), kGridOrigin + cell.height * (row + 0.5)});
            LSharedScale& scale = slate->GetSharedScale();
            scale.SetPageInterval(AGInterval{0, 4 * kCSlateSecondToMapUnit});
            scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
            ++index;
        }
        Layer()->SetLayerCenter(AGPoint{kGridOrigin + cell.width * kColumns / 2, kGridOrigin + cell.height});
        Layer()->SetLayerZoomCoeff(std::min(kWidth / (kColumns * cell.width), kHeight / (2 * cell.height)));
    }

    std::vector<unsigned char> fBuffer;
    OSMesaContext fMesa = nullptr;
    BenchServices fServices;
    BenchDocument fDocument;
    std::unique_ptr<CRenderer> fRenderer;
    std::vector<QVObjectPlayable*> fCursors;
};

// The engine started once for the run, off the audio path.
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

// The view of the given number of sequences, kept between the benchmarks
// that share it, and let go before the program's exit (Mesa's own exit
// handlers leave no context to release by then).
std::unique_ptr<View> sView;
unsigned int sViewSequences = 0;

View& SharedView(unsigned int sequences)
{
    static Engine engine;
    if (sView == nullptr || sViewSequences != sequences) {
        sView.reset();
        sView = std::make_unique<View>(sequences);
        sViewSequences = sequences;
        for (int i = 0; i < 30; ++i)
            sView->Frame();
    }
    return *sView;
}

// The threads llvmpipe rasterises on ("llvmpipe-N"); none when it draws in
// the calling thread (LP_NUM_THREADS=0, or a single core to run on).
unsigned int RasteriserThreads()
{
    unsigned int count = 0;
    std::error_code error;
    for (auto const& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name.rfind("llvmpipe", 0) == 0 ? 1 : 0;
    }
    return count;
}

void Report(benchmark::State& state, std::vector<double> frames, View const& view)
{
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    double const p99 = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
    state.counters["p50_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = frames.back();
    state.counters["frames"] = double(frames.size());
    state.counters["p99_of_budget"] = p99 / kBudgetMs;
    state.counters["slates"] = view.SlateCount();
    state.counters["lp_threads"] = RasteriserThreads();
    char const* const renderer = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
    state.SetLabel(renderer != nullptr ? renderer : "?");
}

template <class Before>
void Frames(benchmark::State& state, unsigned int sequences, Before before)
{
    View& view = SharedView(sequences);
    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        before(view);
        double const ms = view.Frame();
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    Report(state, frames, view);
}

void BM_Still(benchmark::State& state)
{
    Frames(state, 16, [](View&) {});
    if (char const* path = std::getenv("ORVEL_BENCH_FRAME_PPM"))
        SharedView(16).SaveFrame(path);
}

void BM_PlayingFollowed(benchmark::State& state)
{
    SharedView(16).Play(true);
    Frames(state, 16, [](View& v) { v.AdvanceCursors(); });
    SharedView(16).Play(false);
}

void BM_ZoomStep(benchmark::State& state)
{
    bool in = true;
    Frames(state, 16, [&](View& v) {
        v.ZoomEverySequence(in ? 1.25 : 0.8);
        in = !in;
    });
}

void BM_StillBySequences(benchmark::State& state)
{
    Frames(state, unsigned(state.range(0)), [](View&) {});
}

}  // namespace

BENCHMARK(BM_Still)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_PlayingFollowed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_ZoomStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kZoomFrames);
BENCHMARK(BM_StillBySequences)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFrames);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sView.reset();
    return 0;
}
