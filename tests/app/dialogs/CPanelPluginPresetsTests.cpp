// The plug-in presets dialog with scripted input, on a display (run under
// xvfb-run), over a preset manager of the test's own and plug-ins listed by
// a host of the test's own.

#include "app/dialogs/CPanelPluginPresets.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginPresetMgr.h"
#include "foundation/files/AKFileSystemText.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the preset panel and its modal dialog by working the widgets and then comparing what the
// panel shows with what the preset manager holds. The first fixture has an empty manager of its
// own, which a test fills before it builds a panel over it, because the chooser's list of plug-ins
// belongs to one opening. The second fixture fills the shared manager instead, since
// DoDialogPluginPresets takes no manager as argument. There a driver is set up first, the dialog
// call blocks, the driver runs the scripted action from inside it, and the names are compared once
// the call returns.
constexpr QVPluginDescUID kReverb = 0x7673743300000011ull;
constexpr QVPluginDescUID kDelay = 0x7673743300000022ull;

// One byte is enough as a preset's state: the tests compare names and dates, not the state itself.
AKMemoryBlock State(unsigned char byte) { return AKMemoryBlock(&byte, 1); }

// gtest builds a new fixture object for each test, so mPresets starts empty every time.
// QVPluginMgr::sShared lives as long as the program and must be set up and terminated around each
// test.
class CPanelPluginPresetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        juce::LookAndFeel::setDefaultLookAndFeel(&mLookAndFeel);
        auto* const host = new FakePluginHost();
        // Reverb goes in ahead of Delay, the reverse of the name order, so a chooser that followed
        // the host's order would fail the check of its first item.
        host->mList.Push(FakeDesc(kReverb, "Reverb"));
        host->mList.Push(FakeDesc(kDelay, "Delay"));
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
        QVPluginMgr::sShared.InitializeWithCurrentPrefs();
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp was skipped, so these lines are also reached without
        // a display.
        QVPluginMgr::sShared.Terminate();
        // mLookAndFeel is destroyed with the fixture; the toolkit's default must not go on
        // pointing at it.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    void Add(QVPluginDescUID uid, char const* name, unsigned char state = 1)
    {
        // ASSERT_TRUE leaves this helper, not the test that called it: a failed add is reported,
        // and the test runs on with one preset less.
        ASSERT_TRUE(mPresets.AddPreset(uid, AKString(name), State(state), false));
    }
    // Returns the names in the manager's own order. The tests compare whole vectors, so a wrong
    // order fails as well as a wrong name. The null argument leaves out the dates.
    std::vector<AKString> Names(QVPluginDescUID uid) const
    {
        AKStringArray names;
        mPresets.GetPresetNamesForPlugin(uid, &names, nullptr);
        return std::vector<AKString>(names.begin(), names.end());
    }

    juce::LookAndFeel_V3 mLookAndFeel;
    QVPluginPresetMgr mPresets;
};

juce::String Cell(CPanelPluginPresets& panel, int row, int column)
{
    // The text starts empty, so a cell for which the panel writes nothing reads as "".
    int kind = kJCTableCellText;
    juce::String text;
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Colour colour;
    panel.getCellContent(row, column, &kind, &text, &justification, &colour);
    return text;
}

// The host knows two plug-ins, but neither has a preset, so the chooser stays empty and the
// current plug-in is the null one.
TEST_F(CPanelPluginPresetsTest, WithoutPresetsEverythingIsDisabled)
{
    CPanelPluginPresets panel(mPresets);
    EXPECT_EQ(panel.getChooser().getTextWhenNothingSelected(), "No Preset");
    EXPECT_EQ(panel.getChooser().getTextWhenNoChoicesAvailable(), "No Preset");
    EXPECT_FALSE(panel.getChooser().isEnabled());
    EXPECT_EQ(panel.getCurrentPlugin(), kQVNullPluginDescUID);
    EXPECT_EQ(panel.getNumRows(), 0);
    EXPECT_FALSE(panel.getRenameButton().isEnabled());
    EXPECT_FALSE(panel.getRemoveButton().isEnabled());
    EXPECT_FALSE(panel.getNameField().isEnabled());
    EXPECT_FALSE(panel.getMessage().isVisible());
}

TEST_F(CPanelPluginPresetsTest, ThePluginsWithPresetsAreListedAndTheirPresetsShownWithTheirDates)
{
    Add(kDelay, "Short");
    Add(kReverb, "Hall");
    Add(kReverb, "Room");
    CPanelPluginPresets panel(mPresets);
    // The plug-in manager's name order.
    ASSERT_EQ(panel.getChooser().getNumItems(), 2);
    EXPECT_EQ(panel.getChooser().getItemText(0), "VST3-Delay");
    // The toolkit keeps item ID 0 for "nothing selected", so IDs are the index plus one: index 1
    // has ID 2.
    EXPECT_EQ(panel.getChooser().getItemId(1), 2);
    EXPECT_EQ(panel.getChooser().getSelectedId(), 1);
    EXPECT_EQ(panel.getCurrentPlugin(), kDelay);
    EXPECT_EQ(panel.getNumRows(), 1);

    // The synchronous notification runs the panel's change handler inside this call, so the rows
    // can be read on the next lines without running the message loop.
    panel.getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ(panel.getCurrentPlugin(), kReverb);
    ASSERT_EQ(panel.getNumRows(), 2);
    EXPECT_EQ(Cell(panel, 0, 1), "Hall");
    EXPECT_EQ(Cell(panel, 1, 1), "Room");
    AKStringArray names;
    ATNumberArray<unsigned int, unsigned int, 32> dates;
    mPresets.GetPresetNamesForPlugin(kReverb, &names, &dates);
    // The date is multiplied by 1000 because juce::Time counts milliseconds. The cast to 64 bits
    // has to come first: 1,700,000,000 * 1000 would overflow an unsigned int.
    EXPECT_EQ(Cell(panel, 0, 2),
              juce::Time(static_cast<juce::int64>(dates[0]) * 1000).toString(true, true, false, true));
    // Row 2 is one past the two presets, and column 3 lies after the date column; both must give
    // an empty text.
    EXPECT_EQ(Cell(panel, 2, 1), "");
    EXPECT_EQ(Cell(panel, 0, 3), "");
}

// Renaming needs exactly one selected row, while removing works with one or more, so the two
// buttons part ways when the second row joins the selection.
TEST_F(CPanelPluginPresetsTest, OneSelectedRowFillsTheNameFieldAndTwoEmptyIt)
{
    Add(kReverb, "Hall");
    Add(kReverb, "Room");
    CPanelPluginPresets panel(mPresets);
    panel.getTable().selectRow(1, juce::sendNotification);
    EXPECT_EQ(panel.getNameField().getText(), "Room");
    EXPECT_TRUE(panel.getNameField().isEnabled());
    EXPECT_TRUE(panel.getRenameButton().isEnabled());
    EXPECT_TRUE(panel.getRemoveButton().isEnabled());

    panel.getTable().selectRangeOfRows(0, 1, juce::sendNotification);
    EXPECT_EQ(panel.getNameField().getText(), "");
    EXPECT_FALSE(panel.getNameField().isEnabled());
    EXPECT_FALSE(panel.getRenameButton().isEnabled());
    EXPECT_TRUE(panel.getRemoveButton().isEnabled());
}

TEST_F(CPanelPluginPresetsTest, RenamingToATakenNameShowsTheMessageAndKeepsBoth)
{
    Add(kReverb, "Hall");
    Add(kReverb, "Room");
    CPanelPluginPresets panel(mPresets);
    panel.getTable().selectRow(0, juce::sendNotification);
    // With false the field does not report the change; the new text takes effect when the button
    // or Return asks for the rename.
    panel.getNameField().setText("Room", false);
    panel.getRenameButton().triggerClick();
    // triggerClick posts a message instead of calling the handler, so the loop has to run briefly
    // before the outcome can be checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(panel.getMessage().isVisible());
    EXPECT_EQ(panel.getMessage().findColour(juce::Label::textColourId), juce::Colours::red);
    EXPECT_EQ(Names(kReverb), (std::vector<AKString>{"Hall", "Room"}));

    // Renaming to the same name does nothing; the message goes with the
    // next update of the buttons.
    panel.getNameField().setText("Hall", false);
    panel.textEditorReturnKeyPressed(panel.getNameField());
    EXPECT_EQ(Names(kReverb), (std::vector<AKString>{"Hall", "Room"}));
    // Selecting another row updates the buttons, and that is what hides the message.
    panel.getTable().selectRow(1, juce::sendNotification);
    EXPECT_FALSE(panel.getMessage().isVisible());
}

// The spaces and the tab around the text go, the spaces between the words stay.
TEST_F(CPanelPluginPresetsTest, ARenameStoresTheTrimmedNameAsTypedAndSelectsItsRow)
{
    Add(kReverb, "Hall");
    Add(kReverb, "Room");
    CPanelPluginPresets panel(mPresets);
    panel.getTable().selectRow(1, juce::sendNotification);
    // "  Abbey ☃ Café  ": the snowman is not in Mac Roman, the é is; both are
    // kept.
    panel.getNameField().setText(juce::String(juce::CharPointer_UTF8("  Abbey \xe2\x98\x83 Caf\xc3\xa9\t ")), false);
    panel.textEditorReturnKeyPressed(panel.getNameField());
    // The manager keeps names in the engine's text form, so the expected name takes the same
    // conversion instead of being compared as raw UTF-8.
    AKString const abbey = AKEnginePathTextFromSystemText("Abbey \xe2\x98\x83 Caf\xc3\xa9");
    EXPECT_EQ(Names(kReverb), (std::vector<AKString>{abbey, "Hall"}));
    // "Abbey" sorts before "Hall", so the renamed preset moves from row 1 to row 0. The selection
    // must follow the preset, not the row number.
    EXPECT_EQ(panel.getTable().getSelectedRow(), 0);
    EXPECT_EQ(panel.getTable().getNumSelectedRows(), 1);
    EXPECT_EQ(panel.getNameField().getText(), juce::String(juce::CharPointer_UTF8("Abbey \xe2\x98\x83 Caf\xc3\xa9")));
    EXPECT_FALSE(panel.getMessage().isVisible());

    // Without exactly one selected row nothing is renamed.
    panel.getTable().selectRangeOfRows(0, 1, juce::sendNotification);
    // With two rows selected the field is empty. Putting a usable name in it shows that the
    // selection, not a missing name, holds the rename back.
    panel.getNameField().setText("Other", false);
    panel.getRenameButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(Names(kReverb), (std::vector<AKString>{abbey, "Hall"}));
}

// "Łódź 音 ♫" names typed into the field up to its limit of 64 characters
// are stored and shown as typed; one more character is not taken.
TEST_F(CPanelPluginPresetsTest, NamesBeyondMacRomanUpToTheLimitAreKeptAsTyped)
{
    // The literal is split before the "d" because a hex escape takes in every hex digit that
    // follows: "\xB3d" would be read as one escape.
    std::string const name = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE9\x9F\xB3 \xE2\x99\xAB ";  // 9 characters
    std::string seven;                                                // 63 characters
    // Seven times 9 characters make 63, one below the limit. In bytes it is 7 * 16 = 112.
    for (int i = 0; i < 7; ++i)
        seven += name;
    Add(kReverb, "Hall");
    CPanelPluginPresets panel(mPresets);
    // Two names of 64 characters, then one of 62: substr drops one byte, which is the closing
    // space, so no character is cut in half.
    for (std::string const& typed : {seven + "x", seven + "\xE2\x99\xAB", seven.substr(0, seven.size() - 1)}) {
        SCOPED_TRACE(typed);
        // One preset is renamed on every pass, so row 0 holds the name from the pass before.
        panel.getTable().selectRow(0, juce::sendNotification);
        // The field is emptied first so that the inserted text alone counts towards the limit.
        // insertTextAtCaret goes through the field's input filter as typing does, which setText
        // would not.
        panel.getNameField().setText(juce::String(), false);
        // Typed past the limit: the field keeps 64 characters.
        panel.getNameField().insertTextAtCaret(juce::String(juce::CharPointer_UTF8(typed.c_str())) + "\xE2\x99\xAB");
        panel.textEditorReturnKeyPressed(panel.getNameField());
        std::vector<AKString> const names = Names(kReverb);
        ASSERT_EQ(names.size(), 1u);
        // These sizes are bytes. The third name has 111, less than 112, so it takes the extra note
        // and ends at 63 characters; the others have 113 and 115 and are already full.
        std::string const expected =
            typed.size() < seven.size() ? typed + "\xE2\x99\xAB" : typed;  // the last one fits in a 63-character name
        EXPECT_EQ(AKSystemTextFromEnginePathText(names[0]), expected);
        EXPECT_EQ(panel.getNameField().getText().toStdString(), expected);
    }
}

TEST_F(CPanelPluginPresetsTest, RemovingTheSelectedRowsKeepsThePluginUntilTheNextOpening)
{
    Add(kReverb, "A");
    Add(kReverb, "B");
    Add(kReverb, "C");
    Add(kReverb, "D");
    Add(kDelay, "Short");
    CPanelPluginPresets panel(mPresets);
    panel.getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
    // Rows A, C and D go in one step. Removing by ascending row number would go wrong: once A is
    // gone, row 2 is D and row 3 no longer exists, which would leave B and C.
    panel.getTable().selectRows({0, 2, 3}, juce::sendNotification);
    panel.getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(Names(kReverb), (std::vector<AKString>{"B"}));
    EXPECT_EQ(panel.getNumRows(), 1);
    EXPECT_EQ(panel.getTable().getNumSelectedRows(), 0);
    EXPECT_FALSE(panel.getRemoveButton().isEnabled());

    // The backward delete key removes the last one; the plug-in stays listed.
    panel.getTable().selectRow(0, juce::sendNotification);
    EXPECT_TRUE(panel.HandleShortcut(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_TRUE(Names(kReverb).empty());
    // The chooser's list was made when the panel was built, so Reverb stays in it with no rows;
    // the panel built below leaves it out.
    EXPECT_EQ(panel.getChooser().getNumItems(), 2);
    EXPECT_EQ(panel.getNumRows(), 0);

    CPanelPluginPresets reopened(mPresets);
    EXPECT_EQ(reopened.getChooser().getNumItems(), 1);
}

// --- The dialog ---

// Runs the dialog on the shared manager with the test's presets, answered
// by the action once the panel shows.
bool RunDialog(std::function<void(juce::Component&, CPanelPluginPresets&)> const& action)
{
    // The driver has to exist before the dialog opens, because DoDialogPluginPresets does not
    // return until the dialog is closed. Returning false asks to be called again, true ends the
    // script.
    JCModalDriver const driver([&](juce::Component& modal) {
        auto* panel = JCFindComponent<CPanelPluginPresets>(modal);
        if (panel == nullptr)
            return false;
        action(modal, *panel);
        return true;
    });
    bool const result = DoDialogPluginPresets();
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(driver.HasActed());
    EXPECT_FALSE(driver.TimedOut());
    return result;
}

class PluginPresetsDialogTest : public CPanelPluginPresetsTest
{
protected:
    void SetUp() override
    {
        CPanelPluginPresetsTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the shared manager is filled.
        if (IsSkipped())
            return;
        AKDictionary empty;
        // Reading an empty dictionary clears the shared manager, so presets left from elsewhere
        // cannot mix with those added below.
        QVPluginPresetMgr::sShared.ReadFromDictionary(empty);
        for (char const* name : {"Hall", "Plate", "Room"})
            ASSERT_TRUE(QVPluginPresetMgr::sShared.AddPreset(kReverb, AKString(name), State(1), false));
        ASSERT_TRUE(QVPluginPresetMgr::sShared.AddPreset(kDelay, AKString("Short"), State(2), false));
    }
    void TearDown() override
    {
        AKDictionary empty;
        // The shared manager outlives the test, so its presets are cleared for whatever runs next.
        QVPluginPresetMgr::sShared.ReadFromDictionary(empty);
        CPanelPluginPresetsTest::TearDown();
    }
    static std::vector<AKString> SharedNames(QVPluginDescUID uid)
    {
        AKStringArray names;
        QVPluginPresetMgr::sShared.GetPresetNamesForPlugin(uid, &names, nullptr);
        return std::vector<AKString>(names.begin(), names.end());
    }
};

TEST_F(PluginPresetsDialogTest, CancelBringsBackEveryPresetUnderItsOldName)
{
    bool const result = RunDialog([](juce::Component& modal, CPanelPluginPresets& panel) {
        panel.getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
        panel.getTable().selectRow(0, juce::sendNotification);
        panel.getNameField().setText("Cathedral", false);
        panel.textEditorReturnKeyPressed(panel.getNameField());
        // The rename has put the rows in the order Cathedral, Plate, Room, so row 1 is Plate.
        panel.getTable().selectRow(1, juce::sendNotification);
        panel.deleteKeyPressed(1);
        panel.getChooser().setSelectedItemIndex(0, juce::sendNotificationSync);
        panel.getTable().selectRow(0, juce::sendNotification);
        panel.deleteKeyPressed(0);
        // The dialog edits the shared manager at once, not on "Ok", so Cancel has real changes to
        // undo: a rename and two removals.
        EXPECT_EQ(SharedNames(kReverb), (std::vector<AKString>{"Cathedral", "Room"}));
        EXPECT_TRUE(SharedNames(kDelay).empty());
        // Escape cancels even from inside the name field.
        panel.getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
        panel.getTable().selectRow(0, juce::sendNotification);
        panel.getNameField().grabKeyboardFocus();
        JCPressKey(modal, juce::KeyPress(juce::KeyPress::escapeKey));
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(SharedNames(kReverb), (std::vector<AKString>{"Hall", "Plate", "Room"}));
    EXPECT_EQ(SharedNames(kDelay), (std::vector<AKString>{"Short"}));
}

TEST_F(PluginPresetsDialogTest, OkKeepsTheEditsAndTheKeysOfTheTableRemove)
{
    bool const result = RunDialog([](juce::Component& modal, CPanelPluginPresets& panel) {
        panel.getChooser().setSelectedItemIndex(1, juce::sendNotificationSync);
        panel.getTable().selectRow(1, juce::sendNotification);
        // Backspace reaches the table that has the focus.
        panel.getTable().grabKeyboardFocus();
        // Row 1 is Plate; its removal leaves Hall and Room.
        JCPressKey(modal, juce::KeyPress(juce::KeyPress::backspaceKey));
        // In the name field backspace edits the text and removes nothing.
        panel.getTable().selectRow(0, juce::sendNotification);
        panel.getNameField().grabKeyboardFocus();
        panel.getNameField().moveCaretToEnd();
        JCPressKey(modal, juce::KeyPress(juce::KeyPress::backspaceKey));
        EXPECT_EQ(panel.getNameField().getText(), "Hal");
        EXPECT_EQ(SharedNames(kReverb), (std::vector<AKString>{"Hall", "Room"}));
        JCSaveSnapshot(modal, "plugin-presets-dialog");
        panel.getOkButton().triggerClick();
    });
    EXPECT_TRUE(result);
    // "Hal" was never confirmed with Return or the rename button, so closing with "Ok" leaves the
    // preset named Hall.
    EXPECT_EQ(SharedNames(kReverb), (std::vector<AKString>{"Hall", "Room"}));
}

// The close box answers false as Cancel does, but the removal stays. A caller cannot conclude from
// false that the presets were put back.
TEST_F(PluginPresetsDialogTest, TheCloseBoxEndsWithoutRestoring)
{
    bool const result = RunDialog([](juce::Component& modal, CPanelPluginPresets& panel) {
        panel.getTable().selectRow(0, juce::sendNotification);
        panel.deleteKeyPressed(0);
        if (auto* window = dynamic_cast<juce::DocumentWindow*>(&modal))
            window->closeButtonPressed();
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(SharedNames(kDelay).empty());
}

}  // namespace
