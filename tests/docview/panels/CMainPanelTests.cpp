// The document view's root: command results reach listeners through
// listeners only, the settings walks visit every panel, and the main scale
// factor halves the layers' bounds and draws them twice as large.

#include "docview/drawers/CLayerControls.h"
#include "docview/panels/CMainPanel.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CUserSettingsClient.h"

#include "widgets/renderer/LRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared log that the test panels append to in the order they are called, so a whole walk can be
// compared with one expected list. SetUp empties it, because a namespace-level vector would
// otherwise carry entries from one test into the next.
std::vector<std::string> gHeard;

// Takes part in neither walk. Placed between a walk's start and a deeper panel, it shows whether
// that walk passes through panels that are not concerned.
class Plain : public LPanel
{
public:
    Plain(LPanel* parent, std::string name) : LPanel(parent, 0), name(std::move(name)) {}
    void DrawPanelSelf(AGLContext const&) const override {}
    std::string name;
};

class Listener : public Plain, public CGandlerListener
{
public:
    using Plain::Plain;
    void ListenToGandler(AKTreeActionParam const&) override
    {
        gHeard.push_back(name);
        // The hook is optional, and calling an empty std::function throws, hence the test.
        if (onHear)
            onHear(this);
    }
    std::function<void(Listener*)> onHear;
};

class Client : public Plain, public CUserSettingsClient
{
public:
    using Plain::Plain;
    void ApplyUserSettingsToPanel() override { gHeard.push_back("apply " + name); }
    void GrabUserSettingsFromPanel() const override { gHeard.push_back("grab " + name); }
};

class DocRenderer : public LRenderer
{
public:
    DocRenderer() : LRenderer(0, false)
    {
        main = new CMainPanel(this);
        // The resize comes after the main panel is made, so the 400 by 300 bounds reach its
        // layers; the scale test starts from them.
        ResizeRenderer(AGRect{0.0, 0.0, 400.0, 300.0});
    }
    CMainPanel* main;
};

class CMainPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { gHeard.clear(); }
    DocRenderer renderer;
    AKTreeActionParam param{nullptr};
};

}  // namespace

TEST_F(CMainPanelTest, TheMainPanelIsTheRootAndTheControlLayerLiesAbove)
{
    EXPECT_EQ(renderer.GetMainPanel(), renderer.main);
    ASSERT_EQ(renderer.main->GetChildren().Count(), 2u);
    EXPECT_EQ(renderer.main->GetChildren()[0], renderer.main->GetLayerOfSlates());
    EXPECT_EQ(renderer.main->GetChildren()[1], renderer.main->GetControlLayer());
}

TEST_F(CMainPanelTest, ResultsReachListenersThroughListenersOnly)
{
    LPanel* slates = renderer.main->GetLayerOfSlates();
    auto* a = new Listener(slates, "A");
    new Listener(a, "A/B");
    auto* plain = new Plain(slates, "N");
    new Listener(plain, "N/C");  // under a panel that does not listen
    new Listener(renderer.main->GetControlLayer(), "controls/D");
    auto* last = new Listener(slates, "E");
    // A listener that adds a listener to the panel being walked: the walk
    // reads the children again and reaches it.
    a->onHear = [slates](Listener* self) {
        self->onHear = nullptr;
        new Listener(slates, "added");
    };

    renderer.main->NotifyGandlerListeners(param);
    // Depth first, in child order: A, then its child A/B, then E. "added" comes last because it
    // was appended to the slate layer while A was being told. N/C and controls/D are absent
    // because the walk does not go below a panel that is not a listener.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A", "A/B", "E", "added"}));

    gHeard.clear();
    last->NotifyGandlerListeners(param);
    // E has no children, and "added" is its sibling, so neither that panel nor A is told again.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"E"})) << "a walk starts at any listening panel";
}

TEST_F(CMainPanelTest, SettingsWalksVisitClientsUnderAnyPanel)
{
    LPanel* slates = renderer.main->GetLayerOfSlates();
    auto* plain = new Plain(slates, "N");
    // The plain parent does not stop this walk, unlike the one for command results.
    new Client(plain, "N/C");
    auto* client = new Client(slates, "S");
    new Client(client, "S/T");
    new Client(renderer.main->GetControlLayer(), "controls/D");

    CUserSettingsClient::rApplyUserSettingsToPanels(renderer.main);
    CUserSettingsClient::rGrabUserSettingsFromPanels(renderer.main);
    // A null root is accepted and adds nothing; the list is compared after this call, so an extra
    // entry would show.
    CUserSettingsClient::rApplyUserSettingsToPanels(nullptr);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"apply N/C", "apply S", "apply S/T", "apply controls/D", "grab N/C",
                                                "grab S", "grab S/T", "grab controls/D"}));
}

TEST_F(CMainPanelTest, TheMainScaleFactorHalvesTheLayersAndMagnifiesThem)
{
    CMainPanel* main = renderer.main;
    auto* probe = new Plain(main->GetControlLayer(), "probe");
    probe->SetBounds(AGRect{10.0, 10.0, 30.0, 20.0});

    EXPECT_EQ(main->GetUserTransform(), kAGAffineTransformIdentity);
    EXPECT_EQ(main->GetControlLayer()->GetBounds(), (AGRect{0.0, 0.0, 400.0, 300.0}));
    EXPECT_EQ(main->GetLayerOfSlates()->GetLayerViewedSize(), (AGSize{400.0, 300.0}));
    EXPECT_EQ(probe->GetWindowBounds(), (AGRect{10.0, 10.0, 30.0, 20.0}));

    // Bounds are divided by the factor and drawing is multiplied by it: 400 / 2 = 200 wide in the
    // layer, and 200 x 2 = 400 fills the view again. The probe's own bounds stay as set; only its
    // window bounds change, for example x2 from 30 to 60.
    ASSERT_TRUE(renderer.SetMainScaleFactor(2.0, true));
    EXPECT_EQ(main->GetUserTransform(), (AGAffineTransform{2.0, 0.0, 0.0, 2.0, 0.0, 0.0}));
    EXPECT_EQ(main->GetBounds(), (AGRect{0.0, 0.0, 400.0, 300.0})) << "the main panel keeps the view's bounds";
    EXPECT_EQ(main->GetControlLayer()->GetBounds(), (AGRect{0.0, 0.0, 200.0, 150.0}));
    EXPECT_EQ(main->GetLayerOfSlates()->GetLayerViewedSize(), (AGSize{200.0, 150.0}));
    EXPECT_EQ(probe->GetWindowBounds(), (AGRect{20.0, 20.0, 60.0, 40.0})) << "drawn twice as large";

    // A resized view keeps the factor.
    renderer.ResizeRenderer(AGRect{0.0, 0.0, 600.0, 400.0});
    EXPECT_EQ(main->GetControlLayer()->GetBounds(), (AGRect{0.0, 0.0, 300.0, 200.0}));

    ASSERT_TRUE(renderer.SetMainScaleFactor(1.0, true));
    EXPECT_EQ(main->GetUserTransform(), kAGAffineTransformIdentity);
    // Going back to 1 must take the present view size, 600 by 400, not the size from before the
    // factor was set.
    EXPECT_EQ(main->GetControlLayer()->GetBounds(), (AGRect{0.0, 0.0, 600.0, 400.0}));
}
