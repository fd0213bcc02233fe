// Where Save As writes, end to end: its chooser starts in the folder of the
// document's file with the document's name (through the menu and the
// shortcut alike), so that Return saves the changed document over the file
// it came from, after a question that names that file (a name typed without
// the extension included). A folder typed over
// the name, with or without a last "/", goes into that folder with the name
// kept, and the next Return saves the document there under its name: no
// hidden ".qvd" and no "<folder>.qvd" beside the folder.

#include "engine/objects/QVObjectAtomic.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

constexpr char kSaveAsChooser[] = "Save Document";

class OrvelPlayerSaveAsPlace : public ProgramSequenceSession
{
protected:
    // The players (single players) a saved document holds; -1 when it
    // cannot be read.
    static int SavedPlayers(fs::path const& document)
    {
        if (!fs::is_regular_file(document))
            return -1;
        int players = 0;
        ProgramSessionFiles::TakeSavedObject<AKObject>(document, [&](AKObject& object) {
            if (object.IsKindOfT<QVObjectAtomic>())
                ++players;
            return false;
        });
        return players;
    }

    // A new player changes the document; then Save As by `ask`, whose
    // chooser shows with the keys in its name field.
    void ChangeAndAskToSaveAs(std::function<void()> const& ask)
    {
        TypeKeys("ctrl+k");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << ProgramHarness::Tail(mOutput);
        ASSERT_NO_FATAL_FAILURE(ask());
        ASSERT_TRUE(WaitForChooserWithTheKeys(kSaveAsChooser));
    }

    // Every regular file under the folder, searched down, hidden ones too.
    static std::vector<std::string> FilesUnder(fs::path const& folder)
    {
        std::vector<std::string> files;
        for (fs::directory_entry const& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
        return files;
    }
};

TEST_F(OrvelPlayerSaveAsPlace, SaveAsStartsAtTheDocumentsFileAndReturnSavesOverItThroughMenuAndShortcut)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(SavedPlayers(mDocument), 1);

    struct Case {
        char const* door;
        std::function<void()> ask;
        char const* typed;  // over the proposed name, else it is kept
    };
    Case const cases[] = {
        {"shortcut", [&] { TypeKeys("ctrl+shift+s"); }, nullptr},
        {"menu",
         [&] {
             ASSERT_TRUE(OpenMenu("File", InTheDocumentWindow)) << ComponentsText();
             ASSERT_TRUE(ChooseMenuItem("Save As...")) << ComponentsText();
         },
         nullptr},
        // The name typed without its extension is asked about with it.
        {"name without extension", [&] { TypeKeys("ctrl+shift+s"); }, "Concert"},
    };
    int players = 1;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.door);
        ASSERT_NO_FATAL_FAILURE(ChangeAndAskToSaveAs(c.ask));
        ++players;
        // The document's folder and its file's name.
        EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(mFolder.string()); }, 30s))
            << "the chooser does not start in the document's folder:\n"
            << ComponentsText();
        EXPECT_EQ(FieldText("file:"), mDocument.filename().string());
        SaveSnapshot(std::string("save-as-place-") + c.door + ".png");
        if (c.typed != nullptr) {
            ASSERT_TRUE(ReplaceTheChooserName(c.typed));
        }

        // Return asks about the very file, then writes it.
        XDoTool("key --clearmodifiers Return");
        std::string const question = "There's already a file called: " + mDocument.string();
        ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find(question) != std::string::npos; }, 30s))
            << "no question naming the document's file:\n"
            << ComponentsText();
        ASSERT_TRUE(ClickShown("TextButton", "Overwrite")) << ComponentsText();
        ASSERT_TRUE(WaitForWindowShown(kSaveAsChooser, false)) << ComponentsText();
        EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedPlayers(mDocument) == players; }, 30s))
            << "the document's file does not hold the change: " << SavedPlayers(mDocument)
            << ProgramHarness::Tail(mOutput);
    }
    // Nothing went into the home folder.
    for (std::string const& file : FilesUnder(mHome))
        EXPECT_EQ(file.find(".qvd"), std::string::npos) << file;
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerSaveAsPlace, AFolderTypedOverTheNameGoesIntoItAndTheDocumentIsSavedThereUnderItsName)
{
    SaveFixtureDocument();
    fs::create_directories(mFolder / "Takes");
    fs::create_directories(mFolder / "Final");
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    struct Case {
        std::string typed;  // over the proposed name
        fs::path folder;    // where the document goes
    };
    Case const cases[] = {
        {(mFolder / "Takes").string() + "/", mFolder / "Takes"},
        {(mFolder / "Final").string(), mFolder / "Final"},
    };
    int players = 1;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(ChangeAndAskToSaveAs([&] { TypeKeys("ctrl+shift+s"); }));
        ++players;
        ASSERT_TRUE(ReplaceTheChooserName(c.typed));
        XDoTool("key --clearmodifiers Return");
        // Into the folder, the document's name proposed again.
        ASSERT_TRUE(WaitNudging([&] { return ChooserShowsFolder(c.folder.string()); }, 30s))
            << "the chooser did not go into the folder typed:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(WaitNudging([&] { return FieldText("file:") == "Concert.qvd"; }, 30s)) << ComponentsText();
        EXPECT_TRUE(fs::is_directory(c.folder)) << "the folder was replaced";
        SaveSnapshot("save-as-into-" + c.folder.filename().string() + ".png");
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitForWindowShown(kSaveAsChooser, false)) << ComponentsText() << ProgramHarness::Tail(mOutput);
        fs::path const saved = c.folder / "Concert.qvd";
        EXPECT_TRUE(WaitNudging([&] { return ShowsEditedMark(false) && SavedPlayers(saved) == players; }, 30s))
            << "the document is not saved in the folder typed: " << ::testing::PrintToString(FilesUnder(mFolder))
            << ProgramHarness::Tail(mOutput);
        EXPECT_FALSE(fs::exists(c.folder / ".qvd"));
        EXPECT_FALSE(fs::exists(c.folder.string() + ".qvd"));
    }
    QuitAndCheckNothingIsLeft();
}

}  // namespace
