// Every file and folder chooser, end to end, shows in one window made once
// in its final state: from the step that asks for it until it closes, the
// program shows one new top-level window, the chooser's, and takes none
// down. A window shown and replaced at once flickers, and the keys a person
// types into it at that moment are lost with it.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XWindowMapLog.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

class OrvelPlayerChooserWindow : public ProgramSequenceSession
{
protected:
    bool ClickButtonUntilShown(std::string const& button, std::string const& title)
    {
        return ClickUntilShown([&](ComponentLine* found) { return FindShown("TextButton", button, found); }, title);
    }
};

TEST_F(OrvelPlayerChooserWindow, EachChooserShowsOneWindowFromItsRequestUntilItCloses)
{
    // The fixture's sequence "Strings" after a first one, whose slate lies
    // out of the view, over a sound file that is gone when the program opens
    // the document: a lost sound to retrieve.
    ASSERT_NO_FATAL_FAILURE(SaveDocumentWithALostSound());
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    // The program tells of the lost sound as it opens the document.
    ASSERT_NO_FATAL_FAILURE(CloseTheLostSoundAlert());
    // Closed before the program and its X server end, as its connection
    // would otherwise outlive the server.
    auto log = std::make_unique<XWindowMapLog>(mXServer.Display());
    ASSERT_TRUE(log->IsOpen());

    struct Case {
        char const* title;              // the chooser's window
        std::function<void()> prepare;  // the steps up to the one that asks for it
        std::function<void()> ask;      // the step that asks for it
        std::function<void()> close;    // closes what it was asked from
    };
    Case const cases[] = {
        {"Open Document(s)", [] {}, [&] { TypeKeys("ctrl+o"); }, [] {}},
        {"Save Document", [] {}, [&] { TypeKeys("ctrl+shift+s"); }, [] {}},
        {"Choose Directory to Retrieve Lost Sounds", [&] { ASSERT_TRUE(OpenMenu("File")) << ComponentsText(); },
         [&] { ASSERT_TRUE(ChooseMenuItem("Retrieve Lost Sounds...")) << ComponentsText(); }, [] {}},
        {"Save Bounce", [&] { ASSERT_NO_FATAL_FAILURE(ShowTheBouncePanel()); },
         [&] { ASSERT_TRUE(ClickButtonUntilShown("Bounce...", "Save Bounce")); }, [] {}},
        {"Record Save Location", [&] { ASSERT_TRUE(ShowThePreferencesRecordPage()); },
         [&] { ASSERT_TRUE(ClickButtonUntilShown("...", "Record Save Location")); },
         [&] { ASSERT_TRUE(ClosePreferencesWithOk()); }},
        {"Select Plugins Search Paths", [&] { ASSERT_TRUE(OpenPluginSearchPaths()); },
         [&] { ASSERT_TRUE(OpenSearchPathFolderChooser()); },
         [&] {
             XDoTool("key --clearmodifiers Escape");
             ASSERT_TRUE(WaitForWindowShown("Plugins Search Paths", false)) << ComponentsText();
             XDoTool("key --clearmodifiers Escape");
             ASSERT_TRUE(WaitForWindowShown("Audio Plugins", false)) << ComponentsText();
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NO_FATAL_FAILURE(c.prepare());
        log->Read();
        ASSERT_NO_FATAL_FAILURE(c.ask());
        // Shown once its name field has the keys, as a person then types.
        Window chooser = 0;
        ASSERT_TRUE(WaitForChooserWithTheKeys(c.title, &chooser));
        // Drawn in front: the middle of its list shows white (a window not
        // drawn yet shows what lay under it).
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(mDisplay->Geometry(chooser, &x, &y, &width, &height));
        XWindowPixels shot;
        bool const drawn = WaitForScreen(
            [&](XWindowPixels const& screen) { return screen.At(x + width / 2, y + height / 2) == 0xFFFFFF; }, &shot);
        SaveSnapshot(shot, std::string("chooser-window-") + c.title + ".png");
        EXPECT_TRUE(drawn) << "the chooser does not show in front";
        std::vector<XWindowMapLog::Change> changes = log->Read();
        std::size_t const beforeEscape = changes.size();
        TypeKeysInto(chooser, "Escape");
        ASSERT_TRUE(WaitForWindowShown(c.title, false)) << "Escape did not close the chooser:\n" << ComponentsText();
        std::vector<XWindowMapLog::Change> const closing = log->Read();
        changes.insert(changes.end(), closing.begin(), closing.end());

        // The one window shown is the one found by its title, and it stays
        // until Escape, where it first showed.
        EXPECT_TRUE(XWindowMapLog::OnlyThisWindowShownUntilClosed(changes, beforeEscape, chooser));
        EXPECT_TRUE(log->ShownWhereItStays(chooser));
        ASSERT_NO_FATAL_FAILURE(c.close());
    }
    log.reset();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
