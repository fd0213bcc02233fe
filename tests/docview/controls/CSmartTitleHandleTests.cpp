// The title handle: its drawn width, its touches on a fake clock (the
// triangle's tap and turn, a still hold starting a drag, a move passed to
// the slate) and its tooltip area.

#include "docview/controls/CSmartTitleHandle.h"

#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Exercises a title handle through three channels: direct calls to its width formula and setters,
// synthetic touches, and scheduled frames. Touch and Run both advance the clock in services, so
// hold and animation times depend on these calls and not on real time. Messages land in the
// recording delegate, or in a delegate local to the test, and are compared by code. Touch points
// are given in window coordinates, while drawn rectangles and tooltip points are in the handle's
// own, which start at (10, 10) of the window.
class CSmartTitleHandleTest : public ::testing::Test
{
protected:
    CSmartTitleHandleTest()
    {
        handle.SetBounds(AGRect{10, 10, 310, 25});
        handle.SetDelegate(&delegate);
    }
    void Touch(LTouchState state, AGPoint p, unsigned int clicks = 1)
    {
        // Each touch comes 0.01 s after the previous one, so a quick tap or a short series of
        // moves stays well under the hold time.
        services.now += 0.01;
        renderer.DoTouchEvent(state, clicks, 0, p, services.now);
    }
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        // The small tolerance absorbs the rounding error of repeatedly adding 0.01; without it a
        // run could take one frame too many.
        while (services.now < end - 1e-9) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    std::vector<unsigned int> Codes() const
    {
        std::vector<unsigned int> codes;
        for (LRecordedMessage const& m : delegate.messages)
            codes.push_back(m.code);
        return codes;
    }

    // Declaration order matters: the handle is built on the renderer's main panel, so the renderer
    // must exist first. Destruction runs in reverse, so the delegate also outlives the handle that
    // points to it.
    LFakeServices services;
    LTestRenderer renderer;
    LRecordingDelegate delegate;
    CSmartTitleHandle handle{renderer.Main(), AKString("SmartTitle")};
};

}  // namespace

TEST(CSmartTitleHandleGeometry, DrawnWidthFollowsContentWithinTheBounds)
{
    struct Case {
        double w, h, mark, text, font, expected;
    };
    // The first row sums 1.6 times the font size, the text, the mark and a rounding half: 105.7,
    // floored to 105. In the third, 1.6 * 5 + 0.5 gives only 8, so the height of 15 wins.
    for (Case const c : {
             Case{300, 15, 6, 80, 12, 105},  // floor(19.2 + 80 + 6 + 0.5)
             Case{60, 15, 6, 80, 12, 60},    // held by the bounds
             Case{300, 15, 0, 0, 5, 15},     // never narrower than a square
             Case{14, 15, 6, 80, 12, 0},     // narrower than high: nothing
         })
        EXPECT_EQ(CSmartTitleHandle::ComputeDrawnWidth(c.w, c.h, c.mark, c.text, c.font), c.expected)
            << c.w << " " << c.text;
}

TEST_F(CSmartTitleHandleTest, MarkAndTextAreMeasuredAgainAfterChanges)
{
    EXPECT_EQ(handle.GetFont().GetSize(), 12.0);
    EXPECT_EQ(handle.GetHandleColor().value, 0x64646464u);
    EXPECT_EQ(handle.GetMarkWidth(), 0.0);
    handle.SetOptions(kCSmartTitleOptionDot);
    EXPECT_EQ(handle.GetMarkWidth(), 6.0);
    handle.SetText(AKString("Sequence 1"));
    // The expected width is built from the handle's own font, so the test does not depend on the
    // metrics of the installed fonts.
    double const text = handle.GetFont().GetTextExtent(AKString("Sequence 1")).width;
    ASSERT_GT(text, 0.0);
    AGRect const drawn = handle.GetDrawnRect();
    EXPECT_EQ(drawn.x1, 0.0);
    EXPECT_EQ(drawn.x2, std::floor(1.6 * 12.0 + text + 6.0 + 0.5));
    EXPECT_EQ(drawn.y2 - drawn.y1, 15.0);

    // Tooltips only over the drawn part.
    handle.SetTooltipID(19);
    EXPECT_EQ(handle.GetTooltipID(AGPoint{5, 7}), 19u);
    EXPECT_EQ(handle.GetTooltipID(AGPoint{drawn.x2 + 5, 7}), 0u);

    // Now 10 wide and 15 high: nothing is drawn, so the tooltip goes too, although its ID is still
    // set.
    handle.SetBounds(AGRect{10, 10, 20, 25});
    EXPECT_EQ(handle.GetDrawnRect().x2, 0.0) << "narrower than high";
    EXPECT_EQ(handle.GetTooltipID(AGPoint{5, 7}), 0u);
}

TEST_F(CSmartTitleHandleTest, TappingTheTriangleTurnsItOnceAndReports)
{
    handle.SetOptions(kCSmartTitleOptionTriangle);
    handle.SetText(AKString("Track"));
    // The result tells whether the state changed: the first call closes a handle that was open,
    // the second finds it closed already.
    EXPECT_TRUE(handle.SetHandleOpened(false));
    EXPECT_FALSE(handle.SetHandleOpened(false));
    bool openedSeen = false;
    struct Owner : LDelegate {
        CSmartTitleHandle* handle;
        bool* openedSeen;
        std::vector<unsigned int> codes;
        void ListenToNotifier(LNotifier*, LMessage const* m) override
        {
            codes.push_back(m->code);
            if (m->code == kCSmartTitleMsgOpenClose)
                *openedSeen = handle->IsHandleOpened();
        }
    } owner;
    // Both pointers must be set before the first touch, since the callback follows them without a
    // check.
    owner.handle = &handle;
    owner.openedSeen = &openedSeen;
    handle.SetDelegate(nullptr);
    handle.SetDelegate(&owner);

    Touch(kLTouchDown, AGPoint{15, 17});
    Touch(kLTouchUp, AGPoint{15, 17});
    EXPECT_EQ(owner.codes, (std::vector<unsigned int>{kCSmartTitleMsgOpenClose}));
    EXPECT_TRUE(openedSeen) << "opened already toggled when the owner hears it";
    EXPECT_TRUE(handle.IsAnimating());
    // The turn runs from 0 to -90 degrees: 0.05 s catches it midway, and 0.15 s in total is enough
    // to finish it. Its end sends no second message.
    Run(0.05);
    EXPECT_LT(handle.GetTriangleAngle(), 0.0);
    EXPECT_GT(handle.GetTriangleAngle(), -M_PI / 2);
    Run(0.1);
    EXPECT_FALSE(handle.IsAnimating());
    EXPECT_DOUBLE_EQ(handle.GetTriangleAngle(), -M_PI / 2);
    EXPECT_EQ(owner.codes.size(), 1u);

    // Without the triangle a tap is only reported.
    handle.SetOptions(kCSmartTitleOptionDragOut);
    Touch(kLTouchDown, AGPoint{15, 17});
    Touch(kLTouchUp, AGPoint{15, 17});
    ASSERT_FALSE(owner.codes.empty());
    EXPECT_EQ(owner.codes.back(), kCSmartTitleMsgTap);
    EXPECT_TRUE(handle.IsHandleOpened());
    // The owner is a local and dies before the fixture's handle, so it must be detached here.
    handle.SetDelegate(nullptr);
}

TEST_F(CSmartTitleHandleTest, HoldingStillStartsADragAndMovingMovesTheSlate)
{
    LTestPanel slate(renderer.Main(), AGRect{0, 0, 400, 300});
    // The slate covers the handle's whole area, so it has to lie behind it for the touches to
    // reach the handle first.
    slate.SendToBack();
    handle.SetSlatePanel(&slate);
    handle.SetOptions(kCSmartTitleOptionDragOut | kCSmartTitleOptionDot);
    handle.SetText(AKString("Deck"));

    Touch(kLTouchDown, AGPoint{15, 17});
    // No touch event arrives during the hold; the drag has to start from the scheduled frames
    // alone.
    Run(0.6);
    Touch(kLTouchUp, AGPoint{15, 17});
    ASSERT_FALSE(delegate.messages.empty());
    EXPECT_EQ(delegate.messages.front().code, kCSmartTitleMsgStartDrag);
    EXPECT_TRUE(slate.touches.empty());

    // The start-drag message of the first half would otherwise fail the loop at the end.
    delegate.messages.clear();
    Touch(kLTouchDown, AGPoint{15, 17});
    // Five moves of 10 take the touch from x = 15 to 65 within 0.05 s, so it counts as a move long
    // before a hold could.
    for (int i = 1; i <= 5; ++i)
        Touch(kLTouchDrag, AGPoint{15.0 + 10 * i, 17});
    Touch(kLTouchUp, AGPoint{65, 17});
    EXPECT_FALSE(slate.touches.empty()) << "the slate takes the moving touch";
    for (LRecordedMessage const& m : delegate.messages)
        EXPECT_NE(m.code, kCSmartTitleMsgStartDrag);

    // Neither triangle nor drag-out: no touch is caught.
    handle.SetOptions(kCSmartTitleOptionDot);
    LTouchEventRequire require = 0;
    EXPECT_FALSE(handle.DoTouchCatchSelf(AGPoint{5, 7}, 1, 0, &require));
}
