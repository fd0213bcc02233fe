/*
 * Puts a complete drag and drop under the test's control. StartDrag sends a touch to the source
 * panel, whose callback hands a typed drag source to the renderer; drawers that hear of the drag
 * append its mode to one log shared by the scene, then animate. Time moves only through Frame, Run
 * and Touch, so an animation advances only as frames are run. Drawers must come from AddDrawer,
 * which supplies the log they write to.
 */
#pragma once

// Fixtures of the drawer tests: a controls layer over the whole window,
// drawers that are drop targets passing every drag to their hilite, and a
// source panel that starts a drag when touched.

#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValue.h"
#include "graphics/geometry/AGAffineTransform.h"
#include "widgets/dragdrop/LDropTarget.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/drawers/LLayerControls.h"

#include "tests/widgets/support/LSlateFixtures.h"

#include <vector>

class LTestControls : public LLayerControls
{
public:
    using LLayerControls::LLayerControls;
    void DrawPanelSelf(AGLContext const&) const override {}
};

class LTestDrawer : public LDrawerForLayer, public LDropTarget
{
public:
    using LDrawerForLayer::LDrawerForLayer;
    // Writes through modes without a null check, so the log must be set before a drag can reach
    // the drawer.
    bool ListenToDragSource(LPanel*, LDragMode mode, bool, AGPoint const&, LDragSource const&, AKString&) override
    {
        modes->push_back(mode);
        DoAnimateDrawerWhileDraggingSource(mode);
        return true;
    }
    std::vector<LDragMode>* modes = nullptr;
};

class LMenuCountingRenderer : public LTestRenderer
{
public:
    using LTestRenderer::LTestRenderer;
    void SetDocumentNeedsUpdateMenuBar() override { ++menuUpdates; }
    int menuUpdates = 0;
};

struct LDragRecord {
    std::vector<LDragMode> modes;
};

class LDrawerScene
{
public:
    LDrawerScene()
    {
        controls = new LTestControls(renderer.GetMainPanel(), 0);
        controls->SetBounds(AGRect{0, 0, 900, 600});
        source = new LTestPanel(renderer.Main(), AGRect{0, 0, 100, 100});
        source->catchesTouch = true;
        // The callback captures the scene's address, so the scene must stay where it was built.
        // Only the down state starts a drag; later states of the same touch fall through.
        source->onTouch = [this](LTouchEvent const& e) {
            if (e.state == kLTouchDown) {
                AKDictionary parameters;
                AKValue type;
                type.SetasAKString(AKString("Track"));
                parameters.SetValue(kLDragSourceKeyType, type);
                renderer.StartDragAndDrop(source, e.windowPosition, LDragSource(AKString("Track"), parameters),
                                          kLDragCopyNever);
            }
        };
    }

    LTestDrawer* AddDrawer(AGRect const& bounds, AGPoint direction)
    {
        auto* drawer = new LTestDrawer(controls, direction, 0, AKString("Drawer"));
        drawer->SetBounds(bounds);
        drawer->modes = &target.modes;
        drawer->SetDelegate(&drawerDelegate);
        return drawer;
    }
    void StartDrag() { Touch(kLTouchDown, AGPoint{50, 50}); }

    void Frame()
    {
        services.now += 1.0 / 60.0;
        renderer.DoScheduleAll(services.now, 0);
    }
    void Run(double seconds)
    {
        double const end = services.now + seconds;
        // Whole frames only, so the clock may pass the end: Run(0.02) makes two frames and stops
        // about 0.033 later. Zero seconds runs none.
        while (services.now < end)
            Frame();
    }
    void Touch(LTouchState state, AGPoint p)
    {
        services.now += 0.05;
        renderer.DoTouchEvent(state, 1, 0, p, services.now);
    }

    LRecordingDelegate drawerDelegate;
    LDragRecord target;
    // Declared before the renderer, so the services are installed when the renderer is built and
    // still there when it is destroyed.
    LSlateServices services;
    LMenuCountingRenderer renderer{900.0, 600.0};
    LTestControls* controls = nullptr;
    LTestPanel* source = nullptr;
};
