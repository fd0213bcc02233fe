// The blocks of one selected track on a real document: the volume clamped
// by the engine, the output routing, and the regions table with its rows
// tied both ways to the time selection of the track's sequence.

#include "insp/rubrics/CInspRubricTrackParams.h"

#include "control/handler/QVGandler.h"

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "tests/app/support/JCTableCells.h"
#include "tests/engine/tracks/QVTrackZoneFixtures.h"
#include "tests/insp/support/InspFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <string>

namespace {

// Gives T1 four known zones on top of the inspector's document and leaves it selected, so that the
// track's blocks are shown and loaded when a test body starts.
class CInspRubricTrackTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        mDrums = QVProviderMgr::sShared.RegisterProvider(SoundFixtures::EnginePath("/nowhere/drums.aif"));
        ASSERT_NE(mDrums, nullptr);
        // The tests compare against this ID's zones, while ID 0 makes a silent zone. The optional
        // fourth value of a zone is its speed, -1.0 for reversed; the zones without it show 1.00.
        QVProviderID const id = mDrums->GetID();
        // Track times [0, 1] drums, [1, 1.5] silence, [1.5, 2.5] drums
        // reversed, [2.5, 3.5] drums.
        Track()->InitWithTrackZones(zonefixtures::MakeArray({{id, 0, 1}, {0, 0, 0.5}, {id, 2, 3, -1.0}, {id, 5, 6}}));
        // The selection comes after the zones, as Select ends with the idle pass that brings up
        // the blocks.
        Select("T1");
    }

    QVObjectTrack* Track() { return doc.As<QVObjectTrack>("T1"); }
    QVObjectSequence* Intro() { return doc.As<QVObjectSequence>("Intro"); }
    CInspRubricTrackRegionsTable& Regions()
    {
        return Rubric<CInspRubricTrackRegions>(kCInspRubricTrackRegions).GetRegionsTable();
    }
    std::string SelectedRows()
    {
        // Rows count from 0 in the table, but the text counts from 1 to agree with the number
        // shown in the table's first column. No selected row gives an empty string.
        juce::SparseSet<int> const rows = Regions().GetTable().getSelectedRows();
        std::string text;
        for (int i = 0; i < rows.size(); ++i)
            text += (text.empty() ? "" : " ") + std::to_string(rows[i] + 1);
        return text;
    }
    std::string TimeSel()
    {
        // The sequence keeps its time selection as a centre and a span. A centre of 2.25 with a
        // span of 2.5 gives 2.25 - 1.25 = 1 for the begin and 3.5 for the end. The negated
        // comparison treats a NaN span as no selection, like 0.
        double const span = Intro()->GetUserSpan();
        if (!(span > 0.0))
            return "none";
        double const begin = Intro()->GetUserTime() - span / 2;
        return zonefixtures::Number(begin) + " " + zonefixtures::Number(begin + span);
    }
    // The inverse of TimeSel: 1.2 and 2.0 become the centre 1.6 and the span 0.8.
    void SetTimeSel(double begin, double end) { Intro()->LowSetUserTimeAndSpan((begin + end) / 2, end - begin, false); }

    QVProvider* mDrums = nullptr;
};

TEST_F(CInspRubricTrackTest, TheRegionsTableShowsOneRowPerZone)
{
    CInspRubricTrackRegionsTable& regions = Regions();
    ASSERT_EQ(regions.getNumRows(), 4);
    struct Case {
        int row;
        int column;
        int kind;
        char const* text;
        bool left;
    };
    // Rows count from 0 and columns from 1. The begin of row 2 is a time in the track, 1 + 0.5 =
    // 1.500, not its place 2 in the sound. Row 4 and column 7 lie just outside the table and must
    // read as blank text.
    Case const cases[] = {
        {0, 1, kJCTableCellText, "1", false},     {3, 1, kJCTableCellText, "4", false},
        {0, 3, kJCTableCellText, "drums", true},  {1, 3, kJCTableCellText, "?", true},
        {2, 4, kJCTableCellText, "1.500", false}, {1, 5, kJCTableCellText, "0.500", false},
        {0, 6, kJCTableCellText, "1.00", false},  {2, 6, kJCTableCellText, "-1.00", false},
        {1, 2, kJCTableCellSquare, "", false},    {4, 1, kJCTableCellText, "", false},
        {0, 7, kJCTableCellText, "", false},
    };
    for (Case const& c : cases) {
        JCTableCell const cell = JCReadCell(regions, c.row, c.column);
        EXPECT_EQ(cell.kind, c.kind) << c.row << "/" << c.column;
        EXPECT_EQ(cell.text.toStdString(), c.text) << c.row << "/" << c.column;
        EXPECT_EQ(cell.justification.getOnlyHorizontalFlags(),
                  c.left ? juce::Justification::left : juce::Justification::right)
            << c.row << "/" << c.column;
    }
    EXPECT_EQ(JCReadCell(regions, 1, 2).colour, juce::Colours::black) << "a silent zone's square";
    AGColor const drums = mDrums->GetColor();
    EXPECT_EQ(JCReadCell(regions, 0, 2).colour,
              juce::Colour(static_cast<juce::uint8>(drums.GetRed()), static_cast<juce::uint8>(drums.GetGreen()),
                           static_cast<juce::uint8>(drums.GetBlue()), static_cast<juce::uint8>(drums.GetAlpha())));

    juce::StringArray headers;
    juce::TableHeaderComponent& header = regions.GetTable().getHeader();
    // Passing false counts hidden columns too. The last column's width depends on the table's
    // width, so its entry is cut off before the comparison.
    for (int i = 0; i < header.getNumColumns(false); ++i)
        headers.add(header.getColumnName(header.getColumnIdOfIndex(i, false)) + ":" +
                    juce::String(header.getColumnWidth(header.getColumnIdOfIndex(i, false))));
    EXPECT_EQ(headers.joinIntoString(", ").upToLastOccurrenceOf(",", false, false),
              ":28, :20, Source:64, Begin:56, Duration:56")
        << "the last column fits the width";
}

TEST_F(CInspRubricTrackTest, ControlClickedRowsBecomeOneBlockAndTheTimeSelection)
{
    JCTableListBox& table = Regions().GetTable();
    Idle();
    EXPECT_EQ(SelectedRows(), "") << "no time selection";
    table.selectRowsBasedOnModifierKeys(1, juce::ModifierKeys(), false);
    // Rows 1 and 3 are clicked, and row 2 between them joins in because a time selection is one
    // unbroken interval. It runs from the begin of row 1 at 1 to the end of row 3 at 2.5 + 1 =
    // 3.5.
    table.selectRowsBasedOnModifierKeys(3, juce::ModifierKeys(juce::ModifierKeys::commandModifier), false);
    EXPECT_EQ(SelectedRows(), "2 3 4");
    EXPECT_EQ(TimeSel(), "1 3.5");
    Idle();
    EXPECT_EQ(SelectedRows(), "2 3 4") << "the table's own change does not reselect";
}

TEST_F(CInspRubricTrackTest, ATimeSelectionSetElsewhereSelectsItsZonesOnTheNextPass)
{
    // The interval covers the end of the silence [1, 1.5] and the start of the reversed zone [1.5,
    // 2.5]. A zone covered in part is enough to select its row.
    SetTimeSel(1.2, 2.0);
    // The table polls the sequence on idle passes, so nothing has changed yet.
    EXPECT_EQ(SelectedRows(), "");
    Idle();
    EXPECT_EQ(SelectedRows(), "2 3");
    SetTimeSel(0.25, 0.75);
    Idle();
    EXPECT_EQ(SelectedRows(), "1");
    // Time 1.0 is the border between the first two zones; without a span neither of them counts as
    // touched.
    Intro()->LowSetUserTimeAndSpan(1.0, 0.0, false);
    Idle();
    EXPECT_EQ(SelectedRows(), "") << "a span of 0 selects no row";
}

TEST_F(CInspRubricTrackTest, TheVolumeIsClampedByTheTrack)
{
    auto& params = Rubric<CInspRubricTrackParams>(kCInspRubricTrackParams);
    EXPECT_EQ(params.GetVolumeField().getText(), "0.000");
    // The two entries take both ways of committing a field: Return here, loss of focus for -100.
    // The track limits them to 12 and -48, and the field takes the limited value over from the
    // track on an idle pass.
    Type(params, params.GetVolumeField(), "20");
    EXPECT_EQ(Track()->GetUserTrackVolume(), 12.0);
    Idle();
    EXPECT_EQ(params.GetVolumeField().getText(), "12.000");
    Type(params, params.GetVolumeField(), "-100", false);
    EXPECT_EQ(Track()->GetUserTrackVolume(), -48.0);
}

TEST_F(CInspRubricTrackTest, TheRouteControlsSetTheTracksRouting)
{
    auto& route = Rubric<CInspRubricTrackRoute>(kCInspRubricTrackRoute);
    JCComboBox& outputs = route.GetOutputCombo();
    ASSERT_EQ(outputs.getNumItems(), 16);
    EXPECT_EQ(outputs.getItemText(0), "Output 1-Etc");
    // Item IDs are the routing offset plus one, because a JUCE combo box keeps ID 0 for "nothing
    // selected". ID 3 thus sets offset 2, and offset 7 shows as ID 8.
    EXPECT_EQ(outputs.getItemId(15), 16);
    EXPECT_EQ(outputs.getItemText(15), "Output 16-Etc");

    // Synchronous notification runs the listeners before the call returns, so the track can be
    // checked at once without a message loop.
    outputs.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(Track()->GetUserRouteOffset(), 2u);
    bool const mixIn = Track()->GetUserRouteMixIn();
    // The new state is the opposite of the current one, since a toggle set to the state it already
    // has notifies nobody.
    route.GetMixInToggle().setToggleState(!mixIn, juce::sendNotificationSync);
    EXPECT_EQ(Track()->GetUserRouteMixIn(), !mixIn);
    bool const fillOut = Track()->GetUserRouteFillOut();
    route.GetFillOutToggle().setToggleState(!fillOut, juce::sendNotificationSync);
    EXPECT_EQ(Track()->GetUserRouteFillOut(), !fillOut);

    Track()->SetUserRouteOffset(7);
    Track()->SetUserRouteFillOut(fillOut);
    Idle();
    EXPECT_EQ(outputs.getSelectedId(), 8) << "changes from elsewhere show on the next pass";
    EXPECT_EQ(route.GetFillOutToggle().getToggleState(), fillOut);
}

TEST_F(CInspRubricTrackTest, AnEditOfTheZonesReloadsTheRowsWhichStayUnselectedUntilTheSelectionMoves)
{
    SetTimeSel(0.25, 0.75);
    Idle();
    ASSERT_EQ(SelectedRows(), "1");
    QVGandlerParam param(&doc.document);
    AKTreeSel selection(doc.document.GetTree());
    selection.InitWithObject(Track());
    // The interval [0, 1] is exactly the first zone, so the reversal changes row 0 and leaves the
    // other rows alone. The command goes through the handler and not the table, as an edit made
    // elsewhere would.
    selection.SetTimeSel({0.0, 1.0});
    param.GetTreeActionParam().WithTreeSel(selection);
    ASSERT_EQ(QVGandler::sShared.DoCommand(kQVCmdID_TrackPartReverse, param, QVGandlerDoor::kSelectionNoDialogs), 0);
    Idle();
    EXPECT_EQ(JCReadCell(Regions(), 0, 6).text, "-1.00");
    EXPECT_EQ(SelectedRows(), "") << "reloaded";
    // The end moves from 0.75 to 0.8 within the same zone. The row expected is the same as before
    // the edit, so it is the changed value that brings the highlight back.
    SetTimeSel(0.25, 0.8);
    Idle();
    EXPECT_EQ(SelectedRows(), "1") << "the selection moved";
}

}  // namespace
