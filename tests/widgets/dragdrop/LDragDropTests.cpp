// Drag and drop between panels, files from the system and files dragged
// out to the system, driven through the renderer's entry points.

#include "tests/support/EnvironmentSkip.h"
#include "foundation/values/AKValueTyped.h"
#include "widgets/dragdrop/LDropTarget.h"

#include "tests/graphics/support/AGLMesaContext.h"
#include "tests/widgets/support/LWidgetFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <functional>
#include <vector>

namespace {

// Follows drags from the press that starts them to their end, using panels that record what they
// are told. The source panel asks for the drag inside its touch handler; after that, the touch
// events sent by the test go to the drag tracker, which tells the target enter, over, leave or
// drop. This target notes each call and answers with its preset hint and acceptance. Releases that
// no target takes are collected in the renderer's aborted list. Files from the system follow the
// same path without a source panel, while files going out use a second tracker, a host callback
// and a performer.
class TargetPanel : public LTestPanel, public LDropTarget
{
public:
    TargetPanel(LPanel* parent, AGRect const& bounds, char const* type) : LTestPanel(parent, bounds)
    {
        dragType = type;
    }
    bool ListenToDragSource(LPanel* source, LDragMode mode, bool copying, AGPoint const& point, LDragSource const& drag,
                            AKString& h) override
    {
        // The five lists grow together, so the same index in each of them belongs to the same
        // call.
        modes.push_back(mode);
        sources.push_back(source);
        copies.push_back(copying);
        points.push_back(point);
        labels.push_back(drag.GetLabel().c_str());
        h = hint;
        // Runs after the call was recorded and before the answer is returned, so the tracker is
        // still inside the drop while the command works.
        if (mode == kLDragDrop && onDrop)
            onDrop();
        return accept;
    }
    // What the drop's command does while it runs.
    std::function<void()> onDrop;
    std::vector<LDragMode> modes;
    // Only compared, never followed: nullptr stands for files from the system or for a source
    // panel that was deleted.
    std::vector<LPanel*> sources;
    std::vector<bool> copies;
    std::vector<AGPoint> points;
    std::vector<std::string> labels;
    AKString hint;
    // Returned for each mode, not just for the drop.
    bool accept = true;
};

// Writes no file; it notes the label and the path it was asked to write to, as "Take ->
// /desk/out.wav".
class Performer : public LDragFileToSystemPerformer
{
public:
    void PerformDragFileToSystem(LDragSource const& drag, AKFilePath const& path) override
    {
        written.push_back(std::string(drag.GetLabel().c_str()) + " -> " + path.c_str());
    }
    std::vector<std::string> written;
};

// The type is not an argument of LDragSource: it travels in the parameters as a string under
// kLDragSourceKeyType.
LDragSource Source(char const* label, char const* type)
{
    AKDictionary parameters;
    AKValue value;
    value.SetasAKString(AKString(type));
    parameters.SetValue(kLDragSourceKeyType, value);
    return LDragSource(AKString(label), parameters);
}

class LDragDropTest : public ::testing::Test
{
protected:
    LDragDropTest()
    {
        // Needed for the source to receive the press from which StartDrag begins the drag.
        source.catchesTouch = true;
        source.dragType = "Track";
    }
    // A down on the source that starts a drag of the kind at the down.
    void StartDrag(LDragCopyKind kind, AGPoint at = AGPoint{50, 50})
    {
        // The handler stays in the source after this function returns, so kind and at are captured
        // by value; references to them would dangle.
        source.onTouch = [this, kind, at](LTouchEvent const& e) {
            if (e.state == kLTouchDown)
                started = renderer.StartDragAndDrop(&source, at, Source("Track 1", "Track"), kind);
        };
        // The press is at (50, 50) whatever the drag's start point is. A different start point
        // gives the tip an offset to glide over.
        renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 1.0);
    }
    // The time is fixed, as the tests that depend on time call DoScheduleAll with their own.
    void Event(LTouchState state, AGPoint p, LKeyModifier mods = 0) { renderer.DoTouchEvent(state, 1, mods, p, 1.1); }

    // The order of the members matters: the panels need a living renderer when they are built, and
    // they are destroyed before it.
    LFakeServices services;
    LTestRenderer renderer;
    LTestPanel source{renderer.Main(), AGRect{0, 0, 100, 100}};
    // Between the source, which ends at x 100, and this panel lies empty ground, so a point at x
    // 150 is over neither.
    TargetPanel target{renderer.Main(), AGRect{200, 0, 300, 100}, "Track"};
    // The answer of the last StartDragAndDrop made from the source's handler.
    bool started = false;
};

// The same, drawn into a software GL context of 400 x 300.
class LDragDropDrawnTest : public LDragDropTest
{
protected:
    void SetUp() override
    {
        if (!mesa.IsReady())
            ORVEL_SKIP_FOR_ENVIRONMENT() << "no OSMesa context";
        context.options = 0;
    }

    // The same size as the context below, so the probe coordinates match those of the view.
    AGLMesaContext mesa{400, 300};
    AGLStartedLayer layer;
    AGLContext context{static_cast<AGLNativePort*>(nullptr), AGSize{400, 300}};
};

}  // namespace

TEST(LDragSourceTest, TheTypeFollowsTheParameters)
{
    LDragSource drag = Source("label", "Player");
    EXPECT_EQ(drag.GetType(), AKString("Player"));
    AKValue number;
    number.SetasInteger(4);
    // A parameter of the wrong kind does not leave the old "Player" standing: the type follows at
    // once and becomes empty.
    drag.SetParameter(kLDragSourceKeyType, number);
    EXPECT_TRUE(drag.GetType().IsEmpty()) << "not a string";
    AKValue text;
    text.SetasAKString(AKString("Slate"));
    drag.SetParameter(kLDragSourceKeyType, text);
    EXPECT_EQ(drag.GetType(), AKString("Slate"));
    // A new dictionary replaces the old one as a whole, so the type "Slate" goes with it.
    drag.SetParameters(AKDictionary());
    EXPECT_TRUE(drag.GetType().IsEmpty());
    drag.Clear();
    EXPECT_TRUE(drag.GetLabel().IsEmpty());
}

TEST_F(LDragDropTest, TheTargetHearsEnterOverLeaveAndDropButTheSourceNothing)
{
    StartDrag(kLDragCopyNever);
    ASSERT_TRUE(started);
    EXPECT_EQ(source.TouchStates(), (std::vector<LTouchState>{kLTouchDown, kLTouchAbort})) << "the touch gave way";
    EXPECT_FALSE(renderer.StartDragAndDrop(&source, AGPoint{}, Source("x", "Track"), 0)) << "one drag at a time";

    Event(kLTouchDrag, {60, 50});  // over the source, which catches its own type
    Event(kLTouchDrag, {250, 50});
    Event(kLTouchDrag, {260, 40});
    Event(kLTouchDrag, {150, 50});
    Event(kLTouchDrag, {250, 60});
    Event(kLTouchUp, {250, 60});
    // x 250 enters, 260 moves over, 150 leaves and 250 enters again. The release at the last drag
    // point adds only the drop, with no further over.
    EXPECT_EQ(target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragOver, kLDragLeave, kLDragEnter, kLDragDrop}));
    EXPECT_EQ(target.sources[0], &source);
    EXPECT_EQ(target.points.back(), (AGPoint{50, 60})) << "local coordinates";
    EXPECT_TRUE(renderer.aborted.empty());
    EXPECT_FALSE(renderer.GetDragTracker().IsActive());
    // These two are the down and the abort from the start of the drag.
    EXPECT_EQ(source.touches.size(), 2u) << "no touch events during the drag";

    // Released over the source itself: no drop, the drop is aborted.
    StartDrag(kLDragCopyNever);
    // The source catches the "Track" type but is not an LDropTarget, so a release over it has no
    // taker.
    Event(kLTouchDrag, {70, 50});
    Event(kLTouchUp, {70, 50});
    EXPECT_EQ(target.modes.size(), 5u);
    ASSERT_EQ(renderer.aborted.size(), 1u);
    EXPECT_EQ(renderer.aborted[0], (AGPoint{70, 50}));
}

TEST_F(LDragDropTest, ARefusedDropAndAReleaseOutsideTheViewAbort)
{
    // A refusing target is still told of the drop; its answer then turns the drop into an abort.
    target.accept = false;
    StartDrag(kLDragCopyNever);
    Event(kLTouchDrag, {250, 50});
    Event(kLTouchUp, {250, 50});
    EXPECT_EQ(target.modes.back(), kLDragDrop);
    EXPECT_EQ(renderer.aborted.size(), 1u);

    target.modes.clear();
    StartDrag(kLDragCopyNever);
    Event(kLTouchDrag, {250, 50});
    // Goes to the tracker directly and names the target as the panel under the pointer. The point
    // lies outside the bounds passed along, and that counts for more than the panel.
    renderer.GetDragTracker().TreatEvent(&target, kLTouchUp, 0, AGPoint{-1, -1}, renderer.GetRendererBounds());
    EXPECT_EQ(target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragLeave})) << "leave, not drop";
    EXPECT_EQ(renderer.aborted.size(), 2u);
}

TEST_F(LDragDropTest, AReleaseWhereNoDragCameFirstGoesToThePanelUnderIt)
{
    // A panel in front of part of the target that catches the drag without
    // taking drops (as a drawer does): what is released over it is dropped
    // nowhere.
    LTestPanel front{renderer.Main(), AGRect{250, 0, 300, 100}};
    // The same type as the target's, so the drag is caught here and not passed on to the target
    // behind.
    front.dragType = "Track";
    StartDrag(kLDragCopyNever);
    // x 220 is over the part of the target left free, and the release at 280 is over the front
    // panel. The target is therefore left at the release.
    Event(kLTouchDrag, {220, 50});
    Event(kLTouchUp, {280, 50});
    EXPECT_EQ(target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragLeave})) << "no drop behind the front panel";
    ASSERT_EQ(renderer.aborted.size(), 1u);
    EXPECT_EQ(renderer.aborted[0], (AGPoint{280, 50}));

    // From over nothing straight onto the target: it is entered and takes
    // the drop at the release point.
    target.modes.clear();
    StartDrag(kLDragCopyNever);
    Event(kLTouchDrag, {150, 50});
    Event(kLTouchUp, {220, 40});
    // Both come from the one release, since the drag before it was over nothing.
    EXPECT_EQ(target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragDrop}));
    EXPECT_EQ(target.points.back(), (AGPoint{20, 40}));
    // Still the one abort from the first half, so this drop added none.
    EXPECT_EQ(renderer.aborted.size(), 1u);
    EXPECT_FALSE(renderer.GetDragTracker().IsActive());
}

TEST_F(LDragDropTest, TheAltKeyTogglesCopyingWithoutMotion)
{
    StartDrag(kLDragCopyWithAlt);
    Event(kLTouchDrag, {250, 50});
    EXPECT_EQ(target.copies.back(), false);
    // Emptied so that the list below holds only the cursors set by the changes of the key.
    services.cursors.clear();
    // No touch event is sent: the scheduled frame brings the state of the keys, and the tracker
    // compares it with the last one.
    renderer.DoScheduleAll(1.2, kLModifierAlt);
    EXPECT_EQ(target.modes.back(), kLDragOver) << "told without motion";
    EXPECT_EQ(target.copies.back(), true);
    EXPECT_EQ(services.cursors, (std::vector<std::string>{"copy"}));
    std::size_t const told = target.modes.size();
    renderer.DoScheduleAll(1.3, kLModifierAlt);
    EXPECT_EQ(target.modes.size(), told) << "nothing new without a change";
    // Letting go of the key is a change as well, so the target is told again and the arrow
    // returns.
    renderer.DoScheduleAll(1.4, 0);
    EXPECT_EQ(services.cursors, (std::vector<std::string>{"copy", "arrow"}));
    EXPECT_EQ(target.copies.back(), false);
}

TEST_F(LDragDropTest, TheTargetsHintGoesBeforeTheLabel)
{
    target.hint = "Copy to";
    StartDrag(kLDragCopyNever);
    Event(kLTouchDrag, {250, 50});
    EXPECT_EQ(renderer.GetDragTracker().GetTip().GetLabel(), AKString("Copy to Track 1"));
    Event(kLTouchDrag, {150, 50});
    // The hint belongs to the target and goes when the drag leaves it; the label alone remains.
    EXPECT_EQ(renderer.GetDragTracker().GetTip().GetLabel(), AKString("Track 1"));
}

TEST_F(LDragDropTest, TheTipGlidesToThePointer)
{
    StartDrag(kLDragCopyNever, AGPoint{10, 90});
    LRendPisterDragger const& dragger = renderer.GetDragTracker();
    // The start point minus the pointer: 10 - 50 = -40 and 90 - 50 = 40.
    EXPECT_EQ(dragger.GetOffset(), (AGPoint{-40, 40}));
    std::vector<double> offsets;
    // The limit of 12 frames ends the loop even if the offset never reaches zero; the count below
    // then fails instead of the test hanging.
    for (int frame = 0; frame < 12 && dragger.GetOffset() != kAGNullPoint; ++frame) {
        renderer.DoScheduleAll(1.0 + frame * 0.02, 0);
        offsets.push_back(dragger.GetOffset().y);
    }
    // 40 × 0.75^n: 30, 22.5, 16.9, 12.7, 9.5, 7.1, 5.3, 4.004 (still above
    // 4), then 3.003 snaps to the pointer.
    ASSERT_EQ(offsets.size(), 9u);
    // The first entry is taken after one step, so index 7 holds the result of eight.
    EXPECT_DOUBLE_EQ(offsets[7], 40 * std::pow(0.75, 8));
    EXPECT_EQ(offsets[8], 0.0);
    EXPECT_EQ(dragger.GetOffset().x, 0.0);
}

TEST_F(LDragDropDrawnTest, TheTipIsDrawnWithItsLeftEndAtThePointer)
{
    StartDrag(kLDragCopyNever);
    // Over no panel, so the pixels around the tip show the plain background.
    Event(kLTouchDrag, {150, 200});
    LFloatingTip const& tip = renderer.GetDragTracker().GetTip();
    EXPECT_EQ(tip.GetHeight(), 27.0) << "18-point font at scale factor 1";
    renderer.DrawRenderer(context);
    EXPECT_EQ(mesa.Pixel(146, 200), kLAppearDefaultMainBackgroundColor);
    EXPECT_EQ(mesa.Pixel(155, 200), kAGColorWhite) << "the capsule's left end";
    // 16 units above the pointer is more than half of the height of 27, so a tip centred on the
    // pointer does not reach it.
    EXPECT_EQ(mesa.Pixel(155, 216), kLAppearDefaultMainBackgroundColor);
    // The width depends on the measured label, so the right end is taken from the tip itself: 5
    // units inside it is white, 3 units beyond it is background.
    EXPECT_EQ(mesa.Pixel(int(150 + tip.GetWidth()) - 5, 200), kAGColorWhite);
    EXPECT_EQ(mesa.Pixel(int(150 + tip.GetWidth()) + 3, 200), kLAppearDefaultMainBackgroundColor);

    // No tip once the drag ended.
    Event(kLTouchUp, {150, 200});
    // Pixel() reads what was last drawn, so the end of the drag shows only after another draw.
    renderer.DrawRenderer(context);
    EXPECT_EQ(mesa.Pixel(155, 200), kLAppearDefaultMainBackgroundColor);
}

// A drop's command may run long, the view drawn meanwhile (a read of sound
// files): the tip is gone from the first frame after the release, and what
// comes during the command is swallowed.
TEST_F(LDragDropDrawnTest, TheTipIsGoneWhileTheDropsCommandRuns)
{
    StartDrag(kLDragCopyNever);
    Event(kLTouchDrag, {250, 50});
    renderer.DrawRenderer(context);
    AGColor const withTip = mesa.Pixel(255, 50);
    // Starts as the colour with the tip, so the comparison below also fails if the command never
    // ran.
    AGColor duringDrop = withTip;
    bool refreshAsked = false;
    target.onDrop = [&] {
        // Asked before the draw that follows, so it tells what the release itself had requested.
        refreshAsked = renderer.IsShouldRefresh();
        renderer.DrawRenderer(context);
        duringDrop = mesa.Pixel(255, 50);
        // Sent from inside the drop. Were it passed on, the target would record another mode
        // besides enter and drop.
        Event(kLTouchDrag, {260, 60});
    };
    Event(kLTouchUp, {250, 50});
    ASSERT_EQ(target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragDrop})) << "the drag during the drop was heard";
    // A frame drawn after the drag ended gives the colour of the bare target, to which the other
    // two are compared.
    renderer.DrawRenderer(context);
    AGColor const after = mesa.Pixel(255, 50);
    EXPECT_NE(withTip, after) << "no tip drawn while dragging";
    EXPECT_EQ(duringDrop, after) << "the tip is drawn while the drop's command runs";
    EXPECT_TRUE(refreshAsked) << "the view is not redrawn without its tip";
    EXPECT_FALSE(renderer.GetDragTracker().IsActive());
}

TEST_F(LDragDropTest, AnAbortedDragSwallowsEventsUntilTheRelease)
{
    StartDrag(kLDragCopyNever);
    Event(kLTouchDrag, {250, 50});
    EXPECT_TRUE(renderer.AbortCurrentDraggingEvent());
    // The drag is already aborted, so a second call finds nothing to abort, although the tracker
    // stays active until the release.
    EXPECT_FALSE(renderer.AbortCurrentDraggingEvent());
    EXPECT_EQ(target.modes.back(), kLDragLeave);
    EXPECT_EQ(renderer.aborted.size(), 1u);
    Event(kLTouchDrag, {260, 50});
    // The pointer is still over the target, but an aborted drag tells it nothing after the leave.
    EXPECT_EQ(target.modes.back(), kLDragLeave);
    EXPECT_TRUE(renderer.GetDragTracker().IsActive());
    Event(kLTouchUp, {260, 50});
    EXPECT_FALSE(renderer.GetDragTracker().IsActive());
    // The release only ends the swallowing and does not count as a second abort.
    EXPECT_EQ(renderer.aborted.size(), 1u);
}

TEST_F(LDragDropTest, DeletingTheSourceOrTheTargetLeavesTheDragRunning)
{
    // Both panels are raw pointers because the test deletes them in the middle of the drag.
    auto* doomed = new TargetPanel(renderer.Main(), AGRect{300, 0, 400, 100}, "Track");
    auto* heapSource = new LTestPanel(renderer.Main(), AGRect{0, 200, 100, 300});
    heapSource->catchesTouch = true;
    heapSource->onTouch = [&](LTouchEvent const& e) {
        if (e.state == kLTouchDown)
            renderer.StartDragAndDrop(heapSource, AGPoint{50, 250}, Source("Track 2", "Track"), kLDragCopyNever);
    };
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 250}, 1.0);
    ASSERT_TRUE(renderer.GetDragTracker().IsActive());
    Event(kLTouchDrag, {350, 50});
    EXPECT_EQ(renderer.GetDragTracker().GetTarget(), doomed);
    // Deleted while it is the current target: the tracker has to forget the pointer, or the next
    // drag event would send a leave to a dead panel.
    delete doomed;
    EXPECT_EQ(renderer.GetDragTracker().GetTarget(), nullptr);
    delete heapSource;
    EXPECT_EQ(renderer.GetDragTracker().GetSourcePanel(), nullptr);
    Event(kLTouchDrag, {250, 50});
    Event(kLTouchUp, {250, 50});
    EXPECT_EQ(target.modes, (std::vector<LDragMode>{kLDragEnter, kLDragDrop}));
    // The target gets nullptr instead of the deleted panel, so a drop handler must not rely on
    // having a source.
    EXPECT_EQ(target.sources.back(), nullptr);
    // The label outlives the panel that started the drag, so the drag data does not depend on that
    // panel.
    EXPECT_EQ(target.labels.back(), "Track 2");
}

TEST_F(LDragDropTest, FilesFromTheSystem)
{
    TargetPanel files(renderer.Main(), AGRect{300, 0, 400, 100}, kLDragSourceTypeSystemFiles);
    // The label follows the number of paths: a fixed text for none, the name without its folder
    // for one, and a count for more.
    struct Case {
        AKFilePathArray paths;
        char const* label;
    } const cases[] = {
        {{}, "NO FILE"},
        {{AKFilePath("/music/take one.wav")}, "take one.wav"},
        {{AKFilePath("/a.wav"), AKFilePath("/b.aif")}, "2 Items"},
    };
    for (Case const& c : cases) {
        files.modes.clear();
        ASSERT_TRUE(renderer.StartDragFilesFromSystem(c.paths, AGPoint{350, 50}));
        // Refused while the first drag runs, just as with drags between panels.
        EXPECT_FALSE(renderer.StartDragFilesFromSystem(c.paths, AGPoint{350, 50}));
        Event(kLTouchDrag, {350, 60});
        Event(kLTouchUp, {350, 60});
        // Starting over the panel tells it nothing yet; the first drag event brings the enter,
        // otherwise an over would stand between the two.
        ASSERT_EQ(files.modes, (std::vector<LDragMode>{kLDragEnter, kLDragDrop}));
        EXPECT_EQ(files.labels.back(), c.label);
        EXPECT_EQ(files.sources.back(), nullptr);
    }
    // Leaving the view: an up at (-1, -1) tells the target "leave".
    files.modes.clear();
    renderer.StartDragFilesFromSystem({AKFilePath("/a.wav")}, AGPoint{350, 50});
    Event(kLTouchDrag, {350, 60});
    Event(kLTouchUp, {-1, -1});
    EXPECT_EQ(files.modes, (std::vector<LDragMode>{kLDragEnter, kLDragLeave}));

    // Not while a touch runs.
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 2.0);
    // The source has no touch handler here, so the press started no drag: the running touch alone
    // is the reason for the refusal.
    EXPECT_FALSE(renderer.StartDragFilesFromSystem({}, AGPoint{350, 50}));
}

TEST_F(LDragDropTest, DraggingAFileOutToTheSystem)
{
    // Handed to the callback as its data pointer, which gives it the list to fill and the renderer
    // to call back.
    struct Host {
        std::vector<std::string> kinds;
        LRenderer* renderer;
    } host{{}, &renderer};
    Performer performer;
    // Without captures the lambda converts to a plain function pointer, so all it needs has to
    // come through data.
    auto callback = [](void* data, char const* kind) {
        Host* h = static_cast<Host*>(data);
        h->kinds.push_back(kind);
        // The system asks for the promised file while its drag runs.
        h->renderer->GetDragToSysTracker().CompleteDragFileToSystem(AKFilePath("/desk/out.wav"));
        return true;
    };
    source.onTouch = [&](LTouchEvent const& e) {
        if (e.state == kLTouchDown || e.state == kLTouchDrag)
            renderer.StartDragFileToSystem(&performer, Source("Take", "Track"), AKString("wav"));
    };
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 1.0);
    EXPECT_TRUE(host.kinds.empty()) << "no callback installed: nothing starts";

    renderer.GetDragToSysTracker().SetupCallbackToDragFileToSystem(callback, &host);
    // Ends the first touch, so that the next down begins a new one and reaches the handler again.
    renderer.DoTouchEvent(kLTouchUp, 1, 0, AGPoint{50, 50}, 1.1);
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 2.0);
    EXPECT_EQ(host.kinds, (std::vector<std::string>{"wav"}));
    EXPECT_EQ(performer.written, (std::vector<std::string>{"Take -> /desk/out.wav"}));
    // The host's drag has run and finished inside the down event, and the tracker is back at rest.
    EXPECT_EQ(renderer.GetDragToSysTracker().GetState(), 0);

    // Asked while handling a drag: dropped without calling the host.
    source.require = kLTouchRequireAbortable;
    source.onTouch = [&](LTouchEvent const& e) {
        if (e.state == kLTouchDrag) {
            // The request is accepted with true even though it is dropped later, so the return
            // value does not mean that the host was called.
            EXPECT_TRUE(renderer.StartDragFileToSystem(&performer, Source("Late", "Track"), AKString("aif")));
        }
    };
    renderer.DoTouchEvent(kLTouchDown, 1, 0, AGPoint{50, 50}, 3.0);
    renderer.DoTouchEvent(kLTouchDrag, 1, 0, AGPoint{60, 50}, 3.1);
    // Still the "wav" from before; "aif" never reached the host.
    EXPECT_EQ(host.kinds.size(), 1u);
    EXPECT_EQ(renderer.GetDragToSysTracker().GetState(), 0);
    // Nothing runs now, so this path is ignored and the performer is not called.
    renderer.GetDragToSysTracker().CompleteDragFileToSystem(AKFilePath("/x"));
    EXPECT_EQ(performer.written.size(), 1u) << "only while the host's drag runs";
}
