// One waveform tile of a track panel rendered off-screen, as the panel's
// scrolled image cache renders it on a zoom or a scroll: the black ground
// and the envelope of a mono 40 s sine at half scale, 441 Hz, over a page
// of track time, at 64 rows and the width in pixels given as the argument.
//
//   TileEnvelope   25 ms of sound a pixel: the engine answers minimum/maximum
//                  entries from the sound's envelope, several to a pixel.
//   TileWaveform   4 ms a pixel: it answers waveform points (minimum/maximum
//                  pairs of a few samples each), several to a pixel.
//   PlainCairo     the reference: a Cairo image surface of the same size
//                  cleared black and filled, without anti-aliasing, with one
//                  rectangle per pixel column over the rows of the sine's
//                  peaks, as one path: the least such a tile can cost.
//
// Compare each tile case with the reference of the same width. Run it
// pinned to one core (taskset -c N).

#include "audio/providers/QVProvider.h"
#include "docview/tracks/CTrackTileInputs.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/tracks/QVObjectTrack.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/files/AKFileSystemText.h"
#include "graphics/images/AGImage.h"
#include "graphics/images/AGImageProcs.h"
#include "tree/objects/AKClass.h"
#include "bench/docview/support/BenchSineFile.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSoundSeconds = 40.0;
constexpr double kHeight = 64.0;
// The amplitude scale of a track combo.
constexpr double kAmplitude = 1.2;

std::string WriteSine()
{
    std::filesystem::path const folder = std::filesystem::temp_directory_path() / "orvel-tile-bench";
    std::filesystem::create_directories(folder);
    return WriteBenchSine((folder / "sine.wav").string(), kSoundSeconds);
}

struct TrackDeleter {
    void operator()(AKObject* object) const { AKClass::DeleteObject(object); }
};

// The engine and one loaded track, made once for the run.
struct Fixture {
    Fixture()
    {
        setenv("ORVEL_RESOURCES_DIR", ORVEL_BENCH_RESOURCES_DIR, 0);
        if (QVLibEnv::Initialize(false) != 0) {
            std::fprintf(stderr, "the engine does not start\n");
            std::exit(1);
        }
        gQVLib.realTime = false;
        AKString enginePath;
        if (!AKEngineTextFromSystemText(WriteSine(), &enginePath)) {
            std::fprintf(stderr, "no engine path for the sine file\n");
            std::exit(1);
        }
        track.reset(AKNew<QVObjectTrack>("%s", ""));
        QVProvider* provider = nullptr;
        track->InitWithSound(AKFilePath(enginePath), &provider, nullptr);
        if (provider == nullptr || provider->LoadSoundSync() != 0) {
            std::fprintf(stderr, "the sine file does not load\n");
            std::exit(1);
        }
        inputs.track = track.get();
        inputs.routeBits = track->GetUserRouteOptions();
        inputs.outputChannels = 2;
    }
    std::unique_ptr<QVObjectTrack, TrackDeleter> track;
    CTrackTileInputs inputs;
    CTrackZoneHints hints;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void DrawTileProc(AGContext const& context, double, AGRect const& bounds, AGRect const& content, void const* data)
{
    Fixture& f = *const_cast<Fixture*>(static_cast<Fixture const*>(data));
    if (!CTrackWaveformDrawTile(context, bounds, content, f.inputs, &f.hints))
        std::abort();
}

void Tile(benchmark::State& state, double secondsPerPixel)
{
    Fixture& f = Shared();
    double const width = double(state.range(0));
    double const pageSeconds = secondsPerPixel * width;
    // A page a little into the sound, so that both ends fall inside it.
    AGRect const map{100.0, -kAmplitude, 100.0 + pageSeconds * 100.0, kAmplitude};
    for (auto _ : state) {
        std::unique_ptr<AGImage> image(
            AGImageScrolledCreateWithProc(&DrawTileProc, AGSize{width, kHeight}, map, 1.0, 1.0, &f));
        benchmark::DoNotOptimize(image.get());
    }
    state.counters["columns"] = width;
}

void BM_TileEnvelope(benchmark::State& state) { Tile(state, 0.025); }

void BM_TileWaveform(benchmark::State& state) { Tile(state, 0.004); }

void BM_PlainCairo(benchmark::State& state)
{
    int const width = int(state.range(0));
    int const height = int(kHeight);
    // The rows of the peaks at +-0.5 on the scale of +-1.2.
    double const half = 0.5 / kAmplitude * kHeight * 0.5;
    double const top = std::floor(kHeight * 0.5 - half), bottom = std::ceil(kHeight * 0.5 + half);
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
        cairo_paint(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgba(cr, 1.0, 0.5, 0.5, 1.0);
        for (int x = 0; x < width; ++x)
            cairo_rectangle(cr, x, top, 1.0, bottom - top);
        cairo_fill(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    state.counters["columns"] = double(width);
}

}  // namespace

BENCHMARK(BM_TileEnvelope)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileWaveform)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCairo)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Shared().track.reset();
    QVLibEnv::Terminate();
    return 0;
}
