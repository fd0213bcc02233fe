// AKTreeSelModel: construction, naming, the dictionary form and the log
// lines of one model.

#include "tree/selection/AKTreeSelModel.h"

#include "tree/objects/AKClass.h"
#include "tree/objects/AKClassArray.h"
#include "foundation/files/AKFileSystemText.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKSys.h"
#include "foundation/values/AKValueTyped.h"

#include <string>

namespace {

// Models are numbered from 101 on: IDs up to 100 never name a model.
AKModelID sLastModelID = 100;

char const kKeyModelName[] = "ModelName";
char const kKeyModelDate[] = "ModelDate";
char const kKeyClassSup[] = "ClassSup";
char const kKeyClasses[] = "Classes";
char const kKeyObjCount[] = "ObjCount";
char const kKeyObjects[] = "Objects";

unsigned long long CurrentDate()
{
    long long now = AKSys::GetCurrentDateAndTime();
    // The date is unsigned: a negative time converted directly would become a huge value, so it is
    // stored as 0.
    return now > 0 ? static_cast<unsigned long long>(now) : 0;
}

}  // namespace

AKTreeSelModel::AKTreeSelModel(AKString const& name)
    : AKTreeSelCache(kAKTreeSelCacheDictionaryForm), fModelID(++sLastModelID), fName(TreatedName(name)),
      fDate(CurrentDate())
{}

AKString AKTreeSelModel::TreatedName(AKString const& name)
{
    AKString treated = name;
    treated.RemoveExtraSpacesAndTabs();
    // Trimming comes first, so the blanks it removes use up none of the 64 characters.
    return AKEnginePathTextCutToCharacters(treated, kAKTreeSelModelNameMaxLength);
}

bool AKTreeSelModel::SetModelName(AKString const& name)
{
    AKString treated = TreatedName(name);
    // The treated form is compared: with the name "Walk" held, passing " Walk " changes nothing
    // and returns false.
    if (treated == fName)
        return false;
    fName = treated;
    return true;
}

int AKTreeSelModel::WriteToDictionary(AKDictionary* dictionary) const
{
    dictionary->Clear();
    // The object count alone is not enough: it can be above 0 while no top node wrote a
    // dictionary. In both cases the caller gets an emptied dictionary and status 0.
    if (IsEmpty() || GetDictionary().IsEmpty())
        return 0;
    AKString classes;
    GetClasses().GrabAsStringList(&classes, true);
    AKClass const* commonBaseClass = GetCommonBaseClass();
    // Without a common base class the key is still written, with an empty string.
    AKString classSup = commonBaseClass != nullptr ? commonBaseClass->GetClassID().GetName() : AKString();

    dictionary->SetValue(kKeyModelName, AKValueSetasAKString(fName));
    dictionary->SetValue(kKeyModelDate, AKValueSetasUInt(fDate));
    dictionary->SetValue(kKeyClassSup, AKValueSetasAKString(classSup));
    dictionary->SetValue(kKeyClasses, AKValueSetasAKString(classes));
    dictionary->SetValue(kKeyObjCount, AKValueSetasUInt(GetObjectCount()));
    dictionary->SetValue(kKeyObjects, AKValueSetasAKDictionary(GetDictionary()));
    return 0;
}

int AKTreeSelModel::SetupFromDictionary(AKDictionary const& dictionary)
{
    Clear();
    // Clear resets only what the base store holds, so the name and date are emptied here;
    // otherwise a missing key would leave the old value in place.
    fName.Clear();
    fDate = 0;

    AKValueGetasAKString(dictionary.GetValue(kKeyModelName), &fName);
    AKValueGetasUInt(dictionary.GetValue(kKeyModelDate), &fDate, false);
    AKClass const* commonBaseClass = AKClassOfID(AKValueGetasAKClassID(dictionary.GetValue(kKeyClassSup)));
    AKClassArray classes;
    classes.FillWithStringList(AKValueGetasAKString(dictionary.GetValue(kKeyClasses)), true);
    unsigned int objectCount = 0;
    AKValueGetasUInt(dictionary.GetValue(kKeyObjCount), &objectCount, false);
    // The copy is read straight into the store's own dictionary, which Clear emptied above.
    AKValueGetasAKDictionary(dictionary.GetValue(kKeyObjects), &GetDictionary());
    // These are only the file's claims. They are recorded first because CheckObjectsRead compares
    // them with the node dictionaries just read, and its status becomes the result.
    SetSummary(objectCount, classes, commonBaseClass);

    return CheckObjectsRead();
}

void AKTreeSelModel::LogInfo() const
{
    AKClass const* commonBaseClass = GetCommonBaseClass();
    AKLog("| ID:    %03u\n", fModelID);
    AKLog("| Name:  \"%s\"\n", fName.c_str());
    AKLog("| Date:  %llu\n", fDate);
    AKLog("| Type:  [%s]\n", commonBaseClass != nullptr ? commonBaseClass->GetDisplayName().c_str() : "");
    AKLog("| Count: %u\n", GetObjectCount());
    // The rule is 84 characters wide: 82 dashes between two plus signs.
    AKLog("+%s+\n", std::string(82, '-').c_str());
}
