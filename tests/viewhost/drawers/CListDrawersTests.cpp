// The sounds, players and plug-ins drawers in a document's renderer, driven
// by synthetic touches and drags on a fake clock: what each lists and when
// it follows its source, the drags their rows start (and the rows they
// refuse), a lost sound's replacement on a double click, a loading sound
// dimmed while the indicator blinks, sound files dropped from the system
// (through the renderer bridge's file-drag conversions) being loaded,
// multi-players dropped on the players drawer becoming custom players, a
// sound dragged onto the layer of slates, and the buttons.

#include "docview/drawers/CSmartDrawerOpener.h"
#include "docview/drawers/CLayerControls.h"
#include "docview/drawers/CPanelDrawerCursors.h"
#include "docview/drawers/CPanelDrawerPlugins.h"
#include "docview/drawers/CSimpleList.h"
#include "docview/drawers/CPanelDrawerProviders.h"

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/commands/QVCommands.h"
#include "docview/dragdrop/LDragSourceObjects.h"
#include "docview/host/CRenderer.h"
#include "viewhost/bridge/CRendererBridgeInput.h"
#include "docview/panels/CMainPanel.h"
#include "engine/objects/QVObjectPlayable.h"
#include "foundation/system/AKIdlingCenter.h"
#include "foundation/system/AKSys.h"
#include "foundation/values/AKValueTyped.h"
#include "tree/selection/AKTreeSelModelMgr.h"
#include "widgets/controls/LButton.h"
#include "widgets/controls/LSimpleBlink.h"
#include "widgets/controls/LStaticText.h"
#include "widgets/drawers/LDrawer.h"
#include "widgets/drawers/LLayerControls.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/viewhost/support/CRendererInputTarget.h"
#include "tests/support/SoundFixtures.h"
#include "tests/widgets/support/LWidgetFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The layer that Make hangs its drawers on. It keeps the base class's constructors and replaces
// only the layer's own drawing with nothing.
class TestControls : public LLayerControls
{
public:
    using LLayerControls::LLayerControls;
    void DrawPanelSelf(AGLContext const&) const override {}
};

// Returns the row names in list order, so that one comparison checks both which rows are there and
// how they are sorted.
std::vector<std::string> Names(CSimpleList const* list)
{
    std::vector<std::string> names;
    for (CSimpleListRow const& row : list->GetRows())
        names.push_back(row.name.StdString());
    return names;
}

constexpr double kHeight = 600.0;
// The drawer takes the right part of the 800 x 600 view at full height. A point such as {600, 200}
// is therefore on it, while {200, 300} is on the layer of slates beside it.
constexpr AGRect kDrawerBounds{470, 0, 800, 600};

// Holds one document with its renderer, a sequence and two cursors, and the helpers that drive
// them. Touches go straight to the renderer in view coordinates, and system file drags go through
// the bridge input in toolkit coordinates. Both take their time from the same fake clock, which
// moves only when a helper moves it.
class CListDrawersTest : public ::testing::Test
{
protected:
    CListDrawersTest()
    {
        EXPECT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
        QVTreeHandler* const h = QVTreeHandlerOfDocument(&document);
        h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
        EXPECT_EQ(h->DoEasyNewSequenceEmpty(&sequence, AKString("Verse")), 0);
        // The 3 given here comes back in the drop test, which expects this cursor's model to be
        // called "My Player x 3". The other cursor's name has blanks and a tab around "Deck" so
        // that the same test can see them trimmed.
        EXPECT_EQ(h->DoEasyNewCursor(&unnamed, AKString(""), 3, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        EXPECT_EQ(h->DoEasyNewCursor(&named, AKString(" \tDeck  "), 2, 0.0, nullptr, kAKLinkModeLastChildren), 0);
        h->DoEasyEnd();
        // Players are named "Player" when made: this one has no name.
        unnamed->akmSetName(AKString(""), false);
        h->SynchronizeFLFastLinks();
        EXPECT_EQ(h->ReopenHistory(), 0);

        renderer.ResizeRenderer(AGRect{0, 0, 800, kHeight});
        // Covers the whole view, above whatever the renderer's own control layer shows. The test
        // of that layer's own drawers has to hide this one first.
        controls = new TestControls(renderer.GetDocMainPanel(), 0);
        controls->SetBounds(AGRect{0, 0, 800, kHeight});
        // The input needs the view's height to turn toolkit positions, whose y runs down, into
        // view positions. It must be the same height that Toolkit uses for the opposite
        // conversion.
        input.SetViewHeight(kHeight);
    }
    ~CListDrawersTest() override
    {
        // Both managers are shared by the whole program, so a sound or model left behind would
        // appear in the next test's rows and counts, such as the one that expects no models before
        // its first drop.
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
        AKTreeSelModelMgr::sShared.RemoveAllModels();
    }

    // Puts a new content panel of the given kind into a new drawer, refreshes it and opens it,
    // since the players list follows its source only while its drawer is open. The drawer member
    // is pointed at the new drawer, so a test that makes several must delete the old one before
    // the next call.
    template <class Drawer>
    Drawer* Make()
    {
        drawer = new LDrawerForLayer(controls, AGPoint{-1, 0}, 0x100, AKString(""));
        drawer->SetBounds(kDrawerBounds);
        auto* content = new Drawer(drawer);
        drawer->ForceRefresh(false);
        drawer->SetDrawerOpened(1);
        return content;
    }

    // Moves the fake clock on by a sixtieth of a second, then runs the renderer's scheduled work
    // for that time. Lists pick up changes in their source here, so tests call it between a change
    // and the check of its rows.
    void Frame()
    {
        services.now += 1.0 / 60.0;
        renderer.DoScheduleAll(services.now, 0);
    }
    void Frames(double seconds)
    {
        // Runs whole frames until the clock has reached the end, so it may overshoot by part of a
        // frame. For 0.1 seconds that is six frames, or seven if rounding leaves the clock just
        // short.
        double const end = services.now + seconds;
        while (services.now < end)
            Frame();
    }
    // Sends one touch at a view point, 0.05 seconds after the clock's last time, so no two touches
    // share a time. It runs no frame: whatever waits on scheduled work, such as a held press,
    // needs Frames afterwards.
    void Touch(LTouchState state, AGPoint p, unsigned int clicks = 1)
    {
        services.now += 0.05;
        renderer.DoTouchEvent(state, clicks, 0, p, services.now);
    }
    // A point on a row, well inside it.
    AGPoint OnRow(CListDrawer const* content, int row) const
    {
        // The list gives the window position from which a row's drag starts. Going 60 to the right
        // of it leaves room for the slanted drag test to move 30 to the left.
        AGPoint const p = content->GetList()->GetDragSourceWindowPos(row);
        return AGPoint{p.x + 60, p.y};
    }
    // Presses a row and holds it: the list reports the press.
    void PressAndHold(AGPoint p)
    {
        // The touch stays down when this returns. The caller goes on with a drag or ends it with a
        // touch up.
        Touch(kLTouchDown, p);
        Frames(0.6);
    }
    void DoubleClick(AGPoint p)
    {
        // Plays the full series of events: a first click, a second one counted as 2, then the
        // repeated click and its release. The six touches take 0.3 seconds of the fake clock, with
        // no frame between them.
        Touch(kLTouchDown, p, 1);
        Touch(kLTouchUp, p, 1);
        Touch(kLTouchDown, p, 2);
        Touch(kLTouchUp, p, 2);
        Touch(kLTouchRepeatedClick, p, 2);
        Touch(kLTouchUp, p, 2);
    }
    static AGPoint Centre(LPanel const* panel)
    {
        // Uses the bounds in the window, so the panel must have been laid out at its place before
        // this is asked.
        AGRect const& b = panel->GetWindowBounds();
        return AGPoint{(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
    }
    // A toolkit position (y down) of a view point.
    static AGPoint Toolkit(AGPoint p) { return AGPoint{p.x, kHeight - p.y}; }

    // Writes a real sound file of 4000 frames into the test's own folder and returns its ordinary
    // path. Callers convert it with EnginePath for the provider manager, but hand it over as it is
    // in a system file drag.
    std::string Sound(std::string const& name)
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = 4000;
        EXPECT_TRUE(SoundFixtures::WriteSoundFile(folder.File(name), recipe));
        return folder.File(name);
    }
    // Waits in real time, not on the fake clock, because loading does not follow that clock. It
    // does the idling by hand, sleeping a millisecond after each pass, and gives up after 20000
    // passes, at least 20 seconds. Both conditions must hold: no loader running and no delay left.
    // A list shows the result only after a further Frame.
    bool RunUntilLoaded()
    {
        for (int pass = 0; pass < 20000; ++pass) {
            AKIdlingCenter::sShared.DoGlobalIdling();
            if (!QVProviderMgr::sShared.IsLoaderRunning() && QVProviderMgr::sShared.GetDelay() == 0)
                return true;
            AKSys::SleepMicroSec(1000);
        }
        return false;
    }

    LFakeServices services;
    // Stands in for the host's dialogs: tests put the answers in its script and read in calls what
    // was asked for.
    ScopedFakeHost host;
    SoundFixtures::TempFolder folder;
    // The renderer keeps to this document, the target to the renderer and the input to the target,
    // each being handed the address of the one before. They must stay declared in this order, so
    // that each is built after, and destroyed before, what it refers to.
    TestDocument document;
    QVObjectSequence* sequence = nullptr;
    QVObjectPlayable* unnamed = nullptr;
    QVObjectPlayable* named = nullptr;
    CRenderer renderer{&document};
    CRendererInputTarget target{&renderer};
    CRendererBridgeInput input{&target, [this] { return services.now; }};
    TestControls* controls = nullptr;
    // The drawer made by the latest Make, and null in a test that has not called it.
    LDrawerForLayer* drawer = nullptr;
};

}  // namespace

// --- Players ---

TEST_F(CListDrawersTest, ThePlayersDrawerListsTheBuiltInModelsThenTheCustomPlayersWhileOpen)
{
    AKTreeSelModelMgr& models = AKTreeSelModelMgr::sShared;
    // One custom model has a name and the other has none, to show both ways a custom row can be
    // labelled.
    AKTreeSelModel* const echoes = models.CreateModel(AKString("Echoes"));
    AKTreeSelModel* const blank = models.CreateModel(AKString(""));
    auto* players = Make<CPanelDrawerCursors>();

    // The list should hold 1 single player, 10 multi-players and 2 custom models, which makes the
    // 13 rows and IDs checked below.
    std::vector<std::string> expected = {"Single Player"};
    for (int k = 1; k <= 10; ++k)
        expected.push_back("Player x " + std::to_string(k));
    expected.push_back("Echoes");
    expected.push_back("<Unnamed>");
    EXPECT_EQ(Names(players->GetList()), expected);
    ATArray<AKModelID> const& ids = players->GetRowModelIDs();
    ASSERT_EQ(ids.Count(), 13u);
    // A built-in row's model ID is its index plus one: row 3, "Player x 3", has ID 4 and row 10
    // has ID 11. The custom rows after them carry the IDs their models got from the manager.
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[3], 4u) << "Player x 3";
    EXPECT_EQ(ids[10], 11u);
    EXPECT_EQ(ids[11], echoes->GetModelID());
    EXPECT_EQ(ids[12], blank->GetModelID());
    EXPECT_EQ(players->GetSubtitle()->GetText().StdString(), "13 Items");
    EXPECT_EQ(players->GetTitle()->GetText().StdString(), "Players");

    // Closed, the drawer does not follow; opened, it catches up.
    drawer->SetDrawerOpened(0);
    // Removed while the drawer is closed, so the 13 rows must still be there after several frames.
    // Opening the drawer and running one frame then brings the list down to 12.
    models.RemoveModel(echoes);
    Frames(0.1);
    EXPECT_EQ(players->GetList()->GetRows().Count(), 13u);
    drawer->SetDrawerOpened(1);
    Frame();
    EXPECT_EQ(players->GetList()->GetRows().Count(), 12u);
    EXPECT_EQ(Names(players->GetList()).back(), "<Unnamed>");

    // A row held starts a drag of its model, always copying.
    PressAndHold(OnRow(players, 3));
    LRendPisterDragger const& dragger = renderer.GetDragTracker();
    ASSERT_TRUE(dragger.IsActive());
    EXPECT_EQ(dragger.GetSource().GetType().StdString(), kLDragSourceTypeCursorModel);
    EXPECT_EQ(LDragSourceExtractParameterRawID(dragger.GetSource()), 4u);
    EXPECT_EQ(dragger.GetSource().GetLabel().StdString(), "Player x 3");
    EXPECT_EQ(dragger.GetCopyKind(), kLDragCopyAlways);
    EXPECT_EQ(dragger.GetSourcePanel(), players);
    Touch(kLTouchUp, OnRow(players, 3));
}

// Tests the drop in two ways: by touches, which also show the drawer's glow, and by calling the
// panel's drag listener directly, which lets the hint be read.
TEST_F(CListDrawersTest, MultiPlayersDroppedOnThePlayersDrawerBecomeCustomPlayersAndSequencesAreRefused)
{
    auto* players = Make<CPanelDrawerCursors>();
    Frame();
    AGPoint const onDrawer{600, 200};

    // A panel of the layer that drags what it is told when touched.
    LDragSource dragged;
    // Lies in the corner of the view, clear of the drawer, so that a touch at {50, 50} reaches it
    // and the drag has to travel to its target.
    auto* source = new LTestPanel(renderer.GetDocMainPanel()->GetControlLayer(), AGRect{0, 0, 100, 100});
    source->catchesTouch = true;
    // Reads dragged at the moment of the touch, so dragOnto must fill it before sending the touch
    // down.
    source->onTouch = [&](LTouchEvent const& e) {
        if (e.state == kLTouchDown)
            renderer.StartDragAndDrop(source, e.windowPosition, dragged, kLDragCopyWithAlt);
    };
    // Drags an object of the given type from the source panel to the drawer and drops it. It
    // returns whether the drawer was lit during the drag, which has to be read before the release
    // because the drop puts the light out.
    auto dragOnto = [&](char const* type, QVObjectPoolable* object) {
        AKDictionary parameters;
        parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(type)));
        parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(object->NodeOwnerID()));
        dragged = LDragSource(AKString("object"), parameters);
        Touch(kLTouchDown, AGPoint{50, 50});
        Touch(kLTouchDrag, onDrawer);
        bool const hilited = drawer->IsHiliteOn();
        Touch(kLTouchUp, onDrawer);
        return hilited;
    };

    EXPECT_FALSE(dragOnto(kLDragSourceTypeObjectSequence, sequence)) << "not a target for a sequence";
    EXPECT_EQ(AKTreeSelModelMgr::sShared.CountModels(), 0u);

    EXPECT_TRUE(dragOnto(kLDragSourceTypeObjectCursor, unnamed)) << "the drawer glows under the drag";
    EXPECT_FALSE(drawer->IsHiliteOn()) << "and stops at the drop";
    ASSERT_EQ(AKTreeSelModelMgr::sShared.CountModels(), 1u);
    EXPECT_EQ(AKTreeSelModelMgr::sShared.GetModels()[0]->GetModelName().StdString(), "My Player x 3");

    // A named one keeps its name, trimmed; the drop's hint is "Retain".
    AKString hint;
    AKDictionary parameters;
    parameters.SetValue(AKString(kLDragSourceKeyType), AKValueSetasAKString(AKString(kLDragSourceTypeObjectCursor)));
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(named->NodeOwnerID()));
    EXPECT_TRUE(players->ListenToDragSource(nullptr, kLDragDrop, false, AGPoint{},
                                            LDragSource(AKString(""), parameters), hint));
    EXPECT_EQ(hint.StdString(), "Retain");
    ASSERT_EQ(AKTreeSelModelMgr::sShared.CountModels(), 2u);
    EXPECT_EQ(AKTreeSelModelMgr::sShared.GetModels()[1]->GetModelName().StdString(), "Deck");

    // A node that no longer resolves is refused.
    parameters.SetValue(AKString(kLDragSourceKeyID), AKValueSetasSInt(9999));
    // The same parameters as in the accepted drop, with only the ID changed, so the refusal comes
    // from the node and not from the type.
    EXPECT_FALSE(players->ListenToDragSource(nullptr, kLDragDrop, false, AGPoint{},
                                             LDragSource(AKString(""), parameters), hint));
    Frame();
    // The 11 built-in rows and the two models made by the drops; the refused sequence and the
    // unknown node added none.
    EXPECT_EQ(players->GetList()->GetRows().Count(), 13u) << "the new custom players are listed";
}

// --- Sounds ---

TEST_F(CListDrawersTest, ALostSoundIsWarnedCannotBeDraggedAndAsksForAReplacementOnDoubleClick)
{
    QVProviderMgr& manager = QVProviderMgr::sShared;
    // This file is not written to disk, so the provider is registered but carries an error. The
    // other one has a real file behind it.
    QVProvider* const lost = manager.RegisterProvider(SoundFixtures::EnginePath(folder.File("a-lost.wav")));
    QVProvider* const found = manager.RegisterProvider(SoundFixtures::EnginePath(Sound("b-found.wav")));
    ASSERT_NE(lost, nullptr);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(lost->GetError(), 0u);
    auto* sounds = Make<CPanelDrawerProviders>();
    Frame();

    CSimpleList const* list = sounds->GetList();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a-lost", "b-found"}));
    EXPECT_TRUE(list->GetRows()[0].warned);
    EXPECT_FALSE(list->GetRows()[1].warned);
    EXPECT_EQ(list->GetRows()[1].tagColor, found->GetColor());
    EXPECT_LT(list->GetRows()[1].progress, 1.0) << "not loaded yet: dimmed";
    // Only the start of the subtitle is compared, since what follows the slash is left open here.
    EXPECT_EQ(sounds->GetSubtitle()->GetText().StdString().rfind("2 Items / ", 0), 0u)
        << sounds->GetSubtitle()->GetText().StdString();

    // The same gesture that starts a drag on a sound row that is not lost.
    PressAndHold(OnRow(sounds, 0));
    EXPECT_FALSE(renderer.GetDragTracker().IsActive()) << "a lost sound is not dragged";
    Touch(kLTouchUp, OnRow(sounds, 0));

    // The double click asks for the file; the chosen one replaces the lost.
    host.script.openSounds = true;
    // The answer must be in the script before the double click, as the replacement is asked for
    // during it.
    host.script.soundsChosen.Push(SoundFixtures::EnginePath(Sound("c-new.wav")));
    DoubleClick(OnRow(sounds, 0));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open Replace Sound <a-lost> one"}));
    Frame();
    // The replacement comes after "b-found" and does not take over the first row where the lost
    // sound was.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b-found", "c-new"}));
    EXPECT_FALSE(list->GetRows()[1].warned);

    // A double click on a sound that is fine asks nothing.
    host.calls.clear();
    // Row 1 is now the replacement, "c-new". The calls were cleared just before, so any new
    // request would show.
    DoubleClick(OnRow(sounds, 1));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CListDrawersTest, LoadingSoundsAreDimmedWhileTheIndicatorBlinksAndTagsFollowTheRegionsCommand)
{
    QVProviderMgr& manager = QVProviderMgr::sShared;
    manager.RegisterProvider(SoundFixtures::EnginePath(Sound("one.wav")));
    auto* sounds = Make<CPanelDrawerProviders>();
    Frame();
    EXPECT_FALSE(sounds->GetIndicator()->IsBlinking());
    EXPECT_EQ(sounds->GetList()->GetRows()[0].progress, 0.0);

    // Loading is started without waiting for it, so the blinking must be looked at after one frame
    // and before RunUntilLoaded, which returns only when loading has ended.
    ASSERT_EQ(manager.LoadAllProvidersSoundFileAsync(kQVProviderLoadNow), 0);
    ASSERT_TRUE(manager.IsLoaderRunning());
    Frame();
    EXPECT_TRUE(sounds->GetIndicator()->IsBlinking());
    ASSERT_TRUE(RunUntilLoaded());
    Frame();
    EXPECT_FALSE(sounds->GetIndicator()->IsBlinking());
    EXPECT_EQ(sounds->GetList()->GetRows()[0].progress, 1.0);

    // The regions command shows the tag squares at the next frame, and
    // hides them again.
    EXPECT_FALSE(sounds->GetList()->GetRowsPanel()->IsShowingLeftTags());
    ASSERT_TRUE(renderer.DoMenuCommand(kQVCmdID_TrackShowHideRegions));
    Frame();
    EXPECT_TRUE(sounds->GetList()->GetRowsPanel()->IsShowingLeftTags());
    ASSERT_TRUE(renderer.DoMenuCommand(kQVCmdID_TrackShowHideRegions));
    Frame();
    EXPECT_FALSE(sounds->GetList()->GetRowsPanel()->IsShowingLeftTags());

    // Every sound gone: an empty list.
    unsigned int count = 0;
    manager.RemoveAllProviders(&count);
    Frame();
    EXPECT_EQ(sounds->GetList()->GetRows().Count(), 0u);
    EXPECT_EQ(sounds->GetSubtitle()->GetText().StdString().rfind("No Item / ", 0), 0u);
}

TEST_F(CListDrawersTest, SoundFilesDroppedFromTheSystemOnTheSoundsDrawerAreLoaded)
{
    auto* sounds = Make<CPanelDrawerProviders>();
    Frame();
    std::string const path = Sound("dropped.wav");
    // One sound file and one that is not: the drag as a whole is still of interest, and the
    // provider count further down shows that the text file was left out.
    juce::StringArray const files{juce::String(path), juce::String(folder.File("notes.txt"))};

    ASSERT_TRUE(input.IsInterestedInFileDrag(files));
    // The view point {600, 200} becomes y = 600 - 200 = 400 for the toolkit.
    AGPoint const over = Toolkit(AGPoint{600, 200});
    input.FileDragEnter(over.x, over.y);
    input.FileDragMove(over.x + 5, over.y);
    EXPECT_TRUE(drawer->IsHiliteOn());
    input.FilesDropped(over.x + 5, over.y);
    EXPECT_FALSE(drawer->IsHiliteOn());

    // Checked before any idling, so the drop itself must have registered the sound. Its row is
    // looked for only once loading is over.
    QVProvider const* const provider = QVProviderMgr::sShared.GetProviderByPath(SoundFixtures::EnginePath(path), false);
    ASSERT_NE(provider, nullptr) << "the sound file is registered and loading";
    EXPECT_EQ(QVProviderMgr::sShared.GetProviders().Count(), 1u) << "only sound files";
    ASSERT_TRUE(RunUntilLoaded());
    Frame();
    EXPECT_EQ(Names(sounds->GetList()), (std::vector<std::string>{"dropped"}));

    // Other drags pass over it: an object is not a sound drawer's.
    EXPECT_FALSE(sounds->DoDragCatchSelf(AKString(kLDragSourceTypeObjectCursor)));
    EXPECT_FALSE(sounds->DoDragCatchSelf(AKString(kLDragSourceTypeProvider)));
}

// Follows a sound from its row to the layer: first what the drag carries, then the one command the
// document is told of at the drop.
TEST_F(CListDrawersTest, ASoundDraggedOntoTheLayerOfSlatesMakesASequenceOfIt)
{
    QVProvider* const sound = QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath(Sound("drum.wav")));
    ASSERT_NE(sound, nullptr);
    auto* sounds = Make<CPanelDrawerProviders>();
    Frame();

    PressAndHold(OnRow(sounds, 0));
    LRendPisterDragger const& dragger = renderer.GetDragTracker();
    ASSERT_TRUE(dragger.IsActive());
    EXPECT_EQ(dragger.GetSource().GetType().StdString(), kLDragSourceTypeProvider);
    EXPECT_EQ(LDragSourceExtractParameterRawID(dragger.GetSource()), unsigned(sound->GetID()));
    EXPECT_EQ(dragger.GetSource().GetLabel(), sound->GetNameAndInfoString());
    EXPECT_EQ(dragger.GetCopyKind(), kLDragCopyAlways);

    // Taken once the drag is under way, so the difference of one counts only what the moves and
    // the drop cause.
    int const before = document.mNotifications;
    Touch(kLTouchDrag, AGPoint{200, 300});
    Touch(kLTouchDrag, AGPoint{210, 300});
    Touch(kLTouchUp, AGPoint{210, 300});
    EXPECT_FALSE(dragger.IsActive());
    EXPECT_EQ(document.mNotifications, before + 1);
    EXPECT_EQ(document.mLastNotifiedCommandID, kQVCmdID_SequenceNewWithSound);
}

// Drops the same file at the same place twice, first locked and then unlocked. The second drop
// proves that the first failed because of the lock and not because of the file or the position.
TEST_F(CListDrawersTest, SoundFilesDroppedFromAnotherProgramOnALockedLayerMakeNothing)
{
    Frame();
    std::string const path = Sound("outside.wav");
    juce::StringArray const files{juce::String(path)};
    // Counts the document's sequences afresh at each call. The fixture has already made one, so
    // the checks compare with the count before the drop.
    auto sequences = [this] { return QVTreeHandlerOfDocument(&document)->GetFLSequences().Count(); };
    unsigned int const before = sequences();
    AGPoint const onLayer = Toolkit(AGPoint{200, 300});
    auto drop = [&] {
        ASSERT_TRUE(input.IsInterestedInFileDrag(files));
        input.FileDragEnter(onLayer.x, onLayer.y);
        input.FileDragMove(onLayer.x + 5, onLayer.y);
        input.FilesDropped(onLayer.x + 5, onLayer.y);
        Frame();
    };

    // The document answers its lock from its renderer, as in the program.
    renderer.SetMasterModeLocked(2);
    document.mLocked = true;
    int const notified = document.mNotifications;
    AKString undoBefore;
    // The text of the next undo is compared before and after the locked drop, since a newly
    // recorded step would be expected to change it.
    document.GetTreeHandler()->CanUndo(nullptr, &undoBefore);
    drop();
    EXPECT_EQ(sequences(), before) << "no sequence on a locked layer";
    EXPECT_EQ(document.mNotifications, notified);
    AKString undoAfter;
    document.GetTreeHandler()->CanUndo(nullptr, &undoAfter);
    EXPECT_EQ(undoAfter.StdString(), undoBefore.StdString()) << "nothing recorded";

    renderer.SetMasterModeLocked(0);
    document.mLocked = false;
    drop();
    EXPECT_EQ(sequences(), before + 1) << "unlocked, the same drop makes its sequence";
    // Files from the system give the command for several sounds even when there is one file,
    // unlike a row dragged from the sounds drawer, which gives the command for a single sound.
    EXPECT_EQ(document.mLastNotifiedCommandID, kQVCmdID_SequenceNewWithSounds);
}

TEST_F(CListDrawersTest, ARowDraggedAtOnceDragsTheRowPressedEvenWhenThePointerLeavesItAslant)
{
    auto* players = Make<CPanelDrawerCursors>();
    Frame();
    LRendPisterDragger const& dragger = renderer.GetDragTracker();
    // The first, a middle and the last built-in row, each left sideways and
    // over the next or the previous row at the first motion.
    for (auto const& [row, dy] : {std::pair<int, double>{0, 22}, {5, -22}, {5, 22}, {10, -22}}) {
        SCOPED_TRACE(row);
        AGPoint const p = OnRow(players, row);
        // No frame runs between the press and the first motion, so the drag starts from the motion
        // and not from holding the row.
        Touch(kLTouchDown, p);
        Touch(kLTouchDrag, AGPoint{p.x - 30, p.y + dy});
        ASSERT_TRUE(dragger.IsActive());
        // The ID must be that of the row pressed, not of the one now under the pointer: row 5
        // gives 6 whether the pointer went up or down.
        EXPECT_EQ(LDragSourceExtractParameterRawID(dragger.GetSource()), unsigned(row) + 1);
        Touch(kLTouchUp, AGPoint{p.x - 30, p.y + dy});
        Frames(0.2);
    }
}

TEST_F(CListDrawersTest, PlayerModelsDraggedOntoTheLayerOfSlatesMakePlayers)
{
    // Adds a custom model made from the named cursor. Its row is 11, after the single player at 0
    // and the multi-players at 1 to 10.
    AKTreeSelModelMgr::sShared.CreateModelWithObject(document.GetTree(), named, AKString("Kept"));
    auto* players = Make<CPanelDrawerCursors>();
    Frame();
    AKNode const* const root = document.GetTree()->GetRootNode();
    ASSERT_NE(root, nullptr);
    // The single player, a multi-player of 4 and the custom player.
    for (int row : {0, 4, 11}) {
        SCOPED_TRACE(row);
        // Counted again for each row, because the players made by the earlier rows stay in the
        // tree.
        unsigned int const before = root->CountNodesWithRChildren();
        PressAndHold(OnRow(players, row));
        ASSERT_TRUE(renderer.GetDragTracker().IsActive());
        Touch(kLTouchDrag, AGPoint{200, 300});
        Touch(kLTouchDrag, AGPoint{210, 300});
        Touch(kLTouchUp, AGPoint{210, 300});
        // Only growth is asked for, as the number of nodes added may differ between a single
        // player, a multi-player and a custom one.
        EXPECT_GT(root->CountNodesWithRChildren(), before) << "a player somewhere in the tree";
        Frames(0.5);
    }
}

// --- Plug-ins ---

TEST_F(CListDrawersTest, TheNoPluginRowDragsUIDZeroWithoutCopying)
{
    auto* plugins = Make<CPanelDrawerPlugins>();
    Frame();
    // Only the first row is fixed; which plug-ins follow it is left open.
    ASSERT_GE(plugins->GetList()->GetRows().Count(), 1u);
    EXPECT_EQ(plugins->GetList()->GetRows()[0].name.StdString(), "No Plugin");
    EXPECT_EQ(plugins->GetRowUIDs()[0], 0u);
    EXPECT_EQ(plugins->GetTitle()->GetText().StdString(), "Plugins");

    PressAndHold(OnRow(plugins, 0));
    LRendPisterDragger const& dragger = renderer.GetDragTracker();
    ASSERT_TRUE(dragger.IsActive());
    EXPECT_EQ(dragger.GetSource().GetType().StdString(), kLDragSourceTypeAudioPlugin);
    // Starts at a value other than zero, so that the zero checked below must have been read from
    // the drag's parameters.
    unsigned long long uid = 99;
    ASSERT_TRUE(
        AKValueGetasUInt(dragger.GetSource().GetParameters().GetValue(AKString(kLDragSourceKeyID)), &uid, true));
    EXPECT_EQ(uid, 0u);
    EXPECT_EQ(dragger.GetCopyKind(), kLDragCopyNever);
    Touch(kLTouchUp, OnRow(plugins, 0));
}

// --- Buttons ---

TEST_F(CListDrawersTest, ActionButtonsActOnADoubleClickAndCloseOnAClick)
{
    // Tries one drawer's two buttons: the action button must ignore a single click and make the
    // expected request on a double click, while the close button closes the drawer on a single
    // click.
    auto check = [&](CListDrawer* content, std::string const& call) {
        Frame();
        Touch(kLTouchDown, Centre(content->GetActionButton()));
        Touch(kLTouchUp, Centre(content->GetActionButton()));
        EXPECT_TRUE(host.calls.empty()) << "a single click does nothing";
        DoubleClick(Centre(content->GetActionButton()));
        EXPECT_EQ(host.calls, (std::vector<std::string>{call}));
        host.calls.clear();

        EXPECT_TRUE(drawer->IsDrawerOpened());
        Touch(kLTouchDown, Centre(content->GetCloseButton()));
        Touch(kLTouchUp, Centre(content->GetCloseButton()));
        EXPECT_FALSE(drawer->IsDrawerOpened());
        // The next drawer is made with the same bounds, so this one has to go before it can get in
        // the way of the touches.
        delete drawer;
    };
    check(Make<CPanelDrawerProviders>(), "open Load Sound-Files many");
    check(Make<CPanelDrawerCursors>(), "standard 6");
    check(Make<CPanelDrawerPlugins>(), "standard 7");
}

// --- Mounted in the control layer ---

TEST_F(CListDrawersTest, FilesRestingOnTheSoundsOpenerOpenTheLayersSoundsDrawerWhichLoadsThemWhenDropped)
{
    // The fixture's own layer lies over the whole view and would stand between the drags and the
    // document layer's openers and drawers.
    controls->SetVisible(false);
    CLayerControls* const layer = renderer.GetDocMainPanel()->GetControlLayer();
    // This local name hides the fixture's drawer, which stays null here because the test uses the
    // drawers the layer already has.
    LDrawerForLayer* const drawer = layer->GetDrawer(kCDrawerSounds);
    ASSERT_EQ(drawer->GetChildren().Count(), 1u);
    auto* const sounds = dynamic_cast<CPanelDrawerProviders*>(drawer->GetChildren()[0]);
    ASSERT_NE(sounds, nullptr);
    EXPECT_NE(dynamic_cast<CPanelDrawerCursors*>(layer->GetDrawer(kCDrawerPlayers)->GetChildren()[0]), nullptr);
    EXPECT_NE(dynamic_cast<CPanelDrawerPlugins*>(layer->GetDrawer(kCDrawerPlugins)->GetChildren()[0]), nullptr);
    auto* const opener = dynamic_cast<CSmartDrawerOpener*>(layer->GetSoundsDragOpener());
    ASSERT_NE(opener, nullptr);
    auto* const players = dynamic_cast<CSmartDrawerOpener*>(layer->GetPlayersDragOpener());
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(players->DoDragCatchSelf(AKString(kLDragSourceTypeObjectCluster)));
    EXPECT_TRUE(players->DoDragCatchSelf(AKString(kLDragSourceTypeObjectCursor)));

    // Enters the view away from the opener, runs a frame, and only then moves onto the opener. The
    // opener's centre is taken after that frame, and the check makes sure the hover has begun
    // before any waiting is timed.
    auto dragFilesToOpener = [&](std::string const& path) {
        ASSERT_TRUE(input.IsInterestedInFileDrag(juce::StringArray{juce::String(path)}));
        input.FileDragEnter(10, 10);
        Frame();
        AGPoint const p = Toolkit(Centre(opener));
        input.FileDragMove(p.x, p.y);
        ASSERT_TRUE(opener->IsHovering());
    };

    // Resting shorter than the delay and leaving opens nothing.
    dragFilesToOpener(Sound("early.wav"));
    // Half a second on the opener is too short. The full second after leaving would be long enough
    // to open the drawer if the wait went on without the pointer, since 0.9 seconds is enough
    // below.
    Frames(0.5);
    input.FileDragMove(100, 100);
    Frames(1.0);
    EXPECT_FALSE(drawer->IsDrawerOpened());
    input.FileDragExit();

    // Resting for it opens the drawer for the drag; leaving it closes it.
    dragFilesToOpener(Sound("late.wav"));
    Frames(0.9);
    ASSERT_TRUE(drawer->IsDrawerOpened());
    // Gives the drawer time to come to rest before the middle of its list is taken, as that point
    // is used again for the drop at the end.
    Frames(0.5);
    AGPoint const onList = Toolkit(Centre(sounds->GetList()));
    input.FileDragMove(onList.x, onList.y);
    EXPECT_TRUE(drawer->IsHiliteOn());
    input.FileDragMove(100, 100);
    Frames(0.5);
    EXPECT_FALSE(drawer->IsDrawerOpened()) << "opened for the drag, closed when it left";
    input.FileDragExit();
    // Two drags have ended without a drop, and neither may have registered its file.
    EXPECT_EQ(QVProviderMgr::sShared.GetProviders().Count(), 0u);

    // Dropped on the drawer, the files load and the drawer stays open.
    std::string const path = folder.File("late.wav");
    dragFilesToOpener(path);
    // Covers in one go the 0.9 seconds of resting and the 0.5 seconds of opening from the drag
    // before.
    Frames(1.4);
    ASSERT_TRUE(drawer->IsDrawerOpened());
    input.FileDragMove(onList.x, onList.y);
    input.FilesDropped(onList.x, onList.y);
    // The same wait closed the drawer when the drag left it, so finding it open afterwards shows
    // that the drop keeps it open.
    Frames(0.5);
    EXPECT_TRUE(drawer->IsDrawerOpened());
    EXPECT_NE(QVProviderMgr::sShared.GetProviderByPath(SoundFixtures::EnginePath(path), false), nullptr);
    EXPECT_EQ(Names(sounds->GetList()), (std::vector<std::string>{"late"}));
}
