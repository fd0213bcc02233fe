// A playing sound whose samples change under its zone, by any door that
// changes them, goes over to its new samples the way any jump does: the
// block after the change is smoothed from the old stream's tail, the new
// samples heard whole after it. The old samples' tail must never be played
// as it stands and then step into the new ones. Pulled through the C-style
// interface by a host without real time, where the engine frees a sound at
// once and the next one may take its address, and nothing but the pull
// itself looks at the files.

#include "control/cstyle/QVUniversalProcs.h"
#include "control/handler/QVGandler.h"
#include "control/handler/QVGandlerParam.h"
#include "tests/control/cstyle/CStyleUndoEngineRegistered.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr unsigned int kBlock = 256;
constexpr double kRate = 44100.0;
constexpr unsigned int kBlocksBefore = 24;
constexpr unsigned int kBlocksAfter = 8;
constexpr float kOldLevel = 0.25f;
constexpr float kNewLevel = -0.25f;

// The level in every sample of a file of two seconds, new or rewritten in
// place (the same file, its format and length kept).
bool WriteLevel(std::string const& path, int format, float level, bool inPlace)
{
    SF_INFO info = {};
    if (!inPlace) {
        info.channels = 2;
        info.samplerate = static_cast<int>(kRate);
        info.format = SF_FORMAT_WAV | format;
    }
    SNDFILE* const file = sf_open(path.c_str(), inPlace ? SFM_RDWR : SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    sf_count_t const frames = inPlace ? info.frames : static_cast<sf_count_t>(2.0 * kRate);
    std::vector<float> samples(static_cast<size_t>(frames) * 2, level);
    bool const done = sf_seek(file, 0, SEEK_SET) == 0 && sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && done;
}

// What a door works on: the folder, the playing sound's file and format,
// the document, its track and the sound's provider.
struct Stage {
    SoundFixtures::TempFolder folder;
    std::string path;
    int format = SF_FORMAT_PCM_16;
    int document = 0;
    int track = 0;
    int provider = 0;

    // A new file of the new level beside the playing one.
    std::string NewFile(std::string const& name) const
    {
        std::string const made = folder.File(name);
        return WriteLevel(made, format, kNewLevel, false) ? made : std::string();
    }
    int ReplaceSound(std::string const& with) const
    {
        QVGandlerParam param;
        param.WithOptionAsAKFilePath("OldPath", AKFilePath(("#" + std::to_string(provider)).c_str()));
        param.WithOptionAsAKFilePath("SoundPath", SoundFixtures::EnginePath(with));
        return QVGandler::sShared.DoCmd_ApplicationReplaceSound(param, true);
    }
};

struct Door {
    char const* label;
    int format;
    // Changes the samples under the zone; false when it could not.
    std::function<bool(Stage&)> change;
};

Door const kDoors[] = {
    {"16-bit file rewritten in place", SF_FORMAT_PCM_16,
     [](Stage& stage) { return WriteLevel(stage.path, stage.format, kNewLevel, true); }},
    {"float file rewritten in place", SF_FORMAT_FLOAT,
     [](Stage& stage) { return WriteLevel(stage.path, stage.format, kNewLevel, true); }},
    {"Replace Sound", SF_FORMAT_PCM_16,
     [](Stage& stage) {
         std::string const other = stage.NewFile("other.wav");
         return !other.empty() && stage.ReplaceSound(other) == 0;
     }},
    {"Retrieve Lost Sounds", SF_FORMAT_FLOAT,
     [](Stage& stage) {
         // Pointed at a file that is not there, the sound is lost; found
         // again by its name in another folder, it is read from there.
         std::string const found = stage.folder.File("found");
         if (stage.ReplaceSound(stage.folder.File("lost.wav")) == 0 || ::mkdir(found.c_str(), 0755) != 0 ||
             stage.NewFile("found/lost.wav").empty())
             return false;
         QVGandlerParam param;
         param.WithOptionAsAKFilePath("BasePath", SoundFixtures::EnginePath(found));
         return QVGandler::sShared.DoCmd_ApplicationRetrieveLostSounds(param, false) == 0;
     }},
    {"another provider where a freed one was", SF_FORMAT_PCM_16,
     [](Stage& stage) {
         // The track leaves the sound, which goes with its provider; the
         // next sound loaded may be given the memory the old one had.
         std::string const between = stage.NewFile("between.wav");
         std::string const next = stage.NewFile("next.wav");
         return !between.empty() && !next.empty() &&
                _QX_reinitTrackWithSound(stage.document, stage.track, between.c_str()) == 0 &&
                _QX_purgeUnusedSounds() == 0 &&
                _QX_reinitTrackWithSound(stage.document, stage.track, next.c_str()) == 0;
     }},
};

}  // namespace

TEST(QVUProcsSoundChangedUnderZone, EveryDoorSmoothsTheBlockAfterTheChangeFromTheOldTail)
{
    for (Door const& door : kDoors) {
        SCOPED_TRACE(door.label);
        Stage stage;
        stage.format = door.format;
        stage.path = stage.folder.File("playing.wav");
        ASSERT_TRUE(WriteLevel(stage.path, stage.format, kOldLevel, false));
        ASSERT_EQ(_QX_newProviderWithSound(stage.path.c_str(), &stage.provider), 0);
        ASSERT_EQ(_QX_newDocument("Changed", &stage.document), 0);
        int sequence = 0;
        ASSERT_EQ(
            _QX_createSequenceWithProvider(stage.document, "", static_cast<unsigned int>(stage.provider), &sequence),
            0);
        int* ids = nullptr;
        int count = 0;
        ASSERT_EQ(_QX_getSubTracks(stage.document, sequence, &ids, &count), 0);
        ASSERT_EQ(count, 1);
        stage.track = ids[0];
        ASSERT_EQ(_QX_getAttachedPlayers(stage.document, sequence, &ids, &count), 0);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(_QX_setObjectParameter(stage.document, ids[0], "playable", "play", 0, 1.0, 0.0), 0);
        ASSERT_EQ(_QX_audioPrepareResources(stage.document, 2, kBlock, kRate), 0);

        std::vector<double> heard[2];
        for (std::vector<double>& channel : heard)
            channel.resize((kBlocksBefore + kBlocksAfter) * kBlock);
        for (unsigned int block = 0; block < kBlocksBefore + kBlocksAfter; ++block) {
            if (block == kBlocksBefore) {
                ASSERT_TRUE(door.change(stage));
            }
            double* channels[2] = {heard[0].data() + block * kBlock, heard[1].data() + block * kBlock};
            ASSERT_EQ(_QX_audioCopyNextBuffer64(stage.document, channels, nullptr, 2, kBlock), 0);
        }
        EXPECT_EQ(_QX_audioReleaseResources(stage.document), 0);
        EXPECT_EQ(_QX_closeDocument(stage.document), 0);

        size_t const change = kBlocksBefore * kBlock;
        for (unsigned int c = 0; c < 2; ++c) {
            SCOPED_TRACE(c);
            // The old level played up to the change, the new one at the end.
            double const before = heard[c][change - 1];
            ASSERT_GT(before, 0.1);
            EXPECT_NEAR(heard[c].back(), -before, 1e-6);
            // From a while before the change on, no step between two
            // frames larger than a smoothing over the tail gives.
            double largest = 0.0;
            size_t at = 0;
            for (size_t f = change - 4 * kBlock; f + 1 < heard[c].size(); ++f) {
                double const step = std::fabs(heard[c][f + 1] - heard[c][f]);
                if (step > largest) {
                    largest = step;
                    at = f + 1 - change;
                }
            }
            EXPECT_LT(largest, 0.05) << "at frame " << at << " after the change";
        }
    }
}
