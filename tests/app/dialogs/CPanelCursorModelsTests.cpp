// The custom players dialog over models copied from a real document, on a
// display (run under xvfb-run): the table read as it is painted, the
// buttons with one and two rows selected, renames, removals by Backspace,
// and the modal dialog answered by scripted clicks, whose "Cancel" puts
// back names and dates.

#include "app/dialogs/CPanelCursorModels.h"

#include "app/dialogs/CAppDialogs.h"
#include "engine/environment/QVLibEnv.h"
#include "foundation/files/AKFileSystemText.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCTableCells.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/engine/bounce/BounceFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"
#include "tree/selection/AKTreeSelModelMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class CPanelCursorModelsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest runs TearDown even after a skip here, so TearDown must not rely on mScene.
        JC_SKIP_WITHOUT_DISPLAY();
        mScene = std::make_unique<BounceFixtures::Scene>(mFolder, std::vector<SoundFixtures::SoundRecipe>{{}}, false);
    }
    void TearDown() override
    {
        mModels.RemoveAllModels();
        // The shared manager outlives the test; players left in it would turn up in the next one.
        AKTreeSelModelMgr::sShared.RemoveAllModels();
    }
    // Three players made on three days.
    void MakeModels(AKTreeSelModelMgr& models)
    {
        // Seconds since 1970, one day of 86400 apart: Alpha 1700000000, Beta 1700086400, Gamma
        // 1700172800.
        unsigned long long date = 1700000000;
        for (char const* name : {"Alpha", "Beta", "Gamma"}) {
            AKTreeSelModel* model =
                models.CreateModelWithObject(mScene->Document()->GetTree(), mScene->Sequence(), AKString(name));
            // A fatal assertion leaves only this helper, not the calling test, and needs it to
            // return void.
            ASSERT_NE(model, nullptr);
            model->SetModelDate(date);
            date += 86400;
        }
    }
    std::vector<juce::String> Names(CPanelCursorModels& panel)
    {
        std::vector<juce::String> names;
        for (int row = 0; row < panel.getNumRows(); ++row)
            names.push_back(JCReadCell(panel, row, CPanelCursorModels::kColumnName).text);
        return names;
    }

    SoundFixtures::TempFolder mFolder;
    std::unique_ptr<BounceFixtures::Scene> mScene;
    AKTreeSelModelMgr mModels;
};

TEST_F(CPanelCursorModelsTest, TheTableListsNamesAndDatesAndTheButtonsFollowTheSelection)
{
    MakeModels(mModels);
    CPanelCursorModels panel(mModels);
    panel.setSize(560, 720);
    JCPaintTable(panel.getTable());
    EXPECT_EQ(Names(panel), (std::vector<juce::String>{"Alpha", "Beta", "Gamma"}));
    JCTableCell const date = JCReadCell(panel, 1, CPanelCursorModels::kColumnDate);
    // Beta's date, in the milliseconds juce::Time takes. Both sides are formatted in the machine's
    // own time zone and locale, so the test holds anywhere.
    EXPECT_EQ(date.text, juce::Time(juce::int64(1700086400) * 1000).toString(true, true, false, true));
    EXPECT_EQ(date.justification, juce::Justification::centredLeft);
    // Row 3 is one past the last player, and must read as empty.
    EXPECT_EQ(JCReadCell(panel, 3, CPanelCursorModels::kColumnName).text, "");

    EXPECT_FALSE(panel.getRemoveButton().isEnabled());
    EXPECT_FALSE(panel.getNameField().isEnabled());
    panel.getTable().selectRow(1, juce::sendNotification);
    EXPECT_EQ(panel.getNameField().getText(), "Beta");
    EXPECT_TRUE(panel.getNameField().isEnabled());
    EXPECT_TRUE(panel.getRenameButton().isEnabled());

    // Two rows have no single name to edit, so renaming goes off while removal stays on.
    panel.getTable().selectRangeOfRows(0, 1, juce::sendNotification);
    EXPECT_EQ(panel.getNameField().getText(), "");
    EXPECT_FALSE(panel.getNameField().isEnabled());
    EXPECT_FALSE(panel.getRenameButton().isEnabled());
    EXPECT_TRUE(panel.getRemoveButton().isEnabled());
    EXPECT_TRUE(panel.HandleShortcut(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(Names(panel), std::vector<juce::String>{"Gamma"});
    EXPECT_EQ(mModels.CountModels(), 1u);
    // Gamma has moved up to row 0; a selection kept by row number would aim the next removal at
    // it.
    EXPECT_EQ(panel.getTable().getNumSelectedRows(), 0);
    EXPECT_FALSE(panel.getRemoveButton().isEnabled());
    EXPECT_FALSE(panel.HandleShortcut(juce::KeyPress('a')));
}

TEST_F(CPanelCursorModelsTest, ARenameThatChangesNothingKeepsTheTableAndARealOneReselectsTheRow)
{
    MakeModels(mModels);
    CPanelCursorModels panel(mModels);
    panel.getTable().selectRow(2, juce::sendNotification);
    // Taken before the rename: an equal stamp afterwards shows that the manager was not changed at
    // all, which comparing names alone could not tell.
    unsigned int const stamp = mModels.GetChangeStamp();
    panel.getNameField().setText("  Gamma ");
    panel.buttonClicked(&panel.getRenameButton());
    EXPECT_EQ(mModels.GetChangeStamp(), stamp) << "the trimmed name is the same";
    EXPECT_EQ(panel.getTable().getSelectedRow(), 2);
    EXPECT_EQ(panel.getNameField().getText(), "  Gamma ") << "the field is left as typed";

    panel.getNameField().setText("Delta");
    // The Return key must rename just as the button does.
    panel.textEditorReturnKeyPressed(panel.getNameField());
    EXPECT_EQ(Names(panel), (std::vector<juce::String>{"Alpha", "Beta", "Delta"}));
    EXPECT_EQ(panel.getTable().getSelectedRow(), 2);
    EXPECT_EQ(panel.getNameField().getText(), "Delta");

    // The field takes at most 64 characters.
    panel.getNameField().setText(juce::String());
    // Inserted at the caret as typing does, because JUCE applies a field's input filter there and
    // not in setText.
    panel.getNameField().insertTextAtCaret(juce::String::repeatedString("x", 80));
    EXPECT_EQ(panel.getNameField().getText().length(), 64);
}

// "Łódź 音 ♫" names typed into the field up to its limit of 64 characters
// are stored and shown as typed.
TEST_F(CPanelCursorModelsTest, NamesBeyondMacRomanUpToTheLimitAreKeptAsTyped)
{
    MakeModels(mModels);
    CPanelCursorModels panel(mModels);
    // The literal is split before the "d" because that letter is a hex digit and would be read as
    // part of the \xB3 escape.
    std::string const name = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB ";  // 9 characters
    std::string seven;                                                // 63 characters
    for (int i = 0; i < 7; ++i)
        seven += name;
    // The first two texts are 63 + 1 = 64 characters long, ending in a one-byte and a three-byte
    // character, so a limit counted in bytes would cut them. The third has 8 characters and leaves
    // room.
    for (std::string const& typed : {seven + "x", seven + "\xE2\x99\xAB", name.substr(0, name.size() - 1)}) {
        SCOPED_TRACE(typed);
        panel.getTable().selectRow(2, juce::sendNotification);
        panel.getNameField().setText(juce::String());
        // The added "xyz" probes the limit: a full field drops it, while the short name grows to
        // 11 characters.
        panel.getNameField().insertTextAtCaret(juce::String(juce::CharPointer_UTF8(typed.c_str())) + "xyz");
        panel.textEditorReturnKeyPressed(panel.getNameField());
        // Sizes here are in bytes, which still tells the cases apart: the short name has 15, seven
        // has 112, and the full ones have more.
        std::string const expected = typed.size() < seven.size() ? typed + "xyz" : typed;
        std::vector<juce::String> const names = Names(panel);
        // Searches all rows, so the check does not depend on where the renamed player is listed.
        EXPECT_NE(std::find(names.begin(), names.end(), juce::String(juce::CharPointer_UTF8(expected.c_str()))),
                  names.end());
        bool stored = false;
        // Checks the manager apart from the table, after converting its text to the system's
        // encoding, so a name that is only shown correctly does not pass.
        for (AKTreeSelModel const* model : mModels.GetModels())
            stored = stored || AKSystemTextFromEnginePathText(model->GetModelName()) == expected;
        EXPECT_TRUE(stored);
    }
}

TEST_F(CPanelCursorModelsTest, TheModalDialogKeepsChangesOnOkAndPutsThemBackOnCancel)
{
    // The dialog takes no manager as an argument and works on the shared one, so the players are
    // made there.
    AKTreeSelModelMgr& shared = AKTreeSelModelMgr::sShared;
    MakeModels(shared);
    struct Case {
        char const* button;
        bool result;
        // The cases run over the same players, so Cancel has to come first: it puts back the three
        // that Ok then starts from. Each run removes row 0, Alpha.
        std::vector<AKString> names;
    } const cases[] = {
        {"Cancel", false, {"Alpha", "Beta", "Gamma"}},
        {"Ok", true, {"Beta", "Gamma"}},
    };
    for (Case const& c : cases) {
        // Set up before the dialog opens, because DoDialogCursorModels returns only once the
        // dialog has been answered.
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* const panel = JCFindComponent<CPanelCursorModels>(modal);
            if (panel == nullptr)
                return false;
            EXPECT_EQ(modal.getName(), "Custom Players");
            panel->getTable().selectRow(0, juce::sendNotification);
            // Sent to the dialog window, not to the panel's HandleShortcut, so the key's way to
            // the panel is tested too.
            JCPressKey(modal, juce::KeyPress(juce::KeyPress::backspaceKey));
            // The removal reaches the shared manager before either button is clicked, so Cancel
            // has to restore the player and not merely drop a pending change.
            EXPECT_EQ(shared.CountModels(), 2u) << "removed at once";
            // JUCE delivers triggerClick later, through the message queue, so this function
            // returns before the dialog closes.
            JCFindButton(modal, c.button)->triggerClick();
            return true;
        });
        EXPECT_EQ(DoDialogCursorModels(), c.result) << c.button;
        // Without this, a dialog that closed before the script ran could pass for an answered one.
        EXPECT_TRUE(driver.HasActed());
        std::vector<AKString> names;
        for (AKTreeSelModel const* model : shared.GetModels())
            names.push_back(model->GetModelName());
        EXPECT_EQ(names, c.names) << c.button;
        // The first player is Alpha again after Cancel, with 1700000000, and Beta after Ok, with
        // 1700086400.
        EXPECT_EQ(shared.GetModels()[0]->GetModelDate(), c.result ? 1700086400u : 1700000000u) << "dates come back";
    }
}

}  // namespace
