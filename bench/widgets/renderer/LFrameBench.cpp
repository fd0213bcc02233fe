// One frame of a document window's panel tree, drawn headless with Mesa's
// llvmpipe (an OSMesa context, no display) at 1280 x 800: about 300 widgets
// in their resource styles: 28 channel strips of a static text, buttons, a
// slider and a numeric box, two rule bars and two scrollbars on a time
// scale and a track scale, and an overlay scroller over the strips. Each
// iteration is one frame: the schedule pass, clearing, drawing the tree and
// glFinish, timed one by one; the median and the 99th percentile are
// reported in milliseconds against the 16.7 ms of a 60 Hz frame. With
// ORVEL_BENCH_FRAME_PPM naming a file, the first steady frame is saved
// there as a PPM image, to see what is measured.
//
//   Steady        warm caches: every texture and display list already made.
//   Scrolling     the time scale moves a quarter page per frame, so the rule
//                 bars compose two tiles and render a new one every fourth
//                 frame.
//   Zooming       the time scale zooms every frame: every tile of both rule
//                 bars is rendered again.
//   PlainGL       the reference: the same number of filled quads drawn with
//                 immediate-mode OpenGL, no panels, no textures.
//
// Run it twice for the two thread counts of llvmpipe (LP_NUM_THREADS=2 and
// the default), pinned to one core range with taskset.

#include "graphics/gl/AGLContext.h"
#include "graphics/gl/AGLGraphicsMgr.h"
#include "graphics/gl/AGLHelpers.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LNumericBox.h"
#include "widgets/controls/LSlider.h"
#include "widgets/controls/LStaticPanel.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/panels/LPanel.h"
#include "widgets/renderer/LRenderer.h"
#include "widgets/scales/LRulebar.h"
#include "widgets/scales/LSandwichScroller.h"
#include "widgets/scales/LScrollbar.h"
#include "widgets/scales/LSharedScale.h"
#include "bench/widgets/renderer/GLFrameFile.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr double kBudgetMs = 1000.0 / 60.0;

// --- The window ---

class Window
{
public:
    Window() : fBuffer(size_t(kWidth) * kHeight * 4)
    {
        setenv("LIBGL_ALWAYS_INDIRECT", "1", 0);
        // The styles, paths and pictures of the source tree.
        setenv("ORVEL_RESOURCES_DIR", ORVEL_BENCH_RESOURCES_DIR, 0);
        fMesa = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
        if (fMesa == nullptr || !OSMesaMakeCurrent(fMesa, fBuffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
            std::fprintf(stderr, "no OSMesa context\n");
            std::exit(1);
        }
        AGLHelpers::SetViewPortFor2D(kWidth, kHeight);
        AGLGraphicsMgr::Initialize(0x107);
        fRenderer = std::make_unique<LRenderer>(0, true);
        fRenderer->ResizeRenderer(AGRect{0, 0, kWidth, kHeight});
        Build();
    }
    ~Window()
    {
        fRenderer.reset();
        fTime.reset();
        fTracks.reset();
        AGLGraphicsMgr::Terminate();
        OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        OSMesaDestroyContext(fMesa);
    }

    // One frame, in milliseconds.
    double Frame(double now)
    {
        auto const start = std::chrono::steady_clock::now();
        fRenderer->DoScheduleAll(now, 0);
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(kWidth), double(kHeight)});
        fRenderer->DrawRenderer(context);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    void ScrollTime(double pages)
    {
        AGInterval const p = fTime->GetPageInterval();
        double by = (p.end - p.beg) * pages;
        AGInterval const full = fTime->GetFullInterval();
        if (p.end + by > full.end)
            by = full.beg - p.beg;
        fTime->SetPageInterval(AGInterval{p.beg + by, p.end + by});
        fTime->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePagePosition));
    }
    void ZoomTime(double coefficient)
    {
        fTime->SetPageSizeByZooming(coefficient);
        fTime->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
    }
    unsigned int PanelCount() const { return fPanels; }

    void SaveFrame(char const* path) const { SaveGLFrame(path, kWidth, kHeight); }

private:
    void Build()
    {
        LPanel* main = fRenderer->GetMainPanel();
        fTime = std::make_unique<LSharedScale>(kLScaleHorizontal, kAGRulebarStyle_TimeSec, nullptr);
        fTime->SetFullInterval(AGInterval{0, 600 * kAGSecondToMapUnit});
        fTime->SetPageInterval(AGInterval{0, 30 * kAGSecondToMapUnit});
        fTracks = std::make_unique<LSharedScale>(kLScaleVertical, kAGRulebarStyle_Raw, nullptr);
        fTracks->SetFullInterval(AGInterval{0, 64});
        fTracks->SetPageInterval(AGInterval{0, 16});

        auto* timeBar = new LRulebar(main, fTime.get(), AKString("BaseRulebar"));
        timeBar->SetBounds(AGRect{30, kHeight - 24, kWidth, kHeight});
        auto* trackBar = new LRulebar(main, fTracks.get(), AKString("BaseRulebar"));
        trackBar->SetBounds(AGRect{0, 0, 30, kHeight - 24});
        fPanels = 2;

        // 28 strips of 44 points: a name, two toggles, a slider, a numeric
        // box and four small push buttons (10 widgets each, with the strip).
        static char const* const kNames[] = {"Lead", "Bass", "Pad", "Drums", "Choir", "FX", "Room"};
        static char const* const kSmall[] = {"A", "B", "C", "D"};
        for (int s = 0; s < 28; ++s) {
            double const x = 34 + s * 44.0;
            auto* strip = new LStaticPanel(main, AKString("BaseWidget"));
            strip->SetBounds(AGRect{x, 14, x + 42, kHeight - 28});
            auto* name = new LStaticText(strip, AKString("BaseStaticText"));
            name->SetBounds(AGRect{2, 726, 40, 744});
            name->SetText(AKString(kNames[s % 7]));
            auto* mute = new LButtonToggle(strip, AKString("BaseButton"));
            mute->SetBounds(AGRect{2, 698, 40, 718});
            mute->SetButtonText(AKString("M"));
            auto* solo = new LButtonToggle(strip, AKString("BaseButton"));
            solo->SetBounds(AGRect{2, 674, 40, 694});
            solo->SetButtonText(AKString("S"));
            auto* fader = new LSliderLinear(strip, AKString("BaseSlider"));
            fader->SetBounds(AGRect{4, 346, 38, 666});
            fader->SetRange(0.0, 1.0);
            fader->SetValue((s % 10) / 10.0);
            auto* gain = new LNumericBox(strip, AKString("BaseNumericBox"));
            gain->SetBounds(AGRect{2, 316, 40, 336});
            gain->SetRange(-60.0, 12.0);
            gain->SetNumberFormater(AKString("%.1lf"));
            gain->SetValue(-6.0 + s * 0.5);
            for (int t = 0; t < 4; ++t) {
                auto* button = new LButtonPush(strip, AKString("BaseButton"));
                double const y = 286 - t * 24.0;
                button->SetBounds(AGRect{2, y, 40, y + 20});
                button->SetButtonText(AKString(kSmall[t]));
            }
            fPanels += 10;
        }

        // A scrollbar for each scale, and an overlay scroller over the strips
        // on the track scale (its knobs hidden, as between gestures).
        auto* timeBar2 = new LScrollbar(main, fTime.get(), AKString("BaseScrollbar"));
        timeBar2->SetBounds(AGRect{30, 0, kWidth - 14, 14});
        auto* trackBar2 = new LScrollbar(main, fTracks.get(), AKString("BaseScrollbar"));
        trackBar2->SetBounds(AGRect{kWidth - 14, 14, kWidth, kHeight - 24});
        auto* bottom = new LSandwichScrollerBottom(main, fTracks.get());
        auto* overlay = new LSandwichScroller(main, fTracks.get(), bottom, AKString("BaseSandwichScroller"));
        overlay->SetBounds(AGRect{34, 14, kWidth - 14, kHeight - 28});
        fPanels += 4;
    }

    std::vector<unsigned char> fBuffer;
    OSMesaContext fMesa = nullptr;
    std::unique_ptr<LSharedScale> fTime;
    std::unique_ptr<LSharedScale> fTracks;
    std::unique_ptr<LRenderer> fRenderer;
    unsigned int fPanels = 0;
};

Window& SharedWindow()
{
    static Window window;
    return window;
}

void Report(benchmark::State& state, std::vector<double> frames)
{
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    double const median = frames[frames.size() / 2];
    double const p99 = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["p99_of_budget"] = p99 / kBudgetMs;
    state.counters["widgets"] = SharedWindow().PanelCount();
}

template <class Change>
void Frames(benchmark::State& state, Change change)
{
    Window& window = SharedWindow();
    double now = 1000.0;
    for (int i = 0; i < 5; ++i)
        window.Frame(now += 0.016);
    std::vector<double> frames;
    for (auto _ : state) {
        change(window);
        double const ms = window.Frame(now += 0.016);
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    Report(state, frames);
}

void BM_FrameSteady(benchmark::State& state)
{
    Frames(state, [](Window&) {});
    if (char const* path = std::getenv("ORVEL_BENCH_FRAME_PPM"))
        SharedWindow().SaveFrame(path);
}

void BM_FrameScrolling(benchmark::State& state)
{
    Frames(state, [](Window& w) { w.ScrollTime(0.25); });
}

void BM_FrameZooming(benchmark::State& state)
{
    bool in = true;
    Frames(state, [&](Window& w) {
        w.ZoomTime(in ? 1.25 : 0.8);
        in = !in;
    });
}

// The same number of filled quads in immediate-mode OpenGL: the floor a
// frame of this many rectangles costs without the panel tree.
void BM_PlainGL(benchmark::State& state)
{
    Window& window = SharedWindow();
    std::vector<double> frames;
    unsigned int const quads = window.PanelCount() * 3;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        glClearColor(0.2f, 0.2f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_QUADS);
        for (unsigned int q = 0; q < quads; ++q) {
            float const x = float((q * 37) % kWidth);
            float const y = float((q * 53) % kHeight);
            glColor4f(0.3f, 0.3f, 0.3f + float(q % 7) * 0.1f, 1.0f);
            glVertex2f(x, y);
            glVertex2f(x + 38, y);
            glVertex2f(x + 38, y + 20);
            glVertex2f(x, y + 20);
        }
        glEnd();
        glFinish();
        double const ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    Report(state, frames);
}

}  // namespace

BENCHMARK(BM_FrameSteady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_FrameScrolling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_FrameZooming)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PlainGL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

BENCHMARK_MAIN();
