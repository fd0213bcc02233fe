// The slates layer and the renderer's constraints: z-order by proof,
// panning, wheel zoom, the zoom and rotation commands under the
// constraints and the master mode, gotos, zoom steps and the exclusive
// slate.

#include "widgets/renderer/LRendConstraints.h"
#include "widgets/slates/LLayerSlates.h"

#include "tests/widgets/support/LSlateFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Records the renderer's messages.
class RendererEar : public LTestPanel
{
public:
    explicit RendererEar(LPanel* parent) : LTestPanel(parent, AGRect{0, 0, 1, 1}) {}
    void ListenToRenderer(LMessage const* m) override
    {
        heard.push_back(LRecordedMessage{nullptr, m->code, m->x, m->y});
    }
    std::vector<LRecordedMessage> heard;
};

class LLayerSlatesTest : public ::testing::Test
{
protected:
    LLayerSlates& Layer() { return *scene.layer; }
    LRendConstraints& Constraints() { return scene.renderer.GetConstraints(); }
    Strings LayerCodes() const { return Codes(scene.layerDelegate.messages); }
    void Clear() { scene.layerDelegate.messages.clear(); }
    // One notch of a mouse wheel, after a pause: it begins a gesture, and
    // moves.
    void Wheel(AGPoint delta, LKeyModifier mods, AGPoint at)
    {
        // The jump of 2 s on the fake clock keeps two calls in a row from counting as one gesture.
        scene.services.now += 2.0;
        scene.renderer.DoWheelEvent(delta, false, mods, at, scene.services.now);
    }

    LSlateScene scene;
};

}  // namespace

TEST_F(LLayerSlatesTest, SlatesAreOrderedByProof)
{
    LSlate* a = scene.AddSlate(AGSize{10, 10}, AGPoint{100, 100}, 0, 1, 1);
    LSlate* b = scene.AddSlate(AGSize{10, 10}, AGPoint{100, 100}, 0, 2, 0);
    LSlate* c = scene.AddSlate(AGSize{10, 10}, AGPoint{100, 100}, 0, 3, 1);
    LSlate* d = scene.AddSlate(AGSize{10, 10}, AGPoint{100, 100}, 0, 4, 0);
    auto order = [&] {
        std::vector<int> ids;
        for (unsigned int i = 0; i < Layer().GetSlateCount(); ++i)
            ids.push_back(Layer().GetSlate(i)->GetUserID());
        return ids;
    };
    // The last argument of AddSlate is the proof: 1, 0, 1, 0 for IDs 1 to 4. Sorting puts the 0s
    // below and keeps the order of adding within each group, hence 2, 4, 1, 3.
    Layer().UpdateSlatesOrder();
    EXPECT_EQ(order(), (std::vector<int>{2, 4, 1, 3})) << "stable, low proofs below";
    EXPECT_TRUE(b->BringToFront());
    EXPECT_EQ(order(), (std::vector<int>{4, 2, 1, 3})) << "the top of its own group only";
    EXPECT_FALSE(b->BringToFront());
    // 3 goes under 1 but stays above 4 and 2, whose proof is lower. A call that moves nothing
    // returns false.
    EXPECT_TRUE(c->SendToBack());
    EXPECT_EQ(order(), (std::vector<int>{4, 2, 3, 1}));
    EXPECT_FALSE(c->SendToBack());
    // A new proof sorts the slates at once, without UpdateSlatesOrder: 4 rises from the bottom to
    // the top.
    EXPECT_TRUE(d->SetSlateProof(2));
    EXPECT_EQ(order(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_FALSE(Layer().BringSlateToFront(nullptr));
    EXPECT_EQ(Layer().FindSlateByID(3), c);
    EXPECT_EQ(Layer().FindSlateByID(0), nullptr);
    EXPECT_EQ(Layer().FindSlateByID(9), nullptr);
    EXPECT_EQ(LPanelForSlate::FindPanelForSlateByUserID(&Layer(), 1, false), a);
    EXPECT_EQ(LPanelForSlate::FindPanelForSlateByUserID(&Layer(), 1, true), nullptr);
}

TEST_F(LLayerSlatesTest, PanningByHandAndWheelAndZoomingByAltWheel)
{
    Layer().SetLayerRotation(M_PI / 2);
    scene.Drag(AGPoint{450, 300}, {AGPoint{460, 300}, AGPoint{470, 300}});
    Strings const codes = LayerCodes();
    EXPECT_EQ(codes.front(), "LUOS");
    EXPECT_EQ(codes.back(), "LUOF");
    // Under a quarter turn the window's x is the layer's y: dragging right
    // by 20 brings the layer with the hand.
    EXPECT_NEAR(Layer().GetLayerPlace().anchor.x, 50000.0, 1e-9);
    EXPECT_NEAR(Layer().GetLayerPlace().anchor.y, 50020.0, 1e-9);
    Layer().SetLayerRotation(0.0);
    Clear();

    // One notch moves the anchor by 150, from 50020 to 49870, and sends a single change message
    // with no start or finish around it.
    Wheel(AGPoint{0, 1}, 0, AGPoint{450, 300});
    EXPECT_EQ(LayerCodes(), (Strings{"LUOC"}));
    EXPECT_NEAR(Layer().GetLayerPlace().anchor.y, 50020.0 - 150.0, 1e-9);
    Clear();

    // Alt and the wheel zoom about the pointer, which keeps its layer point.
    AGPoint const at{600, 400};
    // The pointer is 150 and 100 pixels off the middle of the 900 by 600 view, so a zoom about the
    // middle would show: at 1.5 those 150 pixels would cover 100 layer units instead of 150.
    AGPoint const under = Layer().ConvertCoordinatesFromWindow(at);
    Wheel(AGPoint{0, 1}, kLModifierAlt, at);
    EXPECT_EQ(LayerCodes(), (Strings{"LUZC"}));
    EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().zoom, 1.5);
    AGPoint const still = Layer().ConvertCoordinatesFromWindow(at);
    EXPECT_NEAR(still.x, under.x, 1e-6);
    EXPECT_NEAR(still.y, under.y, 1e-6);
}

TEST_F(LLayerSlatesTest, AFixedLayerConstraintStopsZoomsAndTurnsButNotPansOrTheAltWheel)
{
    scene.services.layerPref = 2;
    // The preference of 2 goes into the last two fields. The first stays 0, and panning still
    // works below.
    EXPECT_TRUE(Constraints().UpdateGeoConstraintsFromQVPrefs());
    EXPECT_EQ(Constraints().GetLayerConstraint(), (LGeoConstraint{0, 2, 2}));
    EXPECT_FALSE(Layer().DoAnimatedZoomIn());
    EXPECT_FALSE(Layer().DoAnimatedZoomOut());
    EXPECT_FALSE(Layer().StartAnimationZoomIn());
    EXPECT_FALSE(Layer().StartAnimationZoomOut());
    EXPECT_FALSE(Layer().StartAnimationRotateLeft());
    EXPECT_FALSE(Layer().StartAnimationRotateRight());
    EXPECT_TRUE(LayerCodes().empty());

    scene.Drag(AGPoint{450, 300}, {AGPoint{460, 300}, AGPoint{470, 300}});
    // At zoom 1.0, dragging 20 pixels to the right takes the anchor 20 to the left: 50000 - 20.
    EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().anchor.x, 49980.0);
    Wheel(AGPoint{0, 1}, kLModifierAlt, AGPoint{450, 300});
    EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().zoom, 1.5);
}

TEST_F(LLayerSlatesTest, UnderTheMasterLockOnlyTapsAreReported)
{
    ASSERT_TRUE(Constraints().SetMasterModeLocked(1));
    LGeoPlace const before = Layer().GetLayerPlace();
    scene.Drag(AGPoint{450, 300}, {AGPoint{480, 300}, AGPoint{500, 320}});
    Wheel(AGPoint{0, 3}, 0, AGPoint{450, 300});
    EXPECT_FALSE(Layer().DoAnimatedGoto(AGPoint{1000, 1000}));
    EXPECT_FALSE(Layer().DoAnimatedZoomIn());
    EXPECT_EQ(Layer().GetLayerPlace(), before);
    EXPECT_TRUE(LayerCodes().empty());
    scene.Touch(kLTouchDown, AGPoint{450, 300});
    // No time passes between down and up, so this is a tap and not a hold, and it is reported
    // alone, without the LUOS and LUOF that go with a drag.
    scene.Touch(kLTouchUp, AGPoint{450, 300});
    EXPECT_EQ(LayerCodes(), (Strings{"LUJT"}));
    EXPECT_EQ(scene.layerDelegate.messages[0].x, 50000.0) << "at the layer point";
}

TEST_F(LLayerSlatesTest, AGotoLastsByItsDistanceOnScreen)
{
    struct Case {
        double distance;
        double expected;  // seconds, 0: not started
    };
    // The times fit the distance divided by 5000 per second, held between 0.1 and 0.4: 600 gives
    // 0.12, 2 would give 0.0004 and is raised to 0.1, 100000 would give 20 and is cut to 0.4. A
    // distance of 0.5 starts nothing.
    Case const cases[] = {{100000.0, 0.4}, {2.0, 0.1}, {0.5, 0.0}, {600.0, 0.12}};
    for (Case const& c : cases) {
        Layer().SetLayerCenter(AGPoint{0, 50000});
        Clear();
        double const start = scene.services.now;
        bool const started = Layer().DoAnimatedGoto(AGPoint{c.distance, 50000});
        EXPECT_EQ(started, c.expected > 0.0) << c.distance;
        if (!started)
            continue;
        double end = 0.0;
        // The limit of 1 s keeps a goto that does not end from hanging the test: end stays 0 and
        // the comparison below fails.
        while (end == 0.0 && scene.services.now < start + 1.0) {
            scene.Frame();
            if (!Layer().IsAnimationOfID(kLLayerPlaceID))
                end = scene.services.now;
        }
        // The end is seen only at a frame, so it may come up to one sixtieth of a second late.
        EXPECT_NEAR(end - start, c.expected, 1.0 / 60.0 + 1e-9) << c.distance;
        scene.Frame();
        EXPECT_EQ(LayerCodes().front(), "LUGS");
        EXPECT_EQ(LayerCodes().back(), "LUGF");
        EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().anchor.x, std::min(c.distance, 100000.0));
    }
}

TEST_F(LLayerSlatesTest, AContinuousZoomSettlesOnTheNextStepInItsDirection)
{
    scene.services.layerPref = 1;
    Constraints().UpdateGeoConstraintsFromQVPrefs();
    ASSERT_TRUE(Layer().StartAnimationZoomIn());
    // Stops between the steps 1.0 and 1.5. The check that follows makes sure the last frame did
    // not reach 1.5, where nothing would be left to settle.
    while (Layer().GetLayerPlace().zoom < 1.3)
        scene.Frame();
    EXPECT_LT(Layer().GetLayerPlace().zoom, 1.5);
    EXPECT_TRUE(Layer().StopAnimationZoomIn());
    scene.Run(0.3);
    EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().zoom, 1.5);

    Layer().SetLayerZoomCoeff(1.45);
    ASSERT_TRUE(Layer().StartAnimationZoomOut());
    // A zoom just under 1.3 is nearer to 1.5 than to 1.0, so ending at 1.0 shows that the
    // direction decides and not the nearest step.
    while (Layer().GetLayerPlace().zoom > 1.3)
        scene.Frame();
    EXPECT_GT(Layer().GetLayerPlace().zoom, 1.0);
    EXPECT_TRUE(Layer().StopAnimationZoomOut());
    scene.Run(0.3);
    EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().zoom, 1.0);

    // A turn stops on the next step of pi / 8 in its direction.
    ASSERT_TRUE(Layer().StartAnimationRotateLeft());
    scene.Run(0.1);
    EXPECT_TRUE(Layer().StopAnimationRotateLeft());
    scene.Run(0.3);
    double const r = Layer().GetLayerPlace().rotation;
    // 0.1 s at about 2.094 per second is 0.209. Divided by the step of pi / 8, about 0.393, that
    // is 0.53, which ceil raises to 1: the turn ends at one whole step.
    EXPECT_NEAR(r, kRotaMulRound * std::ceil(2.0943951023931953 * 0.1 / kRotaMulRound), 1e-9);
    Strings const codes = LayerCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "LURS"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), "LURF"), codes.end());
}

TEST_F(LLayerSlatesTest, TheExclusiveSlateFitsTheViewAndFollowsItsWidth)
{
    auto* ear = new RendererEar(scene.renderer.Main());
    LSlate* solo = scene.AddSlate(AGSize{200, 100}, AGPoint{40000, 40000}, kLSlateOptionCanBeExclusive, 7);
    LSlate* other = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kLSlateOptionCanBeExclusive, 8);
    LSlate* plain = scene.AddSlate(AGSize{200, 100}, AGPoint{50000, 50000}, 0, 9);
    // Copies taken before the mode changes the places; leaving the mode must bring these values
    // back.
    LGeoPlace const soloBefore = solo->GetSlatePlace();
    LGeoPlace const layerBefore = Layer().GetLayerPlace();
    EXPECT_FALSE(Constraints().SetMasterModeExclusive(plain)) << "without the option";

    ASSERT_TRUE(Constraints().SetMasterModeExclusive(solo));
    // other has the option too, but the mode is already held by solo.
    EXPECT_FALSE(Constraints().SetMasterModeExclusive(other));
    EXPECT_TRUE(Constraints().IsMasterModeExclusive(solo));
    scene.Run(0.3);
    EXPECT_DOUBLE_EQ(solo->GetSlatePlace().zoom, 1.0) << "900 pixels wide";
    EXPECT_DOUBLE_EQ(solo->GetSlateSize().width, 900.0);
    EXPECT_FALSE(other->IsVisible());
    EXPECT_FALSE(plain->IsVisible());

    struct Step {
        double width;
        double zoom;
    };
    // The order matters, as the zoom depends on the one before. 1250 raises it to 1.5; 850 keeps
    // 1.5 although 900 gave 1.0 at first; 790 brings it back to 1.0. The slate's width makes up
    // the rest: 1250 / 1.5 is about 833.
    for (Step const s : {Step{1250, 1.5}, Step{850, 1.5}, Step{790, 1.0}}) {
        Layer().SetLayerViewedSize(AGSize{s.width, 600}, true);
        scene.Run(0.3);
        EXPECT_DOUBLE_EQ(solo->GetSlatePlace().zoom, s.zoom) << s.width;
        EXPECT_DOUBLE_EQ(solo->GetSlateSize().width, s.width / s.zoom) << s.width;
    }

    EXPECT_FALSE(Constraints().SetMasterModeLocked(1)) << "no lock from the exclusive mode";
    ear->heard.clear();
    // 2 is accepted where 1 was not, and it ends the exclusive mode instead of locking: the mode
    // is off afterwards, and the one message carries the ID of the slate that was exclusive.
    ASSERT_TRUE(Constraints().SetMasterModeLocked(2));
    ASSERT_EQ(ear->heard.size(), 1u);
    EXPECT_EQ(CodeText(ear->heard[0].code), "RMEE");
    EXPECT_EQ(ear->heard[0].x, 7.0);
    EXPECT_EQ(Constraints().GetMasterMode(), kLMasterModeOff);
    scene.Run(0.3);
    EXPECT_EQ(solo->GetSlatePlace(), soloBefore);
    EXPECT_EQ(Layer().GetLayerPlace().zoom, layerBefore.zoom);
    EXPECT_EQ(Layer().GetLayerPlace().anchor, layerBefore.anchor);
    EXPECT_TRUE(other->IsVisible());
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_EQ(other->GetOpacity(), 1.0);
}

TEST_F(LLayerSlatesTest, MasterModeTransitionsAndConstraintMessages)
{
    auto* ear = new RendererEar(scene.renderer.Main());
    EXPECT_FALSE(Constraints().SetMasterModeLocked(0));
    // The number works as a key: 5 locks, 1 is refused while 5 holds, and 5 again unlocks. 0 is
    // refused from the start.
    EXPECT_TRUE(Constraints().SetMasterModeLocked(5));
    EXPECT_EQ(Constraints().GetMasterMode(), kLMasterModeLocked);
    EXPECT_FALSE(Constraints().SetMasterModeLocked(1));
    EXPECT_TRUE(Constraints().SetMasterModeLocked(5));
    // Setting the constraint already in force returns false and sends nothing, so only the four
    // calls here that return true leave a message.
    EXPECT_FALSE(Constraints().SetLayerGeoConstraint(LGeoConstraint{0, 0, 0}));
    EXPECT_TRUE(Constraints().SetLayerGeoConstraint(LGeoConstraint{0, 1, 1}));
    EXPECT_TRUE(Constraints().UpdateGeoConstraintsFromQVPrefs()) << "the preferences say 0: back to free";
    EXPECT_FALSE(Constraints().UpdateGeoConstraintsFromQVPrefs());
    std::vector<std::string> codes;
    for (LRecordedMessage const& m : ear->heard)
        codes.push_back(CodeText(m.code));
    EXPECT_EQ(codes, (Strings{"RMLB", "RMLE", "RCHC", "RCHC"}));
}

TEST_F(LLayerSlatesTest, AConstraintChangeSnapsTheLayerAndItsSlates)
{
    LSlate* slate = scene.AddSlate(AGSize{200, 100}, AGPoint{50003, 50004}, 0);
    // 1.2 lies between the steps 1.0 and 1.5; the constraint brings it to the nearer one.
    Layer().SetLayerZoomCoeff(1.2);
    scene.services.layerPref = 1;
    scene.services.slatePref = 1;
    EXPECT_TRUE(Constraints().UpdateGeoConstraintsFromQVPrefs());
    scene.Run(0.3);
    EXPECT_DOUBLE_EQ(Layer().GetLayerPlace().zoom, 1.0);
    LGeoPlace const& p = slate->GetSlatePlace();
    // The edges land on round values, not the origin: for a 200 by 100 slate at 50003, 50004 with
    // its anchor in the middle, 49903 becomes 49900 and 50054 becomes 50050.
    EXPECT_DOUBLE_EQ(p.origin.x - p.anchor.x, 49900.0);
    EXPECT_DOUBLE_EQ(p.origin.y + p.anchor.y, 50050.0);
}

TEST_F(LLayerSlatesTest, HoldsAndDoubleTapsAreReportedAtTheirLayerPoint)
{
    // Held longer than a tap lasts.
    scene.Touch(kLTouchDown, AGPoint{460, 310});
    // The hold is reported between the start and the finish, and the release that follows gives no
    // tap.
    scene.Run(0.9);
    scene.Touch(kLTouchUp, AGPoint{460, 310});
    scene.Touch(kLTouchRepeatedClick, AGPoint{440, 290});
    Strings const codes = LayerCodes();
    EXPECT_EQ(codes, (Strings{"LUOS", "LULT", "LUOF", "LUDT"}));
    // The view's middle, 450 and 300, lies at 50000 on both axes. 460 is 10 beyond it and 290 is
    // 10 short, hence 50010 and 49990.
    EXPECT_EQ(scene.layerDelegate.messages[1].x, 50010.0);
    EXPECT_EQ(scene.layerDelegate.messages[3].y, 49990.0);
}

TEST_F(LLayerSlatesTest, AGotoAndRevealGlidesToAFarSlateAndThenFramesIt)
{
    LSlate* near = scene.AddSlate(AGSize{100, 100}, AGPoint{50000, 50000}, 0, 4);
    // 2000 away, while the view reaches 450 to each side, so the layer has to move first.
    LSlate* far = scene.AddSlate(AGSize{100, 100}, AGPoint{52000, 50000}, 0, 5);
    EXPECT_FALSE(Layer().DoAnimatedGotoAndRevealPanel(9)) << "no such slate";
    EXPECT_TRUE(Layer().DoAnimatedGotoAndRevealPanel(4));
    EXPECT_TRUE(near->GetRevealAnimator().IsRunning()) << "in view: at once";

    EXPECT_TRUE(Layer().DoAnimatedGotoAndRevealPanel(5));
    EXPECT_FALSE(far->GetRevealAnimator().IsRunning()) << "not before the glide ends";
    // 2000 at 5000 per second takes 0.4 s, so 0.45 s covers the glide, and the reveal then starts
    // without another call.
    scene.Run(0.45);
    EXPECT_EQ(Layer().GetLayerPlace().anchor, (AGPoint{52000, 50000}));
    EXPECT_TRUE(far->GetRevealAnimator().IsRunning());
    scene.Run(0.6);
    EXPECT_FALSE(far->GetRevealAnimator().IsRunning());
}
