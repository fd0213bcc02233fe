// Parameter records of the experimental transforms: defaults, clamps,
// reading from and writing to the options dictionary, and the random draws
// of the Mingle pieces.

#include "foundation/values/AKValueTyped.h"
#include "engine/tracks/QVTrackParamZxperMingle.h"
#include "engine/tracks/QVTrackParamZxperScale.h"
#include "engine/tracks/QVTrackParamZxperStretch.h"
#include "engine/tracks/QVTrackZxperRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The tests fill a parameter record, field by field or through a dictionary, run one operation on
// it and compare the outcome with literal values. SetupFromDictionary looks for a nested record
// under a key of its own, so one options dictionary can carry the Scale, Mingle and Stretch
// records side by side, while Scale and Repeat read the same one. A value passes from the
// dictionary through the kind check and the clamps into the fields, and the derived figures
// (signed coefficient, result duration, piece count) are computed from those. The Mingle draws
// take a seeded QVTrackZxperRandom, which keeps their statistics repeatable.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Nests the record one level down under recordKey, the layout SetupFromDictionary reads. An empty
// record passed in still leaves the key present, which is a different input from a dictionary
// without the key.
AKDictionary OptionsWith(char const* recordKey, AKDictionary const& record)
{
    AKDictionary options;
    options.SetValue(recordKey, AKValueSetasAKDictionary(record));
    return options;
}

TEST(QVTrackZxperParamTests, DefaultsWhenTheOptionsHoldNoRecord)
{
    AKDictionary empty;
    AKDictionary emptyRecords = OptionsWith("ZxperScale", AKDictionary());
    // A missing record and a record without entries must give the same defaults.
    for (AKDictionary const* options : {&empty, &emptyRecords}) {
        QVTrackParamZxperScale scale;
        // The fields are first moved off their defaults, so a setup that merely skipped missing
        // entries would leave 3.0, false, true and 7 behind and fail.
        scale.absCoeff = 3.0;
        scale.expanded = false;
        scale.reversed = true;
        scale.repeatCount = 7;
        scale.SetupFromDictionary(*options);
        EXPECT_EQ(1.0, scale.absCoeff);
        EXPECT_TRUE(scale.expanded);
        EXPECT_FALSE(scale.reversed);
        EXPECT_EQ(1u, scale.repeatCount);
        EXPECT_EQ(1.0, scale.GetSignedCoeff());
    }

    QVTrackParamZxperMingle mingle;
    mingle.jumpMax = 40;
    mingle.SetupFromDictionary(empty);
    EXPECT_EQ(2u, mingle.distrib);
    EXPECT_EQ(0u, mingle.scaleMode);
    EXPECT_EQ(3u, mingle.jumpMax);
    EXPECT_EQ(0.05, mingle.cutDurMin);
    EXPECT_EQ(0.2, mingle.cutDurMax);
    EXPECT_EQ(0.8, mingle.scaleCoeffMin);
    EXPECT_EQ(1.25, mingle.scaleCoeffMax);

    QVTrackParamZxperStretch stretch;
    stretch.windowDur = 0.5;
    stretch.SetupFromDictionary(empty);
    EXPECT_EQ(0.05, stretch.windowDur);
    EXPECT_EQ(0.01, stretch.windowStep);
}

TEST(QVTrackZxperParamTests, ScaleRecordClampsItsFields)
{
    struct Case {
        double absCoeff;
        bool expanded;
        uint32_t repeatCount;
        double wantCoeff;
        uint32_t wantCount;
    };
    // The sign is dropped first, then the size is clamped: to [0.1, 10] when expanded, but to [1,
    // 10] when shrunk, so 0.5 stays 0.5 expanded and becomes 1.0 shrunk. NaN gives 1.0, while
    // infinity is an ordinary value too large and gives 10.0. Repeat counts are held to 1..10000.
    Case const cases[] = {
        {2.0, true, 5, 2.0, 5},         {-2.0, true, 5, 2.0, 5},        {0.05, true, 1, 0.1, 1},
        {0.5, true, 1, 0.5, 1},         {0.5, false, 1, 1.0, 1},        {20.0, false, 1, 10.0, 1},
        {-20.0, true, 1, 10.0, 1},      {kNaN, true, 1, 1.0, 1},        {2.0, true, 0, 2.0, 1},
        {2.0, true, 10000, 2.0, 10000}, {2.0, true, 10001, 2.0, 10000}, {2.0, true, UINT32_MAX, 2.0, 10000},
        {HUGE_VAL, false, 3, 10.0, 3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.absCoeff << (c.expanded ? " expanded " : " shrunk ") << c.repeatCount);
        QVTrackParamZxperScaleBase param;
        param.absCoeff = c.absCoeff;
        param.expanded = c.expanded;
        param.repeatCount = c.repeatCount;
        param.Check();
        EXPECT_EQ(c.wantCoeff, param.absCoeff);
        EXPECT_EQ(c.wantCount, param.repeatCount);
    }
}

TEST(QVTrackZxperParamTests, ScaleRecordReadsOnlyTheKindsItStores)
{
    AKDictionary record;
    // The stored sign carries no direction: -4.0 is read as 4.0, and only the Reversed flag makes
    // the part run backwards.
    record.SetValue("AbsCoeff", AKValueSetasFloat64(-4.0));
    record.SetValue("Expanded", AKValueSetasBool(false));
    record.SetValue("Reversed", AKValueSetasBool(true));
    record.SetValue("RepeatCount", AKValueSetasUInt(12));
    QVTrackParamZxperRepeat repeat;
    repeat.SetupFromDictionary(OptionsWith("ZxperScale", record));
    EXPECT_EQ(4.0, repeat.absCoeff);
    EXPECT_FALSE(repeat.expanded);
    EXPECT_TRUE(repeat.reversed);
    EXPECT_EQ(12u, repeat.repeatCount);
    // Shrinking by 4 gives 1/4, and the reversed flag turns it negative.
    EXPECT_EQ(-0.25, repeat.GetSignedCoeff());

    // No conversions: an integer coefficient and a textual flag are ignored.
    AKDictionary mistyped;
    mistyped.SetValue("AbsCoeff", AKValueSetasSInt(3));
    mistyped.SetValue("Expanded", AKValueSetasAKString(AKString("false")));
    mistyped.SetValue("RepeatCount", AKValueSetasFloat64(5.0));
    // The same object is read into again and still holds 4.0, false and 12 from the first record.
    // The defaults expected below therefore show that an entry of the wrong kind resets its field
    // rather than leaving the old value.
    repeat.SetupFromDictionary(OptionsWith("ZxperScale", mistyped));
    EXPECT_EQ(1.0, repeat.absCoeff);
    EXPECT_TRUE(repeat.expanded);
    EXPECT_EQ(1u, repeat.repeatCount);

    // A count beyond 32 bits is the largest count, not its low bits.
    AKDictionary huge;
    // The low 32 bits of this number are 5, a perfectly valid count, so a plain narrowing would go
    // unnoticed without the check for 10000. The clamp has to happen before the value is cut to 32
    // bits.
    huge.SetValue("RepeatCount", AKValueSetasUInt((1ull << 32) + 5));
    repeat.SetupFromDictionary(OptionsWith("ZxperScale", huge));
    EXPECT_EQ(10000u, repeat.repeatCount);
}

TEST(QVTrackZxperParamTests, RecordsReadBackWhatTheyWrite)
{
    // All three records are written into this one dictionary, so each write must leave the others'
    // entries in place. The values differ from the defaults and lie inside the clamps, so reading
    // back neither hides a lost entry nor alters a kept one.
    AKDictionary options;
    QVTrackParamZxperScale scale;
    scale.absCoeff = 2.5;
    scale.expanded = false;
    scale.reversed = true;
    scale.repeatCount = 9;
    scale.WriteToDictionary(&options);
    QVTrackParamZxperMingle mingle;
    mingle.distrib = 4;
    mingle.scaleMode = 2;
    // Zero is a legal jumpMax and must come back as 0, not as the default 3 that a missing entry
    // gives.
    mingle.jumpMax = 0;
    mingle.cutDurMin = 0.01;
    mingle.cutDurMax = 2.0;
    mingle.scaleCoeffMin = 0.5;
    mingle.scaleCoeffMax = 4.0;
    mingle.WriteToDictionary(&options);
    QVTrackParamZxperStretch stretch;
    stretch.windowDur = 0.2;
    stretch.windowStep = 0.04;
    stretch.WriteToDictionary(&options);

    // One entry per field: 4, 7 and 2. Two fields written under the same key would show up here as
    // a smaller count.
    EXPECT_EQ(4u, AKValueGetasAKDictionary(options.GetValue("ZxperScale")).Count());
    EXPECT_EQ(7u, AKValueGetasAKDictionary(options.GetValue("ZxperMingle")).Count());
    EXPECT_EQ(2u, AKValueGetasAKDictionary(options.GetValue("ZxperStretch")).Count());

    QVTrackParamZxperScale scaleBack;
    scaleBack.SetupFromDictionary(options);
    EXPECT_EQ(2.5, scaleBack.absCoeff);
    EXPECT_FALSE(scaleBack.expanded);
    EXPECT_TRUE(scaleBack.reversed);
    EXPECT_EQ(9u, scaleBack.repeatCount);
    QVTrackParamZxperMingle mingleBack;
    mingleBack.SetupFromDictionary(options);
    EXPECT_EQ(4u, mingleBack.distrib);
    EXPECT_EQ(2u, mingleBack.scaleMode);
    EXPECT_EQ(0u, mingleBack.jumpMax);
    EXPECT_EQ(0.01, mingleBack.cutDurMin);
    EXPECT_EQ(2.0, mingleBack.cutDurMax);
    EXPECT_EQ(0.5, mingleBack.scaleCoeffMin);
    EXPECT_EQ(4.0, mingleBack.scaleCoeffMax);
    QVTrackParamZxperStretch stretchBack;
    stretchBack.SetupFromDictionary(options);
    EXPECT_EQ(0.2, stretchBack.windowDur);
    EXPECT_EQ(0.04, stretchBack.windowStep);
}

TEST(QVTrackZxperParamTests, TransposeSetsDirectionAndCoefficient)
{
    struct Case {
        double semitones;
        double wantCoeff;
        bool wantExpanded;
    };
    // The coefficient is 2^(|semitones| / 12), clamped to 10: 48 semitones would be 2^4 = 16 and
    // give 10. Raising the pitch shrinks the part and lowering it expands it; at 0 the coefficient
    // is 1 and the record counts as expanded.
    Case const cases[] = {
        {12.0, 2.0, false},
        {-12.0, 2.0, true},
        {48.0, 10.0, false},
        {-48.0, 10.0, true},
        {0.0, 1.0, true},
        {24.0, 4.0, false},
        {7.0, std::pow(2.0, 7.0 / 12.0), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.semitones);
        QVTrackParamZxperScale param;
        // An out-of-range count shows that WantTranspose also brings the rest of the record into
        // range, here from 0 to 1.
        param.repeatCount = 0;
        param.WantTranspose(c.semitones);
        EXPECT_DOUBLE_EQ(c.wantCoeff, param.absCoeff);
        EXPECT_EQ(c.wantExpanded, param.expanded);
        EXPECT_EQ(1u, param.repeatCount);
    }
    // Up an octave: the part becomes half as long.
    QVTrackParamZxperScale up;
    up.WantTranspose(12.0);
    EXPECT_DOUBLE_EQ(0.5, up.GetSignedCoeff());
}

TEST(QVTrackZxperParamTests, WantedResultDurationSetsTheCoefficient)
{
    struct Case {
        double wanted;
        double current;
        double wantCoeff;
        bool wantExpanded;
    };
    // The ratio wanted / current decides both fields: 3 / 2 expands by 1.5, while 1 / 2 is kept as
    // a shrink by 2. Ratios beyond 10 either way stop at 10, and so do the zero durations: a
    // wanted 0 shrinks by 10, a current 0 expands by 10.
    Case const cases[] = {
        {3.0, 2.0, 1.5, true},     {1.0, 2.0, 2.0, false},  {2.0, 2.0, 1.0, true},  {100.0, 1.0, 10.0, true},
        {1.0, 100.0, 10.0, false}, {0.0, 2.0, 10.0, false}, {1.0, 0.0, 10.0, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted << " from " << c.current);
        QVTrackParamZxperScale param;
        param.WantResultDur(c.wanted, c.current);
        EXPECT_DOUBLE_EQ(c.wantCoeff, param.absCoeff);
        EXPECT_EQ(c.wantExpanded, param.expanded);
    }
}

TEST(QVTrackZxperParamTests, CanApplyAndRepeatDuration)
{
    QVTrackParamZxperScale scale;
    // A fresh record has coefficient 1 and runs forwards, so applying it would change nothing.
    // Reversal alone is enough to make it worth applying.
    EXPECT_FALSE(scale.CanApply());
    scale.reversed = true;
    EXPECT_TRUE(scale.CanApply());
    scale.reversed = false;
    // A coefficient this close to 1 counts as 1, so the comparison needs a tolerance rather than
    // plain equality.
    scale.absCoeff = 1.0 + 1e-7;
    EXPECT_FALSE(scale.CanApply());
    scale.absCoeff = 1.5;
    EXPECT_TRUE(scale.CanApply());

    QVTrackParamZxperRepeat repeat;
    // Unlike Scale, Repeat has work to do at coefficient 1, since plain copies still lengthen the
    // track. Only a count of 0 leaves nothing to add.
    EXPECT_TRUE(repeat.CanApply());
    repeat.repeatCount = 0;
    EXPECT_FALSE(repeat.CanApply());

    struct Case {
        double absCoeff;
        bool expanded;
        bool reversed;
        uint32_t count;
        double duration;
        double want;
    };
    // Copy n lasts the duration times the ratio to the power n, and the result is the sum over the
    // copies without the original: 1 s expanded by 2 twice gives 2 + 4 = 6.
    Case const cases[] = {
        {2.0, false, false, 3, 2.0, 1.75},  // 2 x (0.5 + 0.25 + 0.125)
        {2.0, false, true, 3, 2.0, 1.75},   // reversing changes no duration
        {1.0, true, false, 3, 2.0, 6.0},    // a coefficient of 1 repeats the part as it is
        {2.0, true, false, 1, 2.0, 4.0},   {2.0, true, false, 2, 1.0, 6.0}, {2.0, true, false, 0, 1.0, 0.0},
    };
    for (Case const& c : cases) {
        QVTrackParamZxperRepeat param;
        param.absCoeff = c.absCoeff;
        param.expanded = c.expanded;
        param.reversed = c.reversed;
        // The count is set directly and Check() is not called, because the clamp would raise 0 to
        // 1 and the last row needs 0 copies.
        param.repeatCount = c.count;
        EXPECT_DOUBLE_EQ(c.want, param.ResultDur(c.duration)) << c.absCoeff << " x" << c.count;
    }
}

TEST(QVTrackZxperParamTests, MingleRecordClampsWhatItReads)
{
    struct Case {
        char const* key;
        AKValue value;
        char const* field;
        double want;
    };
    // Durations and coefficients lose their sign before the clamp: -0.0001 becomes 0.0001 and is
    // then raised to 0.001, while -0.1 simply becomes 0.1. NaN falls back to the field's default.
    Case const cases[] = {
        {"Distrib", AKValueSetasUInt(9), "distrib", 4},
        {"ScaleMode", AKValueSetasUInt(7), "scaleMode", 3},
        {"JumpMax", AKValueSetasUInt(500), "jumpMax", 99},
        {"JumpMax", AKValueSetasUInt(0), "jumpMax", 0},
        {"CutDurMin", AKValueSetasFloat64(-0.0001), "cutDurMin", 0.001},
        {"CutDurMin", AKValueSetasFloat64(-0.1), "cutDurMin", 0.1},
        {"CutDurMax", AKValueSetasFloat64(1000.0), "cutDurMax", 100.0},
        {"CutDurMax", AKValueSetasFloat64(kNaN), "cutDurMax", 0.2},
        {"ScaleCoeffMin", AKValueSetasFloat64(0.01), "scaleCoeffMin", 0.1},
        {"ScaleCoeffMax", AKValueSetasFloat64(-20.0), "scaleCoeffMax", 10.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        AKDictionary record;
        // Each record holds a single entry and the other fields take their defaults. The rows keep
        // minimum and maximum in order against those defaults, so the exchange tested further down
        // does not interfere.
        record.SetValue(c.key, c.value);
        QVTrackParamZxperMingle param;
        param.SetupFromDictionary(OptionsWith("ZxperMingle", record));
        std::string const field = c.field;
        // The integer fields convert to double without loss, so one column of expected values
        // serves all. A name that matches no branch ends at scaleCoeffMax, so a row for a new
        // field needs its own branch here.
        double const got = field == "distrib"         ? param.distrib
                           : field == "scaleMode"     ? param.scaleMode
                           : field == "jumpMax"       ? param.jumpMax
                           : field == "cutDurMin"     ? param.cutDurMin
                           : field == "cutDurMax"     ? param.cutDurMax
                           : field == "scaleCoeffMin" ? param.scaleCoeffMin
                                                      : param.scaleCoeffMax;
        EXPECT_EQ(c.want, got);
    }

    // A minimum above its maximum changes place with it.
    AKDictionary record;
    record.SetValue("CutDurMin", AKValueSetasFloat64(0.3));
    record.SetValue("CutDurMax", AKValueSetasFloat64(0.1));
    record.SetValue("ScaleCoeffMin", AKValueSetasFloat64(5.0));
    record.SetValue("ScaleCoeffMax", AKValueSetasFloat64(2.0));
    QVTrackParamZxperMingle param;
    param.SetupFromDictionary(OptionsWith("ZxperMingle", record));
    EXPECT_EQ(0.1, param.cutDurMin);
    EXPECT_EQ(0.3, param.cutDurMax);
    EXPECT_EQ(2.0, param.scaleCoeffMin);
    EXPECT_EQ(5.0, param.scaleCoeffMax);
}

TEST(QVTrackZxperParamTests, StretchRecordClampsWhatItReads)
{
    struct Case {
        double dur;
        double step;
        double wantDur;
        double wantStep;
    };
    // The window duration has a lower limit of 0.01 and the step an upper limit of 1.0. A negative
    // duration loses its sign, and NaN gives the defaults 0.05 and 0.01.
    Case const cases[] = {
        {0.001, 5.0, 0.01, 1.0},
        {-0.5, 0.02, 0.5, 0.02},
        {kNaN, kNaN, 0.05, 0.01},
        {1.0, 0.01, 1.0, 0.01},
    };
    for (Case const& c : cases) {
        AKDictionary record;
        record.SetValue("WindowDur", AKValueSetasFloat64(c.dur));
        record.SetValue("WindowStep", AKValueSetasFloat64(c.step));
        QVTrackParamZxperStretch param;
        param.SetupFromDictionary(OptionsWith("ZxperStretch", record));
        EXPECT_EQ(c.wantDur, param.windowDur) << c.dur;
        EXPECT_EQ(c.wantStep, param.windowStep) << c.step;
    }
}

TEST(QVTrackZxperParamTests, NamesAndLabels)
{
    // Scale and Repeat have separate names although both read the "ZxperScale" record.
    EXPECT_STREQ("Scale", QVTrackParamZxperScale::Name());
    EXPECT_STREQ("Repeat", QVTrackParamZxperRepeat::Name());
    EXPECT_STREQ("Mingle", QVTrackParamZxperMingle::Name());
    EXPECT_STREQ("Stretch-Test", QVTrackParamZxperStretch::Name());
}

// The mean of many drawn durations matches the average the piece count is
// estimated from, for every distribution.
TEST(QVTrackZxperParamTests, PieceDurationsFollowTheirDistribution)
{
    for (uint32_t distrib = 0; distrib <= 4; ++distrib) {
        SCOPED_TRACE(distrib);
        QVTrackParamZxperMingle param;
        param.distrib = distrib;
        param.cutDurMin = 0.1;
        param.cutDurMax = 0.5;
        QVTrackZxperRandom random(1234 + distrib);
        double sum = 0.0;
        int const draws = 20000;
        for (int i = 0; i < draws; ++i) {
            double const d = param.GeneratePieceRandomDuration(random);
            ASSERT_GE(d, 0.1);
            ASSERT_LE(d, 0.5);
            sum += d;
        }
        double const average = param.EvaluatePieceAverageDuration();
        // Over a range of 0.4 the standard deviation is at most 0.2, so the mean of 20000 draws
        // has a standard error of at most about 0.0014. The tolerance leaves room for that but not
        // for an average taken from another formula.
        EXPECT_NEAR(average, sum / draws, 0.005);
        // The piece count is the duration divided by the average piece, rounded to the nearest
        // whole number.
        EXPECT_EQ(static_cast<uint32_t>(std::floor(10.0 / average + 0.5)), param.EvaluatePiecesCount(10.0));
    }
    QVTrackParamZxperMingle param;
    // With the default cuts the average is (0.05 + 0.2) / 2 = 0.125, which makes 8 pieces of one
    // second.
    EXPECT_DOUBLE_EQ(0.125, param.EvaluatePieceAverageDuration());
    EXPECT_EQ(8u, param.EvaluatePiecesCount(1.0));
    // Negative and NaN durations give no pieces, and a huge one saturates. Converting a double
    // outside the range of uint32_t is undefined in C++, so these cases must be settled before the
    // cast.
    EXPECT_EQ(0u, param.EvaluatePiecesCount(-1.0));
    EXPECT_EQ(0u, param.EvaluatePiecesCount(kNaN));
    EXPECT_EQ(UINT32_MAX, param.EvaluatePiecesCount(1e300));
}

TEST(QVTrackZxperParamTests, PieceCoefficientsFollowTheScaleMode)
{
    int const draws = 10000;
    for (uint32_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        QVTrackParamZxperMingle param;
        param.scaleMode = mode;
        QVTrackZxperRandom random(99);
        int reversed = 0;
        for (int i = 0; i < draws; ++i) {
            double const k = param.GeneratePieceRandomScaleCoeff(random);
            if (mode == 0) {
                ASSERT_EQ(1.0, k);
                continue;
            }
            // The sign of the coefficient carries the direction, so the range 0.8 to 1.25 applies
            // to its size only.
            ASSERT_GE(std::fabs(k), 0.8);
            ASSERT_LE(std::fabs(k), 1.25);
            reversed += k < 0.0;
        }
        double const share = static_cast<double>(reversed) / draws;
        // Mode 2 reverses about three pieces in ten, mode 3 reverses them all, and modes 0 and 1
        // none. For a share of 0.3 over 10000 draws the standard error is about 0.005, well within
        // the tolerance of 0.02.
        double const want = mode == 2 ? 0.3 : mode == 3 ? 1.0 : 0.0;
        EXPECT_NEAR(want, share, 0.02);
    }
}

TEST(QVTrackZxperParamTests, SeededDrawsRepeat)
{
    QVTrackParamZxperMingle param;
    param.scaleMode = 2;
    QVTrackZxperRandom first(7);
    QVTrackZxperRandom second(7);
    QVTrackZxperRandom other(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        double const a = param.GeneratePieceRandomDuration(first);
        EXPECT_EQ(a, param.GeneratePieceRandomDuration(second));
        // The |= always evaluates its right side, so the third generator draws on every pass; a
        // short-circuiting || would stop drawing after the first difference.
        differs |= a != param.GeneratePieceRandomDuration(other);
        EXPECT_EQ(param.GeneratePieceRandomScaleCoeff(first), param.GeneratePieceRandomScaleCoeff(second));
        // The result is dropped on purpose: the call keeps this generator going through the same
        // sequence of draws as the other two, so a difference comes from the seed and not from the
        // order of calls.
        param.GeneratePieceRandomScaleCoeff(other);
    }
    EXPECT_TRUE(differs);

    // The unseeded generator draws from the shared one within the range too.
    QVTrackZxperRandom shared;
    for (int i = 0; i < 100; ++i) {
        // No seed fixes these values, so only their bounds can be checked.
        double const u = shared.Uniform(-3.0, 2.0);
        EXPECT_GE(u, -3.0);
        EXPECT_LE(u, 2.0);
    }
}

}  // namespace
