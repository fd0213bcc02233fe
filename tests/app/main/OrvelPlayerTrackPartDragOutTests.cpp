// A track part dragged out of the program, end to end: the built
// Orvel-Player on an X server and a JACK server of the test's own, without
// a window manager, opens a document of one sequence ("Strings", one second
// of a sine) whose time selection spans a quarter of a second around its
// middle; its temporary folder is one of the test's.
//
// Alt+Ctrl pressed on the selection writes the part into a drag folder of
// its own and drags it out; the pointer leaves the window and the button is
// released there. Released over nothing (the root window), the drag ends
// and Ctrl+Q ends the program with status 0, leaving no drag folder. Drags
// released over nothing, over a window that takes no drops and over a
// folder window that takes the file but never says it is done each end at
// the release: the next one starts, and the last, released over a folder
// window, brings it the file, a readable sound as long as the selection.
// A drag that passed over a folder window slow to answer, whose answer
// comes after the pointer left it, ends at its release over nothing too.
// A selection dragged past the track's start begins there, and so does the
// file of a part dragged out of it; so does the file of a part of a
// selection saved to begin before the track. The window takes file drops,
// but not its own drag while it is under way. The part of a document whose
// file name is not UTF-8 reaches a folder window by its bytes.

#include "engine/objects/QVObjectSequence.h"
#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/app/support/XdndDropTarget.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramHarness::WaitFor;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

// The sequence's time selection: this long, around the middle of its one
// second.
constexpr double kPartSeconds = 0.25;

// The drag folders the program made in a temporary folder.
std::vector<fs::path> DragOutFoldersIn(fs::path const& temporary)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("Orvel-Player-Drag-", 0) == 0)
            found.push_back(it->path());
    return found;
}

// The files in the drag folders of a temporary folder.
std::vector<fs::path> DraggedFilesIn(fs::path const& temporary)
{
    std::vector<fs::path> found;
    for (fs::path const& folder : DragOutFoldersIn(temporary)) {
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            found.push_back(it->path());
    }
    return found;
}

// Seconds of frames of a sound file read with libsndfile; 0 when
// unreadable or silent throughout.
double AudibleSoundSeconds(fs::path const& path)
{
    SF_INFO info = {};
    SNDFILE* const file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return 0.0;
    std::vector<float> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_count_t const read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    if (read != info.frames || peak < 0.05f || info.samplerate <= 0)
        return 0.0;
    return double(info.frames) / info.samplerate;
}

// Whether a drag's source finds a window that takes drops at that point of
// the screen: from the root down, the first window there that carries
// XdndAware, as the protocol has the source look.
bool TakesDropsAt(Display* display, int x, int y)
{
    ::Atom const aware = XInternAtom(display, "XdndAware", False);
    ::Window const root = DefaultRootWindow(display);
    for (::Window current = root; current != 0;) {
        ::Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool const carries = current != root &&
                             XGetWindowProperty(display, current, aware, 0, 1, False, AnyPropertyType, &type, &format,
                                                &count, &after, &data) == Success &&
                             data != nullptr && count == 1;
        if (data != nullptr)
            XFree(data);
        if (carries)
            return true;
        int localX = 0, localY = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(display, root, current, x, y, &localX, &localY, &child))
            return false;
        current = child;
    }
    return false;
}

class OrvelPlayerTrackPartDragOut : public ProgramSequenceSession
{
protected:
    // The fixture document with the selection (or one of that time and
    // span), opened with the temporary folder of the test's own; the track
    // panel found in the view.
    // The document's file is named `file`.qvd and its window `title`.
    void LaunchOnTheSelection(double time = 0.5, double span = kPartSeconds, std::string const& file = kTitle,
                              std::string const& title = kTitle)
    {
        mMix = std::make_unique<MixDocument>();
        QVProvider* const sound = WriteSound("Strings.wav", 2.0);
        ASSERT_NE(sound, nullptr);
        QVObjectSequence* const sequence = mMix->AddSequence(sound, 1.0, nullptr);
        sequence->akmSetName(AKString("Strings"), false);
        sequence->LowSetUserTimeAndSpan(time, span, false);
        ProgramSessionFiles::StoreSlateCentre(sequence, kLayerCentre, kLayerCentre);
        ProgramSessionFiles::StoreLayerPlace(mMix->document, kLayerCentre, kLayerCentre, 0.5);
        mDocument = SaveDocument(mMix->document, file);
        mTemporary = mFolder / "temporary";
        fs::create_directories(mTemporary);
        mEnvironment["TMPDIR"] = mTemporary.string();
        Launch(mDocument, title, true);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitFor([&] { return SoundsLoaded(1); }, 30s))
            << "the sound did not load: " << ProgramHarness::Tail(mOutput);
        ASSERT_TRUE(WaitForPanels({{"CPanelSeqTrack", -1, &mTrack}})) << "no track panel:\n" << PanelsText();
        ASSERT_TRUE(mDisplay->Geometry(mWindow, &mArea.x, &mArea.y, &mArea.width, &mArea.height));
    }

    // Alt+Ctrl pressed on the middle of the selection: the part is written
    // at the press, and its drag starts. The pointer then leaves the window
    // in steps to (x, y) of the screen, where the button is released; over
    // a window that takes drops, once it has answered the drag's position
    // there (a hand rests there a moment too). The file written for this
    // drag is returned. With pressNextAtRelease, the release is followed
    // at once, in the same burst of input, by the next drag's press (the
    // program reads both after it), which the next call then takes on.
    fs::path DragOutTo(int x, int y, XdndDropTarget const* over = nullptr, bool pressNextAtRelease = false)
    {
        // Two presses within a few pixels and 0.6 s of each other make a
        // double click (which starts a new selection), and on a loaded
        // machine the times of two presses can come that near whatever
        // the test waits: each press lands on the selection a little
        // aside of the one before.
        return DragOutFromTo(mTrack.rect.CentreX() + NextPressOffset(), x, y, over, pressNextAtRelease);
    }
    // The same, pressed at that x of the track.
    fs::path DragOutFromTo(int fromX, int x, int y, XdndDropTarget const* over = nullptr,
                           bool pressNextAtRelease = false)
    {
        int const positionsBefore = over != nullptr ? over->Seen().positions : 0;
        std::vector<fs::path> const before = DraggedFilesIn(mTemporary);
        int const fromY = mTrack.rect.CentreY();
        if (!mPressed) {
            XDoTool("windowfocus --sync " + std::to_string(mWindow));
            MovePointerTo(fromX, fromY);
            XDoTool("keydown alt keydown ctrl mousedown 1");
        }
        mPressed = false;
        fs::path written;
        // The pointer is not nudged while the button is held: a move would
        // take the drag on.
        bool const wrote = WaitFor(
            [&] {
                // The file is written under a hidden name first.
                for (fs::path const& file : DraggedFilesIn(mTemporary))
                    if (file.filename().string()[0] != '.' &&
                        std::find(before.begin(), before.end(), file) == before.end())
                        written = file;
                return !written.empty();
            },
            30s);
        for (int step = 1; step <= 4; ++step)
            XDoTool("mousemove --sync " + std::to_string(fromX + (x - fromX) * step / 4) + " " +
                    std::to_string(fromY + (y - fromY) * step / 4));
        // The drag sends a position once the last one was answered: the
        // pointer moves a pixel and back while none came.
        bool answered = true;
        if (over != nullptr) {
            auto const deadline = std::chrono::steady_clock::now() + 30s;
            while (!(answered = WaitFor([&] { return over->Seen().positions > positionsBefore; }, 1s)) &&
                   std::chrono::steady_clock::now() < deadline)
                NudgePointer();
        }
        if (pressNextAtRelease) {
            int const nextX = mTrack.rect.CentreX() + PeekPressOffset();
            XDoTool("mouseup 1 mousemove " + std::to_string(nextX) + " " + std::to_string(fromY) + " mousedown 1");
            mPressed = true;
        } else {
            XDoTool("mouseup 1 keyup ctrl keyup alt");
        }
        EXPECT_TRUE(answered) << "the drag never told the window under the pointer its position";
        if (!wrote)
            SaveSnapshot("drag-out-not-started.png");
        EXPECT_TRUE(wrote) << "no file was written for the drag at (" << fromX << ", " << fromY << "):\n"
                           << PanelsText() << ProgramHarness::Tail(mOutput);
        return written;
    }

    // A folder window outside the program's window, shown; *place is where.
    void ShowFolderWindow(ScreenRect* place)
    {
        *place = Outside(100, 100, 0);
        mFolderWindow = std::make_unique<XdndDropTarget>(mXServer.Display(), place->x, place->y, place->width,
                                                         place->height, XdndDropTargetKind::kFolder);
        ASSERT_TRUE(mFolderWindow->IsShown()) << mFolderWindow->Seen().error;
    }

    // Steps aside from the selection's middle, each farther from the one
    // before than a double click's reach (12 pixels), all on the selection.
    int NextPressOffset() { return kPressOffsets[mPresses++ % 3]; }
    int PeekPressOffset() const { return kPressOffsets[mPresses % 3]; }
    static constexpr int kPressOffsets[] = {0, 14, -14};

    // A place of the screen outside the program's window, of that size.
    ScreenRect Outside(int width, int height, int slot) const
    {
        int const right = mArea.x + mArea.width;
        int const bottom = mArea.y + mArea.height;
        if (1280 - right >= width + 20)
            return {right + 10, 40 + slot * (height + 20), width, height};
        return {40 + slot * (width + 20), bottom + 10, width, height};
    }

    void TearDown() override
    {
        // The windows' connections close before their X server ends.
        mPlain.reset();
        mBusyFolder.reset();
        mSlowFolder.reset();
        mFolderWindow.reset();
        ProgramSequenceSession::TearDown();
    }

    fs::path mTemporary;
    int mPresses = 0;
    // The next drag's press was made at the last release.
    bool mPressed = false;
    std::unique_ptr<XdndDropTarget> mPlain;
    std::unique_ptr<XdndDropTarget> mBusyFolder;
    std::unique_ptr<XdndDropTarget> mSlowFolder;
    std::unique_ptr<XdndDropTarget> mFolderWindow;
    PanelLine mTrack;
    ScreenRect mArea;
};

TEST_F(OrvelPlayerTrackPartDragOut, ADragReleasedOverNothingEndsAndTheProgramQuits)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection());
    if (IsSkipped())
        return;
    ScreenRect const nothing = Outside(100, 100, 0);
    fs::path const first = DragOutTo(nothing.CentreX(), nothing.CentreY());
    ASSERT_FALSE(first.empty());
    SaveSnapshot("drag-out-nothing.png");
    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(DragOutFoldersIn(mTemporary).empty()) << "a drag folder is left in " << mTemporary;
}

TEST_F(OrvelPlayerTrackPartDragOut, EachDragEndsAtItsReleaseWhereverItIsReleased)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection());
    if (IsSkipped())
        return;
    ScreenRect const nothing = Outside(100, 100, 0);
    ScreenRect const plainPlace = Outside(100, 100, 1);
    ScreenRect const busyPlace = Outside(100, 100, 2);
    ScreenRect const folderPlace = Outside(100, 100, 3);
    std::string const display = mXServer.Display();
    mPlain = std::make_unique<XdndDropTarget>(display, plainPlace.x, plainPlace.y, plainPlace.width, plainPlace.height,
                                              XdndDropTargetKind::kPlain);
    mBusyFolder = std::make_unique<XdndDropTarget>(display, busyPlace.x, busyPlace.y, busyPlace.width, busyPlace.height,
                                                   XdndDropTargetKind::kFolderThatNeverFinishes);
    mFolderWindow = std::make_unique<XdndDropTarget>(display, folderPlace.x, folderPlace.y, folderPlace.width,
                                                     folderPlace.height, XdndDropTargetKind::kFolder);
    for (XdndDropTarget const* target : {mPlain.get(), mBusyFolder.get(), mFolderWindow.get()})
        ASSERT_TRUE(target->IsShown()) << target->Seen().error;

    // Over nothing, over a window that knows no drops, over a folder window
    // that takes the file but never says it is done: each drag ends at its
    // release, and the next one starts.
    ASSERT_FALSE(DragOutTo(nothing.CentreX(), nothing.CentreY()).empty());
    ASSERT_FALSE(DragOutTo(plainPlace.CentreX(), plainPlace.CentreY()).empty());
    fs::path const taken = DragOutTo(busyPlace.CentreX(), busyPlace.CentreY(), mBusyFolder.get());
    ASSERT_FALSE(taken.empty());
    ASSERT_TRUE(WaitFor([&] { return mBusyFolder->Seen().finished; }, 30s))
        << "the busy folder window got no files (" << mBusyFolder->Seen().Describe() << ")\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mBusyFolder->Seen().files, std::vector<fs::path>{taken});
    EXPECT_EQ(mPlain->Seen().positions, 0);

    // Over the folder window: it takes the file, a sound as long as the
    // selection.
    fs::path const dragged = DragOutTo(folderPlace.CentreX(), folderPlace.CentreY(), mFolderWindow.get());
    ASSERT_FALSE(dragged.empty());
    ASSERT_TRUE(WaitFor([&] { return mFolderWindow->Seen().finished; }, 30s))
        << "the folder window got no drop (" << mFolderWindow->Seen().positions
        << " positions): an earlier drag never ended " << mFolderWindow->Seen().error << ProgramHarness::Tail(mOutput);
    XdndDropTargetSeen const seen = mFolderWindow->Seen();
    ASSERT_EQ(seen.files, std::vector<fs::path>{dragged})
        << "the folder window got another file than this drag's (an earlier drag never ended) " << seen.error;
    EXPECT_EQ(seen.drops, 1);
    EXPECT_NEAR(AudibleSoundSeconds(dragged), kPartSeconds, 0.002) << dragged;

    mPlain.reset();
    mBusyFolder.reset();
    mFolderWindow.reset();
    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(DragOutFoldersIn(mTemporary).empty()) << "a drag folder is left in " << mTemporary;
}

// A drag dropped on a folder window that never says it is done is ended by
// the program at the release; a press that comes before the program has
// read that release (a quick person, a busy machine) starts the next drag
// all the same, which brings the folder window its file.
TEST_F(OrvelPlayerTrackPartDragOut, APressRightAtTheReleaseOfADropNeverFinishedStartsTheNextDrag)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection());
    if (IsSkipped())
        return;
    ScreenRect const busyPlace = Outside(100, 100, 0);
    ScreenRect const folderPlace = Outside(100, 100, 1);
    std::string const display = mXServer.Display();
    mBusyFolder = std::make_unique<XdndDropTarget>(display, busyPlace.x, busyPlace.y, busyPlace.width, busyPlace.height,
                                                   XdndDropTargetKind::kFolderThatNeverFinishes);
    mFolderWindow = std::make_unique<XdndDropTarget>(display, folderPlace.x, folderPlace.y, folderPlace.width,
                                                     folderPlace.height, XdndDropTargetKind::kFolder);
    for (XdndDropTarget const* target : {mBusyFolder.get(), mFolderWindow.get()})
        ASSERT_TRUE(target->IsShown()) << target->Seen().error;

    ASSERT_FALSE(DragOutTo(busyPlace.CentreX(), busyPlace.CentreY(), mBusyFolder.get(), true).empty());
    fs::path const dragged = DragOutTo(folderPlace.CentreX(), folderPlace.CentreY(), mFolderWindow.get());
    ASSERT_FALSE(dragged.empty());
    ASSERT_TRUE(WaitFor([&] { return mFolderWindow->Seen().finished; }, 30s))
        << "the folder window got no drop (" << mFolderWindow->Seen().Describe() << ")\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mFolderWindow->Seen().files, std::vector<fs::path>{dragged});

    mBusyFolder.reset();
    mFolderWindow.reset();
    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(DragOutFoldersIn(mTemporary).empty()) << "a drag folder is left in " << mTemporary;
}

// A part of a document whose file name is not UTF-8 ("Scène" in Latin-1)
// is written under a name holding that byte, and the folder window it is
// dropped on reads that very file from the drag's list.
TEST_F(OrvelPlayerTrackPartDragOut, APartNamedWithAByteThatIsNotUtf8ReachesTheFolderWindowByItsBytes)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection(0.5, kPartSeconds, "Sc\xE8ne", "Sc\xEF\xBF\xBDne"));
    if (IsSkipped())
        return;
    ScreenRect folderPlace;
    ASSERT_NO_FATAL_FAILURE(ShowFolderWindow(&folderPlace));
    fs::path const dragged = DragOutTo(folderPlace.CentreX(), folderPlace.CentreY(), mFolderWindow.get());
    ASSERT_FALSE(dragged.empty());
    EXPECT_NE(dragged.filename().string().find('\xE8'), std::string::npos) << dragged;
    ASSERT_TRUE(WaitFor([&] { return mFolderWindow->Seen().finished; }, 30s))
        << "the folder window got no drop (" << mFolderWindow->Seen().Describe() << ")\n"
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mFolderWindow->Seen().files, std::vector<fs::path>{dragged});
    EXPECT_NEAR(AudibleSoundSeconds(dragged), kPartSeconds, 0.002) << dragged;
    mFolderWindow.reset();
    QuitAndCheckNothingIsLeft();
    EXPECT_EQ(mProgram.Output().find("JUCE Assertion failure"), std::string::npos) << ProgramHarness::Tail(mOutput);
}

// The window takes files dropped on it, but never its own drag: while a
// part dragged out of it is under way it says it takes no drops, so that no
// answer of its own, read late, has the part dropped there wherever the
// button is released, or ends the next drag halfway; once the drag has
// ended it takes drops again.
TEST_F(OrvelPlayerTrackPartDragOut, TheWindowTakesNoDropsWhileItsOwnDragIsUnderWay)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection());
    if (IsSkipped())
        return;
    Display* const display = mDisplay->Get();
    int const x = mTrack.rect.CentreX();
    int const y = mTrack.rect.CentreY();
    ASSERT_TRUE(TakesDropsAt(display, x, y)) << "the window takes no file drops";

    ScreenRect const nothing = Outside(100, 100, 0);
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    MovePointerTo(x, y);
    XDoTool("keydown alt keydown ctrl mousedown 1");
    bool const written = WaitFor([&] { return !DraggedFilesIn(mTemporary).empty(); }, 30s);
    // Over the window itself, the drag under way, and past it.
    bool const refusedOver = WaitFor([&] { return !TakesDropsAt(display, x, y); }, 30s);
    XDoTool("mousemove --sync " + std::to_string(nothing.CentreX()) + " " + std::to_string(nothing.CentreY()));
    bool const refusedPast = !TakesDropsAt(display, x, y);
    XDoTool("mouseup 1 keyup ctrl keyup alt");
    ASSERT_TRUE(written) << ProgramHarness::Tail(mOutput);
    EXPECT_TRUE(refusedOver) << "the window takes drops while its own drag is under way";
    EXPECT_TRUE(refusedPast) << "the window takes drops while its own drag is under way";
    EXPECT_TRUE(WaitFor([&] { return TakesDropsAt(display, x, y); }, 30s))
        << "the window takes no drops once its drag has ended" << ProgramHarness::Tail(mOutput);

    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(DragOutFoldersIn(mTemporary).empty()) << "a drag folder is left in " << mTemporary;
}

// The selection saved with Ctrl+S, as {begin, end}; NaN without one.
AKTimeIntv SavedTimeSel(fs::path const& document)
{
    AKTimeIntv found{NAN, NAN};
    ProgramSessionFiles::TakeSavedObject<QVObjectSequence>(document, [&](QVObjectSequence& sequence) {
        if (sequence.GetUserSpan() > 0.0)
            found = sequence.GetUserTimeSel();
        return false;
    });
    return found;
}

// A time selection dragged past the start of the track, from a double click
// right of the selection to beyond the window's track: it begins at the
// track's start, ending where the drag began, and a part dragged out of it
// is as long, with no silence before the track.
TEST_F(OrvelPlayerTrackPartDragOut, ASelectionDraggedPastTheTrackStartBeginsThereAndSoDoesItsFile)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection());
    if (IsSkipped())
        return;
    ScreenRect folderPlace;
    ASSERT_NO_FATAL_FAILURE(ShowFolderWindow(&folderPlace));

    int const pressX = mTrack.rect.x + mTrack.rect.width * 17 / 20;
    int const y = mTrack.rect.CentreY();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    MovePointerTo(pressX, y);
    XDoTool("click 1 mousedown 1");
    for (int step = 1; step <= 4; ++step)
        XDoTool("mousemove --sync " + std::to_string(pressX - (pressX - mTrack.rect.x + 60) * step / 4) + " " +
                std::to_string(y));
    XDoTool("mouseup 1");
    SaveSnapshot("selection-past-start.png");
    TypeKeys("ctrl+s");
    AKTimeIntv saved{NAN, NAN};
    ASSERT_TRUE(WaitFor(
        [&] {
            saved = SavedTimeSel(mDocument);
            return saved.end > 0.625 + 0.05;
        },
        30s))
        << "no new selection saved: " << saved.beg << " - " << saved.end << ProgramHarness::Tail(mOutput);
    // The file keeps times to the microsecond.
    EXPECT_NEAR(saved.beg, 0.0, 1e-6) << "the selection ends at " << saved.end;

    fs::path const dragged = DragOutFromTo(mTrack.rect.x + mTrack.rect.width / 4, folderPlace.CentreX(),
                                           folderPlace.CentreY(), mFolderWindow.get());
    ASSERT_FALSE(dragged.empty());
    ASSERT_TRUE(WaitFor([&] { return mFolderWindow->Seen().finished; }, 30s))
        << "the folder window got no drop " << mFolderWindow->Seen().error << ProgramHarness::Tail(mOutput);
    EXPECT_NEAR(AudibleSoundSeconds(dragged), saved.end, 0.002) << dragged;

    mFolderWindow.reset();
    QuitAndCheckNothingIsLeft();
}

// A document saved with a selection that begins before the track (an older
// version, a script or the C-style interface wrote it so, and opening keeps
// it): the view shows it from the track's start, and a part dragged out of
// it to a folder is a file of exactly what is shown, no silence before.
TEST_F(OrvelPlayerTrackPartDragOut, ASavedSelectionBeginningBeforeTheTrackGivesAFileFromTheTrackStart)
{
    // From -0.25 s to 0.25 s.
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection(0.0, 0.5));
    if (IsSkipped())
        return;
    ScreenRect folderPlace;
    ASSERT_NO_FATAL_FAILURE(ShowFolderWindow(&folderPlace));
    SaveSnapshot("saved-selection-before-start.png");

    // Pressed on the shown part, a tenth of a second in.
    fs::path const dragged = DragOutFromTo(mTrack.rect.x + mTrack.rect.width / 10, folderPlace.CentreX(),
                                           folderPlace.CentreY(), mFolderWindow.get());
    ASSERT_FALSE(dragged.empty());
    ASSERT_TRUE(WaitFor([&] { return mFolderWindow->Seen().finished; }, 30s))
        << "the folder window got no drop " << mFolderWindow->Seen().error << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mFolderWindow->Seen().files, std::vector<fs::path>{dragged});
    SF_INFO info = {};
    SNDFILE* const file = sf_open(dragged.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << dragged;
    // The track's first samples come first: its sine sounds in the file's
    // first hundredth of a second.
    std::vector<float> first(static_cast<std::size_t>(info.samplerate / 100 * info.channels));
    sf_count_t const read = sf_readf_float(file, first.data(), info.samplerate / 100);
    sf_close(file);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(std::lround(0.25 * info.samplerate)))
        << dragged << " at " << info.samplerate << " Hz" << ProgramHarness::Tail(mOutput);
    float peak = 0.0f;
    for (float sample : first)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_EQ(read, info.samplerate / 100);
    EXPECT_GT(peak, 0.1f) << "the file begins with silence: " << dragged;

    mFolderWindow.reset();
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerTrackPartDragOut, ADragThatPassedOverAFolderWindowSlowToAnswerEndsOverNothing)
{
    ASSERT_NO_FATAL_FAILURE(LaunchOnTheSelection());
    if (IsSkipped())
        return;
    ScreenRect const slowPlace = Outside(100, 100, 0);
    ScreenRect const nothing = Outside(100, 100, 1);
    ScreenRect const folderPlace = Outside(100, 100, 2);
    std::string const display = mXServer.Display();
    mSlowFolder = std::make_unique<XdndDropTarget>(display, slowPlace.x, slowPlace.y, slowPlace.width, slowPlace.height,
                                                   XdndDropTargetKind::kFolderSlowToAnswer);
    mFolderWindow = std::make_unique<XdndDropTarget>(display, folderPlace.x, folderPlace.y, folderPlace.width,
                                                     folderPlace.height, XdndDropTargetKind::kFolder);
    for (XdndDropTarget const* target : {mSlowFolder.get(), mFolderWindow.get()})
        ASSERT_TRUE(target->IsShown()) << target->Seen().error;

    // The pointer passes over the slow folder window, leaves it for
    // nothing, and the folder window's answer to the drag's position there
    // comes only then, before the release over nothing.
    int const fromX = mTrack.rect.CentreX() + NextPressOffset();
    int const fromY = mTrack.rect.CentreY();
    XDoTool("windowfocus --sync " + std::to_string(mWindow));
    MovePointerTo(fromX, fromY);
    XDoTool("keydown alt keydown ctrl mousedown 1");
    ASSERT_TRUE(WaitFor([&] { return !DraggedFilesIn(mTemporary).empty(); }, 30s)) << ProgramHarness::Tail(mOutput);
    XDoTool("mousemove --sync " + std::to_string(slowPlace.CentreX()) + " " + std::to_string(slowPlace.CentreY()));
    bool const asked = WaitFor([&] { return mSlowFolder->Seen().positions > 0; }, 30s);
    XDoTool("mousemove --sync " + std::to_string(nothing.CentreX()) + " " + std::to_string(nothing.CentreY()));
    bool const left = WaitFor([&] { return mSlowFolder->Seen().leaves > 0; }, 30s);
    mSlowFolder->AnswerHeldPositions();
    XDoTool("mouseup 1 keyup ctrl keyup alt");
    ASSERT_TRUE(asked) << "the drag never told the slow folder window its position";
    ASSERT_TRUE(left) << "the drag never left the slow folder window";

    // That drag ended at its release: the next one starts and brings the
    // folder window its own file.
    fs::path const dragged = DragOutTo(folderPlace.CentreX(), folderPlace.CentreY(), mFolderWindow.get());
    ASSERT_FALSE(dragged.empty());
    ASSERT_TRUE(WaitFor([&] { return mFolderWindow->Seen().finished; }, 30s))
        << "the folder window got no drop: the drag released over nothing never ended " << mFolderWindow->Seen().error
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(mFolderWindow->Seen().files, std::vector<fs::path>{dragged})
        << "the folder window got another file than this drag's (the drag released over nothing never ended)";
    EXPECT_EQ(mSlowFolder->Seen().drops, 0);

    mSlowFolder.reset();
    mFolderWindow.reset();
    QuitAndCheckNothingIsLeft();
    EXPECT_TRUE(DragOutFoldersIn(mTemporary).empty()) << "a drag folder is left in " << mTemporary;
}

}  // namespace
