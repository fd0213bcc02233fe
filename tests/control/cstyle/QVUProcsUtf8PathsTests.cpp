// Sounds and documents whose names hold characters Mac Roman lacks, reached
// through the UTF-8 twins of the C-style interface: the sound is found and
// plays for its whole length, the document saved under such a name opens
// again with the sound still playable, and every path the interface gives
// back is the file's own.

#include "control/cstyle/QVUniversalProcs.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kUtf8Rate = 44100.0;
constexpr unsigned int kUtf8Block = 512;

double Utf8PathsParam(int document, int node, char const* group, char const* key)
{
    double value = 0.0;
    EXPECT_EQ(_QX_getObjectParameter(document, node, group, key, 0, &value, nullptr, nullptr), 0) << key;
    return value;
}

std::vector<int> Utf8PathsList(int (*call)(int, int, int**, int*), int document, int node)
{
    int* ids = nullptr;
    int count = 0;
    EXPECT_EQ(call(document, node, &ids, &count), 0);
    return ids != nullptr ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

// The largest sample of the first channel over the first `seconds` played
// from the start through the sequence's own player.
double PeakPlayed(int document, int sequence, double seconds)
{
    std::vector<int> const players = Utf8PathsList(&_QX_getAttachedPlayers, document, sequence);
    EXPECT_EQ(players.size(), 1u);
    if (players.empty())
        return 0.0;
    EXPECT_EQ(_QX_audioPrepareResources(document, 2, kUtf8Block, kUtf8Rate), 0);
    EXPECT_EQ(_QX_setObjectParameter(document, players[0], "playable", "time", 0, 0.0, 0.0), 0);
    EXPECT_EQ(_QX_setObjectParameter(document, players[0], "playable", "play", 0, 1.0, 0.0), 0);
    std::vector<double> left(kUtf8Block), right(kUtf8Block);
    double* channels[2] = {left.data(), right.data()};
    double peak = 0.0;
    for (unsigned int b = 0; b < seconds * kUtf8Rate / kUtf8Block; ++b) {
        EXPECT_EQ(_QX_audioCopyNextBuffer64(document, channels, nullptr, 2, 0), 0);
        for (double sample : left)
            peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_EQ(_QX_audioReleaseResources(document), 0);
    return peak;
}

struct Utf8NameCase {
    char const* label;
    std::string folder;
    std::string name;
};

TEST(QVUProcsUtf8Paths, SoundsAndDocumentsUnderAnyNameLoadPlayAndReopen)
{
    Utf8NameCase const cases[] = {
        {"polish and a music sign", "d\xC5\xBAwi\xC4\x99ki",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA \xE2\x99\xAB"},
        {"cjk and an emoji", "\xE9\x9F\xB3", "\xE4\xB8\x80\xF0\x9F\x8E\xB5"},
        {"the private-use character", "a\xEF\xA3\xBF",
         "\xEF\xA3\xBF"
         "41;"},
        {"latin only", "caf\xC3\xA9", "na\xC3\xAFve"},
    };
    SoundFixtures::TempFolder root;
    for (Utf8NameCase const& row : cases) {
        SCOPED_TRACE(row.label);
        std::string const folder = root.File(row.folder);
        std::filesystem::create_directory(folder);
        std::string const sound = folder + "/" + row.name + ".wav";
        std::string const saved = folder + "/" + row.name + ".qvd";
        SoundFixtures::SoundRecipe recipe;
        recipe.frames = static_cast<unsigned long long>(1.5 * kUtf8Rate);
        recipe.signal = SoundFixtures::Signal::Sine;
        ASSERT_TRUE(SoundFixtures::WriteSoundFile(sound, recipe));

        int document = 0;
        int sequence = 0;
        ASSERT_EQ(_QX_newDocumentU8(row.name.c_str(), &document), 0);
        ASSERT_EQ(_QX_createSequenceWithSoundU8(document, "", sound.c_str(), &sequence), 0);
        std::vector<int> tracks = Utf8PathsList(&_QX_getSubTracks, document, sequence);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_NEAR(Utf8PathsParam(document, tracks[0], "track", "duration"), 1.5, 1e-6);
        EXPECT_GT(PeakPlayed(document, sequence, 1.0), 0.1);
        // A name made from the file's name reads as that name.
        char const* text = nullptr;
        ASSERT_EQ(_QX_getObjectParamStringU8(document, sequence, "name", &text), 0);
        EXPECT_EQ(std::string(text), row.name);

        ASSERT_EQ(_QX_saveAsDocumentU8(document, saved.c_str(), 0), 0);
        EXPECT_TRUE(std::filesystem::exists(saved));
        ASSERT_EQ(_QX_getDocumentParamStringU8(document, "path", &text), 0);
        EXPECT_EQ(std::string(text), saved);
        ASSERT_EQ(_QX_closeDocument(document), 0);

        ASSERT_EQ(_QX_openDocumentU8(saved.c_str(), &document), 0);
        std::vector<int> const sequences = Utf8PathsList(
            [](int doc, int, int** ids, int* count) { return _QX_getDocumentSequences(doc, ids, count); }, document, 0);
        ASSERT_EQ(sequences.size(), 1u);
        tracks = Utf8PathsList(&_QX_getSubTracks, document, sequences[0]);
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_NEAR(Utf8PathsParam(document, tracks[0], "track", "duration"), 1.5, 1e-6);
        EXPECT_GT(PeakPlayed(document, sequences[0], 1.0), 0.1);
        EXPECT_EQ(_QX_closeDocument(document), 0);
    }
}

}  // namespace
