#pragma once

// The XML form of a score document written by the document benchmarks:
// nodes of the object tree, and the whole form of a list of sequences over
// sounds 1 to n (provider k is the file soundPath(k)).

#include "engine/documents/QVDocumentTypeMgr.h"
#include "foundation/files/AKFilePath.h"
#include "foundation/values/AKDictionary.h"
#include "foundation/values/AKValueArray.h"
#include "foundation/values/AKValueTyped.h"

#include <functional>
#include <string>

namespace BenchDocumentForm {

// An object of that class, named unless the name is empty.
inline AKDictionary Node(char const* classID, std::string const& name)
{
    AKDictionary dictionary;
    dictionary.SetValue("Class", AKValueSetasAKString(AKString(classID)));
    if (!name.empty())
        dictionary.SetValue("Name", AKValueSetasAKString(AKString(name.c_str())));
    return dictionary;
}

inline void SetSubs(AKDictionary* dictionary, AKValueArray const& subs)
{
    dictionary->SetValue("Subs", AKValueSetasAKValueArray(subs));
}

// The document of those sequences, its sounds 1 to `sounds` at the paths
// given, of that file type.
inline AKDictionary Form(AKValueArray const& sequenceList, unsigned int sounds,
                         std::function<std::string(unsigned int)> const& soundPath, char const* fileType)
{
    AKDictionary sequenceFolder = Node("foldSeq", "");
    SetSubs(&sequenceFolder, sequenceList);
    AKValueArray rootSubs;
    rootSubs.Push(AKValueSetasAKDictionary(sequenceFolder));
    rootSubs.Push(AKValueSetasAKDictionary(Node("foldCrs", "")));
    rootSubs.Push(AKValueSetasAKDictionary(Node("foldTmp", "")));
    AKDictionary root = Node("root", "");
    SetSubs(&root, rootSubs);

    AKValueArray providers;
    for (unsigned int k = 1; k <= sounds; ++k) {
        AKDictionary fields;
        fields.SetValue("ID", AKValueSetasUInt(k));
        std::string const path = soundPath(k);
        fields.SetValue("Path", AKValueSetasAKFilePath(AKFilePath(path.c_str())));
        providers.Push(AKValueSetasAKDictionary(fields));
    }
    AKDictionary providerPart;
    providerPart.SetValue("Providers", AKValueSetasAKValueArray(providers));

    AKDictionary form;
    form.SetValue("FileType", AKValueSetasAKString(AKString(fileType)));
    form.SetValue("FileVers", AKValueSetasUInt(QVDocumentTypeMgr::sShared.GetDocumentsFileVersion()));
    form.SetValue("Providers", AKValueSetasAKDictionary(providerPart));
    form.SetValue("Objects", AKValueSetasAKDictionary(root));
    return form;
}

}  // namespace BenchDocumentForm
