/*
 * Runs AKThread's worker through start, pause, stop and load measurement, and checks the
 * arithmetic for rest times and smoothed load on its own. PauseWatcher is the client whose
 * callback runs on the worker, while the test body acts as owner and shares atomics with it. The
 * owner raises mOwnerPaused only after Pause has returned and lowers it before the UnPause that
 * ends the pause, so a callback that sees it raised has overlapped a pause. Progress is awaited by
 * polling counters, since the scheduler decides when a call happens.
 */
#include "foundation/system/AKThread.h"

#include "foundation/system/AKSys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// Waits until the condition holds; false after a generous deadline, so a
// broken thread fails the test instead of hanging it.
bool WaitUntil(std::function<bool()> const& condition)
{
    // 100000 rounds of 100 microseconds give at least 10 seconds before giving up.
    for (int i = 0; i < 100000; ++i) {
        if (condition())
            return true;
        AKSys::SleepMicroSec(100);
    }
    // One last look, as the condition may have come true during the final sleep.
    return condition();
}

// Counts its calls and every call that runs while the owner says it is paused.
class PauseWatcher : public AKThreadClient
{
public:
    explicit PauseWatcher(double share = 0.9) : AKThreadClient(share) {}
    // The worker must end while this object is still whole. Once this destructor has finished, the
    // atomics are gone and a virtual call no longer reaches this class's ThreadCallback.
    ~PauseWatcher() override { GetThread().Stop(); }

    void ThreadCallback() override
    {
        if (mOwnerPaused.load())
            mViolations.fetch_add(1);
        for (int i = 0; i < 50; ++i)  // widen the window in which a pause could slip in
            mSpin.fetch_add(1, std::memory_order_relaxed);
        // The second look catches a Pause that returned while this call was still under way; the
        // first catches a call that began during a pause.
        if (mOwnerPaused.load())
            mViolations.fetch_add(1);
        mCalls.fetch_add(1);
        // Only the worker adds to mCalls, so the value read here is the number of this very call.
        if (mStopAtCall != 0 && mCalls.load() == mStopAtCall)
            GetThread().Stop();
    }

    long Calls() const { return mCalls.load(); }
    bool WaitForMoreCalls()
    {
        long const before = Calls();
        // One more call is not enough, because it may have begun before the count was read. With 5
        // calls counted, the sixth may be an old one, but the seventh began afterwards.
        return WaitUntil([&] { return Calls() > before + 1; });
    }

    std::atomic<bool> mOwnerPaused{false};
    std::atomic<int> mViolations{0};
    std::atomic<long> mCalls{0};
    std::atomic<long> mSpin{0};
    // Not atomic, so it must be set before Start. 0 means the callback never stops its own thread.
    long mStopAtCall = 0;
};

TEST(AKThread, RestFollowsShareOrPeriod)
{
    struct RestCase {
        double durationMicroSec, share, periodSec, expectedRestMicroSec;
    };
    // With no period the rest is duration * (1 / share - 1): 5000 * (5 - 1) = 20000. A share of
    // 0.001 is raised to 0.01, so it gives the same 495000 as the row above it. With a period the
    // share plays no part: 50000 - 5000 = 45000.
    RestCase const cases[] = {
        {5000, 0.2, 0, 20000},    // a fifth of the processor: 5 ms of work, 20 ms of rest
        {5000, 0.01, 0, 495000},  // the smallest share: 99 times the call
        {5000, 0.001, 0, 495000},
        {5000, 0.2, 0.05, 45000},  // a fixed period of 50 ms
        {5000, 0.9, 0, 5000 * (1.0 / 0.9 - 1.0)},
    };
    for (RestCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.durationMicroSec << " us, share " << c.share << ", period "
                                        << c.periodSec);
        EXPECT_DOUBLE_EQ(AKThread::ComputeRestMicroSec(c.durationMicroSec, c.share, c.periodSec),
                         c.expectedRestMicroSec);
    }
    // A call longer than the period is followed at once by the next one.
    EXPECT_LE(AKThread::ComputeRestMicroSec(60000, 0.2, 0.05), 0.0);
}

TEST(AKThread, LoadIsSmoothedTowardsEachFigure)
{
    // From a load of 0 the new figure is taken as it is. Otherwise a fifth of the new figure is
    // mixed in: 0.8 * 0.5 + 0.2 * 1.0 = 0.6.
    EXPECT_DOUBLE_EQ(AKThread::ComputeNextLoad(0.0, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(AKThread::ComputeNextLoad(0.5, 1.0), 0.6);
    EXPECT_DOUBLE_EQ(AKThread::ComputeNextLoad(0.5, 0.0), 0.4);
}

TEST(AKThread, SettersClampAndReportChanges)
{
    // This thread is never started, so it needs no function to call. The constructor clamps the
    // share of 5.0 to 0.9.
    AKThread thread(static_cast<AKThreadProc>(nullptr), nullptr, 5.0);
    EXPECT_DOUBLE_EQ(thread.GetExpectedCpuUsage(), 0.9);

    // The setters compare the value after clamping with the stored one, so true means that the
    // stored value changed, not that the argument was accepted as given.
    EXPECT_TRUE(thread.SetExpectedCpuUsage(0.001));
    EXPECT_DOUBLE_EQ(thread.GetExpectedCpuUsage(), 0.01);
    EXPECT_DOUBLE_EQ(AKThread::ComputeRestMicroSec(1000, thread.GetExpectedCpuUsage(), 0), 99000);
    EXPECT_FALSE(thread.SetExpectedCpuUsage(0.0));  // also clamped to 0.01: no change
    EXPECT_TRUE(thread.SetExpectedCpuUsage(2.0));
    EXPECT_DOUBLE_EQ(thread.GetExpectedCpuUsage(), 0.9);

    EXPECT_FALSE(thread.SetRealTimeMode(-1.0));  // already 0
    EXPECT_DOUBLE_EQ(thread.GetRealTimePeriod(), 0.0);
    EXPECT_TRUE(thread.SetRealTimeMode(1.0));
    EXPECT_DOUBLE_EQ(thread.GetRealTimePeriod(), 0.1);
    // 0.5 is clamped to the 0.1 already stored, so this counts as no change.
    EXPECT_FALSE(thread.SetRealTimeMode(0.5));
    EXPECT_TRUE(thread.SetRealTimeMode(0.0));
}

TEST(AKThread, CallbackNeverRunsBetweenPauseAndUnPause)
{
    PauseWatcher watcher;
    AKThread& thread = watcher.GetThread();
    ASSERT_EQ(thread.Start(), 0);
    for (int i = 0; i < 3000; ++i) {
        thread.Pause();
        // Raised only once Pause has returned. Pause must therefore wait for a call in progress,
        // or that call would see the flag and count a violation.
        watcher.mOwnerPaused.store(true);
        if (i % 8 == 0)
            AKSys::SleepMicroSec(20);  // let the worker try to run while paused
        // Lowered before UnPause, since the worker may call again at once and would count a false
        // violation.
        watcher.mOwnerPaused.store(false);
        EXPECT_EQ(thread.UnPause(), 0);
        if (i % 4 == 0) {
            ASSERT_TRUE(watcher.WaitForMoreCalls()) << "worker stopped calling at iteration " << i;
        }
    }
    thread.Stop();
    EXPECT_EQ(watcher.mViolations.load(), 0);
    // The loop waits 750 times, and each wait sees at least two new calls, so a healthy worker is
    // well above this bound.
    EXPECT_GT(watcher.Calls(), 750);
}

TEST(AKThread, PausesNest)
{
    PauseWatcher watcher;
    AKThread& thread = watcher.GetThread();
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(watcher.WaitForMoreCalls());

    thread.Pause();
    thread.Pause();
    watcher.mOwnerPaused.store(true);
    // UnPause returns the pauses still held: two were taken, so one is left and the worker must
    // stay still.
    EXPECT_EQ(thread.UnPause(), 1);
    long const callsWhilePaused = watcher.Calls();
    AKSys::SleepMicroSec(20000);  // still paused: nothing may run meanwhile
    EXPECT_EQ(watcher.Calls(), callsWhilePaused);
    watcher.mOwnerPaused.store(false);

    EXPECT_EQ(thread.UnPause(), 0);
    EXPECT_TRUE(watcher.WaitForMoreCalls());
    EXPECT_EQ(thread.UnPause(), 0);  // never below 0
    EXPECT_EQ(thread.GetPauseCount(), 0);
    EXPECT_EQ(watcher.mViolations.load(), 0);
}

TEST(AKThread, StopWhilePausedEndsTheThread)
{
    PauseWatcher watcher;
    AKThread& thread = watcher.GetThread();
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(watcher.WaitForMoreCalls());
    thread.Pause();
    thread.Pause();
    long const calls = watcher.Calls();

    // The worker is held by two pauses here, so Stop has to release it to let it end, drop both
    // pauses and still allow no further call.
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetPauseCount(), 0);
    EXPECT_EQ(watcher.Calls(), calls);

    // Share and client survive: the thread can run again.
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_TRUE(watcher.WaitForMoreCalls());
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(AKThread, StartAndStopAreIdempotent)
{
    PauseWatcher watcher;
    AKThread& thread = watcher.GetThread();
    thread.Stop();  // no thread: nothing
    EXPECT_FALSE(thread.IsRunning());

    // A pause taken before the start holds the new thread back.
    thread.Pause();
    EXPECT_EQ(thread.GetPauseCount(), 1);
    watcher.mOwnerPaused.store(true);
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_TRUE(thread.IsRunning());
    AKSys::SleepMicroSec(10000);
    EXPECT_EQ(watcher.Calls(), 0);
    watcher.mOwnerPaused.store(false);
    thread.UnPause();
    EXPECT_TRUE(watcher.WaitForMoreCalls());
    thread.Stop();
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(watcher.mViolations.load(), 0);
}

TEST(AKThread, CallsAPlainFunctionWithItsUserData)
{
    // Declared before the thread, so it is destroyed after it and the worker never holds a
    // dangling pointer.
    std::atomic<int> calls{0};
    AKThread thread([](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }, &calls, 0.9);
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_TRUE(WaitUntil([&] { return calls.load() >= 3; }));
    thread.Stop();
    int const afterStop = calls.load();
    AKSys::SleepMicroSec(5000);
    EXPECT_EQ(calls.load(), afterStop);
}

TEST(AKThread, MeasuresLoadUntilStopped)
{
    std::atomic<int> calls{0};
    AKThread thread(
        [](void* data) {
            AKSys::SleepMicroSec(300);
            static_cast<std::atomic<int>*>(data)->fetch_add(1);
        },
        &calls, 0.5);
    ASSERT_EQ(thread.Start(), 0);
    // Waits for the load as well as the calls, because the two are not promised to appear
    // together.
    ASSERT_TRUE(WaitUntil([&] { return calls.load() >= 5 && thread.GetLoad() > 0.0; }));
    EXPECT_LE(thread.GetLoad(), 1.0);
    EXPECT_GT(thread.GetLastCallDuration(), 0.0);
    thread.Stop();
    // Exact zeros: Stop resets the figures instead of letting them fade out.
    EXPECT_EQ(thread.GetLoad(), 0.0);
    EXPECT_EQ(thread.GetLastCallStartTime(), 0.0);
}

TEST(AKThread, StopFromTheClientsOwnCallEndsTheLoop)
{
    PauseWatcher watcher;
    // The third callback calls Stop on its own thread. A thread cannot join itself, so that call
    // can only ask the loop to end, and the owner's later Stop does the joining.
    watcher.mStopAtCall = 3;
    AKThread& thread = watcher.GetThread();
    ASSERT_EQ(thread.Start(), 0);
    ASSERT_TRUE(WaitUntil([&] { return watcher.Calls() >= 3; }));
    // Gives a loop that missed the request time to make a fourth call, which the next check would
    // notice.
    AKSys::SleepMicroSec(10000);
    EXPECT_EQ(watcher.Calls(), 3);
    thread.Stop();  // joins the ended thread
    EXPECT_FALSE(thread.IsRunning());
}

}  // namespace
