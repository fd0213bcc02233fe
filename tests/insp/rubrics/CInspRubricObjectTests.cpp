// The Object block on a real document: what it shows for sequences,
// tracks, players and subs, renaming as one undoable command, the starter
// key and behaviour, several tracks, and fields committed only when edited.

#include "insp/rubrics/CInspRubricObject.h"
#include "insp/rubrics/CInspRubricSeqParams.h"

#include "control/handler/QVGandler.h"
#include "tests/insp/support/InspFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

namespace {

// Adds direct access to the block, to an object's name in the document and to the undo command, so
// the tests can compare what the fields show with what the document holds.
class CInspRubricObjectTest : public InspectorTest
{
protected:
    CInspRubricObject& Object() { return Rubric<CInspRubricObject>(kCInspRubricObject); }
    // With false the call gives the name in effect; with true, as the rename test uses it, the
    // default name.
    std::string Name(std::string const& object) { return doc[object]->GetFLDynamicName(false, nullptr).StdString(); }
    // ASSERT_EQ leaves only this helper when it fails; the calling test goes on.
    void Undo()
    {
        QVGandlerParam undo(&doc.document);
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    }
};

// A sub has only its number to show as a name. The colour, key and behaviour are read from the
// multi-player that owns it, which is why they are filled in but disabled.
TEST_F(CInspRubricObjectTest, ASubShowsItsNumberAndItsMultiPlayersColourAndKeyDisabled)
{
    QVObjectPoolable* const crowd = doc["Crowd"];
    // The values are set on the multi-player before the sub is selected, and none of them is 0, so
    // a field that merely kept its first item would be noticed.
    crowd->SetUserUIColorLabel(3);
    crowd->SetUserUIStarterKey(5);
    crowd->SetUserUIStarterBehavior(2);
    Select("Crowd.2");
    CInspRubricObject& rubric = Object();
    EXPECT_EQ(rubric.GetRubricTitle(), "Sub-Player");
    EXPECT_EQ(rubric.GetNameField().getText(), "2");
    EXPECT_FALSE(rubric.GetNameField().isEnabled());
    EXPECT_EQ(rubric.GetColorCombo().getSelectedItemIndex(), 3);
    // Index 0 is the blank key, so the letters start at 1: index 5 is E, and 26 is Z further down.
    EXPECT_EQ(rubric.GetKeyCombo().getSelectedItemIndex(), 5);
    EXPECT_EQ(rubric.GetKeyCombo().getText(), "E");
    EXPECT_EQ(rubric.GetBehaviorCombo().getText(), "Push & Back");
    EXPECT_FALSE(rubric.GetColorCombo().isEnabled());
    EXPECT_FALSE(rubric.GetKeyCombo().isEnabled());
    EXPECT_FALSE(rubric.GetBehaviorCombo().isEnabled());
    // Colour and duration share one row of the block, so exactly one of the two may be visible for
    // a given object.
    EXPECT_TRUE(rubric.GetColorCombo().isVisible());
    EXPECT_FALSE(rubric.GetDurationField().isVisible()) << "players show the colour on that row";

    // The multi-player itself edits its own values.
    Select("Crowd");
    EXPECT_TRUE(rubric.GetNameField().isEnabled());
    EXPECT_EQ(rubric.GetNameField().getText(), "Crowd");
    EXPECT_TRUE(rubric.GetColorCombo().isEnabled());
    EXPECT_TRUE(rubric.GetBehaviorCombo().isEnabled());
    EXPECT_EQ(rubric.GetIDField().getText().getIntValue(), static_cast<int>(crowd->NodeOwnerID()));
    EXPECT_FALSE(rubric.GetIDField().isEnabled());
}

TEST_F(CInspRubricObjectTest, ATrackNameIsEditableOnlyWithThePreference)
{
    // Both values are tried on the same track, so only the preference can account for the
    // difference.
    for (bool editable : {false, true}) {
        QVPrefs::sShared.SetSequenceEditableTrackName(editable);
        Select("T2");
        CInspRubricObject& rubric = Object();
        EXPECT_EQ(rubric.GetNameField().isEnabled(), editable);
        EXPECT_EQ(rubric.GetNameField().getText().toStdString(), Name("T2"));
        EXPECT_TRUE(rubric.GetDurationField().isVisible());
        EXPECT_FALSE(rubric.GetColorCombo().isVisible());
        EXPECT_FALSE(rubric.GetKeyCombo().isVisible());
        // Clears the selection so that the next turn selects T2 anew, after the preference has
        // changed.
        Select("");
    }
}

TEST_F(CInspRubricObjectTest, ARenameIsOneUndoableStepAndTheDefaultNameClearsTheOwnName)
{
    Select("Intro");
    CInspRubricObject& rubric = Object();
    Type(rubric, rubric.GetNameField(), "Chorus");
    EXPECT_EQ(Name("Intro"), "Chorus");
    EXPECT_EQ(rubric.GetNameField().getText(), "Chorus");
    EXPECT_TRUE(doc.CanUndo());
    Undo();
    // The document has the old name as soon as the undo returns, but the field follows only on an
    // idle pass, hence the Idle before it is checked.
    EXPECT_EQ(Name("Intro"), "Intro");
    Idle();
    EXPECT_EQ(rubric.GetNameField().getText(), "Intro") << "the next idle pass shows the undone name";

    // Typing the default name leaves the sequence without a name of its own.
    std::string const defaultName = doc["Intro"]->GetFLDynamicName(true, nullptr).StdString();
    // The default name is asked from the sequence itself, so the test does not depend on its
    // wording.
    Type(rubric, rubric.GetNameField(), juce::String(defaultName), false);
    EXPECT_EQ(Name("Intro"), defaultName);
    EXPECT_EQ(doc.As<QVObjectSequence>("Intro")->GetFLDynamicName(false, nullptr).StdString(), defaultName);
    // Clearing the own name is a command too, so undoing it brings back "Intro" and not the
    // default.
    Undo();
    EXPECT_EQ(Name("Intro"), "Intro");
}

TEST_F(CInspRubricObjectTest, ANameMadeFromAFileNameShowsItsOwnCharactersAndKeepsThem)
{
    // "Łódź ♫" as a sequence made of the sound "Łódź ♫.wav" is named.
    AKString const fromFile("\xF0"
                            "141;\x97"
                            "d\xF0"
                            "17A; \xF0"
                            "266B;");
    // Set on the object directly, so the stored characters are the file's form and have not passed
    // through the field.
    doc["Intro"]->akmSetName(fromFile, false);
    Select("Intro");
    CInspRubricObject& rubric = Object();
    // The literal is split after \xB3 because the d that follows is itself a hex digit and would
    // be read as part of the escape. The string above is split for the same reason.
    juce::String const shown = juce::String::fromUTF8("\xC5\x81\xC3\xB3"
                                                      "d\xC5\xBA \xE2\x99\xAB");
    EXPECT_EQ(rubric.GetNameField().getText(), shown);
    // Committed as shown, the name stays the file's.
    Type(rubric, rubric.GetNameField(), shown);
    // The field shows plain Unicode while the document keeps the file's own form. Committing the
    // shown text must therefore leave the stored string equal to fromFile, byte for byte.
    EXPECT_EQ(Name("Intro"), fromFile.StdString());
    Type(rubric, rubric.GetNameField(), "Chorus");
    EXPECT_EQ(Name("Intro"), "Chorus");
}

// The behaviour depends on the key: without a key it goes back to 0, "Push", and its combo is
// disabled. Choosing a key again enables it.
TEST_F(CInspRubricObjectTest, TheBlankStarterKeyDisablesTheBehaviourAndResetsItToPush)
{
    QVObjectPoolable* const intro = doc["Intro"];
    intro->SetUserUIStarterKey(3);
    intro->SetUserUIStarterBehavior(1);
    Select("Intro");
    CInspRubricObject& rubric = Object();
    EXPECT_TRUE(rubric.GetBehaviorCombo().isEnabled());
    EXPECT_EQ(rubric.GetBehaviorCombo().getText(), "Toggle");
    EXPECT_FALSE(rubric.GetColorCombo().isVisible()) << "sequences have no colour label";

    // The synchronous notification runs the change handler before the call returns, so the object
    // can be checked at once; the combos are checked after the idle pass.
    rubric.GetKeyCombo().setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(intro->GetUIStarterKey(), 0u);
    EXPECT_EQ(intro->GetUIStarterBehavior(), 0u);
    Idle();
    EXPECT_FALSE(rubric.GetBehaviorCombo().isEnabled());
    EXPECT_EQ(rubric.GetBehaviorCombo().getText(), "Push");

    rubric.GetKeyCombo().setSelectedItemIndex(26, juce::sendNotificationSync);
    Idle();
    EXPECT_EQ(rubric.GetKeyCombo().getText(), "Z");
    EXPECT_TRUE(rubric.GetBehaviorCombo().isEnabled());
}

TEST_F(CInspRubricObjectTest, SeveralTracksShowMultipleValuesDisabledAndOneTrackAgainReadsEnabled)
{
    Select("T1 T2");
    CInspRubricObject& rubric = Object();
    EXPECT_EQ(rubric.GetRubricTitle(), "2 Tracks");
    // The tracks' values are not compared here: all three fields show the placeholder and are
    // disabled.
    for (JCTextEditor* field : {&rubric.GetNameField(), &rubric.GetIDField(), &rubric.GetDurationField()}) {
        EXPECT_EQ(field->getText(), "<Multiple Value>");
        EXPECT_FALSE(field->isEnabled());
    }
    EXPECT_FALSE(rubric.GetColorCombo().isVisible());
    EXPECT_FALSE(rubric.GetKeyCombo().isVisible());
    EXPECT_FALSE(rubric.GetBehaviorCombo().isVisible());
    std::string const before = Name("T1");
    // Text put into the disabled field must neither rename a track nor leave an undo step.
    Type(rubric, rubric.GetNameField(), "X");
    EXPECT_EQ(Name("T1"), before) << "nothing renamed";
    EXPECT_FALSE(doc.CanUndo());

    // One track again: the ID and Duration labels read enabled, their fields
    // stay read-only and show the track's own values.
    Select("T1");
    EXPECT_EQ(rubric.GetRubricTitle(), "Track");
    // Labels and fields are enabled separately, so the labels must recover from the multiple
    // selection even though their fields stay disabled.
    for (JCLabel* label : {&rubric.GetIDLabel(), &rubric.GetDurationLabel()})
        EXPECT_TRUE(label->isEnabled()) << label->getText();
    EXPECT_FALSE(rubric.GetIDField().isEnabled());
    EXPECT_FALSE(rubric.GetDurationField().isEnabled());
    EXPECT_NE(rubric.GetIDField().getText(), "<Multiple Value>");
    EXPECT_NE(rubric.GetDurationField().getText(), "<Multiple Value>");
}

// The field shows three decimals, so its text cannot stand in for the stored value: writing
// "-3.142" back would change -3.14159. The stored values are compared exactly to catch this.
TEST_F(CInspRubricObjectTest, AFieldWritesOnlyACommittedEditOfItself)
{
    auto* const intro = doc.As<QVObjectSequence>("Intro");
    ASSERT_TRUE(intro->SetUserVolume(-3.14159));
    Select("Intro");
    auto& params = Rubric<CInspRubricSeqParams>(kCInspRubricSeqParams);
    JCTextEditor& volume = params.GetVolumeField();
    EXPECT_EQ(volume.getText(), "-3.142");

    // Leaving the field without an edit writes nothing back rounded.
    params.textEditorFocusLost(volume);
    EXPECT_EQ(intro->GetUserVolume(), -3.14159);
    // An edit that a refresh replaced is not committed either.
    volume.setText("-6", true);
    // The stored volume changes while the field still holds the uncommitted "-6". The idle pass
    // rewrites the field from the new value, and the edit is dropped with the old text.
    intro->SetUserVolume(-2.71828);
    Idle();
    EXPECT_EQ(volume.getText(), "-2.718");
    params.textEditorFocusLost(volume);
    // Neither -6 nor the rounded -2.718 may reach the sequence.
    EXPECT_EQ(intro->GetUserVolume(), -2.71828);
    // Return in an unedited field rewrites it with the stored value and
    // writes nothing.
    params.textEditorReturnKeyPressed(volume);
    EXPECT_EQ(volume.getText(), "-2.718");
    EXPECT_EQ(intro->GetUserVolume(), -2.71828);
    // A real edit is committed once.
    Type(params, volume, "-6", false);
    EXPECT_EQ(intro->GetUserVolume(), -6.0);
}

}  // namespace
