/*
 * Exercises a matrix of gains with one row per output and one column per input. Storage is
 * reserved by the constructor or by Allocate, and SetSize then reshapes inside it without growing
 * it. The fills, routings, pan laws and mutes work on whatever shape was set last. Calls that
 * return a bool report a refusal with false, and several tests check that the matrix keeps its
 * earlier shape and coefficients afterwards. ExpectRows compares shape and contents together,
 * while the routing tests run tables of named cases.
 */
#include "audio/signal/QVGainMatrix.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

constexpr unsigned int kFill = kQVGainMatrixFillFurtherOutputs;
constexpr unsigned int kMix = kQVGainMatrixMixFurtherInputs;
constexpr unsigned int kMonoAsStereo = kQVGainMatrixMonoAsStereo;

// The centre gain of the pan law, about 0.70711. It is not the literal 0.707 that the
// mono-as-stereo routing writes, so the two must not be swapped in the tables below.
double const kRootHalf = std::sqrt(0.5);

// Expects the matrix to hold these rows exactly (one row per output).
void ExpectRows(QVGainMatrix const& m, std::initializer_list<std::initializer_list<double>> rows)
{
    // A fatal assertion returns from this helper only, not from the test that called it. It has to
    // come before the loops so that no coefficient outside the real shape is read.
    ASSERT_EQ(m.OutputCount(), rows.size());
    unsigned int o = 0;
    for (auto const& row : rows) {
        ASSERT_EQ(m.InputCount(), row.size());
        unsigned int i = 0;
        for (double expected : row) {
            EXPECT_DOUBLE_EQ(m.GetCoeff(o, i), expected) << "output " << o << ", input " << i;
            // Row indexing and GetCoeff must reach the same cell. The comparison is exact, so this
            // helper can't be used on a matrix holding a NaN, which never equals itself.
            EXPECT_EQ(m[o][i], m.GetCoeff(o, i));
            i++;
        }
        o++;
    }
}

}  // namespace

TEST(QVGainMatrix, ShapeAndStorage)
{
    QVGainMatrix empty;
    EXPECT_EQ(empty.OutputCount(), 0u);
    EXPECT_EQ(empty.InputCount(), 0u);
    EXPECT_EQ(empty.Capacity(), 0u);
    // SetSize does not allocate, so without storage even a single coefficient is refused.
    EXPECT_FALSE(empty.SetSize(1, 1));

    QVGainMatrix m(2, 3);
    ExpectRows(m, {{0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(m.Capacity(), 6u);

    // Reshaped inside its storage: all zero again.
    m.SetCoeff(1, 2, 0.5);
    // Capacity counts coefficients, not rows and columns: 3 × 2 needs the same 6 that were
    // reserved for 2 × 3. The 1 × 4 shape below uses 4 of them and the capacity stays 6.
    ASSERT_TRUE(m.SetSize(3, 2));
    ExpectRows(m, {{0, 0}, {0, 0}, {0, 0}});
    ASSERT_TRUE(m.SetSize(1, 4));
    EXPECT_EQ(m.Capacity(), 6u);

    // Clear drops the shape but keeps the storage, so a 2 × 3 shape fits again at once. Free gives
    // the storage up too, and after it SetSize fails until Allocate is called.
    m.Clear();
    EXPECT_EQ(m.OutputCount(), 0u);
    EXPECT_EQ(m.Capacity(), 6u);
    EXPECT_TRUE(m.SetSize(2, 3));
    m.Free();
    EXPECT_EQ(m.Capacity(), 0u);
    EXPECT_EQ(m.OutputCount(), 0u);
    EXPECT_FALSE(m.SetSize(1, 1));

    // Allocate gives a usable all-zero matrix of that size at once.
    ASSERT_TRUE(m.Allocate(4, 2));
    EXPECT_EQ(m.Capacity(), 8u);
    ExpectRows(m, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // No SetSize is needed between Allocate and a fill, since the 4 × 2 shape is already in place.
    m.DistributeDiagonal(0, 0);
    EXPECT_EQ(m.GetCoeff(1, 1), 1.0);
}

TEST(QVGainMatrix, SetSizeBeyondTheStorageIsRefusedAndChangesNothing)
{
    QVGainMatrix m(2, 2);
    double const coeffs[4] = {1, 2, 3, 4};
    ASSERT_TRUE(m.FillWithCoeffs(coeffs, 2, 2));
    // Both shapes need 6 coefficients and the storage holds 4.
    EXPECT_FALSE(m.SetSize(3, 2));
    EXPECT_FALSE(m.SetSize(2, 3));
    // 65536 × 65536 wraps to 0 in 32 bits: still far beyond the storage.
    EXPECT_FALSE(m.SetSize(65536, 65536));
    ExpectRows(m, {{1, 2}, {3, 4}});
    // The array holds only 4 values. If the wrapped product 0 were compared with the capacity, the
    // fill would go on to read far past its end.
    EXPECT_FALSE(m.FillWithCoeffs(coeffs, 65536, 65536));
    EXPECT_FALSE(m.FillWithCoeffs(nullptr, 1, 1));
    ExpectRows(m, {{1, 2}, {3, 4}});
}

TEST(QVGainMatrix, AllocateRefusesMoreCoefficientsThanABlockHolds)
{
    LogCapture log;
    QVGainMatrix m(1, 1);
    // 65536 × 65536 is 2^32 coefficients, which a 32-bit product would turn into a request for
    // none. The size has to be checked before it is multiplied, and before the old storage is
    // released.
    EXPECT_FALSE(m.Allocate(65536, 65536));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("kAKErrorNoMemory"), std::string::npos);
    EXPECT_EQ(m.Capacity(), 1u);  // the earlier storage is kept
}

TEST(QVGainMatrix, FillWithCoeffsIsEqualAndMulByGain)
{
    QVGainMatrix a(2, 2), b(2, 2), small(1, 2);
    double const coeffs[4] = {1, 0.5, 0, 2};
    ASSERT_TRUE(a.FillWithCoeffs(coeffs, 2, 2));
    ASSERT_TRUE(b.FillWithCoeffs(coeffs, 2, 2));
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(small.FillWithCoeffs(coeffs, 1, 2));
    EXPECT_FALSE(a.IsEqual(small));
    b.SetCoeff(1, 0, std::numeric_limits<double>::quiet_NaN());
    // The copy has the same shape and the same other values, so only the NaN can make the
    // comparison fail. Comparing the object with itself succeeds, so it can't be decided by the
    // coefficients.
    QVGainMatrix const copy = b;
    EXPECT_FALSE(b.IsEqual(copy));  // a NaN is never equal
    EXPECT_TRUE(b.IsEqual(b));      // but an object is itself

    // A gain within 0.000001 of 1 counts as exactly 1 and leaves the coefficients alone. A gain
    // that close to 0 clears them: without that rule, -4 × 0.0000005 would leave -0.000002 below.
    a.MulByGain(1.0000005);
    ExpectRows(a, {{1, 0.5}, {0, 2}});
    a.MulByGain(-2.0);
    ExpectRows(a, {{-2, -1}, {0, -4}});
    a.MulByGain(0.0000005);
    ExpectRows(a, {{0, 0}, {0, 0}});
    // Refilled first, because the near-zero gain has already cleared the matrix and FillWithZeros
    // would otherwise have nothing to prove.
    a.FillWithCoeffs(coeffs, 2, 2);
    a.FillWithZeros();
    ExpectRows(a, {{0, 0}, {0, 0}});
}

TEST(QVGainMatrix, GainsThatAreNoNumbersAreRefused)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    double const coeffs[4] = {1, 0.5, 0, 2};
    QVGainMatrix m(2, 2);
    ASSERT_TRUE(m.FillWithCoeffs(coeffs, 2, 2));
    EXPECT_TRUE(m.HasOnlyFiniteCoeffs());

    for (double gain : {nan, inf, -inf}) {
        SCOPED_TRACE(gain);
        EXPECT_FALSE(m.MulByGain(gain));
        ExpectRows(m, {{1, 0.5}, {0, 2}});

        // The bad value comes second, after a good one, and the requested shape differs from the
        // current one. The whole source must therefore be checked before anything is reshaped or
        // written.
        double const withOne[2] = {0.25, gain};
        EXPECT_FALSE(m.FillWithCoeffs(withOne, 1, 2));
        ExpectRows(m, {{1, 0.5}, {0, 2}});
    }
    EXPECT_TRUE(m.MulByGain(2.0));
    ExpectRows(m, {{2, 1}, {0, 4}});

    // A coefficient set one by one is found by the check the mixer makes.
    m.SetCoeff(1, 0, nan);
    EXPECT_FALSE(m.HasOnlyFiniteCoeffs());
    // With no coefficients there is nothing that could be infinite or NaN, so the answer is true.
    EXPECT_TRUE(QVGainMatrix().HasOnlyFiniteCoeffs());
}

TEST(QVGainMatrix, MakeProductAppliesTheSecondThenTheFirst)
{
    // The inputs of the first operand must match the outputs of the second: 2 × 3 by 3 × 1 gives 2
    // × 1.
    QVGainMatrix a(2, 3), b(3, 1), product(2, 1), tooSmall(1, 1);
    double const ca[6] = {1, 2, 3, 4, 5, 6};
    double const cb[3] = {1, 0.5, 0.25};
    a.FillWithCoeffs(ca, 2, 3);
    b.FillWithCoeffs(cb, 3, 1);
    ASSERT_TRUE(product.MakeProduct(a, b));
    // Row 0 is 1·1 + 2·0.5 + 3·0.25 = 2.75 and row 1 is 4·1 + 5·0.5 + 6·0.25 = 8.
    ExpectRows(product, {{1 + 1 + 0.75}, {4 + 2.5 + 1.5}});

    EXPECT_FALSE(product.MakeProduct(b, a));   // 1 input against 2 outputs
    EXPECT_FALSE(tooSmall.MakeProduct(a, b));  // no room for 2 × 1
    QVGainMatrix square(2, 2);
    double const identity[4] = {1, 0, 0, 1};
    square.FillWithCoeffs(identity, 2, 2);
    // Shapes and storage would fit here, so the aliasing alone causes the refusal. Writing a
    // result over its own operand would change coefficients that later sums still need.
    EXPECT_FALSE(square.MakeProduct(square, square));  // the result may not be an operand
}

TEST(QVGainMatrix, DiagonalRoutings)
{
    // The rows need one entry for every output and input of the case, since the loop below indexes
    // them without a check.
    struct Case {
        char const* name;
        unsigned int outputs, inputs, flags, offset;
        std::vector<std::vector<double>> rows;
    };
    // Input i goes to output (offset + i) mod outputs, so with offset 1 of 2, input 0 lands on
    // output 1 and input 1 on output 0. Filling repeats the inputs over the remaining outputs, and
    // a lone mono input moves on in steps of 2. Mixing further folds extra inputs back: of 3
    // inputs into 2 outputs, the third joins output 0. Mono as stereo writes 0.707 to two
    // neighbouring outputs, wrapping from the last to the first.
    std::vector<Case> const cases = {
        {"2 to 2", 2, 2, 0, 0, {{1, 0}, {0, 1}}},
        {"2 to 2 offset 1", 2, 2, 0, 1, {{0, 1}, {1, 0}}},
        {"2 to 6 with fill", 6, 2, kFill, 0, {{1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}}},
        {"2 to 6 without fill", 6, 2, 0, 0, {{1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"4 to 2", 2, 4, 0, 0, {{1, 0, 0, 0}, {0, 1, 0, 0}}},
        {"4 to 2 mixing further", 2, 4, kMix, 0, {{1, 0, 1, 0}, {0, 1, 0, 1}}},
        {"3 to 2 mixing further", 2, 3, kMix, 0, {{1, 0, 1}, {0, 1, 0}}},
        {"mono to 3", 3, 1, 0, 2, {{0}, {0}, {1}}},
        {"mono as stereo", 2, 1, kMonoAsStereo, 0, {{0.707}, {0.707}}},
        {"mono as stereo offset 2 of 3", 3, 1, kMonoAsStereo, 2, {{0.707}, {0}, {0.707}}},
        {"mono filling 5 from 1", 5, 1, kFill, 1, {{1}, {1}, {0}, {1}, {0}}},  // outputs 1, 3 and (1 + 4) mod 5
        {"mono as stereo filling", 3, 1, kFill | kMonoAsStereo, 0, {{0.707}, {0.707}, {0.707}}},
        {"unknown flag bits ignored", 2, 2, 8 | 0x100, 0, {{1, 0}, {0, 1}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QVGainMatrix m(c.outputs, c.inputs);
        m.SetCoeff(0, 0, 9);  // a fill starts from zero
        m.DistributeDiagonal(c.flags, c.offset);
        for (unsigned int o = 0; o < c.outputs; o++)
            for (unsigned int i = 0; i < c.inputs; i++)
                EXPECT_EQ(m.GetCoeff(o, i), c.rows[o][i]) << "output " << o << ", input " << i;
    }
}

TEST(QVGainMatrix, PanLaws)
{
    // At pan p a mono input gets sqrt((1 - p) / 2) on the left and sqrt((1 + p) / 2) on the right,
    // so -0.5 gives the roots of 0.75 and 0.25.
    double const rootQuarter = std::sqrt(0.25), rootThreeQuarters = std::sqrt(0.75);
    struct Case {
        char const* name;
        unsigned int outputs, inputs, flags, offset;
        double pan;
        std::vector<std::vector<double>> rows;
    };
    // For a stereo pair only the side panned away from moves: at 0.25 the left input keeps
    // sqrt(0.75) and sends sqrt(0.25) to the right, while the right input stays whole. The offset
    // wraps, 4 of 3 becoming 1, but a pair does not: mono on the last output loses its right half,
    // and a stereo pair facing a single output is not routed unless further inputs are mixed.
    std::vector<Case> const cases = {
        {"mono centre", 2, 1, 0, 0, 0.0, {{kRootHalf}, {kRootHalf}}},
        {"mono hard right", 2, 1, 0, 0, 1.0, {{0}, {1}}},
        {"mono half left", 2, 1, 0, 0, -0.5, {{rootThreeQuarters}, {rootQuarter}}},
        {"mono pan clamped", 2, 1, 0, 0, -7.0, {{1}, {0}}},
        {"mono onto the last output", 3, 1, 0, 2, 0.0, {{0}, {0}, {kRootHalf}}},
        {"mono offset wraps", 3, 1, 0, 4, 0.0, {{0}, {kRootHalf}, {kRootHalf}}},
        {"mono filling 4", 4, 1, kFill, 0, 0.0, {{kRootHalf}, {kRootHalf}, {kRootHalf}, {kRootHalf}}},
        {"stereo centre is the identity", 2, 2, 0, 0, 0.0, {{1, 0}, {0, 1}}},
        {"stereo hard right", 2, 2, 0, 0, 1.0, {{0, 0}, {1, 1}}},
        {"stereo half left", 2, 2, 0, 0, -0.5, {{1, kRootHalf}, {0, kRootHalf}}},
        {"stereo quarter right", 2, 2, 0, 0, 0.25, {{rootThreeQuarters, 0}, {rootQuarter, 1}}},
        {"stereo onto outputs 1 and 2", 3, 2, 0, 1, 0.0, {{0, 0}, {1, 0}, {0, 1}}},
        {"stereo filling 4", 4, 2, kFill, 0, 0.0, {{1, 0}, {0, 1}, {1, 0}, {0, 1}}},
        {"odd last input not routed", 3, 3, 0, 0, 0.0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"4 to 2", 2, 4, 0, 0, 0.0, {{1, 0, 0, 0}, {0, 1, 0, 0}}},
        {"4 to 2 mixing further", 2, 4, kMix, 0, 0.0, {{1, 0, 1, 0}, {0, 1, 0, 1}}},
        {"stereo onto one output mixing further", 1, 2, kMix, 0, 0.0, {{1, 1}}},
        {"stereo onto one output", 1, 2, 0, 0, 0.0, {{0, 0}}},
        {"NaN pan is centred", 2, 1, 0, 0, std::nan(""), {{kRootHalf}, {kRootHalf}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QVGainMatrix m(c.outputs, c.inputs);
        m.DistributePanoramics(c.flags, c.offset, c.pan);
        for (unsigned int o = 0; o < c.outputs; o++)
            for (unsigned int i = 0; i < c.inputs; i++)
                EXPECT_DOUBLE_EQ(m.GetCoeff(o, i), c.rows[o][i]) << "output " << o << ", input " << i;
    }
}

TEST(QVGainMatrix, MonoPanIsEqualPowerNotTheDiagonalGain)
{
    QVGainMatrix m(2, 1);
    m.DistributePanoramics(0, 0, 0.0);
    EXPECT_EQ(m.GetCoeff(0, 0), std::sqrt(0.5));
    EXPECT_NE(m.GetCoeff(0, 0), 0.707);
    // The squares add up to (1 - p) / 2 + (1 + p) / 2 = 1 at every pan; for 0.6 that is 0.2 + 0.8.
    // The tolerance only absorbs the rounding of the roots.
    for (double pan : {-1.0, -0.3, 0.0, 0.6, 1.0}) {
        m.DistributePanoramics(0, 0, pan);
        double const l = m.GetCoeff(0, 0), r = m.GetCoeff(1, 0);
        EXPECT_NEAR(l * l + r * r, 1.0, 1e-15) << "pan " << pan;
    }
    m.DistributeDiagonal(kMonoAsStereo, 0);
    EXPECT_EQ(m.GetCoeff(0, 0), 0.707);
    EXPECT_EQ(m.GetCoeff(1, 0), 0.707);
}

TEST(QVGainMatrix, FillsOfAnEmptyMatrixDoNothing)
{
    QVGainMatrix m(2, 2);
    // A shape with a zero side is accepted. Offsets wrap around the output count, so a fill has to
    // stop before an integer modulo by 0, which is undefined.
    ASSERT_TRUE(m.SetSize(0, 2));
    m.DistributeDiagonal(kFill, 0);
    m.DistributePanoramics(0, 0, 0.0);
    ASSERT_TRUE(m.SetSize(2, 0));
    m.DistributeDiagonal(kFill, 0);
    m.DistributePanoramics(kFill, 3, 0.0);
    EXPECT_EQ(m.OutputCount(), 2u);
    EXPECT_EQ(m.InputCount(), 0u);
}

TEST(QVGainMatrix, MutedChannels)
{
    QVGainMatrix m(3, 3);
    double const ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    m.FillWithCoeffs(ones, 3, 3);
    m.ApplyMutedChannelsOnInputs(0);
    m.ApplyMutedChannelsOnOutputs(0);
    ExpectRows(m, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    // Bit n stands for channel n, so 0b101 clears columns 0 and 2. The mask is 64 bits wide, and
    // the ull suffix matters because shifting a plain int by 63 is undefined.
    m.ApplyMutedChannelsOnInputs(0b101 | (1ull << 63));  // bits beyond the inputs are ignored
    ExpectRows(m, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    // Muting overwrites the gains with zeros and keeps no copy, so only a new fill brings them
    // back.
    m.FillWithCoeffs(ones, 3, 3);
    m.ApplyMutedChannelsOnOutputs(0b010);
    ExpectRows(m, {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}});
}
