// The engine's command table as toolkit command infos: default key presses
// read from the shortcut words with the toolkit's own key symbols (Command
// is the toolkit's command modifier, never a platform key code), the labels
// and states of the infos, unknown IDs, and releasing the infos.

#include "app/commands/CCommands.h"
#include "control/commands/QVCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using juce::KeyPress;
using juce::ModifierKeys;

// Plain integers, so the tables can join them with a bitwise or and compare the result with
// getRawFlags.
constexpr int kCommand = ModifierKeys::commandModifier;
constexpr int kShift = ModifierKeys::shiftModifier;
constexpr int kAlt = ModifierKeys::altModifier;

class CCommandsTest : public ::testing::Test
{
protected:
    // Runs once, before the first SetUp, so the engine's table exists when the infos are prepared.
    static void SetUpTestSuite() { QVCommands::BuildCommandInfoList(); }
    void SetUp() override { CCommands::PrepareOptimizedCommandInfos(); }
    void TearDown() override { CCommands::ReleaseOptimizedCommandInfos(); }
};

TEST_F(CCommandsTest, ShortcutWordsGiveTheToolkitsKeyPresses)
{
    struct Case {
        char const* text;
        int keyCode;  // 0: no key press
        int modifiers;
    };
    // A single character gets Command without naming it, while function keys and DEL get only the
    // modifiers written: "S SHIFT" gives Command and Shift, "F1 SHIFT" Shift alone. Case does not
    // matter, and TICK adds nothing to the key. F works with 1 to 16, so F0 and F17 give no key,
    // and a lone F is the letter.
    Case const cases[] = {
        {"S SHIFT", 's', kCommand | kShift},
        {"C SHIFT ALT TICK", 'c', kCommand | kShift | kAlt},
        {"c shift alt tick", 'c', kCommand | kShift | kAlt},
        {"F2 TICK", KeyPress::F2Key, 0},
        {"F16", KeyPress::F16Key, 0},
        {"F1 SHIFT", KeyPress::F1Key, kShift},
        {"DEL", KeyPress::deleteKey, 0},
        {",", ',', kCommand},
        {". SHIFT", '.', kCommand | kShift},
        {"TICK", 0, 0},
        {"", 0, 0},
        {"SHIFT ALT", 0, 0},
        {"F0", 0, 0},
        {"F17", 0, 0},
        {"F", 'f', kCommand},
        {"f", 'f', kCommand},
        {"DELETE", 0, 0},
    };
    for (Case const& c : cases) {
        KeyPress const key = CCommands::KeyPressFromShortcutText(c.text);
        // Without a valid key there is no code or modifier to compare.
        if (c.keyCode == 0) {
            EXPECT_FALSE(key.isValid()) << "\"" << c.text << "\"";
            continue;
        }
        EXPECT_EQ(key.getKeyCode(), c.keyCode) << "\"" << c.text << "\"";
        EXPECT_EQ(key.getModifiers().getRawFlags(), c.modifiers) << "\"" << c.text << "\"";
    }
    // The toolkit folds Command into Ctrl on this platform.
    EXPECT_EQ(CCommands::KeyPressFromShortcutText("Q"), KeyPress('q', ModifierKeys::ctrlModifier, 0));
}

TEST_F(CCommandsTest, ASymbolShortcutIsTakenAsTheToolkitReportsItsKeyWithOrWithoutShift)
{
    struct Case {
        char const* text;
        std::vector<KeyPress> keys;
    };
    // The presses are compared by index, so their order is part of the expectation, with the key
    // as written coming first.
    Case const cases[] = {
        // Typed with Shift (the toolkit then reports Shift held), on the
        // keypad (without it), or its key without Shift.
        {"+", {KeyPress('+', kCommand, 0), KeyPress('+', kCommand | kShift, 0), KeyPress('=', kCommand, 0)}},
        {"? ALT",
         {KeyPress('?', kCommand | kAlt, 0), KeyPress('?', kCommand | kAlt | kShift, 0),
          KeyPress('/', kCommand | kAlt, 0)}},
        // Named with Shift: the toolkit reports the character Shift makes.
        {". SHIFT", {KeyPress('.', kCommand | kShift, 0), KeyPress('>', kCommand | kShift, 0)}},
        // The keypad's minus comes as the soft hyphen on X11.
        {"-", {KeyPress('-', kCommand, 0), KeyPress(0xAD, kCommand, 0)}},
        {",", {KeyPress(',', kCommand, 0)}},
        {"Z SHIFT", {KeyPress('z', kCommand | kShift, 0)}},
        {"F5", {KeyPress(KeyPress::F5Key)}},
        {"", {}},
    };
    for (Case const& c : cases) {
        juce::Array<KeyPress> const keys = CCommands::KeyPressesFromShortcutText(c.text);
        // Fatal, so the loop below does not index into a list of another length.
        ASSERT_EQ(keys.size(), static_cast<int>(c.keys.size())) << "\"" << c.text << "\"";
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            KeyPress const& key = keys[static_cast<int>(i)];
            EXPECT_EQ(key.getKeyCode(), c.keys[i].getKeyCode()) << "\"" << c.text << "\" " << i;
            EXPECT_EQ(key.getModifiers(), c.keys[i].getModifiers()) << "\"" << c.text << "\" " << i;
        }
    }
    // The command table's own: Zoom In, and Stop All Players.
    juce::ApplicationCommandInfo info(0);
    ASSERT_TRUE(CCommands::SetupCommandInfo(kQVCmdID_ViewZoomIn, info, true));
    // One shortcut is stored as several default presses, so both the shifted plus and the plain
    // equals key reach the command.
    EXPECT_TRUE(info.defaultKeypresses.contains(KeyPress('+', kCommand | kShift, 0)));
    EXPECT_TRUE(info.defaultKeypresses.contains(KeyPress('=', kCommand, 0)));
    ASSERT_TRUE(CCommands::SetupCommandInfo(kQVCmdID_DocumentStopAllPlayers, info, true));
    EXPECT_TRUE(info.defaultKeypresses.contains(KeyPress('>', kCommand | kShift, 0)));
}

TEST_F(CCommandsTest, TheInfosCarryTheTableLabelsKeysAndNoState)
{
    struct Case {
        int id;
        char const* name;
        KeyPress key;
    };
    // An empty KeyPress stands for a command without a default key. The IDs 8193 and 8300 are the
    // two ends of the range.
    Case const cases[] = {
        {8218, "Quit", KeyPress('q', kCommand, 0)},
        {8226, "Save As...", KeyPress('s', kCommand | kShift, 0)},
        {8241, "Delete", KeyPress(KeyPress::deleteKey)},
        {8202, "Home And Documentation...", KeyPress(KeyPress::F1Key)},
        {8205, "Preferences...", KeyPress(',', kCommand, 0)},
        {8246, "Lock Sequence To Fit", KeyPress()},
        {8198, "Load Sounds...", KeyPress()},
        {8193, "xxxx", KeyPress()},
        {8300, QVCommands::GetByID(8300)->GetMenuLabel().c_str(), KeyPress()},
    };
    for (Case const& c : cases) {
        juce::ApplicationCommandInfo info(0);
        ASSERT_TRUE(CCommands::SetupCommandInfo(c.id, info, true)) << c.id;
        EXPECT_EQ(info.commandID, c.id);
        EXPECT_EQ(info.shortName, juce::String(c.name)) << c.id;
        EXPECT_TRUE(info.description.isEmpty());
        EXPECT_TRUE(info.categoryName.isEmpty());
        // The table knows nothing about the current document, so enabling a command is left to the
        // code that asks for its info.
        EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "infos start inactive";
        if (c.key.isValid()) {
            // None of these shortcuts is a symbol with alternative presses, so exactly one is
            // expected.
            ASSERT_EQ(info.defaultKeypresses.size(), 1) << c.id;
            EXPECT_EQ(info.defaultKeypresses[0].getKeyCode(), c.key.getKeyCode()) << c.id;
            EXPECT_EQ(info.defaultKeypresses[0].getModifiers(), c.key.getModifiers()) << c.id;
        } else {
            EXPECT_TRUE(info.defaultKeypresses.isEmpty()) << c.id;
        }
    }
    // No two commands share a default key press.
    std::vector<KeyPress> keys;
    for (int id = kQVCommandIDFirst; id <= kQVCommandIDLast; ++id) {
        juce::ApplicationCommandInfo info(0);
        CCommands::SetupCommandInfo(id, info, true);
        for (KeyPress const& key : info.defaultKeypresses) {
            for (KeyPress const& other : keys)
                EXPECT_FALSE(key == other) << "command " << id << " repeats " << key.getTextDescription();
            // Added only after the comparison, so a press never meets itself. Alternative presses
            // are collected as well, which means a clash with a shifted or keypad variant is also
            // caught.
            keys.push_back(key);
        }
    }
}

// The last argument decides: with false, a name already in the info survives, so a text such as
// "Undo New Sequence" is not lost; with true, the table's label replaces it. The call succeeds
// both ways.
TEST_F(CCommandsTest, AnInfoWithANameIsKeptUnlessForced)
{
    juce::ApplicationCommandInfo info(8232);
    info.shortName = "Undo New Sequence";
    EXPECT_TRUE(CCommands::SetupCommandInfo(8232, info, false));
    EXPECT_EQ(info.shortName, "Undo New Sequence");
    EXPECT_TRUE(CCommands::SetupCommandInfo(8232, info, true));
    EXPECT_EQ(info.shortName, "Undo");
}

TEST_F(CCommandsTest, UnknownIDsAndReleasedInfosGiveTheUnknownCommand)
{
    // 8192 and 8301 lie just outside the range of 8193 to 8300 on either side.
    for (int id : {0, 8192, 8301, -5}) {
        juce::ApplicationCommandInfo info(0);
        // Ticked beforehand, so that the last check proves the flag is cleared and was not merely
        // never set.
        info.setTicked(true);
        EXPECT_FALSE(CCommands::SetupCommandInfo(id, info, false)) << id;
        EXPECT_EQ(info.shortName, "<Unknown Command #" + juce::String(id) + ">");
        EXPECT_TRUE(info.defaultKeypresses.isEmpty());
        EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
        EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isTicked, 0);
    }
    // Preparing twice keeps one set.
    CCommands::PrepareOptimizedCommandInfos();
    juce::ApplicationCommandInfo last(0);
    EXPECT_TRUE(CCommands::SetupCommandInfo(8300, last, true));

    // A single release undoes both prepares, so prepares are not counted. Forcing does not help
    // afterwards: even the valid 8218 gives the unknown command. TearDown then releases a second
    // time, with nothing left to free.
    CCommands::ReleaseOptimizedCommandInfos();
    juce::ApplicationCommandInfo info(0);
    EXPECT_FALSE(CCommands::SetupCommandInfo(8218, info, true));
    EXPECT_EQ(info.shortName, "<Unknown Command #8218>");
}

TEST_F(CCommandsTest, RawInfosLowerTheirKey)
{
    // An ID outside the table, since the raw setup takes its name and key from the arguments.
    juce::ApplicationCommandInfo info(42);
    info.setTicked(true);
    // The capital T is stored as 't' with the modifiers unchanged, the same form that the shortcut
    // words produce.
    CCommands::SetupCommandInfoRaw(info, "Test", 'T', ModifierKeys(kCommand | kShift));
    EXPECT_EQ(info.shortName, "Test");
    ASSERT_EQ(info.defaultKeypresses.size(), 1);
    EXPECT_EQ(info.defaultKeypresses[0].getKeyCode(), 't');
    EXPECT_EQ(info.defaultKeypresses[0].getModifiers().getRawFlags(), kCommand | kShift);
    EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isTicked, 0);
    // The same info is used again, so the check shows that key code 0 removes the press left by
    // the call before.
    CCommands::SetupCommandInfoRaw(info, "None", 0, ModifierKeys());
    EXPECT_TRUE(info.defaultKeypresses.isEmpty());
}

}  // namespace
