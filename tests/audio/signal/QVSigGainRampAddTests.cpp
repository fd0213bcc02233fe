// A gain ramp added in one pass against the ramp applied to a copy and the
// copy added: the same bits for every kind of ramp the gain kernel knows
// (constant, near 0, near 1, a real ramp, refused ends), into sums holding
// negative zeros.

#include "audio/signal/QVSig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST(QVSigGainRampAdd, MatchesRampingACopyAndAddingIt)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Ramp {
        double start, end;
    };
    // Ends less than 0.000001 apart, such as 0.3 and 0.3000002, act as a constant gain, while
    // 0.9999999 to 1.0000002 counts as 1.
    Ramp const ramps[] = {
        {1.0, 1.0}, {0.5, 0.5}, {0.0, 0.0}, {1e-7, 1e-7}, {1.0, 1.0000005}, {0.5, 0.25},      {0.0, 1.0},
        {1.0, 0.0}, {2.0, 2.0}, {1.0, nan}, {nan, 0.5},   {0.5, inf},       {0.3, 0.3000002}, {0.9999999, 1.0000002},
        {-0.5, 0.5}};
    // A block of 7 leaves samples over for a loop that works in twos or fours.
    for (unsigned int count : {1u, 7u, 512u}) {
        std::vector<double> source(count);
        std::vector<double> start(count);
        for (unsigned int i = 0; i < count; ++i) {
            source[i] = std::sin(0.37 * i) * 0.8;
            // Adding +0.0 to -0.0 gives +0.0, whereas skipping the addition keeps -0.0. A silent
            // ramp therefore can't simply return early and still match.
            start[i] = i % 4 == 0 ? -0.0 : std::cos(0.11 * i) * 0.3;
        }
        for (Ramp const& ramp : ramps) {
            std::vector<double> copy = source;
            // Refused ends leave the copy as it was, so for them the expected sum is the source
            // added at full level.
            QVSig::ApplyGain(copy.data(), count, ramp.start, ramp.end);
            std::vector<double> expected = start;
            for (unsigned int i = 0; i < count; ++i)
                expected[i] += copy[i];
            std::vector<double> added = start;
            QVSig::CopyAddWithGainRamp(added.data(), source.data(), count, ramp.start, ramp.end);
            // Bytes are compared because == would treat the two zeros as equal.
            EXPECT_EQ(std::memcmp(added.data(), expected.data(), count * sizeof(double)), 0)
                << count << " samples, ramp " << ramp.start << " to " << ramp.end;

            std::vector<float> floatSource(source.begin(), source.end());
            std::vector<float> floatCopy = floatSource;
            QVSig::ApplyGain(floatCopy.data(), count, ramp.start, ramp.end);
            std::vector<float> floatExpected(start.begin(), start.end());
            // Copied before the loop below adds to the expected sums, so that both start alike.
            std::vector<float> floatAdded = floatExpected;
            for (unsigned int i = 0; i < count; ++i)
                floatExpected[i] += floatCopy[i];
            QVSig::CopyAddWithGainRamp(floatAdded.data(), floatSource.data(), count, ramp.start, ramp.end);
            EXPECT_EQ(std::memcmp(floatAdded.data(), floatExpected.data(), count * sizeof(float)), 0)
                << "float, " << count << " samples, ramp " << ramp.start << " to " << ramp.end;
        }
    }
}
