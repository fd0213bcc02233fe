// The end of start-up, counted in ticks of the application's timer: a
// document the system asks to open before the fourth tick opens on it,
// before the new-document rule is looked at; a later request replaces an
// earlier one; texts that are no absolute path are ignored; after start-up a
// request opens at once.

#include "app/shell/CApplication.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/preferences/QVPrefs.h"
#include "control/commands/QVCommands.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A CApplication is constructed without its initialise(), and its timer callback is called by
// hand, so that each test decides exactly when a start-up tick happens. Requests to open a
// document arrive through anotherInstanceStarted(), before or after the fourth tick, and the
// result is read from the shared document manager. The fixture first saves two documents to disk
// and closes them, so the manager is empty when a test begins. The new-document preference is
// shared too, so it is switched on for the test and put back afterwards.
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(QVLibEnv::Initialize(false), 0);
        gQVLib.realTime = false;
        QVCommands::BuildCommandInfoList();
    }
    void TearDown() override { QVLibEnv::Terminate(); }
};

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new EngineEnvironment());
::testing::Environment* const kToolkit = ::testing::AddGlobalTestEnvironment(new JCWindowTestEnvironment());

class StartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*>(nullptr); };
        // The preferences outlive the fixture, so the value found here is kept for TearDown.
        mKeptNewDocRule = QVPrefs::sShared.GetGeneralNewDocAtStartup();
        QVPrefs::sShared.SetGeneralNewDocAtStartup(true);
        for (char const* name : {"First", "Second"})
            SaveDocument(name);
        mApp = std::make_unique<CApplication>();
    }
    void TearDown() override
    {
        mApp.reset();
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
        QVPrefs::sShared.SetGeneralNewDocAtStartup(mKeptNewDocRule);
    }

    std::string Path(std::string const& name) const { return mFolder.File(name + ".qvd"); }

    // Makes a document, saves it and closes it again, leaving only the file. The save and the
    // close name no document, so they rely on the new one being current. A failed assertion here
    // leaves this function only, not the SetUp that called it.
    void SaveDocument(std::string const& name)
    {
        QVGandlerParam make;
        make.WithOptionAsAKString("Name", AKString(name.c_str()));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(make, false), 0);
        QVGandlerParam save;
        save.WithOptionAsAKFilePath("DocPath", AKFilePath(Path(name).c_str()));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(save, false), 0);
        QVGandlerParam close;
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    }

    // The file paths of the open documents (a new document's is its name).
    static std::vector<std::string> OpenDocuments()
    {
        // Tries the IDs 1 to 999, so the paths come out in ascending ID order and a document with
        // a higher ID would not be seen.
        std::vector<std::string> paths;
        for (unsigned int id = 1; id < 1000; ++id) {
            if (QVDocument* document = QVDocumentMgr::sShared.GetDocumentByID(id))
                paths.push_back(document->GetDocumentFilePath().String().StdString());
        }
        return paths;
    }

    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            mApp->timerCallback();
    }

    SoundFixtures::TempFolder mFolder;
    std::unique_ptr<CApplication> mApp;
    // Googletest runs TearDown even when SetUp stops early, and then this initial value is the one
    // written back.
    bool mKeptNewDocRule = true;
};

TEST_F(StartTest, ARequestBeforeTheFourthTickOpensOnItInsteadOfANewDocument)
{
    // The path comes in double quotes, as on a command line, and they must be stripped before the
    // file is looked for.
    mApp->anotherInstanceStarted("\"" + juce::String(Path("First")) + "\"");
    Ticks(3);
    EXPECT_FALSE(mApp->IsStartupComplete());
    EXPECT_TRUE(OpenDocuments().empty()) << "nothing opens during the first three ticks";
    Ticks(1);
    EXPECT_TRUE(mApp->IsStartupComplete());
    EXPECT_EQ(OpenDocuments(), std::vector<std::string>{Path("First")}) << "no extra empty document";
    // Eight further ticks show that the new-document rule is not merely postponed to a later tick.
    Ticks(8);
    EXPECT_EQ(OpenDocuments().size(), 1u);
}

TEST_F(StartTest, OfTwoRequestsOnlyTheLastOpens)
{
    mApp->anotherInstanceStarted(Path("First"));
    Ticks(2);
    // The leading spaces must be trimmed, or the text would not count as an absolute path. Two
    // ticks before and two after this request make the four of the start.
    mApp->anotherInstanceStarted("  " + juce::String(Path("Second")));
    Ticks(2);
    EXPECT_EQ(OpenDocuments(), std::vector<std::string>{Path("Second")});
}

TEST_F(StartTest, TextsThatAreNoAbsolutePathAreIgnored)
{
    for (char const* text : {"", "\"\"", "First.qvd", "  relative/First.qvd", "-psn_0_1234"})
        mApp->anotherInstanceStarted(text);
    Ticks(4);
    std::vector<std::string> const open = OpenDocuments();
    ASSERT_EQ(open.size(), 1u) << "the new-document rule applies";
    // rfind with position 0 only matches at the beginning, so this checks that the text starts
    // with "Untitled".
    EXPECT_EQ(open[0].rfind("Untitled", 0), 0u) << "a new document, without a file yet: " << open[0];

    QVDocumentMgr::sShared.DoCloseAllDocuments(0, nullptr);
    QVPrefs::sShared.SetGeneralNewDocAtStartup(false);
    // Swapping with an empty pointer destroys the old application first. Assigning the result of
    // make_unique directly would construct the second while the first still lives, and JUCE
    // expects one application instance at a time.
    std::unique_ptr<CApplication>().swap(mApp);
    mApp = std::make_unique<CApplication>();
    Ticks(4);
    EXPECT_TRUE(OpenDocuments().empty()) << "without the rule nothing opens";
}

TEST_F(StartTest, AfterStartUpARequestOpensAtOnce)
{
    // The rule is on, so the fourth tick leaves one untitled document. The request then adds the
    // second without a further tick, found at index 1.
    Ticks(4);
    ASSERT_EQ(OpenDocuments().size(), 1u);
    mApp->anotherInstanceStarted(Path("Second"));
    std::vector<std::string> const open = OpenDocuments();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1], Path("Second"));
    // A missing document fails in the engine and leaves nothing open.
    mApp->anotherInstanceStarted(Path("Missing"));
    EXPECT_EQ(OpenDocuments().size(), 2u);
}

}  // namespace
