// A document with two names whose save by an earlier version of the program
// was killed while it copied the new content into the file: the file is torn
// (damaged), and the whole new content lies beside it in the copy that
// version named after the document (".orvel-recovery-<name>"), with no
// record. Opened through the C-style interface, the document opens with what
// was saved, the file completed and the copy gone, and the person is told;
// a document written since by something else opens as it now is, and the
// copy stays where the notice says.

#include "control/cstyle/QVUniversalProcs.h"
#include "foundation/system/AKUserNotices.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string Bytes(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int SequencesIn(int document)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(_QX_getDocumentSequences(document, &ids, &count), 0);
    return count;
}

// The bytes of a document of that many sequences over the sound.
std::string SavedDocument(SoundFixtures::TempFolder const& folder, std::string const& sound, int sequences)
{
    int document = 0;
    EXPECT_EQ(_QX_newDocument("Made", &document), 0);
    for (int s = 0; s < sequences; ++s) {
        int sequence = 0;
        EXPECT_EQ(_QX_createSequenceWithSound(document, ("S" + std::to_string(s)).c_str(), sound.c_str(), &sequence),
                  0);
    }
    std::string const path = folder.File("made-" + std::to_string(sequences) + ".qvd");
    EXPECT_EQ(_QX_saveAsDocument(document, path.c_str(), 1), 0);
    EXPECT_EQ(_QX_closeDocument(document), 0);
    std::string const bytes = Bytes(path);
    unlink(path.c_str());
    return bytes;
}

TEST(QVUProcsEarlierSaveCopy, ADocumentTornByAnEarlierVersionOpensWithWhatWasSaved)
{
    SoundFixtures::TempFolder folder;
    SoundFixtures::SoundRecipe recipe;
    recipe.frames = 4410;
    std::string const sound = folder.File("sound.wav");
    ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));
    std::string const old = SavedDocument(folder, sound, 1);
    std::string const fresh = SavedDocument(folder, sound, 12);
    std::string const good = SavedDocument(folder, sound, 2);
    ASSERT_GT(fresh.size(), old.size());

    for (bool const changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "written since by another writer" : "torn by the copy");
        std::string const doc = folder.File(changedSince ? "changed.qvd" : "torn.qvd");
        std::string const other = doc + " (other name)";
        std::string const copy = folder.File(changedSince ? ".orvel-recovery-changed.qvd" : ".orvel-recovery-torn.qvd");
        WriteBytes(doc, old);
        ASSERT_EQ(link(doc.c_str(), other.c_str()), 0);
        // The earlier version named its copy, then copied it into the file
        // and was killed half-way.
        WriteBytes(copy, fresh);
        int const fd = open(doc.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, fresh.data(), fresh.size() / 2, 0), static_cast<ssize_t>(fresh.size() / 2));
        close(fd);
        if (changedSince) {
            // Another program saved a good document over it an hour later.
            WriteBytes(doc, good);
            struct timespec times[2];
            clock_gettime(CLOCK_REALTIME, &times[0]);
            times[0].tv_sec += 3600;
            times[1] = times[0];
            ASSERT_EQ(utimensat(AT_FDCWD, doc.c_str(), times, 0), 0);
        }
        AKUserNotices::sShared.Take();

        int document = 0;
        ASSERT_EQ(_QX_openDocument(doc.c_str(), &document), 0);
        EXPECT_EQ(SequencesIn(document), changedSince ? 2 : 12);
        EXPECT_EQ(_QX_closeDocument(document), 0);
        std::string const expected = changedSince ? good : fresh;
        EXPECT_TRUE(Bytes(doc) == expected) << "the file";
        EXPECT_TRUE(Bytes(other) == expected) << "its other name";
        EXPECT_EQ(access(copy.c_str(), F_OK) == 0, changedSince) << "the copy";
        AKStringArray const notices = AKUserNotices::sShared.Take();
        ASSERT_EQ(notices.Count(), 1u);
        if (changedSince) {
            EXPECT_NE(notices[0].StdString().find(".orvel-recovery-changed.qvd"), std::string::npos)
                << notices[0].StdString();
        }
    }
}

}  // namespace
