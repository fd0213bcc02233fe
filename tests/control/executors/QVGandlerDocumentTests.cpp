// Document commands: documents made by the host, named, saved, closed,
// reopened (a file open already is activated, never opened twice), the
// save-as overwrite rule, a close the host cancels, activation of the
// parameter's document only, the next node ID and the resets.

#include "audio/providers/QVProvider.h"
#include "audio/providers/QVProviderMgr.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/control/handler/GandlerFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "tests/control/handler/GandlerEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The document manager is shared by the whole program while the fixture lives for one test, so a
// test makes its documents through commands, looks at them through the manager, and TearDown
// empties it. The fake host supplies the documents and records the calls it gets.
class DocumentCommandTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A document left open or active would change the counts and the active document of the
        // next test. The fake host is a member and still exists at this point, so the documents
        // close under the host that made them.
        QVDocumentMgr::sShared.CloseAllDocuments();
        QVDocumentMgr::sShared.SetActiveDocument(nullptr);
    }

    // A new document made through the command, active afterwards.
    TestDocument* NewDocument(char const* name)
    {
        // The parameter names no document, since the command is to make one.
        QVGandlerParam param;
        param.WithOptionAsAKString("DocName", AKString(name));
        // EXPECT is used because the function returns a value, which rules out ASSERT; callers
        // that depend on the document check the pointer themselves.
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentNew(param, false), 0);
        // The cast holds because the fake host makes TestDocument objects. The new document is
        // found by being active, so after a failed command this would be the one active before.
        return static_cast<TestDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    }
    // File() gives a path as the commands take it; mDir.At() names the same file for direct access
    // to the disk.
    AKFilePath File(std::string const& name) const { return AKFilePath(mDir.At(name).c_str()); }

    ScopedFakeHost mHost;
    // Several tests compare whole log lines, so the level is the same for all of them.
    ScopedVerboseLevel mVerbose{1};
    GandlerTempDir mDir;
};

TEST_F(DocumentCommandTest, NewDocumentsComeFromTheHostAndBecomeActive)
{
    // Started before the first command, so the lines of both commands are compared together, in
    // order.
    LogCapture log;
    TestDocument* const song = NewDocument("Song");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetDocumentName().StdString(), "Song");
    EXPECT_TRUE(song->IsInitialized());
    // Without a DocName the command still succeeds, and its echo shows <Default> in place of a
    // name.
    QVGandlerParam unnamed;
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentNew(unnamed, true), 0);
    EXPECT_NE(QVDocumentMgr::sShared.GetActiveDocument(), song);
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 2u);

    std::vector<std::string> const lines = {"# Document New WithName:\"Song\".\n", "# Ok\n\n",
                                            "# Document New WithName:\"<Default>\".\n", "# Ok\n\n"};
    EXPECT_EQ(log.Lines(), lines);
    // Undo and redo on, persistent IDs on, real-time audio off in these tests.
    std::vector<std::string> const calls = {"new 1 48", "new 1 48"};
    // The two calls are identical although one command ran with false and the other with true as
    // its second argument, so that argument does not reach the host's flags.
    EXPECT_EQ(mHost.calls, calls);
}

TEST_F(DocumentCommandTest, SaveCloseAndOpenAgain)
{
    TestDocument* const song = NewDocument("Song");
    ASSERT_NE(song, nullptr);
    QVGandlerParam saveAs(song);
    saveAs.WithOptionAsAKFilePath("DocPath", File("song.qvd"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveAs, false), 0);
    EXPECT_FALSE(FileBytes(mDir.At("song.qvd")).empty());

    // From here the document is reached through the manager only; song belongs to the document
    // being closed.
    QVGandlerParam close(song);
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 0u);

    QVGandlerParam open;
    open.WithOptionAsAKFilePath("DocPath", File("song.qvd"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(open, false), 0);
    auto* const opened = static_cast<TestDocument*>(QVDocumentMgr::sShared.GetActiveDocument());
    ASSERT_NE(opened, nullptr);
    // The name now comes from the file without its extension, so the "Song" that was saved comes
    // back as "song".
    EXPECT_EQ(opened->GetDocumentName().StdString(), "song");

    // Opening the same file activates the open document.
    NewDocument("Other");
    // Another document has just been made and is active, so the open below has to switch back for
    // the checks to pass.
    LogCapture log;
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
    EXPECT_EQ(QVDocumentMgr::sShared.GetActiveDocument(), opened);
    EXPECT_EQ(opened->mActivations, 1);
    // These are the reopened document and "Other"; loading the file a second time would make
    // three.
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 2u);
    std::vector<std::string> const lines = {"# Document Open:\"song.qvd\".\n", "# Ok\n\n"};
    EXPECT_EQ(log.Lines(), lines);
}

TEST_F(DocumentCommandTest, SoundsThatCannotBeReadAreToldOnceAtAPersonsOpen)
{
    TestDocument* const song = NewDocument("Song");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.At("a.wav"), {}));
    QVGandlerParam sounds(song);
    sounds.WithOptionAsAKFilePath("SoundPath", File("a.wav"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSounds(sounds, false), 0);
    QVGandlerParam saveAs(song);
    saveAs.WithOptionAsAKFilePath("DocPath", File("song.qvd"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveAs, false), 0);
    QVGandlerParam close(song);
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentClose(close, false), 0);
    // With its document closed the sound is unused and can be purged. Without this the next open
    // could find the sound still loaded and never read the file that replaces it.
    QVGandlerParam purge;
    ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(purge, false), 0);
    // The file stays at its path but no longer holds a sound, which gives the reason "not a sound
    // it can read" rather than "not found". The temporary stream is flushed and closed at the end
    // of this statement.
    std::ofstream(mDir.At("a.wav"), std::ios::binary) << "no sound in here";
    // Takes away notices left from earlier steps, so that those checked below come from the opens
    // alone.
    AKUserNotices::sShared.Take();

    QVGandlerParam open;
    open.WithOptionAsAKFilePath("DocPath", File("song.qvd"));
    LogCapture log;
    // A script's open leaves the telling to the sounds drawer.
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(open, false), 0);
    EXPECT_TRUE(AKUserNotices::sShared.IsEmpty());
    // Closing and purging again puts the second open in the same state as the first, so that the
    // only difference is the argument that says a person asked.
    QVDocumentMgr::sShared.CloseAllDocuments();
    ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(purge, false), 0);

    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(open, true), 0);
    AKStringArray const notices = AKUserNotices::sShared.Take();
    // All unreadable sounds of a document are gathered in one notice, with a line for each file.
    ASSERT_EQ(notices.Count(), 1u);
    EXPECT_EQ(notices[0].StdString(), "Sounds of the document \"song\" cannot be read, and play as silence:\n\"" +
                                          mDir.At("a.wav") + "\" (not a sound it can read)");
}

TEST_F(DocumentCommandTest, AFailedOpenLeavesNothingBehind)
{
    // Gives the manager an active document, so that the failed open can be seen to leave it active
    // and alone.
    TestDocument* const song = NewDocument("Song");
    QVGandlerParam open;
    // The option turns the echo into Document Template Open; the file does not exist, so the open
    // fails after the echo.
    open.WithOptionAsAKFilePath("DocPath", File("nowhere.qvd")).WithOptionAsBool("Zemplate", true);
    LogCapture log;
    EXPECT_NE(QVGandler::sShared.DoCmd_DocumentOpen(open, false), 0);
    EXPECT_EQ(QVDocumentMgr::sShared.GetActiveDocument(), song);
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 1u);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0], "# Document Template Open:\"nowhere.qvd\".\n");

    // The missing path is an error even with true as second argument: the command does not ask for
    // a file instead.
    QVGandlerParam noPath;
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(noPath, true), kQVErrorGandlerUndefOption);
}

TEST_F(DocumentCommandTest, SaveAsOverwritesOnlyWhenAskedWithoutDialog)
{
    TestDocument* const song = NewDocument("Song");
    // Three bytes are enough to tell the outcomes apart by size: still 3 means untouched, more
    // means a document was written.
    std::ofstream(mDir.At("taken.qvd")) << "old";
    QVGandlerParam param(song);
    param.WithOptionAsAKFilePath("DocPath", File("taken.qvd"));
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(param, false), kQVErrorDocumentCantOverwriteExistingFile);
    EXPECT_EQ(FileBytes(mDir.At("taken.qvd")).size(), 3u);

    // The same parameter is used again and keeps its path, so the flag is the only change between
    // the refusal and the success.
    param.WithOptionAsBool("Overwrite", true);
    {
        LogCapture log;
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(param, false), 0);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines()[0], "# Document:\"Song\" SaveAs:\"taken.qvd\" Overwrite.\n");
    }
    EXPECT_GT(FileBytes(mDir.At("taken.qvd")).size(), 3u);

    {
        // With the dialog the host chooses the file; "Overwrite" is ignored.
        LogCapture log;
        // The result is not checked, only the echo: no file name and no Overwrite, though both
        // options are still set. The name has become "taken" through the save before.
        QVGandler::sShared.DoCmd_DocumentSaveAs(param, true);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines()[0], "# Document:\"taken\" SaveAs:\"#DIALOG#\".\n");
    }
    QVGandlerParam noPath(song);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(noPath, false), kQVErrorGandlerUndefOption);
}

// Two open documents never share one file: saving one over the other's
// file is refused, even when asked to overwrite, and names the other one.
TEST_F(DocumentCommandTest, SaveAsOverTheFileOfAnotherOpenDocumentIsRefused)
{
    TestDocument* const first = NewDocument("First");
    TestDocument* const second = NewDocument("Second");
    // The document comes from the parameter: first is saved although second, made later, is the
    // active one.
    QVGandlerParam saveFirst(first);
    saveFirst.WithOptionAsAKFilePath("DocPath", File("first.qvd"));
    ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveFirst, false), 0);
    auto const bytes = FileBytes(mDir.At("first.qvd"));

    QVGandlerParam saveSecond(second);
    saveSecond.WithOptionAsAKFilePath("DocPath", File("first.qvd"));
    // With overwriting allowed, the plain rule about existing files no longer refuses, so the
    // refusal can only come from the file being open elsewhere.
    saveSecond.WithOptionAsBool("Overwrite", true);
    {
        LogCapture log;
        EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveSecond, false),
                  kQVErrorDocumentCantOverwriteExistingFile);
        // The lines are joined because the test asks only that the message appears, not on which
        // line. It names the other document "first", as its save renamed it after the file.
        std::string all;
        for (std::string const& line : log.Lines())
            all += line;
        EXPECT_NE(all.find("the open document \"first\""), std::string::npos) << all;
    }
    EXPECT_EQ(FileBytes(mDir.At("first.qvd")), bytes);
    // A refused save must not move the document to the path either, or a later plain save would
    // write over the other one's file.
    EXPECT_FALSE(second->GetDocumentFilePath() == first->GetDocumentFilePath());

    // Saving a document over its own file stays possible.
    saveFirst.WithOptionAsBool("Overwrite", true);
    // The file exists and is open, but in the very document being saved, so only the overwrite
    // option is needed.
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveFirst, false), 0);
}

TEST_F(DocumentCommandTest, ACloseTheHostCancelsSucceedsAsCancelled)
{
    TestDocument* const song = NewDocument("Song");
    // Makes this document answer its close as if the person had cancelled.
    song->mCancelClose = true;
    QVGandlerParam param(song);
    LogCapture log;
    // As with a cancelled bounce, the result is 0; a caller has to look at whether the document is
    // still open, as the count below does.
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentClose(param, true), 0);
    std::vector<std::string> const lines = {"# Document:\"Song\" Close.\n", "# Canceled.\n\n"};
    EXPECT_EQ(log.Lines(), lines);
    // The true passed to the command arrives at the document's close as the interactive flag.
    EXPECT_EQ(song->mCloseFlags, kQVGandlerFlagInteractive);
    EXPECT_EQ(QVDocumentMgr::sShared.CountDocuments(), 1u);
}

TEST_F(DocumentCommandTest, WithoutDocument)
{
    // An active document exists on purpose: activation must still refuse a parameter that names
    // none.
    NewDocument("Song");
    QVGandlerParam none;
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentActivate(none), kQVErrorGandlerUndefDocument)
        << "activation takes the parameter's document only";
    // With the active document cleared as well, nothing is left for the commands below to act on,
    // and each returns the same code.
    QVDocumentMgr::sShared.SetActiveDocument(nullptr);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSave(none, false), kQVErrorGandlerUndefDocument);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentClose(none, false), kQVErrorGandlerUndefDocument);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentStopAllPlayers(none), kQVErrorGandlerUndefDocument);
    LogCapture log;
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentLogInfo(none), kQVErrorGandlerUndefDocument);
    std::vector<std::string> const lines = {
        "# Document:\"???\" LogInfo.\n",
        "# Quorvex Error -599 (kQVErrorGandlerUndefDocument): Undefined current document.\n"};
    EXPECT_EQ(log.Lines(), lines);
}

TEST_F(DocumentCommandTest, NextObjectIDAndResets)
{
    // This document comes from the fixture type and brings its own sequences, so the commands
    // reach it through the parameter.
    GandlerDoc doc;
    QVGandlerParam missing(&doc.document);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSetNextObjectID(missing), kQVErrorGandlerUndefOption);
    // A missing option and a value out of range have different codes; 0 is refused as a next ID
    // and 500 is accepted.
    QVGandlerParam zero(&doc.document);
    zero.WithOptionAsSInt("NextID", 0);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSetNextObjectID(zero), kQVErrorGandlerWrongOption);
    QVGandlerParam next(&doc.document);
    next.WithOptionAsSInt("NextID", 500);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentSetNextObjectID(next), 0);

    // Play and mute are set on different sequences, so each of the two resets has a visible effect
    // of its own to undo.
    doc.sequences[1]->SetUserPlay(1);
    doc.sequences[2]->SetUserMute(1);
    QVGandlerParam param(&doc.document);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentStopAllPlayers(param), 0);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentResetAllMutesAndSolos(param), 0);
    EXPECT_EQ(QVGandler::sShared.DoCmd_DocumentResetAllStartKeys(param), 0);
    EXPECT_FALSE(doc.sequences[1]->IsUserPlay());
    EXPECT_FALSE(doc.sequences[2]->IsUserMute());
    // The check comes last and so covers the accepted next ID along with the three resets.
    EXPECT_FALSE(doc.handler()->CanUndo(nullptr, nullptr)) << "resets are no undo steps";
}

}  // namespace

namespace {

// Sequences made from sounds under names Mac Roman lacks: the readable one
// plays its whole sound under the file's name; one that cannot be read is
// told, by its file's path, to the person who asked, and the command fails.
TEST_F(DocumentCommandTest, SequencesOfSoundsUnderAnyNameLoadOrAreToldByName)
{
    TestDocument* const song = NewDocument("Song");
    ASSERT_NE(song, nullptr);
    // The literal is split after \xB3 because the letter d is a hexadecimal digit and would be
    // read as part of the escape; adjacent literals are joined again by the compiler.
    std::string const name = "\xC5\x81\xC3\xB3"
                             "d\xC5\xBA \xE2\x99\xAB";  // "Łódź ♫"
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 44100;
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.At(name + ".wav"), recipe));
    // The three paths cover three outcomes: a readable sound, a file that is there but holds no
    // sound, and a -lost.wav that is never written.
    std::ofstream(mDir.At(name + ".aiff"), std::ios::binary) << "no sound in here";
    AKFilePathArray paths;
    for (char const* extension : {".wav", ".aiff", "-lost.wav"})
        paths.Push(AKFilePath(AKEnginePathTextFromSystemText(mDir.At(name + extension))));
    // Empties the notices first, so the single one counted below belongs to this command.
    AKUserNotices::sShared.Take();

    QVGandlerParam sounds(song);
    sounds.WithOptionAsAKFilePathArray("SoundPaths", paths);
    // The sequences are made, and the command tells its caller that some
    // of its sounds could not be read.
    ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSounds(sounds, false), kQVErrorProviderNotFound);
    ATArray<QVProvider*> providers;
    QVProviderMgr::sShared.LowGrabActiveProvidersInDocument(&providers, song);
    unsigned int found = 0;
    for (QVProvider* provider : providers) {
        // The order of the paths above makes paths[0] the readable file, and the providers of the
        // other two are passed over.
        if (provider->GetPath() != paths[0])
            continue;
        ++found;
        // Loads the sound at once if need be, so the error and the sound read next are final.
        ASSERT_EQ(provider->LoadSoundSync(), 0);
        EXPECT_EQ(provider->GetError(), kQVProviderErrorNone);
        EXPECT_NE(provider->GetSound(), nullptr);
    }
    // Without this count the test would pass with no provider for the path at all, as the loop
    // would then check nothing.
    EXPECT_EQ(found, 1u);

    AKStringArray const notices = AKUserNotices::sShared.Take();
    ASSERT_EQ(notices.Count(), 1u);
    // The notice is in the engine's text encoding, so it is turned back into system text before it
    // is compared with the names on disk. Both failures stand in one notice, in the order the
    // files were given.
    EXPECT_EQ(AKSystemTextFromEnginePathText(notices[0]),
              "These sound files cannot be read; their sequences play as silence:\n\"" + mDir.At(name + ".aiff") +
                  "\" (not a sound it can read)\n\"" + mDir.At(name + "-lost.wav") + "\" (not found)");
}

// A sound moved on disk and found again (Retrieve Lost Sounds, Replace
// Sound) is a change of every document that plays it: marked modified, it
// is saved with the new path, which the next open finds. A document that
// plays no moved sound is left as it was.
TEST_F(DocumentCommandTest, ASoundFoundAgainMarksTheDocumentsThatPlayItModified)
{
    enum class Door { kRetrieve, kReplace };
    for (Door const door : {Door::kRetrieve, Door::kReplace}) {
        SCOPED_TRACE(door == Door::kRetrieve ? "Retrieve Lost Sounds" : "Replace Sound");
        // The rounds share one temporary folder, so each needs folder names of its own: mkdir
        // fails on a name that exists.
        std::string const old = door == Door::kRetrieve ? "old" : "before";
        ASSERT_EQ(mkdir(mDir.At(old).c_str(), 0700), 0);
        ASSERT_EQ(mkdir(mDir.At(old + "-moved").c_str(), 0700), 0);
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mDir.At(old + "/a.wav"), {}));
        TestDocument* const song = NewDocument("Song");
        QVGandlerParam sounds(song);
        sounds.WithOptionAsAKFilePath("SoundPath", File(old + "/a.wav"));
        ASSERT_EQ(QVGandler::sShared.DoCmd_SequenceNewWithSounds(sounds, false), 0);
        QVGandlerParam saveAs(song);
        saveAs.WithOptionAsAKFilePath("DocPath", File(old + "-song.qvd"));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSaveAs(saveAs, false), 0);
        QVDocumentMgr::sShared.CloseAllDocuments();
        QVGandlerParam purge;
        // Done after the close and before the move, so no provider for the old path is left and
        // the reopened document must look for the file itself.
        ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(purge, false), 0);
        // Moves the sound behind the program's back, so the path stored in the saved document
        // leads nowhere.
        ASSERT_EQ(rename(mDir.At(old + "/a.wav").c_str(), mDir.At(old + "-moved/a.wav").c_str()), 0);

        QVGandlerParam open;
        open.WithOptionAsAKFilePath("DocPath", File(old + "-song.qvd"));
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(open, false), 0);
        QVDocument* const opened = QVDocumentMgr::sShared.GetActiveDocument();
        ASSERT_NE(opened, nullptr);
        // Serves as the control: it is open during the repair but plays no sound, so it must not
        // be marked.
        TestDocument* const other = NewDocument("Other");
        ASSERT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 1u);
        // Opening with a lost sound must not mark the document by itself, or the check after the
        // repair would prove nothing.
        ASSERT_FALSE(opened->IsModified());

        if (door == Door::kRetrieve) {
            QVGandlerParam retrieve;
            // Retrieving is given the folder to search, while replacing below is given the exact
            // old and new paths; the same checks then hold for both.
            retrieve.WithOptionAsAKFilePath("BasePath", File(old + "-moved/"));
            ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(retrieve, false), 0);
        } else {
            QVGandlerParam replace;
            replace.WithOptionAsAKFilePath("OldPath", File(old + "/a.wav"));
            replace.WithOptionAsAKFilePath("SoundPath", File(old + "-moved/a.wav"));
            ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationReplaceSound(replace, false), 0);
        }
        EXPECT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 0u);
        EXPECT_TRUE(opened->IsModified()) << "the document that plays the sound";
        EXPECT_FALSE(other->IsModified()) << "a document without it";

        QVGandlerParam save(opened);
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentSave(save, false), 0);
        // Closing and purging clear the repaired sound from memory, so the count of 0 after the
        // reopening can only come from the new path in the saved file.
        QVDocumentMgr::sShared.CloseAllDocuments();
        ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(purge, false), 0);
        ASSERT_EQ(QVGandler::sShared.DoCmd_DocumentOpen(open, false), 0);
        EXPECT_EQ(QVProviderMgr::sShared.GetTotalLostSoundCount(), 0u) << "the repair was saved";
        EXPECT_NE(QVProviderMgr::sShared.GetProviderByPath(File(old + "-moved/a.wav"), false), nullptr);
        // Leaves no document and no unused sound behind, since the next round expects exactly one
        // lost sound.
        QVDocumentMgr::sShared.CloseAllDocuments();
        ASSERT_EQ(QVGandler::sShared.DoCmd_ApplicationPurgeUnusedSounds(purge, false), 0);
    }
}

}  // namespace
