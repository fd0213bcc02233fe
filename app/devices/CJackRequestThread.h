#pragma once

// CJackRequestThread: the one thread on which the program asks the JACK
// sound server anything (opening, activating, deactivating and closing the
// client, listing ports, registering and connecting them), one request at a
// time.
//
// A server that is stopped or stuck answers nothing, and the client library
// then waits inside the request, possibly for ever. So the caller waits for
// a request a bounded time only: a request that did not end in time runs on
// here, and whatever it does when it ends (a port registered, a client
// opened) stays done, kept by the request itself. Until it has ended, every
// later request is refused at once rather than queued: nothing piles up
// behind a request that may never end, and the caller is never held up by
// more than the bound of the one request it made.
//
// Threads: Run and IsWaiting are called from the message thread; the
// requests run on a thread of their own, started at the first request and
// never ended (the object lives as long as the process).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class CJackRequestThread
{
public:
    enum class Outcome {
        kAnswered,     // the request ran and ended within the bound
        kNotAnswered,  // the request runs on past the bound
        kRefused,      // not run: an earlier request has not ended yet
    };

    using Request = std::function<void()>;

    // Runs the request on the thread and waits up to `bound` for its end.
    Outcome Run(Request request, std::chrono::milliseconds bound);
    // Whether a request runs past its bound: the server has not answered it.
    bool IsWaiting() const;
    // Waits up to `bound` for a request that runs past its own bound to end
    // (the last request of the program's end must not be refused for one
    // that is about to); whether none runs now.
    bool WaitUntilIdle(std::chrono::milliseconds bound);

private:
    void Serve();

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mEnded;
    Request mNext;
    bool mBusy = false;
    bool mStarted = false;
    unsigned long long mRequested = 0;
    unsigned long long mAnswered = 0;
};
