// The animators: starting and following their animation on a host, and
// drawing their effect through OSMesa.

#include "foundation/system/AKRandom.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "graphics/geometry/AGGeometryArrays.h"
#include "graphics/gl/AGLPath.h"
#include "widgets/animations/LAnimatorLayerGotoAndRevealPanel.h"
#include "widgets/animations/LAnimatorTimed.h"

#include "tests/graphics/support/AGImageFixtures.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A resources folder with the five frames of the drop-abort icon: white
// squares of 10 by 8 pixels.
std::string gResources;

// As a global environment it is set up before the first test runs, so the folder, the variable
// that points to it and the icon files are in place before an animator loads its images.
class ResourcesFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/orvel-animators-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        gResources = pattern;
        setenv("ORVEL_RESOURCES_DIR", pattern, 1);
        // 80 colours for 10 x 8 pixels; the buffer has to match the size.
        AGFixtureImage white{10, 8, std::vector<AGColor>(80, AGColor(0xffffffffu))};
        for (int j = 0; j < 5; ++j) {
            std::string const name = gResources + "/IconDropAbort0" + std::to_string(j) + ".png";
            ASSERT_TRUE(WriteFixturePNG(name, white));
        }
    }
    void TearDown() override { std::system(("rm -rf '" + gResources + "'").c_str()); }
};

::testing::Environment* const gResourcesFolder = ::testing::AddGlobalTestEnvironment(new ResourcesFolder);

// A panel with every animator, passing each message to them.
class LayerPanel : public LTestPanel, public LAnimated
{
public:
    // The drag hilite takes this object twice, once as a panel and once as the animated host, and
    // is set up here; the other animators need a single pointer and are initialised where they are
    // declared.
    explicit LayerPanel(LPanel* parent)
        : LTestPanel(parent, AGRect{0, 0, 100, 100}), LAnimated(parent->GetRenderer()), dragHilite(this, this)
    {}
    void ListenToAnimation(LAnimation* a, LMessage const* m) override
    {
        // Every animator sees every message.
        int const any = int(reveal.Animate(a, m)) + int(hilite.Animate(a, m)) + int(dragHilite.Animate(a, m)) +
                        int(dropAbort.Animate(a, m)) + int(destroy.Animate(a, m));
        // The results are added up, not joined with ||, so that no animator is skipped once
        // another has answered. The total equals the number of messages only if, on average, one
        // animator claims each.
        answered += any;
        heard.push_back(m->code);
    }

    LAnimatorRevealPanel reveal{this};
    LAnimatorHilitePanel hilite{this};
    LAnimatorLayerDragHilite dragHilite;
    LAnimatorLayerDropAbort dropAbort{this};
    LAnimatorLayerDestroySlates destroy{this};
    int answered = 0;
    std::vector<unsigned int> heard;
};

class LAnimatorsTest : public ::testing::Test
{
protected:
    void Frame(double t)
    {
        services.now = t;
        renderer.DoScheduleAll(t, 0);
    }

    static constexpr double kStart = 100.0;
    // Declared first, so the GL context exists before the renderer and the panel are built, and is
    // destroyed after the renderer.
    AGLMesaContext mesa{100, 100};
    LFakeServices services;
    LTestRenderer renderer{100, 100};
    // A plain pointer to a panel parented to the renderer's main panel; the fixture does not
    // delete it.
    LayerPanel* layer = new LayerPanel(renderer.Main());
};

}  // namespace

TEST_F(LAnimatorsTest, ARevealFadesOutOnceAndIsForgottenAtItsEnd)
{
    LAnimatorRevealPanel& reveal = layer->reveal;
    EXPECT_EQ(reveal.CurrentOpacity(), 0.0);
    ASSERT_TRUE(reveal.Start());
    // Start refuses while its own animation is alive, so the host still holds one animation and
    // the first fade is not restarted.
    EXPECT_FALSE(reveal.Start()) << "not while it runs";
    EXPECT_EQ(layer->GetAnimationCount(), 1u);

    // A frame at the very start time, with no time elapsed, makes the reveal send its first
    // opacity, which is 1.
    Frame(kStart);
    EXPECT_EQ(reveal.CurrentOpacity(), 1.0);
    Frame(kStart + 0.25);
    // Half of a 0.5 s fade: the sine of half a right angle is 0.707, which leaves an opacity of
    // about 0.293.
    EXPECT_NEAR(reveal.CurrentOpacity(), 1.0 - std::sin(M_PI / 4.0), 1e-12) << "sine ease out";
    Frame(kStart + 0.6);  // finished: dead without a message
    // The animator lets go of its animation only when the end message arrives, one frame later, so
    // it still counts as running here.
    EXPECT_TRUE(reveal.IsRunning());
    Frame(kStart + 0.7);  // the end message
    EXPECT_FALSE(reveal.IsRunning());
    EXPECT_EQ(reveal.CurrentOpacity(), 0.0);
    EXPECT_EQ(layer->answered, int(layer->heard.size())) << "every message was the reveal's";
    EXPECT_TRUE(reveal.Start()) << "again once idle";

    // Messages of another code or another animation are not its own.
    LAnimationTimedFunc other(layer, LFourCC("XXXi"), kLAnimatorRevealMessage, kLTimedFuncReveal);
    // The three calls below separate the two conditions: the right code from another animation is
    // refused, the right animation with another code is refused, and only both together are taken.
    LMessage const mine(kLAnimatorRevealMessage, 0.5);
    LMessage const foreign(LFourCC("XXXm"), 0.5);
    EXPECT_FALSE(reveal.Animate(&other, &mine));
    EXPECT_FALSE(reveal.Animate(reveal.GetAnimation(), &foreign));
    EXPECT_TRUE(reveal.Animate(reveal.GetAnimation(), &mine));
}

TEST_F(LAnimatorsTest, AHiliteRepeatsUntilStopped)
{
    LAnimatorHilitePanel& hilite = layer->hilite;
    ASSERT_TRUE(hilite.Start());
    // 41 frames, up to 4.0 s. That is two rounds of 1.4 s and 1.2 s of the third, the phase used
    // in the expected opacity.
    for (int i = 0; i <= 40; ++i)
        Frame(kStart + 0.1 * i);
    EXPECT_TRUE(hilite.IsRunning()) << "it repeats every 1.4 s";
    // The phase 1.2 / 1.4 leaves one seventh of a quarter turn, whose sine is about 0.223.
    EXPECT_NEAR(hilite.CurrentOpacity(), 1.0 - (1.0 - std::sin((1.0 - 1.2 / 1.4) * M_PI / 2.0)), 1e-9);

    int const answered = layer->answered;
    // Stop delivers the end message during the call, with no frame in between, so the counts can
    // be compared at once.
    hilite.Stop();
    EXPECT_EQ(layer->answered, answered + 1) << "the owner hears the end and refreshes";
    EXPECT_FALSE(hilite.IsRunning());
    EXPECT_FALSE(layer->IsAnimationOfID(kLAnimatorHiliteID));
    EXPECT_EQ(layer->heard.back(), kLAnimatorHiliteMessage) << "the killed animation still ends with its message";
    hilite.Stop();  // idle: nothing
    ASSERT_TRUE(hilite.Start());
}

TEST_F(LAnimatorsTest, RevealAndHiliteDrawAWhiteFrameInsideTheRectangle)
{
    ASSERT_TRUE(mesa.IsReady());
    AGLContext const context = mesa.SharpContext(kAGNullColor);
    AGRect const r{10, 10, 50, 40};
    layer->reveal.Draw(context, r);
    // All 10000 pixels still have the clear colour, so Draw leaves the target alone while no
    // reveal runs.
    EXPECT_EQ(mesa.Read().Count(AGColor(0)), 100u * 100u) << "idle: nothing";

    ASSERT_TRUE(layer->reveal.Start());
    // At the start time the opacity is 1, so the frame is drawn in full white and its pixels can
    // be compared exactly.
    Frame(kStart);
    // x1 equals x2, so the rectangle has height but no width.
    layer->reveal.Draw(context, AGRect{60, 60, 60, 90});
    EXPECT_EQ(mesa.Read().Count(AGColor(0)), 100u * 100u) << "an empty rectangle: nothing";
    layer->reveal.Draw(context, r);
    AGLPixels const frame = mesa.Read();
    // Width 2 about the rectangle inset by 1: pixels 10 and 11 across.
    EXPECT_EQ(frame.At(10, 25), AGColor(0xffffffffu));
    EXPECT_EQ(frame.At(11, 25), AGColor(0xffffffffu));
    EXPECT_EQ(frame.At(12, 25), AGColor(0));
    EXPECT_EQ(frame.At(9, 25), AGColor(0));
    EXPECT_EQ(frame.At(30, 25), AGColor(0));
    // Inset by 1 with a pen of width 2, the outer edge of the stroke falls exactly on the
    // rectangle and nothing is painted outside it.
    EXPECT_EQ(frame.PaintedBounds(AGColor(0)), r);
    // Two pixels for the left side and two for the right; the row does not touch the top or bottom
    // edge.
    EXPECT_EQ(frame.PaintedInRow(25, AGColor(0)), 4u);

    // A path is fitted into the same inset rectangle.
    AGLHelpers::ClearPixels(kAGNullColor);
    AGLPath diamond;
    // The path's own bounds are 0 to 10 both ways, so reaching the edges of a 40 by 30 rectangle
    // means it was stretched to fit.
    diamond.AddLines(AGPointArray{AGPoint{0, 5}, AGPoint{5, 0}, AGPoint{10, 5}, AGPoint{5, 10}}, true);
    layer->reveal.Draw(context, r, diamond);
    AGLPixels const fitted = mesa.Read();
    EXPECT_NEAR(fitted.PaintedBounds(AGColor(0)).x1, 10.0, 1.0);
    EXPECT_NEAR(fitted.PaintedBounds(AGColor(0)).y2, 40.0, 1.0);
    // The corner of the rectangle is painted by the plain frame but lies outside the diamond.
    EXPECT_EQ(fitted.At(10, 10), AGColor(0)) << "a diamond, not the frame";

    // The hilite's frame is one wide, the path form draws only a path.
    AGLHelpers::ClearPixels(kAGNullColor);
    ASSERT_TRUE(layer->hilite.Start());
    Frame(kStart + 0.01);
    layer->hilite.Draw(context, r, AGLPath());
    EXPECT_EQ(mesa.Read().Count(AGColor(0)), 100u * 100u) << "an empty path: nothing";
    layer->hilite.Draw(context, r);
    // One pixel on each side, against four in this row for the reveal.
    EXPECT_EQ(mesa.Read().PaintedInRow(25, AGColor(0)), 2u);
}

TEST_F(LAnimatorsTest, TheDragHiliteKeepsItsSizeOnScreenUnderAZoom)
{
    ASSERT_TRUE(mesa.IsReady());
    layer->SetUserTransform(AGAffineTransformMakeScale(2.0, 2.0));
    LAnimatorLayerDragHilite& drag = layer->dragHilite;
    // The centre is given in the layer's own coordinates: with the scale of 2, (25, 25) is at (50,
    // 50) on screen.
    drag.SetCentre(AGPoint{25, 25});
    ASSERT_TRUE(drag.Start());
    Frame(kStart);
    ASSERT_EQ(drag.CurrentOpacity(), 1.0);

    AGLContext context = mesa.SharpContext(kAGNullColor);
    // The transform is copied into the context, so it has to be set again after each change of the
    // layer's zoom.
    context.transform = layer->GetWindowTransform();
    drag.Draw(context);
    // (40 + 4) points across on screen (and the pen), centred on (50, 50).
    AGRect const painted = mesa.Read().PaintedBounds(AGColor(0));
    // If the zoom applied to the hilite as well, it would be close to twice as wide, about 88.
    EXPECT_NEAR(painted.x2 - painted.x1, 45.0, 1.0);
    EXPECT_NEAR((painted.x1 + painted.x2) * 0.5, 50.0, 1.0);
    EXPECT_NEAR((painted.y1 + painted.y2) * 0.5, 50.0, 1.0);

    // Unzoomed, the same size on screen.
    AGLHelpers::ClearPixels(kAGNullColor);
    layer->SetUserTransform(kAGAffineTransformIdentity);
    // Without the zoom, layer and screen coordinates agree, so (50, 50) keeps the hilite at the
    // same spot.
    drag.SetCentre(AGPoint{50, 50});
    context.transform = layer->GetWindowTransform();
    drag.Draw(context);
    AGRect const unzoomed = mesa.Read().PaintedBounds(AGColor(0));
    EXPECT_NEAR(unzoomed.x2 - unzoomed.x1, painted.x2 - painted.x1, 1.0);

    drag.Stop();
    EXPECT_EQ(drag.GetCentre(), kAGNullPoint) << "the centre is reset when it ends";
}

TEST_F(LAnimatorsTest, TheDropAbortIconGrowsAndCrossFadesItsFrames)
{
    struct Case {
        unsigned int j;
        double v;
        double opacity;
    };
    // A frame's opacity is the cosine of its distance from the current position, at 60 degrees per
    // frame, and not below 0. At 0.5 the position is 3.025, so frame 3 is nearly full; at 0.8 it
    // is 4.84, and frame 4 has cos 50.4 degrees, about 0.64. At the start frame 0 is full, frame 1
    // is at half and frame 2 is already out.
    Case const cases[] = {{0, 0.0, 1.0},
                          {1, 0.0, 0.5},
                          {2, 0.0, 0.0},
                          {3, 0.5, std::cos((3.025 - 3) * M_PI / 3)},
                          {0, 0.5, 0.0},
                          {4, 1.0, 0.0},
                          {4, 0.8, std::cos((4.84 - 4) * M_PI / 3)}};
    for (Case const& c : cases)
        EXPECT_NEAR(LAnimatorLayerDropAbort::LowComputeOpacity(c.j, 5, c.v), c.opacity, 1e-9) << c.j << " " << c.v;

    ASSERT_TRUE(mesa.IsReady());
    LAnimatorLayerDropAbort& drop = layer->dropAbort;
    drop.ReloadImages(renderer.GetAppearCenter());
    // The width of 10 shows that the images came from the folder written above; the size of the
    // painted icon below depends on it.
    for (unsigned int j = 0; j < kLAnimatorDropAbortFrames; ++j)
        ASSERT_EQ(drop.GetImage(j).GetWidth(), 10u) << j;
    ASSERT_TRUE(drop.Start(AGPoint{50, 50}));
    // The refused start must not move the running icon, so the point is still (50, 50).
    EXPECT_FALSE(drop.Start(AGPoint{10, 10}));
    EXPECT_EQ(drop.GetPoint(), (AGPoint{50, 50}));
    Frame(kStart);
    Frame(kStart + 0.2);
    // Half-way through the fade; the growth expected below uses this same 0.5.
    ASSERT_NEAR(drop.CurrentOpacity(), 0.5, 1e-12);
    drop.Draw(mesa.SharpContext(kAGNullColor));
    // 10 wide plus 0.3 x 0.5 x 10 on each side, centred on the point.
    AGRect const painted = mesa.Read().PaintedBounds(AGColor(0));
    EXPECT_NEAR(painted.x2 - painted.x1, 13.0, 1.0);
    EXPECT_NEAR((painted.x1 + painted.x2) * 0.5, 50.0, 1.0);

    // Two frames again: the first is past the end of the fade, the second has brought the end
    // message, which also resets the point.
    Frame(kStart + 0.5);
    Frame(kStart + 0.6);
    EXPECT_FALSE(drop.IsRunning());
    EXPECT_EQ(drop.GetPoint(), kAGNullPoint);
}

TEST_F(LAnimatorsTest, DeletingMoreSlatesWhileTheOutlinesFadeJoinsTheRunningAnimation)
{
    akrand::randomInit(77);
    LAnimatorLayerDestroySlates& destroy = layer->destroy;
    // With no places there is nothing to fade and no animation is started.
    EXPECT_FALSE(destroy.StartOrContinue(ATArray<LGeoPlace>()));
    LGeoPlace const place{AGPoint{50, 50}, 1.0, 0.0, AGPoint{20, 10}};
    ASSERT_TRUE(destroy.StartOrContinue(ATArray<LGeoPlace>{place}));
    LAnimationDestroySlates* const running = destroy.GetAnimation();
    Frame(kStart + 0.1);
    // 0.1 s adds 0.5 on top of the first slate's head start, which sets it apart from the slates
    // added next.
    ASSERT_GE(running->GetProgress()[0], 0.5);

    ASSERT_TRUE(destroy.StartOrContinue(ATArray<LGeoPlace>{place, place}));
    // The same animation goes on with the new places appended, so index 0 keeps its progress while
    // 1 and 2 begin with fresh head starts of at most 0.2.
    EXPECT_EQ(destroy.GetAnimation(), running);
    ASSERT_EQ(running->GetPlaces().Count(), 3u);
    EXPECT_LE(running->GetProgress()[1], 0.2);
    EXPECT_LE(running->GetProgress()[2], 0.2);

    // The outline of the slate's extent about its origin, faded.
    ASSERT_TRUE(mesa.IsReady());
    destroy.Draw(mesa.SharpContext(kAGNullColor));
    AGRect const painted = mesa.Read().PaintedBounds(AGColor(0));
    EXPECT_NEAR((painted.x1 + painted.x2) * 0.5, 50.0, 1.5);
    // The anchor (20, 10) is the middle of the slate, so its extent is twice that, 40 by 20, about
    // the origin.
    EXPECT_NEAR(painted.x2 - painted.x1, 40.0, 4.0);
    EXPECT_NEAR(painted.y2 - painted.y1, 20.0, 4.0);

    for (int i = 2; i <= 6; ++i)
        Frame(kStart + 0.1 * i);
    EXPECT_FALSE(destroy.IsRunning());
    EXPECT_TRUE(destroy.StartOrContinue(ATArray<LGeoPlace>{place})) << "a new animation once idle";
}

// --- Goto and reveal ---

namespace {

// Stands in for a user's panel and counts the reveals asked of it, so a test can tell an immediate
// reveal from a postponed one.
class SlatePanel : public LGotoAndRevealPanel
{
public:
    bool HasSlate() const override { return slate; }
    AGPoint GetSlateOrigin() const override { return origin; }
    bool DoAnimatedRevealPanel() override
    {
        ++reveals;
        return true;
    }
    bool slate = true;
    AGPoint origin = kAGNullPoint;
    int reveals = 0;
};

class SlatesLayer : public LGotoAndRevealLayer
{
public:
    explicit SlatesLayer(LRenderer* renderer) : renderer(renderer) {}
    LGotoAndRevealPanel* EnsurePanelForSlateByUserID(int id) override
    {
        // Users 1 to 3 map to panels 0 to 2; other numbers have no panel. User 2 in the test is
        // therefore panels[1].
        return id >= 1 && id <= 3 ? &panels[id - 1] : nullptr;
    }
    LRenderer* GetGotoRenderer() const override { return renderer; }
    LGeoConstraint GetLayerConstraint() const override { return constraint; }
    AGRect GetCurrentViewedBounds() const override { return AGRect{0, 0, 400, 200}; }
    bool DoAnimatedGoto(AGPoint const& origin) override
    {
        // The request is recorded even when it is then refused, so gotos counts attempts and not
        // moves.
        gotos.push_back(origin);
        return gotoAccepted;
    }

    LRenderer* renderer;
    SlatePanel panels[3];
    LGeoConstraint constraint{0, 0, 0};
    bool gotoAccepted = true;
    std::vector<AGPoint> gotos;
};

}  // namespace

TEST_F(LAnimatorsTest, GotoAndRevealRevealsInViewOrGlidesThereFirst)
{
    SlatesLayer slates(&renderer);
    LAnimatorLayerGotoAndRevealPanel animator(&slates);
    // The view is 400 by 200, so (100, 50) lies a quarter of it in from the corner, and the border
    // itself still counts as in view.
    slates.panels[0].origin = AGPoint{100, 50};  // on the inner border: in view
    slates.panels[1].origin = AGPoint{399, 199};
    slates.panels[2].slate = false;

    EXPECT_FALSE(animator.MetaStart(0));
    EXPECT_FALSE(animator.MetaStart(9)) << "no such user";
    EXPECT_FALSE(animator.MetaStart(3)) << "no slate";
    EXPECT_TRUE(animator.MetaStart(1));
    EXPECT_EQ(slates.panels[0].reveals, 1);
    EXPECT_TRUE(slates.gotos.empty());

    // Near the edge of the view: the layer glides there first.
    EXPECT_TRUE(animator.MetaStart(2));
    EXPECT_EQ(slates.gotos, (std::vector<AGPoint>{AGPoint{399, 199}}));
    EXPECT_EQ(animator.GetPendingUserID(), 2);
    // User 1 is in view and was revealed at once before; only the pending reveal of user 2 blocks
    // it now.
    EXPECT_FALSE(animator.MetaStart(1)) << "one reveal pending at a time";

    LGeoPlace const place{AGPoint{0, 0}, 1.0, 0.0, AGPoint{0, 0}};
    // Built without a duration, so it is the constant-speed form and is not dead; the next one has
    // a duration of 0 and is dead from birth. That gives a running and an ended move without a
    // host or frames.
    LAnimationGeoPlace moving(nullptr, LFourCC("ALGi"), kLAnimatorGotoMessage, place, place, false);
    LAnimationGeoPlace ended(nullptr, LFourCC("ALGi"), kLAnimatorGotoMessage, place, place, 0.0, false, false);
    // Dead as well and with the goto's code, but a resize and not a move between places: its
    // message is taken, yet it does not set off the reveal.
    LAnimationResize other(nullptr, LFourCC("ALGi"), kLAnimatorGotoMessage, AGSize{1, 1}, AGSize{2, 2}, 0.0);
    LMessage const go(kLAnimatorGotoMessage);
    LMessage const foreign(LFourCC("ALHm"));
    EXPECT_FALSE(animator.MetaAnimate(&ended, &foreign));
    EXPECT_TRUE(animator.MetaAnimate(&moving, &go));
    EXPECT_TRUE(animator.MetaAnimate(&other, &go));
    EXPECT_EQ(slates.panels[1].reveals, 0) << "not before the move has ended";
    // The end of the move reveals the panel and clears the pending user, so the next MetaStart is
    // free to run.
    EXPECT_TRUE(animator.MetaAnimate(&ended, &go));
    EXPECT_EQ(slates.panels[1].reveals, 1);
    EXPECT_EQ(animator.GetPendingUserID(), kLGotoAndRevealNoUser);

    // A layer that may not move reveals at once.
    renderer.GetConstraints().SetMasterModeLocked(1);
    EXPECT_TRUE(animator.MetaStart(2));
    EXPECT_EQ(slates.panels[1].reveals, 2);
    renderer.GetConstraints().SetMasterModeLocked(0);
    // A position grid of 2 holds the layer in place just as the lock did, and the panel far from
    // the middle is revealed where it is.
    slates.constraint.positionGrid = 2;
    EXPECT_TRUE(animator.MetaStart(2));
    EXPECT_EQ(slates.panels[1].reveals, 3);
    // Still the one move from before: neither the lock nor the grid let a goto be requested.
    EXPECT_EQ(slates.gotos.size(), 1u);

    // A refused move leaves nothing pending.
    slates.constraint.positionGrid = 1;
    slates.gotoAccepted = false;
    EXPECT_FALSE(animator.MetaStart(2));
    // If the user stayed pending after a refusal, later calls to MetaStart would be turned down.
    EXPECT_EQ(animator.GetPendingUserID(), kLGotoAndRevealNoUser);
}
