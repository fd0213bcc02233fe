// Bounce parameters: the refusals in their order with their messages, the
// ranges Check brings values into, the "Bounce" dictionary read over the
// preferences, and the export paths, "#AUTO#" taking consecutive numbers.

#include "foundation/values/AKValueTyped.h"
#include "audio/format/QVAudioChannelsBitmap.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/bounce/QVBounceParam.h"
#include "engine/documents/QVDocument.h"
#include "engine/environment/QVLibEnv.h"
#include "engine/preferences/QVPrefs.h"
#include "tests/support/SoundFixtures.h"
#include "tests/engine/audio/AudioEngineEnvironmentRegistered.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

// Exercises bounce parameters from refusal through clamping and loading to the naming of the
// exported file. ValidParam gives a set that passes each test of CanApply (wav, 16 bits, stereo,
// 44100 Hz, 3 seconds), so a test that spoils one field knows which rule answered. CanApply judges
// the values and leaves a message, Check moves them into range, and the dictionary constructor
// ends with that same clamping. The expected limits and defaults come from the shared preferences,
// which the export test changes for its own run and then puts back.
QVBounceParam ValidParam()
{
    QVBounceParam param;
    param.soundFormat = QVAudioFormatFromAKString(AKString("wav"));
    param.pcmInfo = QVAudioPCMInfoFromAKString(AKString("16"));
    param.channelCount = 2;
    param.sampleRate = 44100.0;
    param.duration = 3.0;
    return param;
}

// Each row spoils a fresh valid set and names the message it must give; an empty message means the
// set must be accepted. Only the row with two faults, a null format and no channel, shows which
// test is made first.
TEST(QVBounceParam, CanApplyNamesTheFirstFailingTest)
{
    // Read from the preferences and not written as a number, so the limit and the message built
    // from it agree with whatever value is set.
    double const max = QVPrefs::sShared.GetBounceExportMaxDuration();
    struct Case {
        std::function<void(QVBounceParam*)> change;
        std::string message;
    };
    char tooBig[64];
    // Must be filled before the table below, whose row copies the text into a std::string.
    snprintf(tooBig, sizeof(tooBig), "Duration is too big (%.0lf seconds at maximum)", max);
    Case const cases[] = {
        {[](QVBounceParam* p) { p->soundFormat = kQVNullAudioFormat; }, "Undefined sound-file format"},
        // The format test comes first.
        {[](QVBounceParam* p) {
             p->soundFormat = kQVNullAudioFormat;
             p->channelCount = 0;
         },
         "Undefined sound-file format"},
        {[](QVBounceParam* p) { p->channelCount = 0; }, "No channel (1 at least)"},
        {[](QVBounceParam* p) { p->channelCount = 17; }, "Too many channels (16 at maximum)"},
        {[](QVBounceParam* p) { p->sampleRate = 7999.0; }, "Sample-Rate is too small (8000 at least)"},
        {[](QVBounceParam* p) { p->sampleRate = std::numeric_limits<double>::quiet_NaN(); },
         "Sample-Rate is too small (8000 at least)"},
        {[](QVBounceParam* p) { p->sampleRate = 192001.0; }, "Sample-Rate is too big (192000 at maximum)"},
        {[](QVBounceParam* p) { p->duration = 0.005; }, "Duration is too small (0.010 second at least)"},
        {[max](QVBounceParam* p) { p->duration = max + 1.0; }, tooBig},
        {[](QVBounceParam* p) { p->pcmInfo = 0; }, "Invalid sound-file PCM info"},
        {[](QVBounceParam* p) { p->pcmInfo = 12; }, "Invalid sound-file PCM info"},
        // Until silence passes.
        {[](QVBounceParam* p) { p->duration = 0.0; }, ""},
        {[](QVBounceParam* p) { p->duration = -1.0; }, ""},
    };
    // A new parameter set for each row keeps one change from leaking into the next.
    for (Case const& c : cases) {
        QVBounceParam param = ValidParam();
        c.change(&param);
        // Starts non-empty so that the accepted rows, which expect an empty text, prove that
        // CanApply clears the message on success too.
        AKString message("stale");
        EXPECT_EQ(param.CanApply(&message), c.message.empty()) << c.message;
        EXPECT_EQ(message.StdString(), c.message);
    }
}

TEST(QVBounceParam, CheckBringsValuesIntoTheirRanges)
{
    double const max = QVPrefs::sShared.GetBounceExportMaxDuration();
    QVBounceParam param = ValidParam();
    param.channelCount = 0;
    param.sampleRate = 100.0;
    param.duration = 0.001;
    param.Check();
    // Each value below its range lands on the lower bound: 0 channels become 1, 100 Hz becomes
    // 8000, 0.001 second becomes 0.01. A small positive duration is thus raised, not taken for
    // "until silence".
    EXPECT_EQ(param.channelCount, 1u);
    EXPECT_EQ(param.sampleRate, 8000.0);
    EXPECT_EQ(param.duration, 0.01);
    param.channelCount = 40;
    param.sampleRate = 1e9;
    param.duration = max * 2.0;
    param.Check();
    EXPECT_EQ(param.channelCount, 16u);
    EXPECT_EQ(param.sampleRate, 192000.0);
    EXPECT_EQ(param.duration, max);
    param.duration = -3.0;  // until silence stays
    param.Check();
    EXPECT_EQ(param.duration, -3.0);
    // The message is optional: null asks for the verdict alone. Clamped values must also be
    // acceptable ones, so Check and CanApply have to share their bounds.
    EXPECT_TRUE(param.CanApply(nullptr));
}

TEST(QVBounceParam, TheDictionaryOverridesThePreferencesKeyByKey)
{
    QVPrefs const& prefs = QVPrefs::sShared;
    QVBounceParam fromPrefs;
    fromPrefs.SetupFromCurrentPrefs();
    EXPECT_EQ(fromPrefs.soundFormat, prefs.GetRecordSoundFormat());
    EXPECT_EQ(fromPrefs.pcmInfo, prefs.GetRecordSoundFormatInfo());
    EXPECT_EQ(fromPrefs.channelCount,
              static_cast<unsigned int>(QVAudioChannelsBitmapGetChannelCount(prefs.GetPortAudioOutChannelsBitmap())));
    EXPECT_EQ(fromPrefs.sampleRate, prefs.GetPortAudioSampleRate());
    // The preferences give no duration, so the default is 0, which means until silence.
    EXPECT_EQ(fromPrefs.duration, 0.0);

    // Written and read back whole.
    QVBounceParam written = ValidParam();
    written.soundFormat = QVAudioFormatFromAKString(AKString("flac"));
    written.pcmInfo = QVAudioPCMInfoFromAKString(AKString("24"));
    AKDictionary settings;
    written.WriteToDictionary(&settings);
    // Track indexes reach the constructor as an argument of their own, beside the dictionary.
    QVBounceTrackIndexes tracks;
    tracks.Push(2);
    QVBounceParam const read(settings, tracks);
    EXPECT_EQ(read.soundFormat, written.soundFormat);
    EXPECT_EQ(read.pcmInfo, written.pcmInfo);
    EXPECT_EQ(read.channelCount, 2u);
    EXPECT_EQ(read.sampleRate, 44100.0);
    EXPECT_EQ(read.duration, 3.0);
    ASSERT_EQ(read.trackIndexes.Count(), 1u);
    EXPECT_EQ(read.trackIndexes[0], 2u);

    // One key only: the rest from the preferences, then checked.
    AKDictionary bounce;
    // 99 is out of range on purpose: reading back 16 shows that the clamping runs after the
    // dictionary's value is taken.
    bounce.SetValue(AKString("ChannelCount"), AKValueSetasUInt(99));
    AKDictionary partial;
    partial.SetValue(AKString("Bounce"), AKValueSetasAKDictionary(bounce));
    QVBounceParam const one(partial);
    EXPECT_EQ(one.channelCount, 16u);
    EXPECT_EQ(one.soundFormat, fromPrefs.soundFormat);
    EXPECT_EQ(one.sampleRate, fromPrefs.sampleRate);

    // No "Bounce" dictionary: the preferences as they are.
    QVBounceParam const none{AKDictionary()};
    EXPECT_EQ(none.channelCount, fromPrefs.channelCount);
}

TEST(QVBounceParam, ExportPathsAutoTakeConsecutiveNumbers)
{
    SoundFixtures::TempFolder folder;
    // The preference is shared by the whole process, so it is kept here and restored at the end.
    AKFilePath const savedFolder = QVPrefs::sShared.GetRecordSoundFolderPath();
    QVPrefs::sShared.SetRecordSoundFolderPath(AKFilePath((folder.Path() + "/").c_str()));
    QVDocument document(1, kQVDocumentFlagPrivate);
    ASSERT_EQ(document.OnDocumentNew(AKString("Doc"), 0, false), 0);
    QVBounceParam param = ValidParam();

    AKFilePath first;
    AKFilePath second;
    ASSERT_EQ(QVBounceResolveExportPath(&document, AKString(kQVBounceAutoPath), false, param, &first), 0);
    // No bounce runs between the two calls, so resolving a path must by itself use up a number:
    // 001, then 002. The document's name, "Doc", starts the file name.
    ASSERT_EQ(QVBounceResolveExportPath(&document, AKString(kQVBounceAutoPath), false, param, &second), 0);
    EXPECT_EQ(std::string(first.c_str()), folder.File("Doc Bnc001.wav"));
    EXPECT_EQ(std::string(second.c_str()), folder.File("Doc Bnc002.wav"));

    // A given path: numbered unless overwriting; the format's extension.
    param.soundFormat = QVAudioFormatFromAKString(AKString("aiff"));
    AKFilePath given;
    // With overwriting on, "Mix" gets no number, only the extension of the format set above:
    // "Mix.aiff".
    ASSERT_EQ(QVBounceResolveExportPath(&document, AKString(folder.File("Mix").c_str()), true, param, &given), 0);
    EXPECT_EQ(std::string(given.c_str()), folder.File("Mix.aiff"));
    QVPrefs::sShared.SetRecordSoundFolderPath(savedFolder);
}

}  // namespace
