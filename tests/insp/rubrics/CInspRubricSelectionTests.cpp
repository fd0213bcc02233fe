// The time-selection block on a real document: which selections bring it,
// the four time fields and the sequence's time and span, the command popup's
// rows and their states, commands run over the command interval as one
// undoable step, and the page giving way to a mini dialog.

#include "insp/rubrics/CInspRubricSelection.h"

#include "control/handler/QVGandler.h"
#include "insp/dialogs/CInspMiniDialogInsertMode.h"
#include "insp/dialogs/CInspMiniDialogZxperCoeff.h"

#include "control/commands/QVCommands.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"
#include "tests/insp/support/InspFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"
#include "tree/selection/AKTreePasteboard.h"

#include <functional>
#include <string>
#include <utility>

namespace {

class CInspRubricSelectionTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        // T1: three sounds over [0, 4]; T2: one sound over [0, 2].
        doc.As<QVObjectTrack>("T1")->InitWithTrackZones(zonefixtures::ThreeSounds());
        doc.As<QVObjectTrack>("T2")->InitWithTrackZones(zonefixtures::MakeArray({{4, 0, 2}}));
        Intro()->SynchronizeFLFullIntv();
        ASSERT_EQ(doc.handler()->ReopenHistory(), 0);  // the zones are the document's saved state
    }

    CInspRubricSelection& Selection() { return Rubric<CInspRubricSelection>(kCInspRubricSelection); }
    QVObjectSequence* Intro() { return doc.As<QVObjectSequence>("Intro"); }
    void SetTimeSel(double begin, double end) { Intro()->LowSetUserTimeAndSpan((begin + end) / 2, end - begin, false); }
    std::string TimeSel()
    {
        AKTimeIntv const intv = Selection().GetCurrentTimeSel();
        return zonefixtures::Number(intv.beg) + " " + zonefixtures::Number(intv.end);
    }
    std::string Fields()
    {
        CInspRubricSelection& s = Selection();
        return zonefixtures::Number(s.GetBeginField().getValueLow()) + " " +
               zonefixtures::Number(s.GetEndField().getValueLow()) + " " +
               zonefixtures::Number(s.GetCenterField().getValueLow()) + " " +
               zonefixtures::Number(s.GetDurationField().getValueLow());
    }
    std::string T1() { return zonefixtures::Describe(doc.As<QVObjectTrack>("T1")->GetTrackZones()); }
};

TEST_F(CInspRubricSelectionTest, TracksOfOneSequenceBringTheBlock)
{
    struct Case {
        char const* names;
        bool active;
        unsigned int tracks;
        char const* title;
    };
    for (Case const& c : {Case{"T1", true, 1, "Time-Selection"}, Case{"T1 T2", true, 2, "Time-Selection x 2"},
                          Case{"Intro", true, 2, "Time-Selection x 2"}, Case{"Verse", false, 0, ""},
                          Case{"Deck", false, 0, ""}, Case{"", false, 0, ""}}) {
        Select(c.names);
        CInspRubricSelection& selection = Selection();
        EXPECT_EQ(selection.IsRubricActive(), c.active) << c.names;
        EXPECT_EQ(selection.isVisible(), c.active) << c.names;
        EXPECT_EQ(selection.GetTracks().Count(), c.tracks) << c.names;
        if (c.active) {
            EXPECT_EQ(selection.GetRubricTitle().toStdString(), c.title) << c.names;
            EXPECT_EQ(selection.GetSequence(), Intro()) << c.names;
        }
    }
}

TEST_F(CInspRubricSelectionTest, ThePopupOffersTheTrackPartCommandsWithThreeDotsBeforeADialog)
{
    Select("T1");
    juce::ComboBox& popup = Selection().GetPopup();
    juce::StringArray rows;
    for (int i = 0; i < popup.getNumItems(); ++i)
        rows.add(popup.getItemText(i) + "=" + juce::String(popup.getItemId(i)));
    EXPECT_EQ(rows.joinIntoString(", "),
              "Commands=-1, Select All=8234, Deselect=8235, Cut=8282, Copy=8283, Paste...=8284, Duplicate=8285, "
              "Delete=8286, Extract=8288, Crop...=8289, Erase=8291, Silent...=8292, Reverse=8294, Scale...=8296, "
              "Repeat...=8297, Mingle...=8298, Bounce...=8295");
    EXPECT_EQ(popup.getSelectedId(), -1) << "on its header";
}

TEST_F(CInspRubricSelectionTest, WithoutATimeSelectionCommandsWorkOnTheFullInterval)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    EXPECT_EQ(Fields(), "0 0 0 0");
    juce::ComboBox& popup = selection.GetPopup();
    for (int id : {kQVCmdID_EditSelectNone, kQVCmdID_TrackPartCut, kQVCmdID_TrackPartCopy, kQVCmdID_TrackPartCrop,
                   kQVCmdID_TrackPartExtract, kQVCmdID_TrackPartZxperRepeat})
        EXPECT_FALSE(popup.isItemEnabled(id)) << id;
    for (int id :
         {kQVCmdID_EditSelectAll, kQVCmdID_TrackPartSilent, kQVCmdID_TrackPartReverse, kQVCmdID_TrackPartBounce})
        EXPECT_TRUE(popup.isItemEnabled(id)) << id;

    std::string const before = T1();
    selection.ChoosePopupCommand(kQVCmdID_TrackPartReverse);
    EXPECT_EQ(T1(), "3:5-6*-1 2:10-12*-1 1:0-1*-1") << "the whole track reversed";
    EXPECT_EQ(zonefixtures::Describe(doc.As<QVObjectTrack>("T2")->GetTrackZones()), "4:0-2")
        << "an unselected track is untouched";
    EXPECT_EQ(popup.getSelectedId(), -1) << "back on its header";
    ASSERT_TRUE(doc.CanUndo());
    selection.ExecuteCommandUndo();
    EXPECT_EQ(T1(), before) << "one undoable step";
}

TEST_F(CInspRubricSelectionTest, ACommandRunsOverTheTimeSelectionOfTheSelectedTracks)
{
    Select("Intro");
    SetTimeSel(1.0, 3.0);
    Idle();
    EXPECT_EQ(Fields(), "1 3 2 2");
    EXPECT_TRUE(Selection().GetPopup().isItemEnabled(kQVCmdID_TrackPartCut));
    Selection().ChoosePopupCommand(kQVCmdID_TrackPartReverse);
    EXPECT_EQ(T1(), "1:0-1 2:10-12*-1 3:5-6");
}

// A selection read from a file to begin before the tracks shows, and is
// typed over, as the part the view shows; one wholly before 0 shows none
// and offers no command over it.
TEST_F(CInspRubricSelectionTest, ASelectionBeforeTheTracksShowsThePartAfterZero)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    SetTimeSel(-1.0, 1.0);
    Idle();
    EXPECT_EQ(Fields(), "0 1 0.5 1");
    EXPECT_TRUE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartCut));
    Type(selection, selection.GetDurationField(), "2");
    EXPECT_EQ(TimeSel(), "0 2") << "the duration keeps the begin shown";

    SetTimeSel(-3.0, -1.0);
    Idle();
    EXPECT_EQ(Fields(), "0 0 0 0");
    EXPECT_FALSE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartCut));
}

TEST_F(CInspRubricSelectionTest, SelectAllAndDeselectSetTheSpan)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    selection.ChoosePopupCommand(kQVCmdID_EditSelectAll);
    EXPECT_EQ(TimeSel(), "0 4");
    EXPECT_EQ(Fields(), "0 4 2 4") << "refreshed at once";
    selection.ChoosePopupCommand(kQVCmdID_EditSelectNone);
    EXPECT_EQ(Intro()->GetUserSpan(), 0.0) << "no time selection, not the minimum span";
    EXPECT_EQ(Fields(), "0 0 0 0");
}

TEST_F(CInspRubricSelectionTest, TheTimeFieldsMoveTheTimeSelection)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    SetTimeSel(1.0, 2.0);
    Idle();

    Type(selection, selection.GetCenterField(), "3");
    EXPECT_EQ(TimeSel(), "2.5 3.5") << "the centre keeps the duration";
    Type(selection, selection.GetDurationField(), "1.25");
    EXPECT_EQ(TimeSel(), "2.5 3.75") << "the duration keeps the begin";
    Type(selection, selection.GetBeginField(), "0.5", false);
    EXPECT_EQ(TimeSel(), "0.5 3.75");
    EXPECT_EQ(Fields(), "0.5 3.75 2.125 3.25");

    // An End before the Begin: the engine's minimum span, centred between.
    Type(selection, selection.GetEndField(), "0.25");
    double const minimum = QVPrefs::sShared.GetPlayerMultiMinSpanDuration();
    EXPECT_DOUBLE_EQ(Intro()->GetUserSpan(), minimum);
    EXPECT_DOUBLE_EQ(Intro()->GetUserTime(), 0.375);
}

TEST_F(CInspRubricSelectionTest, ATypedBeginStaysWhereItWasTypedAndTheEndMovesWithIt)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    double const minimum = QVPrefs::sShared.GetPlayerMultiMinSpanDuration();

    // No time selection: Begin 1 gives the shortest selection from 1, then
    // End 1.5 a half second from 1.
    SetTimeSel(0.0, 0.0);
    Idle();
    Type(selection, selection.GetBeginField(), "1");
    AKTimeIntv intv = selection.GetCurrentTimeSel();
    EXPECT_NEAR(intv.beg, 1.0, 1e-9);
    EXPECT_NEAR(intv.end - intv.beg, minimum, 1e-9);
    Type(selection, selection.GetEndField(), "1.5");
    EXPECT_EQ(TimeSel(), "1 1.5");
    EXPECT_EQ(Fields(), "1 1.5 1.25 0.5");

    // A Begin past the End carries the End along, keeping the duration.
    Type(selection, selection.GetBeginField(), "3");
    EXPECT_EQ(TimeSel(), "3 3.5");
    // Before the End, the End stays.
    Type(selection, selection.GetBeginField(), "2");
    EXPECT_EQ(TimeSel(), "2 3.5");
}

TEST_F(CInspRubricSelectionTest, TheDurationAgreesWithTheBeginAndEndShown)
{
    // Bounds off the thousandths: 0.49955 and 1.50045 show as 0.500 and
    // 1.500, and the duration as their difference, 1.000 (not 1.001).
    Select("T1");
    CInspRubricSelection& selection = Selection();
    for (auto const& [begin, end] : {std::pair{0.49955, 1.50045}, std::pair{0.4995, 1.5}, std::pair{0.2504, 0.7496}}) {
        SetTimeSel(begin, end);
        Idle();
        double const shownBegin = selection.GetBeginField().getValueLow();
        double const shownEnd = selection.GetEndField().getValueLow();
        EXPECT_NEAR(selection.GetDurationField().getValueLow(), shownEnd - shownBegin, 1e-9)
            << selection.GetBeginField().getText() << " to " << selection.GetEndField().getText() << " lasts "
            << selection.GetDurationField().getText();
    }
}

TEST_F(CInspRubricSelectionTest, ChangesFromElsewhereShowOnTheNextIdlePass)
{
    Select("T1");
    SetTimeSel(2.0, 3.0);
    EXPECT_EQ(Fields(), "0 0 0 0");
    Idle();
    EXPECT_EQ(Fields(), "2 3 2.5 1");
}

// Times typed past either end of the tracks, near or far (16 characters of
// digits, points, colons and minus signs), stand for that end: every field
// keeps the time selection on the tracks, with what a typed value leaves
// as it was; text that is no time changes nothing.
TEST_F(CInspRubricSelectionTest, TimesTypedPastTheTracksKeepTheTimeSelectionOnThem)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    double const end = 4.0;  // the tracks'
    double const half = QVPrefs::sShared.GetPlayerMultiMinSpanDuration() / 2.0;
    struct Case {
        char const* field;
        char const* text;
        double begin0, end0;  // the selection before, none when equal
        double begin, end;    // and after
    };
    Case const cases[] = {
        // Never past the tracks' end either: a selection moved there keeps
        // its duration up to it, one given anew its begin.
        {"Begin", "9999999999999999", 1.0, 1.5, end - 0.5, end},
        {"Begin", "9999999999999999", 0.0, 0.0, end - 2.0 * half, end},
        {"Begin", "99999999:00:00", 1.0, 1.5, end - 0.5, end},
        // Never before the tracks, at 0: the span is limited about its
        // centre, whose begin then comes to 0, keeping the end.
        {"Begin", "-999999999999999", 1.0, 1.5, 0.0, 0.75},
        {"Begin", "-3.5", 1.0, 1.5, 0.0, 1.5},
        {"End", "9999999999999999", 1.0, 1.5, 1.0, end},
        {"End", "4.5", 1.0, 1.5, 1.0, end},
        // An end before the begin: the shortest span, centred between, and
        // wholly before 0: kept from 0.
        {"End", "-999999999999999", 1.0, 1.5, 0.0, 2.0 * half},
        {"Center", "9999999999999999", 1.0, 1.5, end - 0.5, end},
        {"Center", "3.9", 1.0, 1.5, end - 0.5, end},
        // A centre moved before 0 keeps the duration from 0.
        {"Center", "-999999999999999", 1.0, 1.5, 0.0, 0.5},
        {"Center", "0.1", 1.0, 1.5, 0.0, 0.5},
        {"Duration", "9999999999999999", 1.0, 1.5, 1.0, end},
        {"Duration", "99999999:59:59.9", 1.0, 1.5, 1.0, end},
        {"Duration", "3.5", 1.0, 1.5, 1.0, end},
        {"Begin", "-", 1.0, 1.5, 1.0, 1.5},
        {"End", "1:2:3:4", 1.0, 1.5, 1.0, 1.5},
        {"Center", "..", 1.0, 1.5, 1.0, 1.5},
        {"Duration", ":", 1.0, 1.5, 1.0, 1.5},
        {"Center", "", 1.0, 1.5, 1.0, 1.5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.text + "\"");
        SetTimeSel(c.begin0, c.end0);
        Idle();
        std::string const name = c.field;
        JCTextEditor& field = name == "Begin"    ? selection.GetBeginField()
                              : name == "End"    ? selection.GetEndField()
                              : name == "Center" ? selection.GetCenterField()
                                                 : selection.GetDurationField();
        Type(selection, field, c.text);
        AKTimeIntv const intv = selection.GetCurrentTimeSel();
        ASSERT_GT(Intro()->GetUserSpan(), 0.0) << "the time selection is gone";
        EXPECT_NEAR(intv.beg, c.begin, 1e-5);
        EXPECT_NEAR(intv.end, c.end, 1e-5);
        // The fields show it, to their thousandths.
        EXPECT_NEAR(selection.GetBeginField().getValueLow(), c.begin, 1e-3);
        EXPECT_NEAR(selection.GetEndField().getValueLow(), c.end, 1e-3);
        EXPECT_NEAR(selection.GetCenterField().getValueLow(), (c.begin + c.end) / 2.0, 1e-3);
        EXPECT_NEAR(selection.GetDurationField().getValueLow(), c.end - c.begin, 2e-3);
    }
}

TEST_F(CInspRubricSelectionTest, ExtractNeedsAnUnlockedMasterModeAndPasteAPasteboard)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    SetTimeSel(0.0, 1.0);
    doc.document.mLocked = true;
    Idle();
    EXPECT_TRUE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartCut));
    EXPECT_FALSE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartExtract));
    // Run anyway (a mini dialog's button), the lock refuses it.
    std::string const before = T1();
    unsigned int const steps = selection.GetCurrentHistoryActionIndex();
    std::string refusal;
    EXPECT_LT(selection.ExecuteCommand(kQVCmdID_TrackPartExtract, AKDictionary(), &refusal), 0);
    EXPECT_EQ(T1(), before);
    EXPECT_EQ(selection.GetCurrentHistoryActionIndex(), steps);
    // The block says so under its page, until the next command.
    EXPECT_EQ(refusal, "Not done: the layer is locked.");
    EXPECT_EQ(selection.GetNoticeText(), refusal);
    EXPECT_EQ(selection.GetExpectedHeight(), 244 + CInspRubricSelection::kNoticeHeight);
    doc.document.mLocked = false;
    selection.RefreshAllDatas();
    EXPECT_TRUE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartExtract));
    selection.ExecuteCommand(kQVCmdID_TrackPartExtract, AKDictionary(), nullptr);
    EXPECT_GT(selection.GetCurrentHistoryActionIndex(), steps) << "unlocked, the extract is recorded";
    EXPECT_EQ(selection.GetNoticeText(), "");
    EXPECT_EQ(selection.GetExpectedHeight(), 244);

    EXPECT_FALSE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartPaste)) << "nothing copied yet";
    selection.ChoosePopupCommand(kQVCmdID_TrackPartCopy);
    EXPECT_TRUE(selection.GetPopup().isItemEnabled(kQVCmdID_TrackPartPaste));
}

// Paste... and Mingle... turn Apply off, with the command's own reason, for
// a result the command refuses, and the command, run all the same (Return
// in a field), refuses it: a paste whose length takes the tracks past the
// playable limit, a paste once the pasteboard holds no tracks, a Mingle of
// more pieces than it makes. A result it runs keeps Apply on.
TEST_F(CInspRubricSelectionTest, PasteAndMingleOfferApplyOnlyForAResultTheCommandRuns)
{
    // T2 over 2000 s: Mingle's default cuts (0.05 to 0.2 s) would make about
    // 16000 pieces of it.
    doc.As<QVObjectTrack>("T2")->InitWithTrackZones(zonefixtures::MakeArray({{4, 0, 2000}}));
    Intro()->SynchronizeFLFullIntv();
    ASSERT_EQ(doc.handler()->ReopenHistory(), 0);
    Select("T1 T2");
    CInspRubricSelection& selection = Selection();
    SetTimeSel(0.0, 1.0);
    Idle();
    selection.ChoosePopupCommand(kQVCmdID_TrackPartCopy);

    auto const pasteAt = [&](double at) {
        auto* const paste = dynamic_cast<CInspMiniDialogPaste*>(selection.GetCurrentMiniDialog());
        ASSERT_NE(paste, nullptr);
        paste->GetModeCombo().setSelectedId(kQVInsertModeAt, juce::sendNotificationSync);
        paste->GetInsertField().setValueLow(at, false);
        paste->textEditorFocusLost(paste->GetInsertField());
    };
    struct Case {
        char const* name;
        int command;
        std::function<void()> before;
        char const* refusal;  // the reason under the dialog; "" when Apply is on
    };
    Case const cases[] = {
        {"paste of a copied part", kQVCmdID_TrackPartPaste, [] {}, ""},
        // The copied second of T1 and T2 inserted in T1 or T2 at that time.
        {"paste of a second at 9999999999 s", kQVCmdID_TrackPartPaste, [&] { pasteAt(9999999999.0); }, ""},
        {"paste of a second at 9999999999.5 s", kQVCmdID_TrackPartPaste, [&] { pasteAt(9999999999.5); },
         "the tracks would end beyond 10000000000 seconds, the most a track plays"},
        {"paste once the pasteboard is emptied", kQVCmdID_TrackPartPaste, [] { AKTreePasteboard::sShared.Clear(); },
         "the clipboard holds no track part nor one sequence to paste"},
        {"Mingle of 4 s", kQVCmdID_TrackPartZxperMingle, [&] { SetTimeSel(0.0, 4.0); }, ""},
        {"Mingle of 1200 s", kQVCmdID_TrackPartZxperMingle, [&] { SetTimeSel(0.0, 1200.0); }, ""},
        {"Mingle of 2000 s", kQVCmdID_TrackPartZxperMingle, [&] { SetTimeSel(0.0, 2000.0); },
         "Mingle would cut about 16000 pieces, more than the 10000 it makes"},
        {"Mingle of the full 2000 s", kQVCmdID_TrackPartZxperMingle, [&] { SetTimeSel(0.0, 0.0); },
         "Mingle would cut about 16000 pieces, more than the 10000 it makes"},
    };
    juce::Button& close = selection.GetHeadTitle().getCloseButton();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog opens while the command can run; the change comes
        // while it shows, and the block's next refresh tells it.
        SetTimeSel(0.0, 1.0);
        Idle();
        selection.ChoosePopupCommand(c.command);
        auto* const dialog = dynamic_cast<CInspMiniDialog*>(selection.GetCurrentMiniDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->GetApplyButton().isEnabled());
        c.before();
        selection.RefreshAllDatas();
        std::string const refusal = c.refusal;
        EXPECT_EQ(dialog->GetApplyButton().isEnabled(), refusal.empty());
        EXPECT_EQ(dialog->GetApplyNote(), refusal.empty() ? "" : "Apply is off: " + refusal + ".");
        EXPECT_EQ(selection.GetNoticeText(), dialog->GetApplyNote());
        if (!refusal.empty()) {
            std::string const before = T1();
            unsigned int const steps = selection.GetCurrentHistoryActionIndex();
            AKDictionary options;
            dialog->GetCommandParameters(&options);
            std::string said;
            EXPECT_LT(selection.ExecuteCommand(c.command, options, &said), 0);
            EXPECT_NE(said, "");
            // (The handler's check of the pasteboard says it in its words.)
            if (refusal.find("clipboard") == std::string::npos) {
                EXPECT_EQ(said, "Not done: " + refusal + ".");
            }
            EXPECT_EQ(T1(), before);
            EXPECT_EQ(selection.GetCurrentHistoryActionIndex(), steps);
        }
        // The next paste inserts at 0 again.
        if (c.command == kQVCmdID_TrackPartPaste)
            pasteAt(0.0);
        close.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        ASSERT_EQ(selection.GetCurrentMiniDialog(), nullptr);
    }
}

TEST_F(CInspRubricSelectionTest, AMiniDialogTakesThePageUntilItsCloseButton)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    CInspMiniDialogSlot* const crop = selection.GetMiniDialog(kQVCmdID_TrackPartCrop);
    ASSERT_NE(crop, nullptr);
    juce::Button& close = selection.GetHeadTitle().getCloseButton();
    EXPECT_FALSE(close.isVisible());
    EXPECT_FALSE(crop->isVisible());
    SetTimeSel(1.0, 3.0);
    Idle();

    std::string const before = T1();
    selection.ChoosePopupCommand(kQVCmdID_TrackPartCrop);
    EXPECT_EQ(selection.GetCurrentMiniDialog(), crop);
    EXPECT_TRUE(crop->isVisible());
    EXPECT_EQ(crop->getBounds(), selection.getLocalBounds().withTrimmedTop(28));
    EXPECT_FALSE(selection.GetPopup().isVisible());
    EXPECT_FALSE(selection.GetBeginField().isVisible());
    EXPECT_TRUE(close.isVisible());
    EXPECT_EQ(T1(), before) << "the dialog runs the command, not the popup";

    // Another track of the same sequence keeps the dialog.
    Select("T2");
    EXPECT_EQ(selection.GetCurrentMiniDialog(), crop);
    EXPECT_TRUE(crop->isVisible());

    close.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(selection.GetCurrentMiniDialog(), nullptr);
    EXPECT_FALSE(crop->isVisible());
    EXPECT_TRUE(selection.GetPopup().isVisible());
    EXPECT_FALSE(close.isVisible());
    EXPECT_EQ(T1(), before) << "closing runs nothing";

    // A selection leaving the sequence closes an open dialog.
    selection.ChoosePopupCommand(kQVCmdID_TrackPartSilent);
    ASSERT_NE(selection.GetCurrentMiniDialog(), nullptr);
    Select("Deck");
    EXPECT_EQ(selection.GetCurrentMiniDialog(), nullptr);
    EXPECT_FALSE(selection.GetMiniDialog(kQVCmdID_TrackPartSilent)->isVisible());
}

TEST_F(CInspRubricSelectionTest, TheScaleDialogsUndoFollowsTheDocumentsHistory)
{
    Select("T1");
    CInspRubricSelection& selection = Selection();
    SetTimeSel(0.0, 1.0);
    Idle();
    selection.ChoosePopupCommand(kQVCmdID_TrackPartZxperScale);
    auto* const scale = dynamic_cast<CInspMiniDialogZxperScale*>(selection.GetCurrentMiniDialog());
    ASSERT_NE(scale, nullptr);
    std::string const before = T1();
    scale->GetTransposeField().setValueLow(-12, false);
    scale->textEditorFocusLost(scale->GetTransposeField());

    scale->FinalizeMiniDialog(true);
    std::string const once = T1();
    EXPECT_NE(once, before);
    scale->FinalizeMiniDialog(true);
    EXPECT_NE(T1(), once);
    EXPECT_EQ(selection.GetCurrentMiniDialog(), scale) << "the dialog stays for another application";
    EXPECT_TRUE(scale->GetUndoButton().isVisible());

    scale->buttonClicked(&scale->GetUndoButton());
    EXPECT_EQ(T1(), once) << "the second application undone";
    Idle();
    EXPECT_TRUE(scale->GetUndoButton().isVisible());
    scale->buttonClicked(&scale->GetUndoButton());
    EXPECT_EQ(T1(), before);
    selection.RefreshAllDatas();
    EXPECT_FALSE(scale->GetUndoButton().isVisible());

    // A command run elsewhere after applying: the button hides and the
    // other edit stays.
    scale->FinalizeMiniDialog(true);
    EXPECT_TRUE(scale->GetUndoButton().isVisible());
    QVGandlerParam param(&doc.document);
    AKTreeSel other(doc.document.GetTree());
    other.InitWithObject(doc["T2"]);
    other.SetTimeSel({0.0, 2.0});
    param.GetTreeActionParam().WithTreeSel(other);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_TrackPartReverse, param, QVGandlerDoor::kSelectionNoDialogs), 0);
    std::string const reversedT2 = zonefixtures::Describe(doc.As<QVObjectTrack>("T2")->GetTrackZones());
    selection.RefreshAllDatas();
    EXPECT_FALSE(scale->GetUndoButton().isVisible());
    scale->buttonClicked(&scale->GetUndoButton());
    EXPECT_EQ(zonefixtures::Describe(doc.As<QVObjectTrack>("T2")->GetTrackZones()), reversedT2);
}

// The document as saved: every track of every sequence, "|" between tracks.
std::string SavedZones(std::string const& path)
{
    TestDocument saved;
    EXPECT_EQ(saved.OnDocumentOpen(AKFilePath(path.c_str()), 0, false), 0);
    QVTreeHandler* const handler = QVTreeHandlerOfDocument(&saved);
    std::string text;
    for (unsigned int s = 0; s < handler->GetFLSequences().Count(); ++s) {
        QVObjectTrackArray tracks;
        QVObject_ResolveSequenceAndTracks(handler->GetFLSequences()[s], &tracks, false);
        for (unsigned int t = 0; t < tracks.Count(); ++t)
            text += (text.empty() ? "" : " | ") + zonefixtures::Describe(tracks[t]->GetTrackZones());
    }
    return text;
}

TEST_F(CInspRubricSelectionTest, AReversalChosenInThePopupIsSavedAndItsUndoToo)
{
    GandlerTempDir folder;
    ASSERT_EQ(doc.document.DoDocumentSaveAs(AKFilePath(folder.At("before.qvd").c_str()), 0, nullptr), 0);
    std::string const before = SavedZones(folder.At("before.qvd"));
    ASSERT_EQ(before, "1:0-1 2:10-12 3:5-6 | 4:0-2");

    Select("Intro");  // what a click on the sequence's title handle selects
    Selection().ChoosePopupCommand(kQVCmdID_TrackPartReverse);
    ASSERT_EQ(doc.document.DoDocumentSaveAs(AKFilePath(folder.At("reversed.qvd").c_str()), 0x4000, nullptr), 0);
    EXPECT_EQ(SavedZones(folder.At("reversed.qvd")), "3:5-6*-1 2:10-12*-1 1:0-1*-1 | s2 4:0-2*-1")
        << "the full interval of the sequence, reversed on every track";

    Selection().ExecuteCommandUndo();
    ASSERT_EQ(doc.document.DoDocumentSaveAs(AKFilePath(folder.At("undone.qvd").c_str()), 0x4000, nullptr), 0);
    EXPECT_EQ(SavedZones(folder.At("undone.qvd")), before);
}

}  // namespace
