// A sound named by a path that is not a plain file: a named pipe, a device
// that never ends, a socket, a folder, a loop of links. Every function of
// the C-style interface that takes a sound answers at once with an error
// that names the file and says what it is (the sound is not lost: it is
// there and cannot be read), never waits on the pipe nor reads the device.
// A document whose sound became such an entry opens with that sound
// unreadable, not lost.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"
#include "audio/providers/QVProviderMgr.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kStateUnusable = -1;

struct OddEntry {
    char const* what;
    std::string path;
    // Words the error gives of the entry.
    std::string words;
};

// A socket bound to a path of the folder; closed, its entry stays.
bool MakeSocketEntry(std::string const& path)
{
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd == -1)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool const bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

std::vector<OddEntry> MakeOddEntries(SoundFixtures::TempFolder const& folder)
{
    std::string const pipe = folder.File("pipe.wav");
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string const socket = folder.File("socket.wav");
    EXPECT_TRUE(MakeSocketEntry(socket));
    std::string const subfolder = folder.File("folder.wav");
    EXPECT_EQ(::mkdir(subfolder.c_str(), 0700), 0);
    std::string const loop = folder.File("loop.wav");
    EXPECT_EQ(::symlink("loop-back.wav", loop.c_str()), 0);
    EXPECT_EQ(::symlink("loop.wav", folder.File("loop-back.wav").c_str()), 0);
    return {
        {"a named pipe", pipe, "it is a named pipe (FIFO), not a regular file"},
        {"an endless device", "/dev/zero", "it is a character device, not a regular file"},
        {"a device of random bytes", "/dev/urandom", "it is a character device, not a regular file"},
        {"a socket", socket, "it is a socket, not a regular file"},
        {"a folder", subfolder, "it is a folder, not a regular file"},
        {"a loop of links", loop, std::strerror(ELOOP)},
    };
}

bool LogSays(std::vector<std::string> const& lines, std::string const& path, std::string const& words)
{
    for (std::string const& line : lines)
        if (line.find(" Error ") != std::string::npos && line.find(path) != std::string::npos &&
            line.find(words) != std::string::npos)
            return true;
    return false;
}

std::string Joined(std::vector<std::string> const& lines)
{
    std::string text;
    for (std::string const& line : lines)
        text += line + "\n";
    return text;
}

bool LogSaysNotFound(std::vector<std::string> const& lines)
{
    for (std::string const& line : lines)
        if (line.find("not found") != std::string::npos)
            return true;
    return false;
}

TEST(QVUProcsOddSoundPaths, EveryDoorOfASoundSaysWhatTheEntryIsAtOnce)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 4410;
    std::string const sound = folder.File("sound.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
    std::vector<OddEntry> const entries = MakeOddEntries(folder);

    int document = 0;
    ASSERT_EQ(_QX_newDocument("Odd", &document), 0);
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
    };
    Door const doors[] = {
        {"_QX_newProviderWithSound",
         [&](char const* path) {
             int provider = -1;
             return _QX_newProviderWithSound(path, &provider);
         }},
        {"_QX_createSequenceWithSound",
         [&](char const* path) {
             int made = -1;
             return _QX_createSequenceWithSound(document, "New", path, &made);
         }},
        {"_QX_insertTrackWithSound",
         [&](char const* path) { return _QX_insertTrackWithSound(document, track, path, 0.0, 0.0, -1.0); }},
        {"_QX_reinitTrackWithSound", [&](char const* path) { return _QX_reinitTrackWithSound(document, track, path); }},
    };

    unsigned int const providers = QVProviderMgr::sShared.GetProviders().Count();
    for (Door const& door : doors) {
        for (OddEntry const& entry : entries) {
            SCOPED_TRACE(std::string(door.name) + " of " + entry.what);
            LogCapture log;
            EXPECT_NE(door.run(entry.path.c_str()), 0);
            std::vector<std::string> const lines = log.Lines();
            EXPECT_TRUE(LogSays(lines, entry.path, entry.words)) << "the error names the file and what it is:\n"
                                                                 << Joined(lines);
            EXPECT_FALSE(LogSaysNotFound(lines)) << "the entry is there: it is not a lost sound:\n" << Joined(lines);
            EXPECT_EQ(QVProviderMgr::sShared.GetProviders().Count(), providers);
        }
    }
    EXPECT_EQ(_QX_closeDocument(document), 0);
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

TEST(QVUProcsOddSoundPaths, ADocumentWhoseSoundBecameAnOddEntryOpensWithItUnreadableNotLost)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 4410;
    std::string const sound = folder.File("sound.wav");
    std::string const saved = folder.File("Odd.qvd");

    struct Row {
        char const* what;
        std::function<bool()> make;
        std::string words;
    };
    Row const rows[] = {
        {"a named pipe", [&] { return ::mkfifo(sound.c_str(), 0600) == 0; },
         "it is a named pipe (FIFO), not a regular file"},
        {"a socket", [&] { return MakeSocketEntry(sound); }, "it is a socket, not a regular file"},
        {"a folder", [&] { return ::mkdir(sound.c_str(), 0700) == 0; }, "it is a folder, not a regular file"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ::rmdir(sound.c_str());
        ::unlink(sound.c_str());
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
        int document = 0;
        ASSERT_EQ(_QX_newDocument("Odd", &document), 0);
        int sequence = 0;
        ASSERT_EQ(_QX_createSequenceWithSound(document, "S", sound.c_str(), &sequence), 0);
        ASSERT_EQ(_QX_saveAsDocument(document, saved.c_str(), 1), 0);
        ASSERT_EQ(_QX_closeDocument(document), 0);
        // The sound kept loaded would be taken again without its file.
        ASSERT_EQ(_QX_purgeUnusedSounds(), 0);

        ASSERT_EQ(::unlink(sound.c_str()), 0);
        ASSERT_TRUE(row.make());
        LogCapture log;
        int opened = 0;
        ASSERT_EQ(_QX_openDocument(saved.c_str(), &opened), 0);
        EXPECT_TRUE(LogSays(log.Lines(), sound, row.words)) << Joined(log.Lines());
        int* ids = nullptr;
        int count = 0;
        ASSERT_EQ(_QX_getProviders(&ids, &count), 0);
        std::vector<int> const providers(ids, ids + count);
        bool seen = false;
        for (int const provider : providers) {
            char const* path = nullptr;
            if (_QX_getProviderParamString(provider, "path", &path) != 0 || path == nullptr || sound != path)
                continue;
            seen = true;
            int state = 0;
            double progress = 0.0;
            EXPECT_EQ(_QX_getProviderState(provider, &state, &progress), 0);
            EXPECT_EQ(state, kStateUnusable) << "there, not a lost sound";
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(_QX_closeDocument(opened), 0);
        EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
    }
}

}  // namespace

namespace {

// A recorder's file read while it is written: its header's sizes are the
// zeros it writes first, or the largest sizes of a stream, or sizes of more
// than is written yet. The sound is read as its header says, never past it:
// up to the end of what is written when the header announces more, and not
// at all, with a clear error rather than as an empty sound, when the header
// still announces nothing while samples follow it.
TEST(QVUProcsOddSoundPaths, ASoundStillBeingWrittenIsReadAsItsHeaderSays)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 44100;
    std::string const whole = folder.File("whole.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(whole, recipe));
    unsigned long long const frameBytes = 4;
    unsigned long long const size = SoundFixtures::ReadBytes(whole).size();
    unsigned long long const header = size - recipe.frames * frameBytes;

    struct Row {
        char const* what;
        unsigned int riff;
        unsigned int data;
        unsigned long long written;  // frames on disk
        double duration;             // 0: refused
    };
    Row const rows[] = {
        {"sizes not yet written", 0, 0, 44100, 0.0},
        {"sizes of more than is written", static_cast<unsigned int>(size - 8),
         static_cast<unsigned int>(recipe.frames * frameBytes), 22050, 0.5},
        {"sizes of a stream", 0xFFFFFFFFu, 0xFFFFFFFFu, 22050, 0.5},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string const path = folder.File(std::string(row.what) + ".wav");
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(path, recipe));
        SoundFixtures::SetWavSizes(path, row.riff, row.data);
        SoundFixtures::TruncateFile(path, header + row.written * frameBytes);
        LogCapture log;
        int provider = 0;
        int const status = _QX_newProviderWithSound(path.c_str(), &provider);
        std::vector<std::string> const lines = log.Lines();
        if (row.duration == 0.0) {
            EXPECT_NE(status, 0);
            EXPECT_TRUE(LogSays(lines, path, "it is still being written")) << Joined(lines);
            EXPECT_FALSE(LogSaysNotFound(lines)) << Joined(lines);
            continue;
        }
        ASSERT_EQ(status, 0) << Joined(lines);
        int channels = 0;
        double duration = 0.0;
        double rate = 0.0;
        EXPECT_EQ(_QX_getProviderSoundInfo(provider, &channels, &duration, &rate), 0);
        EXPECT_EQ(channels, 2);
        EXPECT_DOUBLE_EQ(duration, row.duration);
    }
    EXPECT_EQ(_QX_purgeUnusedSounds(), 0);
}

}  // namespace
