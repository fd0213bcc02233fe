// Document windows as a person meets them, end to end: the built
// Orvel-Player on an X server of the test's own.
//
// Two documents named on the command line, both saved with the same window
// place (a copy of one file under another name): the second window opens
// stepped down and right from the first, so that the first one's title bar
// and left edge stay in sight.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OrvelPlayerDocumentWindows : public ProgramSequenceSession
{};

TEST_F(OrvelPlayerDocumentWindows, ASecondDocumentWindowOpensSteppedFromTheFirstInsteadOfOverIt)
{
    SaveFixtureDocument();
    fs::path const encore = mFolder / "Encore.qvd";
    fs::copy_file(mDocument, encore);
    mMoreDocuments = {encore};
    // The panel dump holds the views of both windows: the harness's check
    // that the one view fills its window does not apply.
    mWaitForView = false;
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;

    Window concert = 0;
    Window second = 0;
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return FindWindow("Encore", &second); }, 60s))
        << "no window for the second document: " << ProgramHarness::Tail(mOutput);
    ASSERT_TRUE(FindWindow(kTitle, &concert));
    int cx = 0, cy = 0, cw = 0, ch = 0;
    int ex = 0, ey = 0, ew = 0, eh = 0;
    ASSERT_TRUE(mDisplay->Geometry(concert, &cx, &cy, &cw, &ch));
    ASSERT_TRUE(mDisplay->Geometry(second, &ex, &ey, &ew, &eh));
    SaveSnapshot("two-document-windows.png");
    std::string const places = "Concert at " + std::to_string(cx) + "," + std::to_string(cy) + ", Encore at " +
                               std::to_string(ex) + "," + std::to_string(ey);
    // Opened in the order named: the later one is stepped from the earlier.
    EXPECT_GE(ex - cx, 10) << places;
    EXPECT_GE(ey - cy, 10) << places;
    EXPECT_EQ(ew, cw) << "the step keeps the size";
    EXPECT_EQ(eh, ch) << "the step keeps the size";
    QuitAndCheckNothingIsLeft();
}

}  // namespace
