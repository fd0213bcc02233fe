// Saves onto something that is no regular file the program may write, end
// to end, through each door that writes a document or a sound to a path a
// person or a script chose: Ctrl+S over the document's own file, Save As
// with the path typed into the chooser, a script's saveAsDocument from the
// Scripts menu, and a bounce from the inspector to a path typed into its
// chooser. At the path: a named pipe, a folder, /dev/null through a
// symbolic link, a socket, an immutable file, a folder that is gone, a
// folder nothing can be made in. Each save fails and leaves the entry as it
// was; the document stays open, still edited; the person's alert (a
// script: the log) says what stands there, in the words of the settings'
// saves ("it is a named pipe (FIFO), not a regular file"), never a bare
// "Invalid argument". The chooser's own doors (a folder typed goes into it,
// a path in a missing folder is no name to save as) are the chooser's tests.
// The rows of a door share one started program (ProgramSharedSession): each
// row's document stands in a folder of the row's own, and is closed again.

#include "tests/app/support/ProgramSharedSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/UnwritableFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

enum class Door { Save, SaveAsTyped, Script, BounceTyped };
// The first four take the file's place at the path.
enum class Entry { NamedPipe, Folder, DeviceThroughLink, Socket, ImmutableFile, FolderGone, UnwritableFolder };

struct Row {
    Door door;
    Entry entry;
    char const* name;
};

// Every door meets every entry it can reach: a typed name never reaches a
// folder or a missing folder through the chooser.
Row const kRows[] = {
    {Door::Save, Entry::NamedPipe, "Save_NamedPipe"},
    {Door::Save, Entry::Folder, "Save_Folder"},
    {Door::Save, Entry::DeviceThroughLink, "Save_DeviceThroughLink"},
    {Door::Save, Entry::Socket, "Save_Socket"},
    {Door::Save, Entry::ImmutableFile, "Save_ImmutableFile"},
    {Door::Save, Entry::FolderGone, "Save_FolderGone"},
    {Door::Save, Entry::UnwritableFolder, "Save_UnwritableFolder"},
    {Door::SaveAsTyped, Entry::NamedPipe, "SaveAsTyped_NamedPipe"},
    {Door::SaveAsTyped, Entry::DeviceThroughLink, "SaveAsTyped_DeviceThroughLink"},
    {Door::SaveAsTyped, Entry::Socket, "SaveAsTyped_Socket"},
    {Door::SaveAsTyped, Entry::ImmutableFile, "SaveAsTyped_ImmutableFile"},
    {Door::SaveAsTyped, Entry::UnwritableFolder, "SaveAsTyped_UnwritableFolder"},
    {Door::Script, Entry::NamedPipe, "Script_NamedPipe"},
    {Door::Script, Entry::Folder, "Script_Folder"},
    {Door::Script, Entry::DeviceThroughLink, "Script_DeviceThroughLink"},
    {Door::Script, Entry::Socket, "Script_Socket"},
    {Door::Script, Entry::ImmutableFile, "Script_ImmutableFile"},
    {Door::Script, Entry::FolderGone, "Script_FolderGone"},
    {Door::Script, Entry::UnwritableFolder, "Script_UnwritableFolder"},
    {Door::BounceTyped, Entry::NamedPipe, "BounceTyped_NamedPipe"},
    {Door::BounceTyped, Entry::DeviceThroughLink, "BounceTyped_DeviceThroughLink"},
    {Door::BounceTyped, Entry::Socket, "BounceTyped_Socket"},
    {Door::BounceTyped, Entry::ImmutableFile, "BounceTyped_ImmutableFile"},
    {Door::BounceTyped, Entry::UnwritableFolder, "BounceTyped_UnwritableFolder"},
};

struct DoorName {
    Door door;
    char const* name;
};

DoorName const kDoors[] = {{Door::Save, "Save"},
                           {Door::SaveAsTyped, "SaveAsTyped"},
                           {Door::Script, "Script"},
                           {Door::BounceTyped, "BounceTyped"}};

void PrintTo(DoorName const& door, std::ostream* stream) { *stream << door.name; }

constexpr char kKept[] = "kept as it was\n";
constexpr char kScript[] = "Save Elsewhere";

class OrvelPlayerOddSaveTargets : public ProgramSharedSession, public ::testing::WithParamInterface<DoorName>
{
protected:
    void TearDown() override
    {
        mImmutable.Clear();
        mUnwritable.Release();
        ProgramSharedSession::TearDown();
    }

    // The door's rows, in the table's order.
    std::vector<Row> DoorRows() const
    {
        std::vector<Row> rows;
        for (Row const& row : kRows)
            if (row.door == GetParam().door)
                rows.push_back(row);
        return rows;
    }

    Door GetDoor() const { return mRow->door; }
    Entry GetEntry() const { return mRow->entry; }

    // The row's own folder.
    fs::path RowFolder() const { return mFolder / mRow->name; }
    // The folder the document lives in, and where the other doors save.
    fs::path Stage() const { return RowFolder() / "Stage"; }
    fs::path StageMoved() const { return RowFolder() / "Stage moved"; }
    // The path saved to: the document's own file for Ctrl+S.
    fs::path Target() const
    {
        if (GetDoor() == Door::Save)
            return mRowDocument;
        // A bounce writes the format the Bounce panel shows first.
        return Stage() / (GetDoor() == Door::BounceTyped ? "Take.aiff" : "Elsewhere.qvd");
    }

    // The fixture document in the row's stage folder, and the script the
    // Scripts menu lists, which saves the active document as the row's
    // target and logs what it returned.
    void Prepare()
    {
        fs::create_directories(Stage());
        mRowDocument = Stage() / mDocument.filename();
        fs::copy_file(mDocument, mRowDocument);
        fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
        fs::create_directories(scripts);
        std::ofstream(scripts / (std::string(kScript) + ".js"))
            << "var status = _QS_saveAsDocument(_QS_getActiveDocument(), \"" << Target().string() << "\", true);\n"
            << "_QS_log(\"The script's save returned \" + status + \".\\n\");\n";
    }

    // The entry made at the target; false, with the reason, where this
    // machine can't make it.
    bool Make(std::string* reason)
    {
        fs::path const target = Target();
        std::error_code error;
        // The pipe, the folder, the link and the socket take the file's place.
        if (GetEntry() <= Entry::Socket)
            fs::remove(target, error);
        switch (GetEntry()) {
        case Entry::NamedPipe:
            return ::mkfifo(target.c_str(), 0644) == 0 || (*reason = std::strerror(errno), false);
        case Entry::Folder:
            return fs::create_directory(target, error) || (*reason = error.message(), false);
        case Entry::DeviceThroughLink:
            fs::create_symlink("/dev/null", target, error);
            return !error || (*reason = error.message(), false);
        case Entry::Socket:
            return MakeSocket(target, reason);
        case Entry::ImmutableFile:
            if (GetDoor() != Door::Save)
                std::ofstream(target) << kKept;
            mBefore = ProgramHarness::ReadText(target);
            if (int const refused = mImmutable.Set(target.string()); refused != 0)
                return *reason = std::string("no immutable attribute: ") + std::strerror(refused), false;
            return true;
        case Entry::FolderGone:
            fs::rename(Stage(), StageMoved(), error);
            return !error || (*reason = error.message(), false);
        case Entry::UnwritableFolder:
            mBefore = ProgramHarness::ReadText(mRowDocument);
            return mUnwritable.Lock(Stage().string(), reason);
        }
        return false;
    }

    static bool MakeSocket(fs::path const& path, std::string* reason)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.string().size() >= sizeof(address.sun_path))
            return *reason = "the path is too long for a socket", false;
        std::strcpy(address.sun_path, path.c_str());
        int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool const bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof(address)) == 0;
        if (!bound)
            *reason = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return bound;
    }

    // The entry as it was made, nothing written in its place.
    ::testing::AssertionResult LeftAsItWas() const
    {
        fs::path const target = Target();
        fs::file_status const status = fs::symlink_status(target);
        bool kept = false;
        switch (GetEntry()) {
        case Entry::NamedPipe:
            kept = fs::is_fifo(status);
            break;
        case Entry::Folder:
            kept = fs::is_directory(status) && fs::is_empty(target);
            break;
        case Entry::DeviceThroughLink:
            kept = fs::is_symlink(status) && fs::read_symlink(target) == "/dev/null" &&
                   fs::is_character_file(fs::status(target));
            break;
        case Entry::Socket:
            kept = fs::is_socket(status);
            break;
        case Entry::ImmutableFile:
            kept = fs::is_regular_file(status) && ProgramHarness::ReadText(target) == mBefore;
            break;
        case Entry::FolderGone:
            kept = !fs::exists(Stage()) && fs::exists(StageMoved() / mRowDocument.filename());
            break;
        case Entry::UnwritableFolder:
            // The document alone, as it was.
            kept = ProgramHarness::ReadText(mRowDocument) == mBefore &&
                   std::distance(fs::directory_iterator(Stage()), fs::directory_iterator()) == 1;
            break;
        }
        if (kept)
            return ::testing::AssertionSuccess();
        std::string listing;
        for (fs::path const& folder : {Stage(), StageMoved()}) {
            std::error_code error;
            for (auto const& entry : fs::directory_iterator(folder, error))
                listing += " " + entry.path().filename().string();
        }
        return ::testing::AssertionFailure()
               << "the entry at " << target << " was changed; the stage "
               << (fs::exists(Stage()) ? "holds" : "is gone, the moved one holds") << listing;
    }

    // What the person reads of the failure, after "Failed to save the
    // document ... to ...": what stands at the path.
    std::string Reason() const
    {
        switch (GetEntry()) {
        case Entry::NamedPipe:
            return "it is a named pipe (FIFO), not a regular file.";
        case Entry::Folder:
            return "a folder has that name.";
        case Entry::DeviceThroughLink:
            return "it is a character device, not a regular file.";
        case Entry::Socket:
            return "it is a socket, not a regular file.";
        case Entry::ImmutableFile:
            return "Operation not permitted (EPERM).";
        case Entry::FolderGone:
            return "its folder does not exist.";
        case Entry::UnwritableFolder:
            return std::string(std::strerror(mUnwritable.Refusal())) + " (";
        }
        return {};
    }

    // What the log says of it, for a script that reads only a status.
    std::string LoggedReason() const
    {
        switch (GetEntry()) {
        case Entry::NamedPipe:
            return "it is a named pipe (FIFO), not a regular file";
        case Entry::DeviceThroughLink:
            return "it is a character device, not a regular file";
        case Entry::Socket:
            return "it is a socket, not a regular file";
        case Entry::Folder:
            return "EISDIR";
        case Entry::ImmutableFile:
            return "EPERM";
        case Entry::FolderGone:
            return "ENOENT";
        case Entry::UnwritableFolder:
            return mUnwritable.Refusal() == EROFS ? "EROFS" : "EPERM";
        }
        return {};
    }

    bool Shows(std::string const& text)
    {
        return WaitNudging([&] { return ComponentsText().find(text) != std::string::npos; }, 30s);
    }

    // In the chooser of that title, the target's whole path typed and taken
    // with Return; the chooser's question about the entry there, when it
    // asks one, answered with "Overwrite".
    void ChooseTheTargetIn(std::string const& chooser, std::string const& failure)
    {
        ASSERT_TRUE(WaitForChooserWithTheKeys(chooser));
        ASSERT_TRUE(ReplaceTheChooserName(Target().string()));
        XDoTool("key --clearmodifiers Return");
        auto const asked = [&] {
            return ProgramSessionDumps::FindComponent(Components(), "TextButton", [](ComponentLine const& c) {
                       return c.Text() == "Overwrite";
                   }) != nullptr;
        };
        ASSERT_TRUE(WaitNudging([&] { return asked() || ComponentsText().find(failure) != std::string::npos; }, 30s))
            << "neither a question nor the failure:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        if (asked()) {
            ASSERT_TRUE(ClickShown("TextButton", "Overwrite")) << ComponentsText();
        }
    }

    // A row: its document opened in the shared program, the entry made at
    // the target, the save through the door, what it said and left; its
    // document closed. The entry is undone after each row.
    void CheckRow(Row const& row)
    {
        mRow = &row;
        RunRow();
        mImmutable.Clear();
        mUnwritable.Release();
    }

    void RunRow();

    Row const* mRow = nullptr;
    fs::path mRowDocument;
    std::string mBefore;
    ImmutableFile mImmutable;
    UnwritableFolder mUnwritable;
};

void OrvelPlayerOddSaveTargets::RunRow()
{
    Prepare();
    ASSERT_NO_FATAL_FAILURE(OpenRowDocument(mRowDocument, kTitle));
    // A new player is an edit, which a failed save of the document keeps.
    // A bounce writes no document: its Bounce panel shows instead (the way
    // there saves the document).
    bool const bounce = GetDoor() == Door::BounceTyped;
    if (bounce) {
        ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
    } else {
        TypeKeys("ctrl+k");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(true); }, 30s)) << "no edit:\n" << ComponentsText();
    }
    std::string reason;
    if (!Make(&reason))
        ORVEL_SKIP_FOR_ENVIRONMENT() << "can't make the entry: " << reason;
    std::size_t const logged = mProgram.Output().size();

    std::string const failure =
        bounce ? "The bounce could not be written to \"" + Target().string() + "\": "
               : "Failed to save the document \"" + std::string(kTitle) + "\" to \"" + Target().string() + "\": ";
    switch (GetDoor()) {
    case Door::Save:
        TypeKeys("ctrl+s");
        break;
    case Door::SaveAsTyped:
        TypeKeys("ctrl+shift+s");
        ASSERT_NO_FATAL_FAILURE(ChooseTheTargetIn("Save Document", failure));
        break;
    case Door::Script:
        ASSERT_TRUE(OpenMenu("Scripts", InTheDocumentWindow)) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem(kScript)) << ComponentsText();
        break;
    case Door::BounceTyped: {
        ComponentLine apply;
        ASSERT_TRUE(FindShown("TextButton", "Bounce...", &apply)) << "no Bounce panel:\n" << ComponentsText();
        ClickOn(apply);
        ASSERT_NO_FATAL_FAILURE(ChooseTheTargetIn("Save Bounce", failure));
        break;
    }
    }

    if (GetDoor() == Door::Script) {
        // A script reads the status; the log says why.
        std::string said;
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::string const output = mProgram.Output();
                std::size_t const at = output.find("The script's save returned ", logged);
                said = at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
                return !said.empty();
            },
            60s))
            << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(said.find("returned 0."), std::string::npos) << said;
        std::string const log = mProgram.Output().substr(logged);
        EXPECT_NE(log.find(LoggedReason()), std::string::npos) << log;
        EXPECT_EQ(log.find("Invalid argument"), std::string::npos) << log;
    } else {
        bool const told = Shows(failure);
        SaveSnapshot(std::string(mRow->name) + ".png");
        ASSERT_TRUE(told) << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(Shows(failure + Reason())) << ComponentsText();
        EXPECT_EQ(ComponentsText().find("Invalid argument"), std::string::npos) << ComponentsText();
        EXPECT_EQ(Alerts().size(), 1u) << ComponentsText();
        ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
    }

    EXPECT_TRUE(LeftAsItWas());
    // Still open under its own name, still edited.
    EXPECT_TRUE(ShowsEditedMark(!bounce)) << "the document lost its edit or its name:\n" << ComponentsText();
    // The edit kept: closing asks about it.
    ASSERT_NO_FATAL_FAILURE(CloseRowDocument(!bounce));
}

TEST_P(OrvelPlayerOddSaveTargets, TheSaveFailsSayingWhatIsThereAndLeavesItAndTheDocumentAsTheyWere)
{
    RunRows(
        DoorRows(), [](Row const& row) { return std::string(row.name); }, [&](Row const& row) { CheckRow(row); });
}

INSTANTIATE_TEST_SUITE_P(Doors, OrvelPlayerOddSaveTargets, ::testing::ValuesIn(kDoors),
                         [](::testing::TestParamInfo<DoorName> const& info) { return std::string(info.param.name); });

}  // namespace
