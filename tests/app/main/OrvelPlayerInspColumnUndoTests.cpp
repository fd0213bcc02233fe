// The inspector column when an undo takes away what it shows, end to end:
// the built Orvel-Player (under AddressSanitizer in the sanitizer build)
// opens a saved document with one sequence of one track and one player;
// Ctrl+I shows the inspector. A click on the track's title inspects the
// track; Ctrl+C, a click on the empty layer, Ctrl+V paste it as a new
// sequence, selected and inspected; Ctrl+Z takes the paste back (and the
// undo's selection named the pasted track). The
// program frees the pasted objects a few idle passes later, and the
// inspector reads none of them: the column shows its Empty block, the
// program goes on (a sequence inspected again, renamed, saved and read
// back), and Ctrl+Q ends it with status 0. The same steps on the sequence
// and on the player.
//
// A volume typed into the inspector is no undo step: Ctrl+Z after a rename
// that followed it gives the old name back and keeps the volume, in the
// inspector and in the saved document.

#include "tests/app/support/ProgramSequenceSession.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ProgramSessionDumps::FindComponent;

// The saved volume of the object of that name, in dB; NaN when absent.
double SavedVolume(AKDictionary const& file, std::string const& name)
{
    double volume = NAN;
    if (AKDictionary const* object = ProgramSessionFiles::FindSavedObject(file, name))
        AKValueGetasFloat64(object->GetValue(AKString("State.Volume")), &volume, false);
    return volume;
}

class OrvelPlayerInspectorUndo : public ProgramSequenceSession
{
protected:
    bool ShowsEmptyBlock() const
    {
        return FindComponent(Components(), "Label", [](ComponentLine const& c) {
                   return c.Text() == "Select an Object to Inspect";
               }) != nullptr;
    }

    // Ctrl+I shows the column beside the view, and a click on the sequence
    // inspects it. The click ends a move of the slate (by nothing), an
    // edit that a save clears.
    void OpenInspector()
    {
        TypeKeys("ctrl+i");
        ASSERT_TRUE(WaitNudging(
            [&] {
                std::vector<ComponentLine> const components = Components();
                ComponentLine const* view = FindComponent(components, "CInspView");
                bool beside = false;
                for (PanelLine const& panel : Panels())
                    if (panel.name == "CMainPanel" && view != nullptr)
                        beside = panel.rect.x == view->rect.x + kInspectorWidth;
                return beside && ShowsEmptyBlock();
            },
            30s))
            << "no inspector beside the view after Ctrl+I:\n"
            << ComponentsText() << PanelsText();
        ASSERT_NO_FATAL_FAILURE(Inspect("CSlateSequence", "CInspRubricSeqParams"));
        TypeKeys("ctrl+s");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEditedMark(false); }, 30s)) << ProgramHarness::Tail(mOutput);
    }

    // Ctrl+C, a click on the empty layer, Ctrl+V: the pasted copy is
    // selected in a new slate and the column shows that block. Ctrl+Z: the slate goes and the
    // column shows its Empty block.
    void CopyPasteAndUndo(std::string const& block, std::string const& slate)
    {
        std::size_t const slates = CountPanels(slate);
        TypeKeys("ctrl+c");
        ClickAt(mEmptyX, mEmptyY);
        ASSERT_TRUE(WaitNudging([&] { return ShowsEmptyBlock(); }, 30s))
            << "a click on the empty layer keeps the selection:\n"
            << ComponentsText();
        TypeKeys("ctrl+v");
        ASSERT_TRUE(WaitNudging([&] { return ShowsBlock(block) && CountPanels(slate) == slates + 1; }, 30s))
            << "the pasted copy is not inspected in a new slate:\n"
            << ComponentsText() << PanelsText() << ProgramHarness::Tail(mOutput);
        TypeKeys("ctrl+z");
        ASSERT_TRUE(WaitNudging([&] { return ShowsEmptyBlock() && CountPanels(slate) == slates; }, 30s))
            << "the undone paste is still shown:\n"
            << ComponentsText() << SanitizerReport() << ProgramHarness::Tail(mOutput);
        SaveSnapshot("inspector-undo-undone.png");
    }

    // The head of a sanitizer's report in the program's output, if any.
    std::string SanitizerReport() const
    {
        std::string const output = mProgram.Output();
        std::size_t const at = output.find("ERROR: AddressSanitizer");
        return at == std::string::npos ? std::string() : ProgramProcess::Symbolized(output.substr(at, 4000));
    }

    // The program still runs and has reported no fault of its memory.
    void ExpectRunningClean()
    {
        EXPECT_EQ(SanitizerReport(), "");
        EXPECT_TRUE(mProgram.IsRunning()) << ProgramHarness::Tail(mOutput);
    }

    // A point of the layer right of the column, above the slate.
    int mEmptyX = 500;
    int mEmptyY = 200;
};

TEST_F(OrvelPlayerInspectorUndo, APasteOfATrackASequenceOrAPlayerUndoneLeavesTheInspectorReadingNothingFreed)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspector());

    // The track: pasted on the empty layer as a new sequence around it,
    // which is inspected.
    ASSERT_NO_FATAL_FAILURE(Inspect("CPanelSeqTrack", "CInspRubricTrackRoute"));
    ASSERT_NO_FATAL_FAILURE(CopyPasteAndUndo("CInspRubricSeqParams", "CSlateSequence"));

    // The program frees the pasted objects on its next idle passes while
    // the sequence is inspected again, renamed and saved.
    ASSERT_NO_FATAL_FAILURE(Inspect("CSlateSequence", "CInspRubricSeqParams"));
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Name", "Brass"));
    ASSERT_TRUE(WaitNudging([&] { return mProgram.Output().find("Rename:\"Brass\"") != std::string::npos; }, 30s))
        << "the sequence was not renamed: " << ProgramHarness::Tail(mOutput);
    AKDictionary file;
    ASSERT_TRUE(SaveAndRead(
        [](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, "Brass") != nullptr; },
        &file))
        << "the renamed sequence was not saved: " << ProgramHarness::Tail(mOutput);
    ExpectRunningClean();

    // The sequence, then the player.
    ASSERT_NO_FATAL_FAILURE(CopyPasteAndUndo("CInspRubricSeqParams", "CSlateSequence"));
    ASSERT_NO_FATAL_FAILURE(Inspect("CPanelCrsMain", "CInspRubricPlayer"));
    ASSERT_NO_FATAL_FAILURE(CopyPasteAndUndo("CInspRubricPlayer", "CSlateCursor"));
    ASSERT_NO_FATAL_FAILURE(Inspect("CSlateSequence", "CInspRubricSeqParams"));
    ExpectRunningClean();

    ASSERT_TRUE(SaveAndRead(
        [](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, "Brass") != nullptr; },
        &file));
    QuitAndCheckNothingIsLeft();
}

TEST_F(OrvelPlayerInspectorUndo, UndoingARenameKeepsTheVolumeTypedBeforeIt)
{
    SaveFixtureDocument();
    Launch(mDocument, kTitle);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(OpenInspectorOnTheSequence());

    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Volume (dB)", "5"));
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Volume (dB)") == "5.000"; }, 30s))
        << "the volume field shows \"" << FieldText("Volume (dB)") << "\"";
    ASSERT_NO_FATAL_FAILURE(TypeIntoField("Name", "Brass"));
    ASSERT_TRUE(WaitNudging([&] { return mProgram.Output().find("Rename:\"Brass\"") != std::string::npos; }, 30s))
        << "the sequence was not renamed: " << ProgramHarness::Tail(mOutput);

    TypeKeys("ctrl+z");
    ASSERT_TRUE(WaitNudging([&] { return FieldText("Name") == "Strings"; }, 30s))
        << "the name field shows \"" << FieldText("Name") << "\" after Ctrl+Z: " << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(FieldText("Volume (dB)"), "5.000");
    SaveSnapshot("inspector-undo-rename-keeps-volume.png");
    AKDictionary file;
    EXPECT_TRUE(SaveAndRead(
        [](AKDictionary const& saved) { return ProgramSessionFiles::FindSavedObject(saved, "Strings") != nullptr; },
        &file))
        << ProgramHarness::Tail(mOutput);
    EXPECT_EQ(ProgramSessionFiles::FindSavedObject(file, "Brass"), nullptr);
    EXPECT_NEAR(SavedVolume(file, "Strings"), 5.0, 1e-9);
    ExpectRunningClean();
    QuitAndCheckNothingIsLeft();
}

}  // namespace
