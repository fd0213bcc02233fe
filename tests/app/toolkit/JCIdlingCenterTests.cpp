/*
 * Drives the shared idling center through passes, mostly at hand-picked times, and checks which
 * clients it calls, in what order and how often. A called client puts its name into a global list,
 * then runs an optional action, through which a test changes registrations or starts another pass
 * from inside the running one. The center outlives each test, so the fixture demands zero clients
 * before and after; a test must deregister its clients or let them be destroyed.
 */
#include "app/toolkit/JCIdlingCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

class RecordingClient : public JCIdlingClient
{
public:
    explicit RecordingClient(char const* name) : mName(name) {}

    void idlingCallback() override
    {
        gCalls.push_back(mName);
        // The name is recorded first, so a client whose action deregisters itself still shows up
        // in the list.
        if (mAction)
            mAction();
    }

    std::string mName;
    std::function<void()> mAction;
};

class JCIdlingCenterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        ASSERT_EQ(JCIdlingCenter::sShared.getNumClients(), 0u);
    }
    void TearDown() override { EXPECT_EQ(JCIdlingCenter::sShared.getNumClients(), 0u); }

    static void Pass(double nowSeconds = 0.0) { JCIdlingCenter::sShared.doGlobalIdlingAt(nowSeconds); }
};

TEST_F(JCIdlingCenterTest, ClientsAreCalledInRegistrationOrderUntilTheyGiveUp)
{
    RecordingClient a("a"), b("b");
    // Registering b before a makes the expected call order differ from the construction order.
    EXPECT_TRUE(b.giveMeIdling(true));
    a.giveMeIdling(true);
    a.giveMeIdling(true);  // registering twice changes nothing
    EXPECT_FALSE(JCIdlingCenter::sShared.addClient(&a));
    EXPECT_FALSE(JCIdlingCenter::sShared.addClient(nullptr));
    Pass();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b", "a"}));

    EXPECT_FALSE(b.giveMeIdling(false));
    EXPECT_FALSE(b.isIdlingRegistered());
    Pass();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b", "a", "a"}));
    a.giveMeIdling(false);
}

TEST_F(JCIdlingCenterTest, ChangesDuringAPassTakeEffectSafely)
{
    RecordingClient a("a"), b("b"), c("c"), d("d");
    a.mAction = [&] {
        b.giveMeIdling(false);  // removed later in the same pass: not called
        c.giveMeIdling(true);   // added: first call on the next pass
        a.giveMeIdling(false);  // removes itself
    };
    a.giveMeIdling(true);
    b.giveMeIdling(true);
    d.giveMeIdling(true);
    // In this pass a removes b and itself and adds c, b's turn is passed over, and d is still
    // reached. That leaves d and c, hence the count of 2 below.
    Pass();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "d"}));
    // The emptied slots are gone, the new client is in.
    EXPECT_EQ(JCIdlingCenter::sShared.getNumClients(), 2u);
    Pass();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "d", "d", "c"}));
    c.giveMeIdling(false);
    d.giveMeIdling(false);
    EXPECT_EQ(JCIdlingCenter::sShared.getNumClients(), 0u);
}

TEST_F(JCIdlingCenterTest, AClientAddedAndRemovedWithinOnePassIsNeverCalled)
{
    RecordingClient a("a"), b("b");
    a.mAction = [&] {
        b.giveMeIdling(true);
        b.giveMeIdling(false);
    };
    a.giveMeIdling(true);
    Pass();
    Pass();
    // The action runs in both passes, so b is added and removed twice; the one client left is a.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(JCIdlingCenter::sShared.getNumClients(), 1u);
    a.giveMeIdling(false);
}

TEST_F(JCIdlingCenterTest, APassInsideAPassDoesNothing)
{
    RecordingClient a("a");
    // If the inner call were not ignored, it would reach this same action again and recurse.
    a.mAction = [] {
        EXPECT_TRUE(JCIdlingCenter::sShared.isInPass());
        JCIdlingCenter::sShared.doGlobalIdlingAt(0.0);
    };
    a.giveMeIdling(true);
    Pass();
    EXPECT_EQ(gCalls.size(), 1u);
    a.giveMeIdling(false);
}

TEST_F(JCIdlingCenterTest, APeriodSpacesTheCallsOnTheFiftyMillisecondTimer)
{
    RecordingClient a("a");
    a.setIdlingPeriod(250);
    std::vector<double> callTimes;
    double now = 0.0;
    a.mAction = [&] { callTimes.push_back(now); };
    a.giveMeIdling(true);
    // The application timer's passes, 50 ms apart, from an odd start time.
    for (int pass = 0; pass < 40; ++pass) {
        now = 3.17 + pass * 0.05;
        Pass(now);
    }
    // Calls fall on passes 0, 5, 10 and so on up to 35, which makes 8 out of 40.
    ASSERT_EQ(callTimes.size(), 8u);  // the first pass, then every fifth
    for (size_t i = 1; i < callTimes.size(); ++i)
        EXPECT_GE(callTimes[i] - callTimes[i - 1], 0.25 - 1e-9) << "call " << i;

    // Off then on: called on the next pass though the period has not passed.
    a.giveMeIdling(false);
    a.giveMeIdling(true);
    Pass(now + 0.05);
    EXPECT_EQ(callTimes.size(), 9u);

    // No period (a negative one counts as none): every pass.
    a.setIdlingPeriod(-5);
    EXPECT_EQ(a.getIdlingPeriod(), 0);
    // Two passes only 10 ms apart both call the client, taking the count from 9 to 11.
    Pass(now + 0.06);
    Pass(now + 0.07);
    EXPECT_EQ(callTimes.size(), 11u);
    a.giveMeIdling(false);
}

TEST_F(JCIdlingCenterTest, ADestroyedClientLeavesTheCenter)
{
    {
        RecordingClient a("a");
        a.giveMeIdling(true);
    }
    Pass();  // would call a dangling client
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(JCIdlingCenterTest, APassAtTheApplicationClockCallsEveryClient)
{
    RecordingClient a("a");
    a.setIdlingPeriod(250);
    a.giveMeIdling(true);
    // The center takes the time itself here; a first call is due whatever the period.
    JCIdlingCenter::sShared.doGlobalIdling();
    EXPECT_EQ(gCalls.size(), 1u);
    a.giveMeIdling(false);
}

}  // namespace
