// AKTreeSelModelMgr: the dictionary form of the list, the custom players
// file and the log lines.

#include "tree/selection/AKTreeSelModelMgr.h"

#include "tree/AKEngineServices.h"
#include "foundation/files/AKDamagedFiles.h"
#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"

#include <string>

namespace {

char const kKeyModels[] = "Models";

}  // namespace

int AKTreeSelModelMgr::ReadFromDictionary(AKDictionary const& dictionary)
{
    // The old models go first, so a dictionary without a "Models" array leaves the list empty and
    // still answers 0. Replacing three models by two moves the stamp three times here: once for
    // the clearing and once per new model.
    RemoveAllModels();
    AKValue const& models = dictionary.GetValue(kKeyModels);
    if (!models.IsAKValueArray())
        return 0;
    for (AKValue const& entry : AKValueGetasAKValueArray(models)) {
        AKTreeSelModel* model = CreateModel(AKString());
        // A refused copy is logged where it is found; the model stays, empty.
        model->SetupFromDictionary(entry.IsAKDictionary() ? AKValueGetasAKDictionary(entry) : kAKNullDictionary);
    }
    return 0;
}

int AKTreeSelModelMgr::WriteToDictionary(AKDictionary* dictionary) const
{
    dictionary->Clear();
    AKValueArray models;
    for (AKTreeSelModel const* model : fModels) {
        AKDictionary modelDictionary;
        model->WriteToDictionary(&modelDictionary);
        // A model that holds no objects leaves its dictionary empty and is skipped: of three
        // models with an empty second one, two are stored and two come back on loading.
        if (!modelDictionary.IsEmpty())
            models.Push(AKValueSetasAKDictionary(modelDictionary));
    }
    if (!models.IsEmpty())
        dictionary->SetValue(kKeyModels, AKValueSetasAKValueArray(models));
    return 0;
}

int AKTreeSelModelMgr::LoadFromXmlFile(AKFilePath const& path)
{
    AKDictionary dictionary;
    // Read into a local dictionary first: a failure returns before ReadFromDictionary, whose first
    // step deletes the current models.
    int status = dictionary.LoadFromXmlFile(path, true);
    if (status != 0)
        return status;
    return ReadFromDictionary(dictionary);
}

int AKTreeSelModelMgr::SaveToXmlFile(AKFilePath const& path) const
{
    AKDictionary dictionary;
    WriteToDictionary(&dictionary);
    return dictionary.SaveToXmlFile(path, true);
}

AKFilePath AKTreeSelModelMgr::GetDefaultXmlFilePath()
{
    AKFilePath path = AKEngineServices::Get().GetSettingsFilePath(kAKTreeSelModelsFileName);
    // A path without its folder would name a file in the current folder.
    if (path.Path().IsEmpty())
        path.Clear();
    return path;
}

int AKTreeSelModelMgr::LoadFromDefaultXmlFile()
{
    AKFilePath path = GetDefaultXmlFilePath();
    // Each load judges the file afresh: a flag left from an earlier failure would keep
    // SaveToDefaultXmlFile refusing although the file is now missing or readable.
    fDefaultFileUnread = false;
    if (path.IsEmpty() || !AKFileUtils::FileExists(path))
        return 0;
    int const status = LoadFromXmlFile(path);
    // Never saved over: kept aside, so that the list saved at quit goes
    // beside it.
    if (status != 0 &&
        AKSetDamagedFileAside(path, "custom players file", status, "The list of custom players starts empty") != 0)
        fDefaultFileUnread = true;
    // The reader's code is answered even when the file was set aside, so the caller learns of the
    // failure while later saves stay allowed.
    return status;
}

int AKTreeSelModelMgr::SaveToDefaultXmlFile() const
{
    AKFilePath path = GetDefaultXmlFilePath();
    if (path.IsEmpty())
        return 0;
    if (fDefaultFileUnread)
        return AKLogError(kAKErrorFileCantWrite, "The unreadable custom players file \"%s\" is not written over",
                          path.c_str());
    return SaveToXmlFile(path);
}

void AKTreeSelModelMgr::LogInfo() const
{
    // One + at each end of 82 = signs makes a rule of 84 characters before the line break.
    std::string rule = "+" + std::string(82, '=') + "+\n";
    AKLog("%s", rule.c_str());
    AKLog("| Model-Manager has %u Model(s)\n", fModels.Count());
    AKLog("%s", rule.c_str());
    for (AKTreeSelModel const* model : fModels)
        model->LogInfo();
    AKLog("\n");
}
