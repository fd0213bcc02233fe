// Watchers, timed functions and animations, driven through the renderer's
// frame schedule on the fake clock.

#include "widgets/schedule/LAnimated.h"
#include "widgets/schedule/LTimedFunc.h"
#include "widgets/schedule/LWatcher.h"

#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by the animations and their hosts, and at file level because a deferred deletion writes
// to it after the host that held the animation is gone. SetUp empties it before each test.
std::vector<std::string> gLog;

// Logs its steps, its end and its deletion, so a test can compare the whole order of events. The
// default of 1000 steps outlasts the few frames of a test; a count of 1 dies in its first step.
class LogAnimation : public LAnimation
{
public:
    LogAnimation(LAnimated* host, LAnimID id, std::string name, int steps = 1000)
        : LAnimation(host, id, LFourCC("ASKm")), name(std::move(name)), stepsLeft(steps)
    {}
    ~LogAnimation() override { gLog.push_back(name + " deleted"); }
    void DoScheduleSelf(LScheduleEvent const& event) override
    {
        // ticks counts the animation's own steps from 1, not the renderer's frames: a successor
        // that first steps in the frame at 4.0 logs step 1.
        gLog.push_back(name + " step " + std::to_string(event.ticks));
        NotifyAnimated(LMessage(GetMessageCode(), event.time));
        // DeclareDead only marks the animation. Its end is logged in the next frame: with a count
        // of 2, the steps come at 1.0 and 2.0 and the end at 3.0.
        if (--stepsLeft == 0)
            DeclareDead();
    }
    void DoScheduleEndSelf() override { gLog.push_back(name + " end"); }

    std::string name;
    int stepsLeft;
};

class AnimatedPanel : public LTestPanel, public LAnimated
{
public:
    explicit AnimatedPanel(LPanel* parent) : LTestPanel(parent, AGRect{0, 0, 10, 10}), LAnimated(parent->GetRenderer())
    {}
    void ListenToAnimation(LAnimation*, LMessage const* m) override { messages.push_back(m->x); }
    // The cast holds because the tests start nothing but LogAnimation and its subclasses on these
    // panels. It reads the name, so a killed animation must still exist at this call; its deletion
    // comes in the next frame. An animation that runs out by itself does not come through here.
    void KillAnimationSelf(LAnimation* a) override { gLog.push_back(static_cast<LogAnimation*>(a)->name + " killed"); }
    std::vector<double> messages;
};

class WatcherPanel : public LTestPanel, public LWatcher
{
public:
    WatcherPanel(LPanel* parent, double period) : LTestPanel(parent, AGRect{0, 0, 10, 10}), LWatcher(period) {}
    void ListenToWatcher(LScheduleEvent const& event) override { fired.push_back(event.time); }
    std::vector<double> fired;
};

class LScheduleTest : public ::testing::Test
{
protected:
    void SetUp() override { gLog.clear(); }
    // Runs one whole pass at time t. The fake clock is set first, so that code asking the services
    // for the time during the pass gets the same value as the events.
    void Frame(double t)
    {
        services.now = t;
        renderer.DoScheduleAll(t, 0);
    }

    LFakeServices services;
    LTestRenderer renderer;
};

}  // namespace

TEST(LTimedFuncTest, EasingRepetitionAndEndings)
{
    LTimedFunc hilite = kLTimedFuncStandardHilite;
    hilite.SetCurrentTime(10.0);
    EXPECT_EQ(hilite.value, 1.0) << "auto start at the first time";
    // The cycle lasts 1.4 s, as the later start time of 11.4 shows, so 10.7 is half way. The
    // easing then takes 1 - sin(pi / 4), about 0.293, off the starting 1.0.
    hilite.SetCurrentTime(10.7);
    EXPECT_NEAR(hilite.value, 1.0 - (1.0 - std::sin(M_PI / 4.0)), 1e-12);
    EXPECT_NEAR(hilite.value, 0.707, 0.001);
    // 0.1 s past the end of the first cycle. The new start is the old one plus a whole cycle, 10.0
    // + 1.4, not the time of the call, so late calls cause no drift.
    hilite.SetCurrentTime(11.5);
    EXPECT_FALSE(hilite.finished) << "a repeating function never finishes";
    EXPECT_EQ(hilite.cycles, 1);
    EXPECT_DOUBLE_EQ(hilite.startTime, 11.4);

    LTimedFunc pingPong(kLTimedFuncPingPong, 0.0, 10.0, 1.0, true);
    pingPong.SetCurrentTime(0.0);
    pingPong.SetCurrentTime(0.25);
    EXPECT_DOUBLE_EQ(pingPong.value, 2.5);
    pingPong.SetCurrentTime(1.5);  // ends cycle 0
    // The cycle that began at 1.0 is now 0.25 s old, and it runs from 10.0 down: 10.0 - 2.5 = 7.5.
    pingPong.SetCurrentTime(1.25);
    EXPECT_DOUBLE_EQ(pingPong.value, 7.5) << "cycle 1 runs backwards";
    pingPong.SetCurrentTime(2.5);
    pingPong.SetCurrentTime(2.25);
    EXPECT_DOUBLE_EQ(pingPong.value, 2.5) << "cycle 2 forwards again";

    LTimedFunc once(kLTimedFuncEaseOut, 2.0, 4.0, 2.0, false);
    // A time has no effect until SetStartTime is called. From 5.0, a duration of 2.0 puts 6.0 half
    // way, about 3.414, and 7.5 past the end, where the value stays at 4.0.
    once.SetCurrentTime(5.0);
    EXPECT_FALSE(once.started) << "no auto start";
    once.SetStartTime(5.0);
    once.SetCurrentTime(6.0);
    EXPECT_DOUBLE_EQ(once.value, 2.0 + 2.0 * std::sin(M_PI / 4.0));
    once.SetCurrentTime(7.5);
    EXPECT_TRUE(once.finished);
    EXPECT_EQ(once.value, 4.0);

    LTimedFunc instant(0, 1.0, 3.0, 0.0, true);
    EXPECT_TRUE(instant.finished) << "a non-positive duration is finished from the start";
    EXPECT_FALSE(instant.ReinitValues(1.0, 3.0, -1.0, true));

    // This constructor takes a start value and a speed, and sets the constant-speed flag itself
    // although 0 is passed. Three seconds after the start the value is 5.0 + 2.0 * 3 = 11.0.
    LTimedFunc speed(0, 5.0, 2.0, true);
    EXPECT_EQ(speed.flags, kLTimedFuncConstantSpeed);
    speed.SetCurrentTime(100.0);
    speed.SetCurrentTime(103.0);
    EXPECT_DOUBLE_EQ(speed.value, 11.0);
    LTimedFunc infinite = kLTimedFuncStandardInfinite;
    infinite.SetCurrentTime(1.0);
    infinite.SetCurrentTime(4.5);
    EXPECT_DOUBLE_EQ(infinite.value, 3.5);
}

TEST_F(LScheduleTest, AWatcherFiresAtTheFirstFrameThenAfterItsPeriod)
{
    WatcherPanel watcher(renderer.Main(), 1.0);
    WatcherPanel everyFrame(renderer.Main(), -3.0);
    EXPECT_EQ(everyFrame.GetPeriod(), 0.0);
    // The watcher fires at 10.0 and is next due at 11.0, so 10.5 and 10.99 pass it by. After 11.0
    // it is due at 12.0; the frame at 14.0 fires it once, not for 12.0 and 13.0 as well, and 14.2
    // is too soon again.
    for (double t : {10.0, 10.5, 10.99, 11.0, 11.6, 14.0, 14.2})
        Frame(t);
    EXPECT_EQ(watcher.fired, (std::vector<double>{10.0, 11.0, 14.0})) << "no catch-up after a late frame";
    EXPECT_EQ(everyFrame.fired.size(), 7u);
}

TEST_F(LScheduleTest, ASleepingWatcherIsNotCalledAndFiresAtTheFrameAfterItWakes)
{
    WatcherPanel slow(renderer.Main(), 5.0);
    WatcherPanel fast(renderer.Main(), 0.0);
    // Put to sleep by the other one in the middle of a pass: the change
    // holds from the next frame on.
    class Sleeper : public WatcherPanel
    {
    public:
        using WatcherPanel::WatcherPanel;
        std::vector<std::pair<LWatcher*, bool>> orders;
        void ListenToWatcher(LScheduleEvent const& e) override
        {
            WatcherPanel::ListenToWatcher(e);
            for (auto const& [watcher, asleep] : orders)
                watcher->SetWatcherAsleep(asleep);
            orders.clear();
        }
    } sleeper(renderer.Main(), 0.0);
    Frame(1.0);
    // The result says whether the state changed: the second call finds the watcher asleep already.
    EXPECT_TRUE(slow.SetWatcherAsleep(true));
    EXPECT_FALSE(slow.SetWatcherAsleep(true));
    Frame(2.0);
    // Carried out during the frame at 3.0. fast still fires in that frame and is silent at 4.0 and
    // 5.0.
    sleeper.orders = {{&fast, true}};
    Frame(3.0);
    Frame(4.0);
    Frame(5.0);
    EXPECT_EQ(fast.fired, (std::vector<double>{1.0, 2.0, 3.0}));
    // Woken, both fire at the next frame whatever their period, then keep it.
    EXPECT_TRUE(slow.SetWatcherAsleep(false));
    // slow was woken between passes and fires at 6.0, after which its period of 5.0 keeps it quiet
    // at 7.0 and 8.0. fast is woken inside the pass at 6.0, so its first frame is 7.0.
    sleeper.orders = {{&fast, false}};
    Frame(6.0);
    Frame(7.0);
    Frame(8.0);
    EXPECT_EQ(slow.fired, (std::vector<double>{1.0, 6.0}));
    EXPECT_EQ(fast.fired, (std::vector<double>{1.0, 2.0, 3.0, 7.0, 8.0}));
    EXPECT_EQ(sleeper.fired.size(), 8u);
}

TEST_F(LScheduleTest, ALiveIdentifierIsReplacedOnlyWhenAsked)
{
    AnimatedPanel host(renderer.Main());
    LAnimID const id = LFourCC("ASKi");
    EXPECT_TRUE(host.StartAnimation(new LogAnimation(&host, id, "a"), false));
    // StartAnimation owns what it is given even when it refuses: b is deleted at once, with no
    // frame run, and must not be used after the call.
    EXPECT_FALSE(host.StartAnimation(new LogAnimation(&host, id, "b"), false));
    EXPECT_EQ(gLog, (std::vector<std::string>{"b deleted"}));
    EXPECT_EQ(static_cast<LogAnimation*>(host.GetAnimationOfID(id))->name, "a");

    gLog.clear();
    // The replaced animation gets its end and kill calls at once, but is deleted only in the next
    // frame, after c has taken its first step.
    EXPECT_TRUE(host.StartAnimation(new LogAnimation(&host, id, "c"), true));
    EXPECT_EQ(gLog, (std::vector<std::string>{"a end", "a killed"}));
    Frame(1.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a end", "a killed", "c step 1", "a deleted"}));
    EXPECT_EQ(host.GetAnimationCount(), 1u);
    EXPECT_EQ(host.GetAnimationOfID(0), nullptr);

    LogAnimation* same = static_cast<LogAnimation*>(host.GetAnimationOfID(id));
    // Refusing must not delete here, since the object passed is the one in the list.
    EXPECT_FALSE(host.StartAnimation(same, true)) << "already in the list: left alone";
    EXPECT_TRUE(host.IsAnimationOfID(id));
}

TEST_F(LScheduleTest, AChainedAnimationStartsTheFrameAfterItsPredecessorDiesAndStepsOneLater)
{
    AnimatedPanel host(renderer.Main());
    auto* first = new LogAnimation(&host, LFourCC("AAAi"), "first", 2);
    EXPECT_TRUE(first->SetNextAnimation(new LogAnimation(&host, LFourCC("BBBi"), "second", 1)));
    // There is room for one successor. The refused one is deleted at once, so ownership passes to
    // SetNextAnimation whatever its result.
    EXPECT_FALSE(first->SetNextAnimation(new LogAnimation(&host, 0, "third")));
    EXPECT_EQ(gLog, (std::vector<std::string>{"third deleted"}));
    host.StartAnimation(first, false);

    gLog.clear();
    Frame(1.0);
    Frame(2.0);  // the last step declares it dead
    EXPECT_EQ(gLog, (std::vector<std::string>{"first step 1", "first step 2"}));
    Frame(3.0);  // its end, the successor started
    EXPECT_EQ(gLog, (std::vector<std::string>{"first step 1", "first step 2", "first end", "first deleted"}));
    EXPECT_TRUE(host.IsAnimationOfID(LFourCC("BBBi")));
    Frame(4.0);
    EXPECT_EQ(gLog.back(), "second step 1");
    Frame(5.0);
    EXPECT_EQ(gLog.back(), "second deleted");
    EXPECT_FALSE(host.IsAnimation());
}

TEST_F(LScheduleTest, KillingDeletesTheUnstartedSuccessorAndADestroyedHostSendsNoEnd)
{
    auto* host = new AnimatedPanel(renderer.Main());
    auto* first = new LogAnimation(host, LFourCC("AAAi"), "first");
    // Held by first and not in the host's list, so it logs no step or end; it goes when first is
    // deleted.
    first->SetNextAnimation(new LogAnimation(host, 0, "chained"));
    host->StartAnimation(first, false);
    host->StartAnimation(new LogAnimation(host, LFourCC("CCCi"), "other"), false);
    EXPECT_TRUE(renderer.Main()->IsSomeAnimationInPanelOrChildren());

    EXPECT_TRUE(host->KillAnimationOfID(LFourCC("AAAi")));
    // Killing takes the animation off the list at once, so its identifier is no longer found,
    // though the object exists until the next frame.
    EXPECT_FALSE(host->KillAnimationOfID(LFourCC("AAAi")));
    EXPECT_EQ(gLog, (std::vector<std::string>{"first end", "first killed"}));
    Frame(1.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"first end", "first killed", "other step 1", "first deleted",
                                              "chained deleted"}));

    gLog.clear();
    delete host;
    EXPECT_TRUE(gLog.empty()) << "no end message, deletion deferred";
    Frame(2.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"other deleted"}));
}

TEST_F(LScheduleTest, APanelDeletedByAWatcherIsNotVisitedLaterInThePass)
{
    auto* doomed = new AnimatedPanel(renderer.Main());
    // doomed comes before the deleter in the tree, yet takes no step: watchers are called before
    // animations are stepped, so the deletion comes first.
    doomed->StartAnimation(new LogAnimation(doomed, 0, "doomed"), false);
    class Deleter : public WatcherPanel
    {
    public:
        using WatcherPanel::WatcherPanel;
        LPanel* victim = nullptr;
        void ListenToWatcher(LScheduleEvent const& e) override
        {
            WatcherPanel::ListenToWatcher(e);
            delete victim;
            // Deleting null does nothing, so clearing the pointer lets the callback run again
            // without deleting twice.
            victim = nullptr;
        }
    };
    Deleter deleter(renderer.Main(), 0.0);
    deleter.victim = doomed;
    gLog.clear();
    Frame(1.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"doomed deleted"}));
    EXPECT_EQ(deleter.fired.size(), 1u);
}

TEST_F(LScheduleTest, AStepThatDeletesItsOwnHostEndsThePassSafely)
{
    class Destroyer : public LogAnimation
    {
    public:
        using LogAnimation::LogAnimation;
        LPanel* host = nullptr;
        void DoScheduleSelf(LScheduleEvent const& event) override
        {
            // This comes first because it sends the host a message. After the delete nothing may
            // touch the host; the animation itself is still valid, since its deletion waits for
            // the end of the pass.
            LogAnimation::DoScheduleSelf(event);
            delete host;
        }
    };
    auto* host = new AnimatedPanel(renderer.Main());
    auto* destroyer = new Destroyer(host, 0, "destroyer");
    destroyer->host = host;
    host->StartAnimation(destroyer, false);
    host->StartAnimation(new LogAnimation(host, 0, "after"), false);
    gLog.clear();
    Frame(1.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroyer step 1", "after deleted", "destroyer deleted"}))
        << "no end messages, the rest of the pass skipped, both deleted at its end";
    EXPECT_TRUE(renderer.Main()->GetChildren().IsEmpty());
}

TEST_F(LScheduleTest, KillAnimationsInASubtree)
{
    AnimatedPanel parent(renderer.Main());
    auto* child = new AnimatedPanel(&parent);
    child->StartAnimation(new LogAnimation(child, 0, "child"), false);
    parent.StartAnimation(new LogAnimation(&parent, 0, "parent"), false);
    // The child's animation goes before the parent's, each with its end and kill calls together.
    // No frame is run, so nothing is deleted yet.
    parent.KillAnimationsInPanelAndChildren();
    EXPECT_EQ(gLog, (std::vector<std::string>{"child end", "child killed", "parent end", "parent killed"}));
    EXPECT_FALSE(parent.IsSomeAnimationInPanelOrChildren());
    EXPECT_FALSE(parent.KillAnimations());
}

TEST_F(LScheduleTest, PanelsDeletedInAPassOrBetweenPassesAreNeverVisitedAndTheOthersStillAre)
{
    // A group of watchers and animated panels, deleted whole by a watcher
    // that comes before them in the pass.
    class Deleter : public WatcherPanel
    {
    public:
        using WatcherPanel::WatcherPanel;
        LPanel* victim = nullptr;
        void ListenToWatcher(LScheduleEvent const& e) override
        {
            WatcherPanel::ListenToWatcher(e);
            delete victim;
            victim = nullptr;
        }
    };
    Deleter deleter(renderer.Main(), 0.0);
    auto* group = new LTestPanel(renderer.Main(), AGRect{0, 0, 10, 10});
    for (int i = 0; i < 3; ++i) {
        // Not kept in a variable: the group owns its children, and deleting the group deletes
        // them.
        new WatcherPanel(group, 0.0);
        auto* animated = new AnimatedPanel(group);
        animated->StartAnimation(new LogAnimation(animated, 0, "grouped " + std::to_string(i)), false);
    }
    WatcherPanel survivor(renderer.Main(), 0.0);
    AnimatedPanel lasting(renderer.Main());
    lasting.StartAnimation(new LogAnimation(&lasting, 0, "lasting"), false);
    Frame(1.0);  // the lists hold every panel now
    deleter.victim = group;
    gLog.clear();
    Frame(2.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"lasting step 2", "grouped 0 deleted", "grouped 1 deleted",
                                              "grouped 2 deleted"}))
        << "no grouped animation steps after its panel is gone";
    EXPECT_EQ(survivor.fired, (std::vector<double>{1.0, 2.0}));

    // Deleted between passes: the panels left are scheduled at the next one.
    auto* between = new AnimatedPanel(renderer.Main());
    between->StartAnimation(new LogAnimation(between, 0, "between"), false);
    auto* watcherBetween = new WatcherPanel(renderer.Main(), 0.0);
    // This frame brings both new panels into the renderer's pass before they are deleted.
    Frame(3.0);
    delete watcherBetween;
    delete between;
    gLog.clear();
    Frame(4.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"lasting step 4", "between deleted"}));
    EXPECT_EQ(survivor.fired, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(deleter.fired.size(), 4u);
}

TEST_F(LScheduleTest, OnlyPanelsWithAnimationsAreSteppedInTreeOrderAndAnIdleOneCostsThePassNothing)
{
    std::vector<std::unique_ptr<AnimatedPanel>> hosts;
    for (int i = 0; i < 1000; ++i)
        hosts.push_back(std::make_unique<AnimatedPanel>(renderer.Main()));
    Frame(1.0);
    EXPECT_EQ(renderer.GetAwakeAnimatedCount(), 0u) << "a thousand idle hosts, none stepped";

    // Started out of tree order, stepped in tree order; each leaves the
    // pass once its animation is over.
    hosts[700]->StartAnimation(new LogAnimation(hosts[700].get(), 0, "h700", 2), false);
    hosts[3]->StartAnimation(new LogAnimation(hosts[3].get(), 0, "h3", 1), false);
    EXPECT_EQ(renderer.GetAwakeAnimatedCount(), 2u);
    gLog.clear();
    // At 2.0 both step, h3 for the last time. At 3.0 h3 ends, h700 takes its second step, and h3
    // is deleted once the hosts are done. At 4.0 h700 ends and is deleted.
    Frame(2.0);
    Frame(3.0);
    Frame(4.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"h3 step 1", "h700 step 1", "h3 end", "h700 step 2", "h3 deleted",
                                              "h700 end", "h700 deleted"}));
    EXPECT_EQ(renderer.GetAwakeAnimatedCount(), 0u);

    // Woken during the pass by a step: a host after the one stepping takes
    // its first step in the same frame, one before it in the next.
    class Starter : public LogAnimation
    {
    public:
        Starter(LAnimated* host, LAnimated* before, LAnimated* after)
            : LogAnimation(host, 0, "starter", 1), before(before), after(after)
        {}
        void DoScheduleSelf(LScheduleEvent const& event) override
        {
            LogAnimation::DoScheduleSelf(event);
            before->StartAnimation(new LogAnimation(before, 0, "before", 1), false);
            after->StartAnimation(new LogAnimation(after, 0, "after", 1), false);
        }
        LAnimated* before;
        LAnimated* after;
    };
    // The hosts stand in the tree by index: 10 for before, 500 for the starter, 900 for after. The
    // pass has gone by 10 already, so before waits for 6.0, while after is still ahead and steps
    // at 5.0.
    hosts[500]->StartAnimation(new Starter(hosts[500].get(), hosts[10].get(), hosts[900].get()), false);
    gLog.clear();
    Frame(5.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"starter step 1", "after step 1"}));
    Frame(6.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"starter step 1", "after step 1", "before step 1", "starter end",
                                              "after end", "after deleted", "starter deleted"}));
    // Between passes, a new panel with an animation joins at the next one.
    auto late = std::make_unique<AnimatedPanel>(renderer.Main());
    late->StartAnimation(new LogAnimation(late.get(), 0, "late", 1), false);
    gLog.clear();
    Frame(7.0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"before end", "late step 1", "before deleted"}));
}
