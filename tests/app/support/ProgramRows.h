#pragma once

// Rows of an end-to-end test that share one started program: a start (an X
// server, often a JACK server, the program under the sanitizer) costs more
// than most rows. The first row starts the program on its document; each
// next row's document, written while none was open, opens as a person opens
// one: Ctrl+O in the main window, and the desktop's chooser (a stand-in,
// installed before the start) answers its path. A row ends with its
// document closed by Ctrl+W, and reads the program's log from where it
// began.
//
// A row that fails leaves the program in a state no later row can know:
// RunRows ends that program as the end of a test does, and the next row
// starts a fresh one, so each row says what it found and only that.

#include "tests/app/support/ProgramHarness.h"
#include "tests/app/support/XWindowGrab.h"
#include "tests/app/support/ZenityStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

template <class Session>
class ProgramRows : public Session
{
protected:
    // One row: its name (it goes with each of its failures), what it does,
    // and whether it needs a program of its own from its start (what the
    // program reads once at start, a first event).
    struct Row {
        std::string name;
        std::function<void()> run;
        bool freshStart = false;
    };

    // Puts the chooser stand-in on the program's path: before the first
    // start.
    void InstallRowChooser() { mRowChooser.Install(this->mFolder, &this->mEnvironment); }

    // Runs the rows in turn, each in a folder of its own (mRowFolder), in
    // the program the rows before started where it is left in a known
    // state. Once every row ran, Ctrl+Q ends the program with status 0 and
    // nothing the test started is left.
    void RunRows(std::vector<Row> const& rows)
    {
        for (std::size_t n = 0; n < rows.size(); ++n) {
            Row const& row = rows[n];
            SCOPED_TRACE(row.name);
            mRowFolder = this->mFolder / ("row-" + std::to_string(n));
            std::filesystem::create_directories(mRowFolder);
            if (row.freshStart && this->mProgram.IsRunning())
                EndProgramForAFreshStart();
            // A fresh start writes its log anew.
            mRowStart = this->mProgram.IsRunning() ? this->mProgram.Output().size() : 0;
            int const failures = FailedParts();
            row.run();
            if (this->IsSkipped())
                return;
            if (!this->mProgram.IsRunning()) {
                ADD_FAILURE() << "the program ended during the row: " << this->mProgram.SanitizerReport()
                              << ProgramHarness::Tail(this->mOutput);
                EndProgramForAFreshStart();
            } else if (FailedParts() != failures) {
                EndProgramForAFreshStart();
            } else if (n + 1 < rows.size()) {
                CloseRowDocument();
                if (FailedParts() != failures)
                    EndProgramForAFreshStart();
            }
        }
        if (this->mProgram.IsRunning())
            this->QuitAndCheckNothingIsLeft();
    }

    // Whether the program runs, with a document open before: a row's
    // document then opens through OpenNextDocument, else by a start.
    bool ProgramStarted() const { return this->mProgram.IsRunning(); }

    // Opens the document in the started program, where none is open: Ctrl+O
    // in the main window, and the chooser answers its path. Waits for its
    // window titled `title` and for its view to fill it. The dumps of the
    // document before are no longer read.
    void OpenNextDocument(std::filesystem::path const& document, std::string const& title)
    {
        using namespace std::chrono_literals;
        std::filesystem::remove(this->mDump);
        std::filesystem::remove(this->mDump.string() + ".toolkit");
        Window main = 0;
        ASSERT_TRUE(this->WaitNudging([&] { return this->FindWindow("Orvel-Player", &main); }, 30s))
            << "no main window once the document before closed: " << ProgramHarness::Tail(this->mOutput);
        this->TypeKeysInto(main, "ctrl+o");
        std::vector<std::string> args;
        ASSERT_TRUE(mRowChooser.WaitForCall(mRowChooserCalls, &args)) << "Ctrl+O opened no chooser";
        mRowChooser.Answer(mRowChooserCalls++, document.string() + "\n");
        this->mTitle = title;
        ASSERT_TRUE(this->WaitNudging([&] { return this->FindWindow(title, &this->mWindow); }, 60s))
            << "the document did not open: " << ProgramHarness::Tail(this->mOutput);
        ASSERT_TRUE(this->WaitNudging([&] { return this->ViewFillsItsWindow(); }, 30s))
            << "the document view does not fill its window:\n"
            << this->PanelsText();
    }

    // Ctrl+W closes the row's document, saved: it asks nothing, and its
    // window goes.
    void CloseRowDocument()
    {
        using namespace std::chrono_literals;
        this->TypeKeys("ctrl+w");
        Window window = 0;
        ASSERT_TRUE(this->WaitNudging(
            [&] { return !this->FindWindow(this->mTitle, &window) && !this->FindWindow("*" + this->mTitle, &window); },
            30s))
            << "the saved document did not close: " << this->ComponentsText() << ProgramHarness::Tail(this->mOutput);
    }

    // The program's log since the row began.
    std::string RowOutput() const
    {
        std::string const output = this->mProgram.Output();
        return mRowStart < output.size() ? output.substr(mRowStart) : std::string();
    }

    ZenityStandIn mRowChooser;
    int mRowChooserCalls = 0;
    // Where the row's files go.
    std::filesystem::path mRowFolder;

private:
    // Ends the program and the servers it ran on, as the end of a test does.
    void EndProgramForAFreshStart()
    {
        Session::TearDown();
        this->mJackPid = 0;
        this->mWindow = 0;
    }

    static int FailedParts()
    {
        ::testing::TestResult const* const result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            failed += result->GetTestPartResult(i).failed() ? 1 : 0;
        return failed;
    }

    std::size_t mRowStart = 0;
};
