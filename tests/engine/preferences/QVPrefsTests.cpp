// The global preferences: every member's key, type, tag, default and range,
// the range checks with their dependent bounds and the swap, derived
// values, and the setters with their change tracking and the copies the
// audio resources read.

#include "foundation/files/AKFileUtils.h"
#include "foundation/values/AKStamps.h"
#include "foundation/values/AKValueTyped.h"
#include "tests/support/LogCapture.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "engine/services/QVEngineServices.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/preferences/QVRealTimePrefs.h"
#include "engine/environment/QVStandardFolders.h"
#include "tests/engine/environment/EnvironmentFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// One registered setting as the preferences must hold it. Numbers (bool as
// 0 or 1) in `number`, texts in `text`; `low` and `high` bound the setting
// when `ranged` (with the other settings at their defaults).
struct Setting {
    // Dotted section and name, as a preferences file spells it. ParameterName derives the
    // underscore form from it.
    char const* key;
    uint32_t type;
    uint32_t tag;
    // A double holds any 32-bit unsigned value exactly, so one field serves bool, UInt and Float64
    // and can be compared with EXPECT_EQ.
    double number;
    // Null marks a numeric setting. An empty text is different: it stands for a text setting whose
    // default is empty, and the test of the defaults chooses its comparison by this.
    char const* text;
    bool ranged;
    double low;
    double high;
};

// One-letter names keep each row of the table on one line.
constexpr uint32_t B = kQVPrefTypeBool;
constexpr uint32_t U = kQVPrefTypeUInt;
constexpr uint32_t F = kQVPrefTypeFloat64;
constexpr uint32_t S = kQVPrefTypeAKString;
constexpr uint32_t P = kQVPrefTypeAKFilePath;
constexpr bool R = true;

// The rows follow the order of the registry, since row i is compared with member i and the log
// test picks lines by row index. A setting added to the registry needs its row at the same place.
// Some bounds come from another setting's default: PlayerMulti.DefaultSpeed lies within 8 either
// way because Player.SpeedMax is 8.
Setting const kSettings[] = {
    {"General.AppUseConsole", B, 0, 0, nullptr, false, 0, 0},
    {"General.NewDocAtStartup", B, 0, 1, nullptr, false, 0, 0},
    {"General.InspFloatHighPrec", B, 0, 0, nullptr, false, 0, 0},
    {"General.MouseWheelReversed", B, 0, 0, nullptr, false, 0, 0},
    {"General.ShowTooltips", B, 0, 1, nullptr, false, 0, 0},
    {"Internal.VerboseLevel", U, 1, 1, nullptr, R, 0, 9},
    {"Internal.ObjectNameCaseSensitive", B, 2, 1, nullptr, false, 0, 0},
    {"Internal.ScriptTimeOutDuration", F, 0, 10, nullptr, R, 1, 100},
    {"Repository.DirPath", P, 1, 0, "", false, 0, 0},
    {"Repository.KeepMode", U, 1, 2, nullptr, R, 0, 5},
    {"Repository.Chosen", B, 2, 0, nullptr, false, 0, 0},
    {"Gui.FramesPerSecond", U, 0, 60, nullptr, R, 1, 200},
    {"Gui.MainScaleFactorMode", U, 0, 0, nullptr, R, 0, 2},
    {"Gui.ShowFPSGauges", B, 0, 0, nullptr, false, 0, 0},
    {"Gui.LayerConstraint", U, 0, 0, nullptr, R, 0, 2},
    {"Gui.SlateConstraint", U, 0, 0, nullptr, R, 0, 2},
    {"Gui.BackgroundGridStep", U, 2, 40, nullptr, R, 2, 200},
    {"Gui.ShowBackgroundGrid", B, 0, 1, nullptr, false, 0, 0},
    {"Gui.ShowSeqOverview", B, 0, 1, nullptr, false, 0, 0},
    {"Gui.ShowMultiPlayerMap", B, 0, 1, nullptr, false, 0, 0},
    {"Gui.ShowSimpleHelpers", B, 0, 1, nullptr, false, 0, 0},
    {"Gui.ShowWaveformHD", B, 2, 1, nullptr, false, 0, 0},
    {"Gui.ShowObjectID", B, 0, 0, nullptr, false, 0, 0},
    {"Provider.PreferSysReader", B, 1, 1, nullptr, false, 0, 0},
    {"Provider.UseMemoryMapping", B, 1, 1, nullptr, false, 0, 0},
    {"Provider.SimultaneousLoad", U, 1, 3, nullptr, R, 1, 20},
    {"Provider.SoundMaxSizeMB", U, 1, 2000, nullptr, R, 1, 2040},
    {"Provider.ReadBlockSizeMB", U, 1, 8, nullptr, R, 1, 128},
    {"Envelope.AlwaysAsWaveform", B, 3, 0, nullptr, false, 0, 0},
    {"Envelope.MoreResolutionCoeff", F, 3, 2, nullptr, R, 0.5, 4},
    {"Envelope.MemoryOptimizationLevel", U, 3, 1, nullptr, R, 0, 2},
    {"Sequence.NewAlwaysWithPlayer", B, 2, 1, nullptr, false, 0, 0},
    {"Sequence.EditableTrackName", B, 1, 0, nullptr, false, 0, 0},
    {"Sequence.FullSeqInLoopMode", B, 1, 0, nullptr, false, 0, 0},
    {"Sequence.TreatExtraIntv", B, 2, 1, nullptr, false, 0, 0},
    {"Sequence.SignificantDuration", F, 2, 0.001, nullptr, R, 0.00001, 0.1},
    {"Sequence.ScaleCoeffMin", F, 2, 0.0625, nullptr, R, 0.01, 100},
    {"Sequence.ScaleCoeffMax", F, 2, 16, nullptr, R, 0.01, 100},
    {"Player.UseKeyboardFocus", B, 0, 1, nullptr, false, 0, 0},
    {"Player.FollowOnlyWhenPlay", B, 0, 0, nullptr, false, 0, 0},
    {"Player.DefaultLoopMode", B, 1, 1, nullptr, false, 0, 0},
    {"Player.SpeedMax", F, 3, 8, nullptr, R, 2, 16},
    {"Player.SpeedSubxMax", F, 3, 4, nullptr, R, 2, 10},
    {"Player.RwdFwdSpeed", F, 3, 12, nullptr, R, 8, 40},
    {"Player.RwdFwdGainAttenuation", F, 3, 0.4, nullptr, R, 0, 1},
    {"Player.ScratchEnabled", B, 1, 1, nullptr, false, 0, 0},
    {"Player.ScratchAlgoMode", U, 3, 2, nullptr, false, 0, 0},
    {"Player.ScratchSmoothness", F, 3, 0.8, nullptr, R, 0, 1},
    {"Player.ScratchAutoStopDelay", F, 3, 0.04, nullptr, R, 0.01, 0.1},
    {"PlayerMulti.AutoPlayWhenScrub", B, 1, 1, nullptr, false, 0, 0},
    {"PlayerMulti.CanCatchAtomicSub", B, 0, 0, nullptr, false, 0, 0},
    {"PlayerMulti.SpanConfinedInSel", B, 1, 0, nullptr, false, 0, 0},
    {"PlayerMulti.MinSpanDuration", F, 1, 0.001, nullptr, R, 0.0001, 0.01},
    {"PlayerMulti.DefaultSpanDuration", F, 1, 1, nullptr, R, 0.001, 600},
    {"PlayerMulti.DefaultSpeed", F, 1, 0, nullptr, R, -8, 8},
    {"Preset.SchedulMinPeriod", F, 1, 0.02, nullptr, R, 0.01, 0.1},
    {"Preset.RecallMaxDuration", F, 1, 20, nullptr, R, 1, 60},
    {"Preset.RecallDefaultDuration", F, 1, 2, nullptr, R, 0.1, 20},
    {"Engine.ResamplingQuality", U, 1, 2, nullptr, R, 0, 2},
    {"Engine.BornFadeDuration", F, 1, 0.005, nullptr, R, 0.0001, 0.01},
    {"Engine.SpanFadeDuration", F, 1, 0.005, nullptr, R, 0.0001, 0.01},
    {"Engine.ZoneFadeDuration", F, 1, 0.005, nullptr, R, 0.0001, 0.01},
    {"Engine.OlapsysFadeDuration", F, 1, 0.005, nullptr, R, 0.0001, 0.01},
    {"Engine.PluginWorkMaxDuration", F, 2, 10, nullptr, R, 1, 600},
    {"PortAudio.OutDeviceName", S, 0, 0, "", false, 0, 0},
    {"PortAudio.OutChannelsBitmap", U, 0, 3, nullptr, false, 0, 0},
    {"PortAudio.SampleRate", F, 0, 44100, nullptr, R, 100, 200000},
    {"PortAudio.BufferSize", U, 0, 256, nullptr, R, 8, 50000},
    {"Route.DefaultMixFurtherIn", B, 1, 1, nullptr, false, 0, 0},
    {"Route.DefaultFillFurtherOut", B, 1, 1, nullptr, false, 0, 0},
    {"Record.SoundFolderPath", P, 0, 0, "", false, 0, 0},
    {"Record.ModeOverwrite", B, 2, 0, nullptr, false, 0, 0},
    {"Bounce.ExportMaxDuration", F, 3, 7200, nullptr, R, 1, 36000},
    {"Midi.InputDeviceNames", S, 0, 0, "", false, 0, 0},
    {"Midi.InputDeviceCount", U, 2, 0, nullptr, false, 0, 0},
    {"Midi.ShowAdvanced", B, 0, 0, nullptr, false, 0, 0},
    {"Midi.LearnAnyChannel", B, 0, 1, nullptr, false, 0, 0},
    {"Midi.LearnAutoDisable", B, 0, 1, nullptr, false, 0, 0},
    {"Midi.LogRawMessages", B, 0, 0, nullptr, false, 0, 0},
    {"Osc.SendEnabled", B, 0, 0, nullptr, false, 0, 0},
    {"Osc.SendToHostName", S, 0, 0, "127.0.0.1", false, 0, 0},
    {"Osc.SendToHostPort", U, 0, 5432, nullptr, false, 0, 0},
    {"Osc.ReceiveEnabled", B, 0, 0, nullptr, false, 0, 0},
    {"Osc.ReceiveOnPort", U, 0, 57120, nullptr, false, 0, 0},
};

// Turns "Gui.FramesPerSecond" into "Gui_FramesPerSecond", the spelling used in parameter strings,
// in the log and by FindMemberByName.
std::string ParameterName(char const* key)
{
    std::string name(key);
    for (char& c : name) {
        if (c == '.')
            c = '_';
    }
    return name;
}

// The field of a member, found the way the registry finds it: by its
// offset from the registry.
template <class T>
T const& FieldOf(QVPrefs const& prefs, QVPrefMember const& member)
{
    // Offsets are counted from the member array inside the same QVPrefs, not from the start of the
    // object, so this base must come from the instance whose value is wanted.
    char const* const base = reinterpret_cast<char const*>(&prefs.GetMemberArray());
    // The cast checks nothing: T has to be the type the member was registered with, which is why
    // the callers choose it from GetValueType.
    return *reinterpret_cast<T const*>(base + member.GetValueOffset());
}

// Brings the three numeric types to a double so that they compare with the table. A text or path
// member records a test failure and gives 0.
double NumberOf(QVPrefs const& prefs, QVPrefMember const& member)
{
    switch (member.GetValueType()) {
    case kQVPrefTypeBool:
        return FieldOf<bool>(prefs, member) ? 1.0 : 0.0;
    case kQVPrefTypeUInt:
        return FieldOf<unsigned int>(prefs, member);
    case kQVPrefTypeFloat64:
        return FieldOf<double>(prefs, member);
    default:
        ADD_FAILURE() << "not a number";
        return 0.0;
    }
}

// A path is reached through its String(), and whatever is not a path is read as an AKString, so
// only text and path members may be passed.
std::string TextOf(QVPrefs const& prefs, QVPrefMember const& member)
{
    if (member.GetValueType() == kQVPrefTypeAKFilePath)
        return FieldOf<AKFilePath>(prefs, member).String().StdString();
    return FieldOf<AKString>(prefs, member).StdString();
}

std::string NumberText(double number)
{
    // Seventeen significant digits bring a double back unchanged when the text is read again. The
    // g form writes whole numbers without a decimal point, so 401 stays "401" for an unsigned
    // setting.
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", number);
    return text;
}

TEST(QVPrefsTest, EveryMemberHasItsKeyTypeTagAndDefault)
{
    QVPrefs prefs;
    QVPrefMemberArray const& members = prefs.GetMemberArray();
    // Stops the test when the counts differ, because the loop indexes kSettings by the registry's
    // count and could run past its end.
    ASSERT_EQ(members.Count(), std::size(kSettings));
    ASSERT_EQ(prefs.SetupDefaults(), 0);
    for (unsigned int i = 0; i < members.Count(); ++i) {
        Setting const& s = kSettings[i];
        // Names the setting in each failure message of this pass, as the checks are the same for
        // every row.
        SCOPED_TRACE(s.key);
        QVPrefMember const& member = members.GetMember(i);
        EXPECT_EQ(member.GetKey().StdString(), s.key);
        EXPECT_EQ(member.GetParameterName().StdString(), ParameterName(s.key));
        EXPECT_EQ(member.GetValueType(), s.type);
        EXPECT_EQ(member.GetSaveTag(), s.tag);
        if (s.text != nullptr) {
            EXPECT_EQ(TextOf(prefs, member), s.text);
        } else {
            EXPECT_EQ(NumberOf(prefs, member), s.number);
        }
    }
    // The record format and the plugin lists are not registered members, so the loop does not
    // reach them and their defaults are checked here.
    EXPECT_EQ(QVAudioFormatToAKString(prefs.GetRecordSoundFormat()), AKString("aiff"));
    EXPECT_EQ(prefs.GetRecordSoundFormatInfo(), QVAudioPCMInfoFromAKString("16"));
    EXPECT_TRUE(prefs.GetPluginSearchPaths().IsEmpty());
    EXPECT_TRUE(prefs.GetPluginSearchFlags().IsEmpty());
    // Filling in defaults is not an edit, so the object must not look modified afterwards.
    EXPECT_FALSE(prefs.IsModified());
}

// Construction and SetupDefaults are separate steps: a plain instance reads 0, false or empty
// until the second one. The shared instance is the exception, and the 60 expected from it also
// relies on other tests putting back what they change there.
TEST(QVPrefsTest, ANewInstanceHoldsZerosUntilItsDefaults)
{
    QVPrefs const prefs;
    EXPECT_EQ(prefs.GetGuiFramesPerSecond(), 0u);
    EXPECT_FALSE(prefs.GetGeneralNewDocAtStartup());
    EXPECT_EQ(prefs.GetPlayerSpeedMax(), 0.0);
    EXPECT_TRUE(prefs.GetOscSendToHostName().IsEmpty());
    EXPECT_FALSE(prefs.IsModified());
    EXPECT_EQ(prefs.GetChangeStamp(), kAKNullStampVers);
    // The shared instance starts with the defaults.
    EXPECT_EQ(QVPrefs::sShared.GetGuiFramesPerSecond(), 60u);
    EXPECT_EQ(gQVPrefs, &QVPrefs::sShared);
}

// Feeds each numeric setting a value above its range and one below it through a parameter string,
// which reaches the fields without the setters. Every row starts from a fresh object so that no
// setting influences the next one.
TEST(QVPrefsTest, EveryRangeIsKeptAndUnrangedNumbersStay)
{
    for (Setting const& s : kSettings) {
        if (s.type != U && s.type != F)
            continue;
        SCOPED_TRACE(s.key);
        std::string const name = ParameterName(s.key);
        // Sequence.ScaleCoeffMin and Max trade values when they end up in the wrong order, so
        // clamping alone does not predict them. A Min of 201 is cut to 100, which exceeds the
        // default Max of 16, and the two swap. Their results are checked in the dependent range
        // test.
        bool const swapsWithItsPair = std::string(s.key).rfind("Sequence.ScaleCoeff", 0) == 0;
        QVPrefs prefs;
        prefs.SetupDefaults();
        QVPrefMember const& member = *prefs.GetMemberArray().FindMemberByName(name.c_str());
        // The unranged numbers in the table are all unsigned. 4000000000 fits in 32 unsigned bits
        // but not in a signed int, so it also shows that the text is not read through a signed
        // type.
        if (!s.ranged) {
            prefs.SetupFromParametersString((name + "=4000000000").c_str());
            EXPECT_EQ(NumberOf(prefs, member), 4000000000.0);
            continue;
        }
        // Lands above the bound for each range here: 9 gives 19, and 0.01 gives 1.02.
        double const above = s.high * 2 + 1;
        prefs.SetupFromParametersString((name + "=" + NumberText(above)).c_str());
        if (!swapsWithItsPair) {
            EXPECT_EQ(NumberOf(prefs, member), s.high);
        }
        // Clears the value left by the upper check before the lower one starts.
        prefs.SetupDefaults();
        // An unsigned setting whose range starts at 0 has nothing below it to try.
        if (s.low > 0 || s.type == F) {
            // Unsigned bounds go down by one so as not to pass below zero: 2 gives 1. Doubles go
            // down by 1000, so a low of 0.5 gives -999.5.
            double const below = s.type == U ? s.low - 1 : s.low - 1000;
            prefs.SetupFromParametersString((name + "=" + NumberText(below)).c_str());
            if (!swapsWithItsPair) {
                EXPECT_EQ(NumberOf(prefs, member), s.low);
            }
        }
        EXPECT_FALSE(prefs.IsModified());
    }
}

// Some bounds are themselves settings, and those are clamped before they are applied. With
// Player_SpeedMax=100 the maximum becomes 16, so a default speed of -15 stays and -50 becomes -16.
// With Preset_RecallMaxDuration=0 the maximum becomes 1, and a default of 5 follows it down to 1.
TEST(QVPrefsTest, DependentRangesUseTheBoundsCheckedFirst)
{
    struct Case {
        char const* text;
        double (QVPrefs::*get)() const;
        double kept;
    };
    // The two scale rows given 50 and 2 also show that the check waits for the whole text. The
    // pair is swapped once, to 2 and 50; a check after each assignment would swap twice and leave
    // 2 and 16. In the rows given 500 and 0, clamping to 100 and 0.01 comes before the swap.
    Case const cases[] = {
        {"PlayerMulti_DefaultSpeed=12", &QVPrefs::GetPlayerMultiDefaultSpeed, 8},
        {"PlayerMulti_DefaultSpeed=-12", &QVPrefs::GetPlayerMultiDefaultSpeed, -8},
        {"Player_SpeedMax=100;PlayerMulti_DefaultSpeed=-15", &QVPrefs::GetPlayerMultiDefaultSpeed, -15},
        {"Player_SpeedMax=100;PlayerMulti_DefaultSpeed=-50", &QVPrefs::GetPlayerMultiDefaultSpeed, -16},
        {"Preset_RecallDefaultDuration=30", &QVPrefs::GetPresetRecallDefaultDuration, 20},
        {"Preset_RecallMaxDuration=100;Preset_RecallDefaultDuration=70", &QVPrefs::GetPresetRecallDefaultDuration, 60},
        {"Preset_RecallMaxDuration=0;Preset_RecallDefaultDuration=5", &QVPrefs::GetPresetRecallDefaultDuration, 1},
        {"PlayerMulti_MinSpanDuration=1;PlayerMulti_DefaultSpanDuration=0.005",
         &QVPrefs::GetPlayerMultiDefaultSpanDuration, 0.01},
        {"Sequence_ScaleCoeffMin=50;Sequence_ScaleCoeffMax=2", &QVPrefs::GetSequenceScaleCoeffMin, 2},
        {"Sequence_ScaleCoeffMin=50;Sequence_ScaleCoeffMax=2", &QVPrefs::GetSequenceScaleCoeffMax, 50},
        {"Sequence_ScaleCoeffMin=500;Sequence_ScaleCoeffMax=0", &QVPrefs::GetSequenceScaleCoeffMin, 0.01},
        {"Sequence_ScaleCoeffMin=500;Sequence_ScaleCoeffMax=0", &QVPrefs::GetSequenceScaleCoeffMax, 100},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        QVPrefs prefs;
        prefs.SetupDefaults();
        prefs.SetupFromParametersString(c.text);
        EXPECT_EQ((prefs.*c.get)(), c.kept);
    }
}

// Loading a file and clamping what it holds are not edits by the user: values may move, but the
// modified flag and the change stamp stay as they were.
TEST(QVPrefsTest, CheckingNeverMarksAChange)
{
    QVPrefs prefs;
    prefs.SetupDefaults();
    // Makes one real change and clears its flag, so that the checks below start from an unmodified
    // object with a known stamp.
    prefs.SetGuiFramesPerSecond(30);
    prefs.SetModified(false);
    unsigned int const stamp = prefs.GetChangeStamp();
    AKDictionary file;
    file.SetValue("_Version", AKValueSetasUInt(4));
    file.SetValue("Internal.VerboseLevel", AKValueSetasUInt(15));
    file.SetValue("Gui.FramesPerSecond", AKValueSetasUInt(0));
    file.SetValue("Provider.SoundMaxSizeMB", AKValueSetasUInt(4096));
    // A NaN fails every ordered comparison, so a plain test against the two bounds would let it
    // through. On loading it becomes the low bound, 100, and not the default of 44100; a setter
    // given a NaN keeps the old value instead.
    file.SetValue("PortAudio.SampleRate", AKValueSetasFloat64(std::numeric_limits<double>::quiet_NaN()));
    prefs.ReadFromDictionary(file);
    EXPECT_EQ(prefs.GetInternalVerboseLevel(), 9u);
    EXPECT_EQ(prefs.GetGuiFramesPerSecond(), 1u);
    EXPECT_EQ(prefs.GetProviderSoundMaxSizeMB(), 2040u);
    EXPECT_EQ(prefs.GetPortAudioSampleRate(), 100.0);  // never left holding a NaN
    // A second check finds everything in range already, and must leave flag and stamp alone too.
    prefs.CheckSettings();
    EXPECT_FALSE(prefs.IsModified());
    EXPECT_EQ(prefs.GetChangeStamp(), stamp);

    // The document template is checked with them.
    prefs.GetDefaultDocPrefs().SetupFromParametersString("Audio_MasterVolume=-60");
    // The template was given -60 directly, and the check of the outer preferences brings it up to
    // -48.
    prefs.CheckSettings();
    EXPECT_EQ(prefs.GetDefaultDocPrefs().GetAudioMasterVolume(), -48.0);
}

// A setter compares the value it would keep, after clamping, with the one it holds. Only a
// difference returns true, sets the flag and moves the stamp.
TEST(QVPrefsTest, SettersKeepRangesAndTrackChanges)
{
    QVPrefs prefs;
    prefs.SetupDefaults();
    unsigned int const stamp = prefs.GetChangeStamp();
    EXPECT_FALSE(prefs.SetGuiFramesPerSecond(60));
    EXPECT_FALSE(prefs.IsModified());
    EXPECT_TRUE(prefs.SetGuiFramesPerSecond(500));
    EXPECT_EQ(prefs.GetGuiFramesPerSecond(), 200u);
    EXPECT_FALSE(prefs.SetGuiFramesPerSecond(300));  // kept at 200: no change
    EXPECT_TRUE(prefs.SetOscSendToHostName("host"));
    EXPECT_TRUE(prefs.SetPlayerSpeedMax(4));
    // The lower maximum narrows the default speed to 4 either way, and 0 still fits, so it must
    // not move.
    EXPECT_EQ(prefs.GetPlayerMultiDefaultSpeed(), 0.0);
    EXPECT_TRUE(prefs.IsModified());
    // Three calls were accepted: 500 kept as 200, the host name, and the maximum speed. The two
    // that returned false added nothing.
    EXPECT_EQ(prefs.GetChangeStamp(), stamp + 3);

    // A copy carries the values, the registry and the change state.
    QVPrefs copy = prefs;
    // Each registry finds values by offsets from itself, so the copied one reads the fields of the
    // copy and not those of the source. The change made to the copy below shows this, as the
    // source keeps 200.
    EXPECT_TRUE(copy.GetMemberArray().AreEqualMemberValues(prefs.GetMemberArray()));
    EXPECT_EQ(copy.GetChangeStamp(), prefs.GetChangeStamp());
    EXPECT_TRUE(copy.SetGuiFramesPerSecond(25));
    EXPECT_EQ(prefs.GetGuiFramesPerSecond(), 200u);
    EXPECT_FALSE(copy.GetMemberArray().AreEqualMemberValues(prefs.GetMemberArray()));
    copy = prefs;
    EXPECT_TRUE(copy.GetMemberArray().AreEqualMemberValues(prefs.GetMemberArray()));
}

// These getters compute their result from a stored mode or path on each call. The setters' results
// are ignored because a mode equal to the default reports no change.
TEST(QVPrefsTest, DerivedValues)
{
    QVPrefs prefs;
    prefs.SetupDefaults();
    double const scales[] = {1.0, 1.5, 2.0};
    for (unsigned int mode = 0; mode < 3; ++mode) {
        prefs.SetGuiMainScaleFactorMode(mode);
        EXPECT_EQ(prefs.GetGuiMainScaleFactor(), scales[mode]);
    }
    // 48, 168 and 720 hours are 2, 7 and 30 days; the last mode gives the largest 32-bit unsigned
    // value.
    unsigned int const hours[] = {0, 2, 48, 168, 720, 4294967295u};
    for (unsigned int mode = 0; mode < 6; ++mode) {
        prefs.SetRepositoryKeepMode(mode);
        EXPECT_EQ(prefs.GetRepositoryKeepDurationInHours(), hours[mode]);
    }

    AKFilePath const temporary = AKFileUtils::GetSystemTemporaryDirPath();
    // The stored path goes into a folder and back out, and must resolve to the temporary directory
    // itself. The test does not create "a".
    prefs.SetRecordSoundFolderPath(AKFilePath(temporary.String() + "a/../"));
    EXPECT_EQ(prefs.GetRecordSoundFolderPathResolved(), temporary);
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    // The old value is copied into mOld before setenv runs, since the pointer from getenv may no
    // longer be valid after the environment changes.
    ScopedEnvironment(char const* name, std::string const& value) : mName(name)
    {
        char const* const old = getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts the old value back, or removes the variable when there was none. Objects in one scope
    // are destroyed in reverse order, so nested changes to the same name would unwind correctly.
    ~ScopedEnvironment()
    {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    // Own copy of the name, so the destructor does not depend on the caller's pointer still being
    // valid.
    std::string mName;
    std::string mOld;
    // Tells a variable that was unset from one that was set to an empty text; mOld is empty in
    // both cases.
    bool mHad = false;
};

// The record folder is the stored one while it exists, else the music folder
// the user's XDG folders name, else home: never a folder that is missing
// (a fresh home has no Desktop).
TEST(QVPrefsTest, TheRecordFolderFallsBackToAnExistingMusicFolderThenToHome)
{
    TempFolder root;
    std::string const home = root.At("home");
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(root.At("rec"));
    {
        // The block around the stream closes it, so the settings are on disk before anything reads
        // them. The Desktop folder is named here but not created.
        std::ofstream dirs(home + "/.config/user-dirs.dirs");
        dirs << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Sounds\"\n";
    }
    // Both variables are redirected, so that the settings file is found under the temporary home
    // and its $HOME expands to that same home. They must be set before the folders table is built
    // in the loop.
    ScopedEnvironment const homeVariable("HOME", home);
    ScopedEnvironment const configVariable("XDG_CONFIG_HOME", home + "/.config");
    AKFilePath const music(home + "/Sounds/");
    AKFilePath const inHome(home + "/");

    QVPrefs prefs;
    prefs.SetupDefaults();
    struct Case {
        // A folder name below the temporary root; an empty text stands for no stored path.
        char const* stored;
        bool musicExists;
        AKFilePath expected;
    };
    // Only "rec" exists below the root, so it wins even though the music folder is there. "gone"
    // is missing and is treated like an empty path: music while it exists, home otherwise.
    Case const cases[] = {
        {"rec/", true, root.Folder("rec")}, {"gone/", true, music}, {"", true, music},
        {"gone/", false, inHome},           {"", false, inHome},
    };
    // Both from the standard folders table and from the user's settings
    // straight (no table: tools that run without one).
    for (bool const table : {true, false}) {
        if (table)
            QVStandardFolders::InitStandardPathsFrom(QVStandardFolders::GetSystemBases());
        else
            QVStandardFolders::TerminateStandardPaths();
        // The music folder is created or removed after the table was set up, so these cases pass
        // only if existence is looked at when the path is resolved.
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.stored) + (c.musicExists ? " with music" : " without music") +
                         (table ? " (table)" : ""));
            // Selects the overload of remove_all that does not throw; a folder that is already
            // gone is no error either.
            std::error_code ignored;
            if (c.musicExists)
                std::filesystem::create_directories(home + "/Sounds");
            else
                std::filesystem::remove_all(home + "/Sounds", ignored);
            // An empty entry has to become an empty path, and not a path made from the root and an
            // empty name.
            prefs.SetRecordSoundFolderPath(c.stored[0] != '\0' ? AKFilePath(root.At(c.stored)) : AKFilePath());
            EXPECT_EQ(prefs.GetRecordSoundFolderPathResolved(), c.expected);
        }
    }
    // Leaves no table naming the temporary home to the tests that follow.
    QVStandardFolders::TerminateStandardPaths();
}

TEST(QVPrefsTest, TheLogListsEveryMemberUnderItsTitle)
{
    QVPrefs prefs;
    prefs.SetupDefaults();
    // Has to be in place before the log call whose lines it collects.
    LogCapture capture;
    prefs.LogInfoPrefs();
    std::vector<std::string> const lines = capture.Lines();
    // One line per member, plus the title before them and an empty line after them. A wrong count
    // stops the test, because the checks below index into the lines.
    ASSERT_EQ(lines.size(), std::size(kSettings) + 2);
    EXPECT_EQ(lines.front(), "Quorvex Prefs:\n");
    EXPECT_EQ(lines.back(), "\n");
    char expected[128];
    std::snprintf(expected, sizeof(expected), "%-36s %-12s %s\n", "Gui_FramesPerSecond", "UInt", "60");
    EXPECT_EQ(lines[1 + 11], expected);
    // Texts are logged between quotes, unlike numbers.
    std::snprintf(expected, sizeof(expected), "%-36s %-12s %s\n", "Osc_SendToHostName", "AKString", "\"127.0.0.1\"");
    EXPECT_EQ(lines[1 + 80], expected);
}

// The computation is static and takes the fade from the shared instance, so the test sets that one
// and restores it. At 44100 Hz, 0.005 seconds is 220.5 frames, which gives 221 when the first
// argument is 512. With 256 the result drops to 160, and with 40 it is 40.
TEST(QVPrefsTest, OverlapFollowsTheSharedFade)
{
    double const kept = QVPrefs::sShared.GetEngineOlapsysFadeDuration();
    QVPrefs::sShared.SetEngineOlapsysFadeDuration(0.005);
    EXPECT_EQ(QVPrefs::EngineComputeOlapsysFrameCount(256, 44100.0), 160u);
    EXPECT_EQ(QVPrefs::EngineComputeOlapsysFrameCount(512, 44100.0), 221u);
    EXPECT_EQ(QVPrefs::EngineComputeOlapsysFrameCount(40, 44100.0), 40u);
    QVPrefs::sShared.SetEngineOlapsysFadeDuration(kept);
}

// Runs the engine setters from a table of member pointers, each case on a new object with its
// defaults. Whether a call should report a change is worked out from the value held before it.
TEST(QVPrefsTest, EngineDurationsAreKeptInTheirRangesAndPublished)
{
    struct Case {
        bool (QVPrefs::*set)(double);
        double (QVPrefs::*get)() const;
        double given;
        double kept;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN row expects 0.005, the default, because the setter refuses a NaN and keeps what it
    // had. The other rows are either in range or clamped to the nearer bound, as -3 is to 0.0001.
    Case const cases[] = {
        {&QVPrefs::SetEngineBornFadeDuration, &QVPrefs::GetEngineBornFadeDuration, 0.002, 0.002},
        {&QVPrefs::SetEngineBornFadeDuration, &QVPrefs::GetEngineBornFadeDuration, 0.0, 0.0001},
        {&QVPrefs::SetEngineBornFadeDuration, &QVPrefs::GetEngineBornFadeDuration, 1.0, 0.01},
        {&QVPrefs::SetEngineBornFadeDuration, &QVPrefs::GetEngineBornFadeDuration, nan, 0.005},
        {&QVPrefs::SetEngineOlapsysFadeDuration, &QVPrefs::GetEngineOlapsysFadeDuration, -3.0, 0.0001},
        {&QVPrefs::SetEnginePluginWorkMaxDuration, &QVPrefs::GetEnginePluginWorkMaxDuration, 0.5, 1.0},
        {&QVPrefs::SetEnginePluginWorkMaxDuration, &QVPrefs::GetEnginePluginWorkMaxDuration, 1000.0, 600.0},
        {&QVPrefs::SetEnginePluginWorkMaxDuration, &QVPrefs::GetEnginePluginWorkMaxDuration, 30.0, 30.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.given);
        QVPrefs prefs;
        prefs.SetupDefaults();
        unsigned int const stamp = prefs.GetChangeStamp();
        // Has to be read before the setter runs. It is false only for the NaN row, where the kept
        // value equals the default.
        bool const changes = c.kept != (prefs.*c.get)();
        EXPECT_EQ((prefs.*c.set)(c.given), changes);
        EXPECT_EQ((prefs.*c.get)(), c.kept);
        EXPECT_EQ(prefs.IsModified(), changes);
        EXPECT_EQ(prefs.GetChangeStamp() != stamp, changes);
        // Repeating an out of range value clamps to what is already held, so it is no change
        // either.
        EXPECT_FALSE((prefs.*c.set)(c.given));  // the same again changes nothing
        if (changes) {
            // The audio resources read the published copies.
            EXPECT_EQ(QVAudioResourcePrefs::sShared.engineBornFadeDuration, prefs.GetEngineBornFadeDuration());
            EXPECT_EQ(QVAudioResourcePrefs::sShared.enginePluginWorkMaxDuration,
                      prefs.GetEnginePluginWorkMaxDuration());
        }
    }
    // The local objects above wrote their values into the copies the audio resources read. This
    // puts the shared instance's values there again for the later tests.
    QVPrefs::sShared.PublishAudioResourcePrefs();
}

// Loading does not go through the setters, so publication has to be part of reading the file. The
// shared instance is copied first and put back afterwards.
TEST(QVPrefsTest, TheSharedInstancePublishesWhatItLoads)
{
    QVPrefs const kept = QVPrefs::sShared;
    AKDictionary file;
    file.SetValue("_Version", AKValueSetasUInt(4));
    file.SetValue("Provider.SimultaneousLoad", AKValueSetasUInt(7));
    file.SetValue("Engine.BornFadeDuration", AKValueSetasFloat64(0.002));
    QVPrefs::sShared.ReadFromDictionary(file);
    EXPECT_EQ(QVAudioResourcePrefs::sShared.providerSimultaneousLoad, 7u);
    EXPECT_EQ(QVAudioResourcePrefs::sShared.engineBornFadeDuration, 0.002);
    QVPrefs::sShared = kept;
    // After the assignment, this check brings the published copies into line with the restored
    // values. The 3 expected next is the default, which the shared instance is taken to have held
    // at the start.
    QVPrefs::sShared.CheckSettings();
    EXPECT_EQ(QVAudioResourcePrefs::sShared.providerSimultaneousLoad, 3u);
}

// QVRealTimePrefs follows the shared instance alone, whereas the copies in QVAudioResourcePrefs
// are also written by local objects. Each route that changes the shared instance is tried:
// setters, replacing the whole set, and loading a file.
TEST(QVPrefsTest, TheSharedInstancePublishesWhatTheAudioPathReads)
{
    QVPrefs const kept = QVPrefs::sShared;
    // A reference, so that each Get() below sees the values published by then.
    QVRealTimePrefs const& published = QVRealTimePrefs::sShared;
    // A setter that checks every setting, and one that clamps only its own.
    QVPrefs::sShared.SetEngineSpanFadeDuration(0.008);
    EXPECT_EQ(published.engineSpanFadeDuration.Get(), 0.008);
    QVPrefs::sShared.SetEngineBornFadeDuration(0.002);
    EXPECT_EQ(published.engineBornFadeDuration.Get(), 0.002);

    // Another instance (the dialog's snapshot, a set of defaults) publishes nothing.
    QVPrefs other = kept;
    other.SetPlayerSpeedMax(12.0);
    other.SetEngineOlapsysFadeDuration(0.004);
    // Compared with the kept copy, as 12 and 0.004 were set on the other object and must not show
    // here yet.
    EXPECT_EQ(published.playerSpeedMax.Get(), kept.GetPlayerSpeedMax());
    EXPECT_EQ(published.engineOlapsysFadeDuration.Get(), kept.GetEngineOlapsysFadeDuration());

    // A whole set put back, and a file loaded.
    QVPrefs::sShared.ReplaceSettings(other);
    EXPECT_EQ(published.playerSpeedMax.Get(), 12.0);
    EXPECT_EQ(published.engineOlapsysFadeDuration.Get(), 0.004);
    AKDictionary file;
    file.SetValue("_Version", AKValueSetasUInt(4));
    file.SetValue("Engine.ZoneFadeDuration", AKValueSetasFloat64(0.003));
    QVPrefs::sShared.ReadFromDictionary(file);
    EXPECT_EQ(published.engineZoneFadeDuration.Get(), 0.003);

    // Restores through ReplaceSettings, which also publishes, so the real time copies return to
    // their old values along with the preferences.
    QVPrefs::sShared.ReplaceSettings(kept);
    EXPECT_EQ(published.playerSpeedMax.Get(), kept.GetPlayerSpeedMax());
    EXPECT_EQ(published.engineZoneFadeDuration.Get(), kept.GetEngineZoneFadeDuration());
}

// Code that remembers a stamp notices a change only if the number differs from the one it saw.
// Taking over the other object's stamp as it is could step back or repeat a value, so the new one
// must exceed both.
TEST(QVPrefsTest, ReplacingTheSettingsMovesTheStampPastBothAndTakesTheOthersFlag)
{
    // The copy put back is older than the live preferences (a restore), or
    // newer (a copy edited elsewhere): the stamp ends past both either way.
    for (bool copyIsNewer : {false, true}) {
        QVPrefs live;
        live.SetupDefaults();
        // Both objects start from the same stamp. Two changes put the live one 2 ahead; in the
        // second pass the copy gets 5, which makes it the newer one.
        QVPrefs other = live;
        other.SetModified(false);
        live.SetGuiFramesPerSecond(30);
        live.SetGuiShowObjectID(true);
        // Runs no pass when the copy is to stay older. The values 40 to 44 all differ from the one
        // held before, so each call counts as a change.
        for (int i = 0; copyIsNewer && i < 5; ++i)
            other.SetGuiFramesPerSecond(40 + i);
        other.SetModified(false);
        unsigned int const liveStamp = live.GetChangeStamp();
        unsigned int const otherStamp = other.GetChangeStamp();
        live.ReplaceSettings(other);
        EXPECT_TRUE(live.GetMemberArray().AreEqualMemberValues(other.GetMemberArray()));
        EXPECT_GT(live.GetChangeStamp(), liveStamp);
        EXPECT_GT(live.GetChangeStamp(), otherStamp);
        // The live object was modified by its two setters, so a false flag can only have come from
        // the other one.
        EXPECT_FALSE(live.IsModified());
    }

    // The shared instance republishes what the audio resources read.
    QVPrefs const kept = QVPrefs::sShared;
    QVPrefs faster = kept;
    faster.SetEngineBornFadeDuration(0.003);
    QVPrefs::sShared.ReplaceSettings(faster);
    EXPECT_EQ(QVAudioResourcePrefs::sShared.engineBornFadeDuration, 0.003);
    QVPrefs::sShared.ReplaceSettings(kept);
    EXPECT_EQ(QVAudioResourcePrefs::sShared.engineBornFadeDuration, kept.GetEngineBornFadeDuration());
}

// The lists are compared by content: a separate array with the same entries is no change. The
// calls then cover a shorter list, a longer one, and one of equal length with a single entry
// changed.
TEST(QVPrefsTest, PluginFoldersChangeOnlyWhenTheyDiffer)
{
    QVPrefs prefs;
    AKFilePathArray const paths = {"/a/", "/b/"};
    EXPECT_TRUE(prefs.SetPluginSearchPaths(paths));
    unsigned int const stamp = prefs.GetChangeStamp();
    prefs.SetModified(false);
    EXPECT_FALSE(prefs.SetPluginSearchPaths({"/a/", "/b/"}));
    EXPECT_FALSE(prefs.IsModified());
    EXPECT_EQ(prefs.GetChangeStamp(), stamp);
    EXPECT_TRUE(prefs.SetPluginSearchPaths({"/a/"}));
    EXPECT_TRUE(prefs.SetPluginSearchPaths({"/a/", "/c/"}));

    EXPECT_TRUE(prefs.SetPluginSearchFlags({1, 2}));
    EXPECT_FALSE(prefs.SetPluginSearchFlags({1, 2}));
    EXPECT_TRUE(prefs.SetPluginSearchFlags({1, 3}));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(prefs.GetPluginSearchFlags(), (QVPrefsUIntArray{1, 3}));
}

// Writes and reads the plugin folders through QVAudioServices and finds them in the shared
// preferences. Install comes before the first use of the services, and the lists are put back
// before Uninstall.
TEST(QVPrefsTest, TheAudioResourcesReachThePluginFoldersThroughTheServices)
{
    QVEngineServices::Install();
    AKFilePathArray const kept = QVPrefs::sShared.GetPluginSearchPaths();
    QVPrefsUIntArray const keptFlags = QVPrefs::sShared.GetPluginSearchFlags();

    // One call stores both lists, which the preferences otherwise take through two separate
    // setters.
    QVAudioServices::Get().SetPluginSearchPrefs({"/x/", "/y/"}, {3, 2});
    EXPECT_EQ(QVPrefs::sShared.GetPluginSearchPaths(), (AKFilePathArray{"/x/", "/y/"}));
    EXPECT_TRUE(QVPrefs::sShared.IsModified());
    AKFilePathArray paths;
    QVPluginSearchFlagArray flags;
    QVAudioServices::Get().GetPluginSearchPrefs(&paths, &flags);
    EXPECT_EQ(paths, (AKFilePathArray{"/x/", "/y/"}));
    EXPECT_EQ(flags, (QVPluginSearchFlagArray{3, 2}));

    QVPrefs::sShared.SetPluginSearchPaths(kept);
    QVPrefs::sShared.SetPluginSearchFlags(keptFlags);
    QVEngineServices::Uninstall();
}

}  // namespace
