// One contract for every file and folder chooser, end to end, whichever
// chooser shows: the desktop's (a stand-in for zenity on the program's PATH)
// or the program's own browser, the same table in two columns. At every door
// (Open, Load Sounds, New Sequences With Sounds, scripts, Retrieve Lost
// Sounds, the search paths, the record folder, a bounce, Save As), while the
// chooser is open, the door's shortcut again, Ctrl+W and Ctrl+Q do nothing:
// no second chooser, the document stays (a Save As finding its document
// closed crashed), the program runs; the name with ":" chosen is the one
// used; the program's working folder stays. A save asks one question, about
// the file written with its extension, and its Cancel goes back to the
// chooser, at every door that writes a file (Save As, a bounce). At every
// door, a name the desktop's chooser cannot hand over (Latin-1) is told,
// and Return there gives the program's own browser, which takes it. The
// desktop's chooser ends with the program. In the program's own browser, at
// every door, Backspace in the list leaves no name of the folder left in
// the name field, and "New Folder" says why it makes no folder (a name no
// folder can have, a folder's or a file's there, a folder it cannot write
// in, made so for root too) and asks again with the name typed.
// A third column has the desktop's
// chooser installed and the preference "Always Use the Program's Own File
// Browser" taken on the "Advanced" page: every door shows the own browser,
// and the desktop's chooser is never run.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/EnvironmentSkip.h"
#include "tests/support/UnwritableFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

enum class Chooser { kDesktop, kOwn, kOwnPreferred };

std::string const kSeparator = "\n//";

class OrvelPlayerChooserContract : public ProgramSequenceSession, public ::testing::WithParamInterface<Chooser>
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        if (GetParam() != Chooser::kOwn)
            mZenity.Install(mFolder, &mEnvironment);
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cout << "DEBUG OUTPUT\n" << mProgram.Output() << std::endl;
        // The preference holds at every door.
        if (GetParam() == Chooser::kOwnPreferred) {
            EXPECT_EQ(mZenity.Calls(), 0) << "the desktop's chooser ran though the own browser is preferred";
        }
        ProgramSequenceSession::TearDown();
    }

    bool Desktop() const { return GetParam() == Chooser::kDesktop; }

    // In the third column, once the program runs: the preference taken as a
    // person takes it, and found in the application's settings file.
    void PreferTheOwnBrowserInItsColumn()
    {
        if (GetParam() != Chooser::kOwnPreferred)
            return;
        ASSERT_TRUE(TickAdvancedSwitchWithOk("Always Use the Program's Own File Browser"));
        EXPECT_TRUE(WaitNudging(
            [&] {
                for (fs::directory_entry const& entry : fs::recursive_directory_iterator(mHome))
                    if (entry.path().filename() == "Orvel-Player-Caches.xml" &&
                        ProgramHarness::ReadText(entry.path().string()).find("Choosers.AlwaysOwnBrowser") !=
                            std::string::npos)
                        return true;
                return false;
            },
            30s))
            << "the preference is not in the settings file";
    }

    // The program's working folder.
    std::string WorkingFolder() const
    {
        std::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(mProgram.Pid()) + "/cwd", error).string();
    }

    // Waits until the chooser of that title is open: the next call of the
    // stand-in (checked for what it is given), or the browser with the keys.
    void WaitForChooser(std::string const& title)
    {
        if (!Desktop()) {
            ASSERT_TRUE(WaitForChooserWithTheKeys(title));
            return;
        }
        std::vector<std::string> args;
        ASSERT_TRUE(mZenity.WaitForCall(mCall, &args))
            << "no chooser " << title << ": " << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(ZenityStandIn::Value(args, "--title"), title);
        // Nothing it would split a name at, no question of its own.
        EXPECT_EQ(ZenityStandIn::Value(args, "--separator").find(':'), std::string::npos);
        for (std::string const& arg : args)
            EXPECT_NE(arg, "--confirm-overwrite");
        mArgs = args;
    }

    // While the chooser is open: the keys typed into the document window do
    // nothing. No second chooser, the document and the program stay.
    void CheckBlocked(std::string const& title, char const* again)
    {
        std::string const cwd = WorkingFolder();
        // Into the document window; the browser, a window of the program,
        // holds the keys itself.
        for (char const* keys : {again, "ctrl+w", "ctrl+q"}) {
            if (keys == nullptr)
                continue;
            if (Desktop())
                TryTypeKeysInto(mConcert, keys);
            else
                XDoTool(std::string("key --clearmodifiers ") + keys);
        }
        EXPECT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(ShowsEditedMark(false) || ShowsEditedMark(true)) << "the document closed under the chooser";
        if (Desktop()) {
            EXPECT_EQ(mZenity.Calls(), mCall + 1) << "a second chooser opened over " << title;
            EXPECT_TRUE(ProgramHarness::ProcessExists(mZenity.Pid(mCall)));
        } else {
            EXPECT_EQ(mDisplay->FindWindows(title).size(), 1u) << ComponentsText();
        }
        EXPECT_EQ(WorkingFolder(), cwd);
    }

    // In the own browser showing `in` (gone into when another shows):
    // "New Folder" with that name typed says why it cannot be made, and
    // asks again with the name typed; Escape then leaves it.
    void RefusedByNewFolder(std::string const& title, fs::path const& in, std::string const& name,
                            std::string const& why)
    {
        if (!ChooserShowsFolder(in.string())) {
            ASSERT_TRUE(GoIntoFolderTypedInTheChooser(title, in));
        }
        auto const asked = [&] { return ComponentsText().find("Name of the new folder:") != std::string::npos; };
        auto const told = [&] { return ComponentsText().find(why) != std::string::npos; };
        ASSERT_TRUE(ClickShown("TextButton", "New Folder")) << ComponentsText();
        ASSERT_TRUE(WaitNudging(asked, 30s)) << ComponentsText();
        XDoTool("key --clearmodifiers ctrl+a");
        XDoTool("type --clearmodifiers --delay 20 '" + name + "'");
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitNudging(told, 30s)) << "New Folder did not say why:\n" << ComponentsText();
        SaveSnapshot("chooser-contract-new-folder-refused.png");
        XDoTool("key --clearmodifiers Return");
        // Asked again, in its field the name typed.
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                return asked() && !told() && FieldText("file:") != name &&
                       ProgramSessionDumps::FindComponent(components, "TextEditor", [&](ComponentLine const& c) {
                           return c.Shows(name) && c.rect.width > 0;
                       }) != nullptr;
            },
            30s))
            << "not asked again with \"" << name << "\":\n"
            << ComponentsText();
        XDoTool("key --clearmodifiers Escape");
        ASSERT_TRUE(WaitNudging([&] { return !asked(); }, 30s)) << ComponentsText();
    }

    // In the program's own browser, in that folder: the row of that name
    // chosen, then Backspace in the list shows the folder above, and the
    // name field no longer names the row left behind. Where "New Folder" is
    // offered, each name it cannot make is refused aloud and asked for
    // again with the name typed. The keys are then back in the name field.
    // (The desktop's chooser has its own.)
    void BackspaceAndNewFolderInTheOwnBrowser(std::string const& title, fs::path const& folder, char const* row)
    {
        if (Desktop() || row == nullptr)
            return;
        // A folder chooser takes the folder shown when it is typed: it is
        // typed only when another is shown.
        ASSERT_TRUE(WaitForChooserWithTheKeys(title));
        if (!ChooserShowsFolder(folder.string())) {
            ASSERT_TRUE(GoIntoFolderTypedInTheChooser(title, folder));
        }
        ComponentLine line;
        ASSERT_TRUE(FindChooserRow(row, &line)) << ComponentsText();
        ClickOn(line);
        ASSERT_TRUE(WaitNudging([&] { return FieldText("file:") == row; }, 30s)) << ComponentsText();
        XDoTool("key --clearmodifiers BackSpace");
        EXPECT_TRUE(WaitNudging([&] { return ChooserShowsFolder(folder.parent_path().string()); }, 30s))
            << "Backspace in the list did not show the folder above:\n"
            << ComponentsText();
        EXPECT_NE(FieldText("file:"), row) << "the name of a row left behind stays";
        bool const offered = ProgramSessionDumps::FindComponent(Components(), "TextButton", [](ComponentLine const& c) {
                                 return c.Text() == "New Folder" && c.rect.width > 0;
                             }) != nullptr;
        if (offered) {
            // Each name refused says why, in that folder: none a folder can
            // have, a folder's or a file's there, and a folder the program
            // cannot write (with the system's reason).
            struct Refused {
                fs::path in;
                std::string name;
                std::string why;
            };
            Refused const refused[] = {
                {folder.parent_path(), "..", "A folder's name cannot be empty"},
                {folder.parent_path(), folder.filename().string(), "There's already a folder called"},
                {folder.parent_path(), "Strings.wav", "There's already a file called"},
                {mLockedFolder, "made here",
                 "cannot be made in " + mLockedFolder.string() + ": " + std::strerror(mLocked.Refusal())},
            };
            for (Refused const& refusal : refused) {
                SCOPED_TRACE(refusal.name + " in " + refusal.in.string());
                ASSERT_NO_FATAL_FAILURE(RefusedByNewFolder(title, refusal.in, refusal.name, refusal.why));
            }
            EXPECT_FALSE(fs::exists(mLockedFolder / "made here"));
        }
        ComponentLine field;
        ASSERT_TRUE(FindChooserNameField(&field)) << ComponentsText();
        ClickOn(field);
        ASSERT_TRUE(WaitForChooserWithTheKeys(title));
    }

    // Chooses the path in the open chooser as a person does: the stand-in
    // answers it; in the browser it is typed, then Return (a folder is shown
    // first, then taken by a second Return).
    void Choose(std::string const& title, fs::path const& path, bool folder)
    {
        if (Desktop()) {
            mZenity.Answer(mCall++, path.string() + "\n");
            return;
        }
        ASSERT_TRUE(ReplaceTheChooserName(path.string() + (folder ? "/" : "")));
        XDoTool("key --clearmodifiers Return");
        if (folder) {
            ASSERT_TRUE(WaitNudging([&] { return ChooserShowsFolder(path.string()); }, 30s)) << ComponentsText();
            XDoTool("key --clearmodifiers Return");
        }
        ASSERT_TRUE(WaitForWindowShown(title, false)) << ComponentsText();
    }

    // Clicks what `find` finds until the chooser of that title opens: its
    // window, or the stand-in's next call.
    ::testing::AssertionResult ClickUntilChooser(std::function<bool(ComponentLine*)> const& find,
                                                 std::string const& title)
    {
        if (!Desktop())
            return ClickUntilShown(find, title);
        for (int attempt = 0; attempt < 3; ++attempt) {
            ComponentLine found;
            if (!WaitNudging([&] { return find(&found); }, 30s))
                continue;
            ClickOn(found);
            if (ProgramHarness::WaitFor([&] { return mZenity.Calls() > mCall; }, 30s))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no chooser " << title << ":\n" << ComponentsText();
    }

    // The question before replacing that file; true once it shows.
    bool AsksToReplace(fs::path const& file)
    {
        return WaitNudging(
            [&] {
                return ComponentsText().find("There's already a file called: " + file.string()) != std::string::npos;
            },
            30s);
    }

    // The names chosen at the doors, all in one folder: sounds, a script, a
    // document, folders, and the names saved into the record folder.
    struct Names {
        fs::path folder;
        std::string sound1, sound2, script, plugins, record, bounce, document, other, found;
        std::string ran;  // what the script logs
    };

    // The names as the program shows them: each byte that is no UTF-8
    // (the names hold only ASCII besides) as a replacement character.
    static std::string Shown(std::string const& name)
    {
        std::string shown;
        for (char const c : name)
            shown += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string("\xEF\xBF\xBD");
        return shown;
    }

    // The folder with every name and what the doors find there: two sounds,
    // a script, a document, the folders (the lost sound in `found`).
    void MakeTheNames(Names const& names)
    {
        for (std::string const& folder : {names.found, names.plugins, names.record})
            fs::create_directories(names.folder / folder);
        fs::copy_file(mFolder / "Strings.wav", names.folder / names.sound1);
        fs::copy_file(mFolder / "Strings.wav", names.folder / names.sound2);
        ASSERT_NE(WriteSound("Gone.wav", 1.0), nullptr);
        fs::rename(mFolder / "Gone.wav", names.folder / names.found / "Gone.wav");
        std::ofstream(names.folder / names.script) << "_QS_log('" << names.ran << "');\n";
        MixDocument other(0);
        ASSERT_EQ(other.document->DoDocumentSaveAs(SoundFixtures::EnginePath((names.folder / names.other).string()),
                                                   0x4000, nullptr),
                  0);
    }

    enum class Kind { kFile, kFolder, kSave };
    struct Door {
        char const* title;           // the chooser's
        std::function<void()> open;  // as a person opens it
        char const* again;           // its shortcut, typed again while it is open
        fs::path chosen;             // the name chosen there
        Kind kind;
        std::function<void()> done;  // what it did with it; closes what it was opened from
        std::string row;             // a row it takes in the names' folder (none known: empty)
    };

    // Every door, choosing those names. The document shows its lost sound's
    // alert closed; Save As, then Open, then Retrieve Lost Sounds come last.
    std::vector<Door> Doors(Names const& n)
    {
        auto const menu = [&](char const* name, char const* item) {
            return [=] {
                ASSERT_TRUE(OpenMenu(name, InTheDocumentWindow)) << ComponentsText();
                ASSERT_TRUE(ChooseMenuItem(item)) << ComponentsText();
            };
        };
        auto const keys = [&](char const* typed) { return [=] { TypeKeysInto(mConcert, typed); }; };
        auto const logged = [&](std::string const& text) {
            return [=] {
                EXPECT_TRUE(WaitNudging([&] { return mProgram.Output().find(text) != std::string::npos; }, 60s))
                    << ProgramHarness::Tail(mOutput);
            };
        };
        fs::path const record = n.folder / n.record;
        std::string const shownRecord = Shown(record.string());
        return {
            {"Load Sound-Files", menu("File", "Load Sounds..."), nullptr, n.folder / n.sound1, Kind::kFile,
             [&] { EXPECT_TRUE(WaitNudging([&] { return SoundsLoaded(2); }, 60s)) << ProgramHarness::Tail(mOutput); },
             n.sound1},
            // A bounce, while the document shows its one sequence.
            {"Save Bounce",
             [&] {
                 ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
                 ASSERT_TRUE(ClickUntilChooser(
                     [&](ComponentLine* found) { return FindShown("TextButton", "Bounce...", found); }, "Save Bounce"));
             },
             nullptr, record / n.bounce, Kind::kSave,
             [=] {
                 EXPECT_TRUE(WaitNudging(
                     [&] {
                         for (fs::directory_entry const& entry : fs::directory_iterator(record))
                             if (entry.path().filename().string().rfind(n.bounce + ".", 0) == 0)
                                 return true;
                         return false;
                     },
                     60s))
                     << ProgramHarness::Tail(mOutput);
             },
             ""},
            {"Load Sound-Files", menu("Tools", "New Sequences With Sounds..."), nullptr, n.folder / n.sound2,
             Kind::kFile,
             [&] { EXPECT_TRUE(WaitNudging([&] { return SoundsLoaded(3); }, 60s)) << ProgramHarness::Tail(mOutput); },
             n.sound2},
            {"Launch JavaScript", keys("ctrl+r"), "ctrl+r", n.folder / n.script, Kind::kFile, logged(n.ran), n.script},
            {"Select Plugins Search Paths",
             [&] {
                 ASSERT_TRUE(OpenPluginSearchPaths());
                 // "+", the left one of the dialog's two image buttons.
                 ASSERT_TRUE(ClickUntilChooser(
                     [&](ComponentLine* plus) {
                         bool found = false;
                         for (ComponentLine const& c : Components())
                             if (c.name.find("JCImageButton") != std::string::npos && c.rect.width > 0 &&
                                 (!found || c.rect.x < plus->rect.x)) {
                                 *plus = c;
                                 found = true;
                             }
                         return found;
                     },
                     "Select Plugins Search Paths"));
             },
             nullptr, n.folder / n.plugins, Kind::kFolder,
             [=] {
                 std::string const shown = Shown((n.folder / n.plugins).string());
                 EXPECT_TRUE(WaitNudging([&] { return TableShowsFolder(shown); }, 30s)) << ComponentsText();
                 XDoTool("key --clearmodifiers Escape");
                 ASSERT_TRUE(WaitForWindowShown("Plugins Search Paths", false)) << ComponentsText();
                 XDoTool("key --clearmodifiers Escape");
                 ASSERT_TRUE(WaitForWindowShown("Audio Plugins", false)) << ComponentsText();
             },
             n.plugins},
            {"Record Save Location",
             [&] {
                 ASSERT_TRUE(ShowThePreferencesRecordPage());
                 ASSERT_TRUE(
                     ClickUntilChooser([&](ComponentLine* dots) { return FindShown("TextButton", "...", dots); },
                                       "Record Save Location"));
             },
             nullptr, record, Kind::kFolder,
             [=] {
                 EXPECT_TRUE(WaitNudging([&] { return FieldShowsFolder(shownRecord); }, 30s)) << ComponentsText();
                 ASSERT_TRUE(ClosePreferencesWithOk());
             },
             n.record},
            // Then the document takes the name.
            {"Save Document", keys("ctrl+shift+s"), "ctrl+shift+s", record / n.document, Kind::kSave,
             [=] {
                 EXPECT_TRUE(WaitNudging([&] { return fs::exists(record / (n.document + ".qvd")); }, 60s))
                     << ProgramHarness::Tail(mOutput);
                 mTitle = Shown(n.document);
                 Window window = 0;
                 EXPECT_TRUE(WaitNudging([&] { return FindWindow(mTitle, &window); }, 30s));
             },
             n.other},
            // Then another document opens beside it.
            {"Open Document(s)", keys("ctrl+o"), "ctrl+o", n.folder / n.other, Kind::kFile,
             [=] {
                 std::string const title = Shown(fs::path(n.other).stem().string());
                 Window other = 0;
                 EXPECT_TRUE(WaitNudging([&] { return FindWindow(title, &other); }, 60s))
                     << ProgramHarness::Tail(mOutput);
             },
             n.other},
            // Last: the lost sound is found there.
            {"Choose Directory to Retrieve Lost Sounds", menu("File", "Retrieve Lost Sounds..."), nullptr,
             n.folder / n.found, Kind::kFolder,
             [=] {
                 logged("Has retrieved 1 sound(s)")();
                 // It tells how many it found.
                 ASSERT_TRUE(
                     WaitNudging([&] { return ComponentsText().find("JCAlertWindow") != std::string::npos; }, 30s));
                 XDoTool("key --clearmodifiers Return");
                 ASSERT_TRUE(
                     WaitNudging([&] { return ComponentsText().find("JCAlertWindow") == std::string::npos; }, 30s))
                     << ComponentsText();
             },
             n.found},
        };
    }

    // After every door: no name was split or looked for elsewhere (the only
    // sound not found is the one lost at the start); the document the lost
    // sound was found for is saved, so that quitting asks nothing.
    void NothingLookedForElsewhereThenQuit()
    {
        std::string const output = mProgram.Output();
        std::size_t const started = output.find("(1 in total)");
        ASSERT_NE(started, std::string::npos);
        EXPECT_EQ(output.find("not found", started), std::string::npos) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(output.find("Can't open", started), std::string::npos) << ProgramHarness::Tail(mOutput);
        TypeKeysInto(mConcert, "ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
        QuitAndCheckNothingIsLeft();
    }

    // Launches the document with the lost sound, in the column's chooser,
    // once the names are made.
    void LaunchWithTheNames(Names const& names)
    {
        ASSERT_NO_FATAL_FAILURE(SaveDocumentWithALostSound());
        ASSERT_NO_FATAL_FAILURE(MakeTheNames(names));
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(CloseTheLostSoundAlert());
        ASSERT_NO_FATAL_FAILURE(PreferTheOwnBrowserInItsColumn());
        mConcert = mWindow;
        ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    }

    // In the program's own browser: the door's name taken by its row, in the
    // folder typed (all ASCII) that holds it. A file's row is clicked; a
    // folder's row is gone into and the folder shown taken; a save goes into
    // the folder it saves in and types the name there. Return takes it.
    void ChooseARowOfTheOwnBrowser(Door const& door)
    {
        fs::path const row = door.kind == Kind::kSave ? door.chosen.parent_path() : door.chosen;
        // A folder chooser takes the folder shown when it is typed (a chooser
        // starts in the folder of the last choice): it is typed only when
        // another is shown.
        ASSERT_TRUE(WaitForChooserWithTheKeys(door.title));
        if (!ChooserShowsFolder(row.parent_path().string())) {
            ASSERT_TRUE(GoIntoFolderTypedInTheChooser(door.title, row.parent_path()));
        }
        std::string const shown = Shown(row.filename().string());
        if (door.kind == Kind::kFile) {
            ComponentLine line;
            ASSERT_TRUE(FindChooserRow(shown, &line)) << ComponentsText();
            ClickOn(line);
            ASSERT_TRUE(WaitNudging([&] { return FieldText("file:") == shown; }, 30s)) << ComponentsText();
        } else {
            ASSERT_TRUE(GoIntoTheChooserRow(shown, Shown(row.string())));
        }
        if (door.kind == Kind::kSave) {
            ComponentLine field;
            ASSERT_TRUE(FindChooserNameField(&field)) << ComponentsText();
            ClickOn(field);
            ASSERT_TRUE(WaitNudging([&] { return FieldHasTheKeys("file:"); }, 30s)) << ComponentsText();
            ASSERT_TRUE(ReplaceTheChooserName(door.chosen.filename().string()));
        }
        XDoTool("key --clearmodifiers Return");
        ASSERT_TRUE(WaitForWindowShown(door.title, false)) << "Return did not take the row:\n"
                                                           << ComponentsText() << ProgramHarness::Tail(mOutput);
    }

    ZenityStandIn mZenity;
    // A folder in which nothing can be made, for "New Folder" to fail in.
    fs::path mLockedFolder;
    UnwritableFolder mLocked;
    // The next call of the stand-in.
    int mCall = 0;
    std::vector<std::string> mArgs;
    Window mConcert = 0;
};

TEST_P(OrvelPlayerChooserContract, EveryDoorIsBlockedWhileOpenAndUsesTheNameWithAColonChosen)
{
    Names const names = {
        mFolder / "with:colons", "a:1.wav",    "b:2.wav", "s:1.js", "plug:ins", "rec:ord", "bounce:1", "mix:1",
        "other:doc.qvd",         "found:here", "ran s:1"};
    mLockedFolder = mFolder / "locked";
    fs::create_directories(mLockedFolder);
    if (std::string why; !Desktop() && !mLocked.Lock(mLockedFolder.string(), &why))
        ORVEL_SKIP_FOR_ENVIRONMENT() << "no folder the program cannot write: " << why;
    ASSERT_NO_FATAL_FAILURE(LaunchWithTheNames(names));
    if (IsSkipped())
        return;
    std::string const cwd = WorkingFolder();
    for (Door const& door : Doors(names)) {
        SCOPED_TRACE(door.title);
        ASSERT_NO_FATAL_FAILURE(door.open());
        ASSERT_NO_FATAL_FAILURE(WaitForChooser(door.title));
        ASSERT_NO_FATAL_FAILURE(CheckBlocked(door.title, door.again));
        ASSERT_NO_FATAL_FAILURE(BackspaceAndNewFolderInTheOwnBrowser(door.title, names.folder,
                                                                     door.row.empty() ? nullptr : door.row.c_str()));
        ASSERT_NO_FATAL_FAILURE(Choose(door.title, door.chosen, door.kind == Kind::kFolder));
        ASSERT_NO_FATAL_FAILURE(door.done());
        EXPECT_EQ(WorkingFolder(), cwd);
    }
    NothingLookedForElsewhereThenQuit();
}

// Names in Latin-1 at every door: the desktop's chooser cannot hand them
// over (it prints "(null)"); the program says so, and Return there gives its
// own browser, where the name's row is taken (a folder's by going into it, a
// save's by typing the name in the folder gone into). The own browser's
// columns take the rows directly.
TEST_P(OrvelPlayerChooserContract, EveryDoorTakesANameInLatin1ThroughTheOwnBrowser)
{
    Names const names = {
        mFolder / "raw", "a\xE9.wav", "b\xE9.wav",           "s\xE9.js", "plug\xE9", "rec\xE9", "bounce", "mix",
        "oth\xE9r.qvd",  "found\xE9", "ran a Latin-1 script"};
    ASSERT_NO_FATAL_FAILURE(LaunchWithTheNames(names));
    if (IsSkipped())
        return;
    for (Door const& door : Doors(names)) {
        SCOPED_TRACE(door.title);
        ASSERT_NO_FATAL_FAILURE(door.open());
        ASSERT_NO_FATAL_FAILURE(WaitForChooser(door.title));
        if (Desktop()) {
            mZenity.Answer(mCall++, "(null)\n");
            ASSERT_TRUE(WaitNudging(
                [&] { return ComponentsText().find("cannot hand over that name") != std::string::npos; }, 30s))
                << ComponentsText();
            XDoTool("key --clearmodifiers Return");
        }
        ASSERT_NO_FATAL_FAILURE(ChooseARowOfTheOwnBrowser(door));
        ASSERT_NO_FATAL_FAILURE(door.done());
    }
    NothingLookedForElsewhereThenQuit();
}

// At every door that writes a file (Save As, a bounce), over a file there:
// its name typed without the extension (which is added) and with it, the
// one question names the file written; its Cancel goes back to the chooser
// and leaves the file; "Overwrite" writes it, with no second extension.
TEST_P(OrvelPlayerChooserContract, EverySaveAsksOneQuestionAboutTheFileWrittenAndItsCancelGoesBackToTheChooser)
{
    ASSERT_NO_FATAL_FAILURE(SaveFixtureDocument());
    {
        MixDocument other(0);
        ASSERT_EQ(other.document->DoDocumentSaveAs(SoundFixtures::EnginePath((mFolder / "three.qvd").string()), 0x4000,
                                                   nullptr),
                  0);
    }
    std::ofstream(mFolder / "take.aiff") << "an earlier take";
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(PreferTheOwnBrowserInItsColumn());
    mConcert = mWindow;
    struct Door {
        char const* title;
        std::function<void()> open;
        std::string name;       // of the file there, without its extension
        std::string extension;  // the one the door adds
        std::function<void()> done;
    };
    Door const doors[] = {
        {"Save Bounce",
         [&] {
             ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
             ASSERT_TRUE(ClickUntilChooser(
                 [&](ComponentLine* found) { return FindShown("TextButton", "Bounce...", found); }, "Save Bounce"));
         },
         "take", ".aiff",
         [&] {
             EXPECT_TRUE(WaitNudging(
                 [&] { return fs::file_size(mFolder / "take.aiff") > std::string("an earlier take").size(); }, 60s))
                 << ProgramHarness::Tail(mOutput);
         }},
        {"Save Document", [&] { TypeKeysInto(mConcert, "ctrl+shift+s"); }, "three", ".qvd",
         [&] {
             mTitle = "three";
             Window window = 0;
             EXPECT_TRUE(WaitNudging([&] { return FindWindow("three", &window); }, 60s))
                 << ProgramHarness::Tail(mOutput);
         }},
    };
    // The whole path typed: the bounce's chooser starts in the records'
    // folder.
    auto const answer = [&](std::string const& typed) {
        if (Desktop()) {
            mZenity.Answer(mCall++, (mFolder / typed).string() + "\n");
        } else {
            ASSERT_TRUE(ReplaceTheChooserName((mFolder / typed).string()));
            XDoTool("key --clearmodifiers Return");
        }
    };
    for (Door const& door : doors) {
        SCOPED_TRACE(door.title);
        fs::path const written = mFolder / (door.name + door.extension);
        auto const size = fs::file_size(written);
        auto const time = fs::last_write_time(written);
        ASSERT_NO_FATAL_FAILURE(door.open());
        ASSERT_NO_FATAL_FAILURE(WaitForChooser(door.title));
        // Typed without the extension and with it: the question names the
        // file written; its Cancel goes back to the chooser, at that name.
        for (std::string const& typed : {door.name, door.name + door.extension}) {
            SCOPED_TRACE(typed);
            ASSERT_NO_FATAL_FAILURE(answer(typed));
            ASSERT_TRUE(AsksToReplace(written)) << ComponentsText();
            SaveSnapshot("chooser-contract-replace-" + door.name + ".png");
            XDoTool("key --clearmodifiers Escape");
            ASSERT_TRUE(
                WaitNudging([&] { return ComponentsText().find("There's already") == std::string::npos; }, 30s));
            ASSERT_NO_FATAL_FAILURE(WaitForChooser(door.title));
            if (Desktop()) {
                EXPECT_EQ(ZenityStandIn::Value(mArgs, "--filename"), written.string());
            }
            EXPECT_EQ(fs::file_size(written), size);
            EXPECT_EQ(fs::last_write_time(written), time);
        }
        ASSERT_NO_FATAL_FAILURE(answer(door.name));
        ASSERT_TRUE(AsksToReplace(written)) << ComponentsText();
        XDoTool("key --clearmodifiers Return");
        ASSERT_NO_FATAL_FAILURE(door.done());
        EXPECT_FALSE(fs::exists(mFolder / (door.name + door.extension + door.extension)));
        if (Desktop()) {
            EXPECT_EQ(mZenity.Calls(), mCall);
        }
    }
    QuitAndCheckNothingIsLeft();
}

TEST_P(OrvelPlayerChooserContract, ALatin1NameIsTakenAndTheChooserEndsWithTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(SaveFixtureDocument());
    fs::path const raw = mFolder / "raw";
    fs::create_directories(raw);
    fs::copy_file(mFolder / "Strings.wav", raw / "caf\xE9.wav");
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(PreferTheOwnBrowserInItsColumn());
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 30s)) << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(OpenMenu("File", InTheDocumentWindow)) << ComponentsText();
    ASSERT_TRUE(ChooseMenuItem("Load Sounds...")) << ComponentsText();
    if (Desktop()) {
        // The desktop's chooser prints "(null)" for it: the program says so,
        // and Return there gives its own browser.
        ASSERT_NO_FATAL_FAILURE(WaitForChooser("Load Sound-Files"));
        mZenity.Answer(mCall++, "(null)\n");
        ASSERT_TRUE(
            WaitNudging([&] { return ComponentsText().find("cannot hand over that name") != std::string::npos; }, 30s))
            << ComponentsText();
        SaveSnapshot("chooser-contract-not-text.png");
        XDoTool("key --clearmodifiers Return");
    }
    ASSERT_TRUE(GoIntoFolderTypedInTheChooser("Load Sound-Files", raw));
    ComponentLine row;
    ASSERT_TRUE(WaitNudging([&] { return FindChooserRow("caf\xEF\xBF\xBD.wav", &row); }, 30s)) << ComponentsText();
    ClickOn(row);
    ASSERT_TRUE(WaitNudging([&] { return FieldText("file:") == "caf\xEF\xBF\xBD.wav"; }, 30s)) << ComponentsText();
    XDoTool("key --clearmodifiers Return");
    EXPECT_TRUE(WaitNudging([&] { return SoundsLoaded(2); }, 60s)) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mProgram.Output().find("(null)"), std::string::npos) << ProgramHarness::Tail(mOutput);
    if (!Desktop()) {
        QuitAndCheckNothingIsLeft();
        return;
    }
    // A chooser open when the program is killed goes with it.
    TypeKeys("ctrl+o");
    ASSERT_NO_FATAL_FAILURE(WaitForChooser("Open Document(s)"));
    pid_t const chooser = mZenity.Pid(mCall);
    ASSERT_TRUE(ProgramHarness::ProcessExists(chooser));
    kill(mProgram.Pid(), SIGKILL);
    mProgram.WaitForExit(30s, nullptr);
    EXPECT_TRUE(ProgramHarness::WaitFor([&] { return !ProgramHarness::ProcessExists(chooser); }, 30s))
        << "the chooser outlived the program";
}

INSTANTIATE_TEST_SUITE_P(Choosers, OrvelPlayerChooserContract,
                         ::testing::Values(Chooser::kDesktop, Chooser::kOwn, Chooser::kOwnPreferred),
                         [](::testing::TestParamInfo<Chooser> const& info) {
                             return info.param == Chooser::kDesktop ? std::string("Desktop")
                                    : info.param == Chooser::kOwn   ? std::string("Own")
                                                                    : std::string("OwnPreferred");
                         });

}  // namespace
