// What turning a window's picture into the words of its X background costs:
// the conversion a line at a time from the toolkit's pixel layout beside the
// toolkit's per-pixel reading (reference: BitmapData::getPixelColour for
// each pixel, the way the picture was converted before), on the same
// 1000 x 700 image. Images: 0, RGB (the snapshot of an opaque window, as
// most are); 1, ARGB with every pixel opaque; 2, ARGB with every pixel
// translucent (each one unpremultiplied).
//
// After the run: the reference's CPU time over the conversion's, per image
// (the medians when there are repetitions).
// Run: taskset -c N bench_app_ImageOpaqueWordsBench --benchmark_repetitions=5

#include "app/toolkit/JCImageOpaqueWords.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// The images: a window's snapshot as the toolkit makes it for an opaque
// window (RGB) and for any other (ARGB, premultiplied: no colour above its
// alpha), opaque there or with every pixel translucent.
enum Kind { kRgb, kArgbOpaque, kArgbTranslucent, kKinds };
char const* const kKindNames[kKinds] = {"RGB", "ARGB opaque", "ARGB translucent"};

juce::Image TestImage(int kind)
{
    juce::Image image(kind == kRgb ? juce::Image::RGB : juce::Image::ARGB, kWidth, kHeight, false,
                      juce::SoftwareImageType());
    juce::Image::BitmapData const bits(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int const alpha = kind == kArgbTranslucent ? 1 + (x + y) % 254 : 0xFF;
            auto const r = static_cast<uint8_t>(x * alpha / kWidth);
            auto const g = static_cast<uint8_t>(y * alpha / kHeight);
            auto const b = static_cast<uint8_t>((x + y) % 256 * alpha / 256);
            if (kind == kRgb)
                reinterpret_cast<juce::PixelRGB*>(bits.getPixelPointer(x, y))->setARGB(0xFF, r, g, b);
            else
                reinterpret_cast<juce::PixelARGB*>(bits.getPixelPointer(x, y))
                    ->setARGB(static_cast<uint8_t>(alpha), r, g, b);
        }
    return image;
}

void Words(benchmark::State& state)
{
    juce::Image const image = TestImage(static_cast<int>(state.range(0)));
    std::vector<uint32_t> words;
    for (auto _ : state) {
        JCImageOpaqueWords(image, &words);
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The reference: the per-pixel reading the picture was converted with.
void PerPixel(benchmark::State& state)
{
    juce::Image const image = TestImage(static_cast<int>(state.range(0)));
    std::vector<uint32_t> words;
    for (auto _ : state) {
        juce::Image::BitmapData const bits(image, juce::Image::BitmapData::readOnly);
        words.resize(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                words[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
                    bits.getPixelColour(x, y).getARGB() | 0xFF000000u;
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(Words)->ArgName("image")->DenseRange(0, kKinds - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PerPixel)->ArgName("image")->DenseRange(0, kKinds - 1)->Unit(benchmark::kMicrosecond);

// Prints, after the rows, the reference's CPU time over the conversion's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            std::string const name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                mMedians[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration)
                mSeconds[name] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nCPU time of the per-pixel reading / the line conversion:\n");
        for (int kind = 0; kind < kKinds; ++kind) {
            std::string const suffix = "/image:" + std::to_string(kind);
            double const words = Seconds("Words" + suffix);
            double const reference = Seconds("PerPixel" + suffix);
            if (words > 0.0 && reference > 0.0)
                std::printf("  %-18s %.1f\n", kKindNames[kind], reference / words);
        }
    }

private:
    // The median of the repetitions when there are some, else the last run.
    double Seconds(std::string const& name) const
    {
        if (auto const median = mMedians.find(name); median != mMedians.end())
            return median->second;
        auto const last = mSeconds.find(name);
        return last != mSeconds.end() ? last->second : 0.0;
    }

    std::map<std::string, double> mSeconds;
    std::map<std::string, double> mMedians;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
