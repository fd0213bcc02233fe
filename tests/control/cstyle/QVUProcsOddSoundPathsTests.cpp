// Sounds whose files are no finished files to read, through the C-style
// interface (each door's answer to such a path is in QVUProcsFileErrorsTests).
// A document whose sound became a named pipe, a socket or a folder opens
// with that sound unreadable, not lost, and says what the entry is. A sound
// still being written is read as its header says, never past it.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kStateUnusable = -1;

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
        {"a socket", [&] { return SoundFixtures::MakeSocketEntry(sound); }, "it is a socket, not a regular file"},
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
