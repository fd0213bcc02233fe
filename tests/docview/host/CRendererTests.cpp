// The document renderer on a real document with fake layers: the Escape
// chain, the keys of the focused player and of starter letters, the menu
// commands it answers, where new slates land, the view settings and the
// master mode.

#include "docview/drawers/CLayerControls.h"
#include "docview/host/CRenderer.h"
#include "control/handler/QVGandlerParam.h"

#include "docview/layer/CLayerSlates.h"
#include "docview/panels/CMainPanel.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/dragdrop/LDragSource.h"
#include "widgets/services/LWidgetServices.h"
#include "widgets/slates/LLayerSlates.h"
#include "widgets/slates/LSlate.h"

#include "tests/control/handler/GandlerFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a document renderer on a small real document and checks its answers to keys, menu commands,
// command results, stored settings, pointer moves and drags. The layers it steers are a fake that
// records many of the calls as strings, in order, and returns values set by the test. Results
// reach the renderer directly, as a built action record, or from a fake command runner while a
// drop is open; a panel under the layer of slates then asks the renderer where its slates go.
// Preferences are shared by the process, so the fixture sets two of them before each test.
class FakeLayers : public CRendererLayers
{
public:
    // Takes one drawer per call and answers false once none is left, which lets the Escape chain
    // pass on to the master mode.
    bool DoAnimatedCloseNextDrawer() override
    {
        if (openDrawers == 0)
            return false;
        --openDrawers;
        return true;
    }
    bool IsCommandsDrawerOpened() const override { return commandsOpen; }
    bool IsSuppliesDrawerOpened() const override { return suppliesOpen; }
    void DoAnimatedToggleShowHideCommands() override { calls.push_back("commands"); }
    void DoAnimatedToggleShowHideSupplies() override { calls.push_back("supplies"); }
    // The point 0, 0 is recorded as the hiding call, so a test that expects a plain tip has to put
    // the pointer somewhere else, such as 5, 6.
    void ShowTooltipAtPos(AGPoint const& p) override { calls.push_back(p.x == 0 && p.y == 0 ? "tip off" : "tip"); }
    void DoAnimatedShowFloatHelper(AKString const& text, bool) override { calls.push_back("hint " + text.StdString()); }
    AGPoint GetLayerCenter() const override { return centre; }
    void DoAnimatedZoomDefault() override { calls.push_back("zoom default"); }
    void DoAnimatedZoomIn() override { calls.push_back("zoom in"); }
    void DoAnimatedZoomOut() override { calls.push_back("zoom out"); }
    // Knows one sequence at most. Any other ID has no slate, and until a test sets exclusiveSlate
    // the answer is null for every ID.
    LSlate* FindSequenceSlate(AKNodeID id) const override { return id == exclusiveID ? exclusiveSlate : nullptr; }
    // Each question for the viewed duration leaves one entry, which the key test counts as one
    // page jump. Recording from a const method is why calls is mutable.
    double GetCurrentViewedDuration(AKNodeID) const override
    {
        calls.push_back("page");
        return 60.0;
    }
    bool DoAnimatedRevealPanel(AKNodeID id) override
    {
        calls.push_back("reveal " + std::to_string(id));
        return true;
    }
    void DoAnimatedShowFloatPopupCmd(QVObjectPoolable* object, AKString const& type, AGPoint const&) override
    {
        calls.push_back("popup " + type.StdString() + " " + std::to_string(object->GetID()));
    }
    bool IncrementInspextRubricTab(AKNodeID, int delta) override
    {
        calls.push_back(delta > 0 ? "tab +" : "tab -");
        return true;
    }

    int openDrawers = 0;
    bool commandsOpen = false;
    bool suppliesOpen = false;
    AGPoint centre{50000.0, 50000.0};
    AKNodeID exclusiveID = kAKNullNodeID;
    LSlate* exclusiveSlate = nullptr;
    mutable std::vector<std::string> calls;
};

// Draws nothing and takes over the base constructors; it serves as the parent of the one slate in
// the menu command test.
class SlateLayer : public LLayerSlates
{
public:
    using LLayerSlates::LLayerSlates;
    void DrawPanelSelf(AGLContext const&) const override {}
};

// A slate-like panel under the layer of slates: on each result it places
// the given number of new slates.
class PlacingPanel : public LPanel, public CGandlerListener
{
public:
    // The tests only create the panel under the layer of slates and register it nowhere else; its
    // place in the panel tree is enough for the renderer's results to reach it.
    PlacingPanel(LPanel* parent, CRenderer* renderer) : LPanel(parent, 0), renderer(renderer) {}
    void DrawPanelSelf(AGLContext const&) const override {}
    // Asks the renderer again for every stored place on each result. placed is cleared first and
    // so holds the answers to the latest result alone, while results keeps counting. p is a copy,
    // so what the renderer does to it leaves stored as it was and the next result starts from the
    // same places. The pointer flag is read here because the renderer resets it when the dispatch
    // is over.
    void ListenToGandler(AKTreeActionParam const&) override
    {
        placed.clear();
        for (AGPoint p : stored) {
            renderer->TreatSlatePositionWithCurrentPasteModeIfNeeded(storedFlag, &p);
            placed.push_back(p);
        }
        besidePointer = renderer->IsPasteReferenceBesidePointer();
        ++results;
    }
    CRenderer* renderer;
    std::vector<AGPoint> stored;
    // Handed over with each place. False stands for a slate without a stored place, which the
    // renderer must leave where it is.
    bool storedFlag = true;
    std::vector<AGPoint> placed;
    bool besidePointer = false;
    int results = 0;
};

// The command handler as the renderer's commands meet it: `during` runs
// first (what other doors run while a command waits, the windows live),
// then the command ends with `status`, its result told to the renderer, on
// the record it was run with, only when it made something.
class TellingRunner : public CViewCommandRunner
{
public:
    // Registers itself with the renderer, and the destructor takes it out again. An instance must
    // therefore end before its renderer does, which the tests ensure by keeping it in an inner
    // block.
    explicit TellingRunner(CRenderer& renderer) : renderer(renderer) { renderer.SetCommandRunner(this); }
    ~TellingRunner() override { renderer.SetCommandRunner(nullptr); }
    // What during sends arrives while the drop is still open and before the command's own result.
    // A status other than 0 skips the telling and is only returned, so for the listeners a failed
    // and a cancelled command look alike: they hear nothing.
    int Run(CViewCommand command, QVGandlerParam& param) override
    {
        if (during)
            during();
        if (status == 0) {
            // The reference matters: the name and the flags are written into the record inside
            // param, and that same object goes on to the renderer, not a copy of it.
            AKTreeActionParam& action = param.GetTreeActionParam();
            action.SetActionName(static_cast<int>(command), AKString(""));
            action.SetResultFlags(kAKTreeActionDone | kAKTreeActionCreated);
            renderer.NotifyGandlerListeners(action);
        }
        return status;
    }
    CRenderer& renderer;
    int status = 0;
    std::function<void()> during;
};

// Gives each test a new document, new fake layers and a renderer joined to them. Members are
// destroyed in reverse order of declaration, so the renderer, declared last, goes before the
// document and the layers it was given. Moving it up would break that.
class CRendererTest : public ::testing::Test
{
protected:
    // Some tests switch these preferences off and leave them so. Turning both on here keeps one
    // test from deciding the outcome of the next.
    CRendererTest()
    {
        renderer.SetLayers(&layers);
        QVPrefs::sShared.SetPlayerUseKeyboardFocus(true);
        QVPrefs::sShared.SetGeneralShowTooltips(true);
    }
    // The body runs before any member is destroyed, so the renderer lets go of the layers while
    // both still exist.
    ~CRendererTest() override { renderer.SetLayers(nullptr); }

    // A plain press unless told otherwise: Key(escape, 0, true, true) is the repeat of a held key,
    // and Key('C', 0, false) is a release.
    static LKeyEvent Key(int code, LKeyModifier mods = 0, bool pressed = true, bool repeat = false)
    {
        LKeyEvent event;
        event.pressed = pressed;
        event.repeat = repeat;
        event.keyCode = code;
        event.modifiers = mods;
        return event;
    }

    // Builds the record of a command that was never run. It belongs to the tree of this fixture's
    // document even where a test hands it to another renderer, and by default it says done with
    // nothing created.
    AKTreeActionParam Result(int commandID, unsigned int flags = kAKTreeActionDone)
    {
        AKTreeActionParam param(doc.document.GetTree());
        param.SetActionName(commandID, AKString(""));
        param.SetResultFlags(flags);
        return param;
    }

    GandlerDoc doc;
    FakeLayers layers;
    CRenderer renderer{&doc.document};
};

constexpr LKeyModifier kShift = kLModifierShift;
constexpr LKeyModifier kAlt = kLModifierAlt;
constexpr LKeyModifier kCmd = kLModifierCommand;

}  // namespace

TEST_F(CRendererTest, EscapeAbortsADragThenClosesADrawerThenUnlocks)
{
    // A drag in progress goes first.
    AKFilePathArray files;
    files.Push(AKFilePath("/tmp/a.wav"));
    // Drag, drawer and lock are all in place before the first key, so each press can be seen to
    // take one of them and leave the rest alone.
    ASSERT_TRUE(renderer.StartDragFilesFromSystem(files, AGPoint{5, 5}));
    layers.openDrawers = 1;
    renderer.SetMasterModeLocked(1);
    int const escape = kLKeyEscape;
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(escape)));
    EXPECT_EQ(layers.openDrawers, 1) << "the drag alone was aborted";
    EXPECT_EQ(renderer.GetMasterMode(), 1);

    // The drawer is still open here. If a held key ran on through the chain, this repeat would
    // close it and the count would drop to 0.
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(escape, 0, true, true))) << "a repeat is answered";
    EXPECT_EQ(layers.openDrawers, 1) << "and does nothing";
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(escape)));
    EXPECT_EQ(layers.openDrawers, 0);
    EXPECT_EQ(renderer.GetMasterMode(), 1);
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(escape)));
    EXPECT_EQ(renderer.GetMasterMode(), 0) << "then the layer unlocks";
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(escape))) << "true even when nothing happens";

    EXPECT_FALSE(renderer.DoKeyPressedOrReleased(Key(escape, kShift))) << "not with a modifier";
    EXPECT_FALSE(renderer.DoKeyPressedOrReleased(Key(escape, 0, false))) << "nor on release";
}

TEST_F(CRendererTest, EscapeWithModifiersHeldAbortsARunningDragAndNothingElse)
{
    // Cmd gives fine motion and Alt makes every sub follow: both are held
    // through a drag, and Escape still cancels it.
    int const escape = kLKeyEscape;
    for (LKeyModifier const mods : {kCmd, kAlt, LKeyModifier(kAlt | kCmd), kShift}) {
        SCOPED_TRACE("modifiers " + std::to_string(mods));
        // Every round has a renderer of its own, so no drag of the round before can be the one
        // that is aborted here.
        CRenderer view{&doc.document};
        view.SetLayers(&layers);
        AKFilePathArray files;
        files.Push(AKFilePath("/tmp/a.wav"));
        ASSERT_TRUE(view.StartDragFilesFromSystem(files, AGPoint{5, 5}));
        // The open drawer is the witness: if Escape with a modifier went further down the chain
        // than the drag, the count would fall from 1 to 0.
        layers.openDrawers = 1;
        // The repeat is sent while the drag runs. The press after it still finds a drag to abort,
        // which shows that the repeat left it alone.
        EXPECT_FALSE(view.DoKeyPressedOrReleased(Key(escape, mods, true, true))) << "a repeat does nothing";
        EXPECT_TRUE(view.DoKeyPressedOrReleased(Key(escape, mods)));
        // Nothing runs any more: the next Escape with the keys held is not
        // the view's, and leaves the drawer open.
        EXPECT_FALSE(view.DoKeyPressedOrReleased(Key(escape, mods)));
        EXPECT_EQ(layers.openDrawers, 1);
        layers.openDrawers = 0;
        // The view ends with this round while the fake layers live on for the next, so it is
        // detached before it goes.
        view.SetLayers(nullptr);
    }
}

TEST_F(CRendererTest, FocusedPlayerKeysFollowTheKeyboardFocusPreference)
{
    struct Case {
        int key;
        LKeyModifier mods;
        bool handled;
    };
    // The last four rows are near misses, such as Space with shift or Left with Alt alone. They
    // must be refused even while the keyboard focus is on, so that the keys stay free for others.
    Case const keys[] = {
        {kLKeySpace, 0, true},
        {kLKeyDown, 0, true},
        {kLKeyLeft, 0, true},
        {kLKeyRight, 0, true},
        {kLKeyLeft, kCmd, true},
        {kLKeyRight, kCmd, true},
        {kLKeyLeft, kAlt | kCmd, true},
        {kLKeyRight, kAlt | kCmd, true},
        {kLKeyTab, 0, true},
        {kLKeyTab, kShift, true},
        {kLKeySpace, kShift, false},
        {kLKeyLeft, kAlt, false},
        {kLKeyUp, 0, false},
        {kLKeyReturn, 0, false},
    };
    for (bool focus : {true, false}) {
        QVPrefs::sShared.SetPlayerUseKeyboardFocus(focus);
        // With no player focused, a true answer below says only that the key was claimed, not that
        // it did something.
        ASSERT_EQ(renderer.GetFocusedPlayerID(), kAKNullNodeID);
        // A key is expected to be answered only when both hold. Left with Cmd is true in the first
        // pass and false in the second; Up is false in both.
        for (Case const& c : keys)
            EXPECT_EQ(renderer.DoKeyPressedOrReleased(Key(c.key, c.mods)), focus && c.handled)
                << "key " << c.key << " mods " << c.mods << (focus ? " with" : " without") << " keyboard focus";
    }
    EXPECT_TRUE(layers.calls.empty()) << "no focused player: handled, nothing done";
    // The loop ended with the preference off, and the three checks from here on rely on that.
    EXPECT_FALSE(renderer.SetFocusedPlayerID(doc.player->GetID())) << "refused while the focus is off";
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key('A'))) << "letters still work";
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(kLKeyEscape))) << "and Escape";
}

TEST_F(CRendererTest, HeldSpaceTogglesOnceWhilePageJumpsAndTabsRepeat)
{
    QVObjectPlayable* sequencePlayer = nullptr;
    QVTreeHandler* h = doc.handler();
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    ASSERT_EQ(h->DoEasyNewCursor(&sequencePlayer, AKString("Inner"), 0, 0.0, doc.sequences[0], kAKLinkModeLastChildren),
              0);
    // The player is created between start and end. The fast links are brought up to date after
    // that, before its ID is given to the renderer as the focus.
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    ASSERT_TRUE(renderer.SetFocusedPlayerID(sequencePlayer->GetID()));
    EXPECT_FALSE(renderer.SetFocusedPlayerID(sequencePlayer->GetID())) << "no change";

    bool const before = sequencePlayer->IsUserPlay();
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(kLKeySpace)));
    EXPECT_NE(sequencePlayer->IsUserPlay(), before);
    // The number of repeats is odd on purpose of the check: one press and three toggling repeats
    // would bring the player back to its first state and fail the comparison below, while two
    // would go unnoticed.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key(kLKeySpace, 0, true, true)));
    EXPECT_NE(sequencePlayer->IsUserPlay(), before) << "repeats do not toggle again";

    layers.calls.clear();
    // These keys act on repeats as well as on presses. The two Left keys with Alt and Cmd each ask
    // for the viewed duration, Tab moves the tab forward and Tab with shift back, so four events
    // leave four entries in that order.
    renderer.DoKeyPressedOrReleased(Key(kLKeyLeft, kAlt | kCmd));
    renderer.DoKeyPressedOrReleased(Key(kLKeyLeft, kAlt | kCmd, true, true));
    renderer.DoKeyPressedOrReleased(Key(kLKeyTab));
    renderer.DoKeyPressedOrReleased(Key(kLKeyTab, kShift, true, true));
    EXPECT_EQ(layers.calls, (std::vector<std::string>{"page", "page", "tab +", "tab -"}));
}

TEST_F(CRendererTest, StarterLettersReachTheirPlayersOnPressAndRelease)
{
    QVObjectPlayable* verse = nullptr;
    QVTreeHandler* h = doc.handler();
    h->DoEasyStart(kQVCmd_SequenceNewEmpty, nullptr);
    ASSERT_EQ(h->DoEasyNewCursor(&verse, AKString("Inner"), 0, 0.0, doc.sequences[1], kAKLinkModeLastChildren), 0);
    h->DoEasyEnd();
    h->SynchronizeFLFastLinks();
    // The player keeps its starter key as a number while the events below carry the letter, so the
    // 3 here and the 'C' there have to be changed together.
    ASSERT_TRUE(verse->SetUserUIStarterKey(3));  // C
    // The state is read and not assumed, so the test compares changes: the press flips it, the
    // repeat keeps it flipped, and the release brings the first value back.
    bool const before = verse->IsUserPlay();
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key('C')));
    bool const pressed = verse->IsUserPlay();
    EXPECT_NE(pressed, before) << "a press starts it";
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key('C', 0, true, true)));
    EXPECT_EQ(verse->IsUserPlay(), pressed);
    EXPECT_TRUE(renderer.DoKeyPressedOrReleased(Key('C', 0, false)));
    EXPECT_EQ(verse->IsUserPlay(), before) << "its release stops a player that plays while held";

    EXPECT_FALSE(renderer.DoKeyPressedOrReleased(Key('C', kShift)));
    EXPECT_EQ(verse->IsUserPlay(), before) << "nothing with shift";
    EXPECT_FALSE(renderer.DoKeyPressedOrReleased(Key('C', kCmd))) << "control-only test path: never command";
}

// Goes over the table twice, first asking for the state of each command and then running it. In
// the second pass each command meets what the rows before it left behind, so the order of the rows
// is part of the test.
TEST_F(CRendererTest, TheFourteenMenuCommands)
{
    struct Case {
        int id;
        bool active;
        bool ticked;
        char const* effect;
    };
    // The open supplies drawer is why 8244 is expected ticked, and the markers mode set below is
    // why 8278 is. 8254 is ticked because the fixture turned the tooltips on.
    layers.suppliesOpen = true;
    renderer.SetViewModes(kCRendererViewMarkers);
    Case const cases[] = {
        {8234, false, false, ""},
        {8235, false, false, ""},
        {8243, true, false, "commands"},
        {8244, true, true, "supplies"},
        {8245, true, false, ""},
        {8246, false, false, ""},
        {8247, true, false, "zoom default"},
        {8248, true, false, "zoom in"},
        {8249, true, false, "zoom out"},
        {8254, true, true, "tip off"},
        {8255, true, false, ""},
        {8277, true, false, ""},
        {8278, true, true, ""},
        {8279, true, false, ""},
    };
    for (Case const& c : cases) {
        // Both flags start as the opposite of the expected value, so a call that answers true
        // without filling them in fails the comparison.
        bool active = !c.active;
        bool ticked = !c.ticked;
        ASSERT_TRUE(renderer.GetMenuCommandInfo(c.id, &active, &ticked)) << c.id;
        EXPECT_EQ(active, c.active) << c.id;
        EXPECT_EQ(ticked, c.ticked) << c.id;
    }
    bool active = true;
    bool ticked = true;
    EXPECT_FALSE(renderer.GetMenuCommandInfo(8236, &active, &ticked));
    EXPECT_TRUE(active && ticked) << "another owner's command leaves the flags";
    EXPECT_FALSE(renderer.DoMenuCommand(8236));

    for (Case const& c : cases) {
        layers.calls.clear();
        // The answer is true for rows that are inactive too, such as 8234: it tells that the
        // command is one of the renderer's, not that it had an effect. The recorded calls are
        // compared only for rows that name one.
        EXPECT_TRUE(renderer.DoMenuCommand(c.id)) << c.id;
        if (*c.effect != 0) {
            EXPECT_EQ(layers.calls, std::vector<std::string>{c.effect}) << c.id;
        }
    }
    // The three view modes toggled; the lock taken by 8245 was released by
    // 8246, which unlocks whatever holds the layer; the tooltips toggled.
    EXPECT_EQ(renderer.GetViewModes(), kCRendererViewDualChannels | kCRendererViewRegions);
    // Regions alone give route options of 0 in the view mode test further down, so the 0x10 found
    // here goes with the dual channels.
    EXPECT_EQ(renderer.GetGuiRouteOptions(), 0x10u);
    EXPECT_EQ(renderer.GetMasterMode(), 0);
    EXPECT_FALSE(QVPrefs::sShared.GetGeneralShowTooltips());

    // Selection commands follow the select mode; "Lock Sequence To Fit" one sequence.
    renderer.SetMasterModeLocked(0);
    // The select mode alone makes 8234 active. Nothing is selected yet, so 8246, which needs a
    // sequence, stays inactive.
    renderer.GetTreeSelector().SetTreeSelectMode(kCTreeSelectModeInspector, true);
    ASSERT_TRUE(renderer.GetMenuCommandInfo(8234, &active, &ticked));
    EXPECT_TRUE(active);
    ASSERT_TRUE(renderer.GetMenuCommandInfo(8246, &active, &ticked));
    EXPECT_FALSE(active);
    renderer.GetTreeSelector().LowDoObjectSelect(doc.sequences[1], false, 1);
    // The sequence's slate, in a layer of its own.
    LRenderer slateHost(0, true);
    auto* layer = new SlateLayer(slateHost.GetMainPanel(), 0);
    auto* slate = new LSlate(layer, 1, AGSize{100, 100}, kAGNullRect, kLSlateOptionCanBeExclusive, AKString(""));
    // The slate carries the ID of the selected sequence, and the fake is given both. When the
    // renderer asks for the slate of that sequence it gets this one, which was created with the
    // option to become exclusive.
    slate->SetUserID(doc.sequences[1]->GetID());
    layers.exclusiveID = doc.sequences[1]->GetID();
    layers.exclusiveSlate = slate;
    ASSERT_TRUE(renderer.GetMenuCommandInfo(8246, &active, &ticked));
    EXPECT_TRUE(active);
    EXPECT_FALSE(ticked);
    // With one sequence selected the command enters the exclusive mode, which GetMasterMode
    // reports as 2; the plain lock is 1 and unlocked is 0.
    EXPECT_TRUE(renderer.DoMenuCommand(8246));
    EXPECT_EQ(renderer.GetMasterMode(), 2);
    ASSERT_TRUE(renderer.GetMenuCommandInfo(8246, &active, &ticked));
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(renderer.SetMasterModeLocked(1)) << "no plain lock while exclusive";
    EXPECT_TRUE(renderer.DoMenuCommand(8246));
    EXPECT_EQ(renderer.GetMasterMode(), 0) << "choosing it again unlocks";
    // The layer of slates deselected when the exclusive mode began.
    renderer.GetTreeSelector().LowDoObjectSelect(doc.sequences[1], false, 1);
    // The second call adds to the selection and does not replace it. The command needs exactly one
    // sequence: none left it inactive above, one made it active, and two make it inactive again.
    renderer.GetTreeSelector().LowDoObjectSelect(doc.sequences[2], false, 1);
    ASSERT_TRUE(renderer.GetMenuCommandInfo(8246, &active, &ticked));
    EXPECT_FALSE(active) << "two sequences";
}

TEST_F(CRendererTest, NewSlatesStartAtTheDropPointOrTheLayerCentreAndDuplicatesOnTheirOriginals)
{
    auto* panel = new PlacingPanel(renderer.GetDocMainPanel()->GetLayerOfSlates(), &renderer);
    panel->stored = {AGPoint{0, 0}, AGPoint{0, 0}, AGPoint{0, 0}};

    // Three sounds dropped at one point: all start there (the layer of
    // slates then puts them apart), the pointer beside them.
    {
        TellingRunner runner(renderer);
        // The command runs inside the drop, and the runner tells its result to the panel before
        // this call returns. The lambda turns the status into the drop's answer, true for 0.
        EXPECT_TRUE(renderer.RunDropCommand(AGPoint{100, 200}, true, [&] {
            return renderer.GetCommands().NewSequencesWithSounds(AKFilePathArray()) == 0;
        }));
    }
    ASSERT_EQ(panel->placed.size(), 3u);
    for (AGPoint const& p : panel->placed)
        EXPECT_EQ(p, (AGPoint{100, 200}));
    // The panel noted this during the dispatch. Asking the renderer at this point would already
    // give false, as the check after the next one shows.
    EXPECT_TRUE(panel->besidePointer);
    EXPECT_EQ(renderer.GetPasteMode(), kCRendererPasteNone) << "reset after the dispatch";
    EXPECT_FALSE(renderer.IsPasteReferenceBesidePointer());

    // New sequences from the menu: at the layer centre.
    layers.centre = AGPoint{1000, 1000};
    // No drop is open, so the centre decides. It was moved to 1000, 1000 so that it cannot be
    // confused with its default or with the drop point 100, 200.
    renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewWithSounds));
    EXPECT_EQ(panel->placed[1], (AGPoint{1000, 1000}));

    // Duplicates start on what they copy, whatever the grid's step (the
    // layer of slates then puts each beside it).
    for (unsigned int step : {40u, 0u}) {
        // With a step of 40 both x values lie halfway between grid lines, 500 being 12.5 steps and
        // 700 being 17.5. Any snapping would show: 500 would turn into 480 or 520.
        QVPrefs::sShared.SetGuiBackgroundGridStep(step);
        panel->stored = {AGPoint{500, 500}, AGPoint{700, 500}};
        renderer.NotifyGandlerListeners(Result(kQVCmdID_EditDuplicate));
        EXPECT_EQ(panel->placed[0], (AGPoint{500, 500})) << "step " << step;
        EXPECT_EQ(panel->placed[1], (AGPoint{700, 500})) << "step " << step;
    }
    panel->stored = {AGPoint{0, 0}, AGPoint{0, 0}, AGPoint{0, 0}};

    // An undone command prepares nothing.
    renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewWithSounds, kAKTreeActionUndone));
    // The stored place comes back as it was, moved neither to the layer centre nor to the earlier
    // drop point.
    EXPECT_EQ(panel->placed[2], (AGPoint{0, 0}));
}

// The drop point belongs to one drop: only its own command's result takes
// it, whether that command ends made, failed, cancelled or never runs, and
// it is gone once the drop ends. A result told meanwhile (a script's
// command run while the drop's sounds are read) and those after it land as
// they do without a drop.
TEST_F(CRendererTest, ADropPointIsTakenOnlyByItsOwnCommandAndGoesWithTheDrop)
{
    // runs tells whether the drop gets as far as its command, and status is how that command ends.
    // The last row keeps a status of 0, yet its drop has to fail because no command ran.
    struct Row {
        char const* name;
        bool runs;
        int status;
    } const rows[] = {
        {"made", true, 0},
        {"failed", true, -1},
        {"cancelled", true, kAKErrorCancelled},
        {"refused before its command", false, 0},
    };
    layers.centre = AGPoint{1000, 1000};
    AGPoint const drop{100, 200};
    AGPoint const stored{500, 500};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row adds a new panel to the same renderer, so its count of results starts at 0.
        // Only the newest panel is read.
        auto* panel = new PlacingPanel(renderer.GetDocMainPanel()->GetLayerOfSlates(), &renderer);
        panel->stored = {stored};
        std::vector<AGPoint> meanwhile;
        {
            TellingRunner runner(renderer);
            runner.status = row.status;
            // Tells the result of a different command while the drop is open, and copies the
            // places at once, because the drop's own result would overwrite them.
            runner.during = [&] {
                renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewWithEmptyTrack));
                meanwhile = panel->placed;
            };
            bool const ran = renderer.RunDropCommand(drop, true, [&] {
                if (!row.runs) {
                    // Without a command the runner never gets to call during, so it is called by
                    // hand to let the other result fall into this drop as well.
                    runner.during();
                    return false;
                }
                return renderer.GetCommands().NewSequencesWithSounds(AKFilePathArray()) == 0;
            });
            EXPECT_EQ(ran, row.runs && row.status == 0);
        }
        EXPECT_EQ(meanwhile, std::vector<AGPoint>{stored}) << "a result told during the drop took its point";
        if (row.runs && row.status == 0) {
            // One result came from during and one from the drop's own command. Where the command
            // made nothing, only the first is counted.
            EXPECT_EQ(panel->results, 2);
            EXPECT_EQ(panel->placed, std::vector<AGPoint>{drop}) << "the drop's own slates left its point";
        } else {
            EXPECT_EQ(panel->results, 1) << "a result told for a command that made nothing";
        }

        // After the drop: New Sequence at its stored place, New Sequences
        // With Sounds at the layer centre.
        renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewWithEmptyTrack));
        // The two commands are checked because they differ without a drop: this one keeps the
        // stored 500, 500, the next goes to the centre 1000, 1000. A drop point left behind would
        // show as 100, 200.
        EXPECT_EQ(panel->placed, std::vector<AGPoint>{stored});
        EXPECT_FALSE(panel->besidePointer);
        renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewWithSounds));
        EXPECT_EQ(panel->placed, std::vector<AGPoint>{layers.centre});
        EXPECT_FALSE(panel->besidePointer);
    }
}

TEST_F(CRendererTest, PasteIntoAnotherWindowShiftsByTheMoveOfTheView)
{
    layers.centre = AGPoint{1000, 1000};
    // A copy notes the centre of the view it was made in. The note is a static member shared by
    // all renderers, which is how a second window can work out its shift later.
    renderer.NotifyGandlerListeners(Result(kQVCmdID_EditCopy));
    EXPECT_EQ(CRenderer::sLastCopyLayerCtr, (AGPoint{1000, 1000}));

    GandlerDoc other;
    FakeLayers otherLayers;
    otherLayers.centre = AGPoint{1300, 900};
    CRenderer second(&other.document);
    second.SetLayers(&otherLayers);
    auto* panel = new PlacingPanel(second.GetDocMainPanel()->GetLayerOfSlates(), &second);
    panel->stored = {AGPoint{990, 1010}};
    second.NotifyGandlerListeners(Result(kQVCmdID_EditPaste));
    ASSERT_EQ(panel->placed.size(), 1u);
    // The view moved from 1000, 1000 at the copy to 1300, 900 at the paste, a shift of 300, -100.
    // So 990, 1010 becomes 1290, 910.
    EXPECT_EQ(panel->placed[0], (AGPoint{1290, 910}));
    panel->storedFlag = false;
    second.NotifyGandlerListeners(Result(kQVCmdID_EditPaste));
    EXPECT_EQ(panel->placed[0], (AGPoint{990, 1010})) << "a slate without a stored place keeps it";
    second.SetLayers(nullptr);
}

TEST_F(CRendererTest, SetUserSettingsInAllItsCases)
{
    AKDictionary one;
    one.SetValue("A", AKValueSetasUInt(1));
    AKDictionary two;
    two.SetValue("A", AKValueSetasUInt(2));
    two.SetValue("B", AKValueSetasUInt(3));
    AKDictionary const empty;
    struct Case {
        bool exists;
        bool merge;
        AKDictionary const* given;
        char const* after;  // "-" absent, else the values of A and B
    };
    // Eight rows cover the three choices: an entry exists or not, merge or replace, empty or
    // filled settings. Replacing with an empty dictionary removes the entry, merging an empty one
    // keeps it, and merging filled settings overwrites A and adds B.
    Case const cases[] = {
        {false, false, &empty, "-"}, {false, true, &empty, "-"}, {false, false, &two, "2 3"},
        {false, true, &two, "2 3"},  {true, false, &empty, "-"}, {true, true, &empty, "1 0"},
        {true, false, &two, "2 3"},  {true, true, &two, "2 3"},
    };
    for (Case const& c : cases) {
        AKDictionary gui;
        if (c.exists) {
            AKDictionary stored;
            stored.SetValue("A", AKValueSetasUInt(1));
            gui.SetValue("Layer", AKValueSetasAKDictionary(stored));
        }
        CRenderer r(&doc.document);
        // Settings are kept only during the walks: fill them as a walk would.
        r.ApplyUserSettingsToRenderer(gui);
        // Sets up the starting state of the row: the stored dictionary if there is one, otherwise
        // an empty one, which must not count as an entry.
        r.SetUserSettings(AKString("Layer"), gui.IsEmpty() ? empty : AKValueGetasAKDictionary(gui.GetValue("Layer")),
                          false);
        r.SetUserSettings(AKString("Layer"), *c.given, c.merge);
        r.SetUserSettings(AKString(""), two, false);
        AKDictionary const got = r.GetUserSettings(AKString("Layer"));
        // The dash stays when there is no entry. A missing B reads as 0, so an empty merge into A
        // = 1 shows as "1 0".
        std::string text = "-";
        if (!got.IsEmpty())
            text = std::to_string(AKValueGetasUInt(got.GetValue("A"), true)) + " " +
                   std::to_string(AKValueGetasUInt(got.GetValue("B"), true));
        EXPECT_EQ(text, c.after) << "exists " << c.exists << " merge " << c.merge << " empty " << c.given->IsEmpty();
        EXPECT_TRUE(r.GetUserSettings(AKString("")).IsEmpty());
    }
}

TEST_F(CRendererTest, GlobalSettingsRoundTrip)
{
    ASSERT_TRUE(renderer.SetFocusedPlayerID(doc.player->GetID()));
    ASSERT_TRUE(renderer.SetViewModes(kCRendererViewMarkers | kCRendererViewRegions));
    AKDictionary gui;
    renderer.GrabUserSettingsFromRenderer(&gui);
    AKDictionary const global = AKValueGetasAKDictionary(gui.GetValue("Global"));
    // The markers and regions bits set above, joined into 6.
    EXPECT_EQ(AKValueGetasUInt(global.GetValue("ViewModes"), true), 6u);
    EXPECT_EQ(AKValueGetasAKNodeID(global.GetValue("FocusedID")), doc.player->GetID());

    // A new renderer on the same document has neither modes nor focus of its own, so what it
    // reports after the walk came from the dictionary.
    CRenderer restored(&doc.document);
    restored.ApplyUserSettingsToRenderer(gui);
    EXPECT_EQ(restored.GetViewModes(), 6u);
    EXPECT_EQ(restored.GetFocusedPlayerID(), doc.player->GetID());
    EXPECT_TRUE(restored.GetUserSettings(AKString("Global")).IsEmpty()) << "the copy is cleared after the walk";

    QVPrefs::sShared.SetPlayerUseKeyboardFocus(false);
    CRenderer unfocused(&doc.document);
    unfocused.ApplyUserSettingsToRenderer(gui);
    EXPECT_EQ(unfocused.GetFocusedPlayerID(), kAKNullNodeID) << "no focus without the keyboard focus setting";

    AKDictionary badID;
    AKDictionary badGlobal;
    // The ID belongs to a track that exists in the document, so the refusal rests on its kind and
    // not on a failed search.
    badGlobal.SetValue("FocusedID", AKValueSetasAKNodeID(doc.sequences[0]->GetFLSubTracks()[0]->GetID()));
    badID.SetValue("Global", AKValueSetasAKDictionary(badGlobal));
    // Has to be on again here. With the preference off the focus would be refused for that reason
    // alone, and the check of the track would prove nothing.
    QVPrefs::sShared.SetPlayerUseKeyboardFocus(true);
    CRenderer track(&doc.document);
    track.ApplyUserSettingsToRenderer(badID);
    EXPECT_EQ(track.GetFocusedPlayerID(), kAKNullNodeID) << "a track is no player";
}

TEST_F(CRendererTest, ALockedLayerStartsNoDragAndTellsWhy)
{
    // The argument 2 switches the lock over: the first call gives mode 1, the second below gives
    // 0. The answer tells whether the mode changed, so asking for 0 when it is 0 already returns
    // false.
    EXPECT_TRUE(renderer.SetMasterModeLocked(2));
    EXPECT_EQ(renderer.GetMasterMode(), 1);
    LDragSource drag;
    EXPECT_FALSE(renderer.StartDragAndDrop(renderer.GetMainPanel(), AGPoint{1, 1}, drag, kLDragCopyNever));
    EXPECT_EQ(layers.calls, std::vector<std::string>{"hint Warn:Locked"});
    EXPECT_TRUE(renderer.SetMasterModeLocked(2));
    EXPECT_EQ(renderer.GetMasterMode(), 0);
    EXPECT_FALSE(renderer.SetMasterModeLocked(0));
}

TEST_F(CRendererTest, ResultsRevalidateTheFocusAndApplyTheScaleFactor)
{
    ASSERT_TRUE(renderer.SetFocusedPlayerID(doc.player->GetID()));
    // The focus is now out of date, but the renderer keeps it until a result makes it check again.
    // The results below show which ones do.
    QVPrefs::sShared.SetPlayerUseKeyboardFocus(false);
    // A pasteboard-only result (a copy) leaves the focus alone.
    renderer.NotifyGandlerListeners(Result(kQVCmdID_EditCopy, kAKTreeActionDone | kAKTreeActionPasteboard));
    EXPECT_EQ(renderer.GetFocusedPlayerID(), doc.player->GetID());
    renderer.NotifyGandlerListeners(Result(kQVCmdID_EditCopy, 0));
    EXPECT_EQ(renderer.GetFocusedPlayerID(), doc.player->GetID()) << "no done, undone or redone bit";
    // A redone result counts like a done one, and it does not concern the pasteboard alone, so the
    // focus is checked and given up.
    renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewEmpty, kAKTreeActionRedone | kAKTreeActionCreated));
    EXPECT_EQ(renderer.GetFocusedPlayerID(), kAKNullNodeID);

    unsigned int const kept = QVPrefs::sShared.GetGuiMainScaleFactorMode();
    QVPrefs::sShared.SetGuiMainScaleFactorMode(2);
    // The factor is compared after a result, since that is when the renderer takes it from the
    // preferences.
    renderer.NotifyGandlerListeners(Result(kQVCmdID_SequenceNewEmpty));
    EXPECT_EQ(renderer.GetMainScaleFactor(), QVPrefs::sShared.GetGuiMainScaleFactor());
    QVPrefs::sShared.SetGuiMainScaleFactorMode(kept);
}

TEST_F(CRendererTest, TooltipsAreOneSettingAndFollowThePointer)
{
    unsigned int const stamp = QVPrefs::sShared.GetChangeStamp();
    // 1 asks for on and 2 switches over, as the two later calls show: the first turns the tooltips
    // off, the second on again. False means that nothing changed.
    EXPECT_FALSE(renderer.SetShowTooltips(1)) << "already on";
    renderer.DoMouseMove(kLTouchMove, 0, AGPoint{5, 6}, 1.0);
    // The exit carries the same 5, 6 as the move. The fake records "tip off" only for 0, 0, so the
    // renderer must have passed on another point than the one it got.
    renderer.DoMouseMove(kLTouchExit, 0, AGPoint{5, 6}, 1.0);
    EXPECT_EQ(layers.calls, (std::vector<std::string>{"tip", "tip off"}));

    layers.calls.clear();
    EXPECT_TRUE(renderer.SetShowTooltips(2));
    EXPECT_FALSE(QVPrefs::sShared.GetGeneralShowTooltips());
    EXPECT_TRUE(QVPrefs::sShared.IsModified());
    EXPECT_NE(QVPrefs::sShared.GetChangeStamp(), stamp);
    EXPECT_EQ(layers.calls, std::vector<std::string>{"tip off"}) << "turning them off hides the tooltip first";
    layers.calls.clear();
    renderer.DoMouseMove(kLTouchMove, 0, AGPoint{7, 8}, 1.0);
    EXPECT_TRUE(layers.calls.empty()) << "no tooltip while they are off";
    EXPECT_TRUE(renderer.SetShowTooltips(2));
    EXPECT_TRUE(QVPrefs::sShared.GetGeneralShowTooltips());
}

TEST_F(CRendererTest, ViewModesMarkTheDocumentModified)
{
    doc.document.SetModified(0);
    // The modes are 0 already, so the call changes nothing and must not mark the document. The
    // next one has something to change.
    EXPECT_FALSE(renderer.SetViewModes(0));
    EXPECT_EQ(doc.document.GetModifiedLevel(), 0u);
    EXPECT_TRUE(renderer.SetViewModes(kCRendererViewRegions));
    EXPECT_GE(doc.document.GetModifiedLevel(), 1u);
    EXPECT_EQ(renderer.GetGuiRouteOptions(), 0u);
    // The stamp is read after the mode change above, so anything that change added to it stays out
    // of the comparison.
    unsigned int const stamp = renderer.GetTreeSelector().GetChangeStamp();
    renderer.SetDocumentNeedsUpdateMenuBar();
    EXPECT_EQ(renderer.GetTreeSelector().GetChangeStamp(), stamp + 1) << "the menu bar follows the selector's stamp";
}

// A panel that catches touches, so that a drag can start from it.
class TouchPanel : public LPanel
{
public:
    // Covers 0 to 100 on both axes, so the touches at 10, 10 land on it.
    TouchPanel(LPanel* parent) : LPanel(parent, 0) { SetBounds(AGRect{0, 0, 100, 100}); }
    void DrawPanelSelf(AGLContext const&) const override {}
    bool DoTouchCatchSelf(AGPoint const&, unsigned int, LKeyModifier, LTouchEventRequire*) const override
    {
        return true;
    }
};

TEST_F(CRendererTest, DraggingATreeObjectOpensTheCommandPopup)
{
    renderer.ResizeRenderer(AGRect{0, 0, 400, 300});
    auto* panel = new TouchPanel(renderer.GetDocMainPanel()->GetControlLayer());
    struct Case {
        char const* type;
        AKNodeID id;
        char const* popup;
    };
    AKNodeID const seq = doc.sequences[0]->GetID();
    // Kept in a variable of its own because the table holds plain character pointers; the string
    // must outlive the loop over the cases.
    std::string const expected = "popup Sequence " + std::to_string(seq);
    Case const cases[] = {
        {"Sequence", seq, expected.c_str()},
        {"Provider", seq, ""},                               // not a tree object
        {"Sequence", doc.sequences[0]->ParentNodeID(), ""},  // a folder: no object
    };
    for (Case const& c : cases) {
        layers.calls.clear();
        // Each round is a full cycle of down, drag, abort and up, so the next case starts with no
        // touch or drag left over.
        renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{10, 10}, 1.0);
        LDragSource drag;
        drag.SetParameter(kLDragSourceKeyType, AKValueSetasAKString(AKString(c.type)));
        drag.SetParameter(kLDragSourceKeyID, AKValueSetasAKNodeID(c.id));
        // The drag starts in all three cases. Only the popup depends on whether type and ID
        // together name an object of the tree.
        EXPECT_TRUE(renderer.StartDragAndDrop(panel, AGPoint{10, 10}, drag, kLDragCopyWithAlt)) << c.type;
        std::vector<std::string> const want =
            *c.popup != 0 ? std::vector<std::string>{c.popup} : std::vector<std::string>{};
        EXPECT_EQ(layers.calls, want) << c.type;
        renderer.AbortCurrentDraggingEvent();
        renderer.DoTouchEvent(kLTouchUp, 1, 0, AGPoint{10, 10}, 1.1);
    }
}

TEST_F(CRendererTest, RevealingTheSelectionRevealsItsFirstObject)
{
    // The fake answers true for any ID, so both refusals are the renderer's own. The single entry
    // compared at the end shows that neither reached the layers.
    EXPECT_FALSE(renderer.DoAnimatedRevealCurrentSelection()) << "nothing selected";
    EXPECT_FALSE(renderer.DoAnimatedRevealPanel(0));
    renderer.GetTreeSelector().SetTreeSelectMode(kCTreeSelectModeInspector, true);
    renderer.GetTreeSelector().LowDoObjectSelect(doc.sequences[2], false, 1);
    EXPECT_TRUE(renderer.DoAnimatedRevealCurrentSelection());
    EXPECT_EQ(layers.calls, std::vector<std::string>{"reveal " + std::to_string(doc.sequences[2]->GetID())});
}
