// The MIDI strip on a real document: which patcher rows each selection
// brings and where, the message over the table, the strip's layout, its
// select-mode bit and its close button, and the end of learning when the
// selection changes or the strip is hidden, while incoming MIDI still
// drives the mapped parameters.

#include "tests/insp/midi/MidiViewFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include "engine/objects/QVObjectPlayable.h"
#include "engine/params/QVParamInfo.h"

namespace {

using CInspMidiViewTest = MidiViewTest;

// ShownRows joins the visible names in table order, so these lists fix the order of the rows as
// well as their wording.
std::string const kPlayerRows = "Play / Stop, Span, Volume, Panoramic, Fade In/Out, Mute, Solo, Speed, Speed Wow";
// The leading comma lets this be appended to kPlayerRows: with the preference on, the advanced
// rows follow all the basic ones.
std::string const kPlayerAdvancedRows = ", To Begin, To End, Rewind, Forward, Speed Sens, Speed Less, Speed More";

}  // namespace

TEST_F(CInspMidiViewTest, TheSelectionChoosesThePatcherRows)
{
    struct Case {
        char const* names;
        bool advanced;
        std::string rows;
        char const* message;  // "" when the message is hidden
    };
    Case const cases[] = {
        {"", false, "", "Select an Object to Inspect"},
        {"Deck Crowd", false, "", "<Multiple Selection>"},
        {"Intro Verse", false, "", "<Multiple Selection>"},
        {"Deck", false, kPlayerRows, ""},
        {"Deck", true, kPlayerRows + kPlayerAdvancedRows, ""},
        {"P1", false, kPlayerRows, ""},
        {"Crowd", false, kPlayerRows + ", Speed Subx", ""},
        {"T1", true, "Volume", ""},
        {"Intro", false,
         "Play / Stop, Span, Volume, Panoramic, Fade In/Out, Mute, Solo, Preset Recall, Preset Duration", ""},
        {"Intro", true,
         "Play / Stop, Span, Volume, Panoramic, Fade In/Out, Mute, Solo, Preset Recall, Preset Duration, To Begin, "
         "To End",
         ""},
    };
    // The cases share one strip, one document and one preference, so each must set up its whole
    // state itself.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.names);
        QVPrefs::sShared.SetMidiShowAdvanced(c.advanced);
        // Select deselects first but runs its idle pass only after the new selection. The extra
        // empty Select gives the strip a pass with nothing selected, so Deck with the advanced
        // rows follows a cleared strip and not the same object already shown.
        Select("");
        Select(c.names);
        EXPECT_EQ(ShownRows(), c.rows) << "advanced " << c.advanced;
        JCLabel& info = view->GetInfoLabel();
        // A hidden label is read as an empty string, whatever text it still holds.
        EXPECT_EQ(info.isVisible() ? info.getText().toStdString() : std::string(), c.message);
        int const shown = Table().GetShownRowCount();
        // The height follows the shown rows, not all rows: the nine basic player rows give 30 * 9
        // + 2 = 272, and no rows give 2.
        EXPECT_EQ(Table().getHeight(), 30 * shown + 2);
        // The table has a patcher exactly when no message covers it, so an empty or multiple
        // selection must leave it without one.
        EXPECT_EQ(Table().GetPatcher() != nullptr, std::string(c.message).empty());
        // Rows stack from the top, 30 pixels apart.
        int k = 0;
        // GetRowCount includes hidden rows, so i walks the table while k counts the visible rows.
        // A hidden row must leave no gap: the second shown row sits at y = 32 wherever it is in
        // the table.
        for (unsigned int i = 0; i < Table().GetRowCount(); ++i) {
            CInspMidiParamPatch* const row = Table().GetRow(i);
            if (!row->isVisible())
                continue;
            EXPECT_EQ(row->getBounds(), juce::Rectangle<int>(0, 2 + 30 * k, 720, 28)) << k;
            ++k;
        }
    }
}

// The value column holds a behaviour combo, an extend combo or a range box, and the parameter
// decides which one is visible. Intro with the advanced rows on has Preset Recall, which the
// players lack, together with To Begin, which is an advanced row.
TEST_F(CInspMidiViewTest, EachRowOffersTheValueColumnOfItsParameter)
{
    QVPrefs::sShared.SetMidiShowAdvanced(true);
    Select("Intro");
    // Behaviours by parameter, the Preset Recall's letters, ranges elsewhere.
    EXPECT_EQ(Row(kQVPrmID_Play).GetBehaviorCombo().getNumItems(), 5);
    EXPECT_EQ(Row(kQVPrmID_Mute).GetBehaviorCombo().getNumItems(), 2);
    EXPECT_EQ(Row(kQVPrmID_ToBegin).GetBehaviorCombo().getNumItems(), 1);
    EXPECT_EQ(Row(kQVPrmID_Play).GetBehaviorCombo().getItemText(4), "Back & Repeat");
    CInspMidiParamPatch& recall = Row(kQVPrmID_PresetCall);
    EXPECT_TRUE(recall.GetExtendLabel().isVisible());
    EXPECT_EQ(recall.GetExtendLabel().getText(), "Extend to");
    // An assertion rather than an expectation, because the items at 0 and 9 are read next.
    ASSERT_EQ(recall.GetExtendCombo().getNumItems(), 10);
    EXPECT_EQ(recall.GetExtendCombo().getItemText(0), "A");
    EXPECT_EQ(recall.GetExtendCombo().getItemText(9), "J");
    EXPECT_FALSE(recall.GetBehaviorCombo().isVisible());
    EXPECT_FALSE(recall.GetRangeBox().isVisible());
    CInspMidiParamPatch& volume = Row(kQVPrmID_Volume);
    EXPECT_TRUE(volume.GetRangeBox().isVisible());
    EXPECT_FALSE(volume.GetBehaviorCombo().isVisible());
    EXPECT_FALSE(volume.GetExtendCombo().isVisible());
    // These are the untouched limits of the volume range, shown with three decimals. The upper one
    // is the value that a full controller message gives in the hidden-strip test below.
    EXPECT_EQ(volume.GetRangeBox().getFromField().getText(), "-12.000");
    EXPECT_EQ(volume.GetRangeBox().getToField().getText(), "6.000");
    // "Any" takes index 0, which leaves sixteen entries for the sixteen MIDI channels.
    EXPECT_EQ(volume.GetChannelCombo().getNumItems(), 17);
    EXPECT_EQ(volume.GetChannelCombo().getItemText(0), "Any");
    EXPECT_EQ(volume.GetTypeCombo().getItemText(3), "Controller");

    // The buttons keep their distance from the right edge of the 720 row.
    EXPECT_EQ(volume.GetLearnButton().getBounds(), juce::Rectangle<int>(612, 2, 76, 24));
    EXPECT_EQ(volume.GetTypeCombo().getBounds(), juce::Rectangle<int>(132, 2, 116, 24));
}

// The fixture has already opened the strip at 1000 by 300, so the test starts from the shown
// state, closes the strip and opens it again.
TEST_F(CInspMidiViewTest, TheStripLaysOutItsPartsAndHoldsItsSelectModeBit)
{
    EXPECT_EQ(selector.GetTreeSelectMode() & kCTreeSelectModeMidi, kCTreeSelectModeMidi);
    EXPECT_TRUE(view->isIdlingRegistered());
    EXPECT_EQ(view->GetHeadTitle().getText(), "MIDI");
    EXPECT_TRUE(view->GetHeadTitle().hasClose());
    EXPECT_TRUE(view->GetHeadTitle().hasReveal());
    EXPECT_EQ(view->GetHeadTitle().getBounds(), juce::Rectangle<int>(0, 0, 1000, 28));
    // The view begins one pixel above the lower edge of the 28 pixel title and reaches the bottom
    // of the strip: 27 + 273 = 300.
    EXPECT_EQ(view->GetPatcherView().getBounds(), juce::Rectangle<int>(0, 27, 720, 273));
    EXPECT_EQ(view->GetOptions().getBounds(), juce::Rectangle<int>(732, 28, 440, 272));
    EXPECT_EQ(view->GetInfoLabel().getBounds(), juce::Rectangle<int>(0, 40, 720, 24));
    EXPECT_EQ(view->GetPatcherView().getViewedComponent(), &Table());

    // The close button hides the strip outside a window too.
    Select("Deck");
    // The listener method is called directly with the button's address, so the result can be
    // checked at once without running the message loop.
    view->buttonClicked(&view->GetHeadTitle().getCloseButton());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(selector.GetTreeSelectMode() & kCTreeSelectModeMidi, 0u);
    EXPECT_FALSE(view->isIdlingRegistered());
    EXPECT_EQ(Table().GetPatcher(), nullptr) << "hiding empties the table";

    // Shown again, the first pass reads the selection.
    view->OpenView(true);
    // The selector is called without the fixture's Select, so that the Idle below is the first
    // pass since the strip was reopened.
    EXPECT_TRUE(selector.LowDoObjectSelect(doc["T1"], false, 1));
    Idle();
    EXPECT_EQ(ShownRows(), "Volume");
}

TEST_F(CInspMidiViewTest, LearningEndsWithTheObjectShown)
{
    Select("Deck");
    // The learn mode is kept in the object's patcher, not in the row. Holding the patcher lets the
    // test check it after the table has moved on to another object.
    QVMidiPatcher* const deck = PatcherOf("Deck");
    ASSERT_NE(deck, nullptr);
    CInspMidiParamPatch& volume = Row(kQVPrmID_Volume);
    volume.buttonClicked(&volume.GetLearnButton());
    EXPECT_TRUE(deck->FindParamByTemplateID(kQVPrmID_Volume)->IsModeLearn());
    EXPECT_EQ(volume.GetLearnButton().getButtonText(), "Ok");

    // Another object shown: the first stops learning.
    Select("Crowd");
    EXPECT_FALSE(deck->FindParamByTemplateID(kQVPrmID_Volume)->IsModeLearn());

    // Hidden: learning ends and the table is empty.
    QVMidiPatcher* const crowd = PatcherOf("Crowd");
    // Crowd's row is put into learning so that hiding has something to end; the selection does not
    // change this time.
    Row(kQVPrmID_Speed).buttonClicked(&Row(kQVPrmID_Speed).GetLearnButton());
    EXPECT_TRUE(crowd->FindParamByTemplateID(kQVPrmID_Speed)->IsModeLearn());
    view->OpenView(false);
    EXPECT_FALSE(crowd->FindParamByTemplateID(kQVPrmID_Speed)->IsModeLearn());
    EXPECT_EQ(Table().GetShownRowCount(), 0);
}

// Learning is started on a patch that already has a mapping, then the strip is hidden. The message
// must act through that mapping and not be taken as something to learn.
TEST_F(CInspMidiViewTest, HiddenTheStripLeavesMidiDrivingTheParameters)
{
    Select("Deck");
    QVMidiPatcher* const deck = PatcherOf("Deck");
    QVMidiParamPatch* const patch = deck->FindParamByTemplateID(kQVPrmID_Volume);
    patch->SetMatchMidiType(kQVMidiMessageType_Controller);
    patch->SetMatchMidiChannel(1);
    patch->SetMatchMidiNumber(7);
    Row(kQVPrmID_Volume).buttonClicked(&Row(kQVPrmID_Volume).GetLearnButton());
    view->OpenView(false);

    auto* const player = doc.As<QVObjectPlayable>("Deck");
    // 0xB0 is a controller message on the first channel, 7 the controller number and 127 the
    // highest value, so it matches the patch and drives the volume to the top of its range, 6 dB.
    QVMidiResult const result = Send({0xB0, 7, 127});
    EXPECT_EQ(result.mLearnedCount, 0u) << "no row of the hidden strip is left learning";
    EXPECT_EQ(result.mActedCount, 1u);
    EXPECT_DOUBLE_EQ(player->GetUserVolume(), 6.0);
    EXPECT_EQ(patch->GetMatchMidiNumber(), 7u);

    // Shown again: nothing pending from the time it was hidden.
    view->OpenView(true);
    Idle();
    // Hidden rows are checked too, since a request left on one of them would not be seen.
    for (unsigned int i = 0; i < Table().GetRowCount(); ++i)
        EXPECT_EQ(Table().GetRow(i)->GetRequest(), kCInspMidiRequestNone) << i;
}

TEST_F(CInspMidiViewTest, TheWindowsFactoryMakesTheStrip)
{
    // The factory must cope with neither a document nor a selector, and the strip it returns stays
    // hidden.
    juce::Component* const strip = CInspMidiViewCreate(nullptr, nullptr);
    ASSERT_NE(dynamic_cast<CInspMidiView*>(strip), nullptr);
    EXPECT_EQ(strip->getName(), "MidiInspector");
    EXPECT_FALSE(strip->isVisible());
    EXPECT_NE(dynamic_cast<CDocMidiViewLink*>(strip), nullptr);
    // The caller owns the returned component.
    delete strip;
}
