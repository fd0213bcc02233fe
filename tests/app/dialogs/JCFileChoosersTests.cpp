// File and folder choosers on a display (run under xvfb-run), driven
// through the toolkit's own browser: by their buttons, and by Return in a
// folder chooser; and the file-type lists.

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/toolkit/JCStrings.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

namespace {

TEST(JCFileTypes, ListsBecomeWildcards)
{
    struct Case {
        char const* types;
        char const* wildcard;
    };
    Case const cases[] = {
        {" wav , aiff;;", "*.wav;*.aiff"}, {"", "*.*"}, {" ;, ;", "*.*"}, {"qvd", "*.qvd"},
        {"mp3;flac", "*.mp3;*.flac"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(JCGetWildcardFromAuthTypes(c.types), c.wildcard) << "\"" << c.types << "\"";
    EXPECT_EQ(JCGetAuthTypesList(" wav , aiff;;"), juce::StringArray({"wav", "aiff"}));

    juce::StringArray const sound = JCGetAuthTypesList(JCGetSoundAuthTypes());
    EXPECT_TRUE(sound.contains("wav"));
    EXPECT_TRUE(sound.contains("mp3"));
    EXPECT_FALSE(JCGetSoundAuthTypes().contains(","));
}

class JCFileChoosersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        JCDialogSetUseSystemChoosers(false);
        mFolder = juce::File::createTempFile("choosers");
        ASSERT_TRUE(mFolder.createDirectory());
        ASSERT_TRUE(mFolder.getChildFile("Take.wav").create());
        ASSERT_TRUE(mFolder.getChildFile("Older.qvd").create());
        ASSERT_TRUE(mFolder.getChildFile("Sounds").createDirectory());
    }
    void TearDown() override
    {
        JCDialogSetUseSystemChoosers(true);
        mFolder.deleteRecursively();
    }

    // Answers the next file chooser: opens the folder, types the name (when
    // there is one) and presses the button with that text.
    JCModalDriver Choose(juce::File const& folder, juce::String const& name, juce::String const& button,
                         char const* snapshot = nullptr)
    {
        return JCModalDriver([=](juce::Component& modal) {
            auto* browser = JCFindComponent<juce::FileBrowserComponent>(modal);
            if (browser == nullptr)
                return false;
            mTitle = modal.getName();
            mStartRoot = browser->getRoot();
            browser->setRoot(folder);
            if (name.isNotEmpty())
                browser->setFileName(name);
            if (snapshot != nullptr)
                JCSaveSnapshot(modal, snapshot);
            juce::Button* pressed = JCFindButton(modal, button);
            if (pressed == nullptr)
                return false;
            pressed->triggerClick();
            return true;
        });
    }

    juce::File mFolder;
    juce::String mTitle;
    juce::File mStartRoot;
};

TEST_F(JCFileChoosersTest, OpeningAFileGivesItOnBothTypes)
{
    juce::File file;
    {
        JCModalDriver const driver = Choose(mFolder, "Take.wav", "Open", "chooser-open");
        EXPECT_TRUE(JCDialogOpenSoundFile(&file, "Load a Sound"));
    }
    EXPECT_EQ(file, mFolder.getChildFile("Take.wav"));
    EXPECT_EQ(mTitle, "Load a Sound");
    // Without a start the chooser opens in the user's home folder.
    EXPECT_EQ(mStartRoot, juce::File::getSpecialLocation(juce::File::userHomeDirectory));

    AKFilePath path("/stale");
    {
        JCModalDriver const driver = Choose(mFolder, "Older.qvd", "Open");
        EXPECT_TRUE(JCDialogOpenFile(&path, "Open", "qvd"));
    }
    EXPECT_EQ(path.String().StdString(), mFolder.getChildFile("Older.qvd").getFullPathName().toStdString());

    AKFilePathArray paths{AKFilePath("/stale")};
    {
        JCModalDriver const driver = Choose(mFolder, "Take.wav", "Open");
        EXPECT_TRUE(JCDialogOpenSoundFiles(&paths, "Load Sounds", false));
    }
    ASSERT_EQ(paths.Count(), 1u);
    EXPECT_EQ(paths[0].String().StdString(), mFolder.getChildFile("Take.wav").getFullPathName().toStdString());
}

TEST_F(JCFileChoosersTest, CancelledChoosersLeaveEmptyOutputs)
{
    juce::File file = mFolder;
    {
        JCModalDriver const driver = Choose(mFolder, "Take.wav", "Cancel");
        EXPECT_FALSE(JCDialogOpenFile(&file, "Open", ""));
    }
    EXPECT_EQ(file, kJCNullFile);

    juce::Array<juce::File> files{mFolder};
    {
        JCModalDriver const driver = Choose(mFolder, "Take.wav", "Cancel");
        EXPECT_FALSE(JCDialogOpenFiles(&files, "Open", "", true));
    }
    EXPECT_TRUE(files.isEmpty());

    // A cancelled folder chooser leaves an empty path, not "/".
    AKFilePath path("/stale/");
    {
        JCModalDriver const driver = Choose(mFolder, "", "Cancel");
        EXPECT_FALSE(JCDialogChooseDirectory(&path, "Record Folder"));
    }
    EXPECT_TRUE(path.IsEmpty());

    AKFilePathArray paths{AKFilePath("/stale/")};
    {
        JCModalDriver const driver = Choose(mFolder, "", "Cancel");
        EXPECT_FALSE(JCDialogChooseDirectories(&paths, "Search Paths"));
    }
    EXPECT_EQ(paths.Count(), 0u);

    path = AKFilePath(JC2AKFilePath(mFolder, true));
    {
        JCModalDriver const driver = Choose(mFolder, "Copy", "Cancel");
        EXPECT_FALSE(JCDialogSaveFile(&path, "Save", "qvd"));
    }
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(JCFileChoosersTest, FoldersComeInDirectorySyntax)
{
    AKFilePath path;
    {
        JCModalDriver const driver = Choose(mFolder.getChildFile("Sounds"), "", "Open", "chooser-folder");
        EXPECT_TRUE(JCDialogChooseDirectory(&path, "Record Folder"));
    }
    EXPECT_EQ(path.String().StdString(), mFolder.getChildFile("Sounds").getFullPathName().toStdString() + "/");

    AKFilePathArray paths;
    {
        JCModalDriver const driver = Choose(mFolder, "", "Open");
        EXPECT_TRUE(JCDialogChooseDirectories(&paths, "Search Paths"));
    }
    ASSERT_EQ(paths.Count(), 1u);
    EXPECT_EQ(paths[0].String().StdString(), mFolder.getFullPathName().toStdString() + "/");

    juce::File folder = mFolder;
    {
        JCModalDriver const driver = Choose(mFolder, "Bounces", "Choose");
        EXPECT_TRUE(JCDialogSaveDirectory(&folder, "Bounce Into"));
    }
    EXPECT_EQ(folder, mFolder.getChildFile("Bounces"));
    EXPECT_EQ(mStartRoot, mFolder);  // a save starts where it was told
}

TEST_F(JCFileChoosersTest, ASavedNameGetsTheFirstAllowedExtension)
{
    juce::File file = mFolder.getChildFile("Concert.qvd");
    {
        JCModalDriver const driver = Choose(mFolder, "Concert", "Save", "chooser-save");
        EXPECT_TRUE(JCDialogSaveFile(&file, "Save Document", " qvd ; xml"));
    }
    EXPECT_EQ(file, mFolder.getChildFile("Concert.qvd"));

    {
        JCModalDriver const driver = Choose(mFolder, "Concert.XML", "Save");
        EXPECT_TRUE(JCDialogSaveFile(&file, "Save Document", "qvd;xml"));
    }
    EXPECT_EQ(file, mFolder.getChildFile("Concert.XML"));

    {
        JCModalDriver const driver = Choose(mFolder, "Concert.txt", "Save");
        EXPECT_TRUE(JCDialogSaveFile(&file, "Save Document", ""));
    }
    EXPECT_EQ(file, mFolder.getChildFile("Concert.txt"));
}

TEST_F(JCFileChoosersTest, ANameThatBecomesAnExistingFileIsConfirmedFirst)
{
    // "Older" is free, "Older.qvd" is taken: the user is asked again.
    for (bool replace : {false, true}) {
        bool asked = false;
        bool saved = false;
        juce::File file;
        JCModalDriver const driver([&](juce::Component& modal) {
            if (auto* alert = dynamic_cast<JCAlertWindow*>(&modal)) {
                asked = true;
                JCSaveSnapshot(modal, "chooser-replace");
                alert->triggerButtonClick(replace ? "Replace" : "Cancel");
                return true;
            }
            auto* browser = JCFindComponent<juce::FileBrowserComponent>(modal);
            if (browser != nullptr && !saved) {
                browser->setRoot(mFolder);
                browser->setFileName("Older");
                if (juce::Button* save = JCFindButton(modal, "Save")) {
                    save->triggerClick();
                    saved = true;
                }
            }
            return false;
        });
        EXPECT_EQ(JCDialogSaveFile(&file, "Save Document", "qvd"), replace);
        EXPECT_TRUE(asked);
        EXPECT_EQ(file, replace ? mFolder.getChildFile("Older.qvd") : kJCNullFile);
    }
}

// Return in each folder chooser, as a person presses it: on the folder
// shown, on a folder named in the field, on one selected in the list, and
// twice after a typed path (the first goes into the folder, the second
// chooses it).
TEST_F(JCFileChoosersTest, ReturnChoosesTheFolderShownNamedOrSelectedInEveryFolderChooser)
{
    enum class Way { Shown, Named, Selected, PathThenReturn };
    struct Case {
        char const* name;
        Way way;
        bool expectSounds;  // else the folder shown, mFolder
    };
    Case const cases[] = {
        {"shown", Way::Shown, false},
        {"named", Way::Named, true},
        {"selected", Way::Selected, true},
        {"path-then-return", Way::PathThenReturn, true},
    };
    juce::File const sounds = mFolder.getChildFile("Sounds");
    for (bool several : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (several ? " (several folders)" : " (one folder)"));
            int stage = 0;
            JCModalDriver const driver([&](juce::Component& modal) {
                auto* browser = JCFindComponent<juce::FileBrowserComponent>(modal);
                auto* field = browser != nullptr ? JCFindComponent<juce::TextEditor>(*browser) : nullptr;
                // The field takes the keys once the chooser shows.
                if (field == nullptr || (stage == 0 && !field->hasKeyboardFocus(false)))
                    return false;
                juce::KeyPress const returnKey(juce::KeyPress::returnKey);
                if (stage == 0) {
                    browser->setRoot(c.way == Way::PathThenReturn ? mFolder.getParentDirectory() : mFolder);
                    stage = 1;
                }
                switch (c.way) {
                case Way::Shown:
                    JCPressKey(modal, returnKey);
                    return true;
                case Way::Named:
                    field->setText("Sounds", true);
                    JCPressKey(modal, returnKey);
                    return true;
                case Way::Selected: {
                    // The list fills from a thread of its own: the folder is
                    // selected once it is listed.
                    juce::DirectoryContentsDisplayComponent* const list = browser->getDisplayComponent();
                    list->setSelectedFile(sounds);
                    if (list->getNumSelectedFiles() != 1)
                        return false;
                    dynamic_cast<juce::Component*>(list)->grabKeyboardFocus();
                    JCPressKey(modal, returnKey);
                    return true;
                }
                case Way::PathThenReturn:
                    // The field takes Return on the toolkit's next message:
                    // the second Return waits for the first to have gone
                    // into the folder.
                    if (stage == 1) {
                        field->setText(sounds.getFullPathName(), true);
                        JCPressKey(modal, returnKey);
                        stage = 2;
                        return false;
                    }
                    if (browser->getRoot() != sounds)
                        return false;
                    EXPECT_TRUE(modal.isCurrentlyModal()) << "the first Return closed the chooser";
                    JCPressKey(modal, returnKey);
                    return true;
                }
                return false;
            });
            juce::File const expected = c.expectSounds ? sounds : mFolder;
            if (several) {
                juce::Array<juce::File> folders;
                EXPECT_TRUE(JCDialogChooseDirectories(&folders, "Search Paths"));
                EXPECT_EQ(folders, juce::Array<juce::File>{expected});
            } else {
                juce::File folder;
                EXPECT_TRUE(JCDialogChooseDirectory(&folder, "Record Folder"));
                EXPECT_EQ(folder, expected);
            }
            EXPECT_FALSE(driver.TimedOut()) << "Return chose nothing";
        }
    }
}

}  // namespace
