// The tooltip texts the widgets ask of the application: nothing until the
// application installs its own, and nothing again once it removes them.

#include "widgets/services/LTooltipServices.h"

#include <gtest/gtest.h>

namespace {

class NamedTooltips : public LTooltipServices
{
public:
    AKString GetTooltipString(unsigned int tooltipID) const override
    {
        return tooltipID == 3 ? AKString("Zoom") : AKString();
    }
    void ReloadTooltipTexts() const override { ++reloads; }
    mutable int reloads = 0;
};

}  // namespace

TEST(LTooltipServicesInstall, TheBaseHasNoTextAndTheInstalledServicesAnswerUntilRemoved)
{
    EXPECT_TRUE(LTooltipServices::Get().GetTooltipString(3).IsEmpty());
    LTooltipServices::Get().ReloadTooltipTexts();

    NamedTooltips named;
    LTooltipServices::Install(&named);
    EXPECT_EQ(LTooltipServices::Get().GetTooltipString(3), AKString("Zoom"));
    EXPECT_TRUE(LTooltipServices::Get().GetTooltipString(4).IsEmpty());
    LTooltipServices::Get().ReloadTooltipTexts();
    EXPECT_EQ(named.reloads, 1);

    LTooltipServices::Install(nullptr);
    EXPECT_TRUE(LTooltipServices::Get().GetTooltipString(3).IsEmpty());
}
