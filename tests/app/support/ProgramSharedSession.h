#pragma once

// The rows of a table run one after the other in one test, against one
// started program on one X server: a start and a quit of the program under
// the sanitizers cost more than most rows. The program stays on a lobby
// document (the fixture document saved as "Lobby"); each row opens a
// document of its own from the lobby's window (OpenRowDocument) and closes
// it again (CloseRowDocument), and so leaves the program as it found it;
// the program keeps the sounds of a closed document loaded, and a row whose
// sounds the next rows must not find releases them (ReleaseUnusedSounds).
// It runs with no sound device, or on a JACK server of the test's own for
// rows whose documents play on one (mSharedOnJack).
//
// Who may change the shared program between rows: the row alone, while it
// runs. After each row RunRows checks that the row left it fresh: the
// program runs, no alert and no window but the lobby's shows, the lobby is
// not edited, and the preferences file holds what it held once the program
// had started. A row that failed or left it otherwise ends the program and
// its servers, and the next row starts them again on a new home folder:
// one row's fault never fails the rows after it. A program found ended
// fails the row it is found in, with its status and its sanitizer's report. A failing row is named
// (SCOPED_TRACE), and its screen and its part of the program's log are kept
// where the snapshots go, named after the row. After the last row the
// program quits with Ctrl+Q and the check that nothing is left (the leak
// check of the whole run).
//
// What cannot share a program stays in tests of its own: a program's
// start, its quit, its settings files at start or at exit, a crash.

#include "tests/app/support/ProgramSequenceSession.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

class ProgramSharedSession : public ProgramSequenceSession
{
protected:
    static constexpr char const* kLobbyTitle = "Lobby";

    // Runs body(row) for each row, named name(row), against the shared
    // program (started before the first row, and again after a row that
    // broke it).
    template <class Row, class Name, class Body>
    void RunRows(std::vector<Row> const& rows, Name&& name, Body&& body)
    {
        for (Row const& row : rows) {
            mRowName = name(row);
            SCOPED_TRACE("row " + mRowName);
            int const failedBefore = FailedParts();
            std::size_t logFrom = ProgramHarness::ReadText(mOutput).size();
            if (!mStarted) {
                logFrom = 0;
                StartShared();
            }
            if (mStarted)
                body(row);
            std::string why;
            bool const fresh = mStarted && LeftFresh(&why);
            bool const failed = FailedParts() > failedBefore;
            if (failed) {
                SaveSnapshot(FailureFileName("-at-failure.png"));
                KeepProgramLog(logFrom);
                why = "failed";
            }
            if (mStarted && (failed || !fresh)) {
                // Said on the test's output: a row that leaves the program
                // so without failing is a row to mend.
                std::cout << "The row " << mRowName << " " << why << ": the program starts again for the next row."
                          << std::endl;
                EndProgramAndServers();
                mStarted = false;
            }
        }
        mRowName.clear();
        if (mStarted) {
            ASSERT_NO_FATAL_FAILURE(QuitAndCheckNothingIsLeft());
            mStarted = false;
        }
    }

    // A copy of that document in a folder of the row's own (named after the
    // row), for the row to open, edit and save: no row reads what another
    // row saved.
    std::filesystem::path RowCopyOf(std::filesystem::path const& document) const
    {
        std::filesystem::path const folder = mFolder / mRowName;
        std::filesystem::create_directories(folder);
        std::filesystem::path const copy = folder / document.filename();
        std::filesystem::copy_file(document, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }

    // The document saved last (mDocument), kept in a folder of that name:
    // rows open copies of it (RowCopyOf) once another document of the same
    // title is saved in its place (the lobby's, say).
    std::filesystem::path KeptAside(std::string const& folder) const
    {
        std::filesystem::path const kept = mFolder / folder / mDocument.filename();
        std::filesystem::create_directories(kept.parent_path());
        std::filesystem::copy_file(mDocument, kept, std::filesystem::copy_options::overwrite_existing);
        return kept;
    }

    // Opens the row's document (Ctrl+O in the lobby's window, its path typed
    // into the chooser) and waits for its view to fill its window titled
    // `title`, which the keys then go to (mWindow).
    void OpenRowDocument(std::filesystem::path const& document, std::string const& title)
    {
        using namespace std::chrono_literals;
        mRowOpenedAt = ProgramHarness::ReadText(mOutput).size();
        ASSERT_NO_FATAL_FAILURE(OpenByPath(document, title, mLobby));
        ASSERT_TRUE(FindWindow(title, &mWindow)) << "no window " << title;
        mTitle = title;
        ASSERT_TRUE(ProgramHarness::WaitFor([&] { return ViewFillsItsWindow(); }, 30s))
            << "the document view does not fill its window:\n"
            << PanelsTextOf(mWindow);
    }

    // A copy of that document in the row's folder (RowCopyOf), opened in the
    // row (OpenRowDocument): mDocument names the copy, which the row's saves
    // then write.
    void OpenRowCopyOf(std::filesystem::path const& document, std::string const& title)
    {
        mDocument = RowCopyOf(document);
        ASSERT_NO_FATAL_FAILURE(OpenRowDocument(mDocument, title));
    }

    // The program has logged, since it read the row's document, that it
    // finished loading sounds: the document's own, all of them (it logs so
    // once nothing is left to load, and the document's sounds wait for
    // their loads from its read on; a load of the lobby's still running
    // then ends with them). The count in that line is the program's total,
    // which the lobby and the rows before add to.
    bool RowSoundsLoaded() const
    {
        std::string const output = ProgramHarness::ReadText(mOutput);
        std::size_t const read = output.size() > mRowOpenedAt
                                     ? output.find("\" is read: its objects are set up.", mRowOpenedAt)
                                     : std::string::npos;
        return read != std::string::npos &&
               output.find("# PROVIDERS: Has finished to load some sounds (", read) != std::string::npos;
    }

    // File > Purge Unused Sounds..., its question answered "Ok" and the
    // count it then tells closed: the sounds of the row's closed document
    // leave the program (it keeps a sound no document uses until then),
    // whose sounds drawer lists the lobby's alone again, and a next row of
    // the same sounds loads them anew (RowSoundsLoaded).
    void ReleaseUnusedSounds()
    {
        using namespace std::chrono_literals;
        static constexpr char kQuestion[] = "Are you sure you want to release unused sounds";
        auto const says = [&](std::string const& text) {
            return !Alerts().empty() && ComponentsText().find(text) != std::string::npos;
        };
        ASSERT_TRUE(OpenMenu("File")) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem("Purge Unused Sounds...")) << ComponentsText();
        ASSERT_TRUE(WaitNudging([&] { return says(kQuestion); }, 30s)) << "no question:\n" << ComponentsText();
        ASSERT_TRUE(ClickShown("TextButton", "Ok")) << ComponentsText();
        // The count comes in the question's place.
        ASSERT_TRUE(
            WaitNudging([&] { return !says(kQuestion) && (says("Has released") || says("No sound to release")); }, 30s))
            << "no count of the sounds released:\n"
            << ComponentsText();
        ASSERT_NO_FATAL_FAILURE(CloseTheAlertWithOk());
    }

    // Ctrl+W closes the row's document: with `edited`, after the question
    // about its changes, answered "Don't Save"; without, at once. The keys
    // go to the lobby's window again.
    void CloseRowDocument(bool edited)
    {
        using namespace std::chrono_literals;
        TypeKeys("ctrl+w");
        if (edited) {
            ASSERT_TRUE(WaitNudging([&] { return SaveQuestionShows(); }, 30s))
                << "no question about the edit:\n"
                << ComponentsText() << ProgramHarness::Tail(mOutput);
            ASSERT_TRUE(ClickShown("TextButton", "Don't Save")) << ComponentsText();
        }
        ASSERT_TRUE(WaitNudging([&] { return !ShowsEditedMark(true) && !ShowsEditedMark(false); }, 30s))
            << "the document stays open:\n"
            << ComponentsText() << ProgramHarness::Tail(mOutput);
        // The dump drops the answered question a moment after its window.
        ASSERT_TRUE(WaitNudging([&] { return !SaveQuestionShows(); }, 30s)) << "the question stays:\n"
                                                                            << ComponentsText();
        mWindow = mLobby;
        mTitle = kLobbyTitle;
    }

    // Opens the menu of that name; in a row, in the menu bar of the window
    // that has the keys (mWindow): the lobby's window shows the same bar,
    // and the dump of the components may list the lobby's first.
    bool OpenMenu(std::string const& name, std::function<bool(ComponentLine const&)> const& where = nullptr)
    {
        int x = 0, y = 0, width = 0, height = 0;
        if (mRowName.empty() || mDisplay == nullptr || !mDisplay->Geometry(mWindow, &x, &y, &width, &height))
            return ProgramSequenceSession::OpenMenu(name, where);
        return ProgramSequenceSession::OpenMenu(name, [&](ComponentLine const& bar) {
            ScreenRect const& r = bar.rect;
            return (!where || where(bar)) && r.x >= x && r.y >= y && r.x + r.width <= x + width &&
                   r.y + r.height <= y + height;
        });
    }

    // The titles of the viewable top-level windows (inside a window
    // manager's frames, the program's windows there), untitled ones left
    // out (the menus, the tooltips), and so is the notice that the program
    // has no sound output: it tells of the device, which no row changes,
    // and comes when the device fails, before or after the lobby shows.
    std::vector<std::string> TitledWindows() const
    {
        std::vector<std::string> titles;
        Display* const display = mDisplay != nullptr ? mDisplay->Get() : nullptr;
        if (display == nullptr)
            return titles;
        for (Window const window : mDisplay->Children(DefaultRootWindow(display))) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            std::string const title = mDisplay->TitleOf(window);
            if (!title.empty() && title[0] != '\0' && title != "No Sound Output")
                titles.push_back(title);
        }
        return titles;
    }

    // Whether the shared program plays on a JACK server of the test's own
    // (started with it, and again with it after a row that broke it).
    bool mSharedOnJack = false;

private:
    // Failed parts of the running test's result: a row failed when it added one.
    static int FailedParts()
    {
        ::testing::TestInfo const* const test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test == nullptr)
            return 0;
        ::testing::TestResult const* const result = test->result();
        int failed = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).failed())
                ++failed;
        return failed;
    }

    // The program started on the lobby document, on a new home folder.
    void StartShared()
    {
        if (mDocument.empty())
            SaveFixtureDocument();
        std::filesystem::path const lobby = mFolder / (std::string(kLobbyTitle) + ".qvd");
        if (!std::filesystem::exists(lobby))
            SaveDocument(mMix->document, kLobbyTitle);
        std::error_code ignored;
        std::filesystem::remove_all(mHome, ignored);
        std::filesystem::create_directories(mHome);
        ASSERT_NO_FATAL_FAILURE(Launch(lobby, kLobbyTitle, mSharedOnJack));
        if (IsSkipped())
            return;
        mLobby = mWindow;
        mPreferencesAtStart = ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome));
        mStarted = true;
    }

    // Whether the row left the program as it found it; why not in *why.
    bool LeftFresh(std::string* why)
    {
        using namespace std::chrono_literals;
        // No row ends the program: one that ended during a row crashed or
        // was stopped by a sanitizer, and the row fails.
        int status = -1;
        if (!mProgram.IsRunning() || mProgram.WaitForExit(0ms, &status)) {
            ADD_FAILURE() << "the program ended during the row, status " << status << ": " << mProgram.SanitizerReport()
                          << ProgramHarness::Tail(mOutput);
            return *why = "ended the program", false;
        }
        // A window the row closed may still go: waited for.
        std::vector<std::string> titles;
        bool const onlyLobby = WaitNudging(
            [&] {
                titles = TitledWindows();
                return titles == std::vector<std::string>{kLobbyTitle} && Alerts().empty();
            },
            10s);
        if (!onlyLobby) {
            *why = "left windows open:";
            for (std::string const& title : titles)
                *why += " \"" + title + "\"";
            if (!Alerts().empty())
                *why += " and an alert";
            return false;
        }
        if (ProgramHarness::ReadText(ProgramHarness::PreferencesPath(mHome)) != mPreferencesAtStart)
            return *why = "changed the preferences", false;
        return true;
    }

    bool mStarted = false;
    Window mLobby = 0;
    // Where the program's log stood when the row's document was opened.
    std::size_t mRowOpenedAt = 0;
    std::string mPreferencesAtStart;
};
