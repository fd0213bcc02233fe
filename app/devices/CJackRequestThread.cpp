/*
 * Runs each request on a worker thread so that a stuck one cannot hold the caller. Run stores it
 * in mNext and wakes Serve, which executes it, counts it in mAnswered and signals mEnded; mMutex
 * guards the fields both sides use.
 */
#include "app/devices/CJackRequestThread.h"

#include <thread>
#include <utility>

CJackRequestThread::Outcome CJackRequestThread::Run(Request request, std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mBusy)
        return Outcome::kRefused;
    if (!mStarted) {
        // Never joined: a request that never ends keeps this thread, not
        // the program, waiting.
        std::thread([this] { Serve(); }).detach();
        mStarted = true;
    }
    mNext = std::move(request);
    mBusy = true;
    // The third request gets ticket 3 and has ended once mAnswered reaches 3.
    unsigned long long const ticket = ++mRequested;
    mWake.notify_one();
    bool const ended = mEnded.wait_for(lock, bound, [this, ticket] { return mAnswered >= ticket; });
    return ended ? Outcome::kAnswered : Outcome::kNotAnswered;
}

bool CJackRequestThread::IsWaiting() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBusy;
}

bool CJackRequestThread::WaitUntilIdle(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mEnded.wait_for(lock, bound, [this] { return !mBusy; });
}

void CJackRequestThread::Serve()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return static_cast<bool>(mNext); });
        Request request = std::move(mNext);
        mNext = nullptr;
        // Unlocked while the request runs, since a timed-out wait in Run must take the mutex again
        // before it can return.
        lock.unlock();
        request();
        // What the request holds goes before the next one is taken.
        request = nullptr;
        lock.lock();
        ++mAnswered;
        mBusy = false;
        mEnded.notify_all();
    }
}
