// The JACK connection's request thread, with requests that stand for a
// server that does not answer (they wait for the test's word): the caller
// waits a request's bound only; while a request the server did not answer
// runs on, every later one is refused at once, not run and not queued; what
// the late request does stays done when it ends, and the next request then
// runs. Waiting for the late request to end is bounded too.

#include "app/devices/CJackRequestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Outcome = CJackRequestThread::Outcome;

// A word the test gives a request that waits for it.
class Word
{
public:
    void Give()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mGiven = true;
        }
        mChanged.notify_all();
    }
    void WaitFor()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mGiven; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mGiven = false;
};

TEST(CJackRequestThreadTest, ARequestNotAnsweredRunsOnAloneAndWhatItDoesStays)
{
    // Made once, like the connection's: a request that never ended would
    // keep the thread.
    static CJackRequestThread& requests = *new CJackRequestThread();
    std::atomic<int> done{0};
    EXPECT_EQ(requests.Run([&done] { done.store(1); }, 10s), Outcome::kAnswered);
    EXPECT_EQ(done.load(), 1);
    EXPECT_FALSE(requests.IsWaiting());

    // The server does not answer: the caller goes on after the bound.
    Word answer;
    EXPECT_EQ(requests.Run(
                  [&answer, &done] {
                      answer.WaitFor();
                      done.store(2);
                  },
                  50ms),
              Outcome::kNotAnswered);
    EXPECT_TRUE(requests.IsWaiting());
    // Later requests are refused without running, whatever their bound.
    std::atomic<int> refusedRan{0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests.Run([&refusedRan] { refusedRan.fetch_add(1); }, 10s), Outcome::kRefused);
        EXPECT_TRUE(requests.IsWaiting());
    }
    // Waiting for the late request's end ends at its bound.
    EXPECT_FALSE(requests.WaitUntilIdle(50ms));
    EXPECT_TRUE(requests.IsWaiting());

    // The server answers: the late request's work is done, nothing refused
    // ran, and the next request runs.
    answer.Give();
    EXPECT_TRUE(requests.WaitUntilIdle(10s));
    std::atomic<int> later{0};
    Outcome outcome = Outcome::kRefused;
    for (int i = 0; i < 1000 && (outcome = requests.Run([&later] { later.store(1); }, 10s)) == Outcome::kRefused; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(outcome, Outcome::kAnswered);
    EXPECT_EQ(done.load(), 2);
    EXPECT_EQ(later.load(), 1);
    EXPECT_EQ(refusedRan.load(), 0);
    EXPECT_FALSE(requests.IsWaiting());
}

}  // namespace
