// The files a host's bounces write through the C-style interface: an
// explicit path gets its file, or an error and no file anywhere (never a
// file put in some other folder).

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"
#include "engine/preferences/QVPrefs.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKStatus.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// True for a folder as well as a file. A failed stat counts as absent, which also covers a path
// that runs through a missing folder or through a plain file.
bool Exists(std::string const& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Each test gets a folder, a document and a sequence of its own, while the engine is the one
// shared by the program.
class QVUProcsBouncePaths : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundFixtures::SoundRecipe recipe;
        recipe.signal = SoundFixtures::Signal::Sine;
        recipe.frames = 22050;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(mFolder.File("tone.wav"), recipe));
        ASSERT_EQ(_QX_newDocument("Paths", &mDocument), 0);
        ASSERT_EQ(_QX_createSequenceWithSound(mDocument, "S", mFolder.File("tone.wav").c_str(), &mSequence), 0);
    }
    // Runs before the members are destroyed, so the document closes while mFolder still exists.
    void TearDown() override { EXPECT_EQ(_QX_closeDocument(mDocument), 0); }

    // The folders a misplaced bounce used to land in.
    bool IsElsewhere(std::string const& name) const
    {
        // HOME may be unset; then only the record folder is searched.
        char const* const home = std::getenv("HOME");
        AKFilePath const record = QVPrefs::sShared.GetRecordSoundFolderPathResolved();
        AKString text(record.Path());
        text.Append(name.c_str());
        return (home != nullptr && Exists(std::string(home) + "/" + name)) || AKFileUtils::FileExists(AKFilePath(text));
    }

    SoundFixtures::TempFolder mFolder;
    int mDocument = 0;
    int mSequence = 0;
};

TEST_F(QVUProcsBouncePaths, AnExplicitPathGetsItsFileOrAnError)
{
    struct Case {
        std::string path;  // in the test's folder
        int bits;
        int status;
        int subtype;  // of the written file
    };
    // The process ID keeps a file left in the home or record folder by another run from being
    // taken for this one's.
    std::string const unique = "bnc" + std::to_string(::getpid());
    Case const cases[] = {
        {unique + "-16.wav", 16, 0, SF_FORMAT_PCM_16},
        {unique + "-8.aiff", 8, 0, SF_FORMAT_PCM_S8},
        {unique + "-24.aiff", 24, 0, SF_FORMAT_PCM_24},
        {"missing/" + unique + "-m.wav", 16, kAKErrorCantFindDirectory, 0},
        {"missing/deeper/" + unique + "-d.wav", 16, kAKErrorCantFindDirectory, 0},
        {"tone.wav/" + unique + "-f.wav", 16, kAKErrorCantFindDirectory, 0},  // a file as the folder
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.path);
        std::string const path = mFolder.File(row.path);
        std::string const name = path.substr(path.rfind('/') + 1);
        // Half a second at 44100 frames per second on one channel, which gives the 22050 frames
        // checked below.
        QXBounceParam const param = {0.5, 44100.0, 1, row.bits};
        EXPECT_EQ(_QX_commandBounceOnTracks(mDocument, mSequence, path.c_str(), &param), row.status);
        // Checked before the branch, so it holds for bounces that succeed and for those that fail.
        EXPECT_FALSE(IsElsewhere(name)) << "no file outside the folder asked for";
        if (row.status != 0) {
            EXPECT_FALSE(Exists(path));
            continue;
        }
        SF_INFO info = {};
        std::vector<float> const samples = SoundFixtures::ReadSoundFile(path, &info);
        // The mask drops the container bits, so WAV and AIFF rows are compared by sample format
        // alone.
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, row.subtype);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.frames, 22050);
        float peak = 0.0f;
        for (float sample : samples)
            peak = std::max(peak, std::fabs(sample));
        // The right length and format would also fit a silent file; the peak rules that out.
        EXPECT_GT(peak, 0.1f) << "the sound is in the file";
    }
}

}  // namespace
