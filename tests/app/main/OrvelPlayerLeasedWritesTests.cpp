// The program's own writes over a file that a reader holds a read lease on,
// end to end, through the keys, the menus and the program's own choosers.
// A save renames a new file over the old one, which no lease stops: the
// reader keeps the file it opened. A file with a second name is written in
// place, and that open breaks every lease on it: the program's own file
// watch (which leases the sounds it plays) gives its lease back at once and
// the write goes on; another program that never answers holds the write
// until the system's lease-break-time. The program then waits no longer
// than it allows, its windows live and the wait shown after half a second,
// and fails with an alert naming the file and the other program; the file
// keeps its bytes whole, through both names. The bounces run while the
// document plays the sound through JACK.

#include "tests/app/support/ProgramOscSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ReadLeaseHolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

enum class LeasedWriteDoor {
    Save,    // an edit, then Ctrl+S
    SaveAs,  // Ctrl+Shift+S, the path typed into the save chooser, Overwrite
    Bounce,  // the sequence's Bounce panel, the path typed into its chooser
};

// Which file is written over.
enum class WrittenFile {
    Document,  // the document's own file
    Other,     // a file of another document, beside it
    Sound,     // the sound the document plays
};

struct LeasedWriteRow {
    char const* name;
    LeasedWriteDoor door;
    WrittenFile target;
    bool secondName;   // the file has a second hard link: written in place
    bool otherReader;  // another program holds a lease on it and never answers
    bool goesThrough;
    bool playing;  // the document plays through JACK while it is written
};

// Shown by the program while it waits, and by its alert when it gave up.
constexpr char kWaitSays[] = "Waiting for another program to let go of";
constexpr char kHeldSays[] = "another program holds the file open";

class OrvelPlayerLeasedWrites : public ProgramOscSession, public ::testing::WithParamInterface<LeasedWriteRow>
{
protected:
    // The path typed over the chooser's name, Return, and "Overwrite" at
    // its question about the file there.
    void ChooseInSaveChooser(char const* title, fs::path const& path)
    {
        Window chooser = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(title, &chooser); }, 30s))
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        ComponentLine field;
        ASSERT_TRUE(FindChooserNameField(&field)) << "no name field in the chooser:\n" << ComponentsText();
        TypeOverTheChooserName(field, path.string());
        TypeKeysInto(chooser, "Return");
        ASSERT_TRUE(ClickShown("TextButton", "Overwrite")) << ComponentsText() << FolderText();
    }

    std::string FolderText() const
    {
        std::string text = "the folder holds:";
        for (auto const& entry : fs::directory_iterator(mFolder))
            text += " \"" + entry.path().filename().string() + "\"";
        return text;
    }

    void Write(LeasedWriteDoor door, fs::path const& target)
    {
        switch (door) {
        case LeasedWriteDoor::Save:
            TypeKeys("ctrl+k ctrl+s");
            break;
        case LeasedWriteDoor::SaveAs:
            TypeKeys("ctrl+shift+s");
            ASSERT_NO_FATAL_FAILURE(ChooseInSaveChooser("Save Document", target));
            break;
        case LeasedWriteDoor::Bounce: {
            ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel());
            ComponentLine apply;
            ASSERT_TRUE(FindShown("TextButton", "Bounce...", &apply)) << "no Bounce panel:\n" << ComponentsText();
            ClickOn(apply);
            ASSERT_NO_FATAL_FAILURE(ChooseInSaveChooser("Save Bounce", target));
            break;
        }
        }
    }

    // The frames of a sound file, -1 when it does not read as one.
    static long long Frames(fs::path const& path)
    {
        SF_INFO info = {};
        SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
        if (file == nullptr)
            return -1;
        sf_close(file);
        return info.frames;
    }

    // Whether the file holds what the door wrote.
    static bool Written(LeasedWriteDoor door, fs::path const& path, std::string const& before, long long framesBefore)
    {
        if (door == LeasedWriteDoor::Bounce) {
            long long const frames = Frames(path);
            return frames > 0 && frames != framesBefore;
        }
        std::string const now = ProgramHarness::ReadText(path);
        return !now.empty() && now != before;
    }

    std::vector<std::string> HiddenLeft() const
    {
        std::vector<std::string> left;
        for (auto const& entry : fs::directory_iterator(mFolder))
            if (entry.path().filename().string().rfind(".orvel-", 0) == 0)
                left.push_back(entry.path().filename().string());
        return left;
    }
};

TEST_P(OrvelPlayerLeasedWrites, TheWriteGoesThroughOrFailsNamingTheFileItsBytesWhole)
{
    LeasedWriteRow const& row = GetParam();
    // A document that plays long enough to play on while it is bounced.
    if (row.playing)
        SaveFixtureDocument(60.0, 30.0);
    else
        SaveFixtureDocument();
    fs::path target = mDocument;
    if (row.target == WrittenFile::Other) {
        MixDocument rehearsal(0);
        target = SaveDocument(rehearsal.document, "Rehearsal");
    }
    fs::path second = mFolder / ("second name of " + target.filename().string());
    if (row.target == WrittenFile::Sound) {
        // The bounce is written through a second name of the sound, with
        // the extension of the bounces' format.
        second = mFolder / "Strings.wav";
        target = mFolder / "Strings second name.aiff";
        fs::create_hard_link(second, target);
    } else if (row.secondName) {
        fs::create_hard_link(target, second);
    }
    if (row.playing) {
        for (char const* tool : {"jackd", "jack_lsp", "oscsend", "oscdump"})
            ASSERT_TRUE(ProgramHarness::HasCommand(tool)) << tool << " is not installed";
        mPreferences.oscSendEnabled = true;
    }
    Launch(mDocument, kTitle, row.playing);
    ASSERT_FALSE(row.playing && IsSkipped()) << "the JACK server did not start";
    if (IsSkipped() || HasFatalFailure())
        return;
    if (row.playing) {
        ASSERT_NO_FATAL_FAILURE(StartOscDump());
        Osc("sssi player :Strings:1 play 1");
        ASSERT_TRUE(PlayedTo(":Strings:1", 0.5))
            << "the player did not play: " << ProgramHarness::ReadText(mReplies) << ProgramHarness::Tail(mOutput);
    }
    if (row.target == WrittenFile::Sound) {
        ASSERT_TRUE(WaitNudging([&] { return ReadLeaseListed(target.string(), mProgram.Pid()); }, 60s))
            << "the program holds no lease on the sound it plays: " << ProgramHarness::Tail(mOutput);
    }

    std::string const before = ProgramHarness::ReadText(target);
    long long const framesBefore = Frames(target);
    ASSERT_FALSE(before.empty());
    std::unique_ptr<ReadLeaseHolder> reader;
    if (row.otherReader) {
        reader = std::make_unique<ReadLeaseHolder>(target.string());
        ASSERT_TRUE(reader->IsHeld()) << "the system grants no read lease on " << target;
    }

    ASSERT_NO_FATAL_FAILURE(Write(row.door, target));
    if (row.goesThrough) {
        EXPECT_TRUE(WaitNudging([&] { return Written(row.door, target, before, framesBefore); }, 60s))
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(ComponentsText().find(kHeldSays), std::string::npos) << ComponentsText();
        EXPECT_EQ(ComponentsText().find("Failed to save"), std::string::npos) << ComponentsText();
        // The sound written over while it plays is told of (and plays as
        // silence until it is read again).
        if (row.playing) {
            ComponentLine notice;
            EXPECT_TRUE(WaitNudging([&] { return FindAlertSaying("rewritten on disk", &notice); }, 30s))
                << ComponentsText();
            EXPECT_TRUE(ComponentsText().find(second.string()) != std::string::npos) << ComponentsText();
            SaveSnapshot(std::string("leased-write-told-") + row.name + ".png");
            ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
        }
    } else {
        // The wait shows, the windows live, before the program gives up.
        ComponentLine shown;
        bool const waited = WaitNudging([&] { return FindAlertSaying(kWaitSays, &shown); }, 30s);
        SaveSnapshot(std::string("leased-write-wait-") + row.name + ".png");
        EXPECT_TRUE(waited) << "no wait shown:\n" << ComponentsText() << ProgramHarness::Tail(mOutput);
        // The alert names the file and the other program: a save's says
        // which document failed, a bounce's comes once its job ends.
        std::string const failed = "\"" + target.string() + "\": " + kHeldSays;
        bool const told = WaitNudging([&] { return ComponentsText().find(failed) != std::string::npos; }, 60s);
        SaveSnapshot(std::string("leased-write-failed-") + row.name + ".png");
        EXPECT_TRUE(told) << ComponentsText() << ProgramHarness::Tail(mOutput);
        if (told && row.door != LeasedWriteDoor::Bounce) {
            EXPECT_TRUE(ComponentsText().find("Failed to save the document \"" + std::string(kTitle) + "\" to " +
                                              failed) != std::string::npos)
                << ComponentsText();
        }
        if (told) {
            EXPECT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
        }
        EXPECT_TRUE(WaitNudging([&] { return !FindAlertSaying(kWaitSays, &shown); }, 60s)) << ComponentsText();
        EXPECT_TRUE(ProgramHarness::ReadText(target) == before) << "the file held by the reader was written";
        EXPECT_TRUE(ProgramHarness::ReadText(second) == before) << "its second name reads other bytes";
        // Let go, the same save writes the file.
        reader.reset();
        if (row.door != LeasedWriteDoor::Bounce) {
            EXPECT_TRUE(WaitNudging([&] { return Alerts().empty(); }, 30s)) << ComponentsText();
            ASSERT_NO_FATAL_FAILURE(Write(row.door, target));
            EXPECT_TRUE(WaitNudging([&] { return Written(row.door, target, before, framesBefore); }, 60s))
                << ComponentsText() << ProgramHarness::Tail(mOutput);
        }
    }
    if (row.secondName) {
        EXPECT_TRUE(
            WaitNudging([&] { return ProgramHarness::ReadText(second) == ProgramHarness::ReadText(target); }, 30s))
            << "the names read other bytes";
    }
    EXPECT_TRUE(WaitNudging([&] { return HiddenLeft().empty(); }, 30s)) << HiddenLeft().front();
    reader.reset();
    if (row.door == LeasedWriteDoor::Bounce)
        TypeKeys("ctrl+shift+alt+b");
    SaveSnapshot(std::string("leased-write-") + row.name + ".png");
    QuitAndCheckNothingIsLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Doors, OrvelPlayerLeasedWrites,
    ::testing::Values(LeasedWriteRow{"SaveOverTheDocumentAnotherProgramReads", LeasedWriteDoor::Save,
                                     WrittenFile::Document, false, true, true, false},
                      LeasedWriteRow{"SaveOverTheDocumentWithTwoNamesAnotherProgramReads", LeasedWriteDoor::Save,
                                     WrittenFile::Document, true, true, false, false},
                      LeasedWriteRow{"SaveAsOverAFileWithTwoNamesAnotherProgramReads", LeasedWriteDoor::SaveAs,
                                     WrittenFile::Other, true, true, false, false},
                      LeasedWriteRow{"BounceOverTheSoundItPlaysWithTwoNames", LeasedWriteDoor::Bounce,
                                     WrittenFile::Sound, true, false, true, true},
                      LeasedWriteRow{"BounceOverTheSoundItPlaysWithTwoNamesAnotherProgramReads",
                                     LeasedWriteDoor::Bounce, WrittenFile::Sound, true, true, false, true}),
    [](::testing::TestParamInfo<LeasedWriteRow> const& info) { return std::string(info.param.name); });

}  // namespace
