// The document view of the program's windows: with this library's factory
// installed, a document made as the program makes it shows the renderer
// bridge in its window, beside the plain side panels, and the window's
// commands, keys and view settings reach the document's renderer. Run under
// xvfb-run: the glyph fonts the first view starts keep their connection to
// the display to the end of the program.

#include "viewhost/bridge/CRendererBridgeFactory.h"

#include "app/documents/CDocWindow.h"
#include "app/documents/CDocWindowView.h"
#include "app/documents/CDocument.h"
#include "app/shell/CGandlerLibext.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/host/CRenderer.h"
#include "viewhost/bridge/CRendererBridge.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/app/support/JCWindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        QVGandler::sShared.SetQVLibExtendedFunctions(new CGandlerLibext());
    }
    void TearDown() override
    {
        QVDocumentMgr::sShared.Terminate();
        QVLibEnv::Terminate();
    }
};

// The toolkit first: the engine's documents close their windows at its end.
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

class CRendererBridgeFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        CDocViewFactory::Install(&mFactory);
    }
    void TearDown() override
    {
        bool cancelled = false;
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, &cancelled);
        CDocViewFactory::Install(nullptr);
    }

    static CDocument* NewDocument()
    {
        QVGandlerParam param;
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentNew(param, false), 0);
        return dynamic_cast<CDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    }

    static bool Perform(CDocWindowView* view, int commandID)
    {
        juce::ApplicationCommandTarget::InvocationInfo info(commandID);
        return view->perform(info);
    }

    static bool IsTicked(CDocWindowView* view, int commandID)
    {
        juce::ApplicationCommandInfo info(commandID);
        view->getCommandInfo(commandID, info);
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    }

    CRendererBridgeFactory mFactory;
};

}  // namespace

TEST_F(CRendererBridgeFactoryTest, ADocumentWindowShowsTheRendererBridgeBesideThePlainSidePanels)
{
    CDocument* const document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindowView* const view = document->GetDocWindow()->GetDocWindowView();
    ASSERT_NE(view, nullptr);
    auto* const bridge = dynamic_cast<CRendererBridge*>(view->GetRendererBridge());
    ASSERT_NE(bridge, nullptr) << "the window's document view is the renderer bridge";
    EXPECT_EQ(document->GetRendererBridge(), view->GetRendererBridge());
    EXPECT_EQ(bridge->getParentComponent(), view);
    ASSERT_NE(view->GetInspectorView(), nullptr);
    ASSERT_NE(view->GetInspectorMidiView(), nullptr);
    EXPECT_EQ(view->GetInspectorView()->getName(), "Inspector");
    EXPECT_EQ(view->GetInspectorMidiView()->getName(), "MidiInspector");
}

TEST_F(CRendererBridgeFactoryTest, TheWindowsCommandsAndViewSettingsReachTheRenderer)
{
    CDocument* const document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindowView* const view = document->GetDocWindow()->GetDocWindowView();
    auto* const bridge = dynamic_cast<CRendererBridge*>(view->GetRendererBridge());
    ASSERT_NE(bridge, nullptr);

    // A view mode by its menu command: ticked, and a weak change of the
    // document that the settings it saves carry.
    EXPECT_FALSE(IsTicked(view, kQVCmdID_TrackShowHideMarkers));
    EXPECT_TRUE(Perform(view, kQVCmdID_TrackShowHideMarkers));
    EXPECT_TRUE(IsTicked(view, kQVCmdID_TrackShowHideMarkers));
    EXPECT_EQ(bridge->GetRenderer().GetViewModes(), kCRendererViewMarkers);
    EXPECT_TRUE(document->IsModifiedWeak());
    AKDictionary settings;
    ASSERT_TRUE(document->GrabUserSettingsFromDocument(&settings));
    unsigned int modes = 0;
    EXPECT_TRUE(AKValueGetasUInt(settings.GetValue(AKString("Global.ViewModes")), &modes, true));
    EXPECT_EQ(modes, kCRendererViewMarkers);

    // Settings applied to the document reach the renderer.
    AKDictionary applied;
    AKDictionary global;
    global.SetValue(AKString("ViewModes"), AKValueSetasUInt(kCRendererViewRegions));
    applied.SetValue(AKString("Global"), AKValueSetasAKDictionary(global));
    EXPECT_TRUE(document->ApplyUserSettingsToDocument(applied));
    EXPECT_EQ(bridge->GetRenderer().GetViewModes(), kCRendererViewRegions);

    // A plain Escape is the view's, whatever it undoes.
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    view->keyStateChanged(false);
}
