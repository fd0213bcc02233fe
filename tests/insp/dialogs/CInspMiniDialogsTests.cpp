// The mini dialogs of track-part commands against a spy block: the option
// dictionaries they build (keys, value types and values exactly), the rows
// each mode shows, the records' clamping, Return applying the value just
// typed, and closing after applying.

#include "insp/dialogs/CInspMiniDialogBounce.h"
#include "insp/dialogs/CInspMiniDialogInsertMode.h"
#include "insp/dialogs/CInspMiniDialogZxperCoeff.h"

#include "control/commands/QVCommands.h"
#include "engine/handler/QVTreeHandler.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "tests/app/support/JCToolkitEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace {

// A block that records the commands run through it; each one moves the
// history by one entry.
class SpyHost : public CInspMiniDialogHost
{
public:
    AKTimeIntv GetCurrentTimeSel() const override { return mTimeSel; }
    // An empty selection (end not above beg) becomes the fixed span 0 to 8 s, so a dialog opened
    // without one still has a length to work with. The 8 does not follow mTracksEnd.
    AKTimeIntv GetCurrentTimeSelOrFullIntv() const override
    {
        return mTimeSel.end > mTimeSel.beg ? mTimeSel : AKTimeIntv{0.0, 8.0};
    }
    // Modes 2 and 3 give the fixed times 0 and 8. Modes 4 and 5 give the selection's start and
    // end, or -1 when nothing is selected. Every other mode, including 1 and 6, has no time of its
    // own and answers -1.
    double GetCurrentInsertTimeForMode(int mode) const override
    {
        switch (mode) {
        case 2:
            return 0.0;
        case 3:
            return 8.0;
        case 4:
            return mTimeSel.end > mTimeSel.beg ? mTimeSel.beg : -1.0;
        case 5:
            return mTimeSel.end > mTimeSel.beg ? mTimeSel.end : -1.0;
        default:
            return -1.0;
        }
    }
    // The index is one past the latest entry: with two commands in the history it is 2, and the
    // latest command is read back at index 1.
    unsigned int GetCurrentHistoryActionIndex() const override { return static_cast<unsigned int>(mHistory.size()); }
    int GetHistoryActionCommandID(unsigned int index) const override
    {
        // An index at or past the end answers 0 instead of reading outside the vector.
        return index < mHistory.size() ? mHistory[index] : 0;
    }
    double GetTracksEnd() const override { return mTracksEnd; }
    std::string WhyCommandRefuses(int, AKDictionary const&) const override { return mWhyRefused; }
    // The command and its options are recorded before the refusal is decided, so mCommands counts
    // attempts. Only a command that is carried out also enters mHistory, which is what the Undo
    // button depends on.
    int ExecuteCommand(int commandID, AKDictionary const& options, std::string* refusal) override
    {
        mCommands.push_back(commandID);
        mOptions.push_back(options);
        if (mRefuses) {
            if (refusal != nullptr)
                *refusal = "Not done.";
            // A non-zero result stands for refusal. Returning here leaves the history as it was,
            // as an edit that never happened must.
            return -596;
        }
        mHistory.push_back(commandID);
        return 0;
    }
    void UpdateMiniDialogNotice() override { ++mNoticeUpdates; }
    // Takes back the latest entry whichever command made it, so the dialog has to check beforehand
    // that the entry is its own. mUndos counts the call even when the history is already empty.
    void ExecuteCommandUndo() override
    {
        ++mUndos;
        if (!mHistory.empty())
            mHistory.pop_back();
    }
    void CloseMiniDialog() override { ++mCloses; }

    AKTimeIntv mTimeSel = kAKNullTimeIntv;
    // Starts at the same 8 s that the fallback interval and mode 3 use. The playable limit test
    // changes it for each case to place the longest track near the limit.
    double mTracksEnd = 8.0;
    // While set, ExecuteCommand records a command but refuses it. A test can switch it off again
    // and repeat the same action on the same dialog.
    bool mRefuses = false;
    std::string mWhyRefused;
    int mNoticeUpdates = 0;
    std::vector<int> mCommands;
    std::vector<AKDictionary> mOptions;
    // The commands still in effect, oldest first. A test can fill it beforehand, or push to it
    // later, to imitate edits made outside the dialog.
    std::vector<int> mHistory;
    int mUndos = 0;
    int mCloses = 0;
};

AKDictionary Dict(std::initializer_list<std::pair<char const*, AKValue>> entries)
{
    AKDictionary dictionary;
    for (auto const& entry : entries)
        dictionary.SetValue(entry.first, entry.second);
    return dictionary;
}

// Asks a dialog for the options it would send, without running a command. The dictionary starts
// empty, so comparing the whole of it also catches a key too many, not just a wrong value.
AKDictionary Options(CInspMiniDialog const& dialog)
{
    AKDictionary options;
    dialog.GetCommandParameters(&options);
    return options;
}

// The inner dictionary stored under "ZxperScale", the key that both Scale and Repeat send. The
// value types are part of the comparison: the count is an unsigned integer and the coefficient a
// Float64.
AKValue ScaleRecord(double coeff, bool expanded, bool reversed, unsigned int count)
{
    return AKValueSetasAKDictionary(Dict({{"AbsCoeff", AKValueSetasFloat64(coeff)},
                                          {"Expanded", AKValueSetasBool(expanded)},
                                          {"Reversed", AKValueSetasBool(reversed)},
                                          {"RepeatCount", AKValueSetasUInt(count)}}));
}

// Typing a value into a field, then Return or a focus loss.
void Type(CInspMiniDialog& dialog, JCTextEditor& field, double value, bool returnKey)
{
    // The dialog's handler is called directly, not through the toolkit's events, so its effect is
    // complete when Type returns and no message loop has to run. It also works on a field that is
    // disabled or hidden.
    field.setValueLow(value, false);
    if (returnKey)
        dialog.textEditorReturnKeyPressed(field);
    else
        dialog.textEditorFocusLost(field);
}

// Each test gets a fresh fixture, so the host's counts and history start empty. Dialogs are local
// to the test bodies and hold a pointer to host; they are destroyed before it.
class CInspMiniDialogsTest : public ::testing::Test
{
protected:
    // Declared before the host and therefore destroyed after it. JUCE's components and message
    // manager need it alive for as long as a test creates dialogs or runs the dispatch loop.
    juce::ScopedJuceInitialiser_GUI toolkit;
    SpyHost host;
};

TEST_F(CInspMiniDialogsTest, PasteWithoutATimeSelectionOffersOnlyTheTrackModes)
{
    CInspMiniDialogPaste paste(&host);
    paste.ActivateMiniDialog(true);
    EXPECT_TRUE(paste.isVisible());
    EXPECT_EQ(paste.GetMode(), 3) << "the stored Replace Selection falls back to Append";
    // Modes 1 to 3 need no selection. Modes 4 to 6 refer to one, so they must be disabled while
    // the host has none.
    for (int mode = 1; mode <= 6; ++mode)
        EXPECT_EQ(paste.GetModeCombo().isItemEnabled(mode), mode <= 3) << mode;
    EXPECT_EQ(paste.GetApplyButton().getButtonText(), "Paste");
    // TimeAt is the stored insert time, not the place Append shows: it is 0 here although the host
    // answers 8 for mode 3.
    EXPECT_TRUE(Options(paste) == Dict({{"Mode", AKValueSetasSInt(3)}, {"TimeAt", AKValueSetasFloat64(0.0)}}));
}

TEST_F(CInspMiniDialogsTest, PasteReplacingTheSelectionKeepsOrFitsTheClipboardDuration)
{
    host.mTimeSel = {1.0, 3.0};
    CInspMiniDialogPaste paste(&host);
    paste.ActivateMiniDialog(true);
    EXPECT_EQ(paste.GetMode(), 6);
    EXPECT_TRUE(paste.GetModeCombo().isItemEnabled(6));
    EXPECT_FALSE(paste.GetInsertField().isVisible());
    EXPECT_TRUE(paste.GetKeepDurationToggle().isVisible());
    // The combo has a single item for replacing the selection, and the toggle decides which mode
    // is sent for it: 7 with the clipboard's duration kept, 6 with it fitted. Mode 7 is no item of
    // the combo.
    EXPECT_TRUE(Options(paste) == Dict({{"Mode", AKValueSetasSInt(7)}, {"TimeAt", AKValueSetasFloat64(0.0)}}));
    paste.GetKeepDurationToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_TRUE(Options(paste) == Dict({{"Mode", AKValueSetasSInt(6)}, {"TimeAt", AKValueSetasFloat64(0.0)}}));
}

TEST_F(CInspMiniDialogsTest, PasteInsertTimeIsTypedInModeOneAndFollowsTheSelectionOtherwise)
{
    host.mTimeSel = {1.0, 3.0};
    CInspMiniDialogPaste paste(&host);
    paste.ActivateMiniDialog(true);
    paste.GetModeCombo().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_TRUE(paste.GetInsertField().isEnabled());
    EXPECT_FALSE(paste.GetKeepDurationToggle().isVisible());
    // Mode 1 was chosen first because this is the mode in which the field is enabled. The 2.5
    // stored here must survive the mode changes that follow.
    Type(paste, paste.GetInsertField(), 2.5, false);
    EXPECT_TRUE(host.mCommands.empty()) << "a focus loss only stores";

    struct Case {
        int mode;
        double shown;
    };
    // The expected times mirror the host's answers for the selection 1 to 3 s: mode 2 shows 0,
    // mode 3 shows 8, mode 4 shows the start 1 and mode 5 the end 3.
    for (Case const& c : {Case{2, 0.0}, Case{3, 8.0}, Case{4, 1.0}, Case{5, 3.0}}) {
        paste.GetModeCombo().setSelectedId(c.mode, juce::sendNotificationSync);
        EXPECT_FALSE(paste.GetInsertField().isEnabled()) << c.mode;
        EXPECT_DOUBLE_EQ(paste.GetInsertField().getValueLow(), c.shown) << c.mode;
        // What the field shows and what the dialog stores are separate. In mode 5 the field reads
        // 3, yet TimeAt is still 2.5, so going back to mode 1 loses nothing.
        EXPECT_TRUE(Options(paste) == Dict({{"Mode", AKValueSetasSInt(c.mode)}, {"TimeAt", AKValueSetasFloat64(2.5)}}))
            << "the last typed time, mode " << c.mode;
    }

    // Return applies with the value just typed.
    paste.GetModeCombo().setSelectedId(1, juce::sendNotificationSync);
    // The order inside the Return handler matters: the text has to be stored before the command is
    // built, otherwise the options would still carry the earlier 2.5.
    Type(paste, paste.GetInsertField(), 4.0, true);
    ASSERT_EQ(host.mCommands, std::vector<int>{kQVCmdID_TrackPartPaste});
    EXPECT_TRUE(host.mOptions[0] == Dict({{"Mode", AKValueSetasSInt(1)}, {"TimeAt", AKValueSetasFloat64(4.0)}}));
    EXPECT_EQ(host.mCloses, 0) << "Paste stays open";
    // Undo appears because the command just applied is now the latest entry in the host's history.
    EXPECT_TRUE(paste.GetUndoButton().isVisible());
}

TEST_F(CInspMiniDialogsTest, SilentErasingTheSelectionHidesItsRows)
{
    host.mTimeSel = {1.0, 3.0};
    CInspMiniDialogSilent silent(&host);
    silent.ActivateMiniDialog(true);
    // Both values are typed in mode 1, while their rows are visible, so that the check after the
    // change of mode can show that hiding the rows does not clear them.
    silent.GetModeCombo().setSelectedId(1, juce::sendNotificationSync);
    Type(silent, silent.GetInsertField(), 0.5, false);
    Type(silent, silent.GetDurationField(), 2.25, false);
    EXPECT_TRUE(silent.GetDurationField().isVisible());

    silent.GetModeCombo().setSelectedId(6, juce::sendNotificationSync);
    // getItemText takes a zero-based position while setSelectedId takes an id starting at 1, so
    // position 5 and id 6 are the same item.
    EXPECT_EQ(silent.GetModeCombo().getItemText(5), "Erase Selection");
    EXPECT_FALSE(silent.GetInsertField().isVisible());
    EXPECT_FALSE(silent.GetDurationField().isVisible());
    // The hidden rows still contribute their keys: mode 6 sends the 0.5 and 2.25 typed earlier, so
    // the set of keys does not depend on the mode.
    EXPECT_TRUE(Options(silent) == Dict({{"Mode", AKValueSetasSInt(6)},
                                         {"TimeAt", AKValueSetasFloat64(0.5)},
                                         {"Duration", AKValueSetasFloat64(2.25)}}));
}

TEST_F(CInspMiniDialogsTest, CropSendsItsPlaceAndClosesOnApply)
{
    CInspMiniDialogCrop crop(&host);
    crop.ActivateMiniDialog(true);
    EXPECT_TRUE(crop.GetInPlaceToggle().getToggleState());
    crop.GetInPlaceToggle().setToggleState(false, juce::sendNotificationSync);
    // triggerClick only posts a message in JUCE. The click is handled while the dispatch loop runs
    // on the next line; without that, no command would have been recorded yet.
    crop.GetApplyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(host.mCommands, std::vector<int>{kQVCmdID_TrackPartCrop});
    EXPECT_TRUE(host.mOptions[0] == Dict({{"InPlace", AKValueSetasBool(false)}}));
    EXPECT_EQ(host.mCloses, 1);
}

TEST_F(CInspMiniDialogsTest, ScaleTranspositionSetsDirectionAndCoefficient)
{
    host.mTimeSel = {1.0, 5.0};  // 4 s
    CInspMiniDialogZxperScale scale(&host);
    scale.ActivateMiniDialog(true);
    struct Case {
        double semitones;
        int direction;  // 1 Reduce By, 2 Expand By
        double coeff;
        double result;
        bool canApply;
    };
    // The ratio is 2^(|semitones|/12), and a higher pitch means a shorter part. From 4 s, +12
    // reduces by 2 to 2 s and -12 expands by 2 to 8 s. With 0 the coefficient is 1 and the length
    // stays 4 s, so there is nothing to apply.
    for (Case const& c : {Case{12, 1, 2.0, 2.0, true}, Case{-12, 2, 2.0, 8.0, true}, Case{0, 2, 1.0, 4.0, false}}) {
        Type(scale, scale.GetTransposeField(), c.semitones, false);
        EXPECT_EQ(scale.GetDirectionCombo().getSelectedId(), c.direction) << c.semitones;
        EXPECT_DOUBLE_EQ(scale.GetRecord().absCoeff, c.coeff) << c.semitones;
        EXPECT_NEAR(scale.GetResultField().getValueLow(), c.result, 1e-3) << c.semitones;
        EXPECT_EQ(scale.GetApplyButton().isEnabled(), c.canApply) << c.semitones;
    }
    // The options reflect the last case, 0 semitones. They can still be read while Apply is
    // disabled, since building them does not depend on the button.
    EXPECT_TRUE(Options(scale) == Dict({{"ZxperScale", ScaleRecord(1.0, true, false, 1)}}));
}

TEST_F(CInspMiniDialogsTest, ScaleCoefficientIsClampedForItsDirection)
{
    host.mTimeSel = {1.0, 5.0};
    CInspMiniDialogZxperScale scale(&host);
    scale.ActivateMiniDialog(true);
    // The direction is set before the coefficient because the allowed range depends on it. Under
    // Reduce By, 0.5 is raised to 1; under Expand By the same 0.5 is accepted, and 4 s becomes 2
    // s.
    scale.GetDirectionCombo().setSelectedId(1, juce::sendNotificationSync);
    Type(scale, scale.GetCoeffField(), 0.5, false);
    EXPECT_DOUBLE_EQ(scale.GetRecord().absCoeff, 1.0) << "reducing by less than 1";
    scale.GetDirectionCombo().setSelectedId(2, juce::sendNotificationSync);
    Type(scale, scale.GetCoeffField(), 0.5, false);
    EXPECT_DOUBLE_EQ(scale.GetRecord().absCoeff, 0.5);
    EXPECT_NEAR(scale.GetResultField().getValueLow(), 2.0, 1e-3) << "half as long";
    scale.GetReversedToggle().setToggleState(true, juce::sendNotificationSync);

    // Return applies with the coefficient just typed.
    Type(scale, scale.GetCoeffField(), 3.0, true);
    ASSERT_EQ(host.mCommands, std::vector<int>{kQVCmdID_TrackPartZxperScale});
    // The one command holds the 3 typed last, not the 0.5 before it, together with the Reversed
    // toggle set in between.
    EXPECT_TRUE(host.mOptions[0] == Dict({{"ZxperScale", ScaleRecord(3.0, true, true, 1)}}));
}

// A field left without an edit commits nothing: a coefficient shown
// rounded stays as typed, and the transposition shown for it is not read
// back into another direction. Return in such a field applies the options
// as they are.
TEST_F(CInspMiniDialogsTest, ScaleFieldsLeftWithoutAnEditChangeNoOption)
{
    host.mTimeSel = {1.0, 5.0};
    CInspMiniDialogZxperScale scale(&host);
    scale.ActivateMiniDialog(true);
    scale.GetDirectionCombo().setSelectedId(2, juce::sendNotificationSync);
    // Set as text, with more digits than the field displays, so that the stored 1.23456 and the
    // shown 1.235 differ. Reading the shown text back would then be noticed.
    scale.GetCoeffField().setText("1.23456", false);
    scale.textEditorFocusLost(scale.GetCoeffField());
    ASSERT_DOUBLE_EQ(scale.GetRecord().absCoeff, 1.23456);
    ASSERT_EQ(scale.GetCoeffField().getText(), "1.235") << "shown rounded";
    // Each of the three fields shows a value derived from the same record. If leaving one
    // committed its rounded text, the coefficient would no longer be exactly 1.23456.
    for (JCTextEditor* field : {&scale.GetResultField(), &scale.GetCoeffField(), &scale.GetTransposeField()})
        scale.textEditorFocusLost(*field);
    EXPECT_DOUBLE_EQ(scale.GetRecord().absCoeff, 1.23456);
    EXPECT_TRUE(scale.GetRecord().expanded);

    Type(scale, scale.GetCoeffField(), 0.5, false);
    // Expanding by 0.5 halves the length, which is the same as 12 semitones up. Reading this 12
    // back as an entry would turn the record into Reduce By 2: the same length, but another
    // direction and coefficient.
    ASSERT_EQ(scale.GetTransposeField().getText(), "12.000");
    scale.textEditorFocusLost(scale.GetTransposeField());
    EXPECT_TRUE(scale.GetRecord().expanded) << "still Expand By";
    EXPECT_DOUBLE_EQ(scale.GetRecord().absCoeff, 0.5);

    // Return in a field nobody edited still runs the command, with the record as it stands: 0.5,
    // Expand By.
    scale.textEditorReturnKeyPressed(scale.GetResultField());
    ASSERT_EQ(host.mCommands, std::vector<int>{kQVCmdID_TrackPartZxperScale});
    EXPECT_TRUE(host.mOptions[0] == Dict({{"ZxperScale", ScaleRecord(0.5, true, false, 1)}}));
}

TEST_F(CInspMiniDialogsTest, RepeatRaisesACountOfZeroAndAcceptsACoefficientOfOne)
{
    CInspMiniDialogZxperRepeat repeat(&host);
    repeat.ActivateMiniDialog(true);
    EXPECT_TRUE(repeat.GetApplyButton().isEnabled()) << "a coefficient of 1 repeats as it is";
    EXPECT_FALSE(repeat.GetResultField().isEnabled()) << "display only";
    Type(repeat, repeat.GetCountField(), 0, false);
    // A count of 0 would repeat nothing, so the record raises it to 1.
    EXPECT_EQ(repeat.GetRecord().repeatCount, 1u);
    Type(repeat, repeat.GetCountField(), 3, false);
    // Repeat sends the same record as Scale, and the count is what sets it apart: 3 here, where
    // Scale's options carry 1. The coefficient 1 that disables Apply in Scale is valid here.
    EXPECT_TRUE(Options(repeat) == Dict({{"ZxperScale", ScaleRecord(1.0, true, false, 3)}}));
}

// Apply is off while what the dialog would make ends beyond the playable
// limit (1e10 s) or is infinite, and on again once the values come back.
TEST_F(CInspMiniDialogsTest, ApplyIsOffWhileTheResultLiesBeyondThePlayableLimit)
{
    struct Case {
        char const* name;
        AKTimeIntv selection;
        // Receives the dialog under test, but the cases ignore the argument and use the concrete
        // dialog they captured, since the base type has no access to the particular fields.
        std::function<void(CInspMiniDialog&)> type;
        bool enabled;
        double tracksEnd = 8.0;  // the end of the longest selected track
    };
    // These dialogs are built once and shared by all cases of their kind, so a value may remain
    // from an earlier case. A case therefore has to set whatever its result depends on.
    CInspMiniDialogZxperRepeat repeat(&host);
    CInspMiniDialogZxperScale scale(&host);
    CInspMiniDialogSilent silent(&host);
    CInspMiniDialogPaste paste(&host);
    // Takes the base class that Scale and Repeat share. Expand By comes first because a
    // coefficient is limited according to the direction in force when it is typed.
    auto expandBy = [](CInspMiniDialogZxperCoeff& dialog, double coefficient) {
        dialog.GetDirectionCombo().setSelectedId(2, juce::sendNotificationSync);
        Type(dialog, dialog.GetCoeffField(), coefficient, false);
    };
    auto repeatTimes = [&](double coefficient, double count) {
        // The coefficient and count are captured by value because the returned function runs in
        // the loop below, long after the call that received them has ended. The dialogs outlive
        // the loop and can be captured by reference.
        return [&, coefficient, count](CInspMiniDialog&) {
            expandBy(repeat, coefficient);
            Type(repeat, repeat.GetCountField(), count, false);
        };
    };
    CInspMiniDialogZxperMingle mingle(&host);
    auto mingleScaled = [&](QVZxperMingleScaleMode mode, double largest) {
        return [&, mode, largest](CInspMiniDialog&) {
            // The item's position equals the enum value, so it is selected by index and not by id,
            // which is one higher.
            mingle.GetScaleModeCombo().setSelectedItemIndex(static_cast<int>(mode), juce::sendNotificationSync);
            Type(mingle, mingle.GetCoeffRange().getToField(), largest, false);
        };
    };
    auto insertAt = [](CInspMiniDialogInsertMode& dialog, double at) {
        dialog.GetModeCombo().setSelectedId(1, juce::sendNotificationSync);
        Type(dialog, dialog.GetInsertField(), at, false);
    };
    // Repeats add up: 2 s at x10 gives 20 + 200 + ..., about 2.2e9 s after 9 and 2.2e10 s after
    // 10, while 10^400 overflows a double to infinity. One x1 repeat of 6e9 s ends at 1.2e10 s.
    // Scaling 2e9 s by 10 gives 2e10 s, by 4 only 8e9 s.
    Case const cases[] = {
        {"Repeat x10 400 times: inf", {0.0, 2.0}, repeatTimes(10.0, 400), false},
        {"Repeat x10 9 times: 2.2e9 s", {0.0, 2.0}, repeatTimes(10.0, 9), true},
        {"Repeat x10 10 times: 2.2e10 s", {0.0, 2.0}, repeatTimes(10.0, 10), false},
        {"Repeat x1 of a part near the limit", {0.0, 6e9}, repeatTimes(1.0, 1), false},
        {"Scale x10 of 2e9 s", {0.0, 2e9}, [&](CInspMiniDialog&) { expandBy(scale, 10.0); }, false},
        {"Scale x4 of 2e9 s", {0.0, 2e9}, [&](CInspMiniDialog&) { expandBy(scale, 4.0); }, true},
        {"Silent of 2e10 s",
         {0.0, 2.0},
         [&](CInspMiniDialog&) {
             insertAt(silent, 1.0);
             Type(silent, silent.GetDurationField(), 2e10, false);
         },
         false},
        {"Silent appended near the limit",
         {0.0, 2.0},
         [&](CInspMiniDialog&) {
             silent.GetModeCombo().setSelectedId(3, juce::sendNotificationSync);
             Type(silent, silent.GetDurationField(), 1e10, false);
         },
         false},
        {"Silent of 1e9 s",
         {0.0, 2.0},
         [&](CInspMiniDialog&) {
             insertAt(silent, 1.0);
             Type(silent, silent.GetDurationField(), 1e9, false);
         },
         true},
        {"Erase whatever the duration",
         {0.0, 2.0},
         [&](CInspMiniDialog&) {
             // The excessive duration is typed first and stays stored. Mode 6 inserts no silence,
             // so that duration must not keep Apply disabled.
             Type(silent, silent.GetDurationField(), 2e10, false);
             silent.GetModeCombo().setSelectedId(6, juce::sendNotificationSync);
         },
         true},
        {"Paste at 2e10 s", {0.0, 2.0}, [&](CInspMiniDialog&) { insertAt(paste, 2e10); }, false},
        {"Paste at 1e9 s", {0.0, 2.0}, [&](CInspMiniDialog&) { insertAt(paste, 1e9); }, true},
        // Insert At plus Duration within the limit, but the track's end,
        // moved by the silence, beyond it; then one that ends at it.
        {"Silent at 0.5 s in a track of 1 s ending past the limit",
         {0.0, 0.0},
         [&](CInspMiniDialog&) {
             insertAt(silent, 0.5);
             // Insert time plus duration is 1e10 - 0.1, within the limit. The track's end moves
             // from 1 s to 1e10 + 0.4, beyond it, and that is what must disable Apply.
             Type(silent, silent.GetDurationField(), 1e10 - 0.6, false);
         },
         false,
         1.0},
        {"Silent at 0.5 s in a track of 1 s ending at the limit",
         {0.0, 0.0},
         [&](CInspMiniDialog&) {
             insertAt(silent, 0.5);
             // The end becomes 1 + 1e10 - 1, exactly 1e10. Apply stays enabled, so the limit
             // itself is still allowed.
             Type(silent, silent.GetDurationField(), 1e10 - 1.0, false);
         },
         true,
         1.0},
        {"Scale x2 of the first second of tracks ending 0.5 s before the limit",
         {0.0, 1.0},
         [&](CInspMiniDialog&) { expandBy(scale, 2.0); },
         false,
         1e10 - 0.5},
        {"Repeat once of the first second of tracks ending 0.5 s before the limit",
         {0.0, 1.0},
         repeatTimes(1.0, 1),
         false,
         1e10 - 0.5},
        {"Paste in tracks ending at the limit",
         {0.0, 0.0},
         [&](CInspMiniDialog&) { insertAt(paste, 1.0); },
         true,
         1e10},
        // Mingle's scaled pieces may last up to its largest coefficient
        // times as long; fixed ones as long as they were.
        {"Mingle scaled up to x10 of 2e9 s", {0.0, 2e9}, mingleScaled(kQVZxperMingleScaled, 10.0), false, 2e9},
        {"Mingle reversed up to x10 of 2e9 s", {0.0, 2e9}, mingleScaled(kQVZxperMingleAllReversed, 10.0), false, 2e9},
        {"Mingle scaled up to x4 of 2e9 s", {0.0, 2e9}, mingleScaled(kQVZxperMingleScaled, 4.0), true, 2e9},
        {"Mingle fixed of 2e9 s", {0.0, 2e9}, mingleScaled(kQVZxperMingleFixed, 10.0), true, 2e9},
        {"Mingle scaled up to x2 of tracks ending 0.5 s before the limit",
         {0.0, 1.0},
         mingleScaled(kQVZxperMingleScaled, 2.0),
         false,
         1e10 - 0.5},
    };
    // The dialog for each case, matched by position. A case inserted or moved above needs the same
    // change here.
    CInspMiniDialog* const dialogs[] = {&repeat, &repeat, &repeat, &repeat, &scale,  &scale,  &silent, &silent,
                                        &silent, &silent, &paste,  &paste,  &silent, &silent, &scale,  &repeat,
                                        &paste,  &mingle, &mingle, &mingle, &mingle, &mingle};
    // Compares the two lengths only. An entry in the wrong position would still compile and would
    // activate one dialog while the case types into another.
    static_assert(std::size(dialogs) == std::size(cases));
    for (unsigned int index = 0; index < std::size(cases); ++index) {
        Case const& c = cases[index];
        SCOPED_TRACE(c.name);
        // The selection and the tracks' end are set before activation, so that the dialog opens on
        // this case's numbers and not on those of the case before.
        host.mTimeSel = c.selection;
        host.mTracksEnd = c.tracksEnd;
        CInspMiniDialog& dialog = *dialogs[index];
        dialog.ActivateMiniDialog(true);
        c.type(dialog);
        EXPECT_EQ(dialog.GetApplyButton().isEnabled(), c.enabled);
        // Apply off says why, under the dialog.
        if (c.enabled) {
            EXPECT_EQ(dialog.GetApplyNote(), "");
        } else {
            // The limit appears in the note written out in full, 1 followed by ten zeros, not as
            // 1e10.
            EXPECT_NE(dialog.GetApplyNote().find("would end beyond 10000000000 seconds"), std::string::npos)
                << dialog.GetApplyNote();
        }
        // Closed at the end of each pass, so that the next case using the same dialog opens it
        // again with its own selection.
        dialog.ActivateMiniDialog(false);
    }
}

// A refused command leaves its dialog open (Crop closes only when done),
// and Return in a field whose text is refused applies nothing.
TEST_F(CInspMiniDialogsTest, ARefusedCommandKeepsItsDialogAndARefusedTextAppliesNothing)
{
    host.mRefuses = true;
    CInspMiniDialogCrop crop(&host);
    crop.ActivateMiniDialog(true);
    // Applies directly, without a posted click, so no message loop is needed. The spy has already
    // recorded the attempt when it refuses, hence one command and no close.
    crop.FinalizeMiniDialog(true);
    EXPECT_EQ(host.mCommands.size(), 1u);
    EXPECT_EQ(host.mCloses, 0) << "the dialog of a refused command closed";
    host.mRefuses = false;
    // The same dialog is still usable after the refusal: the second attempt succeeds and closes it
    // once.
    crop.FinalizeMiniDialog(true);
    EXPECT_EQ(host.mCloses, 1);

    // Drops the two Crop attempts, so that an empty list in the loop means the refused text ran
    // nothing.
    host.mCommands.clear();
    CInspMiniDialogZxperScale scale(&host);
    CInspMiniDialogZxperRepeat repeat(&host);
    CInspMiniDialogSilent silent(&host);
    struct Case {
        CInspMiniDialog* dialog;
        JCTextEditor* field;
        char const* typed;
    };
    // Texts that a lenient parser could take for numbers: "inf" and "nan" are accepted by some,
    // and "1,5" or "1x" could be read as 1 by stopping at the first odd character. The negative
    // ones are proper numbers outside the field's range.
    Case const cases[] = {
        {&scale, &scale.GetCoeffField(), "inf"},      {&scale, &scale.GetCoeffField(), "nan"},
        {&scale, &scale.GetCoeffField(), "-2"},       {&scale, &scale.GetTransposeField(), "1,5"},
        {&repeat, &repeat.GetCountField(), "1x"},     {&silent, &silent.GetDurationField(), "0,5"},
        {&silent, &silent.GetInsertField(), "-0.25"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        c.dialog->ActivateMiniDialog(true);
        // Mode 1 is the one in which Silent takes a typed insert time. It is set before the text
        // and options are noted, so that the change of mode does not count as a difference.
        silent.GetModeCombo().setSelectedId(1, juce::sendNotificationSync);
        juce::String const shown = c.field->getText();
        AKDictionary const before = Options(*c.dialog);
        c.field->setText(c.typed, false);
        // The key goes through the field itself, not through Type, which takes a double and cannot
        // express these texts. The field has to stop the Return before the dialog would apply.
        c.field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);  // the field's posted Return, if any
        EXPECT_TRUE(host.mCommands.empty()) << "Return ran the command";
        // The earlier text comes back, and the field stays marked as refused even though it shows
        // a valid value again.
        EXPECT_EQ(c.field->getText(), shown);
        EXPECT_TRUE(c.field->isRefused());
        EXPECT_TRUE(Options(*c.dialog) == before) << "a refused text changed an option";
        c.dialog->ActivateMiniDialog(false);
    }
}

TEST_F(CInspMiniDialogsTest, UndoShowsOnlyWhileTheLatestEntryIsTheDialogsOwnCommand)
{
    host.mTimeSel = {1.0, 5.0};
    // This entry must outlast every undo below. It lets the test tell "the history has an entry"
    // from "the latest entry came from this dialog".
    host.mHistory = {kQVCmdID_TrackPartReverse};  // an edit made before the dialog opened
    CInspMiniDialogZxperScale scale(&host);
    scale.ActivateMiniDialog(true);
    // An octave up gives the coefficient 2. At a coefficient of 1 Apply would be disabled and the
    // clicks below would do nothing.
    Type(scale, scale.GetTransposeField(), 12, false);
    EXPECT_FALSE(scale.GetUndoButton().isVisible());

    // Both clicks are posted and then handled in the one run of the loop, leaving Reverse, Scale,
    // Scale in the history.
    scale.GetApplyButton().triggerClick();
    scale.GetApplyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(host.mCommands.size(), 2u);
    EXPECT_TRUE(scale.GetUndoButton().isVisible());
    scale.GetUndoButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Called by hand because the spy does not tell the dialog that its history changed. The dialog
    // looks at the latest entry again: first a Scale of its own, after the second undo the earlier
    // Reverse.
    scale.UpdateButtonApplyState();
    EXPECT_TRUE(scale.GetUndoButton().isVisible()) << "the first application is still there";
    scale.GetUndoButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    scale.UpdateButtonApplyState();
    EXPECT_FALSE(scale.GetUndoButton().isVisible());
    EXPECT_EQ(host.mHistory, std::vector<int>{kQVCmdID_TrackPartReverse}) << "the earlier edit stays";

    // Another edit after applying: the button hides and never undoes it.
    scale.GetApplyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    host.mHistory.push_back(kQVCmdID_TrackPartCut);
    scale.UpdateButtonApplyState();
    EXPECT_FALSE(scale.GetUndoButton().isVisible());
    int const undos = host.mUndos;
    // Calls the handler directly, past the hidden button. The handler has to check the history
    // itself, or a click arriving late would undo the Cut.
    scale.buttonClicked(&scale.GetUndoButton());
    EXPECT_EQ(host.mUndos, undos);
    EXPECT_EQ(host.mHistory.back(), kQVCmdID_TrackPartCut);
}

}  // namespace

namespace {

TEST_F(CInspMiniDialogsTest, MingleSwapsAReversedCutRangeAndFixedDisablesTheCoefficients)
{
    CInspMiniDialogZxperMingle mingle(&host);
    // The size is set before the positions are compared, since the fields have no meaningful
    // bounds until the dialog is laid out.
    mingle.setBounds(0, 0, 240, 400);
    mingle.ActivateMiniDialog(true);
    EXPECT_EQ(mingle.GetDistribCombo().getText(), "Uniform");
    EXPECT_EQ(mingle.GetScaleModeCombo().getText(), "Fixed");
    EXPECT_FALSE(mingle.GetCoeffRange().getFromField().isEnabled());
    EXPECT_EQ(mingle.GetCoeffRange().getFromField().getText(), "1.000");
    EXPECT_EQ(mingle.GetCoeffRange().getToField().getText(), "1.000");
    // The cut field's x is relative to its range component, so that component's own x is added to
    // reach the dialog's coordinates, in which the jump field is placed.
    EXPECT_EQ(mingle.GetJumpField().getX(), mingle.GetCutRange().getFromField().getX() + mingle.GetCutRange().getX());
    EXPECT_EQ(mingle.GetJumpField().getWidth(), mingle.GetCutRange().getFromField().getWidth());

    // The upper bound is 0.2 at this point, so a lower bound of 0.5 reverses the range. The two
    // are exchanged, giving 0.2 to 0.5, and the typed value is kept as the maximum.
    Type(mingle, mingle.GetCutRange().getFromField(), 0.5, false);
    EXPECT_DOUBLE_EQ(mingle.GetRecord().cutDurMin, 0.2);
    EXPECT_DOUBLE_EQ(mingle.GetRecord().cutDurMax, 0.5);

    // Leaving Fixed enables the coefficients and brings up the stored range of 0.8 to 1.25. The
    // 1.000 shown before was only the display for Fixed.
    mingle.GetScaleModeCombo().setSelectedId(3, juce::sendNotificationSync);
    EXPECT_TRUE(mingle.GetCoeffRange().getFromField().isEnabled());
    EXPECT_EQ(mingle.GetCoeffRange().getToField().getText(), "1.250");
    Type(mingle, mingle.GetJumpField(), 500, false);
    // JumpMax is 99 because the 500 typed above is clamped. ScaleMode is 2 for the combo's id 3,
    // the ids being one higher than the values sent.
    AKDictionary const expected =
        Dict({{"ZxperMingle", AKValueSetasAKDictionary(Dict({{"Distrib", AKValueSetasUInt(2)},
                                                             {"ScaleMode", AKValueSetasUInt(2)},
                                                             {"JumpMax", AKValueSetasUInt(99)},
                                                             {"CutDurMin", AKValueSetasFloat64(0.2)},
                                                             {"CutDurMax", AKValueSetasFloat64(0.5)},
                                                             {"ScaleCoeffMin", AKValueSetasFloat64(0.8)},
                                                             {"ScaleCoeffMax", AKValueSetasFloat64(1.25)}}))}});
    EXPECT_TRUE(Options(mingle) == expected);
}

}  // namespace

namespace {

TEST_F(CInspMiniDialogsTest, BounceDurationIsAutomaticWhenEmptyAndRaisedToItsMinimum)
{
    CInspMiniDialogBounce bounce(&host);
    bounce.ActivateMiniDialog(true);
    EXPECT_EQ(bounce.GetApplyButton().getButtonText(), "Bounce...");
    EXPECT_EQ(bounce.GetDurationField().getText(), "");
    EXPECT_EQ(bounce.GetDurationField().getTextToShowWhenEmpty(), "<Auto>");
    // Starts at -1 so that the 0 expected below can only come from the dictionary.
    double duration = -1.0;
    ASSERT_TRUE(AKValueGetasFloat64(Options(bounce).GetValue("Bounce.Duration"), &duration, false));
    EXPECT_EQ(duration, 0.0);
    EXPECT_FALSE(Options(bounce).ContainsKey("ExportPath")) << "the user is asked for the file";

    Type(bounce, bounce.GetDurationField(), 0.001, false);
    // A typed duration below 0.01 s is raised to that minimum. The automatic 0 is exempt and comes
    // from an empty field, as the clearing below shows.
    EXPECT_DOUBLE_EQ(bounce.GetRecord().duration, 0.01);
    ASSERT_TRUE(AKValueGetasFloat64(Options(bounce).GetValue("Bounce.Duration"), &duration, false));
    EXPECT_DOUBLE_EQ(duration, 0.01);
    bounce.GetDurationField().setText("", false);
    bounce.textEditorFocusLost(bounce.GetDurationField());
    EXPECT_EQ(bounce.GetRecord().duration, 0.0) << "cleared: automatic again";

    bounce.GetChannelBox().setChannelCount(2, juce::sendNotificationSync);
    EXPECT_EQ(bounce.GetRecord().channelCount, 2u);
    bounce.GetRateBox().setSampleRate(48000, juce::sendNotificationSync);
    EXPECT_EQ(bounce.GetRecord().sampleRate, 48000.0);
    // Compared with the record's own answer and not with a fixed value, so the button and the
    // record must agree whichever way it turns out.
    EXPECT_EQ(bounce.GetApplyButton().isEnabled(), bounce.GetRecord().CanApply(nullptr));
    bounce.FinalizeMiniDialog(true);
    EXPECT_EQ(host.mCommands, std::vector<int>{kQVCmdID_TrackPartBounce});
    EXPECT_EQ(host.mCloses, 1) << "applying closes the bounce";
}

// The preferences changed while the dialog exists (in the preferences
// dialog, by the device) are what it proposes the next time it opens; a
// value the user chose in it stays while the preferences keep theirs.
TEST_F(CInspMiniDialogsTest, BounceProposesThePreferencesAsTheyAreWhenItOpens)
{
    QVPrefs& prefs = QVPrefs::sShared;
    // A full copy of the shared preferences, which other tests in the same process use as well.
    QVPrefs const saved = prefs;
    prefs.SetRecordSoundFormat(QVAudioFormatFromAKString(AKString("aiff")));
    prefs.SetRecordSoundFormatInfo(QVAudioPCMInfoFromAKString(AKString("16")));
    prefs.SetPortAudioOutChannelsBitmap(0x3);
    prefs.SetPortAudioSampleRate(44100.0);
    CInspMiniDialogBounce bounce(&host);
    bounce.ActivateMiniDialog(true);
    EXPECT_EQ(bounce.GetFormatBox().getSoundFormat(), QVAudioFormatFromAKString(AKString("aiff")));
    // The one value chosen by hand in the dialog. It differs from the two channels set in the
    // bitmap above, so it can be told apart from a proposal when the dialog opens again.
    bounce.GetChannelBox().setChannelCount(1, juce::sendNotificationSync);
    bounce.ActivateMiniDialog(false);

    prefs.SetRecordSoundFormat(QVAudioFormatFromAKString(AKString("wav")));
    prefs.SetRecordSoundFormatInfo(QVAudioPCMInfoFromAKString(AKString("24")));
    prefs.SetPortAudioSampleRate(48000.0);
    // The same dialog object is opened again, not a new one, so the new format and rate must be
    // read on activation and not only in the constructor.
    bounce.ActivateMiniDialog(true);
    EXPECT_EQ(bounce.GetFormatBox().getSoundFormat(), QVAudioFormatFromAKString(AKString("wav")));
    EXPECT_EQ(bounce.GetFormatBox().getSoundPCMInfo(), QVAudioPCMInfoFromAKString(AKString("24")));
    EXPECT_EQ(bounce.GetRateBox().getSampleRate(), 48000.0);
    EXPECT_EQ(bounce.GetRecord().channelCount, 1u) << "the channel count chosen in the dialog stays";
    EXPECT_EQ(bounce.GetRecord().soundFormat, QVAudioFormatFromAKString(AKString("wav")));
    // Puts the preferences back for later tests. The checks above are all EXPECTs, which carry on
    // after a failure; an ASSERT would return early and skip this line.
    prefs = saved;
}

}  // namespace

namespace {

TEST_F(CInspMiniDialogsTest, ADialogPaintsItsPanelInsideATwoPixelMarginAndPlacesItsButtonsAtTheBottom)
{
    CInspMiniDialogCrop crop(&host);
    crop.setBounds(0, 0, 280, 500);
    crop.ActivateMiniDialog(true);
    // The controls keep 12 pixels from the edges of the 280 x 500 dialog: 124 + 144 = 268 and 464
    // + 24 = 488. Undo ends at 112, which leaves another 12 before Apply.
    EXPECT_EQ(crop.GetApplyButton().getBounds(), juce::Rectangle<int>(124, 464, 144, 24));
    EXPECT_EQ(crop.GetUndoButton().getBounds(), juce::Rectangle<int>(12, 464, 100, 24));
    EXPECT_EQ(crop.GetInPlaceToggle().getBounds(), juce::Rectangle<int>(12, 12, 256, 24));
    // Created cleared, so every pixel starts transparent and the alpha read below comes from the
    // dialog's painting alone.
    juce::Image image(juce::Image::ARGB, 280, 500, true);
    {
        juce::Graphics g(image);
        crop.paintEntireComponent(g, true);
    }
    EXPECT_EQ(image.getPixelAt(1, 250).getAlpha(), 0) << "the margin";
    // x = 5 lies inside the panel but left of the controls, which start at 12, so only the
    // background is measured. A quarter of 255 is 63.75, rounded to 64.
    EXPECT_EQ(image.getPixelAt(5, 250).getAlpha(), 64) << "black at a quarter";
    EXPECT_EQ(image.getPixelAt(5, 250).getRed(), 0);
}

}  // namespace
