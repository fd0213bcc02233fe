// The program's document windows with the inspector: with this library's
// factory installed, a document made as the program makes it shows the
// renderer bridge with the inspector column beside it. Run under xvfb-run.

#include "insp/host/CInspViewFactory.h"

#include "app/documents/CDocWindow.h"
#include "app/documents/CDocWindowView.h"
#include "app/documents/CDocument.h"
#include "app/shell/CGandlerLibext.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocumentHold.h"
#include "viewhost/bridge/CRendererBridge.h"
#include "insp/midi/CInspMidiView.h"
#include "insp/view/CInspView.h"
#include "control/commands/QVCommands.h"
#include "control/midi/QVMidiGandler.h"
#include "control/midi/QVMidiPatcher.h"
#include "docview/selection/CTreeSelector.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/params/QVParamInfo.h"
#include "engine/params/QVParams.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "tests/app/support/JCWindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Holds the process-wide engine state that the tests in this binary share. Google Test sets up
// global environments in the order they were added and tears them down in reverse, so this one
// starts after the toolkit and ends before it.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once, so the tables and handlers below are not built on
        // a library that did not start.
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        // The tables the program builds at start: commands (the selection
        // block's menus) and parameters (the MIDI rows' names).
        QVCommands::BuildCommandInfoList();
        QVParams::BuildParamInfoList();
        QVMidiGandler::sShared.InitializeWithCurrentPrefs();
        QVGandler::sShared.SetQVLibExtendedFunctions(new CGandlerLibext());
    }
    void TearDown() override
    {
        // Teardown goes against the order of SetUp: documents end first, while the MIDI handler
        // and the library are still up, and the library goes last.
        QVDocumentMgr::sShared.Terminate();
        QVMidiGandler::sShared.Terminate();
        QVLibEnv::Terminate();
    }
};

// The toolkit first: the engine's documents close their windows at its end.
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// Gives each test its own factory and leaves no document or installed factory behind for the next
// one.
class CInspViewFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        CDocViewFactory::Install(&mFactory);
    }
    // Google Test calls this even when SetUp skipped the test, so it must also work when no
    // factory was installed and no document was made.
    void TearDown() override
    {
        bool cancelled = false;
        // Documents close while the factory is still installed; uninstalling comes after their
        // windows are dealt with.
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, &cancelled);
        // The installed pointer refers to a member of this fixture, which is destroyed right after
        // TearDown, so it has to be cleared here.
        CDocViewFactory::Install(nullptr);
    }

    // Runs the program's own New command and then asks the manager for the active document. The
    // result is null when there is none or it is of another class, so callers assert on it. The
    // check inside is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static CDocument* NewDocument()
    {
        QVGandlerParam param;
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentNew(param, false), 0);
        return dynamic_cast<CDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    }

    CInspViewFactory mFactory;
};

}  // namespace

// The casts do two checks in one: dynamic_cast gives null both for a missing view and for a view
// of another class.
TEST_F(CInspViewFactoryTest, ADocumentWindowShowsTheInspectorColumnBesideTheRendererBridge)
{
    CDocument* const document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindowView* const view = document->GetDocWindow()->GetDocWindowView();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<CRendererBridge*>(view->GetRendererBridge()), nullptr);
    EXPECT_NE(dynamic_cast<CInspView*>(view->GetInspectorView()), nullptr) << "the column is the inspector";
    EXPECT_NE(dynamic_cast<CInspMidiView*>(view->GetInspectorMidiView()), nullptr) << "the strip is the MIDI one";
}

// Follows one strip through its whole life in a real window: opened by the document, filled from
// the selection, taught by a MIDI packet, then closed by its own button.
TEST_F(CInspViewFactoryTest, TheMidiStripOpensAlongTheBottomAndHearsTheMidiInput)
{
    CDocument* const document = NewDocument();
    ASSERT_NE(document, nullptr);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    handler->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    QVObjectSequence* sequence = nullptr;
    ASSERT_EQ(handler->DoEasyNewSequenceEmpty(&sequence, AKString("Intro")), 0);
    handler->DoEasyEnd();
    handler->SynchronizeFLFastLinks();

    CDocWindowView* const view = document->GetDocWindow()->GetDocWindowView();
    // A fixed size makes the strip's expected bounds below plain arithmetic.
    view->setBounds(0, 0, 1000, 700);
    auto* const strip = dynamic_cast<CInspMidiView*>(view->GetInspectorMidiView());
    ASSERT_NE(strip, nullptr);
    CTreeSelector& selector = dynamic_cast<CRendererBridge*>(view->GetRendererBridge())->GetRendererTreeSelector();

    ASSERT_TRUE(document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspectorMidi, 1));
    EXPECT_TRUE(strip->isVisible());
    // The top is 700 - 302 + 1 = 399, so 300 pixels of height end at 699. With x from 1 to 999,
    // one pixel stays free at the left, right and bottom.
    EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(1, 700 - 302 + 1, 998, 300));
    EXPECT_EQ(selector.GetTreeSelectMode(), kCTreeSelectModeMidi);
    ASSERT_TRUE(selector.LowDoObjectSelect(sequence, false, 1));
    // The idle pass is called by hand, as the test does not wait for a timer to run it.
    strip->idlingCallback();
    EXPECT_EQ(strip->GetTable().GetPatcher(), QVMidiGetPatcher(sequence));

    // A message learned on the MIDI input reaches the strip through the
    // document and its window.
    CInspMidiParamPatch* const volume = strip->GetTable().FindRow(kQVPrmID_Volume);
    ASSERT_NE(volume, nullptr);
    volume->buttonClicked(&volume->GetLearnButton());
    QVMidiGandler::sShared.SetMidiViewNotifier(&CDocument::ForwardMidiViewNotice, nullptr);
    // Status 0xB0 is a controller change on the first channel; 9 is the controller number, which
    // the row must show, and 64 its value.
    uint8_t const bytes[] = {0xB0, 9, 64};
    EXPECT_TRUE(QVMidiGandler::sShared.HandleReceivedMidiPacket(QVDocumentHold(document->GetDocumentID()), bytes, 3));
    // The handler is shared by the whole process, so the notifier is taken out again before later
    // tests use it.
    QVMidiGandler::sShared.SetMidiViewNotifier(nullptr, nullptr);
    strip->idlingCallback();
    EXPECT_EQ(volume->GetNumberField().getText(), "9");
    // The row has learned but still holds a request to end learning, so the patch is in learn mode
    // when the strip is closed below.
    EXPECT_EQ(volume->GetRequest(), kCInspMidiRequestEndLearn);

    // The strip's close button hides it through the document; the learning
    // ends with it.
    strip->buttonClicked(&strip->GetHeadTitle().getCloseButton());
    EXPECT_FALSE(view->IsInspectorMidiViewVisible());
    EXPECT_EQ(selector.GetTreeSelectMode(), 0u);
    EXPECT_FALSE(QVMidiGetPatcher(sequence)->FindParamByTemplateID(kQVPrmID_Volume)->IsModeLearn());
}
