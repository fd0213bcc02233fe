// The concrete animations, driven through the renderer's frame schedule on
// the fake clock: what each one sends, when, and when it ends.

#include "foundation/system/AKRandom.h"
#include "widgets/animations/LAnimationSkate.h"
#include "widgets/animations/LAnimationTimedFunc.h"

#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The message's fields are copied while it is being delivered, and so is the animation's dead
// flag, because the tests read the records later. The flag separates the steps, heard while the
// animation lives, from its end message.
struct Heard {
    double time;
    unsigned int code;
    double x;
    double y;
    bool dead;
};

// The entry is stored before onHear runs, so a callback that reads the animation sees it in the
// state the newest entry was taken from.
class HostPanel : public LTestPanel, public LAnimated
{
public:
    explicit HostPanel(LPanel* parent) : LTestPanel(parent, AGRect{0, 0, 10, 10}), LAnimated(parent->GetRenderer()) {}
    void ListenToAnimation(LAnimation* a, LMessage const* m) override
    {
        heard.push_back(Heard{LGetCurrentTime(), m->code, m->x, m->y, a->IsDead()});
        if (onHear)
            onHear(a);
    }
    std::vector<Heard> heard;
    // The callbacks capture a test's locals by reference, so a test sets this back to null once
    // its frames have run.
    std::function<void(LAnimation*)> onHear;
};

class LAnimationsTest : public ::testing::Test
{
protected:
    // The clock is moved before the schedule runs, so the time given to the schedule and the time
    // recorded in Heard are the same t.
    void Frame(double t)
    {
        services.now = t;
        renderer.DoScheduleAll(t, 0);
    }
    // Frames every step seconds after the start, up to and including end.
    void RunFrames(double step, double end)
    {
        // Rounded, not cut: 0.3 / 0.1 comes out just under 3 in floating point, and a cut would
        // lose the last frame. The times are then computed as i * step from the start, so rounding
        // errors do not add up.
        int const n = int(std::lround(end / step));
        for (int i = 1; i <= n; ++i)
            Frame(kStart + i * step);
    }
    std::vector<Heard> HeardAlive() const
    {
        std::vector<Heard> alive;
        for (Heard const& h : host->heard) {
            if (!h.dead)
                alive.push_back(h);
        }
        return alive;
    }

    // The tests count their expected times from here without running a frame at kStart first, so
    // the fake clock has to read 100 when an animation is started on a fresh fixture.
    static constexpr double kStart = 100.0;
    LFakeServices services;
    LTestRenderer renderer;
    // Built last because it needs renderer.Main() as its parent. The fixture keeps a plain pointer
    // and does not delete it.
    HostPanel* host = new HostPanel(renderer.Main());
};

// Places made here share the anchor (50, 25), so they differ only in origin, zoom and rotation.
LGeoPlace Place(double x, double y, double zoom, double rotation)
{
    return LGeoPlace{AGPoint{x, y}, zoom, rotation, AGPoint{50, 25}};
}

}  // namespace

TEST_F(LAnimationsTest, ASkateSlowsDownAndStopsBelowFortyUnitsPerSecond)
{
    EXPECT_FALSE(LAnimationSkate::CanStart(AGPoint{79.9, 0}));
    // (48, 64) has length 80, from 2304 + 4096 = 6400. The limit is on the length of the speed,
    // not on either part, and 80 itself is accepted.
    EXPECT_TRUE(LAnimationSkate::CanStart(AGPoint{48, 64}));

    // A quarter turn: the host moves along y while the speed is along x.
    AGAffineTransform const turn{0, 1, -1, 0, 7, 7};
    auto* skate = new LAnimationSkate(host, AGPoint{100, 0}, turn, AGPoint{5, 5}, AGRect{0, 0, 1, 1});
    ASSERT_TRUE(host->StartAnimation(skate, false));
    // Only the turning part of the transform applies to a speed: (100, 0) becomes (0, 100). With
    // the translation it would be (7, 107).
    EXPECT_EQ(skate->GetTransformedSpeed(), (AGPoint{0, 100}));
    RunFrames(0.01, 0.5);

    std::vector<Heard> const steps = HeardAlive();
    ASSERT_FALSE(steps.empty());
    // The speed 100 x 0.045^t has fallen to 40 when 0.045^t = 0.4; the logarithms solve that for
    // t. The last step may lie one frame of 0.01 s away from it, hence the tolerance below.
    double const stop = std::log(0.4) / std::log(0.045);  // about 0.295 s
    EXPECT_NEAR(steps.back().time - kStart, stop, 0.011);
    double travelled = 0.0;
    for (Heard const& h : steps) {
        EXPECT_EQ(h.code, kLAnimationSkateMessage);
        EXPECT_NEAR(h.x, 0.0, 1e-12);
        EXPECT_GT(h.y, 0.0);
        travelled += h.y;
    }
    // The integral of 100 x 0.045^t up to the stop, within a frame.
    double const expected = 100.0 * (std::pow(0.045, stop) - 1.0) / std::log(0.045);
    // The expected distance is 60 / 3.10, about 19.3 units. One frame at the full speed of 100
    // covers 1 unit, which is the tolerance.
    EXPECT_NEAR(travelled, expected, 1.0);

    // It stopped without a message; its end message carries (0, 0).
    ASSERT_EQ(host->heard.size(), steps.size() + 1);
    Heard const& end = host->heard.back();
    EXPECT_TRUE(end.dead);
    EXPECT_EQ(end.x, 0.0);
    EXPECT_EQ(end.y, 0.0);
    EXPECT_FALSE(host->IsAnimation());

    // Too slow to start: dead at birth, refused, silent.
    EXPECT_FALSE(host->StartAnimation(
        new LAnimationSkate(host, AGPoint{10, 10}, kAGAffineTransformIdentity, kAGNullPoint, kAGNullRect), false));
}

TEST_F(LAnimationsTest, AShowWaitsForItsDelayThenRisesToOne)
{
    ASSERT_TRUE(host->StartAnimation(new LAnimationShowHide(host, true, 0.2, 0.1), false));
    RunFrames(0.02, 0.5);
    ASSERT_GE(host->heard.size(), 4u);
    // Below 0, so that a first step of exactly 0, sent just as the delay runs out, still counts as
    // rising.
    double previous = -1.0;
    // The last entry is left out because it is the end message, checked by itself after the loop.
    for (unsigned int i = 0; i + 1 < host->heard.size(); ++i) {
        Heard const& h = host->heard[i];
        EXPECT_EQ(h.code, kLAnimationShowMessage);
        EXPECT_GE(h.time - kStart, 0.2 - 1e-9) << "silent during the delay";
        EXPECT_LT(h.time - kStart, 0.3);
        EXPECT_GT(h.x, previous);
        // At 0.24 s, for example, 0.04 s of the 0.1 s rise have passed and x is 0.4.
        EXPECT_NEAR(h.x, (h.time - kStart - 0.2) / 0.1, 1e-9);
        previous = h.x;
    }
    EXPECT_TRUE(host->heard.back().dead);
    EXPECT_EQ(host->heard.back().x, 1.0);

    // A hide from half opacity falls to 0 and sends 'ASH0'.
    host->heard.clear();
    // The clock is moved without a frame, so the hide starts at kStart + 1.0 and the first frame
    // finds no time elapsed.
    services.now = kStart + 1.0;
    ASSERT_TRUE(host->StartAnimation(new LAnimationShowHide(host, false, 0.5, -1.0, 1.0), false));
    Frame(kStart + 1.0);
    Frame(kStart + 1.5);
    Frame(kStart + 2.5);
    Frame(kStart + 2.6);
    ASSERT_EQ(host->heard.size(), 3u);
    EXPECT_EQ(host->heard[0].code, kLAnimationHideMessage);
    EXPECT_DOUBLE_EQ(host->heard[0].x, 0.5) << "a negative delay counts as none";
    // Half of the 1.0 s has passed, so half of the starting opacity is left: 0.5 x 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(host->heard[1].x, 0.25);
    EXPECT_EQ(host->heard[2].x, 0.0);
}

TEST_F(LAnimationsTest, ATimedAnimationOfNoDurationIsRefusedAndSendsNothing)
{
    LGeoPlace const a = Place(0, 0, 1, 0);
    LGeoPlace const b = Place(10, 10, 2, 1);
    ATArray<LGeoPlace> const one{a};
    // Two things make an animation dead at birth here: a duration of zero or less, and, in the
    // last entry, no slate to fade. A delay does not save it: the show with a delay of 0.1 and no
    // duration is dead as well.
    std::vector<LAnimation*> const stillborn = {
        new LAnimationResize(host, LFourCC("ARSi"), LFourCC("ARSm"), AGSize{1, 1}, AGSize{2, 2}, 0.0),
        new LAnimationResize(host, LFourCC("ARSi"), LFourCC("ARSm"), AGSize{1, 1}, AGSize{2, 2}, -1.0),
        new LAnimationGeoPlace(host, LFourCC("AGPi"), LFourCC("AGPm"), a, b, 0.0, false, true),
        new LAnimationShowHide(host, true, 0.1, 0.0),
        new LAnimationShowHide(host, false, 0.3, 0.1, -2.0),
        new LAnimationDestroySlates(host, 0.0, one),
        new LAnimationDestroySlates(host, -1.0, one),
        new LAnimationDestroySlates(host, 0.2, ATArray<LGeoPlace>()),
    };
    for (LAnimation* animation : stillborn) {
        // Read before StartAnimation gets the pointer; the loop does not touch the animation after
        // that call.
        EXPECT_TRUE(animation->IsDead());
        EXPECT_FALSE(host->StartAnimation(animation, true));
    }
    // Frames past the delays of 0.1 given above, so a message that was merely postponed would be
    // heard too.
    RunFrames(0.1, 0.3);
    EXPECT_TRUE(host->heard.empty());
}

TEST_F(LAnimationsTest, ATimedResizeMovesAtConstantSpeedToItsTarget)
{
    auto* resize = new LAnimationResize(host, LFourCC("ARSi"), LFourCC("ARSm"), AGSize{10, 10}, AGSize{20, 30}, 1.0);
    ASSERT_TRUE(host->StartAnimation(resize, false));
    Frame(kStart + 0.5);
    // Half of the 1.0 s: 10 + 10 x 0.5 = 15 across and 10 + 20 x 0.5 = 20 down.
    EXPECT_EQ(resize->GetCurrentSize(), (AGSize{15, 20}));
    EXPECT_EQ(resize->GetProgress(), 0.5);
    EXPECT_EQ(resize->GetTargetSize(), (AGSize{20, 30}));
    Frame(kStart + 1.7);
    // Without a limit at the full duration, 1.7 s would give 27 by 44.
    EXPECT_EQ(resize->GetCurrentSize(), (AGSize{20, 30})) << "not beyond the target";
    EXPECT_TRUE(resize->IsDead());
    ASSERT_EQ(host->heard.size(), 2u);
    EXPECT_EQ(host->heard[0].code, LFourCC("ARSm"));
    EXPECT_EQ(host->heard[0].x, 0.0) << "no payload";

    // The constant-speed form runs on, its target following.
    auto* grow = new LAnimationResize(host, LFourCC("ARSi"), LFourCC("ARSm"), AGSize{10, 10}, AGSize{4, -2});
    ASSERT_TRUE(host->StartAnimation(grow, false));
    Frame(kStart + 2.7);
    // Without a duration the last size is a speed per second. One second after the start at kStart
    // + 1.7 the size is 10 + 4 by 10 - 2.
    EXPECT_EQ(grow->GetCurrentSize(), (AGSize{14, 8}));
    EXPECT_EQ(grow->GetTargetSize(), grow->GetCurrentSize());
    EXPECT_FALSE(grow->IsDead());
}

TEST_F(LAnimationsTest, AGeoPlaceTurnsTheShortWayAndZoomsEvenly)
{
    auto* glide = new LAnimationGeoPlace(host, LFourCC("AGPi"), LFourCC("AGPm"), Place(0, 0, 1, 0.1),
                                         Place(100, 50, 4, 6.2), 1.0, false, false);
    ASSERT_TRUE(host->StartAnimation(glide, false));
    // From 0.1 to 6.2 is 6.1 radians, more than half a turn, so the target is taken one full turn
    // lower, at about -0.083. The glide then turns by only 0.18.
    double const target = 6.2 - 2.0 * M_PI;
    std::vector<double> rotations;
    host->onHear = [&](LAnimation*) { rotations.push_back(glide->GetCurrentPlace().rotation); };
    for (int i = 1; i <= 10; ++i) {
        Frame(kStart + 0.1 * i);
        if (i == 5) {
            LGeoPlace const half = glide->GetCurrentPlace();
            // The square root of 1 x 4 is 2; a linear zoom would stand at 2.5 here.
            EXPECT_DOUBLE_EQ(half.zoom, 2.0) << "geometric: half-way in time is the mean ratio";
            EXPECT_DOUBLE_EQ(half.origin.x, 50.0);
            EXPECT_DOUBLE_EQ(half.origin.y, 25.0);
            EXPECT_NEAR(glide->GetProgress(), 0.5, 1e-12);
        }
    }
    host->onHear = nullptr;
    ASSERT_EQ(rotations.size(), 10u);
    // A turn the long way would rise above 0.1 on its way to 6.2, so bounding the recorded values
    // proves the direction as well as the end.
    for (double r : rotations) {
        EXPECT_LE(r, 0.1);
        EXPECT_GE(r, target - 1e-12);
    }
    EXPECT_NEAR(rotations.back(), target, 1e-12);
    EXPECT_TRUE(glide->IsDead());
    EXPECT_NEAR(glide->GetCurrentPlace().zoom, 4.0, 1e-12);

    // From 6.2 to 0.1 the start is unwrapped instead; linear and eased.
    auto* back = new LAnimationGeoPlace(host, LFourCC("AGPi"), LFourCC("AGPm"), Place(0, 0, 1, 6.2),
                                        Place(0, 0, 3, 0.1), 2.0, true, true);
    ASSERT_TRUE(host->StartAnimation(back, true));
    EXPECT_NEAR(back->GetStartPlace().rotation, target, 1e-12);
    Frame(kStart + 1.5);  // a quarter of the way in time
    // A quarter of the time gives (1 - 0.707) / 2, about 0.146. The linear zoom from 1 to 3 is
    // then about 1.293.
    double const eased = (std::sin((0.25 - 0.5) * M_PI) + 1.0) * 0.5;
    EXPECT_NEAR(back->GetCurrentPlace().zoom, 1.0 + 2.0 * eased, 1e-12);
    // Progress is reported after easing, so it is 0.146 and not the 0.25 of elapsed time.
    EXPECT_NEAR(back->GetProgress(), eased, 1e-12);

    // The constant-speed form: speeds per second, target following.
    LGeoPlace const speeds{AGPoint{10, 0}, 2.0, 0.5, AGPoint{0, 1}};
    auto* drift = new LAnimationGeoPlace(host, LFourCC("AGPi"), LFourCC("AGPm"), Place(0, 0, 1, 0), speeds, false);
    ASSERT_TRUE(host->StartAnimation(drift, true));
    Frame(kStart + 3.5);
    LGeoPlace const now = drift->GetCurrentPlace();
    EXPECT_DOUBLE_EQ(now.origin.x, 20.0);
    // The start was at kStart + 1.5, so 2 s have passed. Zoom multiplies by its speed per second,
    // 2 x 2 = 4, while origin, rotation and anchor add theirs: 10 x 2, 0.5 x 2 and 25 + 1 x 2.
    EXPECT_DOUBLE_EQ(now.zoom, 4.0);
    EXPECT_DOUBLE_EQ(now.rotation, 1.0);
    EXPECT_DOUBLE_EQ(now.anchor.y, 27.0);
    EXPECT_EQ(drift->GetTargetPlace(), now);
}

TEST_F(LAnimationsTest, AutoScrollStepsOnceWaitsThenGoesAtHalfAndFullSpeed)
{
    ASSERT_TRUE(host->StartAnimation(new LAnimationAutoScroll(host, -3), false));
    RunFrames(0.05, 1.5);
    std::vector<Heard> const& heard = host->heard;
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard[0].time - kStart, 0.05, 1e-9);
    // The first step has a fixed size of 0.02 and does not depend on the frame time; the later
    // ones are frame time x speed.
    EXPECT_DOUBLE_EQ(heard[0].x, -0.02);
    for (unsigned int i = 1; i < heard.size(); ++i) {
        double const e = heard[i].time - kStart;
        EXPECT_GE(e, 0.2 - 1e-9) << "waits 0.2 s";
        // The small margin puts the frame at 1.0 s on the full-speed side despite rounding. Steps
        // are -0.025 before it and -0.05 from it on.
        double const speed = e < 1.0 - 1e-9 ? 0.5 : 1.0;
        EXPECT_NEAR(heard[i].x, -0.05 * speed, 1e-9) << e;
        EXPECT_EQ(heard[i].code, kLAnimationAutoScrollMessage);
    }
    // A long frame counts as one second at most.
    Frame(kStart + 4.0);
    // The gap from 1.5 to 4.0 is 2.5 s, but it moves by 1.0 at full speed instead of 2.5.
    EXPECT_DOUBLE_EQ(host->heard.back().x, -1.0);
    // It never ends by itself; killed, it sends 0.
    EXPECT_TRUE(host->KillAnimationOfID(kLAnimationAutoScrollID));
    EXPECT_EQ(host->heard.back().x, 0.0);
    // A direction is reduced to its sign, as the steps of -3 above show, and 0 counts as forward.
    EXPECT_EQ(LAnimationAutoScroll(host, 0).GetDirection(), 1.0);
}

TEST_F(LAnimationsTest, DeletedSlatesFadeFromARandomHeadStart)
{
    // A fixed seed makes the head starts the same on each run.
    akrand::randomInit(1234);
    ATArray<LGeoPlace> places;
    for (int i = 0; i < 40; ++i)
        places.Push(Place(i, i, 1, 0));
    auto* fade = new LAnimationDestroySlates(host, 0.2, places);
    ASSERT_EQ(fade->GetProgress().Count(), 40u);
    double lowest = 1.0;
    double highest = 0.0;
    for (double p : fade->GetProgress()) {
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 0.2);
    EXPECT_GT(highest - lowest, 0.1) << "spread over the range, not one value";

    ASSERT_TRUE(host->StartAnimation(fade, false));
    // Half of the 0.2 s duration adds 0.5 to whatever head start a slate had, so none can be below
    // 0.5.
    Frame(kStart + 0.1);
    for (double p : fade->GetProgress())
        EXPECT_GE(p, 0.5 - 1e-12);
    ATArray<double> last;
    // The progress is copied at each message because the animation is not read after its end. The
    // cast relies on the fade being the only animation on this host.
    host->onHear = [&](LAnimation* a) { last = static_cast<LAnimationDestroySlates*>(a)->GetProgress(); };
    // The run begins again at kStart + 0.1, so its first frame repeats the time of the one above
    // and adds no progress.
    RunFrames(0.1, 0.5);
    host->onHear = nullptr;
    // Steps while any fades, then silence, then the end message.
    ASSERT_GE(host->heard.size(), 3u);
    EXPECT_TRUE(host->heard.back().dead);
    EXPECT_FALSE(host->heard[host->heard.size() - 2].dead);
    EXPECT_EQ(host->heard.back().code, kLAnimationDestroySlatesMessage);
    ASSERT_EQ(last.Count(), 40u);
    // Exactly 1, so progress is held there: a head start of 0.15 plus two frames of 0.5 would
    // otherwise reach 1.15.
    for (double p : last)
        EXPECT_EQ(p, 1.0);
}
