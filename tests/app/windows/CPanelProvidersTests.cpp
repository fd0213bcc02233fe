// The loaded sounds window over the shared provider manager and sound files
// written by the test, on a display (run under xvfb-run): the table read as
// it is painted, a lost sound, the load progress and its end, the buttons'
// states and sound-file drops.

#include "app/windows/CPanelProviders.h"

#include "app/dialogs/JCAlertWindow.h"
#include "app/shell/CGandlerLibext.h"
#include "app/windows/CAppWindows.h"
#include "app/windows/CUtilWindow.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/handler/QVGandler.h"
#include "engine/environment/QVLibEnv.h"
#include "tests/app/support/JCModalDriver.h"
#include "tests/app/support/JCTableCells.h"
#include "tests/app/support/JCWindowTestEnvironment.h"
#include "tests/engine/bounce/BounceFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/app/support/JCWindowTestEnvironmentRegistered.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace {

// Works on the process-wide provider manager with files made in a temporary folder: registering a
// path gives the panel a row, LoadAllProvidersSoundFile starts the loads, and IdleUntil passes
// time until the manager has none left. A panel built after that lists what it finds, while one
// built earlier needs an idlingCallback to catch up. Drops and button clicks are made by calling
// the panel's handlers directly, with the host's dialogs replaced or answered by the test. Because
// the manager outlives each test, TearDown lets the loads end before it removes the providers and
// terminates the windows.
class CPanelProvidersTest : public testing::Test
{
protected:
    void SetUp() override { JC_SKIP_WITHOUT_DISPLAY(); }
    void TearDown() override
    {
        // The wait comes first so that no provider is removed in the middle of its load. Its
        // result is not checked, so running out of time here does not fail the test.
        BounceFixtures::IdleUntil([] { return QVProviderMgr::sShared.GetLoadingCount() == 0; });
        QVProviderMgr::sShared.RemoveAllProviders(nullptr);
        CUtilWindowMgr::sShared.Terminate();
    }
    // The format is libsndfile's mask, a container combined with a sample encoding, such as
    // SF_FORMAT_WAV | SF_FORMAT_PCM_16.
    std::string Sound(char const* name, int format, unsigned long long frames = 1000)
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.format = format;
        recipe.frames = frames;
        std::string const path = mFolder.File(name);
        // An EXPECT and not an ASSERT, because googletest's ASSERT macros return without a value
        // and so only compile in functions returning void. After a failed write the path is still
        // returned and the test goes on.
        EXPECT_TRUE(SoundFixtures::WriteSoundFile(path, recipe));
        return path;
    }

    // Members are destroyed after TearDown, so the folder object is still there while the last
    // loads are waited for.
    SoundFixtures::TempFolder mFolder;
    QVProviderMgr& mMgr = QVProviderMgr::sShared;
};

TEST_F(CPanelProvidersTest, WithoutSoundsTheStatusSaysSoAndTheSoundButtonsAreDisabled)
{
    CPanelProviders panel(mMgr);
    EXPECT_EQ(panel.getStatus().getText(), "No Sound / 0 Byte");
    EXPECT_EQ(panel.getNumRows(), 0);
    EXPECT_TRUE(panel.getPlusButton().isEnabled());
    EXPECT_FALSE(panel.getMinusButton().isEnabled());
    EXPECT_FALSE(panel.getReplaceButton().isEnabled());
    EXPECT_FALSE(panel.getRevealButton().isEnabled());
    EXPECT_FALSE(panel.getRetrieveButton().isEnabled());
    EXPECT_EQ(panel.getIdlingPeriod(), 200);
}

TEST_F(CPanelProvidersTest, ALostSoundShowsItsNameExtensionAndPathAndNotFoundInRed)
{
    // The file is never written: only its path is registered, and that must still yield a provider
    // and a row.
    std::string const lost = mFolder.File("gone.aif");
    ASSERT_NE(mMgr.RegisterProvider(SoundFixtures::EnginePath(lost)), nullptr);
    CPanelProviders panel(mMgr);
    ASSERT_EQ(panel.getNumRows(), 1);
    // Only the count before the slash is compared, which leaves the size after it free.
    EXPECT_EQ(panel.getStatus().getText().upToFirstOccurrenceOf(" / ", false, false), "1 Sound");
    EXPECT_TRUE(panel.getRetrieveButton().isEnabled());
    EXPECT_TRUE(panel.getMinusButton().isEnabled());

    juce::Image const image = JCPaintTable(panel.getTable());
    EXPECT_GT(JCCountPixels(image, juce::Colours::red), 0) << "\"Not Found\" is painted in red";
    // With no file to read, the name, format and path can only come from the path itself: gone.aif
    // gives the name "gone" and, from its extension, the format "AIFF". What would need the file's
    // contents reads n/a.
    struct Case {
        int column;
        char const* text;
        juce::Colour colour;
    } const cases[] = {
        {CPanelProviders::kColumnName, "gone", juce::Colours::grey},
        {CPanelProviders::kColumnFormat, "AIFF", juce::Colours::grey},
        {CPanelProviders::kColumnChannels, "n/a", juce::Colours::grey},
        {CPanelProviders::kColumnDuration, "n/a", juce::Colours::grey},
        {CPanelProviders::kColumnReader, "n/a", juce::Colours::grey},
        {CPanelProviders::kColumnCharge, "n/a", juce::Colours::grey},
        {CPanelProviders::kColumnStatus, "Not Found", juce::Colours::red},
        {CPanelProviders::kColumnPath, lost.c_str(), juce::Colours::grey},
    };
    for (Case const& c : cases) {
        JCTableCell const cell = JCReadCell(panel, 0, c.column);
        EXPECT_EQ(cell.text, juce::String(c.text)) << c.column;
        EXPECT_EQ(cell.colour, c.colour) << c.column;
    }
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnPath).justification, juce::Justification::centredLeft);
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnStatus).justification, juce::Justification::centred);
    // Row 1 is one past the only row. A table can ask for such a row, and the panel must then
    // leave the cell alone.
    EXPECT_EQ(JCReadCell(panel, 1, CPanelProviders::kColumnName).text, "") << "outside the list: untouched";

    panel.getTable().selectRow(0, juce::sendNotification);
    // The selection is held as the provider's ID and not as a row number, so it can survive a
    // change in the order of the rows.
    EXPECT_EQ(panel.GetSelectedProvider(), panel.GetProviderOfRow(0)->GetID());
    EXPECT_TRUE(panel.getReplaceButton().isEnabled());
    EXPECT_TRUE(panel.getRevealButton().isEnabled());
}

// The status column is wide enough for its own words: a sound in error
// reads "Unknown Format" whole, not cut short.
TEST_F(CPanelProvidersTest, TheStatusOfASoundInErrorShowsWhole)
{
    std::string const bad = mFolder.File("noise.wav");
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before it is registered. The .wav name makes sure that the contents, and not the
    // extension, decide the status.
    std::ofstream(bad) << "these bytes are no sound file at all, whatever their name says";
    QVProvider* const provider = mMgr.RegisterProvider(SoundFixtures::EnginePath(bad));
    ASSERT_NE(provider, nullptr);
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    // A loading count of zero does not by itself tell that this provider has had its turn, so its
    // state is awaited too. Done only means the attempt is over: here it ends in an error.
    ASSERT_TRUE(BounceFixtures::IdleUntil(
        [&] { return mMgr.GetLoadingCount() == 0 && provider->GetState() == kQVProviderStateDone; }));
    CPanelProviders panel(mMgr);
    panel.idlingCallback();
    JCTableCell const cell = JCReadCell(panel, 0, CPanelProviders::kColumnStatus);
    ASSERT_EQ(cell.text, "Unknown Format");
    int const column = panel.getTable().getHeader().getColumnWidth(CPanelProviders::kColumnStatus);
    EXPECT_GE(column, std::ceil(panel.getFont().getStringWidthFloat(cell.text)) + 6) << column;
}

// An entry that is no sound file to read is not a lost sound: its status
// says what it is, whole, and it is not counted lost.
TEST_F(CPanelProvidersTest, AnEntryThatIsNoFinishedFileSaysSoInItsStatus)
{
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // A load that simply opened the path would hang, so the kind of entry has to be found out
    // first.
    std::string const pipe = mFolder.File("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string const folder = mFolder.File("folder.wav");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string const recording = mFolder.File("recording.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(recording, SoundFixtures::SoundRecipe()));
    // Zero sizes in the header are what a WAV file shows while its writer has not yet filled them
    // in, although the samples are already there.
    SoundFixtures::SetWavSizes(recording, 0, 0);

    struct Row {
        std::string path;
        char const* status;
    };
    Row const rows[] = {{pipe, "Not a File"}, {folder, "Not a File"}, {recording, "Being Written"}};
    for (Row const& row : rows)
        ASSERT_NE(mMgr.RegisterProvider(SoundFixtures::EnginePath(row.path)), nullptr) << row.path;
    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    ASSERT_TRUE(BounceFixtures::IdleUntil([&] { return mMgr.GetLoadingCount() == 0; }));
    // Entries that exist but cannot be read must stay out of the lost count, which is for sounds
    // whose file is gone.
    EXPECT_EQ(mMgr.GetTotalLostSoundCount(), 0u);

    CPanelProviders panel(mMgr);
    panel.idlingCallback();
    int const column = panel.getTable().getHeader().getColumnWidth(CPanelProviders::kColumnStatus);
    // The panel sorts its rows by file name, not in the order of registration, so each row's path
    // is read first and used to find its expected status.
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        std::string const path = JCReadCell(panel, i, CPanelProviders::kColumnPath).text.toStdString();
        Row const* const row =
            std::find_if(std::begin(rows), std::end(rows), [&](Row const& r) { return r.path == path; });
        // Stops the test when the path is unknown, since row would then point past the array and
        // must not be read.
        ASSERT_NE(row, std::end(rows)) << path;
        JCTableCell const cell = JCReadCell(panel, i, CPanelProviders::kColumnStatus);
        EXPECT_EQ(cell.text, row->status) << path;
        EXPECT_GE(column, std::ceil(panel.getFont().getStringWidthFloat(cell.text)) + 6) << path;
    }
}

TEST_F(CPanelProvidersTest, ALoadShowsItsProgressThenLoadedOrMappedAtTheNextPass)
{
    // 44100 * 20 is 882000 frames, which at 44100 Hz gives the "20.0s" expected below. The length
    // also matters for the progress check: the decoding must last long enough to be caught in the
    // loading state.
    std::string const decoded = Sound("decoded.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100 * 20);
    std::string const mapped = Sound("mapped.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100);
    QVProvider* const flac = mMgr.RegisterProvider(SoundFixtures::EnginePath(decoded));
    ASSERT_NE(flac, nullptr);
    ASSERT_NE(mMgr.RegisterProvider(SoundFixtures::EnginePath(mapped)), nullptr);
    // Built before the load on purpose, so that the table has to follow the change from not loaded
    // to loaded.
    CPanelProviders panel(mMgr);
    ASSERT_EQ(panel.getNumRows(), 2);
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnName).text, "decoded") << "sorted by file name";
    // Format, channels, rate and duration are known as soon as the file is registered, while the
    // status stays n/a until a load has been asked for.
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnFormat).text, "FLAC");
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnChannels).text, "Stereo");
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnSampleRate).text, "44100");
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnDuration).text, "20.0s");
    EXPECT_EQ(JCReadCell(panel, 1, CPanelProviders::kColumnBitDepth).text, "24");
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnStatus).text, "n/a") << "not loaded yet";

    mMgr.LoadAllProvidersSoundFile(kQVProviderLoadNow);
    bool sawProgress = false;
    // The condition is evaluated again as time passes, so it doubles as a probe: whenever it finds
    // the FLAC loading, it reads the cell and checks that its text is a fraction between 0 and 1.
    // sawProgress records that this happened at least once, as the checks inside would otherwise
    // pass by never running.
    ASSERT_TRUE(BounceFixtures::IdleUntil([&] {
        if (flac->GetState() == kQVProviderStateLoading) {
            JCTableCell const cell = JCReadCell(panel, 0, CPanelProviders::kColumnStatus);
            EXPECT_EQ(cell.kind, kJCTableCellProgress);
            double const done = cell.text.getDoubleValue();
            EXPECT_TRUE(done >= 0.0 && done <= 1.0) << cell.text;
            sawProgress = true;
        }
        return mMgr.GetLoadingCount() == 0 && flac->GetState() == kQVProviderStateDone;
    }));
    EXPECT_TRUE(sawProgress) << "a twenty-second FLAC file takes more than one pass";
    // One idle pass of the panel brings the table up to date.
    panel.idlingCallback();
    EXPECT_EQ(JCReadCell(panel, 0, CPanelProviders::kColumnStatus).text, "Loaded");
    // Both outcomes are accepted for the WAV, whose samples can be used from a mapped file without
    // decoding. The FLAC has to be decoded, so only "Loaded" will do for it.
    juce::String const wav = JCReadCell(panel, 1, CPanelProviders::kColumnStatus).text;
    EXPECT_TRUE(wav == "Mapped" || wav == "Loaded") << wav;
    EXPECT_NE(JCReadCell(panel, 0, CPanelProviders::kColumnCharge).text, "n/a");
    EXPECT_TRUE(panel.getStatus().getText().startsWith("2 Sounds / ")) << panel.getStatus().getText();
}

TEST_F(CPanelProvidersTest, DroppedSoundFilesAreLoadedAndOneIsSelectedWhileFoldersAndTextsAreRefused)
{
    std::string const one = Sound("one.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string const two = Sound("two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string const three = Sound("three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string const text = mFolder.File("notes.txt");
    std::ofstream(text) << "not a sound";
    CPanelProviders panel(mMgr);
    panel.setSize(800, 400);

    for (juce::StringArray const& refused :
         {juce::StringArray(juce::String(mFolder.Path())), juce::StringArray(juce::String(text))}) {
        EXPECT_FALSE(panel.isInterestedInFileDrag(refused)) << refused[0];
        // The drag goes on after the refusal, to show that entering and dropping judge the files
        // again and do not rely on isInterestedInFileDrag having been heeded.
        panel.fileDragEnter(refused, 10, 10);
        EXPECT_FALSE(panel.IsDragHighlighted());
        panel.filesDropped(refused, 10, 10);
        EXPECT_EQ(panel.getNumRows(), 0);
    }

    // A drop of one sound selects it, which the several-file drop further down must not do.
    juce::StringArray const single(juce::String(two.c_str()));
    ASSERT_TRUE(panel.isInterestedInFileDrag(single));
    panel.fileDragEnter(single, 10, 10);
    EXPECT_TRUE(panel.IsDragHighlighted());
    panel.filesDropped(single, 10, 10);
    EXPECT_FALSE(panel.IsDragHighlighted());
    ASSERT_EQ(panel.getNumRows(), 1);
    EXPECT_EQ(panel.getTable().getSelectedRow(), 0);
    EXPECT_EQ(panel.GetSelectedProvider(), panel.GetProviderOfRow(0)->GetID());

    // One text file among sounds does not spoil the drag: it is accepted for the sounds it holds,
    // and the text is left out at the drop. One row plus two sounds makes three.
    juce::StringArray several;
    several.add(one.c_str());
    several.add(three.c_str());
    several.add(text.c_str());
    ASSERT_TRUE(panel.isInterestedInFileDrag(several));
    panel.fileDragEnter(several, 10, 10);
    panel.filesDropped(several, 10, 10);
    ASSERT_EQ(panel.getNumRows(), 3) << "the text file is left out";
    // Sorted by name the rows are now one, three, two, so the selected sound has moved from row 0
    // to row 2. The name is read through the selected row to show that the selection went with it.
    EXPECT_EQ(JCReadCell(panel, panel.getTable().getSelectedRow(), CPanelProviders::kColumnName).text, "two")
        << "several files select nothing new";

    // A drag that leaves forgets its files.
    ASSERT_TRUE(panel.isInterestedInFileDrag(single));
    panel.fileDragEnter(single, 10, 10);
    panel.fileDragExit(single);
    EXPECT_FALSE(panel.IsDragHighlighted());
    // Asked after the exit, this shows that the earlier yes for the sound file is not carried over
    // to other files.
    EXPECT_FALSE(panel.isInterestedInFileDrag(juce::StringArray(juce::String(text))));
}

TEST_F(CPanelProvidersTest, PlusLoadsTheSoundFilesChosenInTheHostsDialog)
{
    // The host's file dialog, answered with two sound files.
    class Chooser : public QVGandlerLibext
    {
    public:
        explicit Chooser(AKFilePathArray chosen) : mChosen(std::move(chosen)) {}
        // Returning multiple makes the dialog count as confirmed only if the panel asked for
        // several files; a request for a single one would look cancelled and load nothing.
        bool DoDialogOpenSoundFiles(AKFilePathArray* paths, AKString const&, bool multiple) override
        {
            *paths = mChosen;
            return multiple;
        }

    private:
        AKFilePathArray mChosen;
    };
    AKFilePathArray chosen;
    chosen.Push(SoundFixtures::EnginePath(Sound("one.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    chosen.Push(SoundFixtures::EnginePath(Sound("two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    QVGandler::sShared.SetQVLibExtendedFunctions(new Chooser(chosen));
    CPanelProviders panel(mMgr);
    panel.buttonClicked(&panel.getPlusButton());
    // Taken out before the assertions, because an ASSERT that fails returns at once and would
    // leave this test's dialog in the shared handler.
    QVGandler::sShared.SetQVLibExtendedFunctions(nullptr);
    // No idle pass is made first: the click itself must bring the rows up to date.
    ASSERT_EQ(panel.getNumRows(), 2);
    EXPECT_EQ(JCReadCell(panel, 1, CPanelProviders::kColumnName).text, "two");
}

TEST_F(CPanelProvidersTest, MinusPurgesTheUnusedSoundsOnceTheUserAgrees)
{
    // The file does not exist and nothing uses the sound, which makes it one to be released.
    ASSERT_NE(mMgr.RegisterProvider(SoundFixtures::EnginePath(mFolder.File("unused.aif"))), nullptr);
    QVGandler::sShared.SetQVLibExtendedFunctions(new CGandlerLibext());
    CPanelProviders panel(mMgr);
    ASSERT_EQ(panel.getNumRows(), 1);
    std::vector<juce::String> questions;
    // A click is delivered later: on a loaded machine the driver may look
    // again at an alert it has already answered, which must not count twice.
    juce::Component::SafePointer<juce::Component> answered;
    // Two alerts come up during the one click, the question and then the report. The driver
    // therefore returns false each time, so as not to be finished after the first.
    JCModalDriver const driver([&](juce::Component& modal) {
        auto* const alert = dynamic_cast<JCAlertWindow*>(&modal);
        // A SafePointer turns null when its component is deleted, so the second alert is taken as
        // new even if it happens to get the first one's address. A raw pointer could confuse the
        // two.
        if (alert != nullptr && alert != answered.getComponent()) {
            answered = alert;
            questions.push_back(alert->getMessageText());
            JCFindButton(modal, "Ok")->triggerClick();
        }
        return false;
    });
    panel.buttonClicked(&panel.getMinusButton());
    QVGandler::sShared.SetQVLibExtendedFunctions(nullptr);
    // The whole list is compared, so a missing, repeated or reordered alert fails the test.
    EXPECT_EQ(questions,
              (std::vector<juce::String>{"Are you sure you want to release unused sounds ?", "Has released 1 sound."}));
    EXPECT_EQ(panel.getNumRows(), 0);
    EXPECT_EQ(panel.getStatus().getText(), "No Sound / 0 Byte");
    EXPECT_FALSE(panel.getMinusButton().isEnabled());
}

TEST_F(CPanelProvidersTest, TheSharedWindowIsMadeOnceAndIdlesOnlyWhileItShows)
{
    DoShowWindowProviders();
    CPanelProviders* const panel = CGetPanelProviders();
    ASSERT_NE(panel, nullptr);
    auto* const window = panel->findParentComponentOfClass<CUtilWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Loaded Sounds");
    EXPECT_TRUE(panel->isIdlingRegistered());
    // Closing ends the idling but must keep the panel alive, since the same pointer is read on the
    // next line and expected again after reopening.
    window->closeButtonPressed();
    EXPECT_FALSE(panel->isIdlingRegistered());
    DoShowWindowProviders();
    EXPECT_EQ(CGetPanelProviders(), panel);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
