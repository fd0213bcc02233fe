// File and folder choosers on a display (run under xvfb-run), driven
// through the application's own browsers: by their buttons, and by Return
// in a folder chooser; and the file-type lists.

#include "app/dialogs/JCAlertWindow.h"
#include "app/dialogs/JCFileChoosers.h"
#include "app/dialogs/JCRawFileBrowser.h"
#include "app/toolkit/JCStrings.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include "foundation/files/AKFileSystemText.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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
        JCDialogForgetLastFolder();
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
            mTitle = modal.getName();
            auto* raw = JCFindComponent<JCRawFileBrowser>(modal);
            if (raw == nullptr)
                return false;
            mStartRoot = AK2JCFilePath(raw->GetRoot());
            mStartName = raw->GetFileName();
            raw->SetRoot(JC2AKFilePath(folder, true));
            if (name.isNotEmpty())
                raw->SetFileName(name);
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
    juce::String mStartName;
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
    // The next chooser starts in the folder of the last choice, a folder
    // chooser in the folder it is given.
    EXPECT_EQ(mStartRoot, mFolder);
    {
        JCModalDriver const driver = Choose(mFolder, "", "Cancel");
        AKFilePath sounds = JC2AKFilePath(mFolder.getChildFile("Sounds"), true);
        EXPECT_FALSE(JCDialogChooseDirectory(&sounds, "Record Folder"));
    }
    EXPECT_EQ(mStartRoot, mFolder.getChildFile("Sounds"));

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

// "Older" is free, "Older.qvd" is taken: the question names the file the
// save writes, and its Cancel leaves the chooser open (cancelled there).
TEST_F(JCFileChoosersTest, ANameThatBecomesAnExistingFileIsConfirmedFirst)
{
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Overwrite" : "Cancel, then Cancel in the chooser");
        juce::String question;
        int saves = 0;
        bool answered = false;
        juce::File file;
        JCModalDriver const driver([&](juce::Component& modal) {
            if (auto* alert = dynamic_cast<JCAlertWindow*>(&modal)) {
                question = alert->getMessageText();
                JCSaveSnapshot(modal, "chooser-replace");
                alert->triggerButtonClick(replace ? "Overwrite" : "Cancel");
                answered = true;
                return false;
            }
            auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
            if (browser == nullptr)
                return false;
            if (saves == 0) {
                browser->SetRoot(JC2AKFilePath(mFolder, true));
                browser->SetFileName("Older");
            }
            // After "Overwrite" the chooser ends on its own.
            juce::Button* const button = JCFindButton(modal, answered ? "Cancel" : "Save");
            if (button == nullptr || (saves > 0 && (!answered || replace)))
                return false;
            ++saves;
            button->triggerClick();
            return answered;
        });
        EXPECT_EQ(JCDialogSaveFile(&file, "Save Document", "qvd"), replace);
        EXPECT_TRUE(question.contains(mFolder.getChildFile("Older.qvd").getFullPathName())) << question;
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
                auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
                auto* field = browser != nullptr ? JCFindComponent<juce::TextEditor>(*browser) : nullptr;
                // The field takes the keys once the chooser shows.
                if (field == nullptr || (stage == 0 && !field->hasKeyboardFocus(false)))
                    return false;
                juce::KeyPress const returnKey(juce::KeyPress::returnKey);
                if (stage == 0) {
                    browser->SetRoot(
                        JC2AKFilePath(c.way == Way::PathThenReturn ? mFolder.getParentDirectory() : mFolder, true));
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
                    int row = 0;
                    while (row < browser->GetNumRows() && AK2JCFilePath(browser->GetRow(row).path) != sounds)
                        ++row;
                    auto* const list = JCFindComponent<juce::ListBox>(*browser);
                    if (row == browser->GetNumRows() || list == nullptr)
                        return false;
                    browser->SelectRows(row, row);
                    list->grabKeyboardFocus();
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
                    if (AK2JCFilePath(browser->GetRoot()) != sounds)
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

// A name typed and the button clicked at once, as a fast typist or a busy
// machine delivers them: the keys and the click in one batch of window
// events, with no message handled in between. The button starts refused
// (by an empty field or a name of nothing) and the click takes what is
// typed in every chooser.
TEST_F(JCFileChoosersTest, AClickRightAfterTypingTakesTheTypedName)
{
    enum class Chooser { Open, Save, ChooseFolder, SaveFolder };
    struct Case {
        char const* name;
        Chooser chooser;
        char const* start;  // in the field before, the button refused
        char const* typed;  // over it, key by key
        char const* button;
        std::string expected;  // after the folder's path and "/"
    };
    Case const cases[] = {
        {"open an existing file", Chooser::Open, "", "Take.wav", "Open", "Take.wav"},
        {"save a new name", Chooser::Save, "", "Mix", "Save", "Mix.qvd"},
        {"choose a typed folder", Chooser::ChooseFolder, "Nowhere", "Sounds", "Open", "Sounds/"},
        {"save into a typed new folder", Chooser::SaveFolder, "Nowhere/Bounces", "Bounces", "Choose", "Bounces/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool started = false;
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
            auto* field = browser != nullptr ? JCFindComponent<juce::TextEditor>(*browser) : nullptr;
            juce::Button* const button = JCFindButton(modal, c.button);
            if (field == nullptr || button == nullptr || !field->hasKeyboardFocus(false))
                return false;
            if (!started) {
                browser->SetRoot(JC2AKFilePath(mFolder, true));
                browser->SetFileName(c.start);
                started = true;
                return false;
            }
            if (button->isEnabled())
                return false;
            JCPressKey(modal, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
            for (juce::juce_wchar const key : juce::String(c.typed))
                JCPressKey(modal, juce::KeyPress(static_cast<int>(key), {}, key));
            JCClick(*button);
            return true;
        });
        AKFilePath path;
        bool taken = false;
        switch (c.chooser) {
        case Chooser::Open:
            taken = JCDialogOpenSoundFile(&path, "Load a Sound");
            break;
        case Chooser::Save:
            taken = JCDialogSaveFile(&path, "Save Document", "qvd");
            break;
        case Chooser::ChooseFolder:
            taken = JCDialogChooseDirectory(&path, "Record Folder");
            break;
        case Chooser::SaveFolder:
            path = JC2AKFilePath(mFolder, true);
            taken = JCDialogSaveDirectory(&path, "Bounce Into");
            break;
        }
        EXPECT_TRUE(taken) << "the click was lost";
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(path.String().StdString(), mFolder.getFullPathName().toStdString() + "/" + c.expected);
    }
}

// Names of any bytes: a Latin-1 letter, bytes of no UTF-8, a backslash.
// Each is listed by its shown name (a replacement character for each byte
// that is not UTF-8) and chosen by its own bytes, one at a time and all
// together; folders come first, files of other types are left out.
TEST_F(JCFileChoosersTest, NamesThatAreNotUtf8AreListedAndChosenByTheirBytes)
{
    std::string const folder = mFolder.getFullPathName().toStdString() + "/raw";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The toolkit's own folder walk (the fixture's clean-up) cannot read
    // these names: the folder goes first, by its bytes.
    struct RemovedFirst {
        std::string path;
        ~RemovedFirst() { std::filesystem::remove_all(path); }
    } const removed{folder};
    struct Named {
        std::string file;    // the bytes on disk
        juce::String shown;  // the row's text
    };
    juce::String const replacement = juce::String::charToString(0xFFFD);
    std::vector<Named> const named = {
        {"ascii\xE9.qvd", "ascii" + replacement + ".qvd"},
        {"d\xF0\xE9-lat.qvd", "d" + replacement + replacement + "-lat.qvd"},
        {"back\\slash.qvd", "back\\slash.qvd"},
    };
    for (Named const& n : named)
        std::fclose(std::fopen((folder + "/" + n.file).c_str(), "w"));
    std::fclose(std::fopen((folder + "/other\xE9.wav").c_str(), "w"));
    ASSERT_EQ(mkdir((folder + "/sub\xE9").c_str(), 0755), 0);
    AKFilePath const root(AKEnginePathTextFromSystemText(folder + "/"));

    auto bytesOf = [](AKFilePathArray const& paths) {
        std::vector<std::string> bytes;
        for (AKFilePath const& path : paths)
            bytes.push_back(AKSystemTextFromEnginePathText(path.String()));
        return bytes;
    };
    // Each row chosen alone, then all files together.
    for (int pick = 0; pick <= static_cast<int>(named.size()); ++pick) {
        std::vector<juce::String> rows;
        AKFilePathArray paths{AKFilePath("/stale")};
        {
            JCModalDriver const driver([&](juce::Component& modal) {
                auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
                juce::Button* open = JCFindButton(modal, "Open");
                if (browser == nullptr || open == nullptr || !browser->SetRoot(root))
                    return false;
                for (int row = 0; row < browser->GetNumRows(); ++row)
                    rows.push_back(browser->GetRow(row).isFolder
                                       ? "/" + AK2JCString(browser->GetRow(row).path.LastComponent())
                                       : AK2JCString(browser->GetRow(row).path.FileName()));
                if (pick < static_cast<int>(named.size()))
                    browser->SelectRows(pick + 1, pick + 1);
                else
                    browser->SelectRows(1, static_cast<int>(named.size()));
                if (pick == 1)
                    JCSaveSnapshot(modal, "chooser-raw-names");
                open->triggerClick();
                return true;
            });
            EXPECT_TRUE(JCDialogOpenFiles(&paths, "Open Document(s)", "qvd", true)) << pick;
        }
        EXPECT_EQ(rows, (std::vector<juce::String>{"/sub" + replacement, "ascii" + replacement + ".qvd",
                                                   "back\\slash.qvd", "d" + replacement + replacement + "-lat.qvd"}));
        // Rows 1..3 in the shown order: ascii, back\slash, d..-lat.
        std::vector<std::string> const inOrder = {folder + "/" + named[0].file, folder + "/" + named[2].file,
                                                  folder + "/" + named[1].file};
        if (pick < static_cast<int>(named.size()))
            EXPECT_EQ(bytesOf(paths), std::vector<std::string>{inOrder[static_cast<std::size_t>(pick)]}) << pick;
        else
            EXPECT_EQ(bytesOf(paths), inOrder);
    }

    // A folder of such a name opens in the browser by a double click's
    // path, and a name typed into the field is found in the folder shown.
    AKFilePath single;
    {
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
            juce::Button* open = JCFindButton(modal, "Open");
            if (browser == nullptr || open == nullptr || !browser->SetRoot(root) || browser->GetNumRows() == 0)
                return false;
            EXPECT_TRUE(browser->SetRoot(browser->GetRow(0).path));
            EXPECT_EQ(AKSystemTextFromEnginePathText(browser->GetRoot().String()), folder + "/sub\xE9/");
            EXPECT_TRUE(browser->SetRoot(root));
            browser->SetFileName("../raw/back\\slash.qvd");
            open->triggerClick();
            return true;
        });
        EXPECT_TRUE(JCDialogOpenFile(&single, "Open", "qvd"));
    }
    EXPECT_EQ(AKSystemTextFromEnginePathText(single.String()), folder + "/back\\slash.qvd");
}

// The save and folder choosers in a folder named with a Latin-1 byte,
// holding names of no UTF-8: each lists the folder's entries by their shown
// names (folders only for the folder choosers) and gives the folder's own
// bytes with the name typed or the row chosen.
TEST_F(JCFileChoosersTest, SavesAndFolderChoicesKeepTheBytesOfTheFolder)
{
    std::string const folder = mFolder.getFullPathName().toStdString() + "/raw\xE9";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    struct RemovedFirst {
        std::string path;
        ~RemovedFirst() { std::filesystem::remove_all(path); }
    } const removed{folder};
    ASSERT_EQ(mkdir((folder + "/ascii\xE9").c_str(), 0755), 0);
    std::fclose(std::fopen((folder + "/d\xF0\xE9-lat.qvd").c_str(), "w"));
    AKFilePath const root(AKEnginePathTextFromSystemText(folder + "/"));
    juce::String const replacement = juce::String::charToString(0xFFFD);
    juce::String const asciiRow = "ascii" + replacement;
    juce::String const fileRow = "d" + replacement + replacement + "-lat.qvd";

    enum class Chooser { SaveFile, SaveFolder, ChooseFolder, ChooseFolders };
    struct Case {
        char const* name;
        Chooser chooser;
        char const* typed;   // typed into the field, or null
        int row;             // the row chosen, or -1
        char const* button;  // pressed
        std::vector<juce::String> rows;
        std::string expected;  // after the folder's bytes and "/"
    };
    Case const cases[] = {
        {"save a typed name", Chooser::SaveFile, "Take", -1, "Save", {asciiRow, fileRow}, "Take.qvd"},
        {"save over a chosen file", Chooser::SaveFile, nullptr, 1, "Save", {asciiRow, fileRow}, "d\xF0\xE9-lat.qvd"},
        {"save into a new folder", Chooser::SaveFolder, "Bounces", -1, "Choose", {asciiRow}, "Bounces/"},
        {"save into the folder shown", Chooser::SaveFolder, nullptr, -1, "Choose", {asciiRow}, ""},
        {"the folder shown", Chooser::ChooseFolder, nullptr, -1, "Open", {asciiRow}, ""},
        {"a folder chosen", Chooser::ChooseFolders, nullptr, 0, "Open", {asciiRow}, "ascii\xE9/"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<juce::String> rows;
        bool asked = false;
        bool pressed = false;
        JCModalDriver const driver([&](juce::Component& modal) {
            // Saving over a file asks first, as the toolkit's chooser did.
            if (auto* alert = dynamic_cast<JCAlertWindow*>(&modal)) {
                asked = true;
                EXPECT_EQ(alert->getName(), "File already exists");
                alert->triggerButtonClick("Overwrite");
                return true;
            }
            auto* browser = JCFindComponent<JCRawFileBrowser>(modal);
            if (browser == nullptr || pressed || !browser->SetRoot(root))
                return false;
            for (int row = 0; row < browser->GetNumRows(); ++row) {
                AKFolderEntry const& entry = browser->GetRow(row);
                rows.push_back(AK2JCString(entry.isFolder ? entry.path.LastComponent() : entry.path.FileName()));
            }
            if (c.row >= 0)
                browser->SelectRows(c.row, c.row);
            if (c.typed != nullptr)
                browser->SetFileName(c.typed);
            if (juce::Button* button = JCFindButton(modal, c.button)) {
                button->triggerClick();
                pressed = true;
            }
            return c.chooser != Chooser::SaveFile || c.row < 0;
        });
        AKFilePath path;
        AKFilePathArray paths;
        switch (c.chooser) {
        case Chooser::SaveFile:
            EXPECT_TRUE(JCDialogSaveFile(&path, "Save Document", "qvd"));
            break;
        case Chooser::SaveFolder:
            path = root;
            EXPECT_TRUE(JCDialogSaveDirectory(&path, "Bounce Into"));
            break;
        case Chooser::ChooseFolder:
            EXPECT_TRUE(JCDialogChooseDirectory(&path, "Record Folder"));
            break;
        case Chooser::ChooseFolders:
            EXPECT_TRUE(JCDialogChooseDirectories(&paths, "Search Paths"));
            path = paths.IsEmpty() ? AKFilePath() : paths[0];
            EXPECT_EQ(paths.Count(), 1u);
            break;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(AKSystemTextFromEnginePathText(path.String()), folder + "/" + c.expected);
        EXPECT_EQ(asked, c.chooser == Chooser::SaveFile && c.row >= 0);
    }
}

// The browser's keys and order, as a person meets them: rows in the order of
// their names with case and accents aside, names starting with "." shown by
// Ctrl+H, Alt+Up and Backspace (in the list, or in an empty field) to the
// folder above, letters typed in the list finding a row, "~" the home
// folder, and in a save browser a folder typed over the name gone into with
// the name offered again, a name without extension given it, and a new
// folder made and gone into.
TEST_F(JCFileChoosersTest, KeysGoUpFindNamesShowHiddenOnesAndNewFoldersAreMade)
{
    for (char const* name : {"alpha.qvd", "\xC3\x89tude.qvd", "Zed.qvd", ".hidden.qvd", "ecole.qvd"})
        ASSERT_TRUE(mFolder.getChildFile(juce::CharPointer_UTF8(name)).create());
    ASSERT_TRUE(mFolder.getChildFile("Sounds/Deep").createDirectory());
    std::string const root = mFolder.getFullPathName().toStdString() + "/";
    auto const shown = [](JCRawFileBrowser const& browser) {
        std::vector<std::string> rows;
        for (int row = 0; row < browser.GetNumRows(); ++row) {
            AKFolderEntry const& entry = browser.GetRow(row);
            rows.push_back(
                AK2JCString(entry.isFolder ? entry.path.LastComponent() : entry.path.FileName()).toStdString());
        }
        return rows;
    };
    auto const rootOf = [](JCRawFileBrowser const& browser) {
        return AKSystemTextFromEnginePathText(browser.GetRoot().String());
    };
    // Return in a field is handled on a later message: handled until the
    // browser shows another folder.
    auto const pressReturn = [](JCRawFileBrowser& into, juce::TextEditor& in) {
        AKFilePath const before = into.GetRoot();
        in.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        for (int turn = 0; turn < 500 && into.GetRoot() == before; ++turn)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    };
    juce::KeyPress const altUp(juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0);
    juce::KeyPress const backspace(juce::KeyPress::backspaceKey);

    JCRawFileBrowser browser(juce::StringArray{"qvd"}, false);
    auto* const field = JCFindComponent<juce::TextEditor>(browser);
    auto* const list = JCFindComponent<juce::ListBox>(browser);
    ASSERT_TRUE(field != nullptr && list != nullptr);
    ASSERT_TRUE(browser.SetRoot(JC2AKFilePath(mFolder, true)));
    std::vector<std::string> const rows = {"Sounds",           "alpha.qvd", "ecole.qvd",
                                           "\xC3\x89tude.qvd", "Older.qvd", "Zed.qvd"};
    EXPECT_EQ(shown(browser), rows);
    field->keyPressed(juce::KeyPress('h', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(shown(browser).size(), rows.size() + 1);
    EXPECT_EQ(shown(browser)[1], ".hidden.qvd");
    list->keyPressed(juce::KeyPress('h', juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ(shown(browser), rows);

    // Letters in the list: "E" finds "ecole", "Et" the accented "Etude".
    list->keyPressed(juce::KeyPress('E', {}, 'E'));
    EXPECT_EQ(list->getSelectedRow(), 2);
    list->keyPressed(juce::KeyPress('t', {}, 't'));
    EXPECT_EQ(list->getSelectedRow(), 3);
    list->keyPressed(juce::KeyPress('z', {}, 'z'));  // "etz": none, the row stays
    EXPECT_EQ(list->getSelectedRow(), 3);

    // Up by every key, from the field and the list.
    ASSERT_TRUE(browser.SetRoot(JC2AKFilePath(mFolder.getChildFile("Sounds/Deep"), true)));
    browser.SetFileName("kept");
    field->keyPressed(altUp);
    EXPECT_EQ(rootOf(browser), root + "Sounds/");
    EXPECT_EQ(browser.GetFileName(), "kept");
    field->moveCaretToEnd();
    field->keyPressed(backspace);  // edits the name
    EXPECT_EQ(rootOf(browser), root + "Sounds/");
    EXPECT_EQ(browser.GetFileName(), "kep");
    browser.SetFileName("");
    field->keyPressed(backspace);
    EXPECT_EQ(rootOf(browser), root);
    ASSERT_TRUE(browser.SetRoot(JC2AKFilePath(mFolder.getChildFile("Sounds/Deep"), true)));
    list->keyPressed(backspace);
    EXPECT_EQ(rootOf(browser), root + "Sounds/");
    list->keyPressed(altUp);
    EXPECT_EQ(rootOf(browser), root);

    // "~" is the home folder.
    browser.SetFileName("~");
    pressReturn(browser, *field);
    EXPECT_EQ(AK2JCFilePath(browser.GetRoot()), juce::File::getSpecialLocation(juce::File::userHomeDirectory));

    // A save browser.
    JCRawFileBrowser save(juce::StringArray{"qvd"}, false, JCRawBrowseMode::kSaveFile);
    auto* const name = JCFindComponent<juce::TextEditor>(save);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(save.SetRoot(JC2AKFilePath(mFolder, true)));
    save.SetStartFile(JC2AKFilePath(mFolder.getChildFile("Concert.qvd"), false));
    AKFilePath target;
    for (std::string const& typed : {root + "Sounds/", root + "Sounds", std::string("Sounds")}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(save.SetRoot(JC2AKFilePath(mFolder, true)));
        save.SetFileName(juce::String::fromUTF8(typed.c_str()));
        EXPECT_FALSE(typed.back() == '/' && save.GetSaveTarget(&target)) << "a folder's name taken as a file's";
        pressReturn(save, *name);
        EXPECT_EQ(rootOf(save), root + "Sounds/");
        EXPECT_EQ(save.GetFileName(), "Concert.qvd");
        ASSERT_TRUE(save.GetSaveTarget(&target));
        EXPECT_EQ(AKSystemTextFromEnginePathText(target.String()), root + "Sounds/Concert.qvd");
    }
    save.SetFileName("Four");
    ASSERT_TRUE(save.GetSaveTarget(&target));
    EXPECT_EQ(AKSystemTextFromEnginePathText(target.String()), root + "Sounds/Four.qvd");
    EXPECT_TRUE(save.MakeFolder("Mixes"));
    EXPECT_TRUE(mFolder.getChildFile("Sounds/Mixes").isDirectory());
    EXPECT_EQ(rootOf(save), root + "Sounds/Mixes/");
    EXPECT_EQ(save.GetFileName(), "Four");
    EXPECT_FALSE(save.MakeFolder("Mixes/.."));
    EXPECT_NE(JCFindButton(save, "New Folder"), nullptr);
    EXPECT_EQ(JCFindButton(browser, "New Folder"), nullptr);
}

}  // namespace
