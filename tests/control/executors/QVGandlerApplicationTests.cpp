// Application and global commands: the verbose level and the other global
// settings, a script file launched, sound files loaded (a good, a missing and
// an undecodable file written at test time), replaced, retrieved and purged,
// quitting and the standard dialogs through a host extension the test scripts.

#include "foundation/system/AKUserNotices.h"
#include "tree/selection/AKTreePasteboard.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "control/scripts/QVJavaScriptEngine.h"
#include "engine/environment/QVStandardFolders.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using SoundFixtures::EnginePath;

// Each test runs in a temporary folder of its own holding a readable good.wav and an undecodable
// bad.wav, and calls the command handler directly. What a command did is then read from three
// sides: the captured log, the calls a fake host recorded, and the provider list. That list, the
// pasteboard and the preferences are singletons shared by the whole process, so a test that
// changes them has to put them back or rely on the tear-down here.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = 2000;
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its good file.
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.File("good.wav"), recipe));
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes the file before a test reads it.
        std::ofstream(mDir.File("bad.wav"), std::ios::binary) << "this is no sound at all, only some text";
    }
    void TearDown() override
    {
        AKTreePasteboard::sShared.Clear();
        // The call wants somewhere to write its count; the number itself is not used.
        unsigned int count = 0;
        QVProviderMgr::sShared.RemoveAllProviders(&count);
    }

    // The name need not exist on disk: tests pass missing files on purpose, and an empty name
    // where the folder itself is to serve as the scripts folder.
    AKFilePath Path(std::string const& name) const { return EnginePath(mDir.File(name)); }
    // Null means that the shared list has no provider for that path, which is how the tests tell a
    // refused or purged sound from a loaded one.
    QVProvider* Provider(std::string const& name) const
    {
        return QVProviderMgr::sShared.GetProviderByPath(Path(name), false);
    }

    SoundFixtures::TempFolder mDir;
    // The echo lines expected in the logs depend on this level: at 0 the echo of a command is not
    // written, as the first test shows.
    ScopedVerboseLevel mVerbose{1};
};

// The three blocks run in order on one shared level: 12 is asked and 9 kept, a missing option
// leaves that 9 alone, and a start from 0 hides the echo.
TEST_F(ApplicationTest, VerboseLevelIsClampedAndEchoedAtTheLevelInForce)
{
    QVGandlerParam param;
    {
        LogCapture log;
        param.WithOptionAsUInt("Level", 12);
        EXPECT_EQ(QVGandler::sShared.DoCmd_GlobalSetVerboseLevel(param), 0);
        EXPECT_EQ(QVPrefs::sShared.GetInternalVerboseLevel(), 9u);
        // The echo repeats the 12 that was asked for, not the 9 it was clamped to.
        std::vector<std::string> const expected = {"# Global VerboseLevel:12.\n", "# Ok\n\n"};
        EXPECT_EQ(log.Lines(), expected);
    }
    {
        LogCapture log;
        QVGandlerParam missing;
        EXPECT_EQ(QVGandler::sShared.DoCmd_GlobalSetVerboseLevel(missing), kQVErrorGandlerUndefOption);
        EXPECT_EQ(QVPrefs::sShared.GetInternalVerboseLevel(), 9u);
        // Three lines are the echo, the error and the result. The count is asserted fatally
        // because the next line indexes into them.
        ASSERT_EQ(log.Lines().size(), 3u);
        EXPECT_EQ(log.Lines()[1], "# Quorvex Error -597 (kQVErrorGandlerUndefOption): Undefined parameter <Level>.\n");
    }
    {
        // Off: the echo follows the old level, the result line the new one.
        QVPrefs::sShared.SetInternalVerboseLevel(0);
        LogCapture log;
        param.WithOptionAsUInt("Level", 2);
        EXPECT_EQ(QVGandler::sShared.DoCmd_GlobalSetVerboseLevel(param), 0);
        std::vector<std::string> const expected = {"# Ok\n\n"};
        EXPECT_EQ(log.Lines(), expected);
    }
}

TEST_F(ApplicationTest, GlobalSettingsNeedTheirOption)
{
    QVGandlerParam none;
    EXPECT_EQ(QVGandler::sShared.DoCmd_GlobalSetRandomSeed(none), kQVErrorGandlerUndefOption);
    EXPECT_EQ(QVGandler::sShared.DoCmd_GlobalSetTreatExtraIntv(none), kQVErrorGandlerUndefOption);

    QVGandlerParam seed;
    seed.WithOptionAsUInt("Seed", 77);
    ASSERT_EQ(QVGandler::sShared.DoCmd_GlobalSetRandomSeed(seed), 0);
    // The seed command has to reach the C library's own generator, since that is what is drawn
    // from here.
    int const first = std::rand();
    // Seeding again restarts the sequence, so the next draw must be the first one again. Another
    // draw put between this line and the comparison would shift it.
    ASSERT_EQ(QVGandler::sShared.DoCmd_GlobalSetRandomSeed(seed), 0);
    EXPECT_EQ(std::rand(), first) << "the same seed draws the same numbers";

    // Setting the opposite of the current value makes the change visible whatever the preference
    // was before; the old value is put back at the end because other tests share it.
    bool const kept = QVPrefs::sShared.GetSequenceTreatExtraIntv();
    QVGandlerParam flag;
    flag.WithOptionAsBool("Flag", !kept);
    EXPECT_EQ(QVGandler::sShared.DoCmd_GlobalSetTreatExtraIntv(flag), 0);
    EXPECT_EQ(QVPrefs::sShared.GetSequenceTreatExtraIntv(), !kept);
    QVPrefs::sShared.SetSequenceTreatExtraIntv(kept);
}

TEST_F(ApplicationTest, LaunchScriptRunsTheFileWithSoundsFoundBesideIt)
{
    // The script and its sound lie in a folder of their own, away from the
    // working folder: the relative sound path resolves from the script's.
    std::filesystem::create_directory(mDir.File("show"));
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 1000;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.File("show/tone.wav"), recipe));
    std::ofstream(mDir.File("show/Show.js"), std::ios::binary)
        << "var doc = _QS_newDocument('Launched');\n"
           "var seq = _QS_createSequenceWithSound(doc, 'tone.wav');\n"
           "if (seq == 0) throw new Error('no sequence');\n"
           "_QS_closeDocument(doc);\n";
    // The prelude that runs ahead of every script, here an empty one.
    std::ofstream(mDir.File(QVJavaScriptEngine::kPreludeFileName), std::ios::binary);
    // The launch also reads the prelude from the scripts folder, so that folder is pointed at the
    // test's own, where the empty prelude was just written, and the real one is kept to be
    // restored.
    AKFilePath const scripts = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, Path(""));

    LogCapture log;
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("ScriptPath", Path("show/Show.js"));
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLaunchScript(param), 0);
    // Restored before the checks: a fatal assertion returns from the test at once and would
    // otherwise leave the changed folder to later tests.
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, scripts);
    // The script named only 'tone.wav'. Finding the provider under show/ proves which folder the
    // name was resolved from, and that the sound outlives the document the script closed.
    EXPECT_NE(Provider("show/tone.wav"), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    // Only the first and last lines are compared, which leaves open what the script's own commands
    // log between them. The last one shows that the script reached its end without throwing.
    EXPECT_EQ(log.Lines().front(), "# Application LaunchScript:\"Show.js\".\n");
    EXPECT_EQ(log.Lines().back(), "# Ok (Application EndScript:\"Show\").\n\n");
}

TEST_F(ApplicationTest, AScriptQuitsWithoutTheInteractiveFlag)
{
    ScopedFakeHost host;
    // The script throws if the quit returns anything but 0, so a refused quit would also show in
    // the result of the launch.
    std::ofstream(mDir.File("Quit.js"), std::ios::binary) << "if (_QS_quitApplication() != 0) throw new Error('no');\n";
    std::ofstream(mDir.File(QVJavaScriptEngine::kPreludeFileName), std::ios::binary);
    AKFilePath const scripts = QVStandardFolders::GetStandardPath(kQVStandardFolderScripts);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, Path(""));
    QVGandlerParam param;
    param.WithOptionAsAKFilePath("ScriptPath", Path("Quit.js"));
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLaunchScript(param), 0);
    QVStandardFolders::SetStandardPath(kQVStandardFolderScripts, scripts);
    // The 0 is what the host receives for a quit that is not interactive; an interactive one
    // arrives as 4096, as the last test shows.
    EXPECT_EQ(host.calls, std::vector<std::string>{"quit 0"}) << "a script's quit asks nothing";
}

// The good file is loaded; the missing and the undecodable ones are left
// out of the shared list, each told by its path and reason, and the command
// fails with the first of their errors.
TEST_F(ApplicationTest, LoadSoundsLoadsTheGoodFilesAndFailsOnTheOthers)
{
    AKFilePathArray paths;
    paths.Push(Path("good.wav"));
    // An empty path among others is passed over: it gets no echo, no error and no notice below.
    paths.Push(AKFilePath());
    paths.Push(Path("missing.wav"));
    paths.Push(Path("bad.wav"));
    QVGandlerParam param;
    // Both options are set to show which one counts. No ignored.wav exists, so trying it would add
    // lines to the log, which is compared whole.
    param.WithOptionAsAKFilePathArray("SoundPaths", paths).WithOptionAsAKFilePath("SoundPath", Path("ignored.wav"));
    // Taken only to drop notices left from before, so that the count further down covers this
    // command alone.
    AKUserNotices::sShared.Take();
    LogCapture log;
    ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationLoadSounds(param, true), kQVErrorProviderNotFound);
    // All echoes come first, then two errors for each failing file in the order given: why the
    // provider could not be built (-576 or -575), then the failed registration (-572). The command
    // returns the -572, not the more precise reason.
    std::vector<std::string> const expected = {
        "# Application LoadSound:\"good.wav\".\n",
        "# Application LoadSound:\"missing.wav\".\n",
        "# Application LoadSound:\"bad.wav\".\n",
        "# Quorvex Error -576 (kQVErrorProviderSoundFileNotFound): Can't build provider with not found sound file \"" +
            mDir.File("missing.wav") + "\".\n",
        "# Quorvex Error -572 (kQVErrorProviderNotFound): Can't register sound-file <" + mDir.File("missing.wav") +
            ">.\n",
        "# Quorvex Error -575 (kQVErrorProviderSoundFileUnknownFormat): Can't build provider with unknown format "
        "sound file \"" +
            mDir.File("bad.wav") + "\".\n",
        "# Quorvex Error -572 (kQVErrorProviderNotFound): Can't register sound-file <" + mDir.File("bad.wav") + ">.\n",
        "# Error -572.\n\n",
    };
    EXPECT_EQ(log.Lines(), expected);
    // The error state and frame count are read only once the sound files have been loaded.
    QVProviderMgr::sShared.LoadAllProvidersSoundFileSync();

    ASSERT_NE(Provider("good.wav"), nullptr);
    EXPECT_EQ(Provider("good.wav")->GetError(), kQVProviderErrorNone);
    EXPECT_EQ(Provider("good.wav")->GetFileInfo().frameCount, 2000u);
    EXPECT_EQ(Provider("missing.wav"), nullptr);
    EXPECT_EQ(Provider("bad.wav"), nullptr);
    EXPECT_EQ(Provider("ignored.wav"), nullptr) << "SoundPaths wins over SoundPath";
    // The load command keeps a missing file out of the list altogether, while registering the same
    // kind of path directly leaves a lost sound behind, as the retrieve test does.
    EXPECT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 0u);
    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 2u);
    EXPECT_EQ(notices[0].StdString(),
              "The sound file \"" + mDir.File("missing.wav") + "\" cannot be read (not found).");
    EXPECT_EQ(notices[1].StdString(),
              "The sound file \"" + mDir.File("bad.wav") + "\" cannot be read (not a sound it can read).");
}

// Entries that are there but are no sound file to read: each is told by what
// it is, none waited on, none taken for a lost sound.
TEST_F(ApplicationTest, LoadSoundsTellsWhatAnEntryThatIsNoFinishedFileIs)
{
    // Opening a pipe for reading normally blocks until something opens it for writing, so a loader
    // that simply opened this entry would hang the test.
    ASSERT_EQ(::mkfifo(mDir.File("pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(mDir.File("folder.wav").c_str(), 0700), 0);
    SoundFixtures::SoundRecipe recipe;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.File("recording.wav"), recipe));
    // The file is otherwise a good sound; with both sizes set to 0 it must be reported as
    // unfinished rather than as an unknown format.
    SoundFixtures::SetWavSizes(mDir.File("recording.wav"), 0, 0);

    struct Row {
        std::string path;
        std::string reason;
    };
    Row const rows[] = {
        {mDir.File("pipe.wav"), "a named pipe (FIFO), not a regular file"},
        {"/dev/zero", "a character device, not a regular file"},
        {mDir.File("folder.wav"), "a folder, not a regular file"},
        {mDir.File("recording.wav"), "still being written"},
    };
    AKFilePathArray paths;
    for (Row const& row : rows)
        paths.Push(EnginePath(row.path));
    QVGandlerParam param;
    param.WithOptionAsAKFilePathArray("SoundPaths", paths);
    AKUserNotices::sShared.Take();
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLoadSounds(param, true), kQVErrorProviderNotFound);

    AKStringArray const notices = AKUserNotices::sShared.Take();
    // Fatal, because the loop uses the same index for notices and rows; it also relies on notices
    // coming in the order of the paths.
    ASSERT_EQ(notices.Count(), std::size(rows));
    for (unsigned int i = 0; i < notices.Count(); ++i)
        EXPECT_EQ(notices[i].StdString(),
                  "The sound file \"" + rows[i].path + "\" cannot be read (" + rows[i].reason + ").");
    EXPECT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 0u);
}

// A missing path is handled in three ways: an interactive call asks the host, a call that is not
// interactive fails, and a list holding only empty paths fails even when interactive.
TEST_F(ApplicationTest, LoadSoundsWithoutPathsAsksTheHostOrFails)
{
    ScopedFakeHost host;
    QVGandlerParam none;
    {
        LogCapture log;
        // The fake host has not been told to choose anything yet, which counts as a cancel: the
        // command succeeds and does not even write its echo.
        EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLoadSounds(none, true), 0) << "a cancelled dialog";
        EXPECT_TRUE(log.Lines().empty());
    }
    ASSERT_EQ(host.calls, std::vector<std::string>{"open Load Sound-Files many"});

    host.script.openSounds = true;
    host.script.soundsChosen.Push(Path("good.wav"));
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLoadSounds(none, true), 0);
    EXPECT_NE(Provider("good.wav"), nullptr);

    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLoadSounds(none, false), kQVErrorGandlerUndefOption);
    AKFilePathArray empties;
    // The option is present but holds nothing usable. The host would still answer with good.wav
    // here, so the error shows that no dialog is opened in this case.
    empties.Push(AKFilePath());
    QVGandlerParam onlyEmpty;
    onlyEmpty.WithOptionAsAKFilePathArray("SoundPaths", empties);
    LogCapture log;
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationLoadSounds(onlyEmpty, true), kQVErrorGandlerUndefOption);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0],
              "# Quorvex Error -597 (kQVErrorGandlerUndefOption): Undefined parameter <SoundPath or SoundPaths>.\n");
}

TEST_F(ApplicationTest, ReplaceSound)
{
    ScopedFakeHost host;
    QVGandlerParam notLoaded;
    // The file exists on disk, but what counts is the provider list, and nothing has been
    // registered yet.
    notLoaded.WithOptionAsAKFilePath("OldPath", Path("good.wav"));
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationReplaceSound(notLoaded, true), kQVErrorGandlerUndefOption);
    EXPECT_TRUE(host.calls.empty()) << "no dialog for a sound that is not loaded";

    ASSERT_NE(QVProviderMgr::sShared.RegisterProvider(Path("good.wav")), nullptr);
    // A copy, so that nothing the command may do to its parameters reaches the next case, which
    // starts again from the old path alone.
    QVGandlerParam asked = notLoaded;
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationReplaceSound(asked, true), 0) << "cancelled";
    EXPECT_EQ(host.calls, std::vector<std::string>{"open Replace Sound <good> one"});

    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 3000;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.File("other.wav"), recipe));
    QVGandlerParam param = notLoaded;
    param.WithOptionAsAKFilePath("SoundPath", Path("other.wav"));
    LogCapture log;
    // With both paths given there is nothing to ask, so the call works without the interactive
    // flag.
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationReplaceSound(param, false), 0);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0], "# Application ReplaceSound:\"good.wav\" By:\"other.wav\".\n");
    EXPECT_NE(Provider("other.wav"), nullptr);
}

// The same interactive call is made twice: with nothing lost it returns before asking or logging,
// and with one lost sound it asks for a folder and reports what it found.
TEST_F(ApplicationTest, RetrieveLostSounds)
{
    ScopedFakeHost host;
    QVGandlerParam none;
    {
        LogCapture log;
        EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(none, true), 0);
        EXPECT_TRUE(log.Lines().empty()) << "nothing lost: nothing written";
        EXPECT_TRUE(host.calls.empty());
    }
    // Registering a path that has no file still gives a provider, which is then counted as lost;
    // this is how the test makes its lost sound.
    ASSERT_NE(QVProviderMgr::sShared.RegisterProvider(Path("lost.wav")), nullptr);
    ASSERT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 1u);
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(none, false), kQVErrorGandlerUndefOption);

    SoundFixtures::TempFolder elsewhere;
    SoundFixtures::SoundRecipe recipe;
    // The file has the same name in a different folder, which is what lets the search match it to
    // the lost path.
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(elsewhere.File("lost.wav"), recipe));
    host.script.chooseDirectory = true;
    host.script.directoryChosen = EnginePath(elsewhere.Path() + "/");
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(none, true), 0);
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], "folder Choose Directory to Retrieve Lost Sounds");
    // Searching backwards from position 0 can only match at the start, so this is a prefix check
    // and the alert may go on after the total.
    EXPECT_EQ(host.calls[1].rfind("alert Has retrieved 1 sound(s) on a total of 1.", 0), 0u) << host.calls[1];
    EXPECT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 0u);
}

TEST_F(ApplicationTest, PurgeAsksFirstAndEmptiesThePasteboard)
{
    // Registered but used by no document, so a purge that is confirmed has exactly this sound to
    // release.
    ASSERT_NE(QVProviderMgr::sShared.RegisterProvider(Path("good.wav")), nullptr);
    {
        // The default host answers no.
        LogCapture log;
        QVGandlerParam none;
        EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(none, true), 0);
        std::vector<std::string> const expected = {"# Application PurgeUnusedSounds.\n", "# Canceled.\n\n"};
        EXPECT_EQ(log.Lines(), expected);
        EXPECT_NE(Provider("good.wav"), nullptr);
    }
    // Created only now, because the block above needs the default host and its refusal.
    ScopedFakeHost host;
    host.script.okCancel = true;
    GandlerDoc doc;
    QVGandlerParam copy = doc.Param({doc.sequences[1]});
    // Fills the pasteboard, so that finding it empty afterwards is the work of the purge.
    ASSERT_EQ(QVGandler::sShared.DoCmd_EditCopy(copy, nullptr), 0);
    QVGandlerParam none;
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(none, true), 0);
    std::vector<std::string> const calls = {
        "ask Are you sure you want to release unused sounds ?\n\nBy doing this, you will also empty the pasteboard.",
        "alert Has released 1 sound."};
    EXPECT_EQ(host.calls, calls);
    EXPECT_TRUE(AKTreePasteboard::sShared.IsEmpty());
    EXPECT_EQ(Provider("good.wav"), nullptr);
}

TEST_F(ApplicationTest, QuitAndStandardDialogsGoThroughTheHost)
{
    ScopedFakeHost host;
    host.script.quitCancelled = true;
    host.script.standardDialog = 5;
    QVGandlerParam none;
    {
        LogCapture log;
        // A quit the host refuses is still a success for the caller; only the log tells it was
        // cancelled.
        EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationQuit(none, true), 0);
        std::vector<std::string> const expected = {"# Application Quit.\n", "# Canceled.\n\n"};
        EXPECT_EQ(log.Lines(), expected);
    }
    host.script.quitCancelled = false;
    {
        LogCapture log;
        EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationQuit(none, false), 0);
        std::vector<std::string> const expected = {"# Application Quit.\n"};
        EXPECT_EQ(log.Lines(), expected) << "an ending application writes no result";
    }
    // The host's answer comes back unchanged as the command's result, which is why the script uses
    // a value other than 0.
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationStandardDialog(kQVGandlerDialogCurrentBounces), 5);
    // Every number is the host's: Load Sounds and the other sound commands
    // run through their own doors, never as a window.
    EXPECT_EQ(QVGandler::sShared.DoCmd_ApplicationStandardDialog(static_cast<QVGandlerDialogID>(9)), 5);
    // The interactive flag reaches the host as 4096 and its absence as 0; the dialog numbers are
    // passed on as they are.
    std::vector<std::string> const calls = {"quit 4096", "quit 0", "standard 5", "standard 9"};
    EXPECT_EQ(host.calls, calls);
}

}  // namespace
