// The C-style interface's writes over a file a reader holds a read lease on.
// A file with a second name is written in place, which breaks the reader's
// lease: this process's own file watch (leasing the sound a document plays)
// gives it back and the bounce goes on; another program that never answers
// would hold the write until the system's lease-break-time, so the save or
// bounce returns its error while that program still holds its lease, and
// the file keeps its bytes through both names.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/ReadLeaseHolder.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string FileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct LeasedWriteCase {
    char const* name;
    bool bounce;       // a bounce over the played sound, else a Save As
    bool otherReader;  // another program holds a lease and never answers
};

TEST(QVUProcsLeasedWrites, AWriteInPlaceGoesOnPastItsOwnLeaseAndFailsWholeUnderAnother)
{
    LeasedWriteCase const cases[] = {
        {"bounce over the played sound's second name", true, false},
        {"bounce over it, another program reading", true, true},
        {"save as over a second name, another program reading", false, true},
    };
    for (LeasedWriteCase const& row : cases) {
        SCOPED_TRACE(row.name);
        SoundFixtures::TempFolder folder;
        SoundFixtures::SoundRecipe recipe;
        recipe.signal = SoundFixtures::Signal::Sine;
        recipe.frames = 44100;
        std::string const sound = folder.File("tone.wav");
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
        int document = 0;
        int sequence = 0;
        ASSERT_EQ(_QX_newDocument("Leased", &document), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(document, "S", sound.c_str(), &sequence), 0);

        std::string target = sound;
        if (!row.bounce) {
            target = folder.File("other.qvd");
            ASSERT_EQ(_QX_saveAsDocument(document, target.c_str(), 1), 0);
        }
        std::string const second = folder.File(row.bounce ? "tone second name.wav" : "other second name.qvd");
        ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
        if (row.bounce) {
            // The watch leases the sound once it is published.
            for (int waited = 0; !ReadLeaseListed(sound, ::getpid()) && waited < 60000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(ReadLeaseListed(sound, ::getpid())) << "this process holds no lease on the sound it plays";
        }
        std::string const before = FileBytes(target);
        std::unique_ptr<ReadLeaseHolder> reader;
        if (row.otherReader) {
            reader = std::make_unique<ReadLeaseHolder>(target);
            ASSERT_TRUE(reader->IsHeld()) << "the system grants no read lease on " << target;
        }

        QXBounceParam const param = {0.5, 44100.0, 1, 16};
        int const status = row.bounce ? _QX_commandBounceOnTracks(document, sequence, second.c_str(), &param)
                                      : _QX_saveAsDocument(document, second.c_str(), 1);
        if (row.otherReader) {
            EXPECT_NE(status, 0);
            // Returned while the other program still holds its lease: the
            // system did not end the wait for it.
            EXPECT_TRUE(ReadLeaseListed(target, 0)) << "the call waited out the system's lease-break-time";
            EXPECT_TRUE(FileBytes(target) == before) << "the file held by the reader was written";
        } else {
            EXPECT_EQ(status, 0);
            SF_INFO info = {};
            SoundFixtures::ReadSoundFile(second, &info);
            EXPECT_EQ(info.frames, 22050) << "the bounce is not in the file";
        }
        EXPECT_TRUE(FileBytes(second) == FileBytes(target)) << "the names read other bytes";
        reader.reset();
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }
}

}  // namespace
