// The resampler's kernel reading its source through a frame reader against
// the kernel over planar copies of the same frames: the same bits written,
// and, added, the bits of applying the gain to the written sums and adding
// them. Every table and lookup, both directions, one and two channels,
// positions reaching outside the sound, and speeds whose runs are too wide
// to be laid side by side.

#include "tests/support/AllocationProbe.h"
#include "audio/resampling/QVResampleFrameReader.h"
#include "tests/audio/resampling/ResamplerTestFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace QVSig;

namespace {

using ResamplerTestFixtures::MemoryFrames;
using ResamplerTestFixtures::NoiseFrames;

bool SameBits(std::vector<double> const& a, std::vector<double> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(QVResamplerFrames, FramesGiveThePlanarKernelsBits)
{
    ASSERT_EQ(InitTables(), 0);
    constexpr long long kSoundFrames = 3000;
    constexpr long long kPad = 4000;  // planar copies reach this far on both sides
    struct Case {
        double speed;
        long long origin;
    };
    // Inside the sound, across both of its ends, and fast enough to read
    // frame by frame.
    Case const cases[] = {{0.9, 1000}, {-0.9, 1500}, {0.3, 10},  {1.3, 2950},  {2.7, -40},
                          {-1.7, 30},  {0.008, 500}, {9.0, 200}, {-8.5, 2800}, {1.0, 100}};
    double const phases[] = {0.0, 0.37, 0.9999};
    unsigned long long const frameCounts[] = {1, 31, 33, 100};
    for (unsigned int channels : {1u, 2u}) {
        MemoryFrames const source = NoiseFrames(channels, kSoundFrames, 40 + channels);
        // The planar copies of the kernel's usual path.
        std::vector<std::vector<double>> planar(channels, std::vector<double>(kSoundFrames + 2 * kPad));
        for (unsigned int c = 0; c < channels; ++c)
            for (long long f = -kPad; f < kSoundFrames + kPad; ++f)
                planar[c][f + kPad] = source.Sample(f, c);
        for (Case const& k : cases) {
            for (unsigned int quality : {1u, 3u, 4u, 9u}) {
                for (double phase : phases) {
                    for (unsigned long long frames : frameCounts) {
                        std::vector<std::vector<double>> expected(channels, std::vector<double>(frames));
                        double* expectedPointers[2] = {};
                        double const* sourcePointers[2] = {};
                        for (unsigned int c = 0; c < channels; ++c) {
                            expectedPointers[c] = expected[c].data();
                            sourcePointers[c] = planar[c].data() + kPad + k.origin;
                        }
                        CopyCastResample_ShannonChannels(expectedPointers, sourcePointers, channels, frames, k.speed,
                                                         phase, quality);

                        std::vector<std::vector<double>> written(channels, std::vector<double>(frames, 5.0));
                        double* writtenPointers[2] = {};
                        for (unsigned int c = 0; c < channels; ++c)
                            writtenPointers[c] = written[c].data();
                        ASSERT_TRUE(CopyCastResample_ShannonFrames(writtenPointers, source, k.origin, frames, k.speed,
                                                                   phase, quality, false, 1.0));
                        for (unsigned int c = 0; c < channels; ++c)
                            ASSERT_TRUE(SameBits(written[c], expected[c]))
                                << channels << " channels, speed " << k.speed << ", quality " << quality << ", phase "
                                << phase << ", " << frames << " frames";

                        for (double gain : {1.0, 0.37, 0.9999995}) {
                            std::vector<std::vector<double>> added(channels, std::vector<double>(frames));
                            std::vector<std::vector<double>> sums(channels, std::vector<double>(frames));
                            double* addedPointers[2] = {};
                            for (unsigned int c = 0; c < channels; ++c) {
                                for (unsigned long long f = 0; f < frames; ++f) {
                                    double const before = f % 3 == 0 ? -0.0 : 0.001 * static_cast<double>(f);
                                    added[c][f] = before;
                                    // Ramped with the gain (nothing near 1), then added.
                                    double const scaled =
                                        std::fabs(1.0 - gain) <= 0.000001 ? expected[c][f] : expected[c][f] * gain;
                                    sums[c][f] = before + scaled;
                                }
                                addedPointers[c] = added[c].data();
                            }
                            ASSERT_TRUE(CopyCastResample_ShannonFrames(addedPointers, source, k.origin, frames, k.speed,
                                                                       phase, quality, true, gain));
                            for (unsigned int c = 0; c < channels; ++c)
                                ASSERT_TRUE(SameBits(added[c], sums[c]))
                                    << "added, " << channels << " channels, speed " << k.speed << ", gain " << gain;
                        }
                    }
                }
            }
        }
    }
}

TEST(QVResamplerFrames, RefusesWhatItCannotRead)
{
    ASSERT_EQ(InitTables(), 0);
    MemoryFrames const three = NoiseFrames(3, 100, 1);
    MemoryFrames const two = NoiseFrames(2, 100, 2);
    std::vector<double> left(10, 0.5), right(10, 0.5);
    double* const destinations[2] = {left.data(), right.data()};
    double* const missing[2] = {left.data(), nullptr};
    EXPECT_FALSE(CopyCastResample_ShannonFrames(destinations, three, 50, 10, 0.9, 0.0, 3, false, 1.0));
    EXPECT_FALSE(CopyCastResample_ShannonFrames(missing, two, 50, 10, 0.9, 0.0, 3, false, 1.0));
    EXPECT_FALSE(CopyCastResample_ShannonFrames(destinations, two, 50, 10, 0.9, 1.0, 3, false, 1.0));
    EXPECT_FALSE(CopyCastResample_ShannonFrames(destinations, two, 50, 10, 0.9, 0.0, 3, true, std::nan("")));
    EXPECT_FALSE(CopyCastResample_ShannonFrames(destinations, two, 50, 0, 0.9, 0.0, 3, false, 1.0));
    EXPECT_EQ(left[0], 0.5);

    // And reads what it can without allocating.
    AllocationProbe::Start();
    EXPECT_TRUE(CopyCastResample_ShannonFrames(destinations, two, 50, 10, 0.9, 0.25, 4, true, 0.5));
    AllocationProbe::Stop();
    EXPECT_EQ(AllocationProbe::Count(), 0u);
}

TEST(QVResamplerFrames, ARunReadInPiecesGivesTheBitsOfReadingItWhole)
{
    ASSERT_EQ(InitTables(), 0);
    constexpr unsigned long long kFrames = 700;
    // Pieces cut inside runs, across them, and a lone frame; the read starts
    // well into its frames, as a read carried on from earlier blocks does.
    unsigned long long const cuts[] = {0, 37, 38, 130, 512, kFrames};
    constexpr unsigned long long kFirst = 123456;
    for (unsigned int channels : {1u, 2u}) {
        MemoryFrames const sound = NoiseFrames(channels, 400000, 7 + channels);
        for (double speed : {0.91875, 1.0884353741496598, 0.5, 1.5, 7.3}) {
            for (unsigned int quality : {1u, 3u, 4u}) {
                for (bool add : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << channels << " channels, speed " << speed << ", quality "
                                                      << quality << (add ? ", added" : ", written"));
                    std::vector<std::vector<double>> whole(2, std::vector<double>(kFrames, 0.125));
                    std::vector<std::vector<double>> pieces = whole;
                    double* const wholePointers[2] = {whole[0].data(), whole[1].data()};
                    ASSERT_TRUE(CopyCastResample_ShannonFramesFrom(wholePointers, sound, 1000, kFirst, kFrames, speed,
                                                                   0.3721, quality, add, 0.7));
                    for (std::size_t p = 0; p + 1 < sizeof cuts / sizeof cuts[0]; ++p) {
                        double* const at[2] = {pieces[0].data() + cuts[p], pieces[1].data() + cuts[p]};
                        ASSERT_TRUE(CopyCastResample_ShannonFramesFrom(at, sound, 1000, kFirst + cuts[p],
                                                                       cuts[p + 1] - cuts[p], speed, 0.3721, quality,
                                                                       add, 0.7));
                    }
                    EXPECT_TRUE(SameBits(whole[0], pieces[0]));
                    EXPECT_TRUE(SameBits(whole[1], pieces[1]));
                    // From frame 0 it is the plain kernel's read.
                    std::vector<std::vector<double>> plain(2, std::vector<double>(kFrames, 0.125));
                    std::vector<std::vector<double>> from = plain;
                    double* const plainPointers[2] = {plain[0].data(), plain[1].data()};
                    double* const fromPointers[2] = {from[0].data(), from[1].data()};
                    ASSERT_TRUE(CopyCastResample_ShannonFrames(plainPointers, sound, 5000, kFrames, speed, 0.3721,
                                                               quality, add, 0.7));
                    ASSERT_TRUE(CopyCastResample_ShannonFramesFrom(fromPointers, sound, 5000, 0, kFrames, speed, 0.3721,
                                                                   quality, add, 0.7));
                    EXPECT_TRUE(SameBits(plain[0], from[0]));
                    EXPECT_TRUE(SameBits(plain[1], from[1]));
                }
            }
        }
    }
}
