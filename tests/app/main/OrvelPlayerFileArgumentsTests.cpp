// Files named on the command line, end to end: the built Orvel-Player started
// from a folder of the test's own with paths as a person types them. A file
// that cannot be a document is refused from its first bytes, quickly and
// without reading it into memory; a sound file or a folder is never taken
// for the document beside it; a relative path opens. A named pipe or a
// device is refused at once with what it is, never opened and waited on.

#include "tests/app/support/ProgramSession.h"
#include "tests/engine/audio/AudioSourceFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::FindComponent;

// The peak resident memory of a process (VmHWM), in bytes; 0 when unknown.
unsigned long long PeakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

class OrvelPlayerFileArguments : public ProgramSession
{
protected:
    // Starts the program in the test's folder with these arguments, without
    // a document of its own at start, and waits for the splash to go.
    void Start(std::vector<std::string> const& arguments)
    {
        mPreferences.newDocumentAtStartup = false;
        mPreferences.oscReceivePort = mUdpPorts.Take();
        mPreferences.oscSendPort = mUdpPorts.Take();
        ProgramHarness::WritePreferences(mHome, mPreferences);
        ASSERT_TRUE(mXServer.Start()) << "Xvfb did not start";
        std::map<std::string, std::string> environment = ProgramHarness::Environment(mHome, mXServer.Display());
        environment["ORVEL_TEST_PANEL_DUMP"] = mDump.string();
        mDisplay = std::make_unique<XDisplayConnection>(mXServer.Display());
        ASSERT_TRUE(mDisplay->IsOpen());
        // The shell gives the program the test's folder as its working
        // folder and is replaced by it (the process stays the same).
        std::string command =
            "cd '" + mFolder.string() + "' && exec '" + ProgramHarness::BuiltFile(ORVEL_PLAYER_BINARY) + "'";
        for (std::string const& argument : arguments)
            command += " '" + argument + "'";
        ASSERT_TRUE(mProgram.Start("/bin/sh", {"-c", command}, environment, mOutput));
    }

    // Waits for the alert that says the document of that name failed to
    // open, with that error.
    bool WaitForOpenFailure(std::string const& name, std::string const& error)
    {
        return WaitNudging(
            [&] {
                std::string const text = ComponentsText();
                return text.find("JCAlertWindow") != std::string::npos &&
                       text.find("Failed to open the document \"" + name + "\".") != std::string::npos &&
                       text.find("(Error " + error) != std::string::npos;
            },
            60s);
    }

    // Closes the alert about that name with a click on its Ok button, as a
    // person would (the next alert may show in its place).
    void CloseAlert(std::string const& name)
    {
        std::vector<ComponentLine> const components = Components();
        ComponentLine const* ok =
            FindComponent(components, "TextButton", [](ComponentLine const& c) { return c.Text() == "Ok"; });
        ASSERT_NE(ok, nullptr) << ComponentsText();
        ClickOn(*ok);
        std::string const text = "Failed to open the document \"" + name + "\".";
        ASSERT_TRUE(WaitNudging([&] { return ComponentsText().find(text) == std::string::npos; }, 30s))
            << "the alert stays:\n"
            << ComponentsText();
    }

    // An empty document saved at that path (a relative one in the test's
    // folder).
    void SaveEmptyDocument(fs::path const& path)
    {
        fs::create_directories((mFolder / path).parent_path());
        MixDocument mix(0);
        EXPECT_EQ(mix.document->DoDocumentSaveAs(AKFilePath((mFolder / path).c_str()), 0x4000, nullptr), 0);
    }
};

TEST_F(OrvelPlayerFileArguments, AHugeFileIsRefusedFromItsFirstBytesWithoutBeingRead)
{
    // A few bytes of garbage first: its alert shows the program's memory
    // before the huge file is looked at.
    std::ofstream(mFolder / "garbage.qvd") << "garbage";
    // 1 GB of zero bytes that take no room on the disk.
    fs::path const huge = mFolder / "huge.qvd";
    std::ofstream(huge).close();
    fs::resize_file(huge, 1ull << 30);
    ASSERT_NO_FATAL_FAILURE(Start({(mFolder / "garbage.qvd").string(), huge.string()}));

    ASSERT_TRUE(WaitForOpenFailure("garbage", "-593 kQVErrorDocumentFormatNotRecognized"))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    unsigned long long const before = PeakMemory(mProgram.Pid());
    ASSERT_GT(before, 0u);
    ASSERT_NO_FATAL_FAILURE(CloseAlert("garbage"));
    auto const closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForOpenFailure("huge", "-593 kQVErrorDocumentFormatNotRecognized"))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();
    unsigned long long const after = PeakMemory(mProgram.Pid());
    SaveSnapshot("file-arguments-huge.png");
    // Read whole, the file took 19 s and more than 1 GB before its alert;
    // refused from its first bytes it takes neither. The memory tells a read
    // of the whole file apart on any machine (the time, a fraction of a
    // second on an idle one, only goes with it in the report): under the
    // address checker the memory freed by the frames drawn meanwhile is held
    // back for a while, so the peak grows by some tens of megabytes on a
    // busy machine.
    EXPECT_LT(after, before + (512ull << 20)) << "the peak memory grew from " << before << " to " << after
                                              << " bytes; the huge file was refused after " << seconds << " s";
    EXPECT_NE(mProgram.Output().find("The document \"huge\" file-format is not recognized"), std::string::npos)
        << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(CloseAlert("huge"));

    // The program goes on: its main window shows.
    EXPECT_TRUE(WaitNudging([&] { return FindWindow("Orvel-Player", &mWindow); }, 30s));
    EXPECT_TRUE(mProgram.IsRunning());
    // Started without a sound device, it said so once.
    std::string const output = mProgram.Output();
    std::string const silent = "# AUDIO: No sound output: the device \"default\" could not be opened";
    EXPECT_NE(output.find(silent), std::string::npos) << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(output.find(silent), output.rfind(silent)) << "said more than once";
}

TEST_F(OrvelPlayerFileArguments, ANamedPipeOrADeviceIsRefusedAtOnceWithWhatItIs)
{
    // Nothing ever writes to the pipe: a start that opens it waits forever.
    fs::path const pipe = mFolder / "pipe.qvd";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_NO_FATAL_FAILURE(Start({pipe.string(), "/dev/zero"}));

    ASSERT_TRUE(WaitForOpenFailure("pipe", "-891 kAKErrorFileCantOpen"))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_NE(ComponentsText().find("It is a named pipe (FIFO), not a document file."), std::string::npos)
        << ComponentsText();
    SaveSnapshot("file-arguments-pipe.png");
    ASSERT_NO_FATAL_FAILURE(CloseAlert("pipe"));
    ASSERT_TRUE(WaitForOpenFailure("zero", "-891 kAKErrorFileCantOpen"))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    EXPECT_NE(ComponentsText().find("It is a character device, not a document file."), std::string::npos)
        << ComponentsText();
    ASSERT_NO_FATAL_FAILURE(CloseAlert("zero"));
    EXPECT_NE(mProgram.Output().find("it is a named pipe (FIFO), not a regular file"), std::string::npos)
        << ProgramHarness::Tail(mOutput);

    EXPECT_TRUE(WaitNudging([&] { return FindWindow("Orvel-Player", &mWindow); }, 30s));
    EXPECT_TRUE(mProgram.IsRunning());
}

TEST_F(OrvelPlayerFileArguments, ASoundFileOrAFolderIsNotTakenForTheDocumentBesideItAndARelativePathOpens)
{
    // A sound file and a folder, each beside a document of its name; the
    // documents are not what was named.
    SaveEmptyDocument("x/tone.qvd");
    std::ofstream(mFolder / "x/tone.wav") << "RIFF";
    fs::create_directories(mFolder / "plaindir");
    SaveEmptyDocument("plaindir.qvd");
    SaveEmptyDocument("Concert.qvd");
    ASSERT_NO_FATAL_FAILURE(Start({"x/tone.wav", "plaindir", "Concert.qvd"}));

    // Each alert names the file given, with its extension.
    ASSERT_TRUE(WaitForOpenFailure("tone.wav", "-593 kQVErrorDocumentFormatNotRecognized"))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    SaveSnapshot("file-arguments-sound-file.png");
    EXPECT_NE(mProgram.Output().find("The file \"" + (mFolder / "x/tone.wav").string() + "\" is not a document"),
              std::string::npos)
        << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(CloseAlert("tone.wav"));
    ASSERT_TRUE(WaitForOpenFailure("plaindir", "-593 kQVErrorDocumentFormatNotRecognized"))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    ASSERT_NO_FATAL_FAILURE(CloseAlert("plaindir"));

    // The relative path opens from the folder the program was started in;
    // neither document beside the refused names opened.
    ASSERT_TRUE(WaitNudging([&] { return FindWindow("Concert", &mWindow); }, 30s))
        << "the relative path did not open: " << ProgramHarness::Tail(mOutput);
    mTitle = "Concert";
    Window other = 0;
    EXPECT_FALSE(FindWindow("tone", &other)) << "the document beside the sound file opened";
    EXPECT_FALSE(FindWindow("plaindir", &other)) << "the document beside the folder opened";
    SaveSnapshot("file-arguments-relative.png");
}

}  // namespace
