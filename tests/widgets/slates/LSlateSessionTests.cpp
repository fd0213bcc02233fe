// A scripted session on a layer of three slates under two drawers: every
// gesture the user has, under a grid of 10, with a fake clock. The owner's
// view of each place, kept from the messages alone, must end equal to the
// real places, every place finite, and a replay must end the same.

#include "widgets/drawers/LDrawer.h"
#include "widgets/slates/LLayerSlates.h"
#include "widgets/slates/LSlate.h"

#include "tests/widgets/support/LDrawerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// What an owner knows: a move step carries its displacement; after any
// other message it reads the place again.
class OwnerDelegate : public LDelegate
{
public:
    void ListenToNotifier(LNotifier* from, LMessage const* m) override
    {
        codes.push_back(CodeText(m->code));
        if (auto* slate = dynamic_cast<LSlate*>(from)) {
            if (m->code == kLSlateMoveStep) {
                LGeoPlace& p = slates[slate];
                p.origin = AGPoint{p.origin.x + m->x, p.origin.y + m->y};
            } else {
                slates[slate] = slate->GetSlatePlace();
            }
        } else if (auto* layer = dynamic_cast<LLayerSlates*>(from)) {
            this->layer = layer->GetLayerPlace();
        }
    }
    std::map<LSlate*, LGeoPlace> slates;
    LGeoPlace layer{};
    std::vector<std::string> codes;
};

struct SessionResult {
    std::vector<LGeoPlace> slates;
    std::vector<LGeoPlace> known;
    LGeoPlace layer;
    LGeoPlace knownLayer;
    std::vector<std::string> codes;
    bool rightDrawerOpen;
    bool bottomDrawerOpen;
    bool skated;
};

SessionResult RunSession()
{
    LDrawerScene scene;
    scene.services.slatePref = 1;  // grid of 10, zoom and rotation steps
    scene.renderer.GetConstraints().UpdateGeoConstraintsFromQVPrefs();
    LGeoPlaceForgetGridStep();
    OwnerDelegate owner;
    // The slates layer under the controls layer.
    auto* layer = new LTestLayer(scene.renderer.GetMainPanel(), 0);
    layer->SendToBack();
    layer->SetLayerViewedSize(AGSize{900, 600}, false);
    layer->SetDelegate(&owner);
    auto addSlate = [&](AGSize size, AGPoint origin, unsigned int options) {
        auto* slate = new LSlate(layer, 0, size, kAGNullRect, options, AKString("Slate"));
        slate->SetSlatePlace(LGeoPlace{origin, 1.0, 0.0, AGPoint{size.width / 2, size.height / 2}});
        slate->SetDelegate(&owner);
        owner.slates[slate] = slate->GetSlatePlace();
        return slate;
    };
    // Window rects: a [350, 250, 550, 350], b [100, 360, 200, 440],
    // c [690, 40, 810, 160].
    LSlate* a = addSlate(AGSize{200, 100}, AGPoint{50000, 50000}, kTestSlateAllGestures);
    LSlate* b = addSlate(AGSize{100, 80}, AGPoint{49700, 50100}, kLSlateOptionMovable);
    LSlate* c = addSlate(AGSize{120, 120}, AGPoint{50300, 49800}, kLSlateOptionCircle | kTestSlateAllGestures);
    owner.layer = layer->GetLayerPlace();
    LTestDrawer* right = scene.AddDrawer(AGRect{700, 100, 900, 500}, AGPoint{1, 0});
    LTestDrawer* bottom = scene.AddDrawer(AGRect{200, 0, 900, 120}, AGPoint{0, -1});
    for (LTestDrawer* drawer : {right, bottom}) {
        drawer->SetDelegate(nullptr);
        drawer->SetDelegate(&owner);
    }
    auto touch = [&](LTouchState state, AGPoint p, double later) {
        scene.services.now += later;
        scene.renderer.DoTouchEvent(state, 1, 0, p, scene.services.now);
    };
    auto slowDrag = [&](AGPoint from, std::vector<AGPoint> const& through) {
        touch(kLTouchDown, from, 0.1);
        for (AGPoint const& p : through)
            touch(kLTouchDrag, p, 0.1);
        touch(kLTouchUp, through.back(), 0.1);
        scene.Run(0.4);
    };

    // Move a, resize it from its first mark, rotate-scale it.
    slowDrag(AGPoint{450, 300}, {AGPoint{470, 290}, AGPoint{493, 283}});
    AGRect mark = a->GetResizeMarkRect(0);
    AGPoint at = a->ConvertCoordinatesForWindow(AGPoint{(mark.x1 + mark.x2) / 2, (mark.y1 + mark.y2) / 2});
    slowDrag(at, {AGPoint{at.x + 17, at.y - 9}, AGPoint{at.x + 31, at.y - 22}});
    mark = a->GetRotateScaleMarkRect();
    at = a->ConvertCoordinatesForWindow(AGPoint{(mark.x1 + mark.x2) / 2, (mark.y1 + mark.y2) / 2});
    AGPoint const o = layer->ConvertCoordinatesForWindow(a->GetSlatePlace().origin);
    slowDrag(at, {AGPoint{o.x + 1.3 * (at.x - o.x), o.y + 1.3 * (at.y - o.y) + 20}});
    // The circle from its rotate-scale mark, which sits on its right side.
    mark = c->GetRotateScaleMarkRect();
    at = c->ConvertCoordinatesForWindow(AGPoint{(mark.x1 + mark.x2) / 2, (mark.y1 + mark.y2) / 2});
    slowDrag(at, {AGPoint{at.x + 30, at.y + 10}});

    // Skate b with a flick.
    touch(kLTouchDown, AGPoint{150, 400}, 0.1);
    for (int i = 1; i <= 6; ++i)
        touch(kLTouchDrag, AGPoint{150.0 + 12.0 * i, 400.0 - 5.0 * i}, 0.01);
    touch(kLTouchUp, AGPoint{222, 370}, 0.01);
    bool const skated = b->IsAnimationOfID(LFourCC("ASKi"));
    scene.Run(3.0);

    // Pan the layer on empty ground, then zoom it with Alt and the wheel.
    slowDrag(AGPoint{300, 560}, {AGPoint{280, 550}, AGPoint{260, 545}});
    for (int i = 0; i < 3; ++i) {
        scene.services.now += 0.02;
        scene.renderer.DoWheelEvent(AGPoint{0, 0.7}, false, kLModifierAlt, AGPoint{30, 30}, scene.services.now);
    }
    scene.Run(1.5);

    // A drag from the source; the owner opens the right drawer for it and
    // the drop lands there.
    scene.StartDrag();
    right->DoAnimatedDrawerOpen();
    right->SetReCloseAfterDrag(true);
    scene.Run(0.3);
    touch(kLTouchDrag, AGPoint{780, 300}, 0.05);
    scene.Run(0.2);
    touch(kLTouchUp, AGPoint{780, 300}, 0.05);
    scene.Run(1.0);

    SessionResult r;
    for (LSlate* s : {a, b, c}) {
        r.slates.push_back(s->GetSlatePlace());
        r.known.push_back(owner.slates[s]);
    }
    r.layer = layer->GetLayerPlace();
    r.knownLayer = owner.layer;
    r.codes = owner.codes;
    r.rightDrawerOpen = right->IsDrawerOpened() && right->IsVisible();
    r.bottomDrawerOpen = bottom->IsDrawerOpened() || bottom->IsVisible();
    r.skated = skated;
    return r;
}

bool OnGrid(LGeoPlace const& p)
{
    double const left = p.origin.x - p.anchor.x * p.zoom;
    double const top = p.origin.y + p.anchor.y * p.zoom;
    return std::fabs(left / 10 - std::round(left / 10)) < 1e-9 && std::fabs(top / 10 - std::round(top / 10)) < 1e-9;
}

}  // namespace

TEST(LSlateSessionTest, EveryPlaceIsFiniteKnownToTheOwnerAndReplayedAlike)
{
    SessionResult const first = RunSession();
    EXPECT_TRUE(first.skated);
    for (size_t i = 0; i < first.slates.size(); ++i) {
        LGeoPlace const& p = first.slates[i];
        EXPECT_TRUE(IsFinite(p)) << i;
        EXPECT_EQ(p, first.known[i]) << "slate " << i;
        EXPECT_TRUE(OnGrid(p)) << "slate " << i;
    }
    EXPECT_NE(first.slates[0].zoom, 1.0) << "scaled by hand, then to a step";
    EXPECT_TRUE(IsFinite(first.layer));
    EXPECT_EQ(first.layer, first.knownLayer);
    EXPECT_NE(first.layer.zoom, 1.0);
    EXPECT_TRUE(first.rightDrawerOpen) << "dropped on: stays open";
    EXPECT_FALSE(first.bottomDrawerOpen);
    for (char const* code : {"SUMS", "SUMC", "SUMF", "SURS", "SURC", "SURF", "SUSS", "SUSC", "SUSF", "LUOS", "LUOC",
                             "LUOF", "LUZC", "DUOP"})
        EXPECT_NE(std::find(first.codes.begin(), first.codes.end(), code), first.codes.end()) << code;

    SessionResult const again = RunSession();
    EXPECT_EQ(again.slates, first.slates);
    EXPECT_EQ(again.layer, first.layer);
    EXPECT_EQ(again.codes, first.codes);
}
