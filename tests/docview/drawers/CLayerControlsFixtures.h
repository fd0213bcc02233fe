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
#include "tests/widgets/support/LWidgetFixtures.h"

#include <vector>

// A document that hands its command results to the view, as the document
// window does.
class DrawersViewDocument : public TestDocument
{
public:
    void NotifyGandlerListeners(AKTreeActionParam const& action) override
    {
        TestDocument::NotifyGandlerListeners(action);
        if (view != nullptr)
            view->NotifyGandlerListeners(action);
    }
    CRenderer* view = nullptr;
};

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
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        QVObjectTrackArray tracks;
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&intro, AKString("Intro"), &tracks), 0);
        EXPECT_EQ(h->DoEasyNewSequenceEmpty(&verse, AKString("Verse")), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&deck, AKString("Deck"), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }
    DrawersViewDocument document;
    QVObjectSequence* intro = nullptr;
    QVObjectSequence* verse = nullptr;
    QVObjectPlayable* deck = nullptr;
};

class DrawersViewTest : public ::testing::Test
{
protected:
    DrawersViewTest()
    {
        renderer.ResizeRenderer(AGRect{0, 0, 800, 800});
        doc.document.view = &renderer;
        RefreshView();
    }
    ~DrawersViewTest() override { doc.document.view = nullptr; }

    CLayerControls* Controls() const { return renderer.GetDocMainPanel()->GetControlLayer(); }
    CLayerSlates* Slates() const { return renderer.GetDocMainPanel()->GetLayerOfSlates(); }
    LDrawerForLayer* Drawer(CDrawerKind kind) const { return Controls()->GetDrawer(kind); }

    void RefreshView()
    {
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(param);
    }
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

    DrawersViewServices services;
    DrawersDocFixture doc;
    CRenderer renderer{&doc.document};
};
