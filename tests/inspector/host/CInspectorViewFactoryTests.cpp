// The program's document windows with the inspector: with this library's
// factory installed, a document made as the program makes it shows the
// renderer bridge with the inspector column beside it. Run under xvfb-run.

#include "inspector/host/CInspectorViewFactory.h"

#include "app/documents/CDocWindow.h"
#include "app/documents/CDocWindowView.h"
#include "app/documents/CDocument.h"
#include "app/shell/CGandlerLibext.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "docview/host/CRendererBridge.h"
#include "inspector/view/CInspectorView.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibEnv.h"
#include "tests/app/support/JCWindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Starts the engine once for the whole program. GoogleTest tears environments down in reverse
// order of registration, so this one ends while the toolkit is still up.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A non-zero result returns here, before the extended functions are installed.
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        QVGandler::sShared.SetQVLibExtendedFunctions(new CGandlerLibext());
    }
    void TearDown() override
    {
        // The document manager ends first, while the library environment is still initialised.
        QVDocumentMgr::sShared.Terminate();
        QVLibEnv::Terminate();
    }
};

// The toolkit first: the engine's documents close their windows at its end.
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());
::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());

// Each test gets its own factory, registered by address, so the registration has to be cleared
// before the fixture is destroyed.
class CInspectorViewFactoryTest : public ::testing::Test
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
        // Runs even when SetUp skipped the test, so there may be no document to close.
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, &cancelled);
        CDocViewFactory::Install(nullptr);
    }

    // Returns null when there is no active document or it is not a CDocument. A failed command is
    // only recorded, as ASSERT_EQ cannot be used in a function returning a value, so callers check
    // the pointer.
    static CDocument* NewDocument()
    {
        QVGandlerParam param;
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentNew(param, false), 0);
        return dynamic_cast<CDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    }

    CInspectorViewFactory mFactory;
};

}  // namespace

TEST_F(CInspectorViewFactoryTest, ADocumentWindowShowsTheInspectorColumnBesideTheRendererBridge)
{
    CDocument* const document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindowView* const view = document->GetDocWindow()->GetDocWindowView();
    ASSERT_NE(view, nullptr);
    // The cast gives null for a missing view as well as for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<CRendererBridge*>(view->GetRendererBridge()), nullptr);
    EXPECT_NE(dynamic_cast<CInspectorView*>(view->GetInspectorView()), nullptr) << "the column is the inspector";
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(view->GetInspectorMidiView(), nullptr);
    EXPECT_EQ(view->GetInspectorMidiView()->getName(), "MidiInspector");
}
