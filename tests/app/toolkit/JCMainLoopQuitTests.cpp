// A quit asked for from a message ends the main loop, also when that message
// ran a loop of its own first (as a modal dialog does). The main loop ends
// the process's messages for good: these tests have a program of their own.

#include "app/toolkit/JCMainLoopQuit.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

class MessagesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override { juce::MessageManager::deleteInstance(); }
};

::testing::Environment* const kMessages = ::testing::AddGlobalTestEnvironment(new MessagesEnvironment());

// Wakes the main loop from outside if it has not ended within the bound, so
// that a loop that missed its quit fails the test instead of hanging it.
class LoopGuard
{
public:
    explicit LoopGuard(std::chrono::seconds bound)
    {
        if (pipe(mPipe) != 0)
            return;
        juce::LinuxEventLoop::registerFdCallback(mPipe[0], [](int fd) {
            char byte = 0;
            [[maybe_unused]] ssize_t const got = read(fd, &byte, 1);
        });
        mThread = std::thread([this, bound] {
            std::unique_lock<std::mutex> lock(mMutex);
            if (!mWake.wait_for(lock, bound, [this] { return mEnded; })) {
                mFired = true;
                char const byte = 1;
                [[maybe_unused]] ssize_t const put = write(mPipe[1], &byte, 1);
            }
        });
    }
    ~LoopGuard()
    {
        Ended();
        juce::LinuxEventLoop::unregisterFdCallback(mPipe[0]);
        close(mPipe[0]);
        close(mPipe[1]);
    }
    LoopGuard(LoopGuard const&) = delete;
    LoopGuard& operator=(LoopGuard const&) = delete;

    void Ended()
    {
        {
            std::lock_guard<std::mutex> const lock(mMutex);
            mEnded = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }
    bool Fired() const { return mFired; }

private:
    int mPipe[2] = {-1, -1};
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mEnded = false;
    bool mFired = false;
};

TEST(JCMainLoopQuit, TheMainLoopEndsWhenTheMessageThatQuitsRanALoopOfItsOwnFirst)
{
    bool nestedLoopRan = false;
    juce::MessageManager::callAsync([&nestedLoopRan] {
        // What a modal dialog's loop does while it shows.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        nestedLoopRan = true;
        JCRequestMainLoopQuit();
    });
    LoopGuard guard(std::chrono::seconds(10));
    auto const start = std::chrono::steady_clock::now();
    juce::MessageManager::getInstance()->runDispatchLoop();
    auto const took = std::chrono::steady_clock::now() - start;
    guard.Ended();
    EXPECT_TRUE(nestedLoopRan);
    EXPECT_FALSE(guard.Fired()) << "the main loop ended only when woken from outside, "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                << " ms after it started";
}

}  // namespace
