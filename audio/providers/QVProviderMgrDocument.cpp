// QVProviderMgr: the providers documents use, and a document's "Providers"
// list.

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProviderMgr.h"

namespace {

// Finds which providers documents use and carries a document's "Providers" list in and out of a
// dictionary. The audio services mark one byte per used ID, and ListMarked turns those marks into
// providers in ID order, which the writer then saves. The reader registers each saved path and
// gives the renumberer pairs of saved and current IDs, since a sound can have another ID in this
// engine.
typedef ATNumberArray<unsigned char, unsigned char, 0> MarkArray;

// Reader and writer share these keys, so changing one leaves lists already saved under the old key
// unread.
constexpr char kKeyProviders[] = "Providers";
constexpr char kKeyID[] = "ID";
constexpr char kKeyPath[] = "Path";
constexpr char kKeyPathRel[] = "PathRel";
constexpr char kKeyInfo[] = "Info";

struct ReadEntry {
    // The ID saved in the document, not necessarily the one the provider has here.
    QVProviderID id;
    AKFilePath path;
    QVAudioInfo savedInfo;
};

}  // namespace

QVProviderID QVProviderMgr::LargestID() const
{
    QVProviderID largest = kQVNullProviderID;
    for (QVProvider* provider : mProviders)
        if (provider->GetID() > largest)
            largest = provider->GetID();
    return largest;
}

void QVProviderMgr::MarkDocument(MarkArray* marks, QVDocument const* document) const
{
    if (document != nullptr)
        QVAudioServices::Get().GrabActiveProviders(document, marks);
}

void QVProviderMgr::ListMarked(MarkArray const& marks, bool marked, ATArray<QVProvider*>* providers) const
{
    providers->Clear();
    // A copy is sorted, so mProviders keeps its own order.
    ATArray<QVProvider*> byID = mProviders;
    byID.Sort([](QVProvider* a, QVProvider* b) { return a->GetID() < b->GetID(); }, true);
    for (QVProvider* provider : byID) {
        QVProviderID const id = provider->GetID();
        // An ID past the end counts as unmarked: with 6 marks, ID 6 is listed only when `marked`
        // is false.
        bool const isMarked = id < marks.Count() && marks[id] != 0;
        if (isMarked == marked)
            providers->Push(provider);
    }
}

void QVProviderMgr::LowGrabActiveProvidersInDocument(ATArray<QVProvider*>* providers, QVDocument const* document) const
{
    if (providers == nullptr)
        return;
    MarkArray marks;
    // The ID itself is the index, so a largest ID of 12 needs 13 bytes.
    marks.SetCount(LargestID() + 1);
    MarkDocument(&marks, document);
    ListMarked(marks, true, providers);
}

void QVProviderMgr::GrabActiveProviderIDsInDocument(QVProviderIDArray* ids, QVDocument const* document) const
{
    if (ids == nullptr)
        return;
    ATArray<QVProvider*> providers;
    LowGrabActiveProvidersInDocument(&providers, document);
    ids->Clear();
    for (QVProvider* provider : providers)
        ids->Push(provider->GetID());
}

// Marks from all these documents gather in one array, so a provider is listed only if no open
// document and no private bounce document uses it.
void QVProviderMgr::LowGrabInactiveProvidersInAllDocuments(ATArray<QVProvider*>* providers) const
{
    if (providers == nullptr)
        return;
    MarkArray marks;
    marks.SetCount(LargestID() + 1);
    ATArray<QVDocument*> documents;
    QVAudioServices::Get().GetOpenDocuments(&documents);
    for (QVDocument* document : documents)
        MarkDocument(&marks, document);
    QVAudioServices::Get().GetBounceUsedPrivateDocuments(&documents);
    for (QVDocument* document : documents)
        MarkDocument(&marks, document);
    ListMarked(marks, false, providers);
}

// Adds to the providers already listed. Incomplete entries and collisions are only logged, and the
// result is 0 either way.
int QVProviderMgr::ReadMoreFromDictionary(AKDictionary const& dictionary, AKFilePath const& folder,
                                          QVProviderRenum* renum)
{
    if (renum != nullptr)
        renum->Clear();
    ATArray<ReadEntry> entries;
    AKValueArray const& list = AKValueGetasAKValueArray(dictionary.GetValue(kKeyProviders));
    for (AKValue const& element : list) {
        AKDictionary const& fields = AKValueGetasAKDictionary(element);
        if (fields.IsEmpty())
            continue;
        ReadEntry entry{kQVNullProviderID, AKFilePath(), kQVNullAudioInfo};
        // An ID of 0 counts as missing, so its entry is dropped with a warning.
        bool const hasID = AKValueGetasQVProviderID(fields.GetValue(kKeyID), &entry.id) && entry.id != 0;
        bool hasPath = AKValueGetasAKFilePath(fields.GetValue(kKeyPath), &entry.path) && !entry.path.IsEmpty();
        AKFilePath relative;
        bool const hasRelative = AKValueGetasAKFilePath(fields.GetValue(kKeyPathRel), &relative) && !relative.IsEmpty();
        entry.savedInfo.ReadFromValue(fields.GetValue(kKeyInfo), false);
        // The document and its sounds may have moved together.
        if (hasRelative && !AKFileUtils::FileExists(entry.path)) {
            // Tried only when the saved path has no file: with "a.wav" and folder "/new", a
            // missing "/old/a.wav" becomes "/new/a.wav". Working on a copy keeps the saved path if
            // this fails, and an entry with only a relative path becomes complete here.
            AKFilePath absolute = relative;
            if (absolute.MakeAbsolute(folder)) {
                entry.path = absolute;
                hasPath = true;
            }
        }
        if (hasID && hasPath)
            entries.Push(entry);
        else
            AKLogWarning(kQVWarningProviderIncompleteField, "Incomplete provider field in document file");
    }

    // The headers are left to the loader: a document of thousands of sounds
    // opens without reading them here, its tracks naming them meanwhile.
    bool collision = false;
    for (ReadEntry const& entry : entries) {
        // A path already listed gives its existing provider, so saved IDs 3 and 7 with the same
        // path both map to that one provider's ID.
        QVProvider* provider = RegisterProviderDescribedLater(entry.path, true);
        if (provider == nullptr) {
            // A path that gets no provider adds no pair to the renumberer and shares the single
            // warning after the loop.
            collision = true;
            continue;
        }
        // Kept so that WriteLinkedToDictionary can still save a description while the file's own
        // is not valid.
        provider->SetSavedInfo(entry.savedInfo);
        if (renum != nullptr && !renum->AddEntry(entry.id, provider->GetID()))
            collision = true;
    }
    if (collision)
        AKLogWarning(kQVWarningProviderRenumberCollision,
                     "Collision detected between IDs in the provider-renumberer while parsing document");
    return 0;
}

int QVProviderMgr::WriteLinkedToDictionary(AKDictionary* dictionary, AKFilePath const& folder,
                                           QVDocument const* document) const
{
    if (dictionary == nullptr)
        return 0;
    ATArray<QVProvider*> providers;
    LowGrabActiveProvidersInDocument(&providers, document);
    AKValueArray list;
    for (QVProvider* provider : providers) {
        AKDictionary fields;
        fields.SetValue(kKeyID, AKValueSetasQVProviderID(provider->GetID()));
        fields.SetValue(kKeyPath, AKValueSetasAKFilePath(provider->GetPath()));
        AKFilePath relative = provider->GetPath();
        relative.MakeRelative(folder);
        fields.SetValue(kKeyPathRel, AKValueSetasAKFilePath(relative));
        AKValue info;
        // A sound still undescribed or lost has no valid file info, so the info read from its
        // document is written back instead of being lost on saving.
        QVAudioInfo const& shape = provider->GetFileInfo().IsValid()
                                       ? static_cast<QVAudioInfo const&>(provider->GetFileInfo())
                                       : provider->GetSavedInfo();
        shape.WriteToValue(&info);
        fields.SetValue(kKeyInfo, info);
        list.Push(AKValueSetasAKDictionary(fields));
    }
    // With no provider in use the key is left untouched, so a value already in the dictionary
    // stays.
    if (!list.IsEmpty())
        dictionary->SetValue(kKeyProviders, AKValueSetasAKValueArray(list));
    return 0;
}
