// Save As, end to end: two documents open in the running program, and one of
// them saved as the file of the other through the save chooser, its
// overwrite question answered. The program refuses with an alert naming the
// other document, the other's file keeps its bytes and both stay open under
// their own names.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;

constexpr char kOther[] = "Rehearsal";
constexpr char kChooser[] = "Save Document";

class OrvelPlayerSaveAs : public ProgramSequenceSession
{
protected:
    bool DumpShows(std::string const& text)
    {
        return WaitNudging([&] { return ComponentsText().find(text) != std::string::npos; }, 30s);
    }
};

TEST_F(OrvelPlayerSaveAs, OverTheFileOfAnotherOpenDocumentIsRefusedAndThatFileKeepsItsBytes)
{
    // "Concert" (a sequence) and "Rehearsal" (empty) side by side, both
    // named on the command line.
    SaveFixtureDocument();
    MixDocument rehearsal(0);
    fs::path const other = SaveDocument(rehearsal.document, kOther);
    mMoreDocuments = {other};
    // The two views write one panel dump in turn: no clicks go to a view.
    mWaitForView = false;
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    Window otherWindow = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow(kOther, &otherWindow); }, 60s)) << ProgramHarness::Tail(mOutput);
    std::string const before = ProgramHarness::ReadText(mDocument);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(before, ProgramHarness::ReadText(other));

    // Save As in Rehearsal's window; Concert's whole path typed into the
    // chooser's name field and taken with Return, which saves as that file:
    // the chooser's question about the file there comes first.
    TypeKeysInto(otherWindow, "ctrl+shift+s");
    Window chooser = 0;
    ASSERT_TRUE(WaitNudging([&] { return FindWindow(kChooser, &chooser); }, 30s))
        << ComponentsText() << ProgramHarness::Tail(mOutput);
    ComponentLine field;
    ASSERT_TRUE(FindChooserNameField(&field)) << "no name field in the chooser:\n" << ComponentsText();
    ClickOn(field);
    TypeKeysInto(chooser, "ctrl+a");
    XDoTool("type --clearmodifiers --delay 20 '" + mDocument.string() + "'");
    TypeKeysInto(chooser, "Return");
    // "Overwrite" at the chooser's question: the program refuses.
    ASSERT_TRUE(ClickShown("TextButton", "Overwrite")) << ComponentsText();
    std::string const refusal = "Failed to save the document \"" + std::string(kOther) +
                                "\": its file is that of the open document \"" + kTitle + "\".";
    // Checked on without the alert: what a save that went through did is
    // seen below.
    bool const refused = DumpShows(refusal);
    SaveSnapshot("save-as-refused.png");
    EXPECT_TRUE(refused) << ComponentsText() << ProgramHarness::Tail(mOutput);
    if (refused) {
        EXPECT_TRUE(DumpShows("kQVErrorDocumentCantOverwriteExistingFile")) << ComponentsText();
        ASSERT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
        EXPECT_TRUE(WaitNudging([&] { return ComponentsText().find(refusal) == std::string::npos; }, 30s))
            << "the alert stays:\n"
            << ComponentsText();
    }
    EXPECT_NE(
        mProgram.Output().find("can't be saved over the file of the open document \"" + std::string(kTitle) + "\""),
        std::string::npos)
        << ProgramHarness::Tail(mOutput);

    // Concert's file as it was; both documents open, each under its name.
    EXPECT_TRUE(ProgramHarness::ReadText(mDocument) == before) << "the other document's file was written";
    EXPECT_EQ(mDisplay->FindWindows(kTitle).size(), 1u) << "Rehearsal took Concert's name";
    EXPECT_TRUE(FindWindow(kOther, &otherWindow)) << "Rehearsal is no longer open under its name";
    QuitAndCheckNothingIsLeft();
}

}  // namespace
