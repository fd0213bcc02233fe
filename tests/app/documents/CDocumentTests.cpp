// Documents in their windows, made through the engine's command handler as
// the program makes them: new and open with their warnings, save and save as
// through the chooser, the question before closing unsaved changes, the
// edited mark, the window's bounds in the view settings, the layout of the
// side views and full screen. Alerts and choosers are answered by scripted
// drivers.

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/documents/CDocWindow.h"
#include "app/documents/CDocWindowView.h"
#include "app/documents/CDocument.h"
#include "app/documents/CDocViewBridge.h"
#include "app/documents/CDocViewFactory.h"
#include "app/documents/CRendererBridgeStandIn.h"
#include "app/shell/CGandlerLibext.h"
#include "app/toolkit/JCIdlingCenter.h"
#include "app/toolkit/JCStrings.h"
#include "app/toolkit/JCWindowOnScreen.h"
#include "control/commands/QVCommands.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "engine/documents/QVDocumentHold.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/tracks/QVObjectTrack.h"
#include "tree/AKTree.h"
#include "engine/environment/QVLibEnv.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/values/AKDictionary.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

// What an alert showed, and the button pressed ("" closes it without one).
struct AlertSeen {
    juce::String message;
    juce::StringArray buttons;
};

JCModalDriver AnswerAlert(juce::String const& button, AlertSeen* seen)
{
    return JCModalDriver([=](juce::Component& modal) {
        auto* alert = dynamic_cast<JCAlertWindow*>(&modal);
        if (alert == nullptr)
            return false;
        seen->message = alert->getMessageText();
        seen->buttons.clear();
        JCFindComponent<juce::Button>(modal, [&](juce::Button& b) {
            seen->buttons.add(b.getButtonText());
            return false;
        });
        if (button.isEmpty())
            alert->exitModalState(0);
        else
            alert->triggerButtonClick(button);
        return true;
    });
}

// Answers the alerts one after the other with these buttons. A button's
// click reaches its alert through the message queue, so the alert just
// answered may still be the modal one at the next look: it is answered once.
class AlertSequence
{
public:
    explicit AlertSequence(juce::StringArray buttons)
        : mDriver([this, buttons](juce::Component& modal) {
              auto* alert = dynamic_cast<JCAlertWindow*>(&modal);
              if (alert == nullptr || alert == mAnswered.getComponent() ||
                  static_cast<int>(mSeen.size()) >= buttons.size())
                  return false;
              mAnswered = alert;
              mSeen.push_back(alert->getMessageText());
              alert->triggerButtonClick(buttons[static_cast<int>(mSeen.size()) - 1]);
              return static_cast<int>(mSeen.size()) == buttons.size();
          })
    {}
    std::vector<juce::String> const& Seen() const { return mSeen; }

private:
    std::vector<juce::String> mSeen;
    juce::Component::SafePointer<juce::Component> mAnswered;
    JCModalDriver mDriver;
};

// Types a name into the save browser, noting the name it offered, then
// presses "Save". (Whether its name field takes the keyboard focus is seen
// end to end, on an X server of the test's own: test programs that share a
// display take the focus from each other.)
JCModalDriver AnswerSaveBrowser(juce::File const& folder, juce::String const& name, juce::String* offered)
{
    return JCModalDriver([=](juce::Component& modal) {
        auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
        juce::Button* save = JCFindButton(modal, "Save");
        if (browser == nullptr || save == nullptr)
            return false;
        *offered = browser->GetFileName();
        browser->SetRoot(JC2AKFilePath(folder, true));
        browser->SetFileName(name);
        save->triggerClick();
        return true;
    });
}

class CDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JCDialogSetUseSystemChoosers(false);
        mFolder = juce::File(mTemp.Path());
    }

    void TearDown() override
    {
        // Whatever a test left open closes without a question.
        bool cancelled = false;
        QVDocumentMgr::sShared.DoCloseAllDocuments(0, &cancelled);
    }

    // A new document, as the New command makes it.
    static CDocument* NewDocument(bool interactive = true)
    {
        QVGandlerParam param;
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentNew(param, interactive), 0);
        return dynamic_cast<CDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    }

    static bool IsOpen(QVDocumentID id) { return QVDocumentMgr::sShared.GetDocumentByID(id) != nullptr; }

    static void Close(CDocument* document, unsigned int flags, bool* cancelled)
    {
        document->DoDocumentClose(flags, cancelled);
    }

    juce::File File(juce::String const& name) const { return mFolder.getChildFile(name); }

    SoundFixtures::TempFolder mTemp;
    juce::File mFolder;
};

TEST_F(CDocumentTest, NewDocumentsAreUntitledInWindowsOfTheirOwnThatFollowTheEditedState)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* first = NewDocument();
    CDocument* second = NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    juce::String const name = AK2JCString(first->GetDocumentName());
    ASSERT_TRUE(name.startsWith("Untitled ")) << name;
    int const number = name.fromFirstOccurrenceOf(" ", false, false).getIntValue();
    EXPECT_EQ(AK2JCString(second->GetDocumentName()), "Untitled " + juce::String(number + 1));

    CDocWindow* window = first->GetDocWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window, second->GetDocWindow());
    EXPECT_EQ(first->GetUIFrameworkWindowPtr(), static_cast<void*>(static_cast<juce::Component*>(window)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), name);
    EXPECT_NE(window->getMenuBarComponent(), nullptr) << "every document window carries the menus";
    EXPECT_GE(window->getWidth(), CDocWindow::kMinimumWidth);
    EXPECT_GE(window->getHeight(), CDocWindow::kMinimumHeight);

    // The first idle pass gives the view the keyboard focus.
    EXPECT_EQ(first->GetPendingFocusCommand(), kQVCmdID_DocumentNew);
    first->idlingCallback();
    EXPECT_EQ(first->GetPendingFocusCommand(), 0);
    juce::Component* view = window->GetDocWindowView()->GetRendererComponent();
    EXPECT_TRUE(view->hasKeyboardFocus(false));
    // Focus given to the window itself (a click on its title bar, the
    // Window menu) goes on to the view, whose keys are the view's commands.
    second->GetDocWindow()->grabKeyboardFocus();
    EXPECT_TRUE(second->GetDocWindow()->GetDocWindowView()->GetRendererComponent()->hasKeyboardFocus(false));
    window->grabKeyboardFocus();
    EXPECT_TRUE(view->hasKeyboardFocus(false));

    first->SetModified(kQVDocumentModifiedStrong);
    EXPECT_EQ(window->getName(), name) << "the mark waits for the idle pass";
    first->idlingCallback();
    EXPECT_EQ(window->getName(), "*" + name);
    first->SetModified(0);
    first->idlingCallback();
    EXPECT_EQ(window->getName(), name);

    // Through the idling centre's passes, 50 ms apart: the mark follows a
    // change within 250 ms.
    double const start = 1000.0;
    JCIdlingCenter::sShared.doGlobalIdlingAt(start);
    first->SetModified(kQVDocumentModifiedStrong);
    for (double t = start + 0.05; t < start + 0.2; t += 0.05)
        JCIdlingCenter::sShared.doGlobalIdlingAt(t);
    EXPECT_EQ(window->getName(), name) << "not before its period";
    JCIdlingCenter::sShared.doGlobalIdlingAt(start + 0.25);
    EXPECT_EQ(window->getName(), "*" + name);
    first->SetModified(0);
    JCIdlingCenter::sShared.doGlobalIdlingAt(start + 0.5);
    EXPECT_EQ(window->getName(), name);
    EXPECT_EQ(second->GetDocWindow()->getName(), AK2JCString(second->GetDocumentName()));
}

// A second document's window does not hide the first: it opens a step down
// and right, and so does one whose saved place is that of an open window.
TEST_F(CDocumentTest, ANewOrOpenedWindowDoesNotCoverAnotherDocumentsWindow)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* first = NewDocument();
    CDocument* second = NewDocument();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->GetDocWindow()->isVisible());
    juce::Rectangle<int> const under = first->GetDocWindow()->GetContentBounds();
    juce::Rectangle<int> const over = second->GetDocWindow()->GetContentBounds();
    EXPECT_NE(over.getTopLeft(), under.getTopLeft());
    EXPECT_GT(over.getX(), under.getX());
    EXPECT_GT(over.getY(), under.getY());

    // Settings that put the second window exactly over the first.
    AKDictionary place;
    for (auto const& [key, value] :
         {std::make_pair(kKey_PosX, under.getX()), std::make_pair(kKey_PosY, under.getY())}) {
        AKValue number;
        number.SetasInteger(value);
        place.SetValue(AKString(key), number);
    }
    AKValue holder;
    holder.SetasAKDictionary(place);
    AKDictionary settings;
    settings.SetValue(AKString(kDocWindowID), holder);
    second->ApplyUserSettingsToDocument(settings);
    EXPECT_NE(second->GetDocWindow()->GetContentBounds().getTopLeft(), under.getTopLeft());
}

// A document's window comes to the front as the document is made, before
// its new or open runs (an open then reads its objects, the windows live):
// the document active before stays active, for OSC and MIDI, until the new
// one is whole.
TEST_F(CDocumentTest, ADocumentBecomesActiveOnlyOnceItsNewOrOpenHasSucceeded)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* const first = NewDocument();
    ASSERT_NE(first, nullptr);
    QVDocumentID const before = first->GetDocumentID();
    ASSERT_EQ(QVDocumentMgr::sShared.GetActiveDocumentID(), before);
    auto* const made = new CDocument(first->GetDocumentType(), 0);
    made->GetDocWindow()->toFront(true);
    EXPECT_EQ(QVDocumentMgr::sShared.GetActiveDocumentID(), before);
    ASSERT_EQ(made->OnDocumentNew(AKString("Made"), 0, false), 0);
    EXPECT_EQ(QVDocumentMgr::sShared.GetActiveDocumentID(), made->GetDocumentID())
        << "its window came to the front once it was whole";
}

TEST_F(CDocumentTest, OpeningAMissingFileWarnsWithTheDocumentsNameAndTheCode)
{
    JC_SKIP_WITHOUT_DISPLAY();
    unsigned int const before = QVDocumentMgr::sShared.CountDocuments();
    AlertSeen seen;
    int status = 0;
    {
        JCModalDriver const driver = AnswerAlert("Ok", &seen);
        QVGandlerParam param;
        param.WithOptionAsAKFilePath("DocPath", JC2AKFilePath(File("Missing.qvd"), false));
        status = QVGandler::sShared.DoCmd_DocumentOpen(param, true);
        EXPECT_TRUE(driver.HasActed());
    }
    EXPECT_NE(status, 0);
    EXPECT_TRUE(seen.message.startsWith("Failed to open the document \"Missing\".")) << seen.message;
    EXPECT_TRUE(seen.message.contains("(Error " + juce::String(status) + " ")) << seen.message;
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), before) << "the failed document is gone";

    // From a script the failure shows nothing.
    JCModalDriver const silent = AnswerAlert("Ok", &seen);
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("DocPath", JC2AKFilePath(File("Missing.qvd"), false));
    EXPECT_NE(QVGandler::sShared.DoCmd_DocumentOpen(param, false), 0);
    EXPECT_FALSE(silent.HasActed());
}

TEST_F(CDocumentTest, SaveAsRefusesAnExistingFileUnlessAllowedAndTheChooserSavesUnderTheTypedName)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(kQVDocumentModifiedStrong);
    juce::File const existing = File("Existing.qvd");
    ASSERT_TRUE(existing.replaceWithText("kept"));

    bool cancelled = true;
    EXPECT_NE(document->DoDocumentSaveAs(JC2AKFilePath(existing, false), 0, &cancelled), 0);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(existing.loadFileAsString(), "kept");
    EXPECT_EQ(document->DoDocumentSaveAs(JC2AKFilePath(existing, false), kCDocFlagOverwrite, &cancelled), 0);
    EXPECT_NE(existing.loadFileAsString(), "kept");
    EXPECT_EQ(document->GetDocWindow()->getName(), "Existing");

    // Interactive: the chooser offers the document's name; the typed name is
    // saved, replacing nothing.
    CDocument* other = NewDocument();
    ASSERT_NE(other, nullptr);
    juce::String const offered = AK2JCString(other->GetDocumentName()) + ".qvd";
    other->SetModified(kQVDocumentModifiedStrong);
    juce::String offeredName;
    {
        JCModalDriver const driver = AnswerSaveBrowser(mFolder, "Concert", &offeredName);
        EXPECT_EQ(other->DoDocumentSave(kCDocFlagInteractive, &cancelled), 0);
        EXPECT_TRUE(driver.HasActed());
    }
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(offeredName, offered);
    EXPECT_TRUE(File("Concert.qvd").existsAsFile());
    EXPECT_EQ(other->GetDocWindow()->getName(), "Concert");
    EXPECT_FALSE(other->IsModified());

    // A cancelled chooser reports the cancel and saves nothing.
    other->SetModified(kQVDocumentModifiedStrong);
    {
        JCModalDriver const driver([](juce::Component& modal) {
            juce::Button* cancel = JCFindButton(modal, "Cancel");
            if (JCFindComponent<JCRawFileBrowser>(modal) == nullptr || cancel == nullptr)
                return false;
            cancel->triggerClick();
            return true;
        });
        EXPECT_EQ(other->DoDocumentSaveAs(other->GetDocumentFilePath(), kCDocFlagInteractive, &cancelled), 0);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(other->IsModified());
}

// A new document's save chooser starts in the documents' folder by that
// folder's own bytes (a Latin-1 letter in its name), and the document is
// saved there under the name typed.
TEST_F(CDocumentTest, TheSaveChooserStartsInADocumentsFolderNamedInLatin1)
{
    JC_SKIP_WITHOUT_DISPLAY();
    std::string const folder = mFolder.getFullPathName().toStdString() + "/docs\xE9/";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    AKFilePath const before = QVDocumentMgr::sShared.GetDocumentsBasePath();
    QVDocumentMgr::sShared.SetDocumentsBasePath(AKFilePath(AKEnginePathTextFromSystemText(folder)));
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(kQVDocumentModifiedStrong);
    juce::String const name = AK2JCString(document->GetDocumentName()) + ".qvd";
    std::string root;
    juce::String offered;
    bool cancelled = true;
    {
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
            juce::Button* save = JCFindButton(modal, "Save");
            if (browser == nullptr || save == nullptr)
                return false;
            root = AKSystemTextFromEnginePathText(browser->GetRoot().String());
            offered = browser->GetFileName();
            browser->SetFileName("Concert");
            save->triggerClick();
            return true;
        });
        EXPECT_EQ(document->DoDocumentSave(kCDocFlagInteractive, &cancelled), 0);
    }
    QVDocumentMgr::sShared.SetDocumentsBasePath(before);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(root, folder);
    EXPECT_EQ(offered, name);
    struct stat saved = {};
    EXPECT_EQ(stat((folder + "Concert.qvd").c_str(), &saved), 0) << "not saved in " << folder;
}

TEST_F(CDocumentTest, ClosingAModifiedDocumentAsksAndOnlyTheUsersAnswerLosesChanges)
{
    JC_SKIP_WITHOUT_DISPLAY();
    struct Case {
        char const* button;  // "" closes the alert without a button
        bool closed;
    };
    for (Case const c : {Case{"Cancel", false}, Case{"", false}, Case{"Don't Save", true}}) {
        CDocument* document = NewDocument();
        ASSERT_NE(document, nullptr);
        QVDocumentID const id = document->GetDocumentID();
        juce::String const name = AK2JCString(document->GetDocumentName());
        document->SetModified(kQVDocumentModifiedStrong);
        AlertSeen seen;
        bool cancelled = false;
        {
            JCModalDriver const driver = AnswerAlert(c.button, &seen);
            Close(document, kCDocFlagInteractive, &cancelled);
            EXPECT_TRUE(driver.HasActed()) << c.button;
        }
        EXPECT_EQ(seen.message, "Do you want to save the changes to \"" + name + "\" before closing ?");
        seen.buttons.sort(false);
        EXPECT_EQ(seen.buttons, (juce::StringArray{"Cancel", "Don't Save", "Save"}));
        EXPECT_EQ(IsOpen(id), !c.closed) << c.button;
        EXPECT_EQ(cancelled, !c.closed) << c.button;
    }
}

TEST_F(CDocumentTest, ASaveThatFailsDuringTheCloseKeepsTheDocumentOpen)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(kQVDocumentModifiedStrong);
    juce::File const file = File("Stage.qvd");
    bool cancelled = false;
    ASSERT_EQ(document->DoDocumentSaveAs(JC2AKFilePath(file, false), 0, &cancelled), 0);
    QVDocumentID const id = document->GetDocumentID();

    // The file's place is taken by a folder: the next save fails.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());
    document->SetModified(kQVDocumentModifiedStrong);
    {
        AlertSequence const alerts({"Save", "Ok"});
        Close(document, kCDocFlagInteractive, &cancelled);
        ASSERT_EQ(alerts.Seen().size(), 2u);
        // The alert names the file and tells why.
        EXPECT_TRUE(alerts.Seen()[1].startsWith("Failed to save the document \"Stage\" to \"" + file.getFullPathName() +
                                                "\": a folder has that name."))
            << alerts.Seen()[1];
    }
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(IsOpen(id)) << "the unsaved changes are still there";
    EXPECT_TRUE(document->IsModified());

    // Once the file can be written, "Save" saves and closes.
    ASSERT_TRUE(file.deleteRecursively());
    {
        AlertSequence const alerts({"Save"});
        Close(document, kCDocFlagInteractive, &cancelled);
    }
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(IsOpen(id));
    EXPECT_TRUE(file.existsAsFile());
}

TEST_F(CDocumentTest, ASaveFailureShowsAFileNameNotUtf8WithAReplacementForEachByte)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    // "Scène" in Latin-1: its 0xE8 is no UTF-8, and the toolkit would draw
    // it as another character.
    std::string const bytes = mTemp.Path() + "/Sc\xE8ne.qvd";
    bool cancelled = false;
    ASSERT_EQ(
        document->DoDocumentSaveAs(JC2AKFilePath(juce::File(JCPathTextOfSystemText(bytes)), false), 0, &cancelled), 0);
    ASSERT_TRUE(std::filesystem::is_regular_file(bytes));

    // A folder takes the file's place: the alert tells so, seen through the
    // name's own bytes.
    ASSERT_TRUE(std::filesystem::remove(bytes));
    ASSERT_TRUE(std::filesystem::create_directory(bytes));
    document->SetModified(kQVDocumentModifiedStrong);
    {
        AlertSequence const alerts({"Ok"});
        EXPECT_NE(document->DoDocumentSave(kCDocFlagInteractive, &cancelled), 0);
        ASSERT_EQ(alerts.Seen().size(), 1u);
        std::string const shown = "Sc\xEF\xBF\xBDne";
        std::string const told = "Failed to save the document \"" + shown + "\" to \"" +
                                 mFolder.getFullPathName().toStdString() + "/" + shown +
                                 ".qvd\": a folder has that name.";
        EXPECT_EQ(alerts.Seen()[0].toStdString().substr(0, told.size()), told);
    }
}

// A volume that another thread streams (as OSC and MIDI do) while the
// close question's save writes a document of 300 sequences, up to the
// file's rename into place: the last value is not in that file, so the
// question comes again, and its save holds the value before the window
// closes.
TEST_F(CDocumentTest, AValueChangedWhileTheClosingSaveWritesBringsTheQuestionBack)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(document);
    ASSERT_NE(handler, nullptr);
    QVObjectSequence* watched = nullptr;
    for (int i = 0; i < 300; ++i) {
        QVObjectTrack* track = AKNew<QVObjectTrack>("%s", "");
        ASSERT_EQ(handler->DoEasyNewSequenceWithNewTrack(&watched, AKString("S"), &track), 0);
    }
    document->SynchronizeAllAndNotifyGandlerListeners();
    juce::File const file = File("Stream.qvd");
    bool cancelled = false;
    ASSERT_EQ(document->DoDocumentSaveAs(JC2AKFilePath(file, false), 0, &cancelled), 0);
    QVDocumentID const id = document->GetDocumentID();

    // The first save of the close ends the stream: it puts a new file in
    // place or writes this one again (the toolkit's time has whole seconds,
    // too coarse for two saves in one second).
    std::string const path = file.getFullPathName().toStdString();
    struct stat before = {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    auto const unsaved = [&] {
        struct stat now = {};
        return ::stat(path.c_str(), &now) == 0 && now.st_ino == before.st_ino &&
               now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    };
    std::atomic<double> last{0.0};
    std::thread door([&] {
        // Holds the document as a door does: a close waits for it.
        QVDocumentHold const hold(id);
        for (int step = 0; hold.Get() != nullptr && unsaved(); ++step) {
            double const volume = -40.0 + 0.01 * (step % 4000);
            watched->SetUserVolume(volume);
            last.store(volume);
        }
    });
    while (last.load() == 0.0)
        std::this_thread::yield();
    {
        AlertSequence const alerts({"Save", "Save"});
        Close(document, kCDocFlagInteractive, &cancelled);
        EXPECT_EQ(alerts.Seen().size(), 2u) << "the close took a save that left the document modified";
    }
    door.join();
    EXPECT_FALSE(IsOpen(id));
    // The streamed sequence is the last one made.
    double inFile = NAN;
    QVDocument* const saved = new QVDocument(0, kQVDocumentFlagPrivate);
    if (saved->OnDocumentOpen(JC2AKFilePath(file, false), 0, true) == 0) {
        for (AKNode const* node : saved->GetTree()->GetNodes()) {
            if (node->GetObject() != nullptr && node->GetObject()->IsKindOfT<QVObjectSequence>())
                inFile = static_cast<QVObjectSequence*>(node->GetObject())->GetUserVolume();
        }
    }
    saved->Delete();
    EXPECT_NEAR(inFile, last.load(), 1e-5) << "the last value is not in the file";
}

TEST_F(CDocumentTest, ClosingFromAScriptOrSilentlyAsksNothing)
{
    JC_SKIP_WITHOUT_DISPLAY();
    for (unsigned int flags : {0u, kCDocFlagInteractive | kCDocFlagCloseSilently}) {
        CDocument* document = NewDocument();
        ASSERT_NE(document, nullptr);
        QVDocumentID const id = document->GetDocumentID();
        document->SetModified(kQVDocumentModifiedStrong);
        AlertSeen seen;
        JCModalDriver const driver = AnswerAlert("Cancel", &seen);
        bool cancelled = true;
        Close(document, flags, &cancelled);
        EXPECT_FALSE(driver.HasActed()) << flags;
        EXPECT_FALSE(cancelled);
        EXPECT_FALSE(IsOpen(id)) << flags;
    }
}

TEST_F(CDocumentTest, TheWindowsBoundsTravelWithTheViewSettings)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    juce::Rectangle<int> const placed = window->GetContentBounds();

    AKDictionary settings;
    EXPECT_TRUE(document->ApplyUserSettingsToDocument(settings));
    EXPECT_EQ(window->GetContentBounds(), placed) << "no \"Window\"";
    AKValue empty;
    empty.SetasAKDictionary(AKDictionary());
    settings.SetValue(AKString(kDocWindowID), empty);
    document->ApplyUserSettingsToDocument(settings);
    EXPECT_EQ(window->GetContentBounds(), placed) << "an empty \"Window\"";

    AKDictionary onlyWidth;
    AKValue width;
    width.SetasInteger(700);
    onlyWidth.SetValue(AKString(kKey_Width), width);
    AKValue holder;
    holder.SetasAKDictionary(onlyWidth);
    settings.SetValue(AKString(kDocWindowID), holder);
    document->ApplyUserSettingsToDocument(settings);
    EXPECT_EQ(window->GetContentBounds(), placed.withWidth(700));

    AKDictionary grabbed;
    grabbed.SetValue(AKString("Stale"), width);
    EXPECT_TRUE(document->GrabUserSettingsFromDocument(&grabbed));
    EXPECT_FALSE(grabbed.ContainsKey(AKString("Stale"))) << "the dictionary is emptied first";
    AKDictionary const* bounds = grabbed.GetValue(AKString(kDocWindowID)).GetasAKDictionary();
    ASSERT_NE(bounds, nullptr);
    long long value = 0;
    ASSERT_TRUE(bounds->GetValue(AKString(kKey_PosX)).GetasInteger(&value, false));
    EXPECT_EQ(value, placed.getX());
    ASSERT_TRUE(bounds->GetValue(AKString(kKey_PosY)).GetasInteger(&value, false));
    EXPECT_EQ(value, placed.getY());
    ASSERT_TRUE(bounds->GetValue(AKString(kKey_Width)).GetasInteger(&value, false));
    EXPECT_EQ(value, 700);
    ASSERT_TRUE(bounds->GetValue(AKString(kKey_Height)).GetasInteger(&value, false));
    EXPECT_EQ(value, placed.getHeight());

    // Values of the wrong kind change nothing; sizes past the screen are
    // brought back to it.
    juce::Rectangle<int> const before = window->GetContentBounds();
    AKValue notADictionary;
    notADictionary.SetasInteger(3);
    settings.SetValue(AKString(kDocWindowID), notADictionary);
    document->ApplyUserSettingsToDocument(settings);
    EXPECT_EQ(window->GetContentBounds(), before);
    AKDictionary odd;
    AKValue text;
    text.SetasAKString(AKString("wide"));
    odd.SetValue(AKString(kKey_Width), text);
    AKValue huge;
    huge.SetasInteger(1000000000000LL);
    odd.SetValue(AKString(kKey_Height), huge);
    holder.SetasAKDictionary(odd);
    settings.SetValue(AKString(kDocWindowID), holder);
    document->ApplyUserSettingsToDocument(settings);
    juce::Rectangle<int> const work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(window->getWidth(), before.getWidth());
    EXPECT_EQ(window->GetContentBounds().getBottom(), work.getBottom()) << "as tall as the screen allows";

    // Bounds off the screen come back onto it.
    AKDictionary offScreen;
    AKValue far;
    far.SetasInteger(-5000);
    offScreen.SetValue(AKString(kKey_PosX), far);
    offScreen.SetValue(AKString(kKey_PosY), far);
    holder.SetasAKDictionary(offScreen);
    settings.SetValue(AKString(kDocWindowID), holder);
    document->ApplyUserSettingsToDocument(settings);
    juce::Rectangle<int> const screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE(screen.contains(window->GetContentBounds().getTopLeft())) << window->GetContentBounds().toString();
}

TEST_F(CDocumentTest, SideViewsAndFullScreenShareTheWindowWithTheDocumentsView)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindowView* view = document->GetDocWindow()->GetDocWindowView();
    ASSERT_NE(view, nullptr);
    view->setSize(1000, 700);
    juce::Component* renderer = view->GetRendererComponent();
    juce::Component* inspector = view->GetInspectorView();
    juce::Component* midi = view->GetInspectorMidiView();
    EXPECT_EQ(renderer->getBounds(), juce::Rectangle<int>(1, 1, 998, 698));
    EXPECT_EQ(view->getComponentAt(500, 350), renderer) << "clicks reach the document's view";
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_FALSE(midi->isVisible());

    EXPECT_TRUE(document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspector, kCDocViewShow));
    EXPECT_EQ(renderer->getBounds(), juce::Rectangle<int>(281, 1, 718, 698));
    EXPECT_EQ(inspector->getBounds(), juce::Rectangle<int>(1, 1, 278, 698));
    EXPECT_TRUE(document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspectorMidi, kCDocViewToggle));
    EXPECT_EQ(renderer->getBounds(), juce::Rectangle<int>(281, 1, 718, 396));
    EXPECT_EQ(midi->getBounds(), juce::Rectangle<int>(281, 399, 718, 300));
    EXPECT_TRUE(document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspector, kCDocViewHide));
    EXPECT_EQ(midi->getBounds(), juce::Rectangle<int>(1, 399, 998, 300));
    EXPECT_TRUE(document->DoCmd_DocumentShowDialogOrView(kCDocumentViewNone, kCDocViewShow));
    EXPECT_FALSE(document->DoCmd_DocumentShowDialogOrView(9, kCDocViewShow));
    document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspectorMidi, kCDocViewHide);

    // Full screen without side views: no margin; a side view brings it back.
    CDocWindow* window = document->GetDocWindow();
    window->SetFullScreen(true);
    ASSERT_TRUE(window->IsFullScreen());
    EXPECT_EQ(renderer->getBounds(), view->getLocalBounds());
    document->DoCmd_DocumentShowDialogOrView(kCDocumentViewInspector, kCDocViewShow);
    EXPECT_EQ(renderer->getY(), 1);
    EXPECT_EQ(renderer->getX(), 281);

    // One window at a time holds full screen.
    CDocument* second = NewDocument();
    ASSERT_NE(second, nullptr);
    second->GetDocWindow()->DoToggleFullScreen();
    EXPECT_FALSE(second->GetDocWindow()->IsFullScreen());
    EXPECT_TRUE(window->IsFullScreen());

    // Escape leaves it when the view does not use the key.
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_FALSE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));

    // Closing in full screen ends the kiosk mode.
    window->SetFullScreen(true);
    bool cancelled = true;
    Close(document, 0, &cancelled);
    EXPECT_EQ(juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    second->GetDocWindow()->SetFullScreen(true);
    EXPECT_TRUE(second->GetDocWindow()->IsFullScreen());
    second->GetDocWindow()->SetFullScreen(false);
}

TEST_F(CDocumentTest, TheWindowsCommandsToggleFullScreenAndTheSideViewsAndCloseWithTheQuestion)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    CDocWindow* window = document->GetDocWindow();
    CDocWindowView* view = window->GetDocWindowView();
    auto state = [](juce::ApplicationCommandTarget& target, int id) {
        juce::ApplicationCommandInfo info(id);
        target.getCommandInfo(id, info);
        return std::make_pair((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0,
                              (info.flags & juce::ApplicationCommandInfo::isTicked) != 0);
    };
    using State = std::pair<bool, bool>;
    EXPECT_EQ(state(*window, kQVCmdID_ViewShowHideInspector), State(true, false));
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(kQVCmdID_ViewShowHideInspector)));
    EXPECT_TRUE(view->IsInspectorViewVisible());
    EXPECT_EQ(state(*window, kQVCmdID_ViewShowHideInspector), State(true, true));
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(kQVCmdID_ViewShowHideInspectorMidi)));
    EXPECT_EQ(state(*window, kQVCmdID_ViewShowHideInspectorMidi), State(true, true));
    EXPECT_EQ(state(*window, kQVCmdID_ViewShowHideInstantHelp), State(true, false));
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(kQVCmdID_ViewToggleFullScreen)));
    EXPECT_TRUE(window->IsFullScreen());
    ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(kQVCmdID_ViewToggleFullScreen)));
    EXPECT_FALSE(window->IsFullScreen());
    // The view's own commands wait for the document's view to answer them.
    EXPECT_FALSE(state(*view, kQVCmdID_ViewZoomIn).first);
    EXPECT_FALSE(view->perform(juce::ApplicationCommandTarget::InvocationInfo(kQVCmdID_ViewZoomIn)));
    // Save follows the document's state.
    EXPECT_FALSE(state(*window, kQVCmdID_DocumentSave).first);
    document->SetModified(kQVDocumentModifiedStrong);
    EXPECT_TRUE(state(*window, kQVCmdID_DocumentSave).first);

    // Close asks, as the close button does.
    QVDocumentID const id = document->GetDocumentID();
    AlertSeen seen;
    {
        JCModalDriver const driver = AnswerAlert("Cancel", &seen);
        window->closeButtonPressed();
        EXPECT_TRUE(driver.HasActed());
    }
    EXPECT_TRUE(IsOpen(id));
    {
        JCModalDriver const driver = AnswerAlert("Don't Save", &seen);
        ASSERT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(kQVCmdID_DocumentClose)));
    }
    EXPECT_FALSE(IsOpen(id));
}

TEST_F(CDocumentTest, AnOpenedDocumentsWindowTakesTheBoundsItWasSavedWith)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* document = NewDocument();
    ASSERT_NE(document, nullptr);
    juce::Rectangle<int> const bounds(40, 60, 700, 400);
    JCWindowOnScreen::SetBounds(document->GetDocWindow(), bounds);
    ASSERT_EQ(document->GetDocWindow()->GetContentBounds(), bounds);
    document->SetModified(kQVDocumentModifiedStrong);
    juce::File const file = File("Placed.qvd");
    bool cancelled = false;
    ASSERT_EQ(document->DoDocumentSaveAs(JC2AKFilePath(file, false), 0, &cancelled), 0);
    Close(document, 0, &cancelled);

    QVGandlerParam param;
    param.WithOptionAsAKFilePath("DocPath", JC2AKFilePath(file, false));
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(param, true), 0);
    auto* opened = dynamic_cast<CDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocWindow()->GetContentBounds(), bounds);
    EXPECT_EQ(opened->GetDocWindow()->getName(), "Placed");
    EXPECT_TRUE(opened->GetDocWindow()->isVisible());
    EXPECT_EQ(opened->GetPendingFocusCommand(), kQVCmdID_DocumentOpen);
}

// Views of a higher layer's making, named, and the documents they were made for.
class NamedViewsFactory : public CDocViewFactory
{
public:
    class BridgeView : public juce::Component, public CDocViewBridge
    {
    public:
        bool DoMenuCommand(int commandID) override { return commandID == kQVCmdID_ViewZoomIn; }
    };

    juce::Component* CreateDocumentView(CDocument* document, CDocWindow*) override
    {
        documents.push_back(document);
        auto* view = new BridgeView();
        view->setName("View here");
        return view;
    }
    juce::Component* CreateInspectorView(CDocument*, CDocWindow*) override { return Named("Inspector here"); }
    juce::Component* CreateInspectorMidiView(CDocument*, CDocWindow*) override { return Named("MIDI here"); }

    std::vector<CDocument*> documents;

private:
    static juce::Component* Named(juce::String const& name)
    {
        auto* view = new juce::Component();
        view->setName(name);
        return view;
    }
};

TEST_F(CDocumentTest, TheWindowsViewsComeFromTheInstalledFactory)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CDocument* plain = NewDocument();
    ASSERT_NE(plain, nullptr);
    CDocWindowView* plainView = plain->GetDocWindow()->GetDocWindowView();
    EXPECT_NE(dynamic_cast<CRendererBridgeStandIn*>(plainView->GetRendererComponent()), nullptr);
    EXPECT_EQ(plainView->GetRendererBridge(), dynamic_cast<CDocViewBridge*>(plainView->GetRendererComponent()));
    EXPECT_EQ(plainView->GetInspectorView()->getName(), "Inspector");
    EXPECT_EQ(plainView->GetInspectorMidiView()->getName(), "MidiInspector");

    NamedViewsFactory factory;
    CDocViewFactory::Install(&factory);
    CDocument* made = NewDocument();
    CDocViewFactory::Install(nullptr);
    ASSERT_NE(made, nullptr);
    CDocWindowView* view = made->GetDocWindow()->GetDocWindowView();
    EXPECT_EQ(view->GetRendererComponent()->getName(), "View here");
    EXPECT_EQ(factory.documents, std::vector<CDocument*>{made});
    EXPECT_EQ(view->GetInspectorView()->getName(), "Inspector here");
    EXPECT_EQ(view->GetInspectorMidiView()->getName(), "MIDI here");
    EXPECT_FALSE(view->GetInspectorView()->isVisible()) << "the side views start hidden";
    // The window's commands reach the factory's document view first.
    ASSERT_NE(view->GetRendererBridge(), nullptr);
    EXPECT_TRUE(view->GetRendererBridge()->DoMenuCommand(kQVCmdID_ViewZoomIn));

    // Back to the plain views.
    CDocument* again = NewDocument();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(dynamic_cast<CRendererBridgeStandIn*>(again->GetDocWindow()->GetDocWindowView()->GetRendererComponent()),
              nullptr);
}

}  // namespace
