// The preference pages on their own (run under xvfb-run): what each field
// stores for what is typed, what the switches store and when, and the
// record format box; every page edits a preferences object of the test.

#include "app/prefs/CPanelPrefAudio.h"
#include "app/prefs/CPanelPrefGui.h"
#include "app/prefs/CPanelPrefPlayer.h"
#include "app/toolkit/JCStrings.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class RefreshCountingDocument : public QVDocument
{
public:
    RefreshCountingDocument() : QVDocument(1, kQVDocumentFlagPrivate) {}
    void ForceRefreshDocument() override { ++refreshes; }
    int refreshes = 0;
};

class PrefPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        mPrefs.SetupDefaults();
        mPrefs.SetModified(false);
        QVDocumentMgr::sShared.AddDocument(&mDocument);
    }
    void TearDown() override
    {
        if (JCWindowTestEnvironment::HasDisplay())
            QVDocumentMgr::sShared.RemoveDocument(&mDocument);
    }

    // Types the text and presses Return: the page is taken, then reloaded.
    static void Type(CPanelPref& page, juce::TextEditor& field, juce::String const& text)
    {
        field.setText(text, false);
        page.textEditorReturnKeyPressed(field);
    }
    // A click on a switch, as the user makes it.
    static void Click(juce::ToggleButton& button)
    {
        button.setToggleState(!button.getToggleState(), juce::sendNotificationSync);
    }

    QVPrefs mPrefs;
    RefreshCountingDocument mDocument;
};

// One typed text and what it must store and show.
struct Typed {
    juce::String text;
    double stored;
    juce::String shown;
};

void ExpectTyped(CPanelPref& page, juce::TextEditor& field, std::vector<Typed> const& cases,
                 std::function<double()> const& stored)
{
    for (Typed const& c : cases) {
        field.setText(c.text, false);
        page.textEditorReturnKeyPressed(field);
        EXPECT_DOUBLE_EQ(stored(), c.stored) << "typed \"" << c.text << "\"";
        EXPECT_EQ(field.getText(), c.shown) << "typed \"" << c.text << "\"";
    }
}

TEST_F(PrefPagesTest, NumberFieldsClampWhatIsTypedAndShowWhatWasStored)
{
    CPanelPrefRender render(mPrefs);
    render.RefreshAll();
    ExpectTyped(render, render.GetFramesField(),
                {{"0", 1, "1"}, {"1", 1, "1"}, {"", 1, "1"}, {"999", 200, "200"}, {"75", 75, "75"}},
                [&] { return mPrefs.GetGuiFramesPerSecond(); });

    CPanelPrefPlayer player(mPrefs);
    player.RefreshAll();
    ExpectTyped(player, player.GetMinSpanField(), {{"0", 0.0001, "0.0001"}, {"0.5", 0.01, "0.0100"}},
                [&] { return mPrefs.GetPlayerMultiMinSpanDuration(); });
    Type(player, player.GetMinSpanField(), "0.001");
    ExpectTyped(player, player.GetDefaultSpanField(),
                {{"0.0005", 0.001, "0.0010"}, {"900", 600, "600.0000"}, {"2.5", 2.5, "2.5000"}},
                [&] { return mPrefs.GetPlayerMultiDefaultSpanDuration(); });

    CPanelPrefEngine engine(mPrefs);
    engine.RefreshAll();
    for (int i = 0; i < CPanelPrefEngine::kFadeCount; ++i) {
        std::function<double()> const stored[] = {
            [&] { return mPrefs.GetEngineBornFadeDuration(); },
            [&] { return mPrefs.GetEngineSpanFadeDuration(); },
            [&] { return mPrefs.GetEngineZoneFadeDuration(); },
            [&] { return mPrefs.GetEngineOlapsysFadeDuration(); },
        };
        ExpectTyped(engine, engine.GetFadeField(i),
                    {{"0.00001", 0.0001, "0.0001"}, {"1", 0.01, "0.0100"}, {"0.0025", 0.0025, "0.0025"}}, stored[i]);
    }

    CPanelPrefOsc osc(mPrefs);
    osc.RefreshAll();
    ExpectTyped(osc, osc.GetReceivePortField(), {{"0", 1, "1"}, {"99999", 65535, "65535"}},
                [&] { return mPrefs.GetOscReceiveOnPort(); });
    ExpectTyped(osc, osc.GetSendPortField(), {{"0", 1, "1"}, {"99999", 65535, "65535"}, {"9000", 9000, "9000"}},
                [&] { return mPrefs.GetOscSendToHostPort(); });
    Type(osc, osc.GetHostField(), "studio.local");
    EXPECT_EQ(mPrefs.GetOscSendToHostName(), AKString("studio.local"));
}

// Typed as a person types (the field's filter applies to each key), a value
// with an exponent is read whole: "1e-3" was kept as "13" and stored as the
// field's maximum.
TEST_F(PrefPagesTest, AValueTypedWithAnExponentIsStoredAsTyped)
{
    CPanelPrefEngine engine(mPrefs);
    engine.RefreshAll();
    CPanelPrefPlayer player(mPrefs);
    player.RefreshAll();
    struct Case {
        CPanelPref* page;
        juce::TextEditor* field;
        char const* typed;
        std::function<double()> stored;
        double value;
    };
    Case const cases[] = {
        {&engine, &engine.GetFadeField(2), "1e-3", [&] { return mPrefs.GetEngineZoneFadeDuration(); }, 0.001},
        {&engine, &engine.GetFadeField(0), "2.5E-3", [&] { return mPrefs.GetEngineBornFadeDuration(); }, 0.0025},
        {&player, &player.GetDefaultSpanField(), "1.5e1", [&] { return mPrefs.GetPlayerMultiDefaultSpanDuration(); },
         15.0},
    };
    for (Case const& c : cases) {
        c.field->setText("", false);
        for (char const* key = c.typed; *key != '\0'; ++key)
            c.field->insertTextAtCaret(juce::String::charToString(static_cast<juce::juce_wchar>(*key)));
        EXPECT_EQ(c.field->getText(), c.typed);
        c.page->textEditorReturnKeyPressed(*c.field);
        EXPECT_DOUBLE_EQ(c.stored(), c.value) << "typed \"" << c.typed << "\"";
    }
}

TEST_F(PrefPagesTest, TakingAPageNobodyEditedKeepsStoredValuesThatTheFieldsRound)
{
    // Values the fields show rounded; the clamps of the taking still apply.
    mPrefs.SetEngineSpanFadeDuration(0.0015);
    mPrefs.SetEngineZoneFadeDuration(0.00015);
    mPrefs.SetPlayerMultiMinSpanDuration(0.00043);
    mPrefs.SetPlayerMultiDefaultSpanDuration(1.23456789);
    mPrefs.SetGuiSlateConstraint(2);
    mPrefs.SetModified(false);
    unsigned int const stamp = mPrefs.GetChangeStamp();

    CPanelPrefEngine engine(mPrefs);
    CPanelPrefPlayer player(mPrefs);
    CPanelPrefGui gui(mPrefs);
    for (CPanelPref* page : std::vector<CPanelPref*>{&engine, &player}) {
        page->RefreshAll();
        page->GrabDatasFromPanel();
    }
    EXPECT_EQ(engine.GetFadeField(1).getText(), "0.0015");
    EXPECT_DOUBLE_EQ(mPrefs.GetEngineSpanFadeDuration(), 0.0015);
    EXPECT_DOUBLE_EQ(mPrefs.GetEngineZoneFadeDuration(), 0.00015);
    EXPECT_DOUBLE_EQ(mPrefs.GetPlayerMultiMinSpanDuration(), 0.00043);
    EXPECT_DOUBLE_EQ(mPrefs.GetPlayerMultiDefaultSpanDuration(), 1.23456789);
    EXPECT_FALSE(mPrefs.IsModified());
    EXPECT_EQ(mPrefs.GetChangeStamp(), stamp);

    // A slate constraint of 2 shows the switch on and is stored as 1.
    gui.RefreshAll();
    EXPECT_TRUE(gui.GetSwitch(1).getToggleState());
    gui.GrabDatasFromPanel();
    EXPECT_EQ(mPrefs.GetGuiSlateConstraint(), 1u);
    EXPECT_TRUE(mPrefs.IsModified());
    EXPECT_GT(mPrefs.GetChangeStamp(), stamp);
}

TEST_F(PrefPagesTest, ADefaultSpanBelowARaisedMinimumIsRaisedAtTheNextTaking)
{
    CPanelPrefPlayer player(mPrefs);
    player.RefreshAll();
    Type(player, player.GetDefaultSpanField(), "0.002");
    ASSERT_DOUBLE_EQ(mPrefs.GetPlayerMultiDefaultSpanDuration(), 0.002);
    // The default is taken first, against the minimum stored before.
    player.GetMinSpanField().setText("0.005", false);
    player.GrabDatasFromPanel();
    EXPECT_DOUBLE_EQ(mPrefs.GetPlayerMultiMinSpanDuration(), 0.005);
    player.RefreshAll();
    player.GrabDatasFromPanel();
    EXPECT_DOUBLE_EQ(mPrefs.GetPlayerMultiDefaultSpanDuration(), 0.005);
}

TEST_F(PrefPagesTest, SwitchesActAtOnceOrWaitForTheNextTakingAsEachPageSays)
{
    CPanelPrefGui gui(mPrefs);
    gui.RefreshAll();
    // Modifier keys wait; the grid is taken with them and refreshes.
    Click(gui.GetSwitch(4));
    EXPECT_TRUE(mPrefs.GetGuiShowSimpleHelpers());
    EXPECT_EQ(mDocument.refreshes, 0);
    Click(gui.GetSwitch(0));
    EXPECT_FALSE(mPrefs.GetGuiShowBackgroundGrid());
    EXPECT_FALSE(mPrefs.GetGuiShowSimpleHelpers());
    EXPECT_EQ(mDocument.refreshes, 1);

    CPanelPrefRender render(mPrefs);
    render.RefreshAll();
    render.GetScaleCombo().setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ(mPrefs.GetGuiMainScaleFactorMode(), 1u);
    EXPECT_EQ(mDocument.refreshes, 2);
    Click(render.GetGaugesSwitch());
    EXPECT_TRUE(mPrefs.GetGuiShowFPSGauges());
    EXPECT_EQ(mDocument.refreshes, 3);

    CPanelPrefPlayer player(mPrefs);
    player.RefreshAll();
    Click(player.GetSwitch(2));  // scratch: waits
    EXPECT_TRUE(mPrefs.GetPlayerScratchEnabled());
    Click(player.GetSwitch(5));  // span confinement: taken, no refresh
    EXPECT_TRUE(mPrefs.GetPlayerMultiSpanConfinedInSel());
    EXPECT_FALSE(mPrefs.GetPlayerScratchEnabled());
    EXPECT_EQ(mDocument.refreshes, 3);
    Click(player.GetSwitch(0));  // keyboard control: taken and refreshed
    EXPECT_FALSE(mPrefs.GetPlayerUseKeyboardFocus());
    EXPECT_EQ(mDocument.refreshes, 4);

    CPanelPrefEngine engine(mPrefs);
    engine.RefreshAll();
    EXPECT_EQ(engine.GetQualityCombo().getText(), "High");
    engine.GetQualityCombo().setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(mPrefs.GetEngineResamplingQuality(), 0u);

    CPanelPrefRoute route(mPrefs);
    route.RefreshAll();
    Click(route.GetMixFurtherInSwitch());
    EXPECT_TRUE(mPrefs.GetRouteDefaultMixFurtherIn());
    route.GrabDatasFromPanel();
    EXPECT_FALSE(mPrefs.GetRouteDefaultMixFurtherIn());

    CPanelPrefAdvanced advanced(mPrefs);
    advanced.RefreshAll();
    for (int row : {0, 1, 2, 3, 5})
        Click(advanced.GetSwitch(row));
    EXPECT_FALSE(mPrefs.GetGeneralAppUseConsole());
    advanced.GrabDatasFromPanel();
    EXPECT_TRUE(mPrefs.GetGeneralAppUseConsole());
    EXPECT_FALSE(mPrefs.GetGeneralNewDocAtStartup());
    EXPECT_TRUE(mPrefs.GetGeneralInspFloatHighPrec());
    EXPECT_TRUE(mPrefs.GetGeneralMouseWheelReversed());
    EXPECT_FALSE(mPrefs.GetProviderUseMemoryMapping());
    EXPECT_EQ(mDocument.refreshes, 4);
}

// No system reader exists here: the switch that would prefer it is left out
// of the page, with no gap where it stood, and its stored value is kept.
TEST_F(PrefPagesTest, TheSystemReaderSwitchIsLeftOutAndItsStoredValueKept)
{
    CPanelPrefAdvanced advanced(mPrefs);
    advanced.setSize(500, 340);
    juce::ToggleButton& sys = advanced.GetSwitch(CPanelPrefAdvanced::kRowPreferSysReader);
    EXPECT_FALSE(sys.isVisible());
    EXPECT_FALSE(sys.isEnabled());
    for (bool stored : {true, false}) {
        mPrefs.SetProviderPreferSysReader(stored);
        advanced.RefreshAll();
        sys.setToggleState(!stored, juce::dontSendNotification);
        advanced.GrabDatasFromPanel();
        EXPECT_EQ(mPrefs.GetProviderPreferSysReader(), stored);
    }
    int const rowStep = advanced.GetSwitch(1).getY() - advanced.GetSwitch(0).getY();
    EXPECT_GT(rowStep, 0);
    EXPECT_EQ(advanced.GetSwitch(5).getY(), advanced.GetSwitch(3).getY() + rowStep);
}

TEST_F(PrefPagesTest, TheRecordPageTakesOnlyTheFormatAndDepthItsBoxShows)
{
    CPanelPrefRecord record(mPrefs);
    record.RefreshAll();
    JCBoxSoundFormat& box = record.GetFormatBox();
    EXPECT_EQ(box.getFormatCombo().getText(), "AIFF");
    EXPECT_EQ(box.getDepthCombo().getText(), "16 Bits Integer");
    // No device: no rate is shown, and the page says why.
    EXPECT_EQ(record.GetRateField().getText(), "");
    EXPECT_EQ(record.GetRateNote().getText(), "(No audio device is open)");
    EXPECT_FALSE(record.GetRateField().isEnabled());

    // "32 Bits Float" then FLAC: the box brings the depth to 24 bits.
    box.getDepthCombo().setText("32 Bits Float", juce::sendNotificationSync);
    box.getFormatCombo().setText("FLAC", juce::sendNotificationSync);
    EXPECT_EQ(mPrefs.GetRecordSoundFormat(), QVAudioFormatFromAKString("aiff"));
    record.GrabDatasFromPanel();
    EXPECT_EQ(mPrefs.GetRecordSoundFormat(), QVAudioFormatFromAKString("flac"));
    EXPECT_EQ(mPrefs.GetRecordSoundFormatInfo(), QVAudioPCMInfo(24));

    // A format and a depth the box cannot show stay as stored.
    QVAudioFormat const mp3 = QVAudioFormatFromAKString("mp3");
    QVAudioPCMInfo const bigEndian = 24 | kQVAudioPCMInfoBigEndian;
    mPrefs.SetRecordSoundFormat(mp3);
    mPrefs.SetRecordSoundFormatInfo(bigEndian);
    record.RefreshAll();
    record.GrabDatasFromPanel();
    EXPECT_EQ(mPrefs.GetRecordSoundFormat(), mp3);
    EXPECT_EQ(mPrefs.GetRecordSoundFormatInfo(), bigEndian);
}

TEST_F(PrefPagesTest, ATypedRecordFolderIsReplacedByTheStoredOne)
{
    juce::File const folder = juce::File::createTempFile("records");
    ASSERT_TRUE(folder.createDirectory());
    mPrefs.SetRecordSoundFolderPath(AKFilePath(JC2AKString(folder.getFullPathName() + "/")));
    CPanelPrefRecord record(mPrefs);
    record.RefreshAll();
    juce::String const shown = record.GetFolderField().getText();
    EXPECT_TRUE(shown.startsWith(folder.getFullPathName())) << shown;
    Type(record, record.GetFolderField(), "/somewhere/else");
    EXPECT_EQ(record.GetFolderField().getText(), shown);
    EXPECT_TRUE(record.GetFolderField().isEnabled());
    folder.deleteRecursively();
}

// Only the "..." chooser sets the record folder: the field shows it plainly
// read-only, with no caret and no white box, and keys typed into it (by
// the field itself, as the toolkit hands them) change nothing; it can still
// be selected and copied.
TEST_F(PrefPagesTest, TheRecordFolderFieldIsPlainlyReadOnly)
{
    juce::File const folder = juce::File::createTempFile("records");
    ASSERT_TRUE(folder.createDirectory());
    mPrefs.SetRecordSoundFolderPath(AKFilePath(JC2AKString(folder.getFullPathName() + "/")));
    CPanelPrefRecord record(mPrefs);
    record.setBounds(0, 0, 500, 260);
    record.RefreshAll();
    JCTextEditor& field = record.GetFolderField();
    juce::String const shown = field.getText();
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_TRUE(field.isEnabled()) << "a folder is shown, not greyed out";
    EXPECT_FALSE(field.isCaretVisible());
    EXPECT_EQ(field.findColour(juce::TextEditor::backgroundColourId).getAlpha(), 0) << "no box to type into";
    field.setCaretPosition(field.getTotalNumChars());
    for (juce::KeyPress const& key : {juce::KeyPress(juce::KeyPress::backspaceKey), juce::KeyPress('x', 0, 'x')})
        field.keyPressed(key);
    EXPECT_EQ(field.getText(), shown);
    EXPECT_EQ(AK2JCString(mPrefs.GetRecordSoundFolderPath().String()), folder.getFullPathName() + "/");
    field.selectAll();
    EXPECT_EQ(field.getHighlightedText(), shown) << "the path can be copied";
    folder.deleteRecursively();
}

// A fresh home has no Desktop: the page shows the folder recordings really
// go to (the music folder when there is one, else home), the very folder of
// the next record file.
TEST_F(PrefPagesTest, TheRecordFolderShownIsTheOneRecordingsGoTo)
{
    juce::File const home = juce::File::createTempFile("home");
    ASSERT_TRUE(home.createDirectory());
    // The user's folders as a fresh account has them: no user-dirs.dirs.
    juce::String const savedHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
    juce::String const savedConfig = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", (home.getFullPathName() + "/.config").toRawUTF8(), 1);
    AKFilePath const savedShared = QVPrefs::sShared.GetRecordSoundFolderPath();
    AKFilePath const gone(JC2AKString(home.getFullPathName() + "/gone/"));
    struct Case {
        bool music;
        juce::String expected;
    };
    Case const cases[] = {{false, home.getFullPathName() + "/"}, {true, home.getFullPathName() + "/Music/"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.music ? "with a music folder" : "without a music folder");
        if (c.music) {
            ASSERT_TRUE(home.getChildFile("Music").createDirectory());
        }
        for (bool const stored : {false, true}) {
            mPrefs.SetRecordSoundFolderPath(stored ? gone : AKFilePath());
            QVPrefs::sShared.SetRecordSoundFolderPath(mPrefs.GetRecordSoundFolderPath());
            CPanelPrefRecord record(mPrefs);
            record.RefreshAll();
            juce::String const shown = record.GetFolderField().getText();
            EXPECT_EQ(shown, c.expected);
            EXPECT_TRUE(juce::File(shown).isDirectory()) << shown;
            AKFilePath next;
            ASSERT_EQ(mDocument.ComputeNextRecordSoundFilePath(&next), 0);
            EXPECT_EQ(AK2JCString(next.Path()), shown) << next.c_str();
        }
    }
    QVPrefs::sShared.SetRecordSoundFolderPath(savedShared);
    setenv("HOME", savedHome.toRawUTF8(), 1);
    if (savedConfig.isEmpty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedConfig.toRawUTF8(), 1);
    home.deleteRecursively();
}

}  // namespace
