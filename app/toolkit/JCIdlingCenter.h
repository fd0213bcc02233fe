#pragma once

// Idle calls for toolkit objects (documents, inspectors, utility windows,
// plug-in scanning): the application's main-loop timer runs one pass of the
// shared centre per tick, after the engine's own idling centre. Periods are
// measured on the engine's application clock. Main thread only; no lock.

#include <cstddef>
#include <vector>

class JCIdlingClient;

class JCIdlingCenter
{
public:
    static JCIdlingCenter sShared;

    JCIdlingCenter();
    JCIdlingCenter(JCIdlingCenter const&) = delete;
    JCIdlingCenter& operator=(JCIdlingCenter const&) = delete;

    // One pass at the application clock's time.
    void doGlobalIdling();
    // One pass at the given application time in seconds: every registered
    // client, in registration order, whose idling period has passed. A client
    // may add or remove clients (itself too) during its call: one removed is
    // not called again, one added gets its first call on the next pass. A
    // pass started from inside a pass (a modal loop run by a client) does
    // nothing: the outer pass still walks the client slots.
    void doGlobalIdlingAt(double nowSeconds);

    // Adds the client (to the next pass when a pass runs); false when it was
    // there already or is null.
    bool addClient(JCIdlingClient* client);
    // Takes the client out; it is not called again, even later in a running pass.
    void removeClient(JCIdlingClient* client);

    // Slots held, the clients waiting for the next pass included (outside a
    // pass, exactly the registered clients).
    size_t getNumClients() const { return mClients.size() + mPending.size(); }
    bool isInPass() const { return mInPass; }

private:
    std::vector<JCIdlingClient*> mClients;  // null slots only during a pass
    std::vector<JCIdlingClient*> mPending;  // added during the running pass
    bool mInPass = false;
};

// Base of toolkit objects that want idle calls on the main thread.
class JCIdlingClient
{
public:
    JCIdlingClient() = default;
    virtual ~JCIdlingClient();

    JCIdlingClient(JCIdlingClient const&) = delete;
    JCIdlingClient& operator=(JCIdlingClient const&) = delete;

    // true adds the client to the shared centre, false removes it (and
    // forgets its last call, so the next registration calls it at once).
    // Returns whether the client is registered afterwards.
    bool giveMeIdling(bool wantsIdling);
    bool isIdlingRegistered() const { return mRegistered; }

    // Minimum time between two calls in milliseconds; 0 (the default, and
    // any negative value, which also forgets the last call) calls the client
    // on every pass. A client with a period is called on its first pass, then
    // no more often than its period, rounded up to the next pass.
    void setIdlingPeriod(int periodMilliSec);
    int getIdlingPeriod() const { return mPeriodMilliSec; }

    // The gate the centre calls: runs idlingCallback when the period has
    // passed at that time (seconds of application time).
    void idlingCallbackLow(double nowSeconds);

    // The client's idle work.
    virtual void idlingCallback() = 0;

private:
    friend class JCIdlingCenter;

    bool mRegistered = false;
    int mPeriodMilliSec = 0;
    bool mEverCalled = false;  // false: the last call time means nothing yet
    double mLastCallSeconds = 0.0;
};
