// The MIDI patcher editor inside a shown strip: a row's enabled controls
// and tint by its patch, edits written into the patch and limited, learning
// from messages on a fake clock, the Alt swap of the buttons, copy, paste
// and reset of a whole patcher, and the options panel's preferences and
// device state.

#include "tests/insp/midi/MidiViewFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include "engine/params/QVParamInfo.h"

namespace {

using CInspMidiPatcherEditorTest = MidiViewTest;

// The row's background, painted alone.
juce::Colour Tint(CInspMidiParamPatch& row)
{
    // The image starts cleared and paint() draws the row without its child components, so the
    // pixel read below comes from the row's own background.
    juce::Image image(juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
    juce::Graphics g(image);
    row.paint(g);
    return image.getPixelAt(0, 0);
}

// Compares all four channels and accepts a difference of up to 2 in each. At alpha 128, for
// example, a red of 101 is stored as about 51 and reads back as 101 or 102.
bool SameTint(juce::Colour painted, juce::Colour wanted)
{
    // The image holds premultiplied pixels: compare within rounding.
    auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    return near(painted.getAlpha(), wanted.getAlpha()) && near(painted.getRed(), wanted.getRed()) &&
           near(painted.getGreen(), wanted.getGreen()) && near(painted.getBlue(), wanted.getBlue());
}

// "e" enabled, "-" disabled, for name, type, channel, number, range and
// the two buttons.
std::string Enabled(CInspMidiParamPatch& row)
{
    // Position in the text stands for the control, so "-e---ee" means type, Learn and Reset are
    // enabled and the rest are not. The range box is judged by its From field alone. A component
    // in a disabled parent counts as disabled too.
    std::string text;
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &row.GetNameLabel(), &row.GetTypeCombo(), &row.GetChannelCombo(), &row.GetNumberField(),
             &row.GetRangeBox().getFromField(), &row.GetLearnButton(), &row.GetResetButton()})
        text += c->isEnabled() ? "e" : "-";
    return text;
}

}  // namespace

// Checks that the enabled state and the tint follow the patch type, that a parameter which does
// not apply overrides this, and that learning has its own tint.
TEST_F(CInspMidiPatcherEditorTest, TheTypeEnablesTheRowAndTintsIt)
{
    Select("Deck");
    CInspMidiParamPatch& volume = Row(kQVPrmID_Volume);
    EXPECT_EQ(volume.GetTypeCombo().getText(), "Off");
    EXPECT_EQ(Enabled(volume), "-e---ee") << "Off: only the type and the buttons";
    EXPECT_TRUE(SameTint(Tint(volume), kCInspMidiColorBackDisabled));

    // The synchronous notification runs the row's handler before the call returns, so the patch
    // can be read on the next line. The item index is the stored type: index 3 gives type 3.
    volume.GetTypeCombo().setSelectedItemIndex(3, juce::sendNotificationSync);
    QVMidiParamPatch const* const patch = PatcherOf("Deck")->FindParamByTemplateID(kQVPrmID_Volume);
    EXPECT_EQ(patch->GetMatchMidiType(), 3u);
    EXPECT_EQ(Enabled(volume), "eeeeeee");
    EXPECT_TRUE(SameTint(Tint(volume), kCInspMidiColorBackEnabled));

    // Span does not apply to single players: everything but the buttons'
    // row stays disabled, whatever the type.
    CInspMidiParamPatch& span = Row(kQVPrmID_Span);
    EXPECT_EQ(Enabled(span), "-------");
    EXPECT_TRUE(SameTint(Tint(span), kCInspMidiColorBackDisabled));

    // Learning tints red and the button reads "Ok".
    volume.buttonClicked(&volume.GetLearnButton());
    // The type is still 3 here, so the learning tint takes precedence over the enabled one.
    EXPECT_TRUE(SameTint(Tint(volume), kCInspMidiColorBackModeLearn));
    EXPECT_EQ(volume.GetLearnButton().getButtonText(), "Ok");
    // The same button ends learning: a second click returns the row to its earlier state.
    volume.buttonClicked(&volume.GetLearnButton());
    EXPECT_EQ(volume.GetLearnButton().getButtonText(), "Learn");
}

// Types into the fields as a user would and compares two results: the text shown afterwards and
// the value held by the patch.
TEST_F(CInspMidiPatcherEditorTest, EditsAreWrittenIntoThePatchWithinItsLimits)
{
    // Set before the selection so that the rows are built with the advanced preference already on.
    QVPrefs::sShared.SetMidiShowAdvanced(true);
    Select("Intro");
    QVMidiPatcher* const patcher = PatcherOf("Intro");
    QVMidiParamPatch const* const volume = patcher->FindParamByTemplateID(kQVPrmID_Volume);
    CInspMidiParamPatch& row = Row(kQVPrmID_Volume);
    row.GetTypeCombo().setSelectedItemIndex(3, juce::sendNotificationSync);
    row.GetChannelCombo().setSelectedItemIndex(5, juce::sendNotificationSync);
    EXPECT_EQ(volume->GetMatchMidiChannel(), 5u);

    // One edit: the field, the text typed into it, and the text it must show once the edit is
    // committed.
    struct Case {
        juce::TextEditor* field;
        char const* typed;
        char const* shown;
    };
    // Order matters, since the cases share fields and the checks after the loop read what the last
    // one left. 200 is cut to 127, the top of a 7-bit MIDI number. Range values show three
    // decimals, and 1000 is cut to the template's maximum, 12.
    Case const cases[] = {
        {&row.GetNumberField(), "200", "127"},
        // Rounded to the nearest whole number, as every such field is.
        {&row.GetNumberField(), "1.9", "2"},
        {&row.GetNumberField(), "11.5", "12"},
        {&row.GetNumberField(), "12.4", "12"},
        {&row.GetRangeBox().getFromField(), "-3.5", "-3.500"},
        {&row.GetRangeBox().getToField(), "1000", "12.000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setText(c.typed, true);
        // The Return handler is called directly; it commits the text and puts the limited value
        // back into the field.
        row.textEditorReturnKeyPressed(*c.field);
        EXPECT_EQ(c.field->getText(), c.shown);
    }
    // The last number case, "12.4", leaves 12 in the patch.
    EXPECT_EQ(volume->GetMatchMidiNumber(), 12u);
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -3.5);
    EXPECT_DOUBLE_EQ(volume->GetDestValueEnd(), volume->GetTemplate()->mMaximum);

    // A focus loss on an untouched field writes nothing back.
    patcher->FindParamByTemplateID(kQVPrmID_Volume)->SetDestValueBeg(-3.5004);
    // The field now shows -3.500 while the patch holds -3.5004. If the focus loss below parsed the
    // text again, the patch would drop to -3.5 and lose precision without any edit.
    row.RefreshAllDatas();
    row.textEditorFocusLost(row.GetRangeBox().getFromField());
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -3.5004) << "a value shown rounded is not written back";

    // The extend and behaviour combos.
    CInspMidiParamPatch& recall = Row(kQVPrmID_PresetCall);
    // A type is chosen first because a row that is Off has its other fields disabled.
    recall.GetTypeCombo().setSelectedItemIndex(1, juce::sendNotificationSync);
    recall.GetExtendCombo().setSelectedItemIndex(4, juce::sendNotificationSync);
    EXPECT_EQ(patcher->FindParamByTemplateID(kQVPrmID_PresetCall)->GetMatchMidiNumMore(), 4u);
    CInspMidiParamPatch& play = Row(kQVPrmID_Play);
    play.GetTypeCombo().setSelectedItemIndex(1, juce::sendNotificationSync);
    play.GetBehaviorCombo().setSelectedItemIndex(4, juce::sendNotificationSync);
    EXPECT_EQ(patcher->FindParamByTemplateID(kQVPrmID_Play)->GetDestBehavior(), 4u);

    // Reset clears the patch back to the template's range.
    row.buttonClicked(&row.GetResetButton());
    // Reset acts at once, with no idle pass: the mapping is gone, the range start is back from
    // -3.5004 to -12, and the combo already reads Off.
    EXPECT_FALSE(volume->IsMapped());
    EXPECT_DOUBLE_EQ(volume->GetDestValueBeg(), -12.0);
    EXPECT_EQ(row.GetTypeCombo().getText(), "Off");
}

// Time comes from a fake clock, so the 0.8 s wait after the last message is tested exactly and
// without sleeping.
TEST_F(CInspMidiPatcherEditorTest, LearningShowsTheMessageAndEndsAfterTheLastOne)
{
    Select("Deck");
    CInspMidiParamPatch& row = Row(kQVPrmID_Volume);
    QVMidiParamPatch const* const patch = PatcherOf("Deck")->FindParamByTemplateID(kQVPrmID_Volume);
    row.buttonClicked(&row.GetLearnButton());

    // A controller on channel 2, number 3, moving.
    EXPECT_EQ(Send({0xB1, 3, 64}).mLearnedCount, 1u);
    // Sending changes the patch; the row's controls are read only after an idle pass. In 0xB1 the
    // high half means controller and the low half 1 is the second channel, shown as 2.
    Idle();
    EXPECT_EQ(row.GetTypeCombo().getText(), "Controller");
    EXPECT_EQ(row.GetChannelCombo().getText(), "2");
    EXPECT_EQ(row.GetNumberField().getText(), "3");
    EXPECT_EQ(row.GetRequest(), kCInspMidiRequestEndLearn);
    EXPECT_TRUE(SameTint(Tint(row), kCInspMidiColorBackModeLearn));
    // Each gap of 0.5 s is shorter than the wait, and each message starts the wait again. After
    // four steps 2.0 s have passed since the first message, yet learning goes on.
    for (int step = 0; step < 4; ++step) {
        MidiFakes::Clock() += 0.5;
        Send({0xB1, 3, uint8_t(70 + step)});
        Idle();
        EXPECT_TRUE(patch->IsModeLearn()) << "messages keep coming: " << step;
    }
    // This and the next step bracket the limit: 0.7 s is still inside the 0.8 s, and 0.7 + 0.15 =
    // 0.85 s is past it.
    MidiFakes::Clock() += 0.7;
    Idle();
    EXPECT_TRUE(patch->IsModeLearn()) << "0.7 s after the last message";
    MidiFakes::Clock() += 0.15;
    Idle();
    EXPECT_FALSE(patch->IsModeLearn()) << "0.85 s after the last message";
    EXPECT_EQ(row.GetLearnButton().getButtonText(), "Learn");
    EXPECT_TRUE(SameTint(Tint(row), kCInspMidiColorBackEnabled));

    // Any channel: the channel shows "Any". Learning stays without the
    // automatic end, until the button is pressed again.
    QVPrefs::sShared.SetMidiLearnAnyChannel(true);
    QVPrefs::sShared.SetMidiLearnAutoDisable(false);
    row.buttonClicked(&row.GetLearnButton());
    // 0x94 is a note-on on the fifth channel. The row shows "Any" instead of 5 because of the
    // preference set above, while the note number 60 is kept.
    Send({0x94, 60, 100});
    Idle();
    EXPECT_EQ(row.GetTypeCombo().getText(), "Note");
    EXPECT_EQ(row.GetChannelCombo().getText(), "Any");
    EXPECT_EQ(row.GetNumberField().getText(), "60");
    // Far beyond 0.8 s, so only the switched-off automatic end can explain that learning
    // continues.
    MidiFakes::Clock() += 10.0;
    Idle();
    EXPECT_TRUE(patch->IsModeLearn());
    row.buttonClicked(&row.GetLearnButton());
    EXPECT_FALSE(patch->IsModeLearn());
}

// Guards against a stale deadline: an end planned by one learning session must be dropped when
// that session is stopped by hand.
TEST_F(CInspMidiPatcherEditorTest, LearnAgainBeforeTheEndKeepsLearning)
{
    Select("Deck");
    CInspMidiParamPatch& row = Row(kQVPrmID_Volume);
    QVMidiParamPatch const* const patch = PatcherOf("Deck")->FindParamByTemplateID(kQVPrmID_Volume);
    row.buttonClicked(&row.GetLearnButton());
    Send({0xB0, 1, 1});
    Idle();
    // Stopped by hand and started again within the 0.8 s: the end planned
    // for the first learning does not stop the second.
    row.buttonClicked(&row.GetLearnButton());
    row.buttonClicked(&row.GetLearnButton());
    // The clock passes the first session's deadline. The second session has received no message,
    // so it has no end of its own planned.
    MidiFakes::Clock() += 1.0;
    Idle();
    EXPECT_TRUE(patch->IsModeLearn());
}

// The key state is polled in the idle pass, so pressing or releasing Alt has no effect on the
// buttons until the next one.
TEST_F(CInspMidiPatcherEditorTest, AltSwapsLearnAndPasteForReset)
{
    Select("Deck");
    CInspMidiParamPatch& row = Row(kQVPrmID_Volume);
    CInspMidiPatcherOptions& options = Options();
    // Letters before the space are the row's visible buttons, those after it the options panel's.
    // "L P" is Learn and Paste; "R R" is Reset in both places.
    auto state = [&] {
        return std::string(row.GetLearnButton().isVisible() ? "L" : "") +
               (row.GetResetButton().isVisible() ? "R" : "") + " " + (options.GetPasteButton().isVisible() ? "P" : "") +
               (options.GetResetButton().isVisible() ? "R" : "");
    };
    EXPECT_EQ(state(), "L P");
    MidiFakes::Alt() = true;
    EXPECT_EQ(state(), "L P") << "until the next idle pass";
    Idle();
    EXPECT_EQ(state(), "R R");
    MidiFakes::Alt() = false;
    Idle();
    EXPECT_EQ(state(), "L P");
}

// The copied patcher is shared between strips: it is taken from one document's strip and pasted in
// another's. The number 21 is the mark followed through copy, paste and refresh.
TEST_F(CInspMidiPatcherEditorTest, CopyPasteAndResetWholePatchers)
{
    Select("Deck");
    CInspMidiPatcherOptions& options = Options();
    EXPECT_TRUE(options.GetCopyButton().isEnabled());
    EXPECT_FALSE(options.GetPasteButton().isEnabled()) << "nothing copied yet";
    QVMidiParamPatch* const deckVolume = PatcherOf("Deck")->FindParamByTemplateID(kQVPrmID_Volume);
    deckVolume->SetMatchMidiType(kQVMidiMessageType_Controller);
    deckVolume->SetMatchMidiNumber(21);
    options.buttonClicked(&options.GetCopyButton());

    // Another strip, of another document, sees the copy on its next pass.
    InspectorDoc other;
    // Declared after the document, with the view after the selector, so that destruction runs
    // view, selector, document and neither pointer outlives its target.
    CTreeSelector otherSelector{nullptr, &other.document, other.document.GetTree()};
    CInspMidiView otherView(&other.document, &otherSelector);
    otherView.OpenView(true);
    EXPECT_TRUE(otherSelector.LowDoObjectSelect(other["Crowd"], false, 1));
    otherView.idlingCallback();
    EXPECT_TRUE(otherView.GetOptions().GetPasteButton().isEnabled());

    // Paste into the shown patcher: the rows follow on the next pass.
    otherView.GetOptions().buttonClicked(&otherView.GetOptions().GetPasteButton());
    QVMidiParamPatch const* const crowdVolume =
        QVMidiGetPatcher(other["Crowd"])->FindParamByTemplateID(kQVPrmID_Volume);
    // Paste writes the patch at once, but the row only gets a refresh request; its field shows 21
    // after the idle pass below.
    EXPECT_EQ(crowdVolume->GetMatchMidiNumber(), 21u);
    CInspMidiParamPatch* const otherRow = otherView.GetTable().FindRow(kQVPrmID_Volume);
    EXPECT_EQ(otherRow->GetRequest(), kCInspMidiRequestRefresh);
    otherView.idlingCallback();
    EXPECT_EQ(otherRow->GetNumberField().getText(), "21");

    // Reset (with Alt) clears the shown patcher.
    MidiFakes::Alt() = true;
    // This pass lets the panel see Alt before Reset is clicked; the pass after the click brings
    // the rows up to date with the cleared patches.
    otherView.idlingCallback();
    otherView.GetOptions().buttonClicked(&otherView.GetOptions().GetResetButton());
    otherView.idlingCallback();
    EXPECT_FALSE(crowdVolume->IsMapped());
    EXPECT_EQ(otherRow->GetTypeCombo().getText(), "Off");
    otherView.OpenView(false);

    // Nothing shown: copy, paste and reset are off.
    Select("");
    // A copied patcher is still held at this point, but without a shown patcher Paste has no
    // target and stays off.
    EXPECT_FALSE(options.GetCopyButton().isEnabled());
    EXPECT_FALSE(options.GetPasteButton().isEnabled());
    EXPECT_FALSE(options.GetResetButton().isEnabled());
}

// The toggles have no state of their own to keep: a click writes the shared preferences, and a
// changed stamp tells a strip to read them again.
TEST_F(CInspMidiPatcherEditorTest, TheOptionsAreTheSharedPreferences)
{
    Select("Deck");
    CInspMidiPatcherOptions& options = Options();
    QVPrefs& prefs = QVPrefs::sShared;
    // Cleared first, so that the modified flag checked below can only come from the click.
    prefs.SetModified(false);
    EXPECT_FALSE(options.GetShowAdvancedToggle().getToggleState());
    EXPECT_TRUE(options.GetAutoDisableToggle().getToggleState());

    unsigned int const stamp = CInspMidiPatcherOptions::sOptionsStamp;
    // The toggle is set silently and the handler is then called by hand, so it runs once and finds
    // the new state, as after a real click.
    options.GetShowAdvancedToggle().setToggleState(true, juce::dontSendNotification);
    options.buttonClicked(&options.GetShowAdvancedToggle());
    EXPECT_TRUE(prefs.GetMidiShowAdvanced());
    EXPECT_TRUE(prefs.IsModified());
    EXPECT_NE(CInspMidiPatcherOptions::sOptionsStamp, stamp);
    // No idle pass comes before this check, so the click itself has rebuilt the table.
    EXPECT_EQ(ShownRows(), "Play / Stop, Span, Volume, Panoramic, Fade In/Out, Mute, Solo, Speed, Speed Wow, To "
                           "Begin, To End, Rewind, Forward, Speed Sens, Speed Less, Speed More")
        << "the table is rebuilt at once";

    options.GetAnyChannelToggle().setToggleState(true, juce::dontSendNotification);
    options.buttonClicked(&options.GetAnyChannelToggle());
    EXPECT_TRUE(prefs.GetMidiLearnAnyChannel());
    options.GetAutoDisableToggle().setToggleState(false, juce::dontSendNotification);
    options.buttonClicked(&options.GetAutoDisableToggle());
    EXPECT_FALSE(prefs.GetMidiLearnAutoDisable());

    // A preference changed elsewhere shows on the next pass after a stamp.
    prefs.SetMidiShowAdvanced(false);
    // Writing the preference directly does not announce it; the new stamp is what makes the idle
    // pass reload the toggles.
    ++CInspMidiPatcherOptions::sOptionsStamp;
    Idle();
    EXPECT_FALSE(options.GetShowAdvancedToggle().getToggleState());

    // Raw MIDI logging needs a console.
    EXPECT_FALSE(options.GetLogRawToggle().isEnabled());
    EXPECT_FALSE(options.GetLogRawToggle().getToggleState());
    MidiFakes::Console() = true;
    // The console's arrival changes no preference and no stamp here, so the refresh is called
    // directly.
    options.RefreshAllOptions();
    EXPECT_TRUE(options.GetLogRawToggle().isEnabled());
    options.GetLogRawToggle().setToggleState(true, juce::dontSendNotification);
    options.buttonClicked(&options.GetLogRawToggle());
    EXPECT_TRUE(prefs.GetMidiLogRawMessages());
}

// The device count is read again in the idle pass, with no stamp needed, and sets both the label's
// text and its colour: red for none, black for two.
TEST_F(CInspMidiPatcherEditorTest, TheDeviceLabelCountsTheActiveInputs)
{
    JCLabel& label = Options().GetDeviceLabel();
    EXPECT_EQ(label.getText(), "No Active Device");
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::red);
    QVPrefs::sShared.SetMidiInputDeviceCount(2);
    Idle();
    EXPECT_EQ(label.getText(), "2 Active Device(s)");
    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ(Options().GetHintLabel().getText(), "Press <Alt> for More...");
}
