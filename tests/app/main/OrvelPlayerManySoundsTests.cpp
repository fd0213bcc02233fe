// Many sounds at once keep the window answering, end to end: the built
// Orvel-Player on an X server of the test's own is given a great many small
// sound files through each door of Load Sounds that takes many (File > Load
// Sounds... and the "+" of the Loaded Sounds window and of the sounds drawer,
// each through the desktop's chooser, a stand-in answering with every file;
// a drop on the Loaded Sounds window and on the sounds drawer of the
// document window, as a file manager drops), and its message thread is
// never held longer than half a second while it reads and loads them (the
// program logs each late tick of its main-loop timer with
// ORVEL_LOG_VIEW_COSTS). The sounds fill in behind: every one is loaded in
// the end, and a file among them that is no sound is still told.
//
// ORVEL_TEST_MANY_SOUNDS sets the many: 2,000 by default, 300 in a build
// under the address sanitizer. The half second is held to for an optimised
// program (ORVEL_TEST_PLAYER_BINARY names one to a sanitizer build's test);
// the sanitizer's own program runs several times slower, and there a frame
// of the document's view, drawn again as its loading light blinks, took a
// quarter to half a second by itself on a loaded machine: its holds are
// printed.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/app/support/ZenityStandIn.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tests/support/SanitizedBuild.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kMostHeldSeconds = 0.5;

int ManySounds()
{
    char const* many = std::getenv("ORVEL_TEST_MANY_SOUNDS");
    int const n = many != nullptr ? std::atoi(many) : 0;
    return n > 0 ? n : kSanitizedBuild ? 300 : 2000;
}

// The longest hold of the message thread the program logged from `from`
// on in its output, in seconds.
double LongestHoldSince(std::string const& output, std::size_t from)
{
    double longest = 0.0;
    char const key[] = "# MAIN THREAD: held ";
    for (std::size_t at = output.find(key, from); at != std::string::npos; at = output.find(key, at + 1))
        longest = std::max(longest, std::atof(output.c_str() + at + sizeof key - 1));
    return longest;
}

// The count of the last end of the loads the program logged from `from`
// on; 0 when none. (The count is of the loads ended, less those of the
// sounds removed since, the file that is no sound among them.)
unsigned int LoadedSince(std::string const& output, std::size_t from)
{
    char const key[] = "# PROVIDERS: Has finished to load some sounds (";
    std::size_t const at = output.rfind(key);
    if (at == std::string::npos || at < from)
        return 0;
    return static_cast<unsigned int>(std::strtoul(output.c_str() + at + sizeof key - 1, nullptr, 10));
}

// The program's own log lines from `from` on, but for the one per sound a
// command names: what it did while it held its message thread.
std::string LogSince(std::string const& output, std::size_t from)
{
    std::string lines;
    std::size_t at = from;
    while (at < output.size()) {
        std::size_t const end = std::min(output.find('\n', at), output.size());
        std::string const line = output.substr(at, end - at);
        if (line.rfind("# ", 0) == 0 && line.find("LoadSound:") == std::string::npos)
            lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

enum class SoundsDoor { FileMenu, LoadedSoundsPlus, DrawerPlus, DropOnLoadedSounds, DropOnDrawer };

struct SoundsDoorCase {
    char const* name;
    SoundsDoor door;
    // Whether the door is found through the program's dumps. The Loaded
    // Sounds window's dump writes every row of its table at each tick,
    // which would cost more than the program's own work: with that window
    // open the steps go by the X server's windows and the program's log.
    bool dumps;
};

class OrvelPlayerManySounds : public ProgramSequenceSession, public ::testing::WithParamInterface<SoundsDoorCase>
{
protected:
    void SetUp() override
    {
        ProgramSequenceSession::SetUp();
        mEnvironment["ORVEL_LOG_VIEW_COSTS"] = "1";
        if (!GetParam().dumps)
            mEnvironment["ORVEL_TEST_PANEL_DUMP"] = "";
        mWaitForView = GetParam().dumps;
        mZenity.Install(mFolder, &mEnvironment);
    }

    // The Loaded Sounds window (Ctrl+Shift+Alt+S) shown; its place.
    void ShowLoadedSounds(int* x, int* y, int* width, int* height)
    {
        TypeKeys("ctrl+shift+alt+s");
        Window sounds = 0;
        ASSERT_TRUE(WaitNudging([&] { return FindWindow("Loaded Sounds", &sounds); }, 30s))
            << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(mDisplay->Geometry(sounds, x, y, width, height));
    }

    // The sounds drawer of the document window opened by its opener
    // (tooltip 6); its list, once it has stopped sliding.
    void OpenSoundsDrawer(PanelLine* list)
    {
        PanelLine opener;
        ASSERT_TRUE(WaitForPanels({{"LButtonPush", 6, &opener}})) << PanelsText();
        XDoTool("windowfocus --sync " + std::to_string(mWindow));
        ClickAt(opener.rect.CentreX(), opener.rect.CentreY());
        auto const opened = [&] {
            PanelLine drawer;
            return ShowsPanels({{"LDrawerForLayer", -1, &drawer}, {"CInternalList", -1, list}}) &&
                   drawer.rect.x + drawer.rect.width < opener.rect.x + opener.rect.width + 20;
        };
        ASSERT_TRUE(WaitNudging(opened, 30s)) << "the sounds drawer did not open:\n" << PanelsText();
        ASSERT_TRUE(WaitForRegionStill(list->rect)) << "the sounds drawer does not come to rest";
        ASSERT_TRUE(opened());
    }

    // The desktop's chooser, once asked, answers with the files.
    void ChooseInTheDesktopChooser(std::vector<fs::path> const& files)
    {
        std::vector<std::string> args;
        ASSERT_TRUE(mZenity.WaitForCall(0, &args)) << "no chooser: " << ProgramHarness::Tail(mOutput);
        EXPECT_EQ(ZenityStandIn::Value(args, "--title"), "Load Sound-Files");
        std::string answer;
        for (fs::path const& file : files)
            answer += (answer.empty() ? "" : "\n//") + file.string();
        mZenity.Answer(0, answer + "\n");
    }

    // The files dropped from a file manager at a point of the screen.
    void DropAt(int x, int y, std::vector<fs::path> const& files)
    {
        XdndDragSource source(mXServer.Display());
        XdndDropResult const result = source.DropFiles(DefaultRootWindow(mDisplay->Get()), x, y, files);
        ASSERT_TRUE(result.finished) << result.error;
        EXPECT_TRUE(result.accepted) << "the drop was refused";
    }

    // `count` stereo 16-bit WAV files of a tenth of a second, named
    // S00000.wav on, in a folder of their own, and one file of that kind of
    // name that holds no sound, named after them.
    fs::path WriteSounds(std::string const& folder, int count)
    {
        fs::path const where = mFolder / folder;
        fs::create_directories(where);
        std::vector<short> const frames(2 * 4410, 1000);
        for (int i = 0; i < count; ++i) {
            SF_INFO info = {};
            info.channels = 2;
            info.samplerate = 44100;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* const file = sf_open((where / SoundName(i)).c_str(), SFM_WRITE, &info);
            EXPECT_NE(file, nullptr);
            if (file == nullptr)
                break;
            sf_writef_short(file, frames.data(), 4410);
            sf_close(file);
        }
        std::ofstream(where / SoundName(count)) << "not a sound at all, only some words of text";
        return where;
    }

    static std::string SoundName(int i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "S%05d.wav", i);
        return name;
    }

    ZenityStandIn mZenity;
};

TEST_P(OrvelPlayerManySounds, KeepTheWindowAnsweringAndFillIn)
{
    int const many = ManySounds();
    fs::path const folder = WriteSounds("many", many);
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The fixture's own sound first.
    ASSERT_TRUE(WaitNudging([&] { return SoundsLoaded(1); }, 120s)) << ProgramHarness::Tail(mOutput);
    std::size_t from = mProgram.Output().size();

    std::vector<fs::path> files;
    for (int i = 0; i <= many; ++i)
        files.push_back(folder / SoundName(i));
    int x = 0, y = 0, width = 0, height = 0;
    PanelLine list;
    switch (GetParam().door) {
    case SoundsDoor::FileMenu:
        ASSERT_TRUE(OpenMenu("File", InTheDocumentWindow)) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem("Load Sounds...")) << ComponentsText();
        from = mProgram.Output().size();
        ASSERT_NO_FATAL_FAILURE(ChooseInTheDesktopChooser(files));
        break;
    case SoundsDoor::LoadedSoundsPlus:
        // Its "+" stands 28 pixels in from the window's left and bottom.
        ASSERT_NO_FATAL_FAILURE(ShowLoadedSounds(&x, &y, &width, &height));
        ClickAt(x + 28, y + height - 28);
        from = mProgram.Output().size();
        ASSERT_NO_FATAL_FAILURE(ChooseInTheDesktopChooser(files));
        break;
    case SoundsDoor::DrawerPlus: {
        ASSERT_NO_FATAL_FAILURE(OpenSoundsDrawer(&list));
        PanelLine plus;
        ASSERT_TRUE(WaitForPanels({{"LButtonPush", 79, &plus}})) << PanelsText();
        // A double tap on it asks for the files.
        MovePointerTo(plus.rect.CentreX(), plus.rect.CentreY());
        XDoTool("click --repeat 2 --delay 80 1");
        from = mProgram.Output().size();
        ASSERT_NO_FATAL_FAILURE(ChooseInTheDesktopChooser(files));
        break;
    }
    case SoundsDoor::DropOnLoadedSounds:
        // The window stays open while they fill in.
        ASSERT_NO_FATAL_FAILURE(ShowLoadedSounds(&x, &y, &width, &height));
        from = mProgram.Output().size();
        ASSERT_NO_FATAL_FAILURE(DropAt(x + width / 2, y + height / 2, files));
        break;
    case SoundsDoor::DropOnDrawer:
        ASSERT_NO_FATAL_FAILURE(OpenSoundsDrawer(&list));
        from = mProgram.Output().size();
        ASSERT_NO_FATAL_FAILURE(DropAt(list.rect.CentreX(), list.rect.CentreY(), files));
        break;
    }

    // Every sound loads; the file that is no sound is told.
    ASSERT_TRUE(WaitNudging([&] { return LoadedSince(mProgram.Output(), from) >= unsigned(many); }, 600s))
        << "not " << many << " sounds loaded: " << ProgramHarness::Tail(mOutput);
    EXPECT_NE(
        LogSince(mProgram.Output(), from).find("Can't register sound-file <" + (folder / SoundName(many)).string()),
        std::string::npos)
        << "the file that is no sound is not told: " << LogSince(mProgram.Output(), from);
    SaveSnapshot(std::string("many-sounds-") + GetParam().name + ".png");
    double const held = LongestHoldSince(mProgram.Output(), from);
    std::cout << "[ held ] " << GetParam().name << " of " << many << " sounds: longest hold " << held << " s"
              << std::endl;
    if (!kSanitizedBuild || RunsAnotherProgram()) {
        EXPECT_LE(held, kMostHeldSeconds) << LogSince(mProgram.Output(), from);
    }
}

INSTANTIATE_TEST_SUITE_P(Doors, OrvelPlayerManySounds,
                         ::testing::Values(SoundsDoorCase{"FileMenu", SoundsDoor::FileMenu, true},
                                           SoundsDoorCase{"LoadedSoundsPlus", SoundsDoor::LoadedSoundsPlus, false},
                                           SoundsDoorCase{"DrawerPlus", SoundsDoor::DrawerPlus, true},
                                           SoundsDoorCase{"DropOnLoadedSounds", SoundsDoor::DropOnLoadedSounds, false},
                                           SoundsDoorCase{"DropOnDrawer", SoundsDoor::DropOnDrawer, true}),
                         [](::testing::TestParamInfo<SoundsDoorCase> const& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
