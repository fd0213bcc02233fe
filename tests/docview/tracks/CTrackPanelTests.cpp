// Track panels in a sequence slate of a real document: stacked one per
// track, their waveform cache dropped only when the track, the page, the
// routing or the size changes, the gestures' messages turned into
// selections, help and an undoable "Move Marker" step, tooltips by zone,
// drops of track parts and sounds run as the renderer's commands, and the
// image scale of the tiles.

#include "docview/sequence/CPanelSeqMain.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/tracks/CPanelSeqTrack.h"

#include "control/handler/QVGandlerParam.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "docview/host/CViewCommands.h"
#include "docview/layer/CLayerSlates.h"
#include "docview/layer/CSlate.h"
#include "docview/panels/CMainPanel.h"
#include "docview/tracks/CTrackGeometry.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/tracks/QVTrackZoneArray.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/events/LTouchEvent.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/docview/support/RendererViewFixture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace SoundFixtures;

// "Intro" with two tracks: the first over the sound "a" (zones [0, 1] and
// [1, 1.5]), the second empty; "Verse" with one track over the sound "b".
struct TrackViewFixture {
    TrackViewFixture()
    {
        SoundRecipe recipe;
        recipe.frames = 44100;
        EXPECT_TRUE(WriteSoundFile(folder.File("a.wav"), recipe));
        EXPECT_TRUE(WriteSoundFile(folder.File("b.wav"), recipe));
        QVTreeHandler* const h = BeginDocumentBuild(document);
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
        EndDocumentBuild(h);
    }
    TempFolder folder;
    ViewDocument document;
    std::vector<QVObjectSequence*> sequences;
    std::vector<QVObjectTrack*> tracks;
};

// The document in a renderer of 800 x 600, refreshed once.
class CTrackPanelTest : public RendererViewTest<TrackViewFixture>
{
protected:
    // Every slate seen, its content built, after each command too.
    CTrackPanelTest() : RendererViewTest(AGRect{0, 0, 800, 600})
    {
        doc.document.seesEverySlate = true;
        Refresh();
    }

    CSlateSequence* Slate(unsigned int index) const
    {
        for (CSlateSequence* slate : renderer.GetDocMainPanel()->GetLayerOfSlates()->GetSequenceSlates())
            if (slate->GetSequence() == doc.sequences[index])
                return slate;
        return nullptr;
    }
    CPanelSeqMain* Content(unsigned int index) const
    {
        CSlateSequence* const slate = Slate(index);
        if (slate == nullptr)
            return nullptr;
        for (LPanel* child : slate->GetChildren())
            if (auto* content = dynamic_cast<CPanelSeqMain*>(child))
                return content;
        return nullptr;
    }
    CPanelSeqTrack* Panel(unsigned int sequence, unsigned int track) const
    {
        CPanelSeqMain* const content = Content(sequence);
        if (content == nullptr || track >= content->GetTrackCombos().size())
            return nullptr;
        return content->GetTrackCombos()[track]->GetTrackPanel();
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
};

}  // namespace

TEST_F(CTrackPanelTest, EveryTrackHasAPanelStackedFromTheTop)
{
    CPanelSeqMain* const content = Content(0);
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetTrackCombos().size(), 2u);
    AGRect const bounds = content->GetLocalBounds();
    ASSERT_GT(bounds.x2 - bounds.x1, 0.0);
    for (unsigned int i = 0; i < 2; ++i) {
        CPanelSeqTrack* const panel = Panel(0, i);
        EXPECT_EQ(panel->GetTrack(), doc.tracks[i]);
        EXPECT_EQ(panel->GetSequence(), doc.sequences[0]);
        // Each in its band, under the title's band, opened tracks 80 high.
        AGRect const band = content->GetTrackCombos()[i]->GetBounds();
        EXPECT_NEAR(band.y2, bounds.y2 - 21.0 - 80.0 * i, 1e-6);
        EXPECT_NEAR(band.y2 - band.y1, 80.0, 1e-6);
        EXPECT_TRUE(panel->IsVisibleInChain());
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
    ASSERT_EQ(Content(0)->GetTrackCombos().size(), 1u);
    EXPECT_EQ(Panel(0, 0), kept);
}

TEST_F(CTrackPanelTest, TheWaveformIsDroppedOnlyWhenTheTrackPageRoutingOrSizeChanges)
{
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    QVObjectTrack* const track = doc.tracks[0];
    LScheduleEvent const frame;
    panel->ListenToWatcher(frame);
    unsigned int count = panel->GetCacheInvalidationCount();
    auto dropped = [&] {
        unsigned int const now = panel->GetCacheInvalidationCount();
        bool const changed = now != count;
        count = now;
        return changed;
    };

    // Command results: a whole-document refresh, or the track revised.
    Refresh();
    EXPECT_TRUE(dropped()) << "refresh";
    QVGandlerParam rename(&doc.document);
    rename.GetTreeActionParam().WithTreeObject(doc.tracks[2]);
    rename.WithOptionAsAKString("Name", AKString("Other"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditRename(rename, false), 0);
    EXPECT_FALSE(dropped()) << "another track revised";
    QVGandlerParam trim(&doc.document);
    AKTreeSel part(doc.document.GetTree());
    part.InitWithObject(track);
    part.SetTimeSel(AKTimeIntv{0.25, 0.5});
    trim.GetTreeActionParam().WithTreeSel(part);
    ASSERT_EQ(QVGandler::sShared.DoCmd_TrackPartDelete(trim), 0);
    EXPECT_TRUE(dropped()) << "this track revised";

    // Every frame: the state that the drawing depends on.
    ASSERT_TRUE(track->SetUserTrackVolume(-6.0));
    panel->ListenToWatcher(frame);
    EXPECT_FALSE(dropped()) << "a volume still heard";
    ASSERT_TRUE(track->SetUserTrackVolume(kQVTrackVolumeMin));
    panel->ListenToWatcher(frame);
    EXPECT_TRUE(dropped()) << "silent";
    panel->ListenToWatcher(frame);
    EXPECT_FALSE(dropped()) << "nothing new";
    ASSERT_TRUE(track->SetUserRouteFillOut(!track->GetUserRouteFillOut()));
    panel->ListenToWatcher(frame);
    EXPECT_TRUE(dropped()) << "fill further out";
    ASSERT_TRUE(track->SetUserRouteMixIn(!track->GetUserRouteMixIn()));
    panel->ListenToWatcher(frame);
    EXPECT_TRUE(dropped()) << "mix further in";

    // The time scale: a scroll keeps the tiles to compare them, a zoom drops
    // them; a tap does not touch them.
    LSharedScale& scale = Slate(0)->GetSharedScale();
    scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePagePosition));
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(panel->GetImageCache().IsScrolled());
    scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessagePageSize));
    EXPECT_TRUE(dropped());
    EXPECT_FALSE(panel->GetImageCache().IsScrolled());
    scale.NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessageTap));
    EXPECT_FALSE(dropped());

    // The view's modes (markers, regions, dual channels).
    ASSERT_TRUE(renderer.SetViewModes(kCRendererViewRegions));
    EXPECT_TRUE(dropped());

    // A new size, or the panel hidden.
    AGRect bounds = panel->GetBounds();
    bounds.x2 += 10.0;
    ASSERT_TRUE(panel->SetBounds(bounds));
    EXPECT_TRUE(dropped());
    panel->SetVisible(false);
    EXPECT_TRUE(dropped());
}

namespace {

// Records the modifier help the renderer shows.
class HelpLayers : public CRendererLayers
{
public:
    void DoAnimatedShowFloatHelper(AKString const& text, bool clear) override
    {
        shown.push_back(text.StdString() + (clear ? " (clear)" : ""));
    }
    std::vector<std::string> shown;
};

}  // namespace

TEST_F(CTrackPanelTest, GestureMessagesSelectTheTrackShowHelpAndRecordTheMarkerStep)
{
    HelpLayers layers;
    renderer.SetLayers(&layers);
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    QVObjectTrack* const track = doc.tracks[0];
    CTreeSelector& selector = renderer.GetTreeSelector();
    auto send = [&](char const(&code)[5]) { panel->NotifyDelegate(LMessage(LFourCC(code))); };
    std::string const selectionHelp = "Shift:Selection; Cmd:Fine; Alt:Extract; Esc:Abort";

    // No select mode: help only, nothing selected.
    send("SQTS");
    EXPECT_FALSE(selector.LowIsObjectSelected(track, true));
    ASSERT_EQ(layers.shown.size(), 1u);
    EXPECT_EQ(layers.shown.back(), selectionHelp);

    ASSERT_TRUE(selector.SetTreeSelectMode(1, true));
    // A time selection starts on an unselected part, ends by a tap: kept.
    send("SQTS");
    EXPECT_TRUE(selector.LowIsObjectSelected(track, true));
    EXPECT_FALSE(panel->IsPartSelectedAtStart());
    send("SQTT");
    EXPECT_TRUE(selector.LowIsObjectSelected(track, true));
    EXPECT_EQ(layers.shown.back(), selectionHelp + " (clear)");
    // A plain click deselects first: the part is selected again.
    send("SQTS");
    EXPECT_FALSE(panel->IsPartSelectedAtStart());
    send("SQTT");
    EXPECT_TRUE(selector.LowIsObjectSelected(track, true));
    // With shift the selection is kept: a tap on the selected part toggles
    // it off.
    services.modifiers = kLModifierShift;
    send("SQTS");
    EXPECT_TRUE(panel->IsPartSelectedAtStart());
    send("SQTT");
    EXPECT_FALSE(selector.LowIsObjectSelected(track, true));
    EXPECT_FALSE(panel->IsPartSelectedAtStart());
    services.modifiers = 0;

    // A finished selection: selected with time while the span is above 0.
    doc.sequences[0]->LowSetUserTimeAndSpan(0.5, 0.5, false);
    send("SQTF");
    EXPECT_TRUE(selector.LowIsObjectSelected(track, true));
    doc.sequences[0]->LowSetUserTimeAndSpan(0.5, 0.0, false);
    send("SQTF");
    EXPECT_FALSE(selector.LowIsObjectSelected(track, true));

    // The part caught for a drag is selected with time; the help tells the
    // keys of each drag.
    send("SQTD");
    EXPECT_TRUE(selector.LowIsObjectSelected(track, true));
    EXPECT_EQ(layers.shown.back(), "Alt:Copy; Esc:Abort");
    send("SQTY");
    EXPECT_EQ(layers.shown.back(), "Esc:Abort");
    send("SQMS");
    EXPECT_EQ(layers.shown.back(), "Cmd:Fine; Alt:Locally; Shift:Elastic; Esc:Abort");

    // A tap under the scroller selects the track without time.
    selector.DoDeselect(true);
    send("SCUT");
    EXPECT_TRUE(selector.LowIsObjectSelected(track, false));
    EXPECT_EQ(layers.shown.back(), "Shift:Selection (clear)");

    // A marker released: one undoable "Move Marker" step, in any mode.
    ASSERT_TRUE(selector.SetTreeSelectMode(1, false));
    ASSERT_TRUE(track->DoTrackMarkerMove(1, 0.8, false, false));
    send("SQMF");
    int command = 0;
    AKString name;
    ASSERT_TRUE(History().GetUndoState(&command, &name));
    EXPECT_EQ(command, 8300);
    EXPECT_EQ(name.StdString(), "Move Marker");

    // Messages of other notifiers are not the panel's.
    unsigned int const shown = unsigned(layers.shown.size());
    LMessage const other(LFourCC("SQMS"));
    panel->ListenToNotifier(Panel(0, 1), &other);
    EXPECT_EQ(layers.shown.size(), shown);
    renderer.SetLayers(nullptr);
}

TEST_F(CTrackPanelTest, TooltipsTellWhatLiesUnderThePoint)
{
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Slate(0)->SetCurrentViewedTimeInterval(AKTimeIntv{0.0, 2.0}));
    double const top = panel->GetLocalBounds().y2;
    double secondsPerPixel = 0.0;
    CPanelSeqTrackHelpers::GetFindKit(panel, nullptr, nullptr, nullptr, &secondsPerPixel);
    ASSERT_GT(secondsPerPixel, 0.0);

    // Markers hidden: nothing to find at the boundary.
    EXPECT_EQ(panel->GetTooltipID(At(panel, 1.0, top - 2.0)), kCTrackTooltipNothing);
    ASSERT_TRUE(renderer.SetViewModes(kCRendererViewMarkers));
    struct Case {
        double pixels;
        double below;
        unsigned int id;
    } const cases[] = {
        {3.0, 2.0, kCTrackTooltipMarker},   // within 4 pixels, in the top strip
        {-3.0, 8.0, kCTrackTooltipMarker},  // the strip's lower edge
        {5.0, 2.0, kCTrackTooltipNothing},  // too far
        {0.0, 9.0, kCTrackTooltipNothing},  // below the strip
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " pixels, " << c.below << " below the top");
        EXPECT_EQ(panel->GetTooltipID(At(panel, 1.0 + c.pixels * secondsPerPixel, top - c.below)), c.id);
    }

    // The sequence's span (its time selection) is caught by its body.
    doc.sequences[0]->LowSetUserTimeAndSpan(1.2, 0.4, false);
    doc.sequences[0]->UpdateRTPlayableIntvs();
    EXPECT_EQ(panel->GetTooltipID(At(panel, 1.2, 10.0)), kCTrackTooltipSequence);
    EXPECT_EQ(panel->GetTooltipID(At(panel, 0.3, 10.0)), kCTrackTooltipNothing);

    // A single-player at 0.3 s and a multi-player spanning [1.6, 1.9].
    QVTreeHandler* const h = QVTreeHandlerOfDocument(&doc.document);
    QVObjectPlayable* single = nullptr;
    QVObjectPlayable* multi = nullptr;
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    ASSERT_EQ(h->DoEasyNewCursor(&single, AKString("One"), 0, 0.3, doc.sequences[0], kAKLinkModeLastChildren), 0);
    ASSERT_EQ(h->DoEasyNewCursor(&multi, AKString("Many"), 2, 1.75, doc.sequences[0], kAKLinkModeLastChildren), 0);
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    single->LowSetUserTimeAndSpan(0.3, single->GetUserSpan(), false);
    multi->LowSetUserTimeAndSpan(1.75, 0.3, false);
    doc.sequences[0]->UpdateRTPlayableIntvs();
    AKTimeIntv const at = AKTimeIntv{single->GetUserTime() - single->GetUserSpan() / 2,
                                     single->GetUserTime() + single->GetUserSpan() / 2};
    EXPECT_EQ(panel->GetTooltipID(At(panel, at.beg, 10.0)), kCTrackTooltipSingle);
    EXPECT_EQ(panel->GetTooltipID(At(panel, 1.75, 10.0)), kCTrackTooltipMulti);
}

TEST_F(CTrackPanelTest, AFadeChangeBringsItsPlayerIntoFocusAndLoadsRedrawOnlyWhileTheyRun)
{
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    AKNodeID const id = doc.sequences[0]->GetID();
    panel->ListenToChangelingParam(id, 30);
    EXPECT_EQ(panel->GetFadeFocusID(), kAKNullNodeID) << "not the fade";
    panel->ListenToChangelingParam(id, kCTrackParamFadio);
    EXPECT_EQ(panel->GetFadeFocusID(), id);
    panel->ListenToChangelingParam(kAKNullNodeID, kCTrackParamFadio);
    EXPECT_EQ(panel->GetFadeFocusID(), kAKNullNodeID);

    // No sound of the page is loading: nothing to draw again until the
    // loads end.
    unsigned int const count = panel->GetCacheInvalidationCount();
    Slate(0)->UpdateWhileLoadingProviders(false);
    EXPECT_EQ(panel->GetCacheInvalidationCount(), count);
    Slate(0)->UpdateWhileLoadingProviders(true);
    EXPECT_EQ(panel->GetCacheInvalidationCount(), count + 1);
}

TEST_F(CTrackPanelTest, DropsCopyTrackPartsAndReplaceSounds)
{
    CPanelSeqTrack* const verse = Panel(1, 0);
    ASSERT_NE(verse, nullptr);
    ASSERT_TRUE(Slate(1)->SetCurrentViewedTimeInterval(AKTimeIntv{0.0, 2.0}));
    QVObjectTrack* const target = doc.tracks[2];
    double const before = target->GetTrackTimeIntv().end;
    ASSERT_DOUBLE_EQ(before, 1.0);

    // Intro's first track, [0.25, 0.75], dropped at 0.5 s on Verse's track.
    LDragSource part = Drag(kLDragSourceTypeTrackPart, doc.sequences[0]->GetID());
    ATObjectArray<AKObject> tracks;
    tracks.Push(doc.tracks[0]);
    LDragSourcePushParameterObjects(&part, tracks);
    doc.sequences[0]->LowSetUserTimeAndSpan(0.5, 0.5, false);
    AKString label;
    EXPECT_TRUE(verse->DoDragCatchSelf(AKString(kLDragSourceTypeTrackPart)));
    EXPECT_TRUE(Drop(verse, part, At(verse, 0.5, 20.0), &label));
    EXPECT_EQ(label.StdString(), "Copy and Insert");
    ASSERT_EQ(Panel(1, 0), verse);
    EXPECT_NEAR(target->GetTrackTimeIntv().end, before + 0.5, 1e-9);
    QVTrackZoneArray const& zones = target->GetTrackZones();
    unsigned int inserted = 0;
    ASSERT_TRUE(zones.BSearchZone(0.6, &inserted, false));
    EXPECT_NEAR(zones[inserted].GetLocalTimeIntv().beg, 0.5, 2.0 * 0.01);
    EXPECT_EQ(zones[inserted].GetProviderID(), doc.tracks[0]->GetTrackZones()[0].GetProviderID());
    // Intro keeps its track part.
    EXPECT_DOUBLE_EQ(doc.tracks[0]->GetTrackTimeIntv().end, 1.5);

    // A sequence without a time selection gives nothing to copy.
    doc.sequences[0]->LowSetUserTimeAndSpan(0.5, 0.0, false);
    EXPECT_FALSE(Drop(verse, part, At(verse, 0.5, 20.0), &label));

    // A sound replaces the track's content.
    QVProviderID const a = doc.tracks[0]->GetTrackZones()[0].GetProviderID();
    EXPECT_TRUE(Drop(verse, Drag(kLDragSourceTypeProvider, a), At(verse, 0.1, 20.0), &label));
    EXPECT_EQ(label.StdString(), "Replace by");
    EXPECT_FALSE(verse->IsPanelHiliteRunning());
    ASSERT_EQ(target->GetTrackZones().Count(), 1u);
    EXPECT_EQ(target->GetTrackZones()[0].GetProviderID(), a);
    EXPECT_DOUBLE_EQ(target->GetTrackTimeIntv().end, 1.0);

    // Types the track does not take.
    EXPECT_FALSE(verse->DoDragCatchSelf(AKString(kLDragSourceTypeObjectCluster)));
    label = AKString("x");
    EXPECT_FALSE(Drop(verse, Drag(kLDragSourceTypeAudioPlugin, 1), At(verse, 0.1, 20.0), &label));
    EXPECT_EQ(label.StdString(), "x");
}

TEST_F(CTrackPanelTest, DropsAndTheMarkerRecordRunTheCommandsOfTheRenderer)
{
    // Stands in for the renderer's commands: keeps what each got, runs none.
    struct SpyRunner : CViewCommandRunner {
        int Run(CViewCommand command, QVGandlerParam& param) override
        {
            commands.push_back(command);
            documents.push_back(param.GetDocument());
            return 0;
        }
        std::vector<CViewCommand> commands;
        std::vector<QVDocument*> documents;
    } spy;
    renderer.SetCommandRunner(&spy);
    CPanelSeqTrack* const verse = Panel(1, 0);
    ASSERT_NE(verse, nullptr);
    ASSERT_TRUE(Slate(1)->SetCurrentViewedTimeInterval(AKTimeIntv{0.0, 2.0}));
    QVObjectTrack* const target = doc.tracks[2];
    QVTrackZoneArray const zones = target->GetTrackZones();
    unsigned int const steps = History().GetCurrentPosition();

    AKString label;
    QVProviderID const a = doc.tracks[0]->GetTrackZones()[0].GetProviderID();
    EXPECT_TRUE(Drop(verse, Drag(kLDragSourceTypeProvider, a), At(verse, 0.1, 20.0), &label));
    EXPECT_TRUE(Drop(verse, Drag(kLDragSourceTypeCursorModel, 3), At(verse, 0.5, 20.0), &label));
    verse->NotifyDelegate(LMessage(LFourCC("SQMF")));
    std::vector<CViewCommand> const expected = {CViewCommand::TrackReinitWithSound, CViewCommand::EditPasteModel,
                                                CViewCommand::DragTrackMarkerMove};
    EXPECT_EQ(spy.commands, expected);
    EXPECT_EQ(spy.documents, std::vector<QVDocument*>(expected.size(), &doc.document));
    EXPECT_TRUE(target->GetTrackZones() == zones) << "the spy ran nothing";
    EXPECT_EQ(History().GetCurrentPosition(), steps);
    renderer.SetCommandRunner(nullptr);
}

TEST_F(CTrackPanelTest, TheImageScaleFollowsTheZoomOnScreenAndStaysAtOneWithoutHighDefinition)
{
    // Read once, at the first drawing of any track: when an earlier test of
    // this program drew one with the default, the scales are the
    // high-definition ones.
    QVPrefs::sShared.SetGuiShowWaveformHD(false);
    bool const highDefinition = CPanelSeqTrack::IsHighDefinitionWaveform();
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    CLayerSlates* const layer = renderer.GetDocMainPanel()->GetLayerOfSlates();
    double const own = panel->GetLocalBounds().x2 - panel->GetLocalBounds().x1;
    ASSERT_GT(own, 0.0);
    struct Case {
        double ratio;
        double scale;
        double highDefinitionScale;
    } const cases[] = {{0.6, 0.5, 0.5}, {0.9, 0.75, 0.75}, {1.2, 1.0, 1.0}, {1.7, 1.0, 1.5}, {4.0, 1.0, 2.0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The panel's width on screen over its own width.
        double const onScreen = panel->GetWindowBounds().x2 - panel->GetWindowBounds().x1;
        double const zoom = layer->GetLayerPlace().zoom * c.ratio / (onScreen / own);
        layer->SetLayerZoomCoeff(zoom);
        renderer.GetDocMainPanel()->LowUpdateTransforms(true);
        double const now = (panel->GetWindowBounds().x2 - panel->GetWindowBounds().x1) / own;
        ASSERT_NEAR(now, c.ratio, 1e-6);
        panel->LowUpdateImageCacheScale();
        EXPECT_EQ(panel->GetImageCache().GetImageScale(), highDefinition ? c.highDefinitionScale : c.scale);
    }
}

namespace {

// One event of a touch that went down at `down`.
LTouchEvent TouchEvent(LTouchState state, AGPoint down, AGPoint at)
{
    LTouchEvent e;
    e.state = state;
    e.clicks = 1;
    e.modifiers = 0;
    e.localDown = e.windowDown = e.fineReference = down;
    e.localPosition = e.windowPosition = e.finePosition = at;
    e.dragCount = state == kLTouchDrag ? 5 : 0;
    return e;
}

}  // namespace

TEST_F(CTrackPanelTest, AMarkerDraggedOnThePanelIsOneUndoStepAndEscapeLeavesNoTrace)
{
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    QVObjectTrack* const track = doc.tracks[0];
    ASSERT_TRUE(Slate(0)->SetCurrentViewedTimeInterval(AKTimeIntv{0.0, 2.0}));
    ASSERT_TRUE(renderer.SetViewModes(kCRendererViewMarkers));
    double const top = panel->GetLocalBounds().y2;
    AGPoint const down = At(panel, 1.0, top - 2.0);
    AGPoint const moved{down.x + 40.0, down.y};
    double const delta = CPanelSeqTrackHelpers::ComputeDeltaTimeFromPanelLocalPos(panel, AGPoint{40.0, 0.0});
    ASSERT_GT(delta, 0.0);
    QVTrackZoneArray const before = track->GetTrackZones();
    int command = 0;
    AKString name;
    bool const hadStep = History().GetUndoState(&command, &name);

    // A press below the top strip catches no marker (the scrub handler may
    // still catch the sequence).
    LTouchEventRequire require = 0;
    EXPECT_TRUE(panel->DoTouchCatchSelf(down, 1, 0, &require));
    EXPECT_EQ(require, kLTouchRequireAbortable);

    panel->DoTouchEventSelf(TouchEvent(kLTouchDown, down, down));
    ASSERT_TRUE(panel->GetMarkerHandler().IsActive());
    panel->DoTouchEventSelf(TouchEvent(kLTouchDrag, down, moved));
    panel->DoTouchEventSelf(TouchEvent(kLTouchUp, down, moved));
    EXPECT_FALSE(panel->GetMarkerHandler().IsActive());
    EXPECT_NEAR(track->GetTrackZones()[1].GetLocalTimeIntv().beg, 1.0 + delta, 1e-9);
    ASSERT_TRUE(History().GetUndoState(&command, &name));
    EXPECT_EQ(command, 8300);
    EXPECT_EQ(name.StdString(), "Move Marker");
    QVTrackZoneArray const afterFirst = track->GetTrackZones();

    // Dragged again and aborted: the zones of the press, no new step.
    AGPoint const again = At(panel, 1.0 + delta, top - 2.0);
    panel->DoTouchEventSelf(TouchEvent(kLTouchDown, again, again));
    ASSERT_TRUE(panel->GetMarkerHandler().IsActive());
    panel->DoTouchEventSelf(TouchEvent(kLTouchDrag, again, AGPoint{again.x + 25.0, again.y}));
    EXPECT_NE(track->GetTrackZones(), afterFirst);
    panel->DoTouchEventSelf(TouchEvent(kLTouchAbort, again, AGPoint{again.x + 25.0, again.y}));
    EXPECT_EQ(track->GetTrackZones(), afterFirst);

    // One undo takes the first drag back.
    QVGandlerParam undo(&doc.document);
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    EXPECT_EQ(track->GetTrackZones(), before);
    EXPECT_EQ(History().GetUndoState(&command, &name), hadStep);
}

TEST_F(CTrackPanelTest, ADoubleClickAndDragOnTheTrackMakesATimeSelectionOfTheTrack)
{
    CPanelSeqTrack* const panel = Panel(0, 0);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Slate(0)->SetCurrentViewedTimeInterval(AKTimeIntv{0.0, 2.0}));
    CTreeSelector& selector = renderer.GetTreeSelector();
    ASSERT_TRUE(selector.SetTreeSelectMode(1, true));
    QVObjectSequence* const sequence = doc.sequences[0];
    sequence->LowSetUserTimeAndSpan(0.0, 0.0, false);
    sequence->UpdateRTPlayableIntvs();

    // A double click at 0.5 s on the empty track, dragged to 1.0 s.
    AGPoint const down = At(panel, 0.5, 30.0);
    AGPoint const to = At(panel, 1.0, 30.0);
    LTouchEventRequire require = 0;
    ASSERT_TRUE(panel->DoTouchCatchSelf(down, 2, 0, &require));
    LTouchEvent press = TouchEvent(kLTouchDown, down, down);
    press.clicks = 2;
    panel->DoTouchEventSelf(press);
    EXPECT_TRUE(panel->GetScrubHandler().IsBusy());
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.tracks[0], true)) << "selected as the selection starts";
    LTouchEvent drag = TouchEvent(kLTouchDrag, down, to);
    drag.clicks = 2;
    panel->DoTouchEventSelf(drag);
    LTouchEvent up = TouchEvent(kLTouchUp, down, to);
    up.clicks = 2;
    panel->DoTouchEventSelf(up);
    EXPECT_FALSE(panel->GetScrubHandler().IsBusy());
    EXPECT_NEAR(sequence->GetUserTime() - sequence->GetUserSpan() / 2, 0.5, 1e-6);
    EXPECT_NEAR(sequence->GetUserTime() + sequence->GetUserSpan() / 2, 1.0, 1e-6);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.tracks[0], true)) << "kept as it ends with a span";
}

TEST_F(CTrackPanelTest, PlayersDroppedOnATrackJoinItsSequence)
{
    CPanelSeqTrack* const verse = Panel(1, 0);
    ASSERT_NE(verse, nullptr);
    ASSERT_TRUE(Slate(1)->SetCurrentViewedTimeInterval(AKTimeIntv{0.0, 2.0}));
    QVTreeHandler* const h = QVTreeHandlerOfDocument(&doc.document);
    QVObjectPlayable* player = nullptr;
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    ASSERT_EQ(h->DoEasyNewCursor(&player, AKString("Free"), 0, 0.0, nullptr, kAKLinkModeLastChildren), 0);
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    ASSERT_EQ(doc.sequences[1]->GetFLSubPlayers().Count(), 0u);

    AKString label;
    EXPECT_TRUE(Drop(verse, Drag(kLDragSourceTypeObjectAtomic, player->GetID()), At(verse, 0.75, 20.0), &label));
    EXPECT_EQ(label.StdString(), "Move");
    ASSERT_EQ(doc.sequences[1]->GetFLSubPlayers().Count(), 1u);
    QVObjectPlayable const* const moved = doc.sequences[1]->GetFLSubPlayers()[0];
    EXPECT_NEAR(moved->GetUserTime() - moved->GetUserSpan() / 2, 0.75, 0.01) << "starts at the insert time";
    EXPECT_FALSE(verse->GetInsertHilite().IsRunning()) << "the drop ends the hilite";

    // A player that is gone meanwhile: nothing.
    EXPECT_FALSE(Drop(verse, Drag(kLDragSourceTypeObjectCursor, 999999), At(verse, 0.75, 20.0), &label));
}
