// The sequence overview's knob: where it frames the page (none for the
// whole sequence, never narrower than half the strip's height), and its
// drag by synthetic touches, which scrolls the page and stops at the
// sequence's end; a press beside the knob does nothing.

#include "docview/sequence/CPanelSeqOverview.h"

#include "graphics/rulebars/AGRulebarStyle.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unpacks a message code into its four characters, highest byte first, so that 0x53435550 reads
// "SCUP" and a failed comparison prints text instead of numbers.
std::string CodeText(unsigned int code)
{
    return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

class CSequenceOverviewTest : public ::testing::Test
{
protected:
    CSequenceOverviewTest()
    {
        scale.SetFullInterval(AGInterval{0, 1000});
        scale.SetPageInterval(AGInterval{200, 400});
        // 400 points for a sequence of 1000 give 0.4 point a unit, so the page 200 to 400 puts the
        // knob at 80 to 160. The touches below use y = 15 to fall inside the strip's 10 to 21.
        overview.SetBounds(AGRect{0, 10, 400, 21});
    }
    // This body runs before the members are destroyed, so the overview is detached while the scale
    // and its delegate still exist.
    ~CSequenceOverviewTest() override { overview.DetachScale(); }

    // The clock moves on before each event, and the schedule then runs at that same time, so the
    // checks after a touch see its frame done.
    void Touch(LTouchState state, AGPoint p)
    {
        services.now += 0.01;
        renderer.DoTouchEvent(state, 1, 0, p, services.now);
        renderer.DoScheduleAll(services.now, 0);
    }
    std::vector<std::string> Heard() const
    {
        std::vector<std::string> codes;
        for (LRecordedMessage const& m : heard.messages)
            codes.push_back(CodeText(m.code));
        return codes;
    }

    LFakeServices services;
    GandlerDoc doc;
    LTestRenderer renderer{600, 100};
    LRecordingDelegate heard;
    LSharedScale scale{kLScaleHorizontal, kAGRulebarStyle_Raw, &heard};
    // Declared last because it is built from the renderer, the scale and the document, and so is
    // destroyed before them.
    CPanelSeqOverview overview{renderer.Main(), &scale, doc.sequences[0]};
};

}  // namespace

TEST(CSequenceOverviewKnob, FramesThePageWithinTheStrip)
{
    struct Case {
        char const* name;
        AGInterval page;
        double x1, x2;  // 0, 0: no knob
    };
    AGRect const strip{0, 0, 400, 11};
    AGInterval const full{0, 1000};
    for (Case const c : {
             Case{"middle", {200, 400}, 80, 160},
             Case{"whole sequence", {0, 1000}, 0, 0},
             Case{"empty page", {300, 300}, 0, 0},
             Case{"very short page", {500, 500.1}, 197.27, 202.77},  // half the height, about its centre
             Case{"very short at the start", {0, 0.1}, 0, 2.77},     // clipped to the strip
             Case{"very short at the end", {999.9, 1000}, 397.23, 400},
         }) {
        AGRect const knob = CPanelSeqOverview::ComputeKnobBounds(strip, full, c.page);
        EXPECT_NEAR(knob.x1, c.x1, 0.01) << c.name;
        EXPECT_NEAR(knob.x2, c.x2, 0.01) << c.name;
        if (c.x2 > 0) {
            EXPECT_EQ(knob.y1, 0.0) << c.name;
            EXPECT_EQ(knob.y2, 11.0) << c.name;
        }
    }
    // A sequence of no length has no ratio to scale by; it must give no knob.
    EXPECT_EQ(CPanelSeqOverview::ComputeKnobBounds(strip, AGInterval{0, 0}, AGInterval{0, 0}).x2, 0.0);
}

TEST_F(CSequenceOverviewTest, KnobFollowsTheScale)
{
    EXPECT_EQ(overview.GetKnobBounds().x1, 80.0);
    scale.SetPageInterval(AGInterval{500, 750});
    scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePagePosition));
    EXPECT_EQ(overview.GetKnobBounds().x1, 200.0);
    EXPECT_EQ(overview.GetKnobBounds().x2, 300.0);
    scale.DoZoomToFit(nullptr, true);
    EXPECT_EQ(overview.GetKnobBounds().x2, 0.0) << "the page shows the whole sequence";
}

TEST_F(CSequenceOverviewTest, PressBesideTheKnobDoesNothing)
{
    // The knob ends at 160, so 300 is on the strip but off the knob; the drag that follows must
    // not pick it up either.
    Touch(kLTouchDown, AGPoint{300, 15});
    EXPECT_FALSE(overview.IsGrabbed());
    Touch(kLTouchDrag, AGPoint{350, 15});
    Touch(kLTouchUp, AGPoint{350, 15});
    EXPECT_EQ(scale.GetPageInterval().beg, 200.0);
    EXPECT_EQ(scale.GetInteractionState(), 0);
    EXPECT_TRUE(Heard().empty());
}

TEST_F(CSequenceOverviewTest, DraggingTheKnobScrollsAndStopsAtTheSequenceEnd)
{
    // Knob edges count.
    Touch(kLTouchDown, AGPoint{80, 15});
    EXPECT_TRUE(overview.IsGrabbed());
    EXPECT_EQ(scale.GetInteractionState(), 1);
    Touch(kLTouchDrag, AGPoint{120, 15});
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().beg, 300.0) << "40 of 400 points: a tenth of the sequence";
    EXPECT_DOUBLE_EQ(overview.GetKnobBounds().x1, 120.0);
    // 510 points from the press would ask for a start of 1475; the page stops at 800 and keeps its
    // length of 200. The window is 600 wide, so 590 is still inside it.
    Touch(kLTouchDrag, AGPoint{590, 15});
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().end, 1000.0);
    EXPECT_DOUBLE_EQ(scale.GetPageInterval().beg, 800.0);
    EXPECT_DOUBLE_EQ(overview.GetKnobBounds().x2, 400.0);
    Touch(kLTouchUp, AGPoint{590, 15});
    EXPECT_FALSE(overview.IsGrabbed());
    EXPECT_EQ(scale.GetInteractionState(), 0);
    // One SCUP for each of the two drags, then SCUE for the release. The whole list is compared,
    // so an extra message from the press would fail.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"SCUP", "SCUP", "SCUE"}));
}
