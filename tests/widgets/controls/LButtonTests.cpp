// Buttons: states, messages and hit areas under scripted touches, and their
// drawing checked with probe pixels.

#include "widgets/controls/LButton.h"
#include "widgets/controls/LControlSupport.h"
#include "tests/widgets/support/LDrawerFixtures.h"
#include "tests/widgets/support/LSlateFixtures.h"

#include "tests/widgets/controls/LControlFixtures.h"

#include <memory>
#include <vector>

namespace {

using CodeList = std::vector<std::string>;

// The bounds that Make gives by default are the edges {20, 20, 80, 60}, so kInside lies within
// them and kOutside beyond both x = 80 and y = 60. A drag between the two points therefore crosses
// the border.
constexpr AGPoint kInside{50, 40};
constexpr AGPoint kOutside{150, 80};

class LButtonTest : public LControlTest
{
protected:
    // The caller holds the only owning pointer. Buttons kept in a test's locals are destroyed
    // before the fixture's renderer and delegate, which they refer to.
    template <class T>
    std::unique_ptr<T> Make(AGRect const& bounds = AGRect{20, 20, 80, 60})
    {
        auto button = std::make_unique<T>(renderer.Main(), AKString("TestButton"));
        button->SetBounds(bounds);
        button->SetDelegate(&delegate);
        return button;
    }
};

}  // namespace

TEST_F(LButtonTest, ClicksMoveTheStateAndReportEachClick)
{
    // Two states, so each click moves to the next and wraps: 0 to 1, to 0, to 1.
    auto toggle = Make<LButtonToggle>();
    std::vector<unsigned int> states;
    for (int i = 0; i < 3; ++i) {
        Click(kInside);
        states.push_back(toggle->GetState());
    }
    EXPECT_EQ(states, (std::vector<unsigned int>{1, 0, 1}));
    // Each click is a press (BUTH) and a release inside the button (BURL).
    EXPECT_EQ(Codes(), (CodeList{"BUTH", "BURL", "BUTH", "BURL", "BUTH", "BURL"}));

    // Kept state: the owner decides, the messages still come.
    delegate.messages.clear();
    // Three clicks left the toggle at 1. The messages were cleared before this call and the list
    // below holds only the clicks, so it also shows that SetState reports nothing.
    toggle->SetState(0);
    toggle->SetOption(kLButtonOptionKeepState, true);
    Click(kInside);
    Click(kInside);
    EXPECT_EQ(toggle->GetState(), 0u);
    EXPECT_EQ(Codes(), (CodeList{"BUTH", "BURL", "BUTH", "BURL"}));

    // Three states: 2 is reached only by SetState and a click leaves it for 1.
    auto three = Make<LButtonThreeStates>(AGRect{100, 20, 160, 60});
    // This button lies right of the toggle, which is still alive, so that touches at (130, 40)
    // reach this one alone.
    EXPECT_TRUE(three->SetState(2));
    Click(AGPoint{130, 40});
    EXPECT_EQ(three->GetState(), 1u);
    Click(AGPoint{130, 40});
    EXPECT_EQ(three->GetState(), 0u);
}

// Whether a click counts depends on where the touch ends, not on where it began. Leaving sends
// BUTO and coming back sends BUTI, once for each crossing.
TEST_F(LButtonTest, DraggingOutAndBackDecidesTheClick)
{
    auto toggle = Make<LButtonToggle>();
    Touch(kLTouchDown, kInside);
    EXPECT_TRUE(toggle->IsPushed());
    Touch(kLTouchDrag, kOutside);
    EXPECT_FALSE(toggle->IsPushed());
    // A release outside sends no BURL and leaves the state at 0, since the press was already given
    // up on the way out.
    Touch(kLTouchUp, kOutside);
    EXPECT_EQ(Codes(), (CodeList{"BUTH", "BUTO"}));
    EXPECT_EQ(toggle->GetState(), 0u);

    delegate.messages.clear();
    Touch(kLTouchDown, kInside);
    Touch(kLTouchDrag, kOutside);
    Touch(kLTouchDrag, AGPoint{60, 45});
    // A second move within the button crosses no edge, so it adds no BUTI to the list.
    Touch(kLTouchDrag, AGPoint{62, 46});
    Touch(kLTouchUp, AGPoint{62, 46});
    EXPECT_EQ(Codes(), (CodeList{"BUTH", "BUTO", "BUTI", "BURL"}));
    EXPECT_EQ(toggle->GetState(), 1u);

    // A double click reports only itself.
    delegate.messages.clear();
    // The state is 1 from the drag before, so a double click that also counted as a click would
    // show here as 0.
    Touch(kLTouchRepeatedClick, kInside, 0, 2);
    EXPECT_EQ(Codes(), (CodeList{"BUDT"}));
    EXPECT_EQ(toggle->GetState(), 1u);
    EXPECT_FALSE(toggle->IsPushed());
}

TEST_F(LButtonTest, SettersClampAndIgnoreWhatTheKindLacks)
{
    auto push = Make<LButtonPush>();
    // SetState returns whether the state changed, not whether the number was valid: 7 becomes 0,
    // which the button already has.
    EXPECT_FALSE(push->SetState(7)) << "7 is clamped to the only state, 0";
    EXPECT_EQ(push->GetState(), 0u);

    auto toggle = Make<LButtonToggle>(AGRect{100, 20, 160, 60});
    // Here 5 becomes 1, the last state of a toggle, and differs from the starting 0, hence true.
    EXPECT_TRUE(toggle->SetState(5));
    EXPECT_EQ(toggle->GetState(), 1u);

    AGLPath square;
    square.AddRect(AGRect{0, 0, 10, 10}, true);
    // An index beyond the states is ignored rather than clamped. The path is not empty, so IsEmpty
    // tells a stored picture from a refused one.
    toggle->SetPicture(AGLPicture(square), 2);
    EXPECT_TRUE(toggle->GetPicture(2).IsEmpty()) << "a toggle has no third picture";
    toggle->SetPicture(AGLPicture(square), 1);
    EXPECT_FALSE(toggle->GetPicture(1).IsEmpty());
}

TEST_F(LButtonTest, ARoundButtonMissesTheCornersOfItsBounds)
{
    // The bounds are 40 units square, so the circle has its centre at (40, 40) and a radius of 20.
    // The point (21, 21) is 19 units off on both axes, about 26.9 from the centre: within the
    // bounds but outside the circle.
    auto round = Make<LButtonPush>(AGRect{20, 20, 60, 60});
    round->SetAppearence(LStyle({{"BorderShape", LInt(2)}}));
    Touch(kLTouchDown, AGPoint{21, 21});
    Touch(kLTouchUp, AGPoint{21, 21});
    EXPECT_TRUE(delegate.messages.empty());
    Click(AGPoint{40, 40});
    EXPECT_EQ(Codes(), (CodeList{"BUTH", "BURL"}));

    // A square one takes its corners.
    delegate.messages.clear();
    // The same button takes the new shape for its hit area at once, without new bounds.
    round->SetAppearence(LStyle({{"BorderShape", LInt(0)}}));
    Click(AGPoint{21, 21});
    EXPECT_EQ(Codes(), (CodeList{"BUTH", "BURL"}));
}

TEST_F(LButtonTest, TextColourFollowsStateAndPush)
{
    auto toggle = Make<LButtonToggle>();
    toggle->SetAppearence(LStyle({{"NormalFillColor", LText("(200;100;0;255)")}}));
    // State 0 of two: dimmed to half.
    EXPECT_EQ(toggle->ComputeTextColor(), AGColor::FromRGBA(100, 50, 0, 255));
    // Pushed in state 0: lightened, not dimmed.
    Touch(kLTouchDown, kInside);
    // The expected channels follow 0.6 * c + 96: 200 gives 216, 100 gives 156 and 0 gives 96. The
    // push takes the place of the dimming and is not added to it.
    EXPECT_EQ(toggle->ComputeTextColor(), AGColor::FromRGBA(216, 156, 96, 255));
    // The release inside completes the click, and this is what moves the toggle to state 1 for the
    // next check.
    Touch(kLTouchUp, kInside);
    // State 1, the last: full colour.
    EXPECT_EQ(toggle->ComputeTextColor(), AGColor::FromRGBA(200, 100, 0, 255));

    // A push button's single state is also its last, so it has the full colour without any touch.
    auto push = Make<LButtonPush>(AGRect{100, 20, 160, 60});
    push->SetAppearence(LStyle({{"NormalFillColor", LText("(200;100;0;255)")}}));
    EXPECT_EQ(push->ComputeTextColor(), AGColor::FromRGBA(200, 100, 0, 255));
}

TEST_F(LButtonTest, PushedLookAndSmallButtons)
{
    // Pure, opaque colours for back, mask and border, so that one probe pixel tells which of them
    // was painted last.
    AKDictionary const look = LStyle({{"NormalBackColor", LText("(255;0;0;255)")},
                                      {"PushedMaskColor", LText("(0;0;255;255)")},
                                      {"BorderColor", LText("(0;255;0;255)")},
                                      {"BorderSize", LReal(1.0)}});
    auto big = Make<LButtonPush>();
    big->SetAppearence(look);
    big->SetButtonText(AKString("Go"));
    // 6 by 6 units, below the 8 that text needs. It has the same look and text as the big button,
    // so only the size can make the difference.
    auto small = Make<LButtonPush>(AGRect{120, 20, 126, 26});
    small->SetAppearence(look);
    small->SetButtonText(AKString("Go"));

    AGLPixels frame = Draw();
    EXPECT_EQ(frame.At(24, 24), AGColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(frame.At(123, 23), AGColor::FromRGBA(255, 0, 0, 255)) << "a small button shows its back colour";
    AGColor const green = AGColor::FromRGBA(0, 255, 0, 255);
    // Either column will do: a 1-unit stroke centred on the edge x = 120 spans 119.5 to 120.5 and
    // belongs to neither pixel alone.
    EXPECT_TRUE(frame.At(119, 23) == green || frame.At(120, 23) == green) << "and its border";
    EXPECT_NE(big->GetContentCache().GetCachedImage(), nullptr);
    EXPECT_EQ(small->GetContentCache().GetCachedImage(), nullptr) << "no text under 8 units";

    Touch(kLTouchDown, kInside);
    frame = Draw();
    EXPECT_EQ(frame.At(24, 24), AGColor::FromRGBA(0, 0, 255, 255)) << "the pushed mask covers the button";
    Touch(kLTouchUp, kInside);
    frame = Draw();
    EXPECT_EQ(frame.At(24, 24), AGColor::FromRGBA(255, 0, 0, 255));

    // Option 0x2: no border stroke.
    small->SetOption(0x2, true);
    frame = Draw();
    // The scan goes a few units beyond the small button on each side, but stays clear of the big
    // one, which ends at x = 80 and still has its green border.
    for (int x = 115; x < 130; ++x) {
        for (int y = 15; y < 30; ++y)
            EXPECT_NE(frame.At(x, y), green) << x << ", " << y;
    }
}

TEST_F(LButtonTest, APathPictureIsFilledWithTheTextColour)
{
    // The left arrow of the shipped paths: (12, 2), (12, 14), (3, 8) in a
    // 16-unit box, fitted into the content area {22, 22, 58, 58}: 27 by 36
    // units from x = 26.5.
    auto arrow = std::make_unique<LButtonPush>(renderer.Main(), AKString("BaseButtonArrowLeft"));
    // The picture is found by the button's name, as no picture is set here. The 9 by 12 arrow is
    // scaled by 3. At x = 50 it reaches nearly 16 units above and below y = 40; at x = 28 only 1
    // unit, so (28, 52) is clear of it.
    arrow->SetBounds(AGRect{20, 20, 60, 60});
    ASSERT_EQ(arrow->GetPicture(0).GetKind(), kAGLPictureKindPath);
    // Colours are read from the button instead of being written out, so the probes hold whatever
    // the style says. The check that the two differ keeps the probes meaningful.
    LAppearButton const& look = arrow->GetAppearButton();
    AGLPixels const frame = Draw();
    EXPECT_EQ(frame.At(50, 40), look.fNormalFillColor);
    EXPECT_EQ(frame.At(28, 52), look.fNormalBackColor) << "outside the arrow";
    EXPECT_NE(look.fNormalFillColor, look.fNormalBackColor);
    // An empty name takes the picture away. As the button has no text either, not even its back
    // colour is painted.
    arrow->SetPictureName(AKString(""), 0);
    EXPECT_TRUE(arrow->GetPicture(0).IsEmpty());
    EXPECT_EQ(Draw().At(50, 40), kLAppearDefaultMainBackgroundColor) << "without picture or text nothing is drawn";
}

// A document of many slates builds its buttons by the thousand: buttons of
// one shape and size share one outline path and its display lists, made
// once per renderer, and each still draws it at its own place.
TEST_F(LButtonTest, ButtonsOfOneShapeAndSizeShareOneOutline)
{
    AKDictionary const look = LStyle({{"NormalBackColor", LText("(255;0;0;255)")}});
    auto first = Make<LButtonPush>(AGRect{10, 10, 40, 40});
    first->SetAppearence(look);
    first->SetButtonText(AKString("A"));
    // Counted after the first button exists, so its outline is already in the number and any later
    // rise comes from another outline.
    int const pairs = AGLPath::GetPathGlobalCount();
    std::vector<std::unique_ptr<LButton>> more;
    // Toggles and a three-state button, all 30 by 30 like the first: neither the kind of button
    // nor its place matters for sharing.
    for (int i = 0; i < 20; ++i)
        more.push_back(Make<LButtonToggle>(AGRect{50, 10, 80, 40}));
    more.push_back(Make<LButtonThreeStates>(AGRect{120, 60, 150, 90}));
    for (auto const& button : more)
        EXPECT_TRUE(button->GetBorderPath().SharesGLListWith(first->GetBorderPath()));
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs) << "no pair of lists per button";

    // Another size has an outline of its own, built once too.
    auto wide = Make<LButtonPush>(AGRect{100, 10, 160, 40});
    // Two buttons of 60 by 30 add one outline between them, hence pairs + 1 and not + 2.
    auto wide2 = Make<LButtonPush>(AGRect{100, 50, 160, 80});
    EXPECT_FALSE(wide->GetBorderPath().SharesGLListWith(first->GetBorderPath()));
    EXPECT_TRUE(wide->GetBorderPath().SharesGLListWith(wide2->GetBorderPath()));
    EXPECT_EQ(AGLPath::GetPathGlobalCount(), pairs + 1);

    more.back()->SetAppearence(look);
    // Text is needed for the button to be painted at all. The probes then lie 2 units inside and 2
    // units outside its left edge, x = 120.
    more.back()->SetButtonText(AKString("B"));
    AGLPixels const frame = Draw();
    EXPECT_EQ(frame.At(12, 25), AGColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(frame.At(122, 75), AGColor::FromRGBA(255, 0, 0, 255)) << "the shared outline, at the other button";
    EXPECT_NE(frame.At(118, 75), AGColor::FromRGBA(255, 0, 0, 255)) << "and not beyond it";
}

// Controls set on the slates layer or the controls layer draw a halo of the
// main background around them; elsewhere none.
TEST_F(LButtonTest, ButtonsKnowWhetherTheyLieOnALayer)
{
    LPanel* const slates = new LTestLayer(renderer.GetMainPanel(), 0);  // owned by the main panel
    LPanel* const controls = new LTestControls(renderer.GetMainPanel(), 0);
    EXPECT_TRUE(LControlIsLayerPanel(slates));
    EXPECT_TRUE(LControlIsLayerPanel(controls));
    EXPECT_FALSE(LControlIsLayerPanel(renderer.Main()));
    // A null panel is answered with false, so a caller may pass one without checking first.
    EXPECT_FALSE(LControlIsLayerPanel(nullptr));
}
