// The player block on a real document: the lines each kind of player
// enables, loads or hides, the Alt swap of the phase buttons, the Speed
// field's fixed precision, the Speed Wow field's filter, and commits.

#include "insp/rubrics/CInspRubricPlayer.h"

#include "tests/insp/support/InspFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

namespace {

// Each test sets values on playable objects of a shared document, selects one by name, then reads
// the block's fields and buttons, or commits text into them and reads the object back. Changes
// made outside the block, such as a pressed key or a started player, are checked after Idle(),
// which stands for the pass that brings the block up to date. The key state is this flag, which
// the block reads through a static function pointer that the fixture installs and removes around
// every test.
bool sAlt = false;
bool FakeAlt() { return sAlt; }

class CInspRubricPlayerTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        // The flag outlives a test, and the Alt test ends with it true, so without this reset the
        // next test would start with Alt held.
        sAlt = false;
        // Set ahead of the base set-up, so whatever that builds or refreshes already reads the
        // fake key.
        CInspRubricPlayer::sIsAltDown = FakeAlt;
        InspectorTest::SetUp();
    }
    void TearDown() override
    {
        InspectorTest::TearDown();
        // The pointer is static and would otherwise outlast the fixture; it goes last, so the fake
        // still answers during the base tear-down.
        CInspRubricPlayer::sIsAltDown = nullptr;
    }
    CInspRubricPlayer& Player() { return Rubric<CInspRubricPlayer>(kCInspRubricPlayer); }

    // "text" for an enabled field, "(text)" for a disabled one, "-" hidden.
    static std::string Show(juce::TextEditor const& field)
    {
        // Hidden is tested first, so a field both hidden and disabled gives "-", not its text in
        // parentheses.
        if (!field.isVisible())
            return "-";
        std::string const text = field.getText().toStdString();
        return field.isEnabled() ? text : "(" + text + ")";
    }
    static std::string Show(juce::Button const& button)
    {
        if (!button.isVisible())
            return "-";
        std::string const text = button.getToggleState() ? "on" : "off";
        return button.isEnabled() ? text : "(" + text + ")";
    }
};

TEST_F(CInspRubricPlayerTest, EachKindOfPlayerHasItsOwnLines)
{
    auto* const crowd = doc.As<QVObjectPlayable>("Crowd");
    crowd->SetUserSpeedSubx(0.5);
    crowd->SetUserLoop(0);
    doc.As<QVObjectPlayable>("Crowd.1")->SetUserPhase(0.25);
    // Deck's fade is given a value on purpose: the table still expects "(0)", so the disabled
    // field must not load the 0.5.
    doc.As<QVObjectPlayable>("Deck")->SetUserFadio(0.5);

    // A null text means only that the field must be enabled; its content is not compared.
    struct Case {
        char const* name;
        char const* span;
        char const* loop;
        char const* fade;
        char const* subx;
        char const* phase;
        bool poke;
    };
    Case const cases[] = {
        {"Deck", "(0)", nullptr, "(0)", "(1)", "(0)", false},
        {"Crowd.1", "(0)", "(on)", nullptr, "(1)", "0.250", false},
        {"Crowd", nullptr, "off", nullptr, "0.500", "-", true},
    };
    for (Case const& c : cases) {
        Select(c.name);
        CInspRubricPlayer& player = Player();
        if (c.span != nullptr) {
            EXPECT_EQ(Show(player.GetSpanField()), c.span) << c.name;
        } else {
            EXPECT_TRUE(player.GetSpanField().isEnabled()) << c.name;
        }
        if (c.loop != nullptr) {
            EXPECT_EQ(Show(player.GetLoopToggle()), c.loop) << c.name;
        } else {
            EXPECT_TRUE(player.GetLoopToggle().isEnabled()) << c.name;
        }
        if (c.fade != nullptr) {
            EXPECT_EQ(Show(player.GetFadioField()), c.fade) << c.name;
        } else {
            EXPECT_TRUE(player.GetFadioField().isEnabled()) << c.name;
        }
        EXPECT_EQ(Show(player.GetSpeedSubxField()), c.subx) << c.name;
        EXPECT_EQ(Show(player.GetPhaseField()), c.phase) << c.name;
        EXPECT_FALSE(player.GetPeekButton().isVisible()) << c.name;
        EXPECT_EQ(player.GetPokeButton().isVisible(), c.poke) << c.name;
        EXPECT_TRUE(player.GetVolumeField().isEnabled()) << c.name;
        EXPECT_TRUE(player.GetTimeField().isEnabled()) << c.name;
    }
}

TEST_F(CInspRubricPlayerTest, AltShowsFixPhasesOnTheNextIdlePass)
{
    Select("Crowd");
    CInspRubricPlayer& player = Player();
    EXPECT_EQ(player.GetPokeButton().getButtonText(), "RePhase");
    sAlt = true;
    // FakeAlt already returns true here, yet the button must stay until Idle() runs.
    EXPECT_TRUE(player.GetPokeButton().isVisible()) << "not before the pass";
    Idle();
    EXPECT_FALSE(player.GetPokeButton().isVisible());
    ASSERT_TRUE(player.GetPeekButton().isVisible());
    EXPECT_EQ(player.GetPeekButton().getButtonText(), "Fix Phases");
    sAlt = false;
    Idle();
    EXPECT_TRUE(player.GetPokeButton().isVisible());

    // A single player never shows either, whatever the keys.
    sAlt = true;
    // Alt stays down, the state that showed the peek button for Crowd, so its absence here comes
    // from the selection.
    Select("Deck");
    Idle();
    EXPECT_FALSE(player.GetPeekButton().isVisible());
    EXPECT_FALSE(player.GetPokeButton().isVisible());
}

TEST_F(CInspRubricPlayerTest, SpeedShowsSixDecimalsAndSpeedWowRefusesAMinusSign)
{
    auto* const deck = doc.As<QVObjectPlayable>("Deck");
    deck->SetUserSpeed(1.25);
    Select("Deck");
    CInspRubricPlayer& player = Player();
    EXPECT_EQ(player.GetSpeedField().getText(), "1.250000");
    // Counts the characters after the point: volume keeps three decimals where speed shows six.
    EXPECT_EQ(player.GetVolumeField().getText().fromFirstOccurrenceOf(".", false, false).length(), 3);

    // The minus sign is kept and the number refused: never read as 0.5.
    juce::String const shown = player.GetSpeedWowField().getText();
    player.GetSpeedWowField().setText({}, false);
    // Inserting at the caret passes through the editor's input filter as typing does, while
    // setText bypasses it.
    player.GetSpeedWowField().insertTextAtCaret("-0.5");
    EXPECT_EQ(player.GetSpeedWowField().getText(), "-0.5");
    player.GetSpeedWowField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);  // the field's posted Return, if any
    EXPECT_DOUBLE_EQ(deck->GetUserSpeedWow(), 0.0);
    EXPECT_EQ(player.GetSpeedWowField().getText(), shown);
    EXPECT_TRUE(player.GetSpeedWowField().isRefused());
    player.GetSpeedWowField().setText("0.5", false);
    // Calls the listener directly, so the commit needs no message loop, and shows that a refused
    // field accepts a later valid number.
    player.textEditorReturnKeyPressed(player.GetSpeedWowField());
    EXPECT_DOUBLE_EQ(deck->GetUserSpeedWow(), 0.5);
}

TEST_F(CInspRubricPlayerTest, CommitsGoToTheSettersAndUnchangedValuesAreRewrittenAtOnce)
{
    auto* const crowd = doc.As<QVObjectPlayable>("Crowd");
    Select("Crowd");
    CInspRubricPlayer& player = Player();
    Type(player, player.GetVolumeField(), "-6");
    EXPECT_EQ(crowd->GetUserVolume(), -6.0);
    Idle();
    // "-6.0" is the same number as the stored -6, so the rewrite to "-6.000" is read without an
    // Idle() in between.
    Type(player, player.GetVolumeField(), "-6.0");
    EXPECT_EQ(player.GetVolumeField().getText(), "-6.000") << "no change: the field is rewritten at once";
    Type(player, player.GetSpanField(), "3");
    EXPECT_DOUBLE_EQ(crowd->GetUserSpan(), 3.0);
    // The synchronous notification runs the listeners before returning, so the mute state can be
    // read on the next line.
    player.GetMuteToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(crowd->IsUserMute());

    // The reference obtained for Crowd is used on, so the block must remain the same object when
    // the selection moves to its sub-player.
    Select("Crowd.2");
    auto* const sub = doc.As<QVObjectPlayable>("Crowd.2");
    Type(player, player.GetPhaseField(), "7", false);
    EXPECT_EQ(sub->GetUserPhase(), 1.0) << "clamped by the engine";
    // The field is read only after a pass, by when the typed 7 must have given way to the clamped
    // 1.
    Idle();
    EXPECT_EQ(player.GetPhaseField().getText(), "1.000");
}

TEST_F(CInspRubricPlayerTest, TheTimeFieldFollowsARunningMultiPlayerAndNothingElseIsRewritten)
{
    auto* const crowd = doc.As<QVObjectPlayable>("Crowd");
    Select("Crowd.1");
    CInspRubricPlayer& player = Player();
    // Taken while stopped and compared again after the run, so the player's shown time must still
    // be the same by then.
    juce::String const time = player.GetTimeField().getText();

    // Stopped: what the user types stays until committed.
    player.GetTimeField().setText("99", false);
    Idle();
    EXPECT_EQ(player.GetTimeField().getText(), "99");

    // The sub's multi-player runs: every pass rewrites the Time field only.
    ASSERT_TRUE(crowd->SetUserPlay(1));
    // Lets the block take in the start first, so the rewrite checked below comes from an ordinary
    // pass during play.
    Idle();
    player.GetTimeField().setText("99", false);
    // Planted the same way as the time text, without notification, as the control: it must survive
    // the pass that replaces the "99".
    player.GetVolumeField().setText("-5", false);
    Idle();
    EXPECT_EQ(player.GetTimeField().getText(), time);
    EXPECT_EQ(player.GetVolumeField().getText(), "-5");
    crowd->SetUserPlay(0);
}

}  // namespace
