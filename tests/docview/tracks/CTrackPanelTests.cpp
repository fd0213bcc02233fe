// Track panels in a sequence slate of a real document: stacked one per
// track, their waveform cache dropped only when the track, the page, the
// routing or the size changes, the gestures' messages turned into
// selections, help and an undoable "Move Marker" step, tooltips by zone,
// drops of track parts and sounds, and the image scale of the tiles.

#include "docview/tracks/CTrackPanel.h"
#include "docview/tracks/CTrackPanelStack.h"

#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/tracks/CTrackGeometry.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

::testing::Environment* const kEngine = ::testing::AddGlobalTestEnvironment(new GandlerEnvironment());

using namespace SoundFixtures;

class ViewDocument : public TestDocument
{
public:
    void NotifyGandlerListeners(AKTreeActionParam const& action) override
    {
        TestDocument::NotifyGandlerListeners(action);
        if (view != nullptr)
            view->NotifyGandlerListeners(action);
    }
    CRenderer* view = nullptr;
};

// "Intro" with two tracks: the first over the sound "a" (zones [0, 1] and
// [1, 1.5]), the second empty; "Verse" with one track over the sound "b".
struct TrackViewFixture {
    TrackViewFixture()
    {
        SoundRecipe recipe;
        recipe.frames = 44100;
        EXPECT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
        EXPECT_TRUE(WriteSoundFile(folder.File("b.wav"), recipe));
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        QVObjectTrackArray intro;
        intro.Push(AKNew<QVObjectTrack>("%s", ""));
        intro.Push(AKNew<QVObjectTrack>("%s", ""));
        intro[0]->InitWithSound(EnginePath(folder.File("a.wav")), nullptr, nullptr);
        EXPECT_TRUE(intro[0]->InsertSound(EnginePath(folder.File("a.wav")), AKTimeIntv{0.0, 0.5}, -1.0));
        QVObjectTrackArray verse;
        verse.Push(AKNew<QVObjectTrack>("%s", ""));
        verse[0]->InitWithSound(EnginePath(folder.File("b.wav")), nullptr, nullptr);
        for (QVObjectTrackArray* tracks : {&intro, &verse}) {
            QVObjectSequence* sequence = nullptr;
            EXPECT_EQ(
                h->DoEasyNewSequenceWithNewTracks(&sequence, AKString(tracks == &intro ? "Intro" : "Verse"), tracks),
                0);
            sequences.push_back(sequence);
        }
        for (unsigned int i = 0; i < intro.Count(); ++i)
            tracks.push_back(intro[i]);
        tracks.push_back(verse[0]);
        h->DoEasyEnd();
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);
    }
    TempFolder folder;
    ViewDocument document;
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectTrack*> tracks;
};

class CTrackPanelTest : public ::testing::Test
{
protected:
    CTrackPanelTest()
    {
        renderer.ResizeRenderer(AGRect{0, 0, 800, 600});
        doc.document.view = &renderer;
        Refresh();
    }
    ~CTrackPanelTest() override { doc.document.view = nullptr; }

    void Refresh()
    {
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(-1, AKString(""));
        renderer.NotifyGandlerListeners(param);
    }
    CSlateSequence* Slate(unsigned int index) const
    {
        for (CSlateSequence* slate : renderer.GetDocMainPanel()->GetLayerOfSlates()->GetSequenceSlates())
            if (slate->GetSequence() == doc.sequences[index])
                return slate;
        return nullptr;
    }
    CSlateContentTracks* Content(unsigned int index) const
    {
        CSlateSequence* const slate = Slate(index);
        if (slate == nullptr)
            return nullptr;
        for (LPanel* child : slate->GetChildren())
            if (auto* content = dynamic_cast<CSlateContentTracks*>(child))
                return content;
        return nullptr;
    }
    CPanelSeqTrack* Panel(unsigned int sequence, unsigned int track) const
    {
        CSlateContentTracks* const content = Content(sequence);
        if (content == nullptr || track >= content->GetTrackPanels().size())
            return nullptr;
        return content->GetTrackPanels()[track];
    }
    LDragSource Drag(char const* type, unsigned long long id) const
    {
        AKDictionary parameters;
        parameters.SetValue(AKString("Type"), AKValueSetasAKString(AKString(type)));
        parameters.SetValue(AKString("ID"), AKValueSetasSInt(static_cast<long long>(id)));
        return LDragSource(AKString(""), parameters);
    }
    bool Drop(LDropTarget* target, LDragSource const& drag, AGPoint at, AKString* label)
    {
        target->ListenToDragSource(nullptr, kLDragEnter, false, at, drag, *label);
        target->ListenToDragSource(nullptr, kLDragOver, false, at, drag, *label);
        return target->ListenToDragSource(nullptr, kLDragDrop, false, at, drag, *label);
    }
    // The local point of a time, at a height of the panel.
    AGPoint At(CPanelSeqTrack* panel, double time, double y) const
    {
        return AGPoint{CPanelSeqTrackHelpers::ComputePanelLocalPosFromTime(panel, time), y};
    }
    AKTreeHistory& History() const { return QVTreeHandlerOfDocument(&doc.document)->GetHistory(); }

    LFakeServices services;
    TrackViewFixture doc;
    CRenderer renderer{&doc.document};
};

}  // namespace

TEST_F(CTrackPanelTest, EveryTrackHasAPanelStackedFromTheTop)
{
    CSlateContentTracks* const content = Content(0);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetTrackPanels().size(), 2u);
    AGRect const bounds = content->GetLocalBounds();
    ASSERT_GT(bounds.x2 - bounds.x1, 0.0);
    for (unsigned int i = 0; i < 2; ++i) {
        CPanelSeqTrack* const panel = content->GetTrackPanels()[i];
        EXPECT_EQ(panel->GetTrack(), doc.tracks[i]);
        EXPECT_EQ(panel->GetSequence(), doc.sequences[0]);
        EXPECT_EQ(panel->GetBounds(), (AGRect{bounds.x1, bounds.y2 - 80.0 * (i + 1), bounds.x2, bounds.y2 - 80.0 * i}));
        EXPECT_EQ(panel->GetTimeScale(), &Slate(0)->GetSharedScale());
        EXPECT_EQ(panel->GetScaleY()->GetPageInterval().beg, -1.2);
        EXPECT_EQ(panel->GetScaleY()->GetPageInterval().end, 1.2);
    }
    ASSERT_NE(Panel(1, 0), nullptr);
    EXPECT_EQ(Panel(1, 0)->GetTrack(), doc.tracks[2]);

    // A track moved out of the sequence by a command loses its panel; the
    // other keeps its own.
    CPanelSeqTrack* const kept = Panel(0, 0);
    QVGandlerParam param(&doc.document);
    param.GetTreeActionParam().WithTreeObject(doc.tracks[1]);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditDelete(param), 0);
    ASSERT_EQ(Content(0)->GetTrackPanels().size(), 1u);
    EXPECT_EQ(Panel(0, 0), kept);
}
