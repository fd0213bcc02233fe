/*
 * Runs passes over a list of clients whose own code may change that list while it is walked.
 * During a pass the slot vector therefore neither grows nor shrinks: an added client waits in a
 * second vector, and a removed one leaves a null slot. The end of the pass drops the null slots
 * and then takes in the waiting clients. Each client decides by its own period whether a pass
 * reaches its callback, and carries a flag that lets its destructor take it out.
 */
#include "app/toolkit/JCIdlingCenter.h"

#include "foundation/system/AKSys.h"

#include <algorithm>
#include <cmath>

JCIdlingCenter JCIdlingCenter::sShared;

// --- JCIdlingCenter ---

JCIdlingCenter::JCIdlingCenter()
{
    mClients.reserve(20);
    mPending.reserve(10);
}

void JCIdlingCenter::doGlobalIdling() { doGlobalIdlingAt(AKSys::GetCurrentApplicationTimeMicroSec() * 0.000001); }

void JCIdlingCenter::doGlobalIdlingAt(double nowSeconds)
{
    if (mInPass || mClients.empty())
        return;
    mInPass = true;
    // Only the slots present now: clients added meanwhile wait in mPending.
    size_t const count = mClients.size();
    for (size_t i = 0; i < count; ++i) {
        if (JCIdlingClient* client = mClients[i])
            client->idlingCallbackLow(nowSeconds);
    }
    mClients.erase(std::remove(mClients.begin(), mClients.end(), nullptr), mClients.end());
    // A client removed and added again within one pass has a cleared slot and an entry here, so it
    // moves to the end of the order.
    for (JCIdlingClient* client : mPending) {
        if (std::find(mClients.begin(), mClients.end(), client) == mClients.end())
            mClients.push_back(client);
    }
    mPending.clear();
    mInPass = false;
}

bool JCIdlingCenter::addClient(JCIdlingClient* client)
{
    if (client == nullptr)
        return false;
    // Set before the duplicate checks, so a client already held also ends up flagged.
    client->mRegistered = true;
    if (std::find(mClients.begin(), mClients.end(), client) != mClients.end())
        return false;
    std::vector<JCIdlingClient*>& target = mInPass ? mPending : mClients;
    if (std::find(target.begin(), target.end(), client) != target.end())
        return false;
    target.push_back(client);
    return true;
}

void JCIdlingCenter::removeClient(JCIdlingClient* client)
{
    if (client == nullptr)
        return;
    client->mRegistered = false;
    // A client both added and removed during one pass leaves here without ever being called.
    mPending.erase(std::remove(mPending.begin(), mPending.end(), client), mPending.end());
    if (mInPass) {
        // The pass walks the slots by index: clear them, it compacts at its end.
        std::replace(mClients.begin(), mClients.end(), client, static_cast<JCIdlingClient*>(nullptr));
    } else {
        mClients.erase(std::remove(mClients.begin(), mClients.end(), client), mClients.end());
    }
}

// --- JCIdlingClient ---

JCIdlingClient::~JCIdlingClient()
{
    if (mRegistered)
        JCIdlingCenter::sShared.removeClient(this);
}

bool JCIdlingClient::giveMeIdling(bool wantsIdling)
{
    if (wantsIdling) {
        if (!mRegistered)
            JCIdlingCenter::sShared.addClient(this);
    } else if (mRegistered) {
        JCIdlingCenter::sShared.removeClient(this);
        mEverCalled = false;
        mLastCallSeconds = 0.0;
    }
    return mRegistered;
}

void JCIdlingClient::setIdlingPeriod(int periodMilliSec)
{
    // Changing to another positive period keeps the last call time, so the new period counts from
    // that call.
    mPeriodMilliSec = std::max(0, periodMilliSec);
    if (periodMilliSec <= 0) {
        mEverCalled = false;
        mLastCallSeconds = 0.0;
    }
}

void JCIdlingClient::idlingCallbackLow(double nowSeconds)
{
    if (mPeriodMilliSec > 0 && mEverCalled) {
        // The clock counts whole microseconds: compare at that resolution, so
        // that rounding of the seconds never delays a call by a whole pass.
        double const elapsedMicroSec = std::floor((nowSeconds - mLastCallSeconds) * 1000000.0 + 0.5);
        // With a period of 20 ms, a difference computed as 19999.9999 microseconds rounds to
        // 20000, which is not below 20000, so the call goes ahead.
        if (elapsedMicroSec < mPeriodMilliSec * 1000.0)
            return;
    }
    // Both fields are written before the callback: if it calls giveMeIdling(false), the reset made
    // there stays. No member is touched afterwards.
    mEverCalled = true;
    mLastCallSeconds = nowSeconds;
    idlingCallback();
}
