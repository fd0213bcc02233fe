// The sequence-parameter and plug-in blocks on a real document: values
// clamped by the engine and shown at once or on the next idle pass, the
// high-precision preference, the plug-in list with "No Plugin", a plug-in
// choice as one undoable command, and a plug-in that is not installed.

#include "insp/rubrics/CInspRubricSeqParams.h"

#include "app/toolkit/JCStrings.h"
#include "audio/plugins/QVPluginMgr.h"
#include "control/handler/QVGandler.h"
#include "tests/audio/plugins/PluginTestFixtures.h"
#include "tests/insp/support/InspFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

namespace {

constexpr QVPluginDescUID kEcho = 0x6563686f00000001ull;
constexpr QVPluginDescUID kBass = 0x6261737300000002ull;
// Never given to the fake host, so this one plays the plug-in that is not installed.
constexpr QVPluginDescUID kGone = 0x676f6e6500000003ull;

// Puts a fake host with two plug-ins behind the shared plug-in manager, so the choices do not
// depend on what the machine has installed.
class CInspRubricParamsTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        auto* const host = new FakePluginHost();
        // Echo is added before Bass, yet the tests expect Bass first: the choice is sorted by name
        // and does not follow the host's order.
        host->mList.Push(FakeDesc(kEcho, "Echo"));
        host->mList.Push(FakeDesc(kBass, "Bass"));
        QVPluginMgr::sShared.SetQVLibExtendedFunctions(host);
        QVPluginMgr::sShared.SynchronizePluginList();
        // The list is ready before the base fixture is set up, and the manager is terminated only
        // after the base fixture is torn down, so it outlasts what that fixture builds.
        InspectorTest::SetUp();
    }
    void TearDown() override
    {
        InspectorTest::TearDown();
        QVPluginMgr::sShared.Terminate();
    }

    CInspRubricSeqParams& Params() { return Rubric<CInspRubricSeqParams>(kCInspRubricSeqParams); }
    CInspRubricPlugin& Plugin() { return Rubric<CInspRubricPlugin>(kCInspRubricPlugin); }
    void Undo()
    {
        QVGandlerParam undo(&doc.document);
        ASSERT_EQ(QVGandler::sShared.DoCmd_EditUndo(undo), 0);
    }
    // Joins the entries in their order, so one comparison checks number, order and wording.
    static std::string Items(juce::ComboBox const& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add(box.getItemText(i));
        return texts.joinIntoString(", ").toStdString();
    }
};

TEST_F(CInspRubricParamsTest, AVolumeAboveTheRangeIsClampedAndShown)
{
    auto* const intro = doc.As<QVObjectSequence>("Intro");
    Select("Intro");
    CInspRubricSeqParams& params = Params();

    // At 12 dB already: nothing changes, the field is rewritten at once.
    ASSERT_TRUE(intro->SetUserVolume(12.0));
    // Brings the field to the stored 12 before typing. The 20 is then clamped to the value already
    // there, so no change is left for a later pass to show and the commit itself must rewrite the
    // text.
    Idle();
    Type(params, params.GetVolumeField(), "20");
    EXPECT_EQ(params.GetVolumeField().getText(), "12.000");

    // At 0 dB: the engine takes 12 and the next idle pass shows it.
    ASSERT_TRUE(intro->SetUserVolume(0.0));
    Idle();
    Type(params, params.GetVolumeField(), "20");
    EXPECT_EQ(intro->GetUserVolume(), 12.0);
    // Here the stored value did change, from 0 to 12, and the typed text stays in the field until
    // the idle pass replaces it.
    EXPECT_EQ(params.GetVolumeField().getText(), "20");
    Idle();
    EXPECT_EQ(params.GetVolumeField().getText(), "12.000");

    Type(params, params.GetPanoraField(), "-3", false);
    // The panoramic value is clamped at its lower end in the same way: -3 becomes -1.
    EXPECT_EQ(intro->GetUserPanora(), -1.0);
    params.GetMuteToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(intro->IsUserMute());
    Type(params, params.GetPresetDurField(), "2.5");
    EXPECT_DOUBLE_EQ(intro->GetPresetsBlock().GetRecallDuration(), 2.5);
    // Set on the sequence and not through the toggle, so only the idle pass can bring it to the
    // block.
    intro->SetUserSolo(1);
    Idle();
    EXPECT_TRUE(params.GetSoloToggle().getToggleState()) << "changes from elsewhere show on the next pass";
}

TEST_F(CInspRubricParamsTest, LinesAreNamedAfterTheirParameters)
{
    Select("Intro");
    juce::StringArray labels;
    for (juce::Component* child : Params().getChildren())
        if (auto* const label = dynamic_cast<juce::Label*>(child))
            labels.add(label->getText());
    EXPECT_EQ(labels.joinIntoString(", "), "Volume (dB), Panoramic, Mute, Solo, Preset Duration");
}

TEST_F(CInspRubricParamsTest, TheHighPrecisionPreferenceShowsSixDecimals)
{
    doc.As<QVObjectSequence>("Intro")->SetUserVolume(-1.5);
    // A static of the view class, set before MakeView so that the view is made with it on. The
    // same volume would otherwise read "-1.500".
    CInspView::sIsFloatHighPrecision = true;
    MakeView();
    Select("Intro");
    EXPECT_EQ(Params().GetVolumeField().getText(), "-1.500000");
}

TEST_F(CInspRubricParamsTest, WithoutAPlugInOnlyTheChoiceIsOffered)
{
    Select("Deck");
    CInspRubricPlugin& plugin = Plugin();
    // Each name carries its plug-in format in front, and "No Plugin" stays at index 0 ahead of the
    // sorted names.
    EXPECT_EQ(Items(plugin.GetPluginCombo()), "No Plugin, VST3-Bass, VST3-Echo");
    EXPECT_EQ(plugin.GetPluginCombo().getText(), "No Plugin");
    EXPECT_FALSE(plugin.GetBypassToggle().isEnabled());
    EXPECT_FALSE(plugin.GetShowWindowButton().isEnabled());
    EXPECT_FALSE(plugin.GetLogInfoButton().isEnabled());
    EXPECT_FALSE(plugin.GetResetButton().isVisible());
    EXPECT_FALSE(plugin.GetMissingLabel().isVisible());
}

TEST_F(CInspRubricParamsTest, APlugInChoiceAndNoPluginAreOneUndoableCommandEach)
{
    auto* const deck = doc.As<QVObjectPlayable>("Deck");
    Select("Deck");
    CInspRubricPlugin& plugin = Plugin();
    // Index 2 is Echo, after "No Plugin" and Bass.
    plugin.GetPluginCombo().setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(deck->GetPluginUID(), kEcho);
    EXPECT_TRUE(doc.CanUndo());
    Idle();
    EXPECT_EQ(plugin.GetPluginCombo().getText(), "VST3-Echo");
    EXPECT_TRUE(plugin.GetShowWindowButton().isEnabled());
    EXPECT_TRUE(plugin.GetBypassToggle().isEnabled());

    plugin.GetPluginCombo().setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(deck->GetPluginUID(), kQVNullPluginDescUID);
    Idle();
    EXPECT_EQ(plugin.GetPluginCombo().getText(), "No Plugin");
    // The undo steps come back in reverse: the first restores Echo, which "No Plugin" had removed,
    // and the second the state before any choice.
    Undo();
    EXPECT_EQ(deck->GetPluginUID(), kEcho);
    Undo();
    EXPECT_EQ(deck->GetPluginUID(), kQVNullPluginDescUID);
}

TEST_F(CInspRubricParamsTest, AMissingPlugInShowsItsNameInRedWithReset)
{
    auto* const intro = doc.As<QVObjectSequence>("Intro");
    // The combo cannot offer a plug-in that is not in the list, so the command is sent to the
    // handler directly with its identifier.
    QVGandlerParam plug(&doc.document);
    plug.GetTreeActionParam().WithTreeObject(intro);
    plug.WithOptionAsUIntID("PluginDescUID", kGone);
    ASSERT_EQ(QVGandler::sShared.DoCmd_PlayablePlug(plug), 0);
    // Starts the history afresh, so that the command above cannot be undone and the reset is the
    // only step that the end of the test finds.
    ASSERT_EQ(doc.handler()->ReopenHistory(), 0);

    Select("Intro");
    CInspRubricPlugin& plugin = Plugin();
    EXPECT_FALSE(plugin.GetPluginCombo().isVisible());
    EXPECT_FALSE(plugin.GetShowWindowButton().isVisible());
    EXPECT_FALSE(plugin.GetLogInfoButton().isVisible());
    EXPECT_TRUE(plugin.GetMissingLabel().isVisible());
    // The name comes from the sequence, which can still give one for a plug-in that the manager
    // does not list.
    EXPECT_EQ(plugin.GetMissingLabel().getText(), "? " + AK2JCString(intro->GetPluginName()));
    EXPECT_EQ(plugin.GetMissingLabel().findColour(juce::Label::textColourId), juce::Colours::red);
    EXPECT_FALSE(plugin.GetBypassToggle().isEnabled());
    ASSERT_TRUE(plugin.GetResetButton().isVisible());

    plugin.GetResetButton().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the reset has any
    // effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(intro->GetPluginUID(), kQVNullPluginDescUID);
    Idle();
    EXPECT_TRUE(plugin.GetPluginCombo().isVisible());
    EXPECT_EQ(plugin.GetPluginCombo().getText(), "No Plugin");
    EXPECT_FALSE(plugin.GetResetButton().isVisible());
    Undo();
    EXPECT_EQ(intro->GetPluginUID(), kGone) << "one undo step";
    EXPECT_FALSE(doc.CanUndo());
}

// The plug-in is added after the block has already shown the old list for Deck, so a combo filled
// once and kept would lack it.
TEST_F(CInspRubricParamsTest, ARescanThatChangesTheListRebuildsTheChoice)
{
    Select("Deck");
    auto* const host = static_cast<FakePluginHost*>(QVPluginMgr::sShared.GetQVLibExtendedFunctions());
    host->mList.Push(FakeDesc(0x4141414100000004ull, "Amp"));
    // The host's list reaches the manager only through this call. Amp is added last and must still
    // come first among the plug-ins.
    QVPluginMgr::sShared.SynchronizePluginList();
    Select("Intro");
    EXPECT_EQ(Items(Plugin().GetPluginCombo()), "No Plugin, VST3-Amp, VST3-Bass, VST3-Echo");
}

}  // namespace
