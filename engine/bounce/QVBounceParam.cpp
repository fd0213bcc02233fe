/*
 * Fills, stores and validates the settings a bounce is written with. Values start from the current
 * preferences, are overlaid key by key from a document's settings, and are then brought into range
 * by Check; WriteToDictionary stores them back. CanApply is the last gate before a job: it
 * corrects nothing and tests the ranges again, because the fields are public and Check leaves the
 * format and PCM layout alone.
 */
#include "engine/bounce/QVBounceParam.h"

#include "foundation/values/AKValueTyped.h"
#include "audio/format/QVAudioChannelsBitmap.h"
#include "engine/environment/QVLocale.h"
#include "engine/preferences/QVPrefs.h"

#include <algorithm>

namespace {

// Read from the preferences at each call, so a duration accepted earlier can be refused once the
// preference is lowered.
double DurationMax() { return QVPrefs::sShared.GetBounceExportMaxDuration(); }

}  // namespace

char const* QVBounceParam::Name() { return QVLocaleGetString("Bounce"); }

void QVBounceParam::SetupFromCurrentPrefs()
{
    QVPrefs const& prefs = QVPrefs::sShared;
    soundFormat = prefs.GetRecordSoundFormat();
    pcmInfo = prefs.GetRecordSoundFormatInfo();
    // Taken as found: Check is not called here, so a count or rate outside the bounds stays until
    // CanApply refuses it.
    channelCount =
        static_cast<unsigned int>(QVAudioChannelsBitmapGetChannelCount(prefs.GetPortAudioOutChannelsBitmap()));
    sampleRate = prefs.GetPortAudioSampleRate();
    duration = 0.0;
    trackIndexes.Clear();
}

void QVBounceParam::SetupFromDictionary(AKDictionary const& settings)
{
    // Copied by value because SetupFromCurrentPrefs clears the list; without the copy a reload
    // would go back to all tracks.
    QVBounceTrackIndexes const tracks = trackIndexes;
    SetupFromCurrentPrefs();
    trackIndexes = tracks;
    AKString const bounceKey(kQVBounceParamKey);
    if (!settings.ContainsKey(bounceKey))
        return;
    AKDictionary bounce;
    // A value that is not a dictionary, or an empty one, counts as absent: the plain preferences
    // stand, and Check is not reached.
    if (!AKValueGetasAKDictionary(settings.GetValue(bounceKey), &bounce) || bounce.IsEmpty())
        return;
    AKString const formatKey(kQVBounceParamKeySoundFormat);
    if (bounce.ContainsKey(formatKey))
        AKValueGetasQVAudioFormat(bounce.GetValue(formatKey), &soundFormat);
    AKString const pcmKey(kQVBounceParamKeySoundFormatInfo);
    if (bounce.ContainsKey(pcmKey))
        AKValueGetasQVAudioPCMInfo(bounce.GetValue(pcmKey), &pcmInfo);
    AKString const channelsKey(kQVBounceParamKeyChannelCount);
    if (bounce.ContainsKey(channelsKey))
        AKValueGetasUInt(bounce.GetValue(channelsKey), &channelCount, true);
    AKString const rateKey(kQVBounceParamKeySampleRate);
    if (bounce.ContainsKey(rateKey))
        AKValueGetasFloat64(bounce.GetValue(rateKey), &sampleRate, true);
    AKString const durationKey(kQVBounceParamKeyDuration);
    if (bounce.ContainsKey(durationKey))
        AKValueGetasFloat64(bounce.GetValue(durationKey), &duration, true);
    Check();
}

void QVBounceParam::WriteToDictionary(AKDictionary* settings) const
{
    AKDictionary bounce;
    bounce.SetValue(AKString(kQVBounceParamKeySoundFormat), AKValueSetasQVAudioFormat(soundFormat));
    bounce.SetValue(AKString(kQVBounceParamKeySoundFormatInfo), AKValueSetasQVAudioPCMInfo(pcmInfo));
    bounce.SetValue(AKString(kQVBounceParamKeyChannelCount), AKValueSetasUInt(channelCount));
    bounce.SetValue(AKString(kQVBounceParamKeySampleRate), AKValueSetasFloat64(sampleRate));
    bounce.SetValue(AKString(kQVBounceParamKeyDuration), AKValueSetasFloat64(duration));
    settings->SetValue(AKString(kQVBounceParamKey), AKValueSetasAKDictionary(bounce));
}

void QVBounceParam::Check()
{
    channelCount = std::clamp(channelCount, 1u, kQVBounceChannelCountMax);
    // The test is negated because a NaN fails every comparison, and std::min below would let it
    // through. 4000 becomes 8000, 384000 becomes 192000.
    if (!(sampleRate >= kQVBounceSampleRateMin))  // NaN too
        sampleRate = kQVBounceSampleRateMin;
    sampleRate = std::min(sampleRate, kQVBounceSampleRateMax);
    // std::clamp needs its low bound not to exceed its high one, so the maximum is raised to 0.01
    // if the preference is smaller. A duration of 0.004 becomes 0.01; a negative one stays as it
    // is.
    if (duration > 0.0)
        duration = std::clamp(duration, kQVBounceDurationMin, std::max(kQVBounceDurationMin, DurationMax()));
    else if (!(duration <= 0.0))  // NaN: until silence
        duration = 0.0;
}

// The chain stops at the first failure, and an empty text is what signals success, so each branch
// must set a message. A NaN duration passes both duration tests and is later treated as until
// silence.
bool QVBounceParam::CanApply(AKString* message) const
{
    AKString text;
    if (soundFormat == kQVNullAudioFormat)
        text.Assign("Undefined sound-file format");
    else if (channelCount == 0)
        text.Assign("No channel (1 at least)");
    else if (channelCount > kQVBounceChannelCountMax)
        text.Assignf("Too many channels (%u at maximum)", kQVBounceChannelCountMax);
    else if (!(sampleRate >= kQVBounceSampleRateMin))
        text.Assignf("Sample-Rate is too small (%.0lf at least)", kQVBounceSampleRateMin);
    else if (sampleRate > kQVBounceSampleRateMax)
        text.Assignf("Sample-Rate is too big (%.0lf at maximum)", kQVBounceSampleRateMax);
    else if (duration > 0.0 && duration < kQVBounceDurationMin)
        text.Assignf("Duration is too small (%.3lf second at least)", kQVBounceDurationMin);
    else if (duration > 0.0 && duration > DurationMax())
        text.Assignf("Duration is too big (%.0lf seconds at maximum)", DurationMax());
    else if (!QVAudioPCMInfoIsValid(pcmInfo))
        text.Assign("Invalid sound-file PCM info");
    else if (!GetSoundFileInfo().IsValid() || GetSoundFileInfo().format == kQVNullAudioFormat)
        text.Assign("Invalid sound-file info");
    if (message != nullptr)
        *message = text;
    return text.IsEmpty();
}

QVAudioFileInfo QVBounceParam::GetSoundFileInfo() const
{
    QVAudioFileInfo info;
    // A refused setup yields cleared info rather than a half-filled one, which lets CanApply
    // report it as invalid.
    if (!info.SetupForWrite(soundFormat, channelCount, sampleRate, pcmInfo, 0.0))
        info.Clear();
    return info;
}

AKString QVBounceParam::GetSoundFileExtension() const { return QVAudioFormatGetFileExtension(soundFormat); }
