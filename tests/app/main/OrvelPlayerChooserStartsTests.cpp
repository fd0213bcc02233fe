// Where every file and folder chooser starts, end to end, and the keys a
// person moves through folders with: each opens in the active document's
// folder until a choice is made, then in the folder of the last choice; the
// save ones where they save (the document's own file, the record folder);
// the record folder's chooser in the folder its page shows. In each, Alt+Up
// shows the folder above and "~" typed with Return the home folder; the
// save choosers offer "New Folder"; in an open chooser Backspace goes up and
// letters typed in the list find a row.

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

class OrvelPlayerChooserStarts : public ProgramSequenceSession
{
protected:
    // In the chooser of that title, once its name field has the keys: it
    // shows `start`, Alt+Up its folder above, "~" and Return the home
    // folder.
    void CheckStartUpAndHome(std::string const& title, fs::path const& start)
    {
        ASSERT_TRUE(WaitForChooserWithTheKeys(title));
        EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(start.string()); }, 30s))
            << "it does not start in " << start << ":\n"
            << ComponentsText();
        XDoTool("key --clearmodifiers alt+Up");
        EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(start.parent_path().string()); }, 30s))
            << "Alt+Up did not show the folder above:\n"
            << ComponentsText();
        ASSERT_TRUE(ReplaceTheChooserName("~"));
        XDoTool("key --clearmodifiers Return");
        EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(mHome.string()); }, 30s))
            << "\"~\" did not show the home folder:\n"
            << ComponentsText();
    }

    // The path typed over the name field, then Return.
    void TypeAndReturn(std::string const& typed)
    {
        ASSERT_TRUE(ReplaceTheChooserName(typed));
        XDoTool("key --clearmodifiers Return");
    }

    void CloseWithEscape(std::string const& title)
    {
        XDoTool("key --clearmodifiers Escape");
        ASSERT_TRUE(WaitForWindowShown(title, false)) << "Escape did not close the chooser:\n" << ComponentsText();
    }

    static std::vector<std::string> FolderNames(fs::path const& folder)
    {
        std::vector<std::string> names;
        for (fs::directory_entry const& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    bool OffersNewFolder()
    {
        ComponentLine button;
        return FindShown("TextButton", "New Folder", &button);
    }
};

TEST_F(OrvelPlayerChooserStarts, EachChooserStartsInTheDocumentsOrTheLastFolderAndGoesUpAndHome)
{
    // A sound that is gone when the program opens the document gives the
    // lost sounds to retrieve.
    ASSERT_NO_FATAL_FAILURE(SaveDocumentWithALostSound());
    fs::create_directories(mFolder / "takes");
    fs::create_directories(mFolder / "records");
    fs::copy_file(mFolder / "Strings.wav", mFolder / "takes" / "Take.wav");
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(CloseTheLostSoundAlert());
    fs::path const takes = mFolder / "takes";
    fs::path const records = mFolder / "records";

    struct Case {
        char const* title;            // the chooser's window
        fs::path start;               // where it starts
        std::function<void()> open;   // opens it as a person does
        std::function<void()> close;  // ends it, and what it was opened from
    };
    auto const escape = [&](char const* title) { return [=] { ASSERT_NO_FATAL_FAILURE(CloseWithEscape(title)); }; };
    auto const fileMenu = [&](char const* item) {
        return [=] {
            ASSERT_TRUE(OpenMenu("File", InTheDocumentWindow)) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem(item)) << ComponentsText();
        };
    };
    auto const loadTake = [&] {
        ASSERT_NO_FATAL_FAILURE(TypeAndReturn((takes / "Take.wav").string()));
        ASSERT_TRUE(WaitForWindowShown("Load Sound-Files", false)) << ComponentsText();
    };
    Case const cases[] = {
        // Before any choice: the document's folder, and its file to save.
        {"Save Document", mFolder, [&] { TypeKeys("ctrl+shift+s"); },
         [&] {
             // "New Folder" makes a folder where the chooser is (the home
             // folder now) and goes into it.
             ASSERT_TRUE(ClickShown("TextButton", "New Folder")) << ComponentsText();
             ASSERT_TRUE(WaitNudging(
                 [&] { return ComponentsText().find("Name of the new folder:") != std::string::npos; }, 30s))
                 << ComponentsText();
             XDoTool("key --clearmodifiers ctrl+a");
             XDoTool("type --clearmodifiers --delay 20 'Mixes'");
             SaveSnapshot("chooser-starts-new-folder.png");
             XDoTool("key --clearmodifiers Return");
             EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder((mHome / "Mixes").string()); }, 30s))
                 << "the new folder is not shown:\n"
                 << ComponentsText();
             EXPECT_TRUE(fs::is_directory(mHome / "Mixes")) << ::testing::PrintToString(FolderNames(mHome));
             ASSERT_NO_FATAL_FAILURE(CloseWithEscape("Save Document"));
         }},
        {"Open Document(s)", mFolder, [&] { TypeKeys("ctrl+o"); }, escape("Open Document(s)")},
        {"Load Sound-Files", mFolder, fileMenu("Load Sounds..."), loadTake},
        // Then the folder of that choice.
        {"Open Document(s)", takes, [&] { TypeKeys("ctrl+o"); },
         [&] {
             // Backspace in the empty field goes up; in the list, letters
             // find a row and Return goes into it.
             XDoTool("key --clearmodifiers BackSpace");
             EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(mFolder.string()); }, 30s))
                 << "Backspace did not show the folder above:\n"
                 << ComponentsText();
             ComponentLine row;
             ASSERT_TRUE(FindChooserRow("home", &row)) << ComponentsText();
             ClickOn(row);
             XDoTool("type --clearmodifiers --delay 20 'ta'");
             XDoTool("key --clearmodifiers Return");
             EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(takes.string()); }, 30s))
                 << "typing \"ta\" in the list did not find \"takes\":\n"
                 << ComponentsText();
             ASSERT_NO_FATAL_FAILURE(CloseWithEscape("Open Document(s)"));
         }},
        {"Launch JavaScript", takes, [&] { TypeKeys("ctrl+r"); }, escape("Launch JavaScript")},
        {"Choose Directory to Retrieve Lost Sounds", takes, fileMenu("Retrieve Lost Sounds..."),
         escape("Choose Directory to Retrieve Lost Sounds")},
        {"Select Plugins Search Paths", takes,
         [&] {
             ASSERT_TRUE(OpenPluginSearchPaths());
             ASSERT_TRUE(OpenSearchPathFolderChooser());
         },
         [&] {
             ASSERT_NO_FATAL_FAILURE(CloseWithEscape("Select Plugins Search Paths"));
             XDoTool("key --clearmodifiers Escape");
             ASSERT_TRUE(WaitForWindowShown("Plugins Search Paths", false)) << ComponentsText();
             XDoTool("key --clearmodifiers Escape");
             ASSERT_TRUE(WaitForWindowShown("Audio Plugins", false)) << ComponentsText();
         }},
        // The record page shows the home folder (there is no music folder);
        // a folder is chosen: typed, shown, then taken by Return.
        {"Record Save Location", mHome, [&] { ASSERT_TRUE(OpenRecordFolderChooser()); },
         [&] {
             ASSERT_NO_FATAL_FAILURE(TypeAndReturn(records.string() + "/"));
             ASSERT_TRUE(WaitNudging([&] { return ChooserShowsFolder(records.string()); }, 30s)) << ComponentsText();
             XDoTool("key --clearmodifiers Return");
             ASSERT_TRUE(WaitForWindowShown("Record Save Location", false)) << ComponentsText();
             ASSERT_TRUE(ClosePreferencesWithOk());
         }},
        // A bounce goes to the record folder.
        {"Save Bounce", records,
         [&] {
             ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
             ASSERT_TRUE(ClickUntilShown(
                 [&](ComponentLine* found) { return FindShown("TextButton", "Bounce...", found); }, "Save Bounce"));
         },
         [&] {
             EXPECT_TRUE(OffersNewFolder()) << ComponentsText();
             ASSERT_NO_FATAL_FAILURE(CloseWithEscape("Save Bounce"));
         }},
        // The last choice was the record folder; a sound taken from the
        // takes again, then the record chooser starts in its own folder.
        {"Load Sound-Files", records, fileMenu("Load Sounds..."), loadTake},
        {"New Sequences With Sounds", {}, [] {}, [] {}},
        {"Record Save Location", records, [&] { ASSERT_TRUE(OpenRecordFolderChooser()); },
         [&] {
             ASSERT_NO_FATAL_FAILURE(CloseWithEscape("Record Save Location"));
             ASSERT_TRUE(ClosePreferencesWithOk());
         }},
    };
    for (Case const& c : cases) {
        // The menu's "New Sequences With Sounds..." asks with the title of
        // Load Sounds: after a take from the takes, it starts there.
        bool const newSequences = std::string(c.title) == "New Sequences With Sounds";
        char const* const title = newSequences ? "Load Sound-Files" : c.title;
        SCOPED_TRACE(c.title);
        if (newSequences) {
            ASSERT_TRUE(OpenMenu("Tools", InTheDocumentWindow)) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem("New Sequences With Sounds...")) << ComponentsText();
            ASSERT_NO_FATAL_FAILURE(CheckStartUpAndHome(title, takes));
            ASSERT_NO_FATAL_FAILURE(CloseWithEscape(title));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_NO_FATAL_FAILURE(CheckStartUpAndHome(title, c.start));
        SaveSnapshot(std::string("chooser-starts-") + c.title + ".png");
        ASSERT_NO_FATAL_FAILURE(c.close());
    }
    QuitAndCheckNothingIsLeft();
}

}  // namespace
