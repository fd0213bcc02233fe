#pragma once

// A document view on a real document for the tests of the control layer
// and its drawers: "Intro" with two tracks, the empty "Verse", and the
// free multi-player "Deck"; a renderer of 800 x 800 (the control layer's
// reference square, so that reference places are window places), a clock
// and a left mouse button the test moves, frames, and clicks sent through
// the renderer.

#include "docview/drawers/CLayerControls.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVObjectSequence.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/RendererViewFixture.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <vector>

// The fake services with a left mouse button the test presses.
class DrawersViewServices : public LFakeServices
{
public:
    bool GetCurrentMouseLeftButtonState() const override { return leftDown; }
    bool leftDown = false;
};

struct DrawersDocFixture {
    DrawersDocFixture()
    {
        QVTreeHandler* const h = BeginDocumentBuild(document);
        intro = NewSequenceOfEmptyTracks(h, "Intro", 2);
        EXPECT_EQ(h->DoEasyNewSequenceEmpty(&verse, AKString("Verse")), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&deck, AKString("Deck"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EndDocumentBuild(h);
    }
    ViewDocument document;
    QVObjectSequence* intro = nullptr;
    QVObjectSequence* verse = nullptr;
    QVObjectPlayable* deck = nullptr;
};

// The document in a renderer of 800 x 800, refreshed once.
class DrawersViewTest : public RendererViewTest<DrawersDocFixture, DrawersViewServices>
{
protected:
    DrawersViewTest() : RendererViewTest(AGRect{0, 0, 800, 800}) { Refresh(); }

    CLayerControls* Controls() const { return renderer.GetDocMainPanel()->GetControlLayer(); }
    LDrawerForLayer* Drawer(CDrawerKind kind) const { return Controls()->GetDrawer(kind); }

    // Frames for that long, 20 ms apart.
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        do {
            services.now += 0.02;
            renderer.DoScheduleAll(services.now, 0);
        } while (services.now < end);
    }
    static AGPoint Centre(LPanel const* panel)
    {
        AGRect const& b = panel->GetWindowBounds();
        return AGPoint{(b.x1 + b.x2) / 2.0, (b.y1 + b.y2) / 2.0};
    }
    void Click(LPanel const* panel) { Click(Centre(panel)); }
    void Click(AGPoint const& p)
    {
        renderer.DoTouchEvent(kLTouchDown, 1, 0, p, services.now);
        renderer.DoTouchEvent(kLTouchUp, 1, 0, p, services.now);
    }
    void DoubleClick(LPanel const* panel)
    {
        AGPoint const p = Centre(panel);
        Click(p);
        renderer.DoTouchEvent(kLTouchRepeatedClick, 2, 0, p, services.now);
        renderer.DoTouchEvent(kLTouchUp, 2, 0, p, services.now);
    }
    std::vector<bool> RightHandOpened() const
    {
        std::vector<bool> opened;
        for (CDrawerKind kind : {kCDrawerCommands, kCDrawerHelp, kCDrawerSounds, kCDrawerPlayers, kCDrawerPlugins})
            opened.push_back(Drawer(kind)->IsDrawerOpened());
        return opened;
    }
};
