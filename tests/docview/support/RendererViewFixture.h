#pragma once

// A document view without a window: a renderer on fake widget services (a
// clock and modifiers the test sets) showing a document of the test's,
// which hands its command results to the renderer as the document window
// does.

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "tree/selection/AKTreeActionParam.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocumentBuild.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

// A document that hands its command results to the view, as the document
// window does.
class ViewDocument : public TestDocument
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

// A renderer of the test's size on the fixture's document (`Doc` holds a
// ViewDocument named `document`), with the services made first and gone
// last as the widgets expect.
template <class Doc, class Services = LFakeServices>
class RendererViewTest : public ::testing::Test
{
protected:
    explicit RendererViewTest(AGRect const& bounds)
    {
        renderer.ResizeRenderer(bounds);
        doc.document.view = &renderer;
    }
    ~RendererViewTest() override { doc.document.view = nullptr; }

    CLayerSlates* Layer() const { return renderer.GetDocMainPanel()->GetLayerOfSlates(); }
    // A whole-document refresh, as after a command.
    void Refresh()
    {
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(param);
    }

    Services services;
    Doc doc;
    CRenderer renderer{&doc.document};
};
