// The popup menu: choosing by vertical drags, Escape, the setters, the
// wheel, and the look without items.

#include "widgets/controls/LPopupMenu.h"

#include "tests/widgets/controls/LControlFixtures.h"

#include <memory>

namespace {

// The centre of the bounds {40, 40, 160, 60} that Make sets. Drag offsets are counted from here.
constexpr AGPoint kCentre{100, 50};

class LPopupMenuTest : public LControlTest
{
protected:
    // Item texts count from 1 but indices from 0, so index 9 reads "To Output 10". A count of 0
    // gives a menu without items.
    std::unique_ptr<LPopupMenu> Make(unsigned int count)
    {
        auto menu = std::make_unique<LPopupMenu>(renderer.Main(), AKString("TestPopup"));
        menu->SetBounds(AGRect{40, 40, 160, 60});
        AKStringArray items;
        for (unsigned int i = 0; i < count; ++i)
            items.Push(AKString("To Output ") + AKString(std::to_string(i + 1).c_str()));
        menu->SetItems(items);
        menu->SetDelegate(&delegate);
        return menu;
    }
    // Drags from the centre by each vertical offset in turn.
    void DragThrough(std::vector<double> const& offsets)
    {
        // Each offset is taken from the centre and not from the previous point: 15, 25, 40 are
        // three positions of one drag, not a path of 80 units.
        for (double dy : offsets)
            Touch(kLTouchDrag, AGPoint{kCentre.x, kCentre.y + dy});
    }
};

}  // namespace

TEST_F(LPopupMenuTest, VerticalDragsStepOneItemPerTwelveAndAHalfUnits)
{
    auto menu = Make(10);
    menu->SetCurrentIndex(2);
    Touch(kLTouchDown, kCentre);
    EXPECT_TRUE(menu->IsEditing());
    // 10 units of dead zone, then 5, 15 and 30 units of ramp.
    DragThrough({15, 25, 40});
    EXPECT_EQ(menu->GetCurrentIndex(), 4);
    DragThrough({-400});
    EXPECT_EQ(menu->GetCurrentIndex(), 0) << "far down stops at the first";
    DragThrough({400});
    EXPECT_EQ(menu->GetCurrentIndex(), 9) << "far up at the last";
    Touch(kLTouchUp, AGPoint{kCentre.x, kCentre.y + 400});
    EXPECT_FALSE(menu->IsEditing());
    // Five drags but four PPDR: the first, to 15, did not change the item and so was not reported.
    // A jump over many items is reported once.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"PPTH", "PPDR", "PPDR", "PPDR", "PPDR", "PPRL"}));
    EXPECT_EQ(std::string(menu->GetCurrentText().c_str()), "To Output 10");
}

TEST_F(LPopupMenuTest, EscapeRestoresTheStartItemSilently)
{
    auto menu = Make(10);
    menu->SetCurrentIndex(5);
    Touch(kLTouchDown, kCentre);
    // 30 units of ramp are 2.4 items, so 5 becomes 7.
    DragThrough({40});
    EXPECT_EQ(menu->GetCurrentIndex(), 7);
    EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
    Run(0.01);
    EXPECT_EQ(menu->GetCurrentIndex(), 5);
    // Only one PPDR, from the drag. The index is back at 5 without a message of its own, so a
    // delegate has to read the index again on PPRL.
    EXPECT_EQ(Codes(), (std::vector<std::string>{"PPTH", "PPDR", "PPRL"}));
}

TEST_F(LPopupMenuTest, SettersKeepTheIndexWithinTheItems)
{
    auto menu = Make(10);
    // An index past the last item is refused, not clamped; otherwise this call would have moved
    // the menu to 9 and returned true.
    EXPECT_FALSE(menu->SetCurrentIndex(10));
    EXPECT_FALSE(menu->SetCurrentIndex(0)) << "already there";
    EXPECT_TRUE(menu->SetCurrentIndex(9));
    AKStringArray two;
    two.Push(AKString("A"));
    two.Push(AKString("B"));
    // Index 1 is valid in the new list as well, so the 0 below can only come from the reset.
    menu->SetCurrentIndex(1);
    menu->SetItems(two);
    EXPECT_EQ(menu->GetCurrentIndex(), 0) << "reset even though 1 would do";

    // Drawing settles any refresh still pending from the setup, so that the checks below see only
    // what the next calls ask for.
    Draw();
    EXPECT_FALSE(renderer.IsShouldRefresh());
    menu->AddItem(AKString("C"));
    EXPECT_FALSE(renderer.IsShouldRefresh()) << "adding an item does not redraw";
    // The added item can be chosen at once although nothing was redrawn for it. It is the change
    // of index that asks for the refresh.
    EXPECT_TRUE(menu->SetCurrentIndex(2));
    EXPECT_TRUE(renderer.IsShouldRefresh());
    EXPECT_TRUE(delegate.messages.empty());
}

TEST_F(LPopupMenuTest, TheWheelIsTakenAndChoosesOnlyWhenEnabled)
{
    // Covers the whole view and is made before the menu, so it lies behind it and would record any
    // wheel event the menu let through.
    LTestPanel behind(renderer.Main(), AGRect{0, 0, 200, 100});
    behind.catchesWheel = true;
    auto menu = Make(10);
    Wheel(AGPoint{0, 0}, kCentre);
    Wheel(AGPoint{0, 0.25}, kCentre);
    EXPECT_TRUE(behind.wheels.empty()) << "nothing behind the menu scrolls";
    EXPECT_EQ(menu->GetCurrentIndex(), 0);
    EXPECT_TRUE(delegate.messages.empty());
    // Lets the first gesture run out, so that the events after enabling begin a new one with its
    // own PPTH.
    Run(1.1);

    menu->SetWheelEnabled(true);
    Wheel(AGPoint{0, 0}, kCentre);
    Wheel(AGPoint{0, 0.25}, kCentre);
    EXPECT_EQ(menu->GetCurrentIndex(), 3);
    // Far more than the way back to the first item: the index stops at 0 and does not wrap round
    // to the last.
    Wheel(AGPoint{0, -5}, kCentre);
    EXPECT_EQ(menu->GetCurrentIndex(), 0);
    Run(1.1);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"PPTH", "PPDR", "PPDR", "PPRL"}));
}

TEST_F(LPopupMenuTest, WithoutItemsOnlyTheBackgroundAndBorder)
{
    auto menu = Make(0);
    menu->SetAppearence(LStyle({{"NormalBackColor", LText("(255;0;0;255)")},
                                {"BorderColor", LText("(0;255;0;255)")},
                                {"BorderSize", LReal(2.0)}}));
    // With nothing to choose, a press starts no editing and sends no message, not even PPTH.
    Click(kCentre);
    EXPECT_TRUE(delegate.messages.empty());
    EXPECT_FALSE(menu->IsEditing());
    AGLPixels const frame = Draw();
    EXPECT_EQ(frame.At(100, 50), AGColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(frame.At(40, 50), AGColor::FromRGBA(0, 255, 0, 255));
    // The 2-unit border is centred on the edge, so it reaches 1 unit beyond the bounds on each
    // side: 40 becomes 39 and 160 becomes 161.
    EXPECT_EQ(frame.PaintedBounds(kLAppearDefaultMainBackgroundColor), (AGRect{39, 39, 161, 61}));
}

TEST_F(LPopupMenuTest, WhileHeldTheMenuIsVeiledWithArrowsAboveAndBelow)
{
    auto menu = Make(3);
    // The mask is opaque, so the veil replaces the red fully and the probe can expect pure blue.
    menu->SetAppearence(LStyle({{"PushedMaskColor", LText("(0;0;255;255)")},
                                {"NormalFillColor", LText("(255;255;255;255)")},
                                {"NormalBackColor", LText("(255;0;0;255)")}}));
    AGColor const ground = kLAppearDefaultMainBackgroundColor;
    AGLPixels frame = Draw();
    EXPECT_EQ(frame.At(150, 45), AGColor::FromRGBA(255, 0, 0, 255));
    // Both probes are 6 units outside the menu, whose bounds end at y = 40 and 60. The arrows are
    // drawn beyond the bounds and must be gone after the release.
    EXPECT_EQ(frame.At(100, 66), ground);
    EXPECT_EQ(frame.At(100, 34), ground);
    Touch(kLTouchDown, kCentre);
    frame = Draw();
    EXPECT_EQ(frame.At(150, 45), AGColor::FromRGBA(0, 0, 255, 255)) << "the veil";
    EXPECT_NE(frame.At(100, 66), ground) << "an arrow above";
    EXPECT_NE(frame.At(100, 34), ground) << "and one below";
    Touch(kLTouchUp, kCentre);
    EXPECT_EQ(Draw().At(100, 66), ground);
}
