/*
 * Gives the process-wide preferences their default values, keeps each ranged one within its limits
 * and hands copies to the audio side. Construction registers the address of every plain setting
 * under a dotted key; the shared instance then also fills in defaults and clamps them, so it can
 * be read as soon as it is built. Later writes either store a value and run the complete range
 * check, or go through setters here that clamp or compare one field, move the change stamp and,
 * for timing values, publish. Ranges that depend on another setting make the order of the clamps
 * matter. Whole-set replacement and default setup write the fields directly and rely on the final
 * check to republish the shared instance.
 */
#include "engine/preferences/QVPrefs.h"

#include "foundation/files/AKFileUtils.h"
#include "audio/format/QVAudioResourcePrefs.h"
#include "engine/preferences/QVPrefsClamp.h"
#include "engine/preferences/QVRealTimePrefs.h"
#include "engine/environment/QVStandardFolders.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>

namespace {

// Room for the members, a few more than registered.
constexpr unsigned int kPrefsMemberRoom = 90;

// The fade limits are used both by ClampSettings and by the single setters. Both must take them
// from here, otherwise a value accepted by a setter could be altered by the next full check.
constexpr double kFadeDurationMin = 0.0001;
constexpr double kFadeDurationMax = 0.01;
constexpr double kPluginWorkMaxDurationMin = 1.0;
constexpr double kPluginWorkMaxDurationMax = 600.0;
// The shortest overlap, and the block size up to which the whole block is.
constexpr unsigned long long kOlapsysFrameCountMin = 64;

// A user folder from the standard table, else (the table not built, as in
// tools that run without it) straight from the user's settings; empty unless
// the folder exists.
AKFilePath ExistingUserFolder(unsigned int folder, char const* name)
{
    // The table is asked first and the user's settings only when it answers empty. A table path
    // that is set but missing on disk does not try the second source: it gives an empty result.
    AKFilePath path = QVStandardFolders::GetStandardPath(folder);
    if (path.IsEmpty())
        path = AKFileUtils::GetStandardUserFolderPath(AKString(name));
    if (path.IsEmpty() || !AKFileUtils::DirExists(path))
        return AKFilePath();
    return path;
}

}  // namespace

// sShared is built during static initialisation, while gQVPrefs holds just its address and so is
// valid even earlier. Code in other static constructors may therefore have the pointer before the
// object behind it is filled.
QVPrefs QVPrefs::sShared(QVPrefs::SharedTag{});
QVPrefs* const gQVPrefs = &QVPrefs::sShared;

// The plain fields have no initialisers of their own, so they depend on registration for their
// zero values. The record format, its layout and the template are not registered and are therefore
// initialised here.
QVPrefs::QVPrefs()
    : mRecordSoundFormat(kQVNullAudioFormat), mRecordSoundFormatInfo(kQVNullAudioPCMInfo), mDefaultDocPrefs(nullptr)
{
    RegisterMembers();
}

// Delegates first, so registration has finished before the defaults are written; in the other
// order registration would zero them again. It calls ClampSettings and not CheckSettings, because
// the latter would write to the audio resources' shared object, which may not be constructed yet.
QVPrefs::QVPrefs(SharedTag) : QVPrefs()
{
    ApplyDefaults();
    ClampSettings();
    // The real-time copies are constant-initialised: they are there already.
    QVRealTimePrefs::sShared.Publish(*this);
}

template <class T>
void QVPrefs::Register(char const* key, T* field, uint32_t tag)
{
    // The parameter name is made in a copy, so the dotted key is still available for the second
    // argument. Every dot is replaced, not just the first.
    std::string name(key);
    for (char& c : name) {
        if (c == '.')
            c = '_';
    }
    mMembers.RegisterMember(AKString(name), AKString(key), field, tag);
}

// The last argument is the save tag, which decides whether a setting survives a restart. A new
// setting needs its line here, a value in ApplyDefaults and, if it has a range, a clamp in
// ClampSettings.
void QVPrefs::RegisterMembers()
{
    mMembers.Reserve(kPrefsMemberRoom);

    Register("General.AppUseConsole", &mGeneralAppUseConsole, 0);
    Register("General.NewDocAtStartup", &mGeneralNewDocAtStartup, 0);
    Register("General.InspFloatHighPrec", &mGeneralInspFloatHighPrec, 0);
    Register("General.MouseWheelReversed", &mGeneralMouseWheelReversed, 0);
    Register("General.ShowTooltips", &mGeneralShowTooltips, 0);
    Register("Internal.VerboseLevel", &mInternalVerboseLevel, 1);
    Register("Internal.ObjectNameCaseSensitive", &mInternalObjectNameCaseSensitive, 2);
    Register("Internal.ScriptTimeOutDuration", &mInternalScriptTimeOutDuration, 0);
    Register("Repository.DirPath", &mRepositoryDirPath, 1);
    Register("Repository.KeepMode", &mRepositoryKeepMode, 1);
    // Tag 2 keeps this flag out of the file, although the repository path and keep mode above it
    // are stored with tag 1.
    Register("Repository.Chosen", &mRepositoryChosen, 2);

    Register("Gui.FramesPerSecond", &mGuiFramesPerSecond, 0);
    Register("Gui.MainScaleFactorMode", &mGuiMainScaleFactorMode, 0);
    Register("Gui.ShowFPSGauges", &mGuiShowFPSGauges, 0);
    Register("Gui.LayerConstraint", &mGuiLayerConstraint, 0);
    Register("Gui.SlateConstraint", &mGuiSlateConstraint, 0);
    Register("Gui.BackgroundGridStep", &mGuiBackgroundGridStep, 2);
    Register("Gui.ShowBackgroundGrid", &mGuiShowBackgroundGrid, 0);
    Register("Gui.ShowSeqOverview", &mGuiShowSeqOverview, 0);
    Register("Gui.ShowMultiPlayerMap", &mGuiShowMultiPlayerMap, 0);
    Register("Gui.ShowSimpleHelpers", &mGuiShowSimpleHelpers, 0);
    Register("Gui.ShowWaveformHD", &mGuiShowWaveformHD, 2);
    Register("Gui.ShowObjectID", &mGuiShowObjectID, 0);

    Register("Provider.PreferSysReader", &mProviderPreferSysReader, 1);
    Register("Provider.UseMemoryMapping", &mProviderUseMemoryMapping, 1);
    Register("Provider.SimultaneousLoad", &mProviderSimultaneousLoad, 1);
    Register("Provider.SoundMaxSizeMB", &mProviderSoundMaxSizeMB, 1);
    Register("Provider.ReadBlockSizeMB", &mProviderReadBlockSizeMB, 1);
    // With tag 3 the envelope settings start from their defaults in each session, so a change made
    // at run time lasts only until the process ends.
    Register("Envelope.AlwaysAsWaveform", &mEnvelopeAlwaysAsWaveform, 3);
    Register("Envelope.MoreResolutionCoeff", &mEnvelopeMoreResolutionCoeff, 3);
    Register("Envelope.MemoryOptimizationLevel", &mEnvelopeMemoryOptimizationLevel, 3);

    Register("Sequence.NewAlwaysWithPlayer", &mSequenceNewAlwaysWithPlayer, 2);
    Register("Sequence.EditableTrackName", &mSequenceEditableTrackName, 1);
    Register("Sequence.FullSeqInLoopMode", &mSequenceFullSeqInLoopMode, 1);
    Register("Sequence.TreatExtraIntv", &mSequenceTreatExtraIntv, 2);
    Register("Sequence.SignificantDuration", &mSequenceSignificantDuration, 2);
    Register("Sequence.ScaleCoeffMin", &mSequenceScaleCoeffMin, 2);
    Register("Sequence.ScaleCoeffMax", &mSequenceScaleCoeffMax, 2);
    Register("Player.UseKeyboardFocus", &mPlayerUseKeyboardFocus, 0);
    Register("Player.FollowOnlyWhenPlay", &mPlayerFollowOnlyWhenPlay, 0);
    Register("Player.DefaultLoopMode", &mPlayerDefaultLoopMode, 1);
    Register("Player.SpeedMax", &mPlayerSpeedMax, 3);
    Register("Player.SpeedSubxMax", &mPlayerSpeedSubxMax, 3);
    Register("Player.RwdFwdSpeed", &mPlayerRwdFwdSpeed, 3);
    Register("Player.RwdFwdGainAttenuation", &mPlayerRwdFwdGainAttenuation, 3);
    Register("Player.ScratchEnabled", &mPlayerScratchEnabled, 1);
    Register("Player.ScratchAlgoMode", &mPlayerScratchAlgoMode, 3);
    Register("Player.ScratchSmoothness", &mPlayerScratchSmoothness, 3);
    Register("Player.ScratchAutoStopDelay", &mPlayerScratchAutoStopDelay, 3);
    Register("PlayerMulti.AutoPlayWhenScrub", &mPlayerMultiAutoPlayWhenScrub, 1);
    Register("PlayerMulti.CanCatchAtomicSub", &mPlayerMultiCanCatchAtomicSub, 0);
    Register("PlayerMulti.SpanConfinedInSel", &mPlayerMultiSpanConfinedInSel, 1);
    Register("PlayerMulti.MinSpanDuration", &mPlayerMultiMinSpanDuration, 1);
    Register("PlayerMulti.DefaultSpanDuration", &mPlayerMultiDefaultSpanDuration, 1);
    Register("PlayerMulti.DefaultSpeed", &mPlayerMultiDefaultSpeed, 1);

    Register("Preset.SchedulMinPeriod", &mPresetSchedulMinPeriod, 1);
    Register("Preset.RecallMaxDuration", &mPresetRecallMaxDuration, 1);
    Register("Preset.RecallDefaultDuration", &mPresetRecallDefaultDuration, 1);
    Register("Engine.ResamplingQuality", &mEngineResamplingQuality, 1);
    Register("Engine.BornFadeDuration", &mEngineBornFadeDuration, 1);
    Register("Engine.SpanFadeDuration", &mEngineSpanFadeDuration, 1);
    Register("Engine.ZoneFadeDuration", &mEngineZoneFadeDuration, 1);
    Register("Engine.OlapsysFadeDuration", &mEngineOlapsysFadeDuration, 1);
    Register("Engine.PluginWorkMaxDuration", &mEnginePluginWorkMaxDuration, 2);
    Register("PortAudio.OutDeviceName", &mPortAudioOutDeviceName, 0);
    Register("PortAudio.OutChannelsBitmap", &mPortAudioOutChannelsBitmap, 0);
    Register("PortAudio.SampleRate", &mPortAudioSampleRate, 0);
    Register("PortAudio.BufferSize", &mPortAudioBufferSize, 0);
    Register("Route.DefaultMixFurtherIn", &mRouteDefaultMixFurtherIn, 1);
    Register("Route.DefaultFillFurtherOut", &mRouteDefaultFillFurtherOut, 1);
    Register("Record.SoundFolderPath", &mRecordSoundFolderPath, 0);
    Register("Record.ModeOverwrite", &mRecordModeOverwrite, 2);
    Register("Bounce.ExportMaxDuration", &mBounceExportMaxDuration, 3);

    // The device names are stored but the count below is not, so a loaded file brings back the
    // names without a count.
    Register("Midi.InputDeviceNames", &mMidiInputDeviceNames, 0);
    Register("Midi.InputDeviceCount", &mMidiInputDeviceCount, 2);
    Register("Midi.ShowAdvanced", &mMidiShowAdvanced, 0);
    Register("Midi.LearnAnyChannel", &mMidiLearnAnyChannel, 0);
    Register("Midi.LearnAutoDisable", &mMidiLearnAutoDisable, 0);
    Register("Midi.LogRawMessages", &mMidiLogRawMessages, 0);
    Register("Osc.SendEnabled", &mOscSendEnabled, 0);
    Register("Osc.SendToHostName", &mOscSendToHostName, 0);
    Register("Osc.SendToHostPort", &mOscSendToHostPort, 0);
    Register("Osc.ReceiveEnabled", &mOscReceiveEnabled, 0);
    Register("Osc.ReceiveOnPort", &mOscReceiveOnPort, 0);
}

// Assigns the fields directly: nothing is marked as changed and nothing is published. The numbers
// written here already lie inside the ranges of ClampSettings, and must stay there, or the check
// that follows would quietly replace a default.
void QVPrefs::ApplyDefaults()
{
    mGeneralAppUseConsole = false;
    mGeneralNewDocAtStartup = true;
    mGeneralInspFloatHighPrec = false;
    mGeneralMouseWheelReversed = false;
    mGeneralShowTooltips = true;
    mInternalVerboseLevel = 1;
    mInternalObjectNameCaseSensitive = true;
    mInternalScriptTimeOutDuration = 10.0;
    mRepositoryDirPath.Clear();
    // Mode 2 is the third entry of the table in GetRepositoryKeepDurationInHours, 48 hours.
    mRepositoryKeepMode = 2;
    mRepositoryChosen = false;

    mGuiFramesPerSecond = 60;
    mGuiMainScaleFactorMode = 0;
    mGuiShowFPSGauges = false;
    mGuiLayerConstraint = 0;
    mGuiSlateConstraint = 0;
    mGuiBackgroundGridStep = 40;
    mGuiShowBackgroundGrid = true;
    mGuiShowSeqOverview = true;
    mGuiShowMultiPlayerMap = true;
    mGuiShowSimpleHelpers = true;
    mGuiShowWaveformHD = true;
    mGuiShowObjectID = false;

    mProviderPreferSysReader = true;
    mProviderUseMemoryMapping = true;
    mProviderSimultaneousLoad = 3;
    mProviderSoundMaxSizeMB = 2000;
    mProviderReadBlockSizeMB = 8;
    mEnvelopeAlwaysAsWaveform = false;
    mEnvelopeMoreResolutionCoeff = 2.0;
    mEnvelopeMemoryOptimizationLevel = 1;

    mSequenceNewAlwaysWithPlayer = true;
    mSequenceEditableTrackName = false;
    mSequenceFullSeqInLoopMode = false;
    mSequenceTreatExtraIntv = true;
    mSequenceSignificantDuration = 0.001;
    // The two coefficients are reciprocals, 1/16 and 16, so the default range reaches equally far
    // in both directions.
    mSequenceScaleCoeffMin = 0.0625;
    mSequenceScaleCoeffMax = 16.0;
    mPlayerUseKeyboardFocus = true;
    mPlayerFollowOnlyWhenPlay = false;
    mPlayerDefaultLoopMode = true;
    mPlayerSpeedMax = 8.0;
    mPlayerSpeedSubxMax = 4.0;
    mPlayerRwdFwdSpeed = 12.0;
    mPlayerRwdFwdGainAttenuation = 0.4;
    mPlayerScratchEnabled = true;
    mPlayerScratchAlgoMode = 2;
    mPlayerScratchSmoothness = 0.8;
    mPlayerScratchAutoStopDelay = 0.04;
    mPlayerMultiAutoPlayWhenScrub = true;
    mPlayerMultiCanCatchAtomicSub = false;
    mPlayerMultiSpanConfinedInSel = false;
    mPlayerMultiMinSpanDuration = 0.001;
    mPlayerMultiDefaultSpanDuration = 1.0;
    mPlayerMultiDefaultSpeed = 0.0;

    mPresetSchedulMinPeriod = 0.02;
    mPresetRecallMaxDuration = 20.0;
    mPresetRecallDefaultDuration = 2.0;
    mEngineResamplingQuality = 2;
    mEngineBornFadeDuration = 0.005;
    mEngineSpanFadeDuration = 0.005;
    mEngineZoneFadeDuration = 0.005;
    // At 44100 frames per second this is 220.5 frames, which EngineComputeOlapsysFrameCount rounds
    // up to 221.
    mEngineOlapsysFadeDuration = 0.005;
    mEnginePluginWorkMaxDuration = 10.0;
    mPortAudioOutDeviceName.Clear();
    mPortAudioOutChannelsBitmap = 3;
    mPortAudioSampleRate = 44100.0;
    mPortAudioBufferSize = 256;
    mRouteDefaultMixFurtherIn = true;
    mRouteDefaultFillFurtherOut = true;
    // An empty folder is a usable default: GetRecordSoundFolderPathResolved then looks for the
    // user's music folder, and after that the home folder.
    mRecordSoundFolderPath.Clear();
    mRecordModeOverwrite = false;
    mBounceExportMaxDuration = 7200.0;

    mMidiInputDeviceNames.Clear();
    mMidiInputDeviceCount = 0;
    mMidiShowAdvanced = false;
    mMidiLearnAnyChannel = true;
    mMidiLearnAutoDisable = true;
    mMidiLogRawMessages = false;
    mOscSendEnabled = false;
    mOscSendToHostName = "127.0.0.1";
    mOscSendToHostPort = 5432;
    mOscReceiveEnabled = false;
    mOscReceiveOnPort = 57120;

    // From here on the fields are outside the registry, so nothing that walks the registered
    // members resets them. Clearing both plug-in lists together keeps paths and flags matched.
    mRecordSoundFormat = QVAudioFormatFromAKString("aiff");
    mRecordSoundFormatInfo = QVAudioPCMInfoFromAKString("16");
    mPluginSearchPaths.Clear();
    mPluginSearchFlags.Clear();
    mDefaultDocPrefs.SetupDefaults();
}

// Leaves the change stamp where it was, so watchers of the stamp do not notice. ReplaceSettings
// with an instance holding the defaults is the way to have them noticed.
int QVPrefs::SetupDefaults()
{
    ApplyDefaults();
    return CheckSettings();
}

// Works on the fields in place, and runs after each generic setter as well as after loading.
// Setting one value can therefore move another that depends on it, which is why the bounds have to
// be clamped before the values that use them.
void QVPrefs::ClampSettings()
{
    QVPrefsClampUInt(&mInternalVerboseLevel, 0, 9);
    QVPrefsClampReal(&mInternalScriptTimeOutDuration, 1.0, 100.0);
    QVPrefsClampUInt(&mRepositoryKeepMode, 0, 5);

    QVPrefsClampUInt(&mGuiFramesPerSecond, 1, 200);
    QVPrefsClampUInt(&mGuiMainScaleFactorMode, 0, 2);
    QVPrefsClampUInt(&mGuiLayerConstraint, 0, 2);
    QVPrefsClampUInt(&mGuiSlateConstraint, 0, 2);
    QVPrefsClampUInt(&mGuiBackgroundGridStep, 2, 200);

    QVPrefsClampUInt(&mProviderSimultaneousLoad, 1, 20);
    QVPrefsClampUInt(&mProviderSoundMaxSizeMB, 1, 2040);
    QVPrefsClampUInt(&mProviderReadBlockSizeMB, 1, 128);
    QVPrefsClampReal(&mEnvelopeMoreResolutionCoeff, 0.5, 4.0);
    QVPrefsClampUInt(&mEnvelopeMemoryOptimizationLevel, 0, kQVEnvelopeMemoryOptimizationLevelMax);

    QVPrefsClampReal(&mSequenceSignificantDuration, 0.00001, 0.1);
    // Both coefficients get the same range, so the swap at the end cannot push either of them out
    // of it.
    QVPrefsClampReal(&mSequenceScaleCoeffMin, 0.01, 100.0);
    QVPrefsClampReal(&mSequenceScaleCoeffMax, 0.01, 100.0);
    QVPrefsClampReal(&mPlayerSpeedMax, 2.0, 16.0);
    QVPrefsClampReal(&mPlayerSpeedSubxMax, 2.0, 10.0);
    QVPrefsClampReal(&mPlayerRwdFwdSpeed, 8.0, 40.0);
    QVPrefsClampReal(&mPlayerRwdFwdGainAttenuation, 0.0, 1.0);
    QVPrefsClampReal(&mPlayerScratchSmoothness, 0.0, 1.0);
    QVPrefsClampReal(&mPlayerScratchAutoStopDelay, 0.01, 0.1);
    QVPrefsClampReal(&mPlayerMultiMinSpanDuration, 0.0001, 0.01);
    // The dependent ranges use the bounds clamped just above.
    QVPrefsClampReal(&mPlayerMultiDefaultSpanDuration, mPlayerMultiMinSpanDuration, 600.0);
    // Negative speeds are allowed down to the same magnitude. Lowering Player.SpeedMax from 8 to 4
    // also pulls a default speed of 6 down to 4, and one of -6 up to -4.
    QVPrefsClampReal(&mPlayerMultiDefaultSpeed, -mPlayerSpeedMax, mPlayerSpeedMax);

    QVPrefsClampReal(&mPresetSchedulMinPeriod, 0.01, 0.1);
    QVPrefsClampReal(&mPresetRecallMaxDuration, 1.0, 60.0);
    // The maximum is at least 1.0 after the line above, so this range cannot turn upside down.
    // With the maximum lowered to 1.0, a default of 2.0 becomes 1.0.
    QVPrefsClampReal(&mPresetRecallDefaultDuration, 0.1, mPresetRecallMaxDuration);
    QVPrefsClampUInt(&mEngineResamplingQuality, 0, 2);
    QVPrefsClampReal(&mEngineBornFadeDuration, kFadeDurationMin, kFadeDurationMax);
    QVPrefsClampReal(&mEngineSpanFadeDuration, kFadeDurationMin, kFadeDurationMax);
    QVPrefsClampReal(&mEngineZoneFadeDuration, kFadeDurationMin, kFadeDurationMax);
    QVPrefsClampReal(&mEngineOlapsysFadeDuration, kFadeDurationMin, kFadeDurationMax);
    QVPrefsClampReal(&mEnginePluginWorkMaxDuration, kPluginWorkMaxDurationMin, kPluginWorkMaxDurationMax);
    QVPrefsClampReal(&mPortAudioSampleRate, 100.0, 200000.0);
    QVPrefsClampUInt(&mPortAudioBufferSize, 8, 50000);
    QVPrefsClampReal(&mBounceExportMaxDuration, 1.0, 36000.0);

    mDefaultDocPrefs.CheckSettings();

    // The pair is put in order instead of being refused: setting the minimum to 20 while the
    // maximum is 16 ends with a minimum of 16 and a maximum of 20.
    if (mSequenceScaleCoeffMin > mSequenceScaleCoeffMax)
        std::swap(mSequenceScaleCoeffMin, mSequenceScaleCoeffMax);
}

void QVPrefs::ReplaceSettings(QVPrefs const& other)
{
    // Both stamps are read before the assignment, which overwrites this object's registry and its
    // stamp with those of the other.
    unsigned int const before = GetChangeStamp();
    unsigned int const theirs = other.GetChangeStamp();
    *this = other;
    // Going one past the larger stamp makes the new value differ from what watchers of either
    // instance last saw: 7 here and 12 there give 13.
    mMembers.SetChangeStamp((before > theirs ? before : theirs) + 1);
    CheckSettings();
}

int QVPrefs::CheckSettings()
{
    ClampSettings();
    // Working copies are clamped too, but a check on one of them must not replace the values the
    // running audio uses.
    if (this == &sShared)
        PublishAudioResourcePrefs();
    return 0;
}

double QVPrefs::GetGuiMainScaleFactor() const
{
    // The default branch serves mode 0 and also any value above 2 read before a clamp has run.
    switch (mGuiMainScaleFactorMode) {
    case 1:
        return 1.5;
    case 2:
        return 2.0;
    default:
        return 1.0;
    }
}

AKFilePath QVPrefs::GetRecordSoundFolderPathResolved() const
{
    // Only a copy is normalised; the stored setting keeps its text. The folder is looked up on
    // each call, so a configured folder that was missing is used again once it exists.
    AKFilePath path = mRecordSoundFolderPath;
    if (!path.IsEmpty()) {
        path.ForceDirectorySyntax();
        path.SimplifyPath();
    }
    if (!path.IsEmpty() && AKFileUtils::DirExists(path))
        return path;
    path = ExistingUserFolder(kQVStandardFolderMusic, "Music");
    if (!path.IsEmpty())
        return path;
    // The last resort can be empty as well, so callers must test the result before writing into
    // it.
    return ExistingUserFolder(kQVStandardFolderHome, "User");
}

unsigned int QVPrefs::GetRepositoryKeepDurationInHours() const
{
    // Indexed by keep mode; 168 and 720 hours are 7 and 30 days. The last entry is the largest
    // 32-bit value, so callers must treat it as no limit and not multiply it, for example into
    // seconds, in 32 bits.
    static unsigned int const kHours[] = {0, 2, 48, 168, 720, 4294967295u};
    // The index is limited here too, so a mode that has not been clamped reads the last entry and
    // not memory beyond the table.
    return kHours[mRepositoryKeepMode < 5 ? mRepositoryKeepMode : 5];
}

// Handles one setting without the full check, so no other field moves. That is enough because no
// other range depends on the settings passed here; one that bounds another setting needs
// SetSetting.
bool QVPrefs::SetClampedSeconds(double* setting, double seconds, double low, double high)
{
    // Not a number keeps the setting.
    if (std::isnan(seconds))
        return false;
    // The clamp runs on a local so that the comparison sees the final value. Asking for 0.5 s when
    // a fade already stands at its limit of 0.01 changes nothing, answers false and does not move
    // the stamp.
    double kept = seconds;
    QVPrefsClampReal(&kept, low, high);
    if (kept == *setting)
        return false;
    *setting = kept;
    Changed();
    PublishAudioResourcePrefs();
    return true;
}

bool QVPrefs::SetEngineBornFadeDuration(double seconds)
{
    return SetClampedSeconds(&mEngineBornFadeDuration, seconds, kFadeDurationMin, kFadeDurationMax);
}

// The new value takes effect on the overlap through publishing: EngineComputeOlapsysFrameCount
// reads the real-time copy, not this field.
bool QVPrefs::SetEngineOlapsysFadeDuration(double seconds)
{
    return SetClampedSeconds(&mEngineOlapsysFadeDuration, seconds, kFadeDurationMin, kFadeDurationMax);
}

bool QVPrefs::SetEnginePluginWorkMaxDuration(double seconds)
{
    return SetClampedSeconds(&mEnginePluginWorkMaxDuration, seconds, kPluginWorkMaxDurationMin,
                             kPluginWorkMaxDurationMax);
}

// The result never exceeds the block. At 44100 with a fade of 0.005 s, a block of 512 gives
// min(288, 221) = 221 frames, and a block of 256 gives min(160, 221) = 160.
unsigned long long QVPrefs::EngineComputeOlapsysFrameCount(unsigned long long blockFrames, double sampleRate)
{
    if (blockFrames <= kOlapsysFrameCountMin)
        return blockFrames;
    // Also run by a bounce worker preparing its document: the published copy.
    double const fadeFrames = std::ceil(sampleRate * QVRealTimePrefs::sShared.engineOlapsysFadeDuration.Get());
    // Written as a negated comparison so that a result that is not a number also lands here, as do
    // a zero or negative rate; each gets the minimum of 64.
    if (!(fadeFrames > static_cast<double>(kOlapsysFrameCountMin)))
        return kOlapsysFrameCountMin;
    // Since the block is larger than 64 here, this mean lies between 64 and the block size. For a
    // block of 65 it is 64.5, cut to 64 by the conversion, so the lower limit still holds.
    double const half = static_cast<double>(blockFrames + kOlapsysFrameCountMin) * 0.5;
    return static_cast<unsigned long long>(std::min(half, fadeFrames));
}

// Equal lists return early, so storing the same folders again does not cause another save. Paths
// and flags belong together by index but are set separately: a caller changing the number of paths
// must also set the flags.
bool QVPrefs::SetPluginSearchPaths(AKFilePathArray const& paths)
{
    if (paths == mPluginSearchPaths)
        return false;
    mPluginSearchPaths = paths;
    Changed();
    return true;
}

bool QVPrefs::SetPluginSearchFlags(QVPrefsUIntArray const& flags)
{
    if (flags == mPluginSearchFlags)
        return false;
    mPluginSearchFlags = flags;
    Changed();
    return true;
}

// Fills two destinations: the audio resources' plain copies and, for the shared instance, the
// real-time copies. A setting that the audio side reads has to be added to the matching copy,
// otherwise its setter changes the field without being heard.
void QVPrefs::PublishAudioResourcePrefs() const
{
    QVAudioResourcePrefs& audio = QVAudioResourcePrefs::sShared;
    audio.engineBornFadeDuration = mEngineBornFadeDuration;
    audio.enginePluginWorkMaxDuration = mEnginePluginWorkMaxDuration;
    PublishProviderPrefs();
    // What the audio path reads of the engine's own settings.
    if (this == &sShared)
        QVRealTimePrefs::sShared.Publish(*this);
}
