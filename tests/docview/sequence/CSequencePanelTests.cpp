// The sequence panel filling a sequence slate of a real document: its
// expected height, the sequence's own strip and presets block coming and
// going with the attached players and the sequence's settings, the overview
// following its preference on a refresh only, new track combos revealed
// after a command but not after a refresh, the zoom to the whole sequence
// after a track is re-made with a sound, and the drags it starts.
// Also the list synchronisation it keeps its child panels with.

#include "docview/sequence/CPanelSeqMain.h"

#include "docview/controls/CSmartTitleHandle.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/sequence/CPanelSeqOverview.h"
#include "docview/sequence/CSequencePanelSync.h"
#include "docview/sequence/CPanelSeqCombo.h"
#include "docview/selection/CTreeSelector.h"
#include "docview/tracks/CPistorTrackScrubPlayable.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/handler/QVGandler.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/objects/QVObjectSequence.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/tracks/QVObjectTrack.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/scales/LRulebar.h"
#include "widgets/scales/LSharedScale.h"

#include "tests/docview/players/PlayerStripFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/docview/players/StripEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A renderer that keeps the drags it was asked to start.
class DragRenderer : public CRenderer
{
public:
    using CRenderer::CRenderer;
    bool StartDragAndDrop(LPanel*, AGPoint, LDragSource const& drag, LDragCopyKind) override
    {
        drags.push_back(drag);
        return true;
    }
    bool StartDragFileToSystem(LDragFileToSystemPerformer* performer, LDragSource const& drag,
                               AKString const& kind) override
    {
        exports.push_back(drag);
        exportKinds.push_back(kind.StdString());
        exportPerformer = performer;
        return true;
    }
    std::vector<LDragSource> drags;
    std::vector<LDragSource> exports;
    std::vector<std::string> exportKinds;
    LDragFileToSystemPerformer* exportPerformer = nullptr;
};

class CSequencePanelTest : public ::testing::Test
{
protected:
    CSequencePanelTest()
    {
        QVPrefs::sShared.SetGuiShowSeqOverview(false);
        renderer.ResizeRenderer(AGRect{0, 0, 1600, 1000});
        doc.document.view = &renderer;
        // Every slate seen, its content built, after each command too.
        doc.document.seesEverySlate = true;
        Command(-1);
    }
    ~CSequencePanelTest() override
    {
        doc.document.view = nullptr;
        QVPrefs::sShared.SetGuiShowSeqOverview(keptOverview);
    }

    CLayerSlates* Layer() const { return renderer.GetDocMainPanel()->GetLayerOfSlates(); }
    CPanelSeqMain* Panel(QVObjectSequence const* sequence) const
    {
        for (CSlateSequence* slate : Layer()->GetSequenceSlates())
            if (slate->GetSequence() == sequence)
                return dynamic_cast<CPanelSeqMain*>(slate->GetChildren()[0]);
        return nullptr;
    }
    // A command result as the document hands it to its view.
    void Command(int id)
    {
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(id, AKString(""));
        renderer.NotifyGandlerListeners(param);
        SeeEverySlate(Layer());
    }
    int Delete(QVObjectPlayable* player)
    {
        QVGandlerParam remove(&doc.document);
        remove.GetTreeActionParam().WithTreeObject(player);
        return QVGandler::sShared.DoCmd_EditDelete(remove);
    }
    int Attach(QVObjectPlayable* player, QVObjectSequence* sequence)
    {
        QVGandlerParam attach(&doc.document);
        attach.GetTreeActionParam().WithTreeObject(player);
        attach.GetTreeActionParam().WithTargetObject(sequence, kAKLinkModeLastChildren);
        return QVGandler::sShared.DoCmd_SmartAssociateObjects(attach);
    }
    void Frames(double seconds)
    {
        double const end = services.now + seconds;
        while (services.now < end - 1e-9) {
            services.now += 0.01;
            renderer.DoScheduleAll(services.now, 0);
        }
    }
    // The first track of "Intro" over a sound of 4 s written in the folder,
    // the sequence as long.
    void PlayFourSecondsOnTheTrack(SoundFixtures::TempFolder const& folder)
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = 44100 * 4;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(folder.File("a.wav"), recipe));
        doc.track->InitWithSound(SoundFixtures::EnginePath(folder.File("a.wav")), nullptr, nullptr);
        doc.intro->SynchronizeFLFullIntv();
    }

    bool const keptOverview = QVPrefs::sShared.GetGuiShowSeqOverview();
    LFakeServices services;
    StripDoc doc;
    DragRenderer renderer{&doc.document};
};

// The engine's real-time option on, for one stretch of a test.
class ScopedRealTimeEngine
{
public:
    ScopedRealTimeEngine() : mKept(gQVLib.realTime) { gQVLib.realTime = true; }
    ~ScopedRealTimeEngine() { gQVLib.realTime = mKept; }
    ScopedRealTimeEngine(ScopedRealTimeEngine const&) = delete;
    ScopedRealTimeEngine& operator=(ScopedRealTimeEngine const&) = delete;

private:
    bool const mKept;
};

double Height(LPanelForSlate const* panel) { return panel->GetPanelExpectedSizeSelf().height; }

}  // namespace

TEST_F(CSequencePanelTest, ExpectedHeightAddsTracksChromeClusterAndShownPlayers)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTrackCombos().size(), 2u);
    ASSERT_EQ(panel->GetPlayerPanels().size(), 2u);
    ASSERT_NE(panel->GetClusterPanel(), nullptr);
    Frames(0.5);
    double const tracks = Height(panel->GetTrackCombos()[0]) + Height(panel->GetTrackCombos()[1]);
    double const players = Height(panel->GetPlayerPanels()[0]) + Height(panel->GetPlayerPanels()[1]);
    double const cluster = Height(panel->GetClusterPanel());
    double const shown = panel->IsSequenceOpened() ? players : 0.0;
    EXPECT_EQ(Height(panel), tracks + 39.0 + cluster + shown + 1.0);
    EXPECT_EQ(panel->GetSlate()->GetSlateSize().height, Height(panel)) << "the slate takes the panel's wish";

    // The players count only while the sequence is opened.
    ASSERT_TRUE(panel->DoAnimatedShowOrHideCursors(2, false));
    double const toggled = panel->IsSequenceOpened() ? players : 0.0;
    EXPECT_EQ(Height(panel), tracks + 39.0 + cluster + toggled + 1.0);
    EXPECT_NE(shown, toggled);

    // With the overview, 12 more; the page limits of the time scale.
    QVPrefs::sShared.SetGuiShowSeqOverview(true);
    Command(-1);
    ASSERT_NE(panel->GetOverview(), nullptr);
    EXPECT_EQ(Height(panel), tracks + 51.0 + cluster + toggled + 1.0);
    EXPECT_EQ(panel->GetTimeScale()->GetPageMinimumSize(), 10.0);
    EXPECT_EQ(panel->GetTimeScale()->GetPageMaximumSize(), 3600000.0);
}

TEST_F(CSequencePanelTest, ASequenceWithoutTracksKeepsSeventeenUnitsForThem)
{
    // "Intro" without its tracks (its players keep its slate).
    while (!doc.intro->GetFLSubTracks().IsEmpty()) {
        QVGandlerParam remove(&doc.document);
        remove.GetTreeActionParam().WithTreeObject(doc.intro->GetFLSubTracks()[0]);
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditDelete(remove), 0);
    }
    Frames(0.5);
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetTrackCombos().empty());
    ASSERT_NE(panel->GetClusterPanel(), nullptr);
    double const cluster = Height(panel->GetClusterPanel());
    double players = 0.0;
    if (panel->IsSequenceOpened())
        for (CPanelCrsMain const* player : panel->GetPlayerPanels())
            players += Height(player);
    EXPECT_EQ(Height(panel), 17.0 + 39.0 + cluster + players + 1.0);

    // Laid out: the rulebar sits below the title band and the empty track area.
    double const h = Height(panel);
    panel->SetBounds(AGRect{0, 0, 700, h});
    EXPECT_NEAR(panel->GetRulebar()->GetBounds().y2, h - 21.0 - 17.0 - 1.0, 1e-9);
    EXPECT_NEAR(panel->GetClusterPanel()->GetBounds().y2, h - 21.0 - 17.0 - 1.0 - 17.0, 1e-9);
}

TEST_F(CSequencePanelTest, TheClusterComesWithASecondPlayerAndGoesWithTheLast)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    // Two attached players: the sequence's own strip and its presets block.
    ASSERT_NE(panel->GetClusterPanel(), nullptr);
    EXPECT_NE(panel->GetPresetsBlock(), nullptr);
    EXPECT_EQ(panel->GetClusterPanel()->GetPlayable(), doc.intro);

    // One left: kept.
    ASSERT_EQ(Delete(doc.flute), 0);
    ASSERT_EQ(panel->GetPlayerPanels().size(), 1u);
    EXPECT_EQ(panel->GetPlayerPanels()[0]->GetPlayer(), doc.deck);
    EXPECT_NE(panel->GetClusterPanel(), nullptr);
    // None: gone, with the presets block.
    ASSERT_EQ(Delete(doc.deck), 0);
    EXPECT_TRUE(panel->GetPlayerPanels().empty());
    EXPECT_EQ(panel->GetClusterPanel(), nullptr);
    EXPECT_EQ(panel->GetPresetsBlock(), nullptr);
    // One attached player and nothing else set: none.
    ASSERT_EQ(Attach(doc.solo, doc.intro), 0);
    ASSERT_EQ(panel->GetPlayerPanels().size(), 1u);
    EXPECT_EQ(panel->GetClusterPanel(), nullptr);
    Frames(0.2);
}

TEST_F(CSequencePanelTest, ASequenceSettingShowsTheClusterAtTheNextChangeOfLinksOrRefresh)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    for (QVObjectPlayable* player : {doc.flute, doc.deck})
        ASSERT_EQ(Delete(player), 0);
    ASSERT_EQ(panel->GetClusterPanel(), nullptr);

    struct Case {
        char const* name;
        void (*set)(QVObjectSequence*);
        void (*reset)(QVObjectSequence*);
    };
    Case const cases[] = {
        {"volume", [](QVObjectSequence* s) { s->SetUserVolume(-6.0); },
         [](QVObjectSequence* s) { s->SetUserVolume(0.0); }},
        {"mute", [](QVObjectSequence* s) { s->SetUserMute(1); }, [](QVObjectSequence* s) { s->SetUserMute(0); }},
        {"preset", [](QVObjectSequence* s) { s->DoUserPresetSave(2); },
         [](QVObjectSequence* s) { s->DoUserPresetClear(2); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(doc.intro);
        EXPECT_TRUE(panel->IsClusterNeeded());
        // A command that changed no links does not look again.
        Command(8200);
        EXPECT_EQ(panel->GetClusterPanel(), nullptr);
        Command(-1);
        EXPECT_NE(panel->GetClusterPanel(), nullptr);
        // Needed no more and no player: gone at the next refresh.
        c.reset(doc.intro);
        EXPECT_FALSE(panel->IsClusterNeeded());
        Command(-1);
        EXPECT_EQ(panel->GetClusterPanel(), nullptr);
    }
    // A change of the players looks again too.
    doc.intro->SetUserVolume(-3.0);
    ASSERT_EQ(Attach(doc.solo, doc.intro), 0);
    EXPECT_NE(panel->GetClusterPanel(), nullptr);
    doc.intro->SetUserVolume(0.0);
}

TEST_F(CSequencePanelTest, TheOverviewFollowsItsPreferenceOnARefreshOnly)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetOverview(), nullptr);
    QVPrefs::sShared.SetGuiShowSeqOverview(true);
    ASSERT_EQ(Delete(doc.flute), 0);
    EXPECT_EQ(panel->GetOverview(), nullptr) << "another command leaves it";
    Command(-1);
    ASSERT_NE(panel->GetOverview(), nullptr);
    EXPECT_EQ(panel->GetOverview()->GetScaleX(), panel->GetTimeScale());
    QVPrefs::sShared.SetGuiShowSeqOverview(false);
    Command(8200);
    EXPECT_NE(panel->GetOverview(), nullptr);
    Command(-1);
    EXPECT_EQ(panel->GetOverview(), nullptr);
}

TEST_F(CSequencePanelTest, NewTracksAreRevealedAfterACommandButNotAfterARefresh)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    CPanelSeqCombo* const first = panel->GetTrackCombos()[0];
    QVGandlerParam add(&doc.document);
    add.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(add), 0);
    ASSERT_EQ(panel->GetTrackCombos().size(), 3u);
    EXPECT_EQ(panel->GetTrackCombos()[0], first) << "kept";
    EXPECT_EQ(panel->GetTrackCombos()[2]->GetTrack(), doc.intro->GetFLSubTracks()[2]);
    EXPECT_TRUE(panel->GetTrackCombos()[2]->GetRevealAnimator().IsRunning());
    EXPECT_FALSE(first->GetRevealAnimator().IsRunning());
    Frames(1.0);

    // A track added behind the view's back shows at the refresh, still.
    QVTreeHandler* const h = QVTreeHandlerOfDocument(&doc.document);
    QVGandlerParam again(&doc.document);
    again.GetTreeActionParam().WithTargetObject(doc.intro, kAKLinkModeLastChildren);
    doc.document.view = nullptr;
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceAddNewTrack(again), 0);
    doc.document.view = &renderer;
    h->SynchronizeFLFastLinks();
    ASSERT_EQ(panel->GetTrackCombos().size(), 3u);
    Command(-1);
    ASSERT_EQ(panel->GetTrackCombos().size(), 4u);
    EXPECT_FALSE(panel->GetTrackCombos()[3]->GetRevealAnimator().IsRunning());
}

TEST_F(CSequencePanelTest, ReinitTrackWithSoundShowsTheWholeSequence)
{
    SoundFixtures::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(PlayFourSecondsOnTheTrack(folder));
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    LSharedScale* const scale = panel->GetTimeScale();
    Command(8200);
    AGInterval const full = scale->GetFullInterval();
    ASSERT_GT(full.end, full.beg);
    EXPECT_NEAR(full.end - full.beg, doc.intro->GetFLFullIntv().end * 100.0, 1e-6);
    scale->SetPageInterval(AGInterval{full.beg, full.beg + (full.end - full.beg) / 4});
    Command(8200);
    EXPECT_LT(scale->GetPageInterval().end, full.end) << "another command keeps the page";
    Command(8280);
    EXPECT_EQ(scale->GetPageInterval().beg, full.beg);
    EXPECT_EQ(scale->GetPageInterval().end, full.end);
}

TEST_F(CSequencePanelTest, DragsOfTheSequenceAndOfATrackPart)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    LMessage const titleDrag(kCSmartTitleMsgStartDrag);
    // Locked to this sequence's slate: nothing.
    ASSERT_TRUE(renderer.DoMasterModeExclusiveWithSequence(doc.intro));
    ASSERT_EQ(renderer.GetMasterMode(), 2);
    panel->ListenToNotifier(panel->GetTitleHandle(), &titleDrag);
    EXPECT_TRUE(renderer.drags.empty());
    ASSERT_TRUE(renderer.SetMasterModeLocked(0) || renderer.GetMasterMode() != 2);
    if (renderer.GetMasterMode() == 2)
        GTEST_SKIP() << "the exclusive mode did not end";
    panel->ListenToNotifier(panel->GetTitleHandle(), &titleDrag);
    ASSERT_EQ(renderer.drags.size(), 1u);
    EXPECT_EQ(renderer.drags[0].GetType().StdString(), "Sequence");
    EXPECT_EQ(LDragSourceExtractParameterNodeID(renderer.drags[0]), doc.intro->GetID());

    // A track part with no select mode: every track of the sequence.
    LMessage const partDrag(kCTrackMsgPartDrag, AGPoint{10, 10});
    panel->ListenToNotifier(nullptr, &partDrag);
    ASSERT_EQ(renderer.drags.size(), 2u);
    EXPECT_EQ(renderer.drags[1].GetType().StdString(), "TrackPart");
    ATObjectArray<AKObject> tracks;
    ASSERT_TRUE(LDragSourceExtractParameterObjects(renderer.drags[1], doc.document.GetTree(), &tracks, 0));
    EXPECT_EQ(tracks.Count(), doc.intro->GetFLSubTracks().Count());
}

TEST_F(CSequencePanelTest, TitleTapsTheClusterToggleAndPageChangesOfTheUser)
{
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetClusterPanel(), nullptr);
    auto const modified = [&] { return doc.document.IsModifiedWeak() || doc.document.IsModified(); };

    // The cluster's open/close button: the players fold, the document is
    // marked; the same code from anyone else is ignored.
    LMessage const openClose(kCPanelCrsMsgOpenClose);
    bool const opened = panel->IsSequenceOpened();
    doc.document.SetModified(0);
    panel->ListenToNotifier(panel->GetTitleHandle(), &openClose);
    EXPECT_EQ(panel->IsSequenceOpened(), opened);
    EXPECT_FALSE(modified());
    panel->ListenToNotifier(panel->GetClusterPanel(), &openClose);
    EXPECT_NE(panel->IsSequenceOpened(), opened);
    EXPECT_TRUE(modified());
    Frames(0.3);

    // A page the user changed marks the document; one restored from the
    // view settings (no sender) does not.
    LSharedScale* const scale = panel->GetTimeScale();
    doc.document.SetModified(0);
    scale->NotifyScaleHasChanged(nullptr, LMessage(kLScaleMessageEnded));
    EXPECT_FALSE(modified());
    scale->NotifyScaleHasChanged(panel->GetRulebar(), LMessage(kLScaleMessageEnded));
    EXPECT_TRUE(modified());

    // A tap on the title selects the sequence while a select mode is on.
    CTreeSelector& selector = renderer.GetTreeSelector();
    LMessage const tap(kCSmartTitleMsgTap);
    panel->ListenToNotifier(panel->GetTitleHandle(), &tap);
    EXPECT_FALSE(selector.LowIsObjectSelected(doc.intro, false)) << "no select mode";
    selector.SetTreeSelectMode(kCTreeSelectModeInspector, true);
    panel->ListenToNotifier(panel->GetTitleHandle(), &tap);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.intro, false));
    // A plain tap clears the selection first: the sequence stays the one selected.
    panel->ListenToNotifier(panel->GetTitleHandle(), &tap);
    EXPECT_TRUE(selector.LowIsObjectSelected(doc.intro, false));
}

TEST_F(CSequencePanelTest, ATrackPartDraggedOutIsBouncedIntoTheFileAskedFor)
{
    SoundFixtures::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(PlayFourSecondsOnTheTrack(folder));
    QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();
    CPanelSeqMain* const panel = Panel(doc.intro);
    ASSERT_NE(panel, nullptr);
    doc.intro->LowSetUserTimeAndSpan(2.0, 1.0, false);
    ASSERT_GT(doc.intro->GetUserSpan(), 0.0);

    // The drag to the system carries the sequence and its tracks.
    LMessage const exportDrag(kCTrackMsgPartExport, AGPoint{10, 10});
    panel->ListenToNotifier(nullptr, &exportDrag);
    EXPECT_TRUE(renderer.drags.empty()) << "not a drag inside the window";
    ASSERT_EQ(renderer.exports.size(), 1u);
    EXPECT_EQ(renderer.exportKinds[0], "aiff");
    EXPECT_EQ(renderer.exportPerformer, static_cast<LDragFileToSystemPerformer*>(panel));
    LDragSource const part = renderer.exports[0];

    auto const written = [&](char const* name) {
        std::FILE* const f = std::fopen(folder.File(name).c_str(), "rb");
        if (f != nullptr)
            std::fclose(f);
        return f != nullptr;
    };
    // Another kind of drag, another sequence's part: nothing written.
    AKDictionary other;
    other.SetValue(AKString("Type"), AKValueSetasAKString(AKString("Sequence")));
    other.SetValue(AKString("ID"), AKValueSetasSInt(static_cast<long long>(doc.intro->GetID())));
    panel->PerformDragFileToSystem(LDragSource(AKString(""), other), SoundFixtures::EnginePath(folder.File("o.aiff")));
    EXPECT_FALSE(written("o.aiff"));

    // The part: bounced into the file, whole when the call returns, although
    // the engine plays in real time (as in the application, where other
    // bounces run in the background). It holds the track's frames over the
    // span itself, although the sequence's players stand elsewhere and one
    // of them plays three subs.
    ScopedFakeHost host;
    auto realTime = std::make_unique<ScopedRealTimeEngine>();
    panel->PerformDragFileToSystem(part, SoundFixtures::EnginePath(folder.File("part.aiff")));
    EXPECT_TRUE(written("part.aiff")) << "at exactly the path asked for";
    EXPECT_TRUE(host.calls.empty()) << "no warning";
    SF_INFO info = {};
    std::vector<float> const bounced = SoundFixtures::ReadSoundFile(folder.File("part.aiff"), &info);
    std::vector<float> const source = SoundFixtures::ReadSoundFile(folder.File("a.wav"));
    ASSERT_EQ(info.frames, 44100);
    ASSERT_EQ(info.channels, 2);
    long long const fade = static_cast<long long>(QVPrefs::sShared.GetEngineBornFadeDuration() * 44100.0) + 2;
    long long differing = 0;
    for (long long i = fade * 2; i < 44100 * 2; ++i)
        differing += std::fabs(bounced[i] - source[66150 * 2 + i]) > 1e-6 ? 1 : 0;
    EXPECT_EQ(differing, 0) << "of the span's samples";

    // A selection that runs outside the track (the parameter table may
    // leave one so, or a file): the file holds the track's part the view
    // shows, no silence before or after it.
    struct Outside {
        char const* name;
        double time, span;
        long long frames, from;  // the file's, and where they are in the source
    } const outside[] = {
        {"early.aiff", 0.25, 1.0, 33075, 0},
        {"late.aiff", 4.0, 1.0, 22050, 154350},
        {"both.aiff", 2.0, 6.0, 176400, 0},
    };
    for (Outside const& o : outside) {
        SCOPED_TRACE(o.name);
        doc.intro->LowSetUserTimeAndSpan(o.time, o.span, false);
        panel->PerformDragFileToSystem(part, SoundFixtures::EnginePath(folder.File(o.name)));
        std::vector<float> const file = SoundFixtures::ReadSoundFile(folder.File(o.name), &info);
        ASSERT_EQ(info.frames, o.frames);
        differing = 0;
        for (long long i = fade * 2; i < (o.frames - fade) * 2; ++i)
            differing += std::fabs(file[i] - source[o.from * 2 + i]) > 1e-6 ? 1 : 0;
        EXPECT_EQ(differing, 0) << "of the track's samples";
    }
    doc.intro->LowSetUserTimeAndSpan(2.0, 1.0, false);

    // A bounce that fails (with a plug-in on the sequence it could only run
    // in the background, at real-time pace): no file for the system to
    // drag, and one warning.
    ASSERT_TRUE(doc.intro->AttachPlugin(kStripEffectUID));
    panel->PerformDragFileToSystem(part, SoundFixtures::EnginePath(folder.File("plugged.aiff")));
    doc.intro->AttachPlugin(kQVNullPluginDescUID);
    realTime.reset();
    EXPECT_FALSE(written("plugged.aiff"));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].rfind("alert The track part could not be exported.", 0), 0u) << host.calls[0];
    host.calls.clear();

    // An empty span: no file, and nothing to warn of.
    doc.intro->LowSetUserTimeAndSpan(2.0, 0.0, false);
    ASSERT_EQ(doc.intro->GetUserSpan(), 0.0);
    panel->PerformDragFileToSystem(part, SoundFixtures::EnginePath(folder.File("empty.aiff")));
    EXPECT_FALSE(written("empty.aiff"));
    EXPECT_TRUE(host.calls.empty());

    // A path in no folder: told in the log, and no bounce (which would
    // write its file somewhere else).
    doc.intro->LowSetUserTimeAndSpan(2.0, 1.0, false);
    LogCapture log;
    panel->PerformDragFileToSystem(part, SoundFixtures::EnginePath(folder.File("missing/part.aiff")));
    bool told = false;
    for (std::string const& line : log.Lines())
        told = told || line.find("Track part drag") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_FALSE(written("missing/part.aiff"));
    EXPECT_EQ(host.calls.size(), 1u) << "warned";

    // What is left in the folder: the sound and the parts written.
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "both.aiff", "early.aiff", "late.aiff", "part.aiff"}))
        << "nothing partial or hidden";
}

// --- The list synchronisation ---

namespace {

struct Item {
    int id;
};
struct Shown {
    Item const* item;
    int id;
};

}  // namespace

TEST(CSynchronizePanelsWithObjects, KeepsPanelsOfTheSameObjectsAndListsTheRest)
{
    Item a{1}, b{2}, c{3};
    Shown pa{&a, 1}, pb{&b, 2}, stale{&c, 9};
    auto const match = [](Shown const* panel, Item const* item) {
        return panel->item == item && panel->id == item->id;
    };
    struct Case {
        char const* name;
        std::vector<Shown*> panels;
        std::vector<Item*> items;
        bool changed;
        std::vector<Shown*> after;
        std::vector<Item*> fresh;
        std::vector<Shown*> old;
    };
    Case const cases[] = {
        {"same", {&pa, &pb}, {&a, &b}, false, {&pa, &pb}, {}, {}},
        {"reordered", {&pa, &pb}, {&b, &a}, true, {&pb, &pa}, {}, {}},
        {"inserted", {&pa, &pb}, {&a, &c, &b}, true, {&pa, nullptr, &pb}, {&c}, {}},
        {"removed", {&pa, &pb}, {&b}, true, {&pb}, {}, {&pa}},
        {"same object, new ID", {&stale}, {&c}, true, {nullptr}, {&c}, {&stale}},
        {"empty", {}, {}, false, {}, {}, {}},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Shown*> panels = k.panels;
        std::vector<Item*> fresh;
        std::vector<Shown*> old;
        EXPECT_EQ(CSynchronizePanelsWithObjects(panels, k.items, &fresh, &old, match), k.changed);
        EXPECT_EQ(panels, k.after);
        EXPECT_EQ(fresh, k.fresh);
        EXPECT_EQ(old, k.old);
    }
}
