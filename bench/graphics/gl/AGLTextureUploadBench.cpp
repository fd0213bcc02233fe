// Textures made from off-screen bitmaps (AGLImage of an AGBitmap), as the
// document view makes them for its pictures, its cached panel images and
// its waveform tiles: the upload with the mipmap levels that bitmap
// textures get by default, and without them as the reference. Drawn
// headless with Mesa's llvmpipe (an OSMesa context), where a generation of
// mipmaps by the GL compiles a drawing program; run it under callgrind for
// instruction counts, which the machine's load does not change.
//
// Rows (one texture made and deleted per iteration, glFinish included):
//   Upload/<mipmaps>/<width>/<height>
// Run: bench_graphics_AGLTextureUploadBench [--benchmark_filter=...]

#include "graphics/cairo/AGBitmap.h"
#include "graphics/gl/AGLGraphicsLow.h"
#include "graphics/gl/AGLImage.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kViewSize = 64;

struct Context {
    Context() : buffer(size_t(kViewSize) * kViewSize * 4)
    {
        mesa = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
        ready = mesa != nullptr && OSMesaMakeCurrent(mesa, buffer.data(), GL_UNSIGNED_BYTE, kViewSize, kViewSize);
    }
    ~Context()
    {
        if (mesa != nullptr) {
            OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
            OSMesaDestroyContext(mesa);
        }
    }
    OSMesaContext mesa = nullptr;
    std::vector<unsigned char> buffer;
    bool ready = false;
};

void Upload(benchmark::State& state)
{
    static Context context;
    if (!context.ready) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    bool const mipmaps = state.range(0) != 0;
    auto const width = static_cast<unsigned int>(state.range(1));
    auto const height = static_cast<unsigned int>(state.range(2));
    AGBitmap bitmap(width, height, 0);
    if (bitmap.GetPixels() == nullptr) {
        state.SkipWithError("no bitmap");
        return;
    }
    // A premultiplied gradient, so that no level is uniform.
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < bitmap.GetRowLength(); ++x) {
            uint32_t const alpha = 128u + (x + y) % 128u;
            uint32_t const red = (x * 255u / width) * alpha / 255u;
            uint32_t const green = (y * 255u / height) * alpha / 255u;
            bitmap.GetPixels()[size_t(y) * bitmap.GetRowLength() + x] = (alpha << 24) | (red << 16) | (green << 8);
        }
    unsigned int const saved = AGLGraphicsLow::GetRenderOptions();
    AGLGraphicsLow::SetRenderOption(kAGLRenderOptionMipmapBitmap, mipmaps);
    for (auto _ : state) {
        AGLImage const image(bitmap);
        benchmark::DoNotOptimize(image.GetGLTexID());
        glFinish();
    }
    AGLGraphicsLow::SetRenderOptions(saved);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bitmap.GetRowLength() * height * 4);
}

}  // namespace

BENCHMARK(Upload)
    ->ArgNames({"mipmaps", "width", "height"})
    ->Args({1, 64, 64})
    ->Args({1, 37, 20})
    ->Args({1, 1280, 256})
    ->Args({0, 64, 64})
    ->Args({0, 1280, 256})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
