// The drop-sensitive drawer opener on a fake clock: sound files dragged in
// from the system (through the renderer bridge's conversions) that rest on
// it for 0.8 s send 'DOKK' once, with its blink; a shorter rest, a leave, a
// drop or a drag of a type it does not know open nothing. What it draws
// while lit is read back under OSMesa.

#include "tests/support/EnvironmentSkip.h"
#include "docview/drawers/CSmartDrawerOpener.h"

#include "docview/dragdrop/LDragSourceObjects.h"
#include "foundation/values/AKValueTyped.h"

#include "tests/viewhost/support/CRendererInputTarget.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kHeight = 300.0;
constexpr AGRect kOpenerBounds{300, 100, 364, 164};
constexpr AGColor kOpaqueBlack = AGColor::FromRGBA(0, 0, 0, 255);

class CDrawerOpenerTest : public ::testing::Test
{
protected:
    CDrawerOpenerTest()
    {
        ground = new LTestPanel(renderer.Main(), AGRect{0, 0, 400, kHeight}, kOpaqueBlack);
        opener = new CSmartDrawerOpener(renderer.Main(), AKString("LayerButDrawerProvOpen"));
        opener->SetBounds(kOpenerBounds);
        opener->AddRecognizedSourceTypes(AKString(kLDragSourceTypeSystemFiles));
        opener->SetDelegate(&delegate);
        input.SetViewHeight(kHeight);
    }

    void Frames(double seconds)
    {
        double const end = services.now + seconds - 1e-9;
        while (services.now < end) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    unsigned int Opens() const
    {
        unsigned int n = 0;
        for (LRecordedMessage const& m : delegate.messages)
            n += m.code == kCSmartDrawerOpenerMsgOpen ? 1 : 0;
        return n;
    }
    // Files dragged in from the system, entering the view at the left and
    // moving onto the opener. Toolkit positions have y down.
    void DragFilesOnto()
    {
        juce::StringArray const files{"/tmp/one.wav"};
        ASSERT_TRUE(input.IsInterestedInFileDrag(files));
        input.FileDragEnter(10, kHeight - 10);
        services.now += 0.01;
        input.FileDragMove(330, kHeight - 130);
        ASSERT_TRUE(opener->IsHovering());
    }

    AGLMesaContext mesa{400, 300};
    AGLStartedLayer layer;
    LFakeServices services;
    LTestRenderer renderer{400.0, kHeight};
    CRendererInputTarget target{&renderer};
    CRendererBridgeInput input{&target, [this] { return services.now; }};
    LRecordingDelegate delegate;
    LTestPanel* ground = nullptr;
    CSmartDrawerOpener* opener = nullptr;
};

}  // namespace

TEST_F(CDrawerOpenerTest, TheBlinkIsSteadyForHalfTheDelayThenTurnsEveryEighth)
{
    struct {
        double x;
        bool lit;
    } const cases[] = {{0.0, true},  {0.49, true},  {0.5, false}, {0.6, false}, {0.63, true},
                       {0.74, true}, {0.76, false}, {0.88, true}, {0.99, true}};
    for (auto const& c : cases)
        EXPECT_EQ(CSmartDrawerOpener::LitAt(c.x), c.lit) << c.x;
}

TEST_F(CDrawerOpenerTest, AFileDragRestingForTheDelayAsksOnceForTheDrawer)
{
    DragFilesOnto();
    std::vector<bool> lit;
    for (double t : {0.2, 0.25, 0.1, 0.1, 0.1}) {  // to 0.2, 0.45, 0.55, 0.65, 0.75 s
        Frames(t);
        lit.push_back(opener->IsLit());
    }
    EXPECT_EQ(lit, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(Opens(), 0u);
    Frames(0.1);
    EXPECT_EQ(Opens(), 1u);
    EXPECT_FALSE(opener->IsHovering());
    Frames(2.0);
    input.FileDragMove(332, kHeight - 130);
    Frames(1.0);
    EXPECT_EQ(Opens(), 1u) << "once per rest";
    input.FileDragExit();
}

TEST_F(CDrawerOpenerTest, LeavingOrDroppingBeforeTheDelayOpensNothing)
{
    DragFilesOnto();
    Frames(0.5);
    input.FileDragMove(100, kHeight - 130);  // off the opener
    EXPECT_FALSE(opener->IsHovering());
    Frames(1.0);
    EXPECT_EQ(Opens(), 0u);

    // Coming back starts the count again.
    input.FileDragMove(330, kHeight - 130);
    Frames(0.5);
    EXPECT_EQ(Opens(), 0u);
    Frames(0.35);
    EXPECT_EQ(Opens(), 1u);

    // A drop on it is never taken.
    delegate.messages.clear();
    input.FileDragMove(100, kHeight - 130);
    input.FileDragMove(331, kHeight - 131);
    Frames(0.3);
    input.FilesDropped(331, kHeight - 131);
    EXPECT_FALSE(opener->IsHovering());
    Frames(1.0);
    EXPECT_EQ(Opens(), 0u);
    EXPECT_EQ(renderer.aborted.size(), 1u) << "the drop was refused";
}

TEST_F(CDrawerOpenerTest, OnlyTheRecognisedTypesAreCaught)
{
    CSmartDrawerOpener players(renderer.Main(), AKString("LayerButDrawerCursOpen"));
    players.AddRecognizedSourceTypes(AKString(kLDragSourceTypeObjectCluster), AKString(kLDragSourceTypeObjectCursor),
                                     AKString(""));
    players.AddRecognizedSourceTypes(AKString(""), AKString(kLDragSourceTypeObjectTrack));
    EXPECT_EQ(players.GetRecognizedSourceTypes().Count(), 2u) << "stops at the first empty type";
    EXPECT_TRUE(players.DoDragCatchSelf(AKString(kLDragSourceTypeObjectCluster)));
    EXPECT_TRUE(players.DoDragCatchSelf(AKString(kLDragSourceTypeObjectCursor)));
    for (char const* other : {kLDragSourceTypeObjectTrack, kLDragSourceTypeObjectSequence, kLDragSourceTypeSystemFiles})
        EXPECT_FALSE(players.DoDragCatchSelf(AKString(other))) << other;
    EXPECT_FALSE(opener->DoDragCatchSelf(AKString(kLDragSourceTypeObjectCursor)));
}

TEST_F(CDrawerOpenerTest, ItFillsItsBoundsOnlyWhileHoveredAndLit)
{
    if (!mesa.IsReady())
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
    auto draw = [&] {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{400.0, kHeight});
        context.options = 0;
        renderer.DrawRenderer(context);
        return mesa.Read();
    };
    // Probes below the pointer (330, 130), clear of the drag's label.
    AGLPixels p = draw();
    EXPECT_EQ(p.At(332, 106), kOpaqueBlack) << "idle: nothing";

    DragFilesOnto();
    Frames(0.1);
    p = draw();
    EXPECT_NE(p.At(332, 106), kOpaqueBlack) << "lit";
    EXPECT_EQ(p.At(290, 106), kOpaqueBlack) << "only its bounds";
    Frames(0.4);  // 0.5 s: the off phase
    ASSERT_FALSE(opener->IsLit());
    p = draw();
    EXPECT_EQ(p.At(332, 106), kOpaqueBlack);
    input.FileDragExit();
}
