#pragma once

// A document view drawn headless through OSMesa: a renderer of the test's
// size on fake widget services, showing the fixture's document (`Doc`
// holds a ViewDocument named `document`) and drawing its frames into an
// OSMesa context made first and gone last (the view's lists live in it).
// Skips where OSMesa gives no context.

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "tree/selection/AKTreeActionParam.h"

#include "tests/docview/support/RendererViewFixture.h"
#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

template <class Doc>
class MesaDocumentViewTest : public ::testing::Test
{
protected:
    MesaDocumentViewTest(int width, int height) : mesa(width, height), mWidth(width), mHeight(height)
    {
        renderer.ResizeRenderer(AGRect{0, 0, double(width), double(height)});
        doc.document.view = &renderer;
    }
    ~MesaDocumentViewTest() override { doc.document.view = nullptr; }

    // Skips without a context, else makes the document's slates as its
    // opening does (a whole-document refresh).
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
        AKTreeActionParam refresh(doc.document.GetTree());
        refresh.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(refresh);
    }

    CLayerSlates* Layer() const { return renderer.GetDocMainPanel()->GetLayerOfSlates(); }
    // One frame of the view.
    void Draw()
    {
        AGLContext context(static_cast<AGLNativePort*>(nullptr), AGSize{double(mWidth), double(mHeight)});
        context.options = 0;
        renderer.DrawRenderer(context);
    }

    AGLMesaContext mesa;
    AGLStartedLayer graphics;
    LFakeServices services;
    Doc doc;
    CRenderer renderer{&doc.document};

private:
    int mWidth;
    int mHeight;
};
