// Every function of the C-style interface that reads a file, given a file
// it cannot read (missing, a folder, a text file, a relative path, a named
// pipe, a device, a socket, a loop of links), returns an error at once,
// without waiting on the pipe or the device, changes neither the document
// nor the shared list of sounds, and never logs "Ok" after the error it
// logged. A function that takes a sound names an entry that is there but is
// no file by what it is, never as a sound not found.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/preferences/QVPrefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every command echoes itself and its result while this lives.
class Verbose
{
public:
    Verbose() : mKept(QVPrefs::sShared.GetInternalVerboseLevel()) { QVPrefs::sShared.SetInternalVerboseLevel(1); }
    ~Verbose() { QVPrefs::sShared.SetInternalVerboseLevel(mKept); }
    Verbose(Verbose const&) = delete;
    Verbose& operator=(Verbose const&) = delete;

private:
    unsigned int mKept;
};

int CountSequences(int document)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(_QX_getDocumentSequences(document, &ids, &count), 0);
    return count;
}

int CountTracks(int document, int sequence)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(_QX_getSubTracks(document, sequence, &ids, &count), 0);
    return count;
}

TEST(QVUProcsFileErrors, EveryReaderOfAFileReturnsItsErrorAndNeverSaysOk)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 44100;
    std::string const sound = folder.File("sound.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
    std::string const text = folder.File("notes.wav");
    std::ofstream(text) << "no sound in here, nor a document\n";
    std::string const textDocument = folder.File("notes.qvd");
    std::ofstream(textDocument) << "no document in here\n";
    std::string const subfolder = folder.File("folder.wav");
    ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);
    // Nothing ever writes to the pipe: an open of it for reading would wait forever.
    std::string const pipeDocument = folder.File("pipe.qvd");
    ASSERT_EQ(mkfifo(pipeDocument.c_str(), 0600), 0);
    std::string const pipeSound = folder.File("pipe.wav");
    ASSERT_EQ(mkfifo(pipeSound.c_str(), 0600), 0);
    std::string const socket = folder.File("socket.wav");
    ASSERT_TRUE(SoundFixtures::MakeSocketEntry(socket));
    std::string const loop = folder.File("loop.wav");
    ASSERT_EQ(::symlink("loop-back.wav", loop.c_str()), 0);
    ASSERT_EQ(::symlink("loop.wav", folder.File("loop-back.wav").c_str()), 0);

    int document = 0;
    ASSERT_EQ(_QX_newDocument("Errors", &document), 0);
    int sequence = 0;
    ASSERT_EQ(_QX_createSequenceWithSound(document, "S", sound.c_str(), &sequence), 0);
    int* ids = nullptr;
    int count = 0;
    ASSERT_EQ(_QX_getSubTracks(document, sequence, &ids, &count), 0);
    ASSERT_EQ(count, 1);
    int const track = ids[0];

    struct Door {
        char const* name;
        std::function<int(char const*)> run;
        bool sound = true;  // takes a sound
    };
    Door const doors[] = {
        {"_QX_createSequenceWithSound",
         [&](char const* path) {
             int made = -1;
             int const status = _QX_createSequenceWithSound(document, "New", path, &made);
             EXPECT_EQ(made, 0);
             return status;
         }},
        {"_QX_newProviderWithSound",
         [&](char const* path) {
             int provider = -1;
             int const status = _QX_newProviderWithSound(path, &provider);
             EXPECT_EQ(provider, 0);
             return status;
         }},
        {"_QX_insertTrackWithSound",
         [&](char const* path) { return _QX_insertTrackWithSound(document, track, path, 0.0, 0.0, -1.0); }},
        {"_QX_reinitTrackWithSound", [&](char const* path) { return _QX_reinitTrackWithSound(document, track, path); }},
        {"_QX_openDocument",
         [&](char const* path) {
             int opened = -1;
             int const status = _QX_openDocument(path, &opened);
             EXPECT_EQ(opened, 0);
             return status;
         },
         false},
        {"_QX_loadPasteboards", [&](char const* path) { return _QX_loadPasteboards(path); }, false},
    };
    struct File {
        char const* what;
        std::string path;
        // What a sound's error says of the entry, with its path; empty: not
        // looked for.
        std::string words;
    };
    File const files[] = {
        {"a missing file", folder.File("absent.wav"), ""},
        {"a folder", subfolder, "it is a folder, not a regular file"},
        {"a text file", text, ""},
        {"a text file named as a document", textDocument, ""},
        {"a relative path", "absent-here/sound.wav", ""},
        {"a named pipe named as a document", pipeDocument, "it is a named pipe (FIFO), not a regular file"},
        {"a named pipe named as a sound", pipeSound, "it is a named pipe (FIFO), not a regular file"},
        {"a character device", "/dev/zero", "it is a character device, not a regular file"},
        {"a device of random bytes", "/dev/urandom", "it is a character device, not a regular file"},
        {"a socket", socket, "it is a socket, not a regular file"},
        {"a loop of links", loop, std::strerror(ELOOP)},
    };

    unsigned int const providers = QVProviderMgr::sShared.GetProviders().Count();
    Verbose const verbose;
    for (Door const& door : doors) {
        for (File const& file : files) {
            SCOPED_TRACE(std::string(door.name) + " of " + file.what);
            LogCapture log;
            int const status = door.run(file.path.c_str());
            EXPECT_NE(status, 0);
            std::vector<std::string> const lines = log.Lines();
            bool error = false;
            for (std::string const& line : lines) {
                if (line.find(" Error ") != std::string::npos)
                    error = true;
                EXPECT_FALSE(error && line.rfind("# Ok", 0) == 0) << "\"Ok\" after an error: " << line;
            }
            EXPECT_TRUE(error) << "the error is logged";
            if (door.sound && !file.words.empty()) {
                bool named = false;
                for (std::string const& line : lines) {
                    named = named ||
                            (line.find(" Error ") != std::string::npos && line.find(file.path) != std::string::npos &&
                             line.find(file.words) != std::string::npos);
                    EXPECT_EQ(line.find("not found"), std::string::npos) << "there, not a lost sound: " << line;
                }
                EXPECT_TRUE(named) << "the error names the file and what it is";
            }
            EXPECT_EQ(CountSequences(document), 1);
            EXPECT_EQ(CountTracks(document, sequence), 1);
            EXPECT_EQ(QVProviderMgr::sShared.GetProviders().Count(), providers) << "no lost sound left behind";
        }
    }
    EXPECT_EQ(_QX_closeDocument(document), 0);
}

}  // namespace
