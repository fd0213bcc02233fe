// The resampler's kernel as the mixer runs it, block after block over a
// sound read through a frame reader, against the kernel's formula computed
// straight from the sinc table: sine sweeps, noise and impulses at the
// device-rate ratios 44.1 -> 48 kHz and back and at player speeds, forwards
// and backwards, across block joins and a jump. Each block is the plain
// serial double sum to the bit, and within 1e-12 (-240 dB of full scale) of
// the same sum in long double.

#include "audio/resampling/QVResampleFrameReader.h"
#include "tests/audio/resampling/ResamplerTestFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace QVSig;

namespace {

constexpr long long kSoundFrames = 40000;
constexpr unsigned long long kBlock = 512;

using ResamplerTestFixtures::MemoryFrames;

// A sweep from 20 Hz to 20 kHz (at 44.1 kHz) on the left, noise on the
// right; or impulses of both signs among silence on every channel.
MemoryFrames MakeSignal(std::string const& kind, unsigned int channels)
{
    std::vector<double> samples(static_cast<size_t>(kSoundFrames) * channels);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (long long f = 0; f < kSoundFrames; ++f) {
        for (unsigned int c = 0; c < channels; ++c) {
            double& sample = samples[static_cast<size_t>(f) * channels + c];
            if (kind == "impulses") {
                sample = f % 997 == 13 * (c + 1) ? (f % 2 == 0 ? 1.0 : -1.0) : 0.0;
            } else if (c == 0) {
                double const t = static_cast<double>(f) / 44100.0;
                double const seconds = static_cast<double>(kSoundFrames) / 44100.0;
                double const rate = std::log(1000.0) / seconds;  // 20 Hz to 20 kHz
                sample = 0.99 * std::sin(2.0 * M_PI * 20.0 * (std::exp(rate * t) - 1.0) / rate);
            } else {
                sample = noise(random);
            }
        }
    }
    return MemoryFrames(channels, std::move(samples));
}

// Destination frame j of the kernel from source position origin + j ×
// speed + phase, straight from the formula: the serial sum over the taps
// of the table entry (the nearest, or the two neighbours mixed) times the
// sample, in double and in long double.
void PlainSums(MemoryFrames const& sound, unsigned int channel, long long origin, double speed, double phase,
               unsigned int quality, unsigned long long frames, std::vector<double>* sums,
               std::vector<long double>* exact)
{
    TableSincard<double> const& table = CopyCastResample_SincTable(speed, quality);
    double const* const entries = table.Data();
    int const w = table.HalfWidth();
    bool const interpolate = (quality & 0xF) >= 4;
    for (unsigned long long j = 0; j < frames; ++j) {
        double const m = static_cast<double>(j) * speed + phase;
        double const floorM = std::floor(m);
        double const f = m - floorM;
        long long const first = origin + static_cast<long long>(floorM) - w + 1;
        double const lead = (1.0 - f) * kSincardSteps;
        double sum = 0.0;
        long double longSum = 0.0L;
        for (int k = 0; k < 2 * w - 1; ++k) {
            double const coefficient = ResamplerTestFixtures::PlainCoefficient(entries, lead, k, interpolate);
            double const sample = sound.Sample(first + k, channel);
            sum += coefficient * sample;
            longSum += static_cast<long double>(coefficient) * static_cast<long double>(sample);
        }
        (*sums)[j] = sum;
        (*exact)[j] = longSum;
    }
}

}  // namespace

TEST(QVResamplerReference, BlocksFollowTheFormulaAcrossJoinsAndJumps)
{
    ASSERT_EQ(InitTables(), 0);
    // Source frames per device frame: 44.1 kHz sounds on a 48 kHz device and
    // back, player speeds, a slow one that takes the wider kernels, and
    // backwards.
    double const speeds[] = {44100.0 / 48000.0, 48000.0 / 44100.0, 0.9, 1.1, 0.5, 2.0, 0.15, -0.9, -1.1};
    long double worst = 0.0L;
    for (std::string const kind : {"sweep", "impulses"}) {
        for (unsigned int channels : {2u, 1u}) {
            MemoryFrames const sound = MakeSignal(kind, channels);
            for (double speed : speeds) {
                for (unsigned int quality : {3u, 4u}) {
                    // Blocks follow each other from a position, then the player jumps.
                    double position = speed > 0.0 ? 1000.37 : 30000.81;
                    for (int block = 0; block < 8; ++block) {
                        if (block == 5)
                            position = speed > 0.0 ? 17003.0 - 0.999997 : 23456.5;
                        long long origin = static_cast<long long>(std::floor(position));
                        double phase = position - static_cast<double>(origin);
                        if (phase < kResamplePhaseSnap) {  // as the track reader snaps it
                            phase = 0.0;
                        } else if (phase > 1.0 - kResamplePhaseSnap) {
                            phase = 0.0;
                            ++origin;
                        }
                        // Odd counts leave a lone last frame.
                        unsigned long long const frames = block == 3 ? 37 : kBlock;
                        SCOPED_TRACE(testing::Message() << kind << ", " << channels << " channels, speed " << speed
                                                        << ", quality " << quality << ", block " << block);
                        std::vector<std::vector<double>> out(channels, std::vector<double>(frames, 0.25));
                        double* destinations[2] = {out[0].data(), channels == 2 ? out[1].data() : nullptr};
                        bool const add = block % 2 == 1;  // added into 0.25, or written
                        ASSERT_TRUE(CopyCastResample_ShannonFrames(destinations, sound, origin, frames, speed, phase,
                                                                   quality, add, 1.0));
                        std::vector<double> sums(frames);
                        std::vector<long double> exact(frames);
                        for (unsigned int c = 0; c < channels; ++c) {
                            PlainSums(sound, c, origin, speed, phase, quality, frames, &sums, &exact);
                            for (unsigned long long j = 0; j < frames; ++j) {
                                double const expected = add ? 0.25 + sums[j] : sums[j];
                                ASSERT_EQ(std::memcmp(&out[c][j], &expected, sizeof expected), 0)
                                    << "channel " << c << " frame " << j << ": " << out[c][j] << " for " << expected;
                                long double const result = add ? out[c][j] - 0.25L : out[c][j];
                                worst = std::max(worst, std::fabs(result - exact[j]));
                            }
                        }
                        position += static_cast<double>(frames) * speed;
                    }
                }
            }
        }
    }
    EXPECT_LT(worst, 1e-12L);
}
