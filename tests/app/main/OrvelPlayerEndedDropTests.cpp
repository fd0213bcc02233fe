// A drop of sound files that ends without its sequences leaves nothing
// behind, end to end: the built Orvel-Player runs the document "Concert"
// (one sequence, "Strings", in the middle of the view). New Sequence from
// the Tools menu, or a script of the Scripts menu that makes a sequence,
// first shows where its slate lands; the edit is undone. Then files are
// dropped (XDND, from another program) on the empty layer in the view's
// lower left part, and the drop ends without a sequence: its read of the
// sound files held (ORVEL_TEST_HOLD_WORK) and cancelled from its progress
// window, or its command refused on the layer locked (View, Lock Layer;
// unlocked after). The same command then makes
// its slate where it made it before, not at the drop point. The drag's label,
// drawn while the drag rests on the point, is gone from the view once the
// files are dropped, while the held read's progress shows; the second
// actor (OSC) then sees the document as it was.

#include "tests/app/support/ProgramOscSession.h"
#include "tests/app/support/XdndDragSource.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ProgramSessionDumps::ComponentLine;
using ProgramSessionDumps::PanelLine;
using ProgramSessionDumps::ScreenRect;

constexpr char kReading[] = "Reading the sound files";
constexpr char kScript[] = "Sequence From Script";

enum class DropEnd { Cancelled, Refused };
enum class Maker { Menu, Script };

struct EndedDropCase {
    char const* name;
    DropEnd end;
    Maker maker;
};

std::string Describe(ScreenRect const& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class OrvelPlayerEndedDrop : public ProgramOscSession, public ::testing::WithParamInterface<EndedDropCase>
{
protected:
    void SetUp() override
    {
        ProgramOscSession::SetUp();
        mHold = HoldLongWorkWithFile();
        mPreferences.oscSendEnabled = true;
        fs::path const scripts = mHome / ".local/share/Orvel-Player/ScriptsInMenu";
        fs::create_directories(scripts);
        std::ofstream(scripts / (std::string(kScript) + ".js"))
            << "_QS_createSequence(_QS_getActiveDocument(), 'Scripted', true);\n";
    }

    // The files of the drop, in a folder of their own: sounds enough that
    // a read takes steps, and one that is no sound; three sounds for a
    // refused drop.
    std::vector<fs::path> WriteDroppedFiles(DropEnd end)
    {
        fs::create_directories(mFolder / "dropped");
        std::vector<fs::path> paths;
        int const sounds = end == DropEnd::Cancelled ? 40 : 3;
        for (int i = 0; i < sounds; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "dropped/S%02d.wav", i);
            EXPECT_NE(WriteSound(name, 0.1), nullptr);
            paths.push_back(mFolder / name);
        }
        if (end == DropEnd::Cancelled) {
            paths.push_back(mFolder / "dropped/NoSound.wav");
            std::ofstream(paths.back()) << "no sound in here";
        }
        return paths;
    }

    // Lock Layer of the View menu, which locks or unlocks the layer.
    void ToggleLayerLock()
    {
        ASSERT_TRUE(OpenMenu("View", InTheDocumentWindow)) << ComponentsText();
        ASSERT_TRUE(ChooseMenuItem("Lock Layer")) << ComponentsText();
    }

    // The sequence slates of the view, standing still (two dumps half a
    // second apart show them at the same places: new slates play an
    // animation), when there are that many.
    bool StillSlates(std::size_t count, std::vector<PanelLine>* slates)
    {
        auto const read = [this] {
            std::vector<PanelLine> found;
            for (PanelLine const& panel : Panels())
                if (panel.name == "CSlateSequence")
                    found.push_back(panel);
            return found;
        };
        return WaitForStillLines(count, read, slates);
    }

    // Makes one sequence through the row's door, and answers where its
    // slate stands from the slate of "Strings" (the one slate before).
    void MakeSequence(Maker maker, ScreenRect* offset)
    {
        std::vector<PanelLine> before;
        ASSERT_TRUE(StillSlates(1, &before)) << PanelsText() << ProgramHarness::Tail(mOutput);
        if (maker == Maker::Menu) {
            ASSERT_TRUE(OpenMenu("Tools", InTheDocumentWindow)) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem("New Sequence")) << ComponentsText();
        } else {
            ASSERT_TRUE(OpenMenu("Scripts", InTheDocumentWindow)) << ComponentsText();
            ASSERT_TRUE(ChooseMenuItem(kScript)) << ComponentsText();
        }
        std::vector<PanelLine> after;
        ASSERT_TRUE(StillSlates(2, &after)) << PanelsText() << ProgramHarness::Tail(mOutput);
        PanelLine const& made = after[0].node == before[0].node ? after[1] : after[0];
        PanelLine const& strings = after[0].node == before[0].node ? after[0] : after[1];
        *offset =
            ScreenRect{made.rect.x - strings.rect.x, made.rect.y - strings.rect.y, made.rect.width, made.rect.height};
    }

    // Drops the files at that point and waits for the drop to end as the
    // row says; the held read's progress is looked at, then cancelled.
    void DropAndEnd(DropEnd end, std::vector<fs::path> const& files, int x, int y)
    {
        if (end == DropEnd::Cancelled)
            std::ofstream(mHold) << "0\n";
        XWindowPixels const bare = GrabScreen();
        // Right of the drop point, where the drag's label is drawn.
        ScreenRect const label{x + 4, y - 8, 110, 16};
        // The drag rests on the point until the view has drawn its label
        // (or the test gave up on it).
        std::promise<void> atPoint;
        std::promise<void> dropNow;
        std::shared_future<void> const dropped = dropNow.get_future().share();
        XdndDropResult result;
        std::thread drop([&, dropped] {
            XdndDragSource source(mXServer.Display());
            result = source.DropFiles(DefaultRootWindow(mDisplay->Get()), x, y, files, [&] {
                atPoint.set_value();
                dropped.wait();
            });
        });
        struct LetGo {
            fs::path hold;
            std::promise<void>& dropNow;
            std::thread& drop;
            bool let = false;
            void Drop()
            {
                if (!let)
                    dropNow.set_value();
                let = true;
            }
            ~LetGo()
            {
                Drop();
                fs::remove(hold);
                if (drop.joinable())
                    drop.join();
            }
        } letGo{mHold, dropNow, drop};
        ASSERT_EQ(atPoint.get_future().wait_for(60s), std::future_status::ready) << "the drag did not reach the view";
        XWindowPixels dragged;
        EXPECT_TRUE(
            WaitForScreen([&](XWindowPixels const& now) { return !MostlyAsBefore(bare, now, label); }, &dragged))
            << "the view draws no label for the drag at " << Describe(label);
        SaveSnapshot(dragged, std::string("ended-drop-dragged-") + GetParam().name + ".png");
        letGo.Drop();
        if (end == DropEnd::Cancelled) {
            ComponentLine progress;
            ComponentLine cancel;
            ASSERT_TRUE(WaitForHeldWork(kReading, &progress, &cancel));
            // The view while the read holds: drawn again as before the drag,
            // without its label beside the drop point (its frames run
            // meanwhile).
            XWindowPixels held;
            bool const gone =
                WaitForScreen([&](XWindowPixels const& now) { return MostlyAsBefore(bare, now, label); }, &held);
            SaveSnapshot(held, std::string("ended-drop-held-") + GetParam().name + ".png");
            EXPECT_TRUE(gone) << "the drag's label is still drawn at " << Describe(label) << " while the read holds";
            EXPECT_EQ(SequencesAskedOverOsc(), 1) << ProgramHarness::Tail(mOutput);
            ClickOn(cancel);
            ASSERT_TRUE(WaitNudging([&] { return mProgram.CountInOutput("no sequence made") > 0; }, 60s))
                << ProgramHarness::Tail(mOutput);
            fs::remove(mHold);
            ASSERT_TRUE(ProgramHarness::WaitFor([&] { return !FindAlertSaying(kReading, &progress); }, 60s, 100ms))
                << ComponentsText();
        }
        // The drop's command has returned once the program is done with the
        // drop.
        drop.join();
        EXPECT_TRUE(result.finished) << result.error;
    }

    // Whether that part of the screen shows what it showed before but for
    // a few pixels: the label's capsule and letters would cover most of it.
    static bool MostlyAsBefore(XWindowPixels const& before, XWindowPixels const& now, ScreenRect const& r)
    {
        long same = 0, all = 0;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x, ++all)
                same += now.At(x, y) == before.At(x, y) ? 1 : 0;
        return all > 0 && same * 10 >= all * 9;
    }

    fs::path mHold;
};

TEST_P(OrvelPlayerEndedDrop, TheNextSequenceLandsWhereItLandsWithoutADrop)
{
    EndedDropCase const& row = GetParam();
    SaveFixtureDocument();
    std::vector<fs::path> const dropped = WriteDroppedFiles(row.end);
    ASSERT_NO_FATAL_FAILURE(Launch(mDocument, kTitle));
    if (IsSkipped())
        return;
    ASSERT_NO_FATAL_FAILURE(StartOscDump());
    ASSERT_TRUE(ProgramHarness::WaitFor([&] { return SequencesAskedOverOsc() == 1; }, 60s, 100ms))
        << SequencesAskedOverOsc() << ProgramHarness::Tail(mOutput);

    // Where the row's command makes its slate, then undone.
    ScreenRect without;
    ASSERT_NO_FATAL_FAILURE(MakeSequence(row.maker, &without));
    TypeKeys("ctrl+z");
    std::vector<PanelLine> slates;
    ASSERT_TRUE(StillSlates(1, &slates)) << "the new sequence was not undone:\n" << PanelsText();

    // The drop, on empty layer away from Strings.
    PanelLine main;
    ASSERT_TRUE(WaitForPanels({{"CMainPanel", -1, &main}})) << PanelsText();
    int const x = main.rect.x + main.rect.width / 8;
    // Lower left: the tooltip of the layer, where the pointer rested on the
    // menu, stays clear of the drag's label.
    int const y = main.rect.y + main.rect.height * 3 / 4;
    if (row.end == DropEnd::Refused) {
        ASSERT_NO_FATAL_FAILURE(ToggleLayerLock());
    }
    ASSERT_NO_FATAL_FAILURE(DropAndEnd(row.end, dropped, x, y));
    if (row.end == DropEnd::Refused) {
        ASSERT_NO_FATAL_FAILURE(ToggleLayerLock());
    }
    EXPECT_EQ(SequencesAskedOverOsc(), 1) << "the ended drop made sequences: " << ProgramHarness::Tail(mOutput);

    ScreenRect after;
    ASSERT_NO_FATAL_FAILURE(MakeSequence(row.maker, &after));
    SaveSnapshot(std::string("ended-drop-after-") + row.name + ".png");
    EXPECT_NEAR(after.x, without.x, 4) << "made at " << Describe(after) << " from Strings, without a drop at "
                                       << Describe(without) << "; the drop was at " << x << "," << y;
    EXPECT_NEAR(after.y, without.y, 4) << "made at " << Describe(after) << " from Strings, without a drop at "
                                       << Describe(without) << "; the drop was at " << x << "," << y;
    SaveAndQuit();
}

INSTANTIATE_TEST_SUITE_P(Ends, OrvelPlayerEndedDrop,
                         ::testing::Values(EndedDropCase{"CancelledThenMenu", DropEnd::Cancelled, Maker::Menu},
                                           EndedDropCase{"CancelledThenScript", DropEnd::Cancelled, Maker::Script},
                                           EndedDropCase{"RefusedThenMenu", DropEnd::Refused, Maker::Menu},
                                           EndedDropCase{"RefusedThenScript", DropEnd::Refused, Maker::Script}),
                         [](::testing::TestParamInfo<EndedDropCase> const& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
