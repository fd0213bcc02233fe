#pragma once

// A document view without a window: a renderer on fake widget services (a
// clock and modifiers the test sets) showing a document of the test's,
// which hands its command results to the renderer as the document window
// does.

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "widgets/slates/LSlate.h"
#include "tree/selection/AKTreeActionParam.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/DocumentBuild.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

// Every slate of the layer seen, its content built, as in a window that
// shows them all (these views draw nothing, so no frame tells them).
inline void SeeEverySlate(CLayerSlates* layer)
{
    for (unsigned int i = 0; i < layer->GetSlateCount(); ++i) {
        LSlate* const slate = layer->GetSlate(i);
        slate->EnsureSlateContentBuilt();
        if (!slate->IsSlateSeen())
            slate->ListenToSlateSeen(true);
    }
}

// A document that hands its command results to the view, as the document
// window does; with seesEverySlate, the view then sees every slate, as
// the frame after the command would in a window that shows them all.
class ViewDocument : public TestDocument
{
public:
    void NotifyGandlerListeners(AKTreeActionParam const& action) override
    {
        TestDocument::NotifyGandlerListeners(action);
        if (view == nullptr)
            return;
        view->NotifyGandlerListeners(action);
        if (seesEverySlate)
            SeeEverySlate(view->GetDocMainPanel()->GetLayerOfSlates());
    }
    CRenderer* view = nullptr;
    bool seesEverySlate = false;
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
        if (doc.document.seesEverySlate)
            SeeEverySlate(Layer());
    }

    Services services;
    Doc doc;
    CRenderer renderer{&doc.document};
};
