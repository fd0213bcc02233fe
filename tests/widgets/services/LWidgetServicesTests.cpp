/*
 * Checks that the free functions for time, mouse and modifiers, and the services object behind
 * them, answer from the base until a fake is installed, from the fake while it is in place, and
 * from the base again once null is installed.
 */
#include "widgets/services/LWidgetServices.h"

#include "foundation/system/AKSys.h"

#include <gtest/gtest.h>

namespace {

class FakeServices : public LWidgetServices
{
public:
    AGPoint GetCurrentMouseLocation() const override { return AGPoint{12.0, 34.0}; }
    unsigned int GetCurrentModifiers() const override { return kLModifierShift | kLModifierCommand; }
    unsigned int GetPrefBackgroundGridStep() const override { return 25; }
    double GetCurrentTime() const override { return 7.5; }
};

}  // namespace

TEST(LWidgetServicesTest, BaseAnswersUntilServicesAreInstalledAndAfterRemoval)
{
    double const before = LGetCurrentTime();
    EXPECT_GE(LGetCurrentTime(), before) << "the base clock is monotonic";
    // The application's clock, on which the windows' frames are scheduled:
    // an animation stamped at its start must see the frames' times.
    double const app = AKSys::GetCurrentApplicationTimeMicroSec() * 1e-6;
    EXPECT_NEAR(LGetCurrentTime(), app, 0.5);
    EXPECT_EQ(LKeyGetCurrentModifiers(), 0u);
    EXPECT_EQ(LWidgetServices::Get().GetPrefBackgroundGridStep(), 40u);

    FakeServices fake;
    LWidgetServices::Install(&fake);
    EXPECT_EQ(LGetCurrentMouseLocation().x, 12.0);
    EXPECT_EQ(LGetCurrentMouseLocation().y, 34.0);
    // Shift and command together, the two bits the fake combines, make 5.
    EXPECT_EQ(LKeyGetCurrentModifiers(), 0x5u);
    EXPECT_EQ(LWidgetServices::Get().GetPrefBackgroundGridStep(), 25u);
    EXPECT_EQ(LGetCurrentTime(), 7.5);
    EXPECT_FALSE(LGetCurrentMouseLeftButtonState()) << "what the fake leaves out, the base answers";

    // The fake is a local, so it has to be taken out before it goes out of scope.
    LWidgetServices::Install(nullptr);
    EXPECT_EQ(LKeyGetCurrentModifiers(), 0u);
}
