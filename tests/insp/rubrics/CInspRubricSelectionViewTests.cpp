// The time-selection block with the document view: a tap on a sequence's
// slate in the view selects it, the inspector column shows its tracks'
// block on the next idle pass, Reverse chosen in the popup is saved with
// the document, and so is its undo.

#include "insp/rubrics/CInspRubricSelection.h"

#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "insp/view/CInspView.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"
#include "tests/docview/support/RendererViewFixture.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every track of every sequence of a saved document, "|" between tracks.
std::string SavedZones(std::string const& path)
{
    // Reading the file back into a second document makes the text tell what was written, not what
    // the edited document holds in memory.
    TestDocument saved;
    EXPECT_EQ(saved.OnDocumentOpen(AKFilePath(path.c_str()), 0, false), 0);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(&saved);
    std::string text;
    for (unsigned int s = 0; s < handler->GetFLSequences().Count(); ++s) {
        QVObjectTrackArray tracks;
        QVObject_ResolveSequenceAndTracks(handler->GetFLSequences()[s], &tracks, false);
        // The separator goes between tracks alone, so a sequence boundary leaves no mark of its
        // own in the text.
        for (unsigned int t = 0; t < tracks.Count(); ++t)
            text += (text.empty() ? "" : " | ") + zonefixtures::Describe(tracks[t]->GetTrackZones());
    }
    return text;
}

class CInspRubricSelectionViewTest : public ::testing::Test
{
protected:
    CInspRubricSelectionViewTest()
    {
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        QVObjectTrackArray tracks;
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        tracks.Push(AKNew<QVObjectTrack>("%s", ""));
        EXPECT_EQ(h->DoEasyNewSequenceWithNewTracks(&intro, AKString("Intro"), &tracks), 0);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        // ThreeSounds reads back as "1:0-1 2:10-12 3:5-6", that is 1 + 2 + 1 = 4 long, the same as
        // the single zone {4, 0, 4} of the second track. The zones go in before the history is
        // reopened, so they belong to the state the test's one undo must come back to.
        tracks[0]->InitWithTrackZones(zonefixtures::ThreeSounds());
        tracks[1]->InitWithTrackZones(zonefixtures::MakeArray({{4, 0, 4}}));
        intro->SynchronizeFLFullIntv();
        EXPECT_EQ(h->ReopenHistory(), 0);

        renderer.ResizeRenderer(AGRect{0, 0, 800, 600});
        document.view = &renderer;
        AKTreeActionParam param(document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(param);  // the slates follow the tree

        // The column gets the renderer's own selector. That shared selection is the sole link
        // between a tap in the view and the blocks in the column.
        column = std::make_unique<CInspView>(&document, &renderer.GetTreeSelector());
        column->setBounds(0, 0, 280, 900);
        column->OpenView(true);
    }
    // The column goes first because it was given pointers to the document and to the renderer's
    // selector. The view pointer is cleared because the renderer, declared after the document, is
    // destroyed before it and would leave the document with a dangling pointer.
    ~CInspRubricSelectionViewTest() override
    {
        column.reset();
        document.view = nullptr;
    }

    // Members are built in this order and destroyed in reverse: the toolkit must be up before the
    // components and outlive them, and the renderer needs the document.
    juce::ScopedJuceInitialiser_GUI toolkit;
    LFakeServices services;
    ViewDocument document;
    QVObjectSequence* intro = nullptr;
    CRenderer renderer{&document};
    std::unique_ptr<CInspView> column;
};

}  // namespace

TEST_F(CInspRubricSelectionViewTest, AReversalChosenInTheColumnAfterATapInTheViewIsSavedAndSoIsItsUndo)
{
    GandlerTempDir folder;
    ASSERT_EQ(document.DoDocumentSaveAs(AKFilePath(folder.At("before.qvd").c_str()), 0, nullptr), 0);
    std::string const before = SavedZones(folder.At("before.qvd"));
    // A zone reads as ID:begin-end within its sound.
    ASSERT_EQ(before, "1:0-1 2:10-12 3:5-6 | 4:0-4");

    CLayerSlates* const layer = renderer.GetDocMainPanel()->GetLayerOfSlates();
    ASSERT_EQ(layer->GetSequenceSlates().Count(), 1u);
    // The message is handed straight to the slate's delegate, so no mouse event or window is
    // needed.
    layer->GetSequenceSlates()[0]->NotifyDelegate(LMessage(kLSlateTap));  // the title handle's tap
    column->idlingCallback();
    auto* const selection = dynamic_cast<CInspRubricSelection*>(column->GetRubric(kCInspRubricSelection));
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(selection->isVisible());
    EXPECT_EQ(selection->GetRubricTitle(), "Time-Selection x 2");

    selection->ChoosePopupCommand(kQVCmdID_TrackPartReverse);
    ASSERT_EQ(document.DoDocumentSaveAs(AKFilePath(folder.At("reversed.qvd").c_str()), 0x4000, nullptr), 0);
    // A reversal mirrors the order of the zones in each track and negates their speed, shown as
    // "*-1", while the ranges within the sounds stay as they were. A track of one zone therefore
    // changes in its sign alone.
    EXPECT_EQ(SavedZones(folder.At("reversed.qvd")), "3:5-6*-1 2:10-12*-1 1:0-1*-1 | 4:0-4*-1");

    QVGandlerParam undo(&document);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    ASSERT_EQ(document.DoDocumentSaveAs(AKFilePath(folder.At("undone.qvd").c_str()), 0x4000, nullptr), 0);
    // The undone document is saved and read back like the first, so the comparison covers the file
    // and not just the undo in memory.
    EXPECT_EQ(SavedZones(folder.At("undone.qvd")), before);
}
