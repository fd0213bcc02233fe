// The application's answers to the engine's command handler: alerts and
// questions, the choosers (driven through the toolkit's own browser), the
// standard windows by number and quitting without an application.

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/toolkit/JCStrings.h"
#include "app/shell/CGandlerLibext.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/support/SoundFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Presses the button of the next alert, noting its message and buttons.
JCModalDriver PressAlertButton(juce::String const& button, juce::String* message, juce::StringArray* buttons)
{
    // The lambda copies the pointers, not what they point to, so message and buttons must outlive
    // the driver. The button text is copied too.
    return JCModalDriver([=](juce::Component& modal) {
        auto* alert = dynamic_cast<JCAlertWindow*>(&modal);
        // False keeps the driver polling, so a modal component of another kind is passed over
        // until the alert shows or the driver's bound closes it.
        if (alert == nullptr)
            return false;
        *message = alert->getMessageText();
        // Emptied first because callers reuse one array over several alerts.
        buttons->clear();
        // The test refuses every button, so the search never stops early and visits the whole
        // tree, collecting each text on the way.
        JCFindComponent<juce::Button>(modal, [&](juce::Button& b) {
            buttons->add(b.getButtonText());
            return false;
        });
        alert->triggerButtonClick(button);
        return true;
    });
}

// Answers the next chooser: its folder, a name, then the button.
JCModalDriver Choose(juce::File const& folder, juce::String const& name, juce::String const& button)
{
    return JCModalDriver([=](juce::Component& modal) {
        // Looked up before anything is changed, so a dialog without that button is left untouched
        // for the next poll.
        juce::Button* pressed = JCFindButton(modal, button);
        if (pressed == nullptr)
            return false;
        if (auto* raw = JCFindComponent<JCRawFileBrowser>(modal)) {
            raw->SetRoot(JC2AKFilePath(folder, true));
            // An empty name leaves whatever name the chooser proposed.
            if (name.isNotEmpty())
                raw->SetFileName(name);
        } else if (auto* browser = JCFindComponent<juce::FileBrowserComponent>(modal)) {
            browser->setRoot(folder);
            if (name.isNotEmpty())
                browser->setFileName(name);
        } else {
            return false;
        }
        // triggerClick posts the click, so it is handled after this action has returned true and
        // with the folder and name already set.
        pressed->triggerClick();
        return true;
    });
}

TEST(CGandlerLibextTest, StandardWindowsByNumberAndQuittingWithoutTheApplication)
{
    CGandlerLibext host;
    // 0 and 9 sit just outside the known range of 1 to 8.
    for (int id : {-1, 0, 9, 100})
        EXPECT_EQ(host.DoDialogStandard(id), kQVGandlerDialogUnknown) << id;
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ(host.DoDialogStandard(id), 0) << id;
    // Starts as true so that a call writing false would show.
    bool cancelled = true;
    EXPECT_EQ(host.DoApplicationQuit(0x1000, &cancelled), 0);
    EXPECT_TRUE(cancelled) << "left as it was";
    // The program's documents come with a window, which needs a display.
    if (!JCWindowTestEnvironment::HasDisplay())
        return;
    std::unique_ptr<QVDocument> document(host.DoDocumentNew(1, 0));
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->IsInitialized()) << "made, not opened";
    EXPECT_NE(document->GetUIFrameworkWindowPtr(), nullptr);
    EXPECT_FALSE(static_cast<juce::Component*>(document->GetUIFrameworkWindowPtr())->isVisible())
        << "hidden until the document is made or opened";
}

TEST(CGandlerLibextTest, AlertsAndQuestionsAnswerAsTheUserDoes)
{
    JC_SKIP_WITHOUT_DISPLAY();
    CGandlerLibext host;
    juce::String message;
    juce::StringArray buttons;
    {
        // The driver must exist before the call, which does not return until the alert is
        // answered. The block ends it before another driver starts.
        JCModalDriver const driver = PressAlertButton("Ok", &message, &buttons);
        // The byte 8E is e acute in Mac Roman. The window must show it as the same letter, which
        // is C3 A9 in the UTF-8 text expected below.
        host.DoAlertMessage(AKString("Sound \"Caf\x8E.wav\" is missing."));
        EXPECT_TRUE(driver.HasActed());
    }
    EXPECT_EQ(message, juce::String(juce::CharPointer_UTF8("Sound \"Caf\xc3\xa9.wav\" is missing.")));
    EXPECT_EQ(buttons, juce::StringArray{"Ok"});
    struct Case {
        char const* button;
        bool answer;
    };
    for (Case const c : {Case{"Ok", true}, Case{"Cancel", false}}) {
        JCModalDriver const driver = PressAlertButton(c.button, &message, &buttons);
        EXPECT_EQ(host.DoAlertOkCancel(AKString("Go on?")), c.answer) << c.button;
        EXPECT_EQ(message, "Go on?");
        // Sorted so that the check does not depend on the order of the buttons in the window.
        buttons.sort(false);
        EXPECT_EQ(buttons, (juce::StringArray{"Cancel", "Ok"}));
    }
}

TEST(CGandlerLibextTest, ChoosersGiveTheChosenPathsOrNothing)
{
    JC_SKIP_WITHOUT_DISPLAY();
    // The driver can only reach toolkit components, so the system's own choosers are switched off
    // here and on again at the end.
    JCDialogSetUseSystemChoosers(false);
    SoundFixtures::TempFolder folder;
    juce::File const root(folder.Path());
    ASSERT_TRUE(root.getChildFile("Sounds").createDirectory());
    CGandlerLibext host;

    // Filled beforehand, so an empty path afterwards proves that the call cleared it.
    AKFilePath path("/stale/");
    {
        JCModalDriver const driver = Choose(root, "", "Cancel");
        EXPECT_FALSE(host.DoDialogChooseDirectory(&path, AKString("Record Folder")));
    }
    EXPECT_TRUE(path.IsEmpty()) << "a cancelled chooser leaves the empty path";

    AKFilePath save((folder.File("Song.qvd")).c_str());
    {
        // The name is given without an extension: Encore replaces Song.qvd and must come back as
        // Encore.qvd in the same folder.
        JCModalDriver const driver = Choose(root, "Encore", "Save");
        EXPECT_TRUE(host.DoDialogSaveFile(&save, AKString("Save Document"), AKString("qvd"), nullptr));
    }
    EXPECT_EQ(save.String().StdString(), folder.File("Encore.qvd")) << "the extension is enforced";

    AKFilePathArray sounds;
    {
        JCModalDriver const driver = Choose(root, "", "Cancel");
        EXPECT_FALSE(host.DoDialogOpenSoundFiles(&sounds, AKString("Load Sounds"), true));
    }
    EXPECT_EQ(sounds.Count(), 0u);
    JCDialogSetUseSystemChoosers(true);
}

}  // namespace
