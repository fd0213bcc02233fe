// The renderer bridge's input conversions, driven without a window against
// a recording renderer and a clock the test moves: key codes, held keys,
// near clicks, moves, the wheel's direction, drags of files from the
// system, and the frame timer's interval.

#include "viewhost/bridge/CRendererBridgeInput.h"

#include "widgets/services/LWidgetServices.h"

#include "app/toolkit/JCStrings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks how raw toolkit input turns into renderer calls. The recording renderer appends a Call
// for each event it gets, and answers questions about keys and modifiers from fields the test
// sets. The input object works on that renderer and reads the time from the fixture, so a test
// moves the clock, feeds events and then compares the recorded list. The input remembers held
// keys, the last click, the last move and the file drag under way, so later steps in a test depend
// on earlier ones; clearing the list between them forgets only the records, not that state.
struct Call {
    std::string what;
    LTouchState state = 0;
    unsigned int clicks = 0;
    LKeyModifier mods = 0;
    AGPoint p = kAGNullPoint;
    AGPoint delta = kAGNullPoint;
    LKeyEvent key;
    double time = 0.0;
};

// Each override records only the fields the tests look at. The time, for example, is kept for
// touches and left out for moves and the wheel.
class RecordingRenderer : public CRendererBridgeTarget
{
public:
    bool DoKeyPressedOrReleased(LKeyEvent const& event) override
    {
        Call call;
        call.what = "key";
        call.key = event;
        calls.push_back(call);
        // The test chooses this result, which is how it makes a key count as handled or not.
        return answer;
    }
    void DoTouchEvent(LTouchState state, unsigned int clicks, LKeyModifier mods, AGPoint p, double time) override
    {
        Call call;
        call.what = "touch";
        call.state = state;
        call.clicks = clicks;
        call.mods = mods;
        call.p = p;
        call.time = time;
        calls.push_back(call);
    }
    void DoMouseMove(LTouchState state, LKeyModifier mods, AGPoint p, double) override
    {
        Call call;
        call.what = "move";
        call.state = state;
        call.mods = mods;
        call.p = p;
        calls.push_back(call);
    }
    void DoWheelEvent(AGPoint delta, bool, LKeyModifier, AGPoint p, double) override
    {
        Call call;
        call.what = "wheel";
        call.delta = delta;
        call.p = p;
        calls.push_back(call);
    }
    bool StartDragFilesFromSystem(AKFilePathArray const& paths, AGPoint p) override
    {
        Call call;
        call.what = "files";
        // Call has no field for files, so their number goes into clicks: a drag of two sounds is
        // recorded with clicks 2.
        call.clicks = paths.Count();
        call.p = p;
        calls.push_back(call);
        return true;
    }
    // The input asks this about the keys it holds. A test lets a key go by removing its code from
    // the set and then reporting a key-state change.
    bool IsKeyCurrentlyDown(int keyCode) const override { return down.count(keyCode) != 0; }
    unsigned int GetCurrentToolkitModifiers() const override { return modifiers; }

    std::vector<Call> calls;
    bool answer = false;
    std::set<int> down;
    unsigned int modifiers = 0;
};

class CRendererBridgeInputTest : public ::testing::Test
{
protected:
    // The height is what positions are flipped against: with 300, a toolkit y of 40 reaches the
    // renderer as 260.
    CRendererBridgeInputTest() { input.SetViewHeight(300.0); }

    RecordingRenderer renderer;
    double now = 10.0;
    // Must stay declared after the renderer and the clock, since members are initialised in order
    // of declaration and this one is built from both. The function reads the clock anew at each
    // call, so adding to it takes effect at once.
    CRendererBridgeInput input{&renderer, [this] { return now; }};
};

unsigned int const kShift = juce::ModifierKeys::shiftModifier;
unsigned int const kCtrl = juce::ModifierKeys::ctrlModifier;
unsigned int const kAlt = juce::ModifierKeys::altModifier;

}  // namespace

TEST(CRendererBridgeConversions, ModifiersMapControlToCommandAndAltToOption)
{
    struct Case {
        unsigned int toolkit;
        LKeyModifier widget;
    };
    // Modifiers add up, so shift, control and alt together give all three widget flags. Mouse
    // button flags come in the same toolkit value and must leave no trace.
    Case const cases[] = {
        {0, 0},
        {kShift, kLModifierShift},
        {kAlt, kLModifierAlt},
        {kCtrl, kLModifierCommand},
        {kShift | kCtrl | kAlt, kLModifierShift | kLModifierAlt | kLModifierCommand},
        {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier, 0},
        {juce::ModifierKeys::commandModifier, kLModifierCommand},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CRendererBridgeConvertModifiers(c.toolkit), c.widget) << c.toolkit;
    // All 32 input bits are set, so no toolkit flag, listed above or not, can produce the bit.
    EXPECT_EQ(CRendererBridgeConvertModifiers(0xFFFFFFFFu) & 0x8u, 0u) << "the control bit never occurs";
}

TEST(CRendererBridgeConversions, NamedKeysTakeTheWidgetCodesLettersTheirKeyCodesAndOtherCharactersPassUnchanged)
{
    struct Case {
        int toolkit;
        LKeyCode widget;
    };
    // Lower-case letters become upper-case codes. The characters '`' and '{' sit directly before
    // 'a' and directly after 'z' (96 and 123 around 97 to 122), so they would show a letter range
    // that is one too wide at either end.
    Case const cases[] = {
        {juce::KeyPress::escapeKey, kLKeyEscape},
        {juce::KeyPress::spaceKey, kLKeySpace},
        {juce::KeyPress::tabKey, kLKeyTab},
        {juce::KeyPress::returnKey, kLKeyReturn},
        {juce::KeyPress::upKey, kLKeyUp},
        {juce::KeyPress::downKey, kLKeyDown},
        {juce::KeyPress::leftKey, kLKeyLeft},
        {juce::KeyPress::rightKey, kLKeyRight},
        {juce::KeyPress::playKey, kLKeyMediaPlay},
        {juce::KeyPress::stopKey, kLKeyMediaStop},
        {juce::KeyPress::fastForwardKey, kLKeyMediaFastForward},
        {juce::KeyPress::rewindKey, kLKeyMediaRewind},
        {'A', 'A'},
        {'Z', 'Z'},
        {'a', 'A'},
        {'e', 'E'},
        {'z', 'Z'},
        {'7', '7'},
        {'=', '='},
        {'`', '`'},
        {'{', '{'},
        {juce::KeyPress::F5Key, juce::KeyPress::F5Key},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CRendererBridgeConvertKeyCode(c.toolkit), c.widget) << c.toolkit;
}

TEST_F(CRendererBridgeInputTest, AHeldNamedKeyIsAskedForByTheToolkitsCodeAndReachesTheRendererByTheWidgets)
{
    struct Case {
        int toolkit;
        LKeyCode widget;
    };
    // A named key, and a letter key pressed alone.
    for (Case const c : {Case{juce::KeyPress::leftKey, kLKeyLeft}, Case{'e', 'E'}}) {
        SCOPED_TRACE(c.toolkit);
        renderer.calls.clear();
        // The set holds the toolkit's code, not the widget's. If the input asked with the
        // converted code, the key would look released at the first state change.
        renderer.down = {c.toolkit};
        input.DoKeyPressedOrReleased(true, c.toolkit, 0);
        input.DoKeyPressedOrReleased(true, c.toolkit, 0);
        EXPECT_EQ(input.CountHeldKeys(), 1u) << "the repeat found the held key";
        // A state change names no key, hence the zero code; the input has to go through its held
        // keys and ask about each.
        EXPECT_FALSE(input.DoKeyPressedOrReleased(false, 0, 0));
        ASSERT_EQ(renderer.calls.size(), 2u) << "no release while the toolkit reports the key down";
        renderer.down.clear();
        input.DoKeyPressedOrReleased(false, 0, 0);
        ASSERT_EQ(renderer.calls.size(), 3u);
        // Press, repeat and release must agree on the widget's code, or the renderer could not
        // match a release to its press.
        for (Call const& call : renderer.calls) {
            EXPECT_EQ(call.key.keyCode, c.widget);
            EXPECT_EQ(call.key.modifiers, 0u);
        }
        EXPECT_TRUE(renderer.calls[1].key.repeat);
        EXPECT_FALSE(renderer.calls[2].key.pressed);
        EXPECT_EQ(input.CountHeldKeys(), 0u);
    }
}

TEST(CRendererBridgeConversions, FrameIntervalFollowsTheRateAndNeverDividesByZero)
{
    struct Case {
        unsigned int fps;
        int ms;
    };
    // The result is 1000 / fps rounded to the nearest millisecond, with 5 as the least: 30 gives
    // 33.3 and so 33, 60 gives 16.7 and so 17, and 250 gives 4, which is raised to 5. A rate of 0
    // takes the least interval too.
    Case const cases[] = {{0, 5}, {1, 1000}, {30, 33}, {60, 17}, {199, 5}, {250, 5}, {1000, 5}, {0xFFFFFFFFu, 5}};
    for (Case const& c : cases)
        EXPECT_EQ(CRendererBridgeFrameIntervalMs(c.fps), c.ms) << c.fps;
}

TEST_F(CRendererBridgeInputTest, PositionsFlipToAViewWithYUp)
{
    // The height is 300, so y becomes 300 - 50 = 250; x is passed on as it is.
    AGPoint const p = input.ConvertPosition(20.0, 50.0);
    EXPECT_EQ(p.x, 20.0);
    EXPECT_EQ(p.y, 250.0);
    EXPECT_EQ(input.ConvertPosition(0.0, 300.0).y, 0.0) << "the bottom edge is y 0";
}

TEST_F(CRendererBridgeInputTest, AHeldKeyRepeatsAndItsReleaseReportsTheLastAnswer)
{
    renderer.answer = true;
    renderer.down = {'A'};
    // The answers run true, false, true, so the stored one must be replaced at each repeat and not
    // fixed at the first press or merged over all of them.
    EXPECT_TRUE(input.DoKeyPressedOrReleased(true, 'A', kShift));
    renderer.answer = false;
    EXPECT_FALSE(input.DoKeyPressedOrReleased(true, 'A', kShift));
    renderer.answer = true;
    EXPECT_TRUE(input.DoKeyPressedOrReleased(true, 'A', kShift));
    ASSERT_EQ(renderer.calls.size(), 3u);
    EXPECT_FALSE(renderer.calls[0].key.repeat);
    EXPECT_TRUE(renderer.calls[1].key.repeat);
    EXPECT_TRUE(renderer.calls[2].key.repeat);
    EXPECT_EQ(renderer.calls[0].key.modifiers, kLModifierShift);
    // Three presses of one key make a single entry, otherwise its release would be reported three
    // times.
    EXPECT_EQ(input.CountHeldKeys(), 1u);

    // A key-state change while the key is still down releases nothing.
    EXPECT_FALSE(input.DoKeyPressedOrReleased(false, 0, 0));
    EXPECT_EQ(renderer.calls.size(), 3u);

    renderer.down.clear();
    renderer.answer = false;  // the answer to a release is not used
    // A release takes the modifiers of the moment it is noticed, not those of the press. The shift
    // held earlier is gone, control arrives as command, and the mouse button flag is dropped.
    renderer.modifiers = kCtrl | juce::ModifierKeys::leftButtonModifier;
    // The renderer now answers false, yet the result is true, because a release returns the answer
    // stored with the key.
    EXPECT_TRUE(input.DoKeyPressedOrReleased(false, 0, 0)) << "the last repeat's answer";
    ASSERT_EQ(renderer.calls.size(), 4u);
    EXPECT_FALSE(renderer.calls[3].key.pressed);
    EXPECT_EQ(renderer.calls[3].key.keyCode, 'A');
    EXPECT_EQ(renderer.calls[3].key.modifiers, kLModifierCommand);
    EXPECT_EQ(input.CountHeldKeys(), 0u);
    EXPECT_FALSE(input.DoKeyPressedOrReleased(false, 0, 0)) << "nothing left to release";
    EXPECT_EQ(renderer.calls.size(), 4u);
}

TEST_F(CRendererBridgeInputTest, KeysReleasedTogetherEachGetOneReleaseAndTheirAnswersAreOred)
{
    // All three codes are down before the presses, and the answer is switched between them: A and
    // C are stored as unhandled, B as handled.
    renderer.down = {'A', 'B', 'C'};
    renderer.answer = false;
    input.DoKeyPressedOrReleased(true, 'A', 0);
    renderer.answer = true;
    input.DoKeyPressedOrReleased(true, 'B', 0);
    renderer.answer = false;
    input.DoKeyPressedOrReleased(true, 'C', 0);
    renderer.calls.clear();

    // Only B is still down, so one state change releases A and C, in the order they were pressed.
    // Their stored answers are both false, and so is the result.
    renderer.down = {'B'};
    EXPECT_FALSE(input.DoKeyPressedOrReleased(false, 0, 0)) << "A and C were both unhandled";
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].key.keyCode, 'A');
    EXPECT_EQ(renderer.calls[1].key.keyCode, 'C');
    EXPECT_EQ(input.CountHeldKeys(), 1u);

    // D is added behind B, which shows that taking out A and C left the remaining key in its
    // place. D's own answer is false, so the true result below comes from B.
    input.DoKeyPressedOrReleased(true, 'D', 0);
    renderer.down.clear();
    // Cleared after D's press, so that only the two releases are counted.
    renderer.calls.clear();
    EXPECT_TRUE(input.DoKeyPressedOrReleased(false, 0, 0)) << "B was handled";
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].key.keyCode, 'B') << "the held keys keep their order";
    EXPECT_EQ(renderer.calls[1].key.keyCode, 'D');
}

TEST_F(CRendererBridgeInputTest, NearClicksCountAndOnlyTheSecondOfAPairIsARepeatedClick)
{
    // The time dt passes before the event, counted from the step before. A step that is not
    // delivered leaves its state and clicks unused.
    struct Step {
        double dt;
        double x;
        JCMouseState kind;
        bool delivered;
        LTouchState state;
        unsigned int clicks;
    };
    // Only a press changes the count; releases, drags and double-click events carry the count of
    // the press before them. The second press comes 0.1 + 0.4 = 0.5 s after the first, so it gives
    // 2, and the double-click event that follows is delivered. After the third press the same
    // event is dropped.
    Step const steps[] = {
        {0.0, 100, kJCMouseStateDown, true, kLTouchDown, 1},
        {0.1, 100, kJCMouseStateUp, true, kLTouchUp, 1},
        {0.4, 111, kJCMouseStateDown, true, kLTouchDown, 2},  // 11 units and 0.5 s away: near
        {0.0, 111, kJCMouseStateDoubleClick, true, kLTouchRepeatedClick, 2},
        {0.0, 111, kJCMouseStateUp, true, kLTouchUp, 2},
        {0.1, 111, kJCMouseStateDown, true, kLTouchDown, 3},
        {0.0, 111, kJCMouseStateDoubleClick, false, 0, 0},    // a third click is no double-click
        {0.1, 124, kJCMouseStateDown, true, kLTouchDown, 1},  // 13 units away: a new count
        {0.7, 124, kJCMouseStateDown, true, kLTouchDown, 1},  // 0.7 s later: a new count
        {0.1, 124, kJCMouseStateDrag, true, kLTouchDrag, 1},
        {0.0, 124, kJCMouseStateEnter, false, 0, 0},  // not a button event
    };
    // One input object runs through all the steps, so no step can be moved or removed without
    // changing the counts after it.
    for (Step const& step : steps) {
        now += step.dt;
        renderer.calls.clear();
        input.DoMouseButton(step.kind, step.x, 40.0, kAlt);
        SCOPED_TRACE(::testing::Message() << "kind " << step.kind << " at " << step.x);
        if (!step.delivered) {
            EXPECT_TRUE(renderer.calls.empty());
            continue;
        }
        ASSERT_EQ(renderer.calls.size(), 1u);
        EXPECT_EQ(renderer.calls[0].state, step.state);
        EXPECT_EQ(renderer.calls[0].clicks, step.clicks);
        EXPECT_EQ(renderer.calls[0].mods, kLModifierAlt);
        // The y of 40 is flipped in a view 300 high.
        EXPECT_EQ(renderer.calls[0].p.y, 260.0);
    }
}

TEST_F(CRendererBridgeInputTest, ButtonEventsCarryTheTimeTheHandActedAndStayInOrder)
{
    // The event clock runs 9 s behind ours, by the first event taken. A
    // release taken up a second after its press by the clock, stamped
    // 0.05 s after it: a tap, as the hand made it. An event older than the
    // last one given is given at that one's time. An event taken sooner
    // after its stamp than any before ties the clocks closer: the earlier
    // ones were all late. An event without a stamp is now.
    struct Step {
        double dt;
        JCMouseState kind;
        double stamp;
        double time;
    };
    // The offset starts at 10.0 - 1.0 = 9, so stamp 1.05 gives 10.05 although it is taken at 11.0.
    // Stamp 2.0 would give 11.0, but 11.2 was given before it, so it gets 11.2. Stamp 3.5 would
    // give 12.5 while the clock shows 12.0; an event can't lie ahead of the clock, so the offset
    // drops to 8.5, and stamp 3.55 then gives 12.05.
    Step const steps[] = {
        {0.0, kJCMouseStateDown, 1.0, 10.0},   {1.0, kJCMouseStateUp, 1.05, 10.05},
        {0.1, kJCMouseStateDown, 1.9, 10.9},   {0.1, kJCMouseStateUp, 2.2, 11.2},
        {0.1, kJCMouseStateDown, 2.0, 11.2},   {0.7, kJCMouseStateUp, 3.5, 12.0},
        {0.1, kJCMouseStateDown, 3.55, 12.05}, {0.1, kJCMouseStateUp, kCRendererBridgeNoStamp, 12.2},
    };
    for (Step const& step : steps) {
        now += step.dt;
        renderer.calls.clear();
        input.DoMouseButton(step.kind, 100, 40.0, 0, step.stamp);
        ASSERT_EQ(renderer.calls.size(), 1u);
        // The times are sums of decimal fractions that have no exact binary form, so they are
        // compared with a tolerance.
        EXPECT_NEAR(renderer.calls[0].time, step.time, 1e-9) << "kind " << step.kind << " stamped " << step.stamp;
    }
}

TEST_F(CRendererBridgeInputTest, ClicksTakenLateCountByTheirStamps)
{
    // The first event is taken two seconds after the hand made it (the
    // toolkit's clock starts there), the next ones at once. A second press
    // stamped 0.1 s after the first but taken 1.1 s after it is its double
    // click; a press stamped 0.7 s after that one but taken 0.1 s after it
    // is not.
    struct Step {
        double dt;
        JCMouseState kind;
        double stamp;
        unsigned int clicks;
    };
    // The first event sets the offset to 10.0 - 100.0 = -90, which the prompt press at 10.5 lowers
    // to -92 and its release to -92.01. The press stamped 102.6 then falls at 10.59, 0.09 s after
    // the first press, and counts 2. The one stamped 103.3 falls at 11.29, 0.7 s later, and counts
    // 1.
    Step const steps[] = {
        {0.0, kJCMouseStateUp, 100.0, 0},   {0.5, kJCMouseStateDown, 102.5, 1}, {0.0, kJCMouseStateUp, 102.51, 1},
        {1.1, kJCMouseStateDown, 102.6, 2}, {0.0, kJCMouseStateUp, 102.7, 2},   {0.1, kJCMouseStateDown, 103.3, 1},
    };
    for (Step const& step : steps) {
        now += step.dt;
        renderer.calls.clear();
        input.DoMouseButton(step.kind, 100, 40.0, 0, step.stamp);
        ASSERT_EQ(renderer.calls.size(), 1u);
        // Only presses are compared; the opening release is there to tie the clocks late, and its
        // 0 is never checked.
        if (step.kind == kJCMouseStateDown) {
            EXPECT_EQ(renderer.calls[0].clicks, step.clicks) << "press stamped " << step.stamp;
        }
    }
}

TEST_F(CRendererBridgeInputTest, AMoveAtTheSamePlaceWithTheSameModifiersIsDropped)
{
    // Of these seven events four get through: the enter, the move with shift, the move to x 6 and
    // the exit. The exit passes although its place and modifiers are unchanged, and the last event
    // is a button press, which is not a move.
    input.DoMouseMove(kJCMouseStateEnter, 5, 5, 0);
    input.DoMouseMove(kJCMouseStateMove, 5, 5, 0);
    input.DoMouseMove(kJCMouseStateMove, 5, 5, kShift);
    input.DoMouseMove(kJCMouseStateMove, 5, 5, kShift);
    input.DoMouseMove(kJCMouseStateMove, 6, 5, kShift);
    input.DoMouseMove(kJCMouseStateExit, 6, 5, kShift);
    input.DoMouseMove(kJCMouseStateDown, 6, 5, kShift);
    ASSERT_EQ(renderer.calls.size(), 4u);
    EXPECT_EQ(renderer.calls[0].state, kLTouchEnter);
    EXPECT_EQ(renderer.calls[1].mods, kLModifierShift) << "another modifier is a move";
    EXPECT_EQ(renderer.calls[2].p.x, 6.0);
    EXPECT_EQ(renderer.calls[3].state, kLTouchExit);

    // An exit leaves the origin and no modifiers as the last move.
    renderer.calls.clear();
    // Toolkit y 300 is the bottom edge, so after the flip this is (0, 0), the very place the exit
    // left behind.
    input.DoMouseMove(kJCMouseStateMove, 0, 300, 0);
    EXPECT_TRUE(renderer.calls.empty()) << "the exit reset the place to (0, 0) and no modifiers";
}

TEST_F(CRendererBridgeInputTest, TheWheelFollowsThePreferenceAndASmoothHorizontalDeltaIsKept)
{
    struct Case {
        bool toolkitReversed;
        bool prefReversed;
        bool smooth;
        double dx;
        double dy;
    };
    // The delta turns round when exactly one of the two reversed flags is set; when both are set
    // they cancel out. A smooth wheel turns only its vertical part: with one flag set, (2, 3)
    // becomes (2, -3), where a stepped wheel gives (-2, -3).
    Case const cases[] = {
        {false, false, false, 2, 3},  {true, true, false, 2, 3},  {true, false, false, -2, -3},
        {false, true, false, -2, -3}, {false, false, true, 2, 3}, {true, true, true, 2, 3},
        {true, false, true, 2, -3},   {false, true, true, 2, -3},
    };
    for (Case const& c : cases) {
        renderer.calls.clear();
        input.DoWheel(2, 3, c.toolkitReversed, c.prefReversed, c.smooth, 10, 20, 0);
        ASSERT_EQ(renderer.calls.size(), 1u);
        SCOPED_TRACE(::testing::Message() << c.toolkitReversed << c.prefReversed << c.smooth);
        EXPECT_EQ(renderer.calls[0].delta.x, c.dx);
        EXPECT_EQ(renderer.calls[0].delta.y, c.dy);
        EXPECT_EQ(renderer.calls[0].p.y, 280.0);
    }
    renderer.calls.clear();
    input.DoWheel(0, 1, true, false, false, 0, 0, 0);
    // Negative zero compares equal to zero, so an equality check would not notice it; the sign bit
    // has to be looked at.
    EXPECT_FALSE(std::signbit(renderer.calls[0].delta.x)) << "a zero delta is not negated";
}

TEST_F(CRendererBridgeInputTest, EveryFileDragIsTakenAndOnlyItsSoundFilesMakeTheViewsDrag)
{
    // No sound in it: taken (a view that said no would be skipped by the
    // toolkit for the next drags), nothing reaches the renderer, and the
    // drop names the files in one line.
    juce::StringArray const notes{"/tmp/notes.txt", "/tmp/picture.png"};
    EXPECT_FALSE(input.IsInterestedInFileDrag(juce::StringArray{})) << "a drag of no file";
    // The question itself sorts the files into accepted and refused and keeps both lists. The
    // later enter and move calls bring only a position, so they work from what was stored here.
    EXPECT_TRUE(input.IsInterestedInFileDrag(notes));
    EXPECT_EQ(input.GetAcceptedPaths().Count(), 0u);
    EXPECT_EQ(input.GetRefusedFiles(), notes);
    {
        LogCapture log;
        input.FileDragEnter(10, 10);
        input.FileDragMove(20, 20);
        input.FilesDropped(20, 20);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"# DROP: Not a sound file the player reads, not used: "
                                                        "\"notes.txt\", \"picture.png\".\n"});
    }
    // An exit after the drop finds no drag to end, so it makes no call either.
    input.FileDragExit();
    EXPECT_TRUE(renderer.calls.empty()) << "a drag without sound makes no call";
    EXPECT_FALSE(input.IsFileDragAccepted());

    // Sounds among other files: the sounds make the drag; leaving ends it
    // outside every target and says nothing.
    juce::StringArray const mixed{"/tmp/notes.txt", "/tmp/a.wav", "/tmp/b.aiff"};
    ASSERT_TRUE(input.IsInterestedInFileDrag(mixed));
    EXPECT_EQ(input.GetAcceptedPaths().Count(), 2u);
    EXPECT_EQ(input.GetRefusedFiles(), juce::StringArray{"/tmp/notes.txt"});
    // Asking again about the same files must not start over or end anything, since a toolkit may
    // ask more than once during one drag.
    EXPECT_TRUE(input.IsInterestedInFileDrag(mixed)) << "the same drag asked again";
    // The drag calls bring no modifiers, so the input has to ask the renderer for the current
    // ones.
    renderer.modifiers = kAlt;
    // This capture stays open to the end of the test, so the check after the drop sees the lines
    // of everything from here on.
    LogCapture log;
    input.FileDragEnter(10, 10);
    input.FileDragMove(10, 10);  // the same place: nothing
    input.FileDragMove(30, 40);
    input.FileDragExit();
    EXPECT_TRUE(log.Lines().empty());
    // Enter, one real move and exit make three calls; the move to the place of the enter adds
    // none.
    ASSERT_EQ(renderer.calls.size(), 3u);
    EXPECT_EQ(renderer.calls[0].what, "files");
    EXPECT_EQ(renderer.calls[0].clicks, 2u);
    EXPECT_EQ(renderer.calls[0].p.y, 290.0);
    EXPECT_EQ(renderer.calls[1].state, kLTouchDrag);
    // A drag of files goes on as an ordinary drag with one click, however many files it holds.
    EXPECT_EQ(renderer.calls[1].clicks, 1u);
    EXPECT_EQ(renderer.calls[1].mods, kLModifierAlt);
    EXPECT_EQ(renderer.calls[2].state, kLTouchUp);
    // The point is given directly and not flipped: a y of -1 put through the flip would have
    // become 301.
    EXPECT_EQ(renderer.calls[2].p.x, -1.0);
    EXPECT_EQ(renderer.calls[2].p.y, -1.0);
    EXPECT_FALSE(input.IsFileDragAccepted());
    EXPECT_EQ(input.GetAcceptedPaths().Count(), 0u);

    // A drop ends the drag at the drop point and names the file not used.
    ASSERT_TRUE(input.IsInterestedInFileDrag(mixed));
    input.FileDragEnter(10, 10);
    renderer.calls.clear();
    input.FilesDropped(50, 60);
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].state, kLTouchUp);
    // The drop point is flipped like any other position: 300 - 60 = 240.
    EXPECT_EQ(renderer.calls[0].p.y, 240.0);
    EXPECT_FALSE(input.IsFileDragAccepted());
    // Just one line since the capture began, so the drag that left without dropping wrote nothing.
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"# DROP: Not a sound file the player reads, not used: \"notes.txt\".\n"});

    // Another drag asked about while one seems under way (its end never
    // came): the old one ends outside every target, the new one is judged
    // on its own files.
    ASSERT_TRUE(input.IsInterestedInFileDrag(mixed));
    input.FileDragEnter(10, 10);
    renderer.calls.clear();
    ASSERT_TRUE(input.IsInterestedInFileDrag(notes));
    // The release comes from the question alone; no exit was reported for the old drag.
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].state, kLTouchUp);
    EXPECT_EQ(renderer.calls[0].p.x, -1.0);
    EXPECT_EQ(input.GetAcceptedPaths().Count(), 0u);
    EXPECT_EQ(input.GetRefusedFiles(), notes);
    // The drag asked about last has no sounds and never entered, so this only brings the input
    // back to rest.
    input.FileDragExit();
}

TEST_F(CRendererBridgeInputTest, TheRefusalLineNamesTheFirstFilesAndCountsTheOthers)
{
    juce::StringArray many;
    // A thousand files, so that the limit matters: eight are named and 1000 - 8 = 992 are counted,
    // which keeps the line short however large the drag is.
    for (int i = 1; i <= 1000; ++i)
        many.add("/tmp/notes " + juce::String(i) + ".txt");
    std::string const line = CRendererBridgeRefusedFilesLine(many);
    EXPECT_EQ(line, "# DROP: Not a sound file the player reads, not used: \"notes 1.txt\", \"notes 2.txt\", "
                    "\"notes 3.txt\", \"notes 4.txt\", \"notes 5.txt\", \"notes 6.txt\", \"notes 7.txt\", "
                    "\"notes 8.txt\" and 992 more.\n");
    // A folder's path may end in a slash; its name is the last part before the slash, not the
    // empty text after it.
    EXPECT_EQ(CRendererBridgeRefusedFilesLine(juce::StringArray{"/home/me/Songs/"}),
              "# DROP: Not a sound file the player reads, not used: \"Songs\".\n");
}

TEST_F(CRendererBridgeInputTest, TheRefusalLineIsEngineTextTheConsoleShowsWithTheNamesCharacters)
{
    // Letters Mac Roman lacks, and a Latin-1 byte that is not UTF-8: the log
    // holds engine text, which the console shows as AK2JCString reads it.
    juce::StringArray const refused{JCPathTextOfSystemText("/tmp/\xC5\x81\xC3\xB3"
                                                           "d\xC5\xBA.txt"),
                                    JCPathTextOfSystemText("/tmp/ascii\xE9.txt")};
    std::string const line = CRendererBridgeRefusedFilesLine(refused);
    // The line is turned back into toolkit text as the console would do it. The letters come back
    // unchanged, while the lone byte E9, which is not valid UTF-8, shows as the replacement
    // character EF BF BD. The literal is split before the d because a hex escape takes in every
    // hex digit that follows, and d is one.
    EXPECT_EQ(AK2JCString(AKString(line)).toStdString(), "# DROP: Not a sound file the player reads, not used: "
                                                         "\"\xC5\x81\xC3\xB3"
                                                         "d\xC5\xBA.txt\", \"ascii\xEF\xBF\xBD.txt\".\n");
}
