// Long work tells its listener how far it has come: the listener hears the
// work's start (nothing done) as it is installed, then the fractions of the
// whole as the parts tell theirs, and a cancel, at the start as at any
// step, stops the work at its next tell.

#include "foundation/system/AKWorkProgressListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Notes every fraction told; cancels from the `cancelAt`-th on (0: never).
class NotingListener : public AKWorkProgressListener
{
public:
    explicit NotingListener(std::size_t cancelAt = 0) : mCancelAt(cancelAt) {}
    bool OnWorkProgress(double fraction) override
    {
        told.push_back(fraction);
        return mCancelAt == 0 || told.size() < mCancelAt;
    }
    std::vector<double> told;

private:
    std::size_t mCancelAt;
};

TEST(AKWorkProgress, AListenerHearsTheWorksStartThenTheFractionsOfTheWhole)
{
    NotingListener listener;
    {
        AKWorkProgressScope const scope(&listener);
        EXPECT_EQ(listener.told, std::vector<double>{0.0}) << "the start, before the work tells anything";
        {
            AKWorkProgressPart const second(0.5, 1.0);
            EXPECT_TRUE(AKWorkProgressTell(0.5));
            EXPECT_TRUE(AKWorkProgressTell(-1.0));
            EXPECT_TRUE(AKWorkProgressTell(1.0));
        }
        EXPECT_FALSE(scope.IsCancelled());
    }
    EXPECT_EQ(listener.told, (std::vector<double>{0.0, 0.75, -1.0, 1.0}));
    // Without a listener nothing is told, and the work goes on.
    AKWorkProgressScope const none(nullptr);
    EXPECT_TRUE(AKWorkProgressTell(0.5));
    EXPECT_EQ(listener.told.size(), 4u);
}

TEST(AKWorkProgress, ACancelAtTheStartOrAtAStepStopsTheWorkAtItsNextTell)
{
    struct Case {
        char const* name;
        std::size_t cancelAt;  // the tell that cancels, the start being the first
        int stepsGoingOn;      // the work's own tells answered true
    } const cases[] = {{"at the start", 1, 0}, {"at the work's second step", 3, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        NotingListener listener(c.cancelAt);
        AKWorkProgressScope const scope(&listener);
        int goingOn = 0;
        for (int step = 1; step <= 4 && AKWorkProgressTell(step / 4.0); ++step)
            ++goingOn;
        EXPECT_EQ(goingOn, c.stepsGoingOn);
        EXPECT_TRUE(scope.IsCancelled());
        EXPECT_EQ(listener.told.size(), c.cancelAt) << "told again after its cancel";
        // Remembered for the scope's life.
        EXPECT_FALSE(AKWorkProgressTell(1.0));
    }
    // Not past it: the outer work goes on.
    EXPECT_TRUE(AKWorkProgressTell(1.0));
}

}  // namespace
