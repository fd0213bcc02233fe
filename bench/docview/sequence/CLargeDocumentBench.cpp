// What a document of many sequences costs its window, drawn headless with
// Mesa's llvmpipe (an OSMesa context, no display) at 1280 x 800. Each
// sequence holds one track on a 5 s mono sine file and one player, and its
// slate stands where the document view puts a new one; the view shows what
// it shows at open, so most slates of a large document lie outside it or
// under others. The document is written to a file once per size, then
// opened twice: by the engine alone, and by the engine under the document
// view. For 10, 100, 1000 and 3000 sequences, one run each:
//
//   engine_open_ms   the engine's open of the file, without any view;
//   open_ms          after the same open, the document view made over the
//                    document (the slates in sight build their content)
//                    and its first frame drawn; open_x_engine is (engine open + open_ms) over
//                    the engine's open;
//   frame_ms         the median of 10 still frames after it (schedule pass,
//                    drawing, glFinish), the clock advanced 1/60 s a frame;
//   tick_us          the main thread's time of one idle tick of the frame
//                    timer (the schedule pass, and a frame drawn only when
//                    one was asked for), the mean of 300;
//   play_frame_ms    the median of 120 frames while the player of the
//                    slate in front plays (moved 1/60 s a frame, standing
//                    in for the audio thread) and its slate follows it;
//   mem_mb           heap in use after the open and those frames, less what
//                    was in use before the open; engine_mem_mb the same for
//                    the engine's open alone (after a few idle passes);
//                    view_mem_mb what the view adds (mem_mb - engine_mem_mb);
//                    mem_over_mb is mem_mb less the engine's figure at this
//                    size and the view's at 10 sequences;
//   rss_mb           the process's resident memory then (after malloc_trim:
//                    it also holds what the earlier runs left mapped);
//   sound_ms         one new 5 s sound loaded after the open, as the program
//                    loads it (registered, loaded now by the loader thread,
//                    paced by main-loop passes of 50 ms at least, each an
//                    idle pass and a frame), until its provider is done;
//                    engine_sound_ms the same with idle passes alone;
//   close_ms         the document view deleted (every panel let go).
//
// Each figure is also given against the same figure at 10 sequences
// (*_x10; run the 10 case first): a cost in proportion to what is on
// screen stays near 1, a cost in proportion to the document grows with it.
// open_x_goal is (engine open + open_ms) over (engine open + open_ms at 10
// sequences): what the document view adds beyond the engine's read, against
// what it costs for a small document.
// sound_x_engine is sound_ms over engine_sound_ms. The manual time of an
// iteration is open + close.
//
// A second benchmark undoes the delete of every sequence (see
// BM_UndoDeleteOfEverySequence).
//
// It needs the toolkit, so it builds in a Release folder with
// ORVEL_TOOLKIT=ON and ORVEL_BENCH=ON:
//   cmake --build build/release --target bench_docview_CLargeDocumentBench

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "bench/docview/support/BenchSineFile.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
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
#include "foundation/system/AKIdlingCenter.h"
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
#include <malloc.h>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kSoundSeconds = 5.0;
constexpr int kStillFrames = 10;
constexpr int kIdleTicks = 300;
constexpr int kPlayFrames = 120;
// The main-loop timer of the program.
constexpr double kLoopPassSeconds = 0.050;
constexpr int kSettlePasses = 5;
constexpr double kSoundTimeoutSeconds = 120.0;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double HeapMegabytes()
{
    struct mallinfo2 const info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double ResidentMegabytes()
{
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A folder of this run's own (other runs may write theirs at the same
// time), removed at the end.
std::filesystem::path BenchFolder()
{
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("orvel-large-document-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

AKFilePath EnginePath(std::filesystem::path const& path)
{
    AKString text;
    if (!AKEngineTextFromSystemText(path.string(), &text)) {
        std::fprintf(stderr, "no engine path for %s\n", path.string().c_str());
        std::exit(1);
    }
    return AKFilePath(text);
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
    explicit BenchDocument(unsigned int flags = kQVDocumentFlagPrivate) : QVDocument(1, flags) {}
    // The command results go to the view, as the document window hands them.
    void NotifyGandlerListeners(AKTreeActionParam const& action) override
    {
        if (view != nullptr)
            view->NotifyGandlerListeners(action);
    }
    CRenderer* view = nullptr;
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
    AKFilePath const sine = EnginePath(WriteBenchSine((BenchFolder() / "sine5.wav").string(), kSoundSeconds));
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
        tracks[0]->InitWithSound(sine, &provider, nullptr);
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

// The document of that many sequences, written once per run.
AKFilePath const& DocumentFile(unsigned int sequences)
{
    static std::map<unsigned int, AKFilePath> files;
    auto found = files.find(sequences);
    if (found != files.end())
        return found->second;
    AKFilePath const path = EnginePath(BenchFolder() / ("large-" + std::to_string(sequences) + ".qvd"));
    {
        BenchDocument writer;
        BuildDocument(writer, sequences);
        if (writer.DoDocumentSaveAs(path, 0x4000, nullptr) != 0) {
            std::fprintf(stderr, "the document is not written\n");
            std::exit(1);
        }
    }
    return files.emplace(sequences, path).first->second;
}

void Open(QVDocument& document, unsigned int sequences)
{
    if (document.OnDocumentOpen(DocumentFile(sequences), 0, false) != 0) {
        std::fprintf(stderr, "the document does not open\n");
        std::exit(1);
    }
}

// One new 5 s sound loaded as the program loads it: registered, loaded now
// on the loader thread, its steps taken by main-loop passes (each the idle
// pass, then `pass`), no shorter than the program's timer period.
int sSoundsLoaded = 0;

template <class Pass>
double LoadOneSound(Pass const& pass)
{
    std::string const name = "load-" + std::to_string(++sSoundsLoaded) + ".wav";
    AKFilePath const path = EnginePath(WriteBenchSine((BenchFolder() / name).string(), kSoundSeconds));
    gQVLib.realTime = true;
    auto const start = Clock::now();
    QVProvider* const provider = QVProviderMgr::sShared.RegisterProvider(path);
    if (provider == nullptr) {
        std::fprintf(stderr, "the sound is not registered\n");
        std::exit(1);
    }
    QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    while (provider->GetState() != kQVProviderStateDone) {
        auto const passStart = Clock::now();
        AKIdlingCenter::sShared.DoGlobalIdling();
        pass();
        if (MillisecondsSince(start) > kSoundTimeoutSeconds * 1000.0) {
            std::fprintf(stderr, "the sound does not load\n");
            std::exit(1);
        }
        std::this_thread::sleep_until(passStart + std::chrono::duration<double>(kLoopPassSeconds));
    }
    double const elapsed = MillisecondsSince(start);
    gQVLib.realTime = false;
    return elapsed;
}

// Let go before the program's exit: Mesa's own exit handlers leave no
// context to release by then.
std::unique_ptr<Screen> sScreen;

struct Figures {
    double open = 0, frame = 0, close = 0, tick = 0, playFrame = 0;
    double engineOpen = 0;
    double memory = 0, engineMemory = 0, resident = 0;
    double sound = 0, engineSound = 0;
};

std::map<unsigned int, Figures> sFigures;

// The engine alone: the open, its memory after a few idle passes, one sound.
void MeasureEngine(unsigned int sequences, Figures* figures)
{
    double const before = HeapMegabytes();
    BenchDocument document;
    auto start = Clock::now();
    Open(document, sequences);
    figures->engineOpen = MillisecondsSince(start);
    for (int i = 0; i < kSettlePasses; ++i)
        AKIdlingCenter::sShared.DoGlobalIdling();
    figures->engineMemory = HeapMegabytes() - before;
    figures->engineSound = LoadOneSound([] {});
}

// The first view of a run loads the styles, fonts and GL resources every
// later one finds made: a small document is shown once, untimed, first.
void WarmUp(BenchServices& services)
{
    BenchDocument document;
    Open(document, 10);
    CRenderer renderer(&document);
    renderer.ResizeRenderer(AGRect{0, 0, kWidth, kHeight});
    AKTreeActionParam refresh(document.GetTree());
    refresh.SetActionName(-1, AKString(""));
    renderer.NotifyGandlerListeners(refresh);
    for (int i = 0; i < kStillFrames; ++i) {
        services.now += kFrameSeconds;
        renderer.DoScheduleAll(services.now, 0);
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
        renderer.DrawRenderer(context);
        glFinish();
    }
}

Figures Measure(unsigned int sequences)
{
    static Engine engine;
    if (sScreen == nullptr)
        sScreen = std::make_unique<Screen>();
    BenchServices services;
    static bool warm = false;
    if (!warm) {
        warm = true;
        WarmUp(services);
    }
    DocumentFile(sequences);
    Figures figures;
    MeasureEngine(sequences, &figures);

    double const before = HeapMegabytes();
    BenchDocument document;
    Open(document, sequences);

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
    for (int i = 0; i < kSettlePasses; ++i)
        AKIdlingCenter::sShared.DoGlobalIdling();
    figures.memory = HeapMegabytes() - before;

    // Idle ticks: a frame is drawn only when one was asked for.
    start = Clock::now();
    for (int i = 0; i < kIdleTicks; ++i) {
        services.now += kFrameSeconds;
        renderer->DoScheduleAll(services.now, 0);
        if (renderer->IsShouldRefresh()) {
            AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
            renderer->DrawRenderer(context);
            glFinish();
        }
    }
    figures.tick = MillisecondsSince(start) * 1000.0 / kIdleTicks;

    // The player of the slate in front plays, its slate following it.
    CLayerSlates* const layer = renderer->GetDocMainPanel()->GetLayerOfSlates();
    QVObjectPlayable* player = nullptr;
    for (unsigned int i = layer->GetSlateCount(); i-- > 0 && player == nullptr;) {
        auto* const slate = dynamic_cast<CSlateSequence*>(layer->GetSlate(i));
        QVObjectSequence* const sequence = slate != nullptr ? slate->GetSequence() : nullptr;
        if (sequence != nullptr && sequence->GetFLSubPlayers().Count() != 0) {
            player = sequence->GetFLSubPlayers()[0];
            slate->SetPlayableFollow(player->GetID(), false);
        }
    }
    if (player == nullptr) {
        std::fprintf(stderr, "no player to play\n");
        std::exit(1);
    }
    player->SetUserPlay(1);
    frames.clear();
    for (int i = 0; i < kPlayFrames; ++i) {
        double t = player->GetUserTime() + kFrameSeconds;
        if (t > kSoundSeconds - 1.0)
            t = 1.0;
        start = Clock::now();
        player->LowSetUserTimeAndSpan(t, player->GetUserSpan(), false);
        frame(*renderer);
        frames.push_back(MillisecondsSince(start));
    }
    player->SetUserPlay(0);
    std::sort(frames.begin(), frames.end());
    figures.playFrame = frames[frames.size() / 2];
    figures.resident = ResidentMegabytes();

    figures.sound = LoadOneSound([&] { frame(*renderer); });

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
    state.counters["engine_open_ms"] = figures.engineOpen;
    state.counters["open_x_engine"] = (figures.engineOpen + figures.open) / figures.engineOpen;
    state.counters["frame_ms"] = figures.frame;
    state.counters["tick_us"] = figures.tick;
    state.counters["play_frame_ms"] = figures.playFrame;
    state.counters["close_ms"] = figures.close;
    state.counters["mem_mb"] = figures.memory;
    state.counters["engine_mem_mb"] = figures.engineMemory;
    state.counters["view_mem_mb"] = figures.memory - figures.engineMemory;
    state.counters["rss_mb"] = figures.resident;
    state.counters["sound_ms"] = figures.sound;
    state.counters["engine_sound_ms"] = figures.engineSound;
    state.counters["sound_x_engine"] = figures.sound / figures.engineSound;
    auto const base = sFigures.find(10);
    if (base != sFigures.end()) {
        Figures const& ten = base->second;
        state.counters["open_x10"] = figures.open / ten.open;
        state.counters["frame_x10"] = figures.frame / ten.frame;
        state.counters["tick_x10"] = figures.tick / ten.tick;
        state.counters["play_frame_x10"] = figures.playFrame / ten.playFrame;
        state.counters["open_x_goal"] = (figures.engineOpen + figures.open) / (figures.engineOpen + ten.open);
        state.counters["close_x10"] = figures.close / ten.close;
        state.counters["sound_x10"] = figures.sound / ten.sound;
        state.counters["mem_over_mb"] = figures.memory - figures.engineMemory - (ten.memory - ten.engineMemory);
    }
}

// Every sequence of an opened document deleted in one command, then
// brought back by its undo, under the document view drawn at each step:
//
//   undo_ms        the undo with the view following it, and the frame after
//                  it (the slates in sight build their content);
//   built          the sequence slates whose content is built after that
//                  frame: those in sight, whatever the document's size;
//   tick_us        the main thread's time of one idle tick once the reveals
//                  ended (the mean of 300 after 120 ticks, a frame drawn
//                  when one was asked for): the watchers of the slates out
//                  of sight sleep as after an open;
//   drawn          how many of those ticks drew a frame.
void BM_UndoDeleteOfEverySequence(benchmark::State& state)
{
    unsigned int const sequences = unsigned(state.range(0));
    static Engine engine;
    if (sScreen == nullptr)
        sScreen = std::make_unique<Screen>();
    BenchServices services;
    DocumentFile(sequences);
    BenchDocument document(kQVDocumentFlagPrivate | kQVDocumentFlagUndoRedo);
    Open(document, sequences);
    auto renderer = std::make_unique<CRenderer>(&document);
    document.view = renderer.get();
    renderer->ResizeRenderer(AGRect{0, 0, kWidth, kHeight});
    auto frame = [&] {
        services.now += kFrameSeconds;
        renderer->DoScheduleAll(services.now, 0);
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
        renderer->DrawRenderer(context);
        glFinish();
    };
    AKTreeActionParam refresh(document.GetTree());
    refresh.SetActionName(-1, AKString(""));
    renderer->NotifyGandlerListeners(refresh);
    frame();
    CLayerSlates* const layer = renderer->GetDocMainPanel()->GetLayerOfSlates();

    double undo = 0.0;
    double tick = 0.0;
    unsigned int built = 0;
    unsigned int drawn = 0;
    for (auto _ : state) {
        ATObjectArray<AKObject> all;
        for (CSlateSequence* slate : layer->GetSequenceSlates())
            all.Push(slate->GetSequence());
        QVGandlerParam remove(&document);
        remove.GetTreeActionParam().WithTreeObjects(all);
        if (QVGandler::sShared.DoCmd_EditDelete(remove) != 0 || layer->GetSequenceSlates().Count() != 0) {
            std::fprintf(stderr, "the sequences are not deleted\n");
            std::exit(1);
        }
        frame();
        auto start = Clock::now();
        QVGandlerParam back(&document);
        if (QVGandler::sShared.DoCmd_EditUndo(back) != 0) {
            std::fprintf(stderr, "the delete is not undone\n");
            std::exit(1);
        }
        frame();
        undo = MillisecondsSince(start);
        state.SetIterationTime(undo / 1000.0);
        if (layer->GetSequenceSlates().Count() != sequences) {
            std::fprintf(stderr, "not one slate per sequence after the undo\n");
            std::exit(1);
        }
        built = 0;
        for (CSlateSequence const* slate : layer->GetSequenceSlates())
            built += slate->IsSlateContentBuilt() ? 1 : 0;
        // The reveals of the slates brought back in view end first.
        for (int i = 0; i < kPlayFrames; ++i) {
            services.now += kFrameSeconds;
            renderer->DoScheduleAll(services.now, 0);
            if (renderer->IsShouldRefresh())
                frame();
        }
        drawn = 0;
        start = Clock::now();
        for (int i = 0; i < kIdleTicks; ++i) {
            services.now += kFrameSeconds;
            renderer->DoScheduleAll(services.now, 0);
            if (renderer->IsShouldRefresh()) {
                ++drawn;
                AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
                renderer->DrawRenderer(context);
                glFinish();
            }
        }
        tick = MillisecondsSince(start) * 1000.0 / kIdleTicks;
    }
    state.counters["undo_ms"] = undo;
    state.counters["built"] = built;
    state.counters["tick_us"] = tick;
    state.counters["drawn"] = drawn;
    document.view = nullptr;
    renderer.reset();
}

}  // namespace

BENCHMARK(BM_UndoDeleteOfEverySequence)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_LargeDocument)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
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
    std::error_code ignored;
    std::filesystem::remove_all(BenchFolder(), ignored);
    return 0;
}
