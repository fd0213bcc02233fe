// The persistent forms of a playable, after the poolable's: the user
// parameters ("State"), then the plug-in slot ("Plugin"). Older documents
// name a few parameters differently; those keys are read when the current
// one is missing and never written.

#include "foundation/values/AKDictionary.h"
#include "foundation/files/ATNumbersLow.h"
#include "foundation/values/AKValueTyped.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/objects/QVKeptValueTable.h"
#include "audio/plugins/QVPluginInstance.h"
#include "engine/preferences/QVPrefs.h"

#include <cmath>
#include <utility>

namespace {

char const* const kKey_State = "State";
char const* const kKey_Play = "Play";
char const* const kKey_Loop = "Loop";
char const* const kKey_Stated = "Stated";
char const* const kKey_Mute = "Mute";
char const* const kKey_Solo = "Solo";
char const* const kKey_Volume = "Volume";
char const* const kKey_Panora = "Panora";
char const* const kKey_Fadio = "Fadio";
char const* const kKey_Speed = "Speed";
char const* const kKey_SpeedWow = "SpeedWow";
char const* const kKey_SpeedSubx = "SpeedSubx";
char const* const kKey_Phase = "Phase";
char const* const kKey_Time = "Time";
char const* const kKey_Span = "Span";
// Older documents: read, never written.
char const* const kKey_Wow = "Wow";
char const* const kKey_SpeedSubk = "SpeedSubk";
char const* const kKey_Subx = "Subx";
char const* const kKey_Apert = "Apert";

char const* const kKey_Plugin = "Plugin";
char const* const kKey_PluginUID = "UID";
char const* const kKey_PluginName = "Name";
char const* const kKey_PluginBypass = "Bypass";
char const* const kKey_PluginState = "State";

// The flags and the settings in the order both forms store them.
char const* const kFlagKeys[] = {kKey_Play, kKey_Loop, kKey_Stated, kKey_Mute, kKey_Solo};
char const* const kSettingKeys[] = {kKey_Volume,   kKey_Panora,    kKey_Fadio, kKey_Speed,
                                    kKey_SpeedWow, kKey_SpeedSubx, kKey_Phase};

// Three bools kept for the layout, written false and ignored.
constexpr unsigned int kUnusedFlagCount = 3;

// A real from the first of the keys that holds one; false when none does.
bool ReadReal(AKDictionary const& dictionary, std::initializer_list<char const*> keys, double* value)
{
    for (char const* key : keys) {
        if (AKValueGetasFloat64(dictionary.GetValue(key), value, true))
            return true;
    }
    return false;
}

double Limited(double value, double min, double max) { return value < min ? min : (value > max ? max : value); }

using KeptPlayable = QVObjectPlayable;

AKValue KeptFlag(bool flag) { return AKValueSetasBool(flag); }
AKValue KeptReal(double real) { return AKValueSetasFloat64(real); }

// The head from a kept-values dictionary, the current value for a missing
// one; time and span are put together, as a multi-player places its subs
// from its whole window.
bool SetPlayableHead(KeptPlayable& playable, AKDictionary const& values)
{
    double time = playable.GetUserTime();
    double span = playable.GetUserSpan();
    AKValueGetasFloat64(values.GetValue(kKey_Time), &time, false);
    AKValueGetasFloat64(values.GetValue(kKey_Span), &span, false);
    return std::isfinite(time) && std::isfinite(span) && playable.LowSetUserTimeAndSpan(time, span, false);
}

// The whole "State" group holds values that no command records: they change
// through the user operations only (faders, OSC, MIDI, scripts, the
// transport itself). Re-read in place by the history (undo and redo of a
// revision), the playable keeps them all as they are now, so that a step
// moves only what its command changed. A command sets only the head on
// purpose (a player dropped at a time, a custom player pasted at one) and
// records it; the transport is never given back: only transport gestures
// start sound. The plug-in slot is no row: the plug-in comes and goes with
// the steps, and its instance, with its settings, stays while they name it.
QVKeptValueRow<KeptPlayable> const kPlayableKeptRows[] = {
    {kKey_Play, [](KeptPlayable const& p) { return KeptFlag(p.IsUserPlay()); }, nullptr, true, false},
    {kKey_Loop, [](KeptPlayable const& p) { return KeptFlag(p.IsUserLoop()); }, nullptr, true, false},
    {kKey_Stated, [](KeptPlayable const& p) { return KeptFlag(p.IsUserStated()); }, nullptr, true, false},
    {kKey_Mute, [](KeptPlayable const& p) { return KeptFlag(p.IsUserMute()); }, nullptr, true, false},
    {kKey_Solo, [](KeptPlayable const& p) { return KeptFlag(p.IsUserSolo()); }, nullptr, true, false},
    {kKey_Volume, [](KeptPlayable const& p) { return KeptReal(p.GetUserVolume()); }, nullptr, true, false},
    {kKey_Panora, [](KeptPlayable const& p) { return KeptReal(p.GetUserPanora()); }, nullptr, true, false},
    {kKey_Fadio, [](KeptPlayable const& p) { return KeptReal(p.GetUserFadio()); }, nullptr, true, false},
    {kKey_Speed, [](KeptPlayable const& p) { return KeptReal(p.GetUserSpeed()); }, nullptr, true, false},
    {kKey_SpeedWow, [](KeptPlayable const& p) { return KeptReal(p.GetUserSpeedWow()); }, nullptr, true, false},
    {kKey_SpeedSubx, [](KeptPlayable const& p) { return KeptReal(p.GetUserSpeedSubx()); }, nullptr, true, false},
    {kKey_Phase, [](KeptPlayable const& p) { return KeptReal(p.GetUserPhase()); }, nullptr, true, false},
    {kKey_Time, [](KeptPlayable const& p) { return KeptReal(p.GetUserTime()); }, SetPlayableHead, true, true},
    // Put with the time when the dictionary holds both.
    {kKey_Span, [](KeptPlayable const& p) { return KeptReal(p.GetUserSpan()); },
     [](KeptPlayable& p, AKDictionary const& v) { return v.GetValue(kKey_Time).IsEmpty() && SetPlayableHead(p, v); },
     true, true},
};

QVKeptValueTable<KeptPlayable> const kPlayableKeptValues(kPlayableKeptRows);

// The plug-in slot as both forms store it: the instance's name, bypass and
// state when there is one, else what the document gave. The state is the
// stored block, or the instance's read into `block`.
struct StoredPlugin {
    AKString name;
    bool bypass;
    AKMemoryBlock const* state;
};

StoredPlugin StoredPluginOf(QVObjectPlayable const& playable, AKMemoryBlock* block)
{
    QVPluginInstance* const instance = playable.GetPluginInstance();
    if (instance == nullptr)
        return {playable.GetStoredPluginName(), playable.GetStoredPluginBypass(), &playable.GetStoredPluginState()};
    StoredPlugin const stored{instance->GetName(), instance->IsBypassed(), block};
    instance->GetStateRunningIfStale(block);
    return stored;
}

}  // namespace

// A value read from a document or a snapshot that is no finite number keeps
// the current value: it would poison the mix. So does a volume whose gain
// would not be finite. Only the dictionary form brings the settings within
// their ranges; the file form takes them as written. The index follows the
// order both forms store the settings in.
void QVObjectPlayable::LowReadSetting(unsigned int index, double value, bool limited)
{
    if (!std::isfinite(value))
        return;
    QVPrefs const& prefs = QVPrefs::sShared;
    double const speedMax = prefs.GetPlayerSpeedMax();
    double const subxMax = prefs.GetPlayerSpeedSubxMax();
    struct Setting {
        QVPlayableValue<double>* member;
        double min;
        double max;
    };
    Setting const settings[kSettingCount] = {{&mVolume, kQVEngineVolumeMin, kQVEngineVolumeMax},
                                             {&mPanora, kQVPlayablePanoraMin, kQVPlayablePanoraMax},
                                             {&mFadio, 0.0, kQVPlayableFadioMax},
                                             {&mSpeed, -speedMax, speedMax},
                                             {&mSpeedWow, 0.0, kQVPlayableSpeedWowMax},
                                             {&mSpeedSubx, -subxMax, subxMax},
                                             {&mPhase, 0.0, kQVPlayablePhaseMax}};
    Setting const& setting = settings[index];
    double const read = limited ? Limited(value, setting.min, setting.max) : value;
    if (index == 0 && !std::isfinite(QVPlayableGainFromVolume(read)))
        return;
    setting.member->Set(read);
}

void QVObjectPlayable::LowReadHead(QVPlayableValue<double>* member, double value)
{
    if (std::isfinite(value))
        member->Set(value);
}

// --- Dictionary form ---

int QVObjectPlayable::akmInitFromDictionary(AKDictionary const& dictionary, AKReadKind kind)
{
    int const status = QVObjectPoolable::akmInitFromDictionary(dictionary, kind);
    if (status != 0)
        return status;

    AKDictionary const& state = AKValueGetasAKDictionary(dictionary.GetValue(kKey_State));
    if (!state.IsEmpty()) {
        struct FlagKey {
            char const* key;
            QVPlayableValue<bool>* member;
        };
        for (FlagKey const& flag :
             {FlagKey{kKey_Play, &mPlay}, FlagKey{kKey_Loop, &mLoop}, FlagKey{kKey_Stated, &mStated},
              FlagKey{kKey_Mute, &mMute}, FlagKey{kKey_Solo, &mSolo}}) {
            bool value = false;
            if (AKValueGetasBool(state.GetValue(flag.key), &value, true))
                flag.member->Set(value);
        }
        // A copy comes in stopped: no command starts playback.
        if (AKReadKindComesInStopped(kind))
            mPlay.Set(false);
        std::initializer_list<char const*> const keys[kSettingCount] = {{kKey_Volume},
                                                                        {kKey_Panora},
                                                                        {kKey_Fadio},
                                                                        {kKey_Speed},
                                                                        {kKey_SpeedWow, kKey_Wow},
                                                                        {kKey_SpeedSubx, kKey_SpeedSubk, kKey_Subx},
                                                                        {kKey_Phase}};
        for (unsigned int i = 0; i < kSettingCount; ++i) {
            double value = 0.0;
            if (ReadReal(state, keys[i], &value))
                LowReadSetting(i, value, true);
        }
        double value = 0.0;
        if (ReadReal(state, {kKey_Time}, &value))
            LowReadHead(&mTime, value);
        if (ReadReal(state, {kKey_Span, kKey_Apert}, &value))
            LowReadHead(&mSpan, value);
    }
    mGain.Set(QVPlayableGainFromVolume(mVolume.Get()));
    mSpan.Set(LowCheckSpanDuration(mKind.Get(), mSpan.Get()));

    AKDictionary const& plugin = AKValueGetasAKDictionary(dictionary.GetValue(kKey_Plugin));
    if (!plugin.IsEmpty()) {
        AKValueGetasQVPluginDescUID(plugin.GetValue(kKey_PluginUID), &mPluginUID);
        AKValueGetasAKString(plugin.GetValue(kKey_PluginName), &mStoredPluginName);
        AKValueGetasBool(plugin.GetValue(kKey_PluginBypass), &mStoredPluginBypass, true);
        AKValueGetasBinary(plugin.GetValue(kKey_PluginState), &mStoredPluginState);
        LowUpdatePlugin(true);
    }
    return 0;
}

int QVObjectPlayable::akmWriteToDictionary(AKDictionary& dictionary) const
{
    int status = QVObjectPoolable::akmWriteToDictionary(dictionary);
    if (status != 0)
        return status;

    AKDictionary state;
    for (auto const& flag :
         {std::make_pair(kKey_Play, &mPlay), std::make_pair(kKey_Loop, &mLoop), std::make_pair(kKey_Stated, &mStated),
          std::make_pair(kKey_Mute, &mMute), std::make_pair(kKey_Solo, &mSolo)}) {
        if (status == 0)
            status = state.SetValue(flag.first, AKValueSetasBool(flag.second->Get()));
    }
    for (auto const& real :
         {std::make_pair(kKey_Volume, &mVolume), std::make_pair(kKey_Panora, &mPanora),
          std::make_pair(kKey_Fadio, &mFadio), std::make_pair(kKey_Speed, &mSpeed),
          std::make_pair(kKey_SpeedWow, &mSpeedWow), std::make_pair(kKey_SpeedSubx, &mSpeedSubx),
          std::make_pair(kKey_Phase, &mPhase), std::make_pair(kKey_Time, &mTime), std::make_pair(kKey_Span, &mSpan)}) {
        if (status == 0)
            status = state.SetValue(real.first, AKValueSetasFloat64(real.second->Get()));
    }
    if (status == 0)
        status = dictionary.SetValue(kKey_State, AKValueSetasAKDictionary(std::move(state)));
    if (status != 0 || mPluginUID == kQVNullPluginDescUID)
        return status;

    AKDictionary plugin;
    AKMemoryBlock block;
    StoredPlugin const stored = StoredPluginOf(*this, &block);
    status = plugin.SetValue(kKey_PluginUID, AKValueSetasQVPluginDescUID(mPluginUID));
    if (status == 0)
        status = plugin.SetValue(kKey_PluginName, AKValueSetasAKString(stored.name));
    if (status == 0)
        status = plugin.SetValue(kKey_PluginBypass, AKValueSetasBool(stored.bypass));
    if (status == 0)
        status = plugin.SetValue(kKey_PluginState, AKValueSetasBinary(*stored.state));
    if (status == 0)
        status = dictionary.SetValue(kKey_Plugin, AKValueSetasAKDictionary(std::move(plugin)));
    return status;
}

// --- Values that no command records (kPlayableKeptRows) ---

QVKeptValueTable<QVObjectPlayable> const& QVObjectPlayable::KeptValueTable() { return kPlayableKeptValues; }

void QVObjectPlayable::akmGrabKeptValues(AKDictionary& values) const
{
    QVObjectPoolable::akmGrabKeptValues(values);
    kPlayableKeptValues.Grab(*this, values);
}

bool QVObjectPlayable::akmSetKeptValues(AKDictionary const& values)
{
    bool const changed = QVObjectPoolable::akmSetKeptValues(values);
    return kPlayableKeptValues.Set(*this, values) || changed;
}

bool QVObjectPlayable::akmIsKeptValueRunning(AKString const& key) const { return key == AKString(kKey_Time); }

// --- Binary form ---

int QVObjectPlayable::akmInitFromFile(AKFile const& file, AKReadKind kind)
{
    int status = QVObjectPoolable::akmInitFromFile(file, kind);
    if (status != 0)
        return status;

    QVPlayableValue<bool>* const flags[] = {&mPlay, &mLoop, &mStated, &mMute, &mSolo};
    bool values[5] = {};
    for (unsigned int i = 0; status == 0 && i < 5; ++i)
        status = AKFileReadBool(file, &values[i]);
    if (status == 0)
        status = AKFileSkip(file, kUnusedFlagCount);
    double numbers[9] = {};
    for (unsigned int i = 0; status == 0 && i < 9; ++i)
        status = AKFileReadFloat64(file, &numbers[i]);
    if (status != 0)
        return status;
    // A value is taken as written unless the table keeps it (re-read in
    // place by the history, all of them); brought back by the history (undo
    // of a deletion, redo of a creation) or copied (duplicate, paste, copy
    // to) the playable comes in stopped, as it would from a document: no
    // command, undo or redo starts playback. Nothing here is written while a
    // block may read it.
    for (unsigned int i = 0; i < 5; ++i) {
        if (kPlayableKeptValues.Takes(kFlagKeys[i], kind))
            flags[i]->Set(values[i]);
    }
    if (AKReadKindComesInStopped(kind))
        mPlay.Set(false);
    for (unsigned int i = 0; i < kSettingCount; ++i) {
        if (kPlayableKeptValues.Takes(kSettingKeys[i], kind))
            LowReadSetting(i, numbers[i], false);
    }
    if (kPlayableKeptValues.Takes(kKey_Time, kind))
        LowReadHead(&mTime, numbers[7]);
    if (kPlayableKeptValues.Takes(kKey_Span, kind))
        LowReadHead(&mSpan, numbers[8]);
    if (kPlayableKeptValues.Takes(kKey_Volume, kind))
        mGain.Set(QVPlayableGainFromVolume(mVolume.Get()));

    QVPluginDescUID uid = kQVNullPluginDescUID;
    AKString name;
    unsigned int bypass = 0;
    AKMemoryBlock state;
    status = AKFileReadQVPluginDescUID(file, &uid);
    if (status == 0)
        status = AKFileReadAKString(file, &name);
    if (status != 0) {
        mStoredPluginBypass = false;
        return status;
    }
    status = AKFileReadUInt32(file, &bypass);
    if (status == 0)
        status = state.ReadFromFile(file);
    if (status != 0)
        return status;
    mPluginUID = uid;
    mStoredPluginName = name;
    mStoredPluginBypass = bypass != 0;
    mStoredPluginState.Swap(&state);
    LowUpdatePlugin(true);
    return 0;
}

int QVObjectPlayable::akmWriteToFile(AKFile& file) const
{
    int status = QVObjectPoolable::akmWriteToFile(file);
    for (QVPlayableValue<bool> const* flag : {&mPlay, &mLoop, &mStated, &mMute, &mSolo}) {
        if (status == 0)
            status = AKFileWriteBool(file, flag->Get());
    }
    for (unsigned int i = 0; status == 0 && i < kUnusedFlagCount; ++i)
        status = AKFileWriteBool(file, false);
    for (QVPlayableValue<double> const* real :
         {&mVolume, &mPanora, &mFadio, &mSpeed, &mSpeedWow, &mSpeedSubx, &mPhase, &mTime, &mSpan}) {
        if (status == 0)
            status = AKFileWriteFloat64(file, real->Get());
    }
    if (status != 0)
        return status;

    AKMemoryBlock block;
    StoredPlugin const stored = StoredPluginOf(*this, &block);
    status = AKFileWriteQVPluginDescUID(file, mPluginUID);
    if (status == 0)
        status = AKFileWriteAKString(file, stored.name);
    if (status == 0)
        status = AKFileWriteUInt32(file, stored.bypass ? 1u : 0u);
    if (status == 0)
        status = stored.state->WriteToFile(file);
    return status;
}
