// QVPluginPresetMgr: keys and the presets themselves.

#include "audio/plugins/QVPluginPresetMgr.h"

#include "foundation/files/AKFileSystemText.h"
#include "foundation/text/AKStringEncoding.h"
#include "foundation/system/AKSys.h"
#include "foundation/text/AKTextForms.h"
#include "foundation/values/AKValueTyped.h"
#include "audio/plugins/QVPluginMgr.h"

namespace {

constexpr char kKeyName[] = "Name";
constexpr char kKeyDate[] = "Date";
constexpr char kKeyState[] = "State";

}  // namespace

QVPluginPresetMgr QVPluginPresetMgr::sShared;

AKString QVPluginPresetMgr::_LowTreatInputName(AKString const& name)
{
    AKString treated = name;
    treated.RemoveExtraSpacesAndTabs();
    return AKEnginePathTextCutToCharacters(treated, kQVPluginPresetNameMaxLength);
}

AKString QVPluginPresetMgr::_LowGenerateKey(QVPluginDescUID uid)
{
    if (uid == kQVNullPluginDescUID)
        return AKString();
    unsigned char bytes[8];
    // Shifting gives the same key whatever the machine's byte order: UID 0x0102 yields the bytes
    // 02 01 00 00 00 00 00 00, so the key is "_0201000000000000".
    for (unsigned int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(uid >> (8 * i));
    return AKStringHexaFromBinaryData(bytes, sizeof(bytes), "_");
}

AKString QVPluginPresetMgr::_LowGenerateKey(AKString const& treatedName)
{
    if (treatedName.IsEmpty())
        return AKString();
    // The engine text is converted first, so the key depends on the UTF-8 bytes: "Ab" becomes
    // "_4162".
    AKString const utf8 = AKStringCopyWithEncoding(treatedName, kAKStringEncodingMacRoman, kAKStringEncodingUTF8);
    return AKStringHexaFromBinaryData(utf8.c_str(), utf8.Length(), "_");
}

AKString QVPluginPresetMgr::PresetKeyPath(QVPluginDescUID uid, AKString const& treatedName)
{
    AKString const uidKey = _LowGenerateKey(uid);
    AKString const nameKey = _LowGenerateKey(treatedName);
    // Both halves are required. A path made of the UID key alone would address the plug-in's whole
    // dictionary instead of one preset.
    if (uidKey.IsEmpty() || nameKey.IsEmpty())
        return AKString();
    AKString path = uidKey;
    // The dot separates the two dictionary levels. A dot inside a name can't split the path,
    // because it is already written as the hex digits 2E.
    path.Append(".").Append(nameKey);
    return path;
}

// The result points into mPresets, so don't keep it across a call that changes the presets.
AKDictionary const* QVPluginPresetMgr::PluginPresets(QVPluginDescUID uid) const
{
    AKString const uidKey = _LowGenerateKey(uid);
    return uidKey.IsEmpty() ? nullptr : mPresets.GetValue(uidKey).GetasAKDictionary();
}

int QVPluginPresetMgr::ReadFromDictionary(AKDictionary const& presets)
{
    mPresets = presets;
    return 0;
}

int QVPluginPresetMgr::WriteToDictionary(AKDictionary* presets) const
{
    if (presets != nullptr)
        *presets = mPresets;
    return 0;
}

bool QVPluginPresetMgr::ExistsPreset(QVPluginDescUID uid, AKString const& name) const
{
    AKString const path = PresetKeyPath(uid, _LowTreatInputName(name));
    return !path.IsEmpty() && mPresets.GetValue(path).IsAKDictionary();
}

bool QVPluginPresetMgr::GetPreset(QVPluginDescUID uid, AKString const& name, AKMemoryBlock* state) const
{
    if (state == nullptr)
        return false;
    // Emptied before the lookup, so a caller never keeps the bytes of an earlier preset when this
    // one isn't found.
    state->Clear();
    AKString const path = PresetKeyPath(uid, _LowTreatInputName(name));
    AKDictionary const* const preset = path.IsEmpty() ? nullptr : mPresets.GetValue(path).GetasAKDictionary();
    if (preset == nullptr || !preset->ContainsKey(kKeyState))
        return false;
    return AKValueGetasBinary(preset->GetValue(kKeyState), state);
}

bool QVPluginPresetMgr::AddPreset(QVPluginDescUID uid, AKString const& name, AKMemoryBlock const& state, bool overwrite)
{
    AKString const treated = _LowTreatInputName(name);
    AKString const path = PresetKeyPath(uid, treated);
    if (path.IsEmpty())
        return false;
    // Without overwrite, an existing preset is refused here, before anything is built or changed.
    if (!overwrite && mPresets.GetValue(path).IsAKDictionary())
        return false;
    // The entry is built afresh, so overwriting a preset also renews its date; RenamePreset copies
    // the old entry instead to keep it.
    AKDictionary preset;
    preset.SetValue(kKeyName, AKValueSetasAKString(treated));
    preset.SetValue(kKeyDate, AKValueSetasUInt(static_cast<unsigned long long>(AKSys::GetCurrentDateAndTime())));
    preset.SetValue(kKeyState, AKValueSetasBinary(state));
    // Creates the plug-in's dictionary when it has none.
    if (mPresets.SetValue(path, AKValueSetasAKDictionary(preset)) != 0)
        return false;
    // Set only once the value is stored, so a failed add doesn't cause a save by itself.
    mModified = true;
    return true;
}

bool QVPluginPresetMgr::RemovePreset(QVPluginDescUID uid, AKString const& name)
{
    AKString const path = PresetKeyPath(uid, _LowTreatInputName(name));
    if (path.IsEmpty() || !mPresets.GetValue(path).IsAKDictionary())
        return false;
    if (mPresets.RemoveValue(path) != 0)
        return false;
    // Looked up after the removal, to see what is left. Dropping an emptied dictionary keeps the
    // rule that GetPluginsThatHavePresets relies on: a plug-in with a dictionary has presets.
    AKDictionary const* const plugin = PluginPresets(uid);
    if (plugin != nullptr && plugin->IsEmpty())
        mPresets.RemoveValue(_LowGenerateKey(uid));
    mModified = true;
    return true;
}

bool QVPluginPresetMgr::RenamePreset(QVPluginDescUID uid, AKString const& oldName, AKString* newName, bool* nameTaken)
{
    if (nameTaken != nullptr)
        *nameTaken = false;
    if (newName == nullptr)
        return false;
    // Written back before the checks below, so the caller sees the name as it would be stored even
    // when the rename fails.
    AKString const treatedNew = _LowTreatInputName(*newName);
    *newName = treatedNew;
    AKString const oldPath = PresetKeyPath(uid, _LowTreatInputName(oldName));
    AKString const newPath = PresetKeyPath(uid, treatedNew);
    // Paths are compared after treatment, so renaming "Lead" to " Lead " fails here, and nameTaken
    // stays false because no other preset is in the way.
    if (oldPath.IsEmpty() || newPath.IsEmpty() || oldPath == newPath || PluginPresets(uid) == nullptr)
        return false;
    AKDictionary const* const old = mPresets.GetValue(oldPath).GetasAKDictionary();
    if (old == nullptr)
        return false;
    if (mPresets.GetValue(newPath).IsAKDictionary()) {
        if (nameTaken != nullptr)
            *nameTaken = true;
        return false;
    }
    // A copy, because old points into mPresets and storing the new entry below may move or change
    // what it points to.
    AKDictionary renamed = *old;
    // Only the name is replaced in the copy; the date and state come along unchanged.
    renamed.SetValue(kKeyName, AKValueSetasAKString(treatedNew));
    // The new entry is stored before the old one is removed, so a failure here leaves the preset
    // under its old name. The plug-in's dictionary also never becomes empty in between.
    if (mPresets.SetValue(newPath, AKValueSetasAKDictionary(renamed)) != 0)
        return false;
    mPresets.RemoveValue(oldPath);
    mModified = true;
    return true;
}

bool QVPluginPresetMgr::GetPluginsThatHavePresets(QVPluginDescArray* descs) const
{
    if (descs == nullptr)
        return false;
    descs->Clear();
    for (QVPluginDesc const& desc : QVPluginMgr::sShared.GetSortedPluginDescs()) {
        // A non-null dictionary is enough here, since RemovePreset deletes a plug-in's dictionary
        // together with its last preset.
        if (PluginPresets(desc.GetUID()) != nullptr)
            descs->Push(desc);
    }
    return !descs->IsEmpty();
}

bool QVPluginPresetMgr::GetPresetNamesForPlugin(QVPluginDescUID uid, AKStringArray* names,
                                                ATNumberArray<unsigned int, unsigned int, 32>* dates) const
{
    if (names != nullptr)
        names->Clear();
    if (dates != nullptr)
        dates->Clear();
    AKDictionary const* const plugin = PluginPresets(uid);
    if (plugin == nullptr || plugin->IsEmpty())
        return false;
    AKKeyValueIterator iterator(*plugin);
    AKString const* key = nullptr;
    AKValue const* value = nullptr;
    while (iterator.NextInPlace(&key, &value)) {
        AKDictionary const* const preset = value->GetasAKDictionary();
        // An entry that isn't a dictionary is skipped for both lists, so when both are asked for,
        // the name and the date at one index belong to the same preset.
        if (preset == nullptr)
            continue;
        if (names != nullptr)
            names->Push(AKValueGetasAKString(preset->GetValue(kKeyName)));
        if (dates != nullptr)
            dates->Push(AKValueGetasUInt(preset->GetValue(kKeyDate), false));
    }
    return true;
}
