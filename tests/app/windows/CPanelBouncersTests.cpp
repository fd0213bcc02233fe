// The current bounces window over real bounce jobs rendered by the bounce
// manager's worker, on a display (run under xvfb-run): the table read as it
// is painted, the status counts, the buttons' states, the Alt swap, and
// "Clear History" answered through its alert.

#include "app/windows/CPanelBouncers.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/windows/CAppWindows.h"
#include "app/windows/CUtilWindow.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLibEnv.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCTableCells.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/engine/bounce/BounceFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

// Works on the process-wide bounce manager: a test queues jobs with LaunchBounce, lets IdleUntil
// pass time until the finished count is reached, then calls idlingCallback by hand so that the
// panel takes in the new state before its cells, status and buttons are read. Param gives each job
// the same stereo 24-bit WAV format and leaves duration and rate to decide how much there is to
// render. The fixture raises the engine's real-time flag before a test and terminates the shared
// managers after it, so that nothing of one test shows in the next.
QVBounceParam Param(double duration, double rate = 44100.0)
{
    QVBounceParam param;
    param.soundFormat = QVAudioFormatFromAKString(AKString("wav"));
    param.pcmInfo = QVAudioPCMInfoFromAKString(AKString("24"));
    param.channelCount = 2;
    param.sampleRate = rate;
    param.duration = duration;
    return param;
}

class CPanelBouncersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JC_SKIP_WITHOUT_DISPLAY();
        // Queued jobs run on the worker only in a real-time engine.
        gQVLib.realTime = true;
    }
    // googletest calls this even when SetUp has skipped the test, so it must work with no job
    // launched and no window made. It also runs before the fixture's members are destroyed, so the
    // manager is terminated while mFolder still exists.
    void TearDown() override
    {
        QVBounceMgr::sShared.Terminate();
        CUtilWindowMgr::sShared.Terminate();
        gQVLib.realTime = false;
    }
    // Gives the path in the engine's own type, the same form for launching a job and for looking
    // up its file among the providers afterwards.
    AKFilePath Path(char const* name) const { return SoundFixtures::EnginePath(mFolder.File(name)); }

    SoundFixtures::TempFolder mFolder;
    QVBounceMgr& mMgr = QVBounceMgr::sShared;
};

// A plain TEST without the fixture: both formatters are static, so no panel or job is needed.
TEST(CPanelBouncersTexts, TheSpeedOfADoneJobAndItsCreationTime)
{
    // The speed is seconds written over seconds elapsed. 60 / 60.03 is about 0.9995, near enough
    // to 1 to read RT; 60 / 20 shows one decimal, while 60 / 6 is exactly 10 and already shows
    // none. An elapsed time of zero must give x0.0 and not a division by zero, and 1 / 4 = 0.25
    // shows as x0.2.
    struct Case {
        double written, elapsed;
        char const* expected;
    } const cases[] = {
        {60.0, 60.03, "Done (RT)"}, {60.0, 20.0, "Done (x3.0)"}, {60.0, 2.0, "Done (x30)"},
        {60.0, 0.0, "Done (x0.0)"}, {60.0, 6.0, "Done (x10)"},   {1.0, 4.0, "Done (x0.2)"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(CPanelBouncers::FormatDone(c.written, c.elapsed), c.expected) << c.written << " / " << c.elapsed;

    // The date goes through mktime as local time, so the expected text holds in whatever time zone
    // the test runs. The 59 seconds check that they are dropped and not rounded up: 14:05:59 stays
    // 14h05.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 3;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 59;
    // A negative value makes mktime work out itself whether daylight saving applies; a fixed 0 or
    // 1 could shift the hour in some zones.
    local.tm_isdst = -1;
    EXPECT_EQ(CPanelBouncers::FormatCreation(static_cast<long long>(std::mktime(&local))), "14h05");
    // Midnight checks that both the hour and the minute are padded to two digits.
    local.tm_hour = 0;
    local.tm_min = 0;
    EXPECT_EQ(CPanelBouncers::FormatCreation(static_cast<long long>(std::mktime(&local))), "00h00");
}

// The status column is wide enough for its own words, the widest "Done" among them.
TEST_F(CPanelBouncersTest, EveryStatusOfAJobShowsWhole)
{
    CPanelBouncers panel(mMgr);
    int const column = panel.getTable().getHeader().getColumnWidth(CPanelBouncers::kColumnStatus);
    // FormatDone(1.0, 1.0) gives the RT wording and FormatDone(99999.0, 10.0) a speed near 10000,
    // far longer than usual. The text width is rounded up to whole pixels, with 6 more asked for
    // around it.
    for (juce::String const& text : {juce::String("Waiting..."), juce::String("Aborted"), juce::String("Error"),
                                     CPanelBouncers::FormatDone(1.0, 1.0), CPanelBouncers::FormatDone(99999.0, 10.0)})
        EXPECT_GE(column, std::ceil(panel.getFont().getStringWidthFloat(text)) + 6) << text << ": " << column;
}

TEST_F(CPanelBouncersTest, JobsAreListedNewestFirstWithTheirCountsButtonsAndHistory)
{
    BounceFixtures::Scene scene(mFolder, {SoundFixtures::SoundRecipe()}, true);
    CPanelBouncers panel(mMgr);
    panel.setSize(1024, 640);
    EXPECT_EQ(panel.getStatus().getText(), "No Item");
    EXPECT_FALSE(panel.getClearButton().isEnabled());
    EXPECT_FALSE(panel.getAbortAllButton().isEnabled());

    // The short job must finish before the others are launched, so that exactly one job is done.
    // The next one, 600 s at 192000 Hz, is 115,200,000 frames long, which keeps it busy during the
    // checks and the third job waiting behind it.
    ASSERT_EQ(mMgr.LaunchBounce(0, scene.Store(), Path("first.wav"), Param(0.1)), 0);
    ASSERT_TRUE(BounceFixtures::IdleUntil([&] { return mMgr.GetFinishedCount() == 1; }));
    ASSERT_EQ(mMgr.LaunchBounce(0, scene.Store(), Path("long.wav"), Param(600.0, 192000.0)), 0);
    ASSERT_EQ(mMgr.LaunchBounce(0, scene.Store(), Path("queued.wav"), Param(1.0)), 0);
    // This panel sits in no window that would idle it, so the test makes the pass itself. Three
    // jobs less the finished one leaves two.
    panel.idlingCallback();
    EXPECT_EQ(panel.getStatus().getText(), "2 Bounces Left");
    ASSERT_EQ(panel.getNumRows(), 3);

    juce::Image const image = JCPaintTable(panel.getTable());
    EXPECT_GT(JCCountPixels(image, kJCTableColorRowEven), 0) << "the striped rows are painted";
    // Newest first: the finished job is the last row.
    EXPECT_EQ(JCReadCell(panel, 0, CPanelBouncers::kColumnName).text, "queued");
    // The speed depends on the machine, so only the start of the text is fixed; it fits both the
    // RT and the x forms.
    JCTableCell const done = JCReadCell(panel, 2, CPanelBouncers::kColumnStatus);
    EXPECT_TRUE(done.text.startsWith("Done (")) << done.text;
    EXPECT_EQ(done.colour, juce::Colours::black);
    EXPECT_EQ(done.justification, juce::Justification::centred);
    EXPECT_EQ(JCReadCell(panel, 2, CPanelBouncers::kColumnFormat).text, "WAV");
    EXPECT_EQ(JCReadCell(panel, 2, CPanelBouncers::kColumnChannels).text, "Stereo");
    EXPECT_EQ(JCReadCell(panel, 2, CPanelBouncers::kColumnSampleRate).text, "44100");
    EXPECT_EQ(JCReadCell(panel, 2, CPanelBouncers::kColumnBitDepth).text, "24");
    JCTableCell const bitRate = JCReadCell(panel, 2, CPanelBouncers::kColumnBitRate);
    EXPECT_EQ(bitRate.text, "n/a");
    EXPECT_EQ(bitRate.colour, juce::Colours::grey);
    EXPECT_EQ(JCReadCell(panel, 2, CPanelBouncers::kColumnDuration).text, "0.100s");
    EXPECT_EQ(JCReadCell(panel, 2, CPanelBouncers::kColumnCreation).text,
              CPanelBouncers::FormatCreation(panel.GetBouncerOfRow(2)->GetCreationDate()));
    JCTableCell const path = JCReadCell(panel, 2, CPanelBouncers::kColumnPath);
    EXPECT_EQ(path.text, juce::String(mFolder.File("first.wav")));
    EXPECT_EQ(path.justification, juce::Justification::centredLeft);
    JCTableCell const running = JCReadCell(panel, 1, CPanelBouncers::kColumnStatus);
    // How soon the worker gets the long job going varies, so a progress cell is required only once
    // the job's state has reached Ready.
    if (panel.GetBouncerOfRow(1)->GetState() >= kQVBouncerStateReady) {
        EXPECT_EQ(running.kind, kJCTableCellProgress) << running.text;
    }

    // No job selected: nothing to abort, reveal or import.
    EXPECT_FALSE(panel.getAbortButton().isEnabled());
    EXPECT_FALSE(panel.getRevealButton().isEnabled());
    EXPECT_FALSE(panel.getImportButton().isEnabled());
    // These two act on the whole list and so are enabled with no row selected.
    EXPECT_TRUE(panel.getAbortAllButton().isEnabled());
    EXPECT_TRUE(panel.getClearButton().isEnabled());
    // A queued job can be aborted, not revealed; a done one the reverse.
    panel.getTable().selectRow(0, juce::sendNotification);
    EXPECT_TRUE(panel.getAbortButton().isEnabled());
    EXPECT_FALSE(panel.getRevealButton().isEnabled());
    EXPECT_FALSE(panel.getImportButton().isEnabled());
    panel.getTable().selectRow(2, juce::sendNotification);
    EXPECT_FALSE(panel.getAbortButton().isEnabled());
    EXPECT_TRUE(panel.getRevealButton().isEnabled());
    EXPECT_TRUE(panel.getImportButton().isEnabled());

    // "Import" makes the finished job's file a loaded sound.
    panel.buttonClicked(&panel.getImportButton());
    EXPECT_NE(QVProviderMgr::sShared.GetProviderByPath(Path("first.wav"), false), nullptr);

    // The selection follows its job through a refresh.
    ASSERT_EQ(mMgr.LaunchBounce(0, scene.Store(), Path("newest.wav"), Param(600.0, 192000.0)), 0);
    panel.idlingCallback();
    // The new job enters at row 0 and pushes the others down by one, so the selected job moves
    // from row 2 to row 3.
    EXPECT_EQ(panel.getTable().getSelectedRow(), 3);
    EXPECT_EQ(panel.getStatus().getText(), "3 Bounces Left");

    panel.buttonClicked(&panel.getAbortAllButton());
    // Aborted jobs count as finished too: one done and three aborted make four.
    ASSERT_TRUE(BounceFixtures::IdleUntil([&] { return mMgr.GetFinishedCount() == 4; }));
    panel.idlingCallback();
    EXPECT_EQ(panel.getStatus().getText(), "4 Items");
    // The rows are now newest, queued, long and first. Only the two 600-second jobs are checked,
    // since neither could have rendered to its end by now.
    for (int row : {0, 2})
        EXPECT_EQ(JCReadCell(panel, row, CPanelBouncers::kColumnStatus).text, "Aborted") << row;
    EXPECT_FALSE(panel.getAbortAllButton().isEnabled());

    // "Cancel" keeps the history, "Clear" empties it.
    for (char const* answer : {"Cancel", "Clear"}) {
        // The driver must exist before the click, because the alert is expected to be answered by
        // the time buttonClicked returns. Cancel has to be the first answer, as Clear leaves no
        // history to ask about.
        JCModalDriver const driver([&](juce::Component& modal) {
            auto* const alert = dynamic_cast<JCAlertWindow*>(&modal);
            juce::Button* const button = JCFindButton(modal, answer);
            if (alert == nullptr || button == nullptr)
                return false;
            EXPECT_EQ(alert->getMessageText(), "Are you sure you want to clear history ?");
            button->triggerClick();
            return true;
        });
        panel.buttonClicked(&panel.getClearButton());
        EXPECT_TRUE(driver.HasActed()) << answer;
        panel.idlingCallback();
    }
    EXPECT_EQ(mMgr.CountBouncers(), 0u);
    EXPECT_EQ(panel.getStatus().getText(), "No Item");
}

TEST_F(CPanelBouncersTest, AltAloneSwapsAbortAndRevealForAbortAllAndImport)
{
    CPanelBouncers panel(mMgr);
    // Shift or command along with Alt cancels the swap, but a held mouse button does not, as it is
    // no key. Swapped and plain cases follow each other on one panel, so the way back is tested as
    // well.
    struct Case {
        int modifiers;
        bool swapped;
    } const cases[] = {
        {juce::ModifierKeys::altModifier, true},
        {juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier, false},
        {juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier, false},
        {juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier, true},
        {0, false},
    };
    EXPECT_TRUE(panel.getAbortButton().isVisible());
    EXPECT_FALSE(panel.getAbortAllButton().isVisible());
    for (Case const& c : cases) {
        panel.modifierKeysChanged(juce::ModifierKeys(c.modifiers));
        EXPECT_EQ(panel.getAbortButton().isVisible(), !c.swapped) << c.modifiers;
        EXPECT_EQ(panel.getRevealButton().isVisible(), !c.swapped) << c.modifiers;
        EXPECT_EQ(panel.getAbortAllButton().isVisible(), c.swapped) << c.modifiers;
        EXPECT_EQ(panel.getImportButton().isVisible(), c.swapped) << c.modifiers;
        // The swapped button must take the exact place of the one it replaces.
        EXPECT_EQ(panel.getAbortAllButton().getBounds(), panel.getAbortButton().getBounds());
    }
}

TEST_F(CPanelBouncersTest, TheSharedWindowIsMadeOnceAndIdlesOnlyWhileItShows)
{
    DoShowWindowBouncers();
    CPanelBouncers* const panel = CGetPanelBouncers();
    ASSERT_NE(panel, nullptr);
    auto* const window = panel->findParentComponentOfClass<CUtilWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Current Bounces");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(panel->isIdlingRegistered());
    EXPECT_EQ(window->getWidth(), 1024);
    // Closing must only hide the window: the panel pointer is used again right below and must
    // still be the one returned after reopening.
    window->closeButtonPressed();
    EXPECT_FALSE(panel->isIdlingRegistered());
    DoShowWindowBouncers();
    EXPECT_EQ(CGetPanelBouncers(), panel) << "one window, shown again";
    EXPECT_EQ(CUtilWindowMgr::sShared.CountWindows(), 1u);

    // Starts as true so that a false afterwards can only have been written by the call.
    bool cancelled = true;
    DoShowWindowBouncersAndAlertWhenQuit(&cancelled);
    EXPECT_FALSE(cancelled) << "no bounce runs: no question";
}

}  // namespace
