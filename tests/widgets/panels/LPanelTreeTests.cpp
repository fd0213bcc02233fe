/*
 * Builds small panel trees under a test renderer's main panel and reads back flags, counters and
 * coordinates after each change. The fixture panels count their resize and chain-change calls,
 * which tells a setter that only reports a change from one that also runs a hook. A panel attaches
 * to its parent in the constructor, so panels on the stack are declared after their parents and
 * are destroyed before them. Drawing with a null port into a 1 by 1 context serves only to clear a
 * pending refresh before the flag is tested.
 */
#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/panels/LPanel.h"

#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the services exist before the renderer and outlast
// it.
class LPanelTreeTest : public ::testing::Test
{
protected:
    LFakeServices services;
    LTestRenderer renderer{400.0, 300.0};
};

class SelfListeningPanel : public LTestPanel, public LDelegate
{
public:
    using LTestPanel::LTestPanel;
    // Only the code is kept, by value, so nothing in heard refers to the message after the call.
    void ListenToNotifier(LNotifier*, LMessage const* m) override { heard.push_back(m->code); }
    std::vector<unsigned int> heard;
};

}  // namespace

TEST(LMessageTest, CodesAndPayloads)
{
    // The first character lands in the highest byte: R is 0x52, C 0x43, H 0x48 and C 0x43.
    EXPECT_EQ(LFourCC("RCHC"), 0x52434843u);
    LMessage const point(LFourCC("SLDR"), AGPoint{2.0, 3.0});
    EXPECT_EQ(point.x, 2.0);
    EXPECT_EQ(point.y, 3.0);
    LMessage const value(7, 1.5);
    EXPECT_EQ(value.x, 1.5);
    EXPECT_EQ(value.y, 0.0);
    EXPECT_EQ(kLNullMessage.code, 0u);
}

TEST_F(LPanelTreeTest, ASecondDelegateIsRefusedAndSelfListeningComesFirst)
{
    SelfListeningPanel panel(renderer.Main(), AGRect{0, 0, 10, 10});
    LRecordingDelegate first;
    LRecordingDelegate second;
    EXPECT_EQ(panel.SetDelegate(&first), nullptr);
    // The return value is the delegate in place before the call: null for a free slot, the holder
    // when the request is refused. A caller has to look at it to know whether it got in.
    EXPECT_EQ(panel.SetDelegate(&second), &first);
    EXPECT_EQ(panel.GetDelegate(), &first) << "the first delegate stays";
    second.AddNotifier(&panel);
    EXPECT_EQ(panel.GetDelegate(), &first);

    // Listening to itself does not use the delegate slot, so one notification now reaches both the
    // panel and first.
    panel.AddNotifierSelf(true);
    panel.NotifyDelegate(LMessage(LFourCC("BUTH")));
    ASSERT_EQ(panel.heard.size(), 1u);
    ASSERT_EQ(first.messages.size(), 1u);
    EXPECT_EQ(first.messages[0].from, &panel);
    EXPECT_TRUE(second.messages.empty());

    // The caller here is second, which never held the slot, so removal does not compare the caller
    // with the delegate it clears.
    second.RemoveNotifier(&panel);
    EXPECT_EQ(panel.GetDelegate(), nullptr) << "RemoveNotifier clears whatever delegate was there";
    second.AddNotifier(&panel);
    EXPECT_EQ(panel.GetDelegate(), &second);
    // A notifier that is its own delegate hears each message once.
    panel.SetDelegate(nullptr);
    // The slot had to be emptied first, or this call would be refused. Listening to itself is
    // still on from above, so two routes now lead to one handler; heard must go from 1 to 2 and
    // not to 3.
    panel.SetDelegate(&panel);
    panel.NotifyDelegate(LMessage(1));
    EXPECT_EQ(panel.heard.size(), 2u);
}

TEST_F(LPanelTreeTest, BoundsResizeOnlyOnSizeChangesAndUpdateTransforms)
{
    LTestPanel parent(renderer.Main(), AGRect{10, 20, 110, 120});
    LTestPanel child(&parent, AGRect{5, 5, 25, 15});
    EXPECT_FALSE(parent.SetBounds(AGRect{10, 20, 110, 120}));
    EXPECT_EQ(parent.resizes, 0);
    EXPECT_TRUE(parent.SetBounds(AGRect{30, 20, 130, 120}));
    EXPECT_EQ(parent.resizes, 0) << "a move without a size change";
    // The origin stays, so the parent is now {30, 20, 80, 80}; the conversions below start from
    // there.
    EXPECT_TRUE(parent.SetBoundsSize(AGSize{50, 60}));
    EXPECT_FALSE(parent.SetBoundsSize(AGSize{50, 60}));
    EXPECT_EQ(parent.resizes, 1);
    EXPECT_TRUE(parent.IsResized());

    // Without a transform a conversion just adds the origins up the tree: (1, 2) plus the child's
    // (5, 5) plus the parent's (30, 20) is (36, 27).
    AGPoint const w = child.ConvertCoordinatesForWindow(AGPoint{1, 2});
    EXPECT_EQ(w.x, 36.0);
    EXPECT_EQ(w.y, 27.0);
    AGRect const wb = child.GetWindowBounds();
    EXPECT_EQ(wb, (AGRect{35, 25, 55, 35}));
    // The point is given in the space of the named panel and comes back in that of the receiver.
    // The parent's (5, 5) is the child's origin, hence (0, 0); the next check goes the other way.
    AGPoint const back = child.ConvertCoordinatesFromPanel(&parent, AGPoint{5, 5});
    EXPECT_EQ(back, (AGPoint{0, 0}));
    EXPECT_EQ(parent.ConvertCoordinatesFromPanel(&child, AGPoint{0, 0}), (AGPoint{5, 5}));

    // A user transform scales the local space before the origin moves it.
    EXPECT_TRUE(parent.SetUserTransform(AGAffineTransformMakeScale(2.0, 2.0)));
    EXPECT_FALSE(parent.SetUserTransform(AGAffineTransformMakeScale(2.0, 2.0)));
    // Scaled by 2, the child's corners (5, 5) and (25, 15) become (10, 10) and (50, 30). The
    // parent's origin (30, 20) is added afterwards and is not scaled itself.
    EXPECT_EQ(child.GetWindowBounds(), (AGRect{40, 30, 80, 50}));
    EXPECT_EQ(parent.GetWindowScaleClass(), 1);
    // The local class looks only at the panel's own transform, so the parent's scale of 2 does not
    // show here. The window class takes in the parents, as the check at 0.5 below shows.
    EXPECT_EQ(child.GetLocalScaleClass(), 0);
    parent.SetUserTransform(AGAffineTransformMakeScale(0.5, 0.5));
    EXPECT_EQ(child.GetWindowScaleClass(), -1);
    EXPECT_FALSE(child.IsBigEnough()) << "the shorter side, 10, shows as 5 pixels";
}

TEST_F(LPanelTreeTest, ScaleClassesAndBigEnoughFollowTheWindowScale)
{
    // The panel is 10 high, so its shorter side shows as ten times the scale: 6.5 pixels at 0.65
    // is too small, 8 at 0.8 is enough. The class has limits of its own, with 0.65 already in
    // class 0 and 1.5 already in class 1.
    struct Case {
        double scale;
        int scaleClass;
        bool bigEnough;
    } const cases[] = {{0.64, -1, false}, {0.65, 0, false}, {0.8, 0, true}, {1.49, 0, true}, {1.5, 1, true}};
    for (Case const& c : cases) {
        LTestPanel panel(renderer.Main(), AGRect{0, 0, 100, 10});
        panel.SetUserTransform(AGAffineTransformMakeScale(c.scale, c.scale));
        EXPECT_EQ(panel.GetWindowScaleClass(), c.scaleClass) << c.scale;
        EXPECT_EQ(panel.IsBigEnough(), c.bigEnough) << c.scale;
    }
}

TEST_F(LPanelTreeTest, HidingAParentClearsTheChainAndShowingItLeavesAHiddenChildHidden)
{
    LTestPanel parent(renderer.Main(), AGRect{0, 0, 100, 100});
    LTestPanel shown(&parent, AGRect{0, 0, 10, 10});
    LTestPanel hidden(&parent, AGRect{0, 0, 10, 10});
    LTestPanel grandchild(&hidden, AGRect{0, 0, 5, 5});
    EXPECT_TRUE(hidden.SetVisible(false));
    EXPECT_FALSE(hidden.SetVisible(false));
    EXPECT_FALSE(grandchild.IsVisibleInChain());
    // Hiding the panel above has already cleared the grandchild's chain flag. Starting again from
    // zero leaves only what hiding the parent causes.
    hidden.chainChanges = grandchild.chainChanges = 0;

    EXPECT_TRUE(parent.SetVisible(false));
    EXPECT_FALSE(shown.IsVisibleInChain());
    // This counter was not reset, so 1 also says that neither building the panel nor hiding its
    // sibling called the hook.
    EXPECT_EQ(shown.chainChanges, 1);
    EXPECT_EQ(hidden.chainChanges, 0) << "its chain flag did not change";
    EXPECT_EQ(grandchild.chainChanges, 0);

    // A chain flag is the panel's own flag combined with its parent's chain flag. The change
    // therefore reaches shown but stops at hidden, whose own flag is still false, and the
    // grandchild stays out with it.
    parent.SetVisible(true);
    EXPECT_TRUE(shown.IsVisibleInChain());
    EXPECT_FALSE(hidden.IsVisibleInChain());
    EXPECT_FALSE(grandchild.IsVisibleInChain());

    // A child made under a disabled parent starts disabled in chain.
    parent.SetEnabled(false);
    // Only the chain flag is taken from the parent. The panel's own flag stays true, so enabling
    // the parent alone is enough to bring it back.
    LTestPanel late(&parent, AGRect{0, 0, 1, 1});
    EXPECT_FALSE(late.IsEnabledInChain());
    EXPECT_TRUE(late.IsEnabled());
    parent.SetEnabled(true);
    EXPECT_TRUE(late.IsEnabledInChain());
}

TEST_F(LPanelTreeTest, OrderingChildren)
{
    LPanel* main = renderer.Main();
    LTestPanel a(main, AGRect{0, 0, 10, 10});
    EXPECT_TRUE(a.IsUniqueChild());
    EXPECT_FALSE(a.BringToFront()) << "an only child";
    LTestPanel b(main, AGRect{0, 0, 10, 10});
    LTestPanel c(main, AGRect{0, 0, 10, 10});
    EXPECT_FALSE(main->BringToFront()) << "the root";

    renderer.DrawRenderer(AGLContext(static_cast<AGLNativePort*>(nullptr), AGSize{1, 1}));
    EXPECT_FALSE(c.BringToFront());
    EXPECT_FALSE(renderer.IsShouldRefresh()) << "no refresh for the last child";
    // The last child is the front one. The order goes from a, b, c to b, c, a, and sending c to
    // the back then gives c, b, a.
    EXPECT_TRUE(a.BringToFront());
    EXPECT_TRUE(renderer.IsShouldRefresh());
    EXPECT_TRUE(a.IsLastChild());
    EXPECT_TRUE(b.IsFirstChild());
    EXPECT_TRUE(c.SendToBack());
    EXPECT_FALSE(c.SendToBack());
    EXPECT_EQ(main->GetChildren()[0], &c);
    EXPECT_EQ(main->GetChildren()[1], &b);
}

TEST_F(LPanelTreeTest, DeletingAPanelDeletesItsSubtreeAndLeavesItsParent)
{
    LPanel* main = renderer.Main();
    // The children's pointers are not kept because deleting the parent is what frees them. The
    // list of main holds direct children only, so it counts 1 and not 3.
    auto* parent = new LTestPanel(main, AGRect{0, 0, 10, 10});
    new LTestPanel(parent, AGRect{0, 0, 10, 10});
    new LTestPanel(parent, AGRect{0, 0, 10, 10});
    EXPECT_EQ(main->GetChildren().Count(), 1u);
    delete parent;
    EXPECT_TRUE(main->GetChildren().IsEmpty());
}

TEST_F(LPanelTreeTest, HitChainsAndFindingSubPanels)
{
    LPanel* main = renderer.Main();
    LTestPanel back(main, AGRect{0, 0, 200, 200});
    LTestPanel front(main, AGRect{50, 50, 150, 150});
    LTestPanel inner(&front, AGRect{10, 10, 40, 40});

    ATArray<LPanel*> chain;
    // In the window, front covers {50, 50, 150, 150} and inner {60, 60, 90, 90}. The chain holds
    // the panels under the point from the topmost down, not just one line of ancestors, which is
    // why back stands between front and main.
    ASSERT_TRUE(main->GrabPanelsChainAtPosition(&chain, AGPoint{70, 70}));
    ASSERT_EQ(chain.Count(), 4u);
    EXPECT_EQ(chain[0], &inner);
    EXPECT_EQ(chain[1], &front);
    EXPECT_EQ(chain[2], &back);
    EXPECT_EQ(chain[3], main);

    EXPECT_EQ(main->FindSubPanelAtWindowPos(AGPoint{70, 70}, true), &inner);
    EXPECT_EQ(main->FindSubPanelAtWindowPos(AGPoint{70, 70}, false), &front) << "never a grandchild";
    EXPECT_EQ(main->FindSubPanelAtWindowPos(AGPoint{10, 10}, true), &back);
    EXPECT_EQ(main->FindSubPanelAtWindowPos(AGPoint{500, 10}, true), nullptr);
    EXPECT_EQ(front.FindSubPanelAtLocalPos(AGPoint{20, 20}, true), &inner);

    // The right and top edges are inside.
    EXPECT_EQ(main->FindSubPanelAtWindowPos(AGPoint{90, 90}, true), &inner);
    // The right edge of inner lies at x = 90 in the window, so a thousandth more falls through to
    // its parent.
    EXPECT_EQ(main->FindSubPanelAtWindowPos(AGPoint{90.001, 90}, true), &front);

    // A hidden panel and its subtree are out of the chain.
    front.SetVisible(false);
    // The array still holds the earlier chain. The call replaces its contents, so the first entry
    // belongs to the new search.
    main->GrabPanelsChainAtPosition(&chain, AGPoint{70, 70});
    EXPECT_EQ(chain[0], &back);
    front.SetVisible(true);

    // A miniature that catches for itself keeps its children out.
    front.SetOption(kLPanelOptionMiniatureCatches, true);
    main->GrabPanelsChainAtPosition(&chain, AGPoint{70, 70});
    EXPECT_EQ(chain[0], &inner) << "at scale class 0 the option changes nothing";
    front.SetUserTransform(AGAffineTransformMakeScale(0.5, 0.5));
    // At scale 0.5 front is in class -1 and covers {50, 50, 100, 100}, with inner at {55, 55, 70,
    // 70}. The point (56, 56) lies in both, yet the chain starts at front.
    main->GrabPanelsChainAtPosition(&chain, AGPoint{56, 56});
    EXPECT_EQ(chain[0], &front);
}

TEST_F(LPanelTreeTest, APanelCollapsedByItsTransformIsNeverHit)
{
    LPanel* main = renderer.Main();
    LTestPanel back(main, AGRect{0, 0, 400, 300});
    back.catchesTouch = true;
    LTestPanel collapsed(main, AGRect{100, 100, 200, 200});
    collapsed.catchesTouch = true;
    collapsed.SetUserTransform(AGAffineTransformMakeScale(0.0, 0.0));

    // A zero scale has no inverse, and the conversion answers (0, 0) for the point. That lies
    // within the panel's own bounds, so a hit test that trusted the converted point alone would
    // find this panel everywhere.
    EXPECT_EQ(collapsed.ConvertCoordinatesFromWindow(AGPoint{5, 7}), (AGPoint{0, 0}));
    for (AGPoint const p : {AGPoint{100, 100}, AGPoint{5, 7}, AGPoint{150, 150}}) {
        EXPECT_FALSE(collapsed.ContainsWindowPoint(p));
        EXPECT_EQ(main->FindSubPanelAtWindowPos(p, true), &back);
        LTouchEventRequire require = 0;
        // The touch search has to pass over the collapsed panel as well, although it catches
        // touches and was added after back.
        EXPECT_EQ(LRendPisterTouch::FindPanelThatCatchTouchEvent(main, p, 1, 0, &require), &back);
    }
}

TEST_F(LPanelTreeTest, ForceRefreshResizesEachPanelOnce)
{
    // The layout takes the child's width from the panel's own resize count, so it asks for 1 on
    // the first pass and 2 on the second.
    class Layout : public LTestPanel
    {
    public:
        using LTestPanel::LTestPanel;
        LTestPanel* child = nullptr;
        void ResizePanelSelf() override
        {
            LTestPanel::ResizePanelSelf();
            // The pointer is null until the test sets it, so a layout before that touches no
            // child.
            if (child != nullptr)
                child->SetBoundsSize(AGSize{double(resizes), 5});
        }
    };
    Layout parent(renderer.Main(), AGRect{0, 0, 50, 50});
    LTestPanel laidOut(&parent, AGRect{0, 0, 1, 5});
    LTestPanel other(&parent, AGRect{0, 0, 3, 3});
    parent.child = &laidOut;
    laidOut.resizes = other.resizes = 0;

    parent.ForceRefresh(true);
    EXPECT_EQ(parent.resizes, 1);
    EXPECT_EQ(laidOut.resizes, 1) << "resized by its parent's layout, not again";
    EXPECT_EQ(other.resizes, 1);

    parent.ForceRefresh(false);
    EXPECT_EQ(parent.resizes, 2);
    EXPECT_EQ(other.resizes, 1) << "false: this panel only";
}

TEST_F(LPanelTreeTest, OpacityAndOptionSettersReportChanges)
{
    LTestPanel panel(renderer.Main(), AGRect{0, 0, 10, 10});
    EXPECT_FALSE(panel.SetOpacity(2.0)) << "clamped to the present 1";
    EXPECT_TRUE(panel.SetOpacity(0.5));
    EXPECT_TRUE(panel.SetOpacity(-1.0));
    EXPECT_EQ(panel.GetOpacity(), 0.0);
    // The comparison comes after clamping: -1 was stored as 0, and -5 becomes the same 0, so
    // nothing changes.
    EXPECT_FALSE(panel.SetOpacity(-5.0));
    EXPECT_TRUE(panel.SetOption(0x100, true));
    EXPECT_FALSE(panel.SetOption(0x100, true));
    EXPECT_TRUE(panel.SetOption(0x100, false));
    // Zero also shows that a new test panel starts without any other option bit.
    EXPECT_EQ(panel.GetOptions(), 0u);
}
