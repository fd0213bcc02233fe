// The settings files the program writes, each while something else acts on
// it at the same moment: the preferences (a preference changed from the View
// menu) and the caches file (the recent documents, written as the document
// opens). Whatever the other actor, the file read afterwards is whole, holds
// one save or the other and never a mix, and the program starts and quits:
// - another program holds a read lease on it and never lets go: the save
//   renames over it and goes through at once;
// - it is a dotfile manager's symbolic link into another folder, to a file
//   with a second name: both names read the new content, the link stays;
// - another instance of the program ends as this one starts and reads it;
// - two instances end at once, the later writer's content is what is read;
// - the end request arrives while a save waits for a reader to let go of
//   a file with two names: the old content stays, whole, through both;
// - a named pipe, a folder or a file that can't be written stands at its
//   path: the start says once that the settings can't be saved, naming the
//   file, and the entry is left as it is (the pipe stays a pipe).

#include "engine/preferences/QVPrefs.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/ReadLeaseHolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

char const kCaches[] = "Orvel-Player-Caches.xml";
char const kEmptyCaches[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES/>\n";
char const kOther[] = "Other";

enum class File { Preferences, Caches };

enum class Actor {
    ReadLease,
    LinkedNames,
    OtherEndsAsThisStarts,
    TwoEndAtOnce,
    EndRequestDuringWrite,
    NamedPipe,
    Folder,
    Unwritable,
};

struct FileName {
    File file;
    char const* name;
};
struct ActorName {
    Actor actor;
    char const* name;
};

FileName const kFiles[] = {{File::Preferences, "Preferences"}, {File::Caches, "Caches"}};
ActorName const kActors[] = {{Actor::ReadLease, "ReadLease"},
                             {Actor::LinkedNames, "LinkedNames"},
                             {Actor::OtherEndsAsThisStarts, "OtherEndsAsThisStarts"},
                             {Actor::TwoEndAtOnce, "TwoEndAtOnce"},
                             {Actor::EndRequestDuringWrite, "EndRequestDuringWrite"},
                             {Actor::NamedPipe, "NamedPipe"},
                             {Actor::Folder, "Folder"},
                             {Actor::Unwritable, "Unwritable"}};

void PrintTo(FileName const& file, std::ostream* stream) { *stream << file.name; }
void PrintTo(ActorName const& actor, std::ostream* stream) { *stream << actor.name; }

// Whether the system lists the lease on the file as being broken: a writer
// asked for it and waits.
bool LeaseBreaking(fs::path const& path)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    std::string const inode = ":" + std::to_string(info.st_ino) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("LEASE") != std::string::npos && line.find("BREAKING") != std::string::npos &&
            line.find(inode) != std::string::npos)
            return true;
    return false;
}

class OrvelPlayerSettingsShared : public ProgramSequenceSession,
                                  public ::testing::WithParamInterface<std::tuple<FileName, ActorName>>
{
protected:
    void TearDown() override
    {
        mOther.Terminate(10s);
        mLease.reset();
        mImmutable.Clear();
        ProgramSequenceSession::TearDown();
    }

    fs::path Settings() const { return ProgramHarness::PreferencesPath(mHome).parent_path(); }
    fs::path Path() const
    {
        return mFile == File::Preferences ? ProgramHarness::PreferencesPath(mHome) : Settings() / kCaches;
    }
    std::string Text() const { return ProgramHarness::ReadText(Path()); }

    // Whether the file reads as the next start reads it: whole.
    bool Whole() const
    {
        if (mFile == File::Preferences) {
            QVPrefs saved;
            return saved.LoadFromXmlFile(AKFilePath(Path().c_str())) == 0;
        }
        return juce::parseXMLIfTagMatches(juce::File(juce::String(Path().string())), "PROPERTIES") != nullptr;
    }

    // Whether the file is whole and holds the change of this instance.
    bool Holds() const
    {
        if (!Whole())
            return false;
        if (mFile == File::Preferences) {
            QVPrefs saved;
            return saved.LoadFromXmlFile(AKFilePath(Path().c_str())) == 0 && !saved.GetGeneralShowTooltips();
        }
        return Text().find(mDocument.filename().string()) != std::string::npos;
    }

    // The content a file has before the program starts, where it needs one
    // (the harness writes the preferences as the program starts).
    void Seed(fs::path const& at) const
    {
        std::ofstream file(at);
        if (mFile == File::Caches)
            file << kEmptyCaches;
        else
            file << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<plist version=\"1.0\"><dict></dict></plist>\n";
    }

    // The change this instance makes: the tooltips switched off, or none
    // (the start writes the document opened in the recent list).
    ::testing::AssertionResult Change()
    {
        if (mFile == File::Caches)
            return ::testing::AssertionSuccess();
        if (!OpenMenu("View", InTheDocumentWindow))
            return ::testing::AssertionFailure() << "no View menu:\n" << ComponentsText();
        if (!ChooseMenuItem("Show Tooltips"))
            return ::testing::AssertionFailure() << "no Show Tooltips in the View menu:\n" << ComponentsText();
        return ::testing::AssertionSuccess();
    }

    // A second instance of the program on the same home and display, on the
    // document "Other", with dumps of its own.
    void StartOther()
    {
        std::map<std::string, std::string> environment = ProgramEnvironment();
        environment["ORVEL_TEST_PANEL_DUMP"] = (mFolder / "other-panels.txt").string();
        mOtherOutput = (mFolder / "other.txt").string();
        ASSERT_TRUE(mOther.Start(mProgramBinary, {mOtherDocument.string()}, environment, mOtherOutput));
    }

    void WaitForOthersWindow()
    {
        Window window = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow(kOther, &window) || !mOther.IsRunning(); }, 60s) &&
                    mOther.IsRunning())
            << "no window of the second instance: " << ProgramHarness::Tail(mOtherOutput);
    }

    // Ends the program asked to, as the session manager does; false (with
    // why) when it did not end with status 0.
    ::testing::AssertionResult EndsWhenAsked(ProgramProcess& program, std::string const& output)
    {
        int status = -1;
        if (!program.IsRunning() || ::kill(program.Pid(), SIGTERM) != 0)
            return ::testing::AssertionFailure() << "no program to end";
        if (!WaitNudging([&] { return program.WaitForExit(0ms, &status); }, 60s))
            return ::testing::AssertionFailure()
                   << "still running: " << ProgramHarness::Tail(output) << program.DescribeStillRunning();
        if (status != 0)
            return ::testing::AssertionFailure() << "ended with " << status << ": " << ProgramHarness::Tail(output);
        return ::testing::AssertionSuccess();
    }

    // No settings file was taken for damaged and set aside.
    void CheckNothingSetAside() const
    {
        for (fs::directory_entry const& entry : fs::directory_iterator(Settings()))
            EXPECT_NE(entry.path().extension(), ".bad") << entry.path() << " was set aside";
    }

    // The start tells once that the settings can't be saved, naming the file
    // and why; the alert is closed, the change made, and Ctrl+Q ends it.
    void CheckToldAndQuits(std::string const& why)
    {
        ASSERT_NO_FATAL_FAILURE(
            AnswerTheStartAlert({"The settings could not be saved (" + why, "\"" + Path().string() + "\""},
                                std::string("settings-shared-") + std::get<0>(GetParam()).name + "-" +
                                    std::get<1>(GetParam()).name + ".png",
                                kTitle));
        ASSERT_TRUE(Change());
        ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
        EXPECT_NE(mProgram.Output().find(Path().string()), std::string::npos)
            << "the file is not named in the log: " << ProgramHarness::Tail(mOutput);
    }

    File mFile = File::Preferences;
    fs::path mOtherDocument;
    ProgramProcess mOther;
    std::string mOtherOutput;
    std::unique_ptr<ReadLeaseHolder> mLease;
    ImmutableFile mImmutable;
};

TEST_P(OrvelPlayerSettingsShared, TheFileIsWholeAndNothingIsLost)
{
    mFile = std::get<0>(GetParam()).file;
    Actor const actor = std::get<1>(GetParam()).actor;
    SaveFixtureDocument();
    mOtherDocument = SaveDocument(mMix->document, kOther);
    mDocument = SaveDocument(mMix->document, kTitle);
    fs::create_directories(Settings());
    bool const caches = mFile == File::Caches;

    switch (actor) {
    case Actor::ReadLease: {
        if (caches)
            Seed(Path());
        if (caches)
            mLease = std::make_unique<ReadLeaseHolder>(Path().string());
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!caches)
            mLease = std::make_unique<ReadLeaseHolder>(Path().string());
        ASSERT_TRUE(mLease->IsHeld()) << "the system grants no read lease on " << Path();
        ASSERT_TRUE(Change());
        EXPECT_TRUE(WaitNudging([&] { return Holds(); }, 30s)) << "the change is not written:\n" << Text();
        ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
        EXPECT_TRUE(Holds()) << Text();
        break;
    }
    case Actor::LinkedNames: {
        // A dotfile manager's folder: the file there has a second name, and
        // the settings folder holds a link to it.
        fs::path const dotfiles = mFolder / "dotfiles";
        fs::create_directories(dotfiles);
        fs::path const kept = dotfiles / Path().filename();
        fs::path const second = dotfiles / (Path().filename().string() + ".second");
        Seed(kept);
        fs::create_hard_link(kept, second);
        fs::create_symlink(kept, Path());
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Change());
        auto const bothNamesHold = [&] {
            return Holds() && ProgramHarness::ReadText(second) == ProgramHarness::ReadText(kept);
        };
        EXPECT_TRUE(WaitNudging(bothNamesHold, 30s)) << "through the link:\n"
                                                     << Text() << "\nthrough the second name:\n"
                                                     << ProgramHarness::ReadText(second);
        ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
        EXPECT_TRUE(bothNamesHold()) << Text() << "\n" << ProgramHarness::ReadText(second);
        EXPECT_TRUE(fs::is_symlink(Path())) << "the link was replaced";
        EXPECT_EQ(fs::hard_link_count(kept), 2u);
        break;
    }
    case Actor::OtherEndsAsThisStarts: {
        // The first instance makes its change and is asked to end at once:
        // its saves run while the second starts and reads the file.
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Change());
        ASSERT_EQ(::kill(mProgram.Pid(), SIGTERM), 0);
        ASSERT_NO_FATAL_FAILURE(StartOther());
        int status = -1;
        EXPECT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 60s))
            << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
        ASSERT_NO_FATAL_FAILURE(WaitForOthersWindow());
        CheckNothingSetAside();
        EXPECT_TRUE(Holds()) << "the first instance's change is lost:\n" << Text();
        EXPECT_TRUE(EndsWhenAsked(mOther, mOtherOutput));
        EXPECT_TRUE(Holds()) << "the change is lost after the second instance ended:\n" << Text();
        CheckNothingSetAside();
        break;
    }
    case Actor::TwoEndAtOnce: {
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Change());
        ASSERT_TRUE(WaitNudging([&] { return Holds(); }, 30s)) << "the change is not written:\n" << Text();
        // The second instance starts after the change: it writes the later
        // content (its document added to the recent list).
        ASSERT_NO_FATAL_FAILURE(StartOther());
        ASSERT_NO_FATAL_FAILURE(WaitForOthersWindow());
        auto const holdsTheLater = [&] {
            return Holds() && (!caches || Text().find(std::string(kOther) + ".qvd") != std::string::npos);
        };
        ASSERT_TRUE(WaitNudging(holdsTheLater, 30s)) << Text();
        // The session manager ends both at once.
        ASSERT_EQ(::kill(mProgram.Pid(), SIGTERM), 0);
        ASSERT_EQ(::kill(mOther.Pid(), SIGTERM), 0);
        int status = -1;
        int otherStatus = -1;
        EXPECT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 60s))
            << ProgramHarness::Tail(mOutput);
        EXPECT_TRUE(WaitNudging([&] { return mOther.WaitForExit(0ms, &otherStatus); }, 60s))
            << ProgramHarness::Tail(mOtherOutput);
        EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(otherStatus, 0) << ProgramHarness::Tail(mOtherOutput);
        // Each saves its whole content and the later rename wins: the file
        // is one of the two, both holding the first one's change, never a mix.
        EXPECT_TRUE(Holds()) << Text();
        CheckNothingSetAside();
        break;
    }
    case Actor::EndRequestDuringWrite: {
        // A file of two names is written in place, which waits for the
        // reader that holds a lease on it; the end request comes then.
        fs::path const second = mFolder / "second-name";
        if (caches) {
            Seed(Path());
            fs::create_hard_link(Path(), second);
            mLease = std::make_unique<ReadLeaseHolder>(Path().string());
        }
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!caches) {
            fs::create_hard_link(Path(), second);
            mLease = std::make_unique<ReadLeaseHolder>(Path().string());
        }
        ASSERT_TRUE(mLease->IsHeld()) << "the system grants no read lease on " << Path();
        ASSERT_TRUE(Change());
        ASSERT_TRUE(WaitNudging([&] { return LeaseBreaking(Path()) || Holds(); }, 30s))
            << "no write of the file began:\n"
            << ProgramHarness::Tail(mOutput);
        ASSERT_EQ(::kill(mProgram.Pid(), SIGTERM), 0);
        int status = -1;
        EXPECT_TRUE(WaitNudging([&] { return mProgram.WaitForExit(0ms, &status); }, 60s))
            << ProgramHarness::Tail(mOutput) << mProgram.DescribeStillRunning();
        EXPECT_EQ(status, 0) << ProgramHarness::Tail(mOutput);
        // The old content or the new, whole, through both names.
        EXPECT_TRUE(Whole()) << Text();
        EXPECT_EQ(ProgramHarness::ReadText(second), Text());
        EXPECT_EQ(fs::hard_link_count(Path()), 2u);
        break;
    }
    case Actor::NamedPipe: {
        ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
        // The harness writes the preferences as it starts the program: the
        // test reads the pipe meanwhile, so that the write does not wait.
        int const reader = ::open(Path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        Launch(mDocument, kTitle);
        ::close(reader);
        if (IsSkipped() || HasFatalFailure())
            return;
        EXPECT_TRUE(fs::is_fifo(Path())) << "the start replaced the pipe";
        ASSERT_NO_FATAL_FAILURE(CheckToldAndQuits("it is a named pipe (FIFO), not a regular file"));
        EXPECT_TRUE(fs::is_fifo(Path())) << "the pipe was replaced";
        break;
    }
    case Actor::Folder: {
        fs::create_directories(Path());
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(CheckToldAndQuits("Is a directory"));
        EXPECT_TRUE(fs::is_directory(Path())) << "the folder was replaced";
        break;
    }
    case Actor::Unwritable: {
        if (caches)
            Seed(Path());
        else
            ProgramHarness::WritePreferences(mHome, mPreferences);
        std::string const before = Text();
        int const error = mImmutable.Set(Path().string());
        if (error != 0)
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no immutable attribute here: " << std::strerror(error);
        Launch(mDocument, kTitle);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(CheckToldAndQuits("Operation not permitted"));
        EXPECT_EQ(Text(), before);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(FilesAndActors, OrvelPlayerSettingsShared,
                         ::testing::Combine(::testing::ValuesIn(kFiles), ::testing::ValuesIn(kActors)),
                         [](::testing::TestParamInfo<std::tuple<FileName, ActorName>> const& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
