// QVEngineServices: the lower layers' calls, forwarded to the engine's managers.

#include "engine/services/QVEngineServices.h"

#include "tree/AKTree.h"
#include "engine/audio/QVAudioSource.h"
#include "engine/bounce/QVBounceMgr.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentProviderMarks.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/environment/QVLibBasicOptions.h"
#include "engine/environment/QVLocale.h"
#include "engine/objects/QVObjectPlayable.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/environment/QVStandardFolders.h"

// One object serves both service interfaces. The lower layers reach it only between Install and
// Uninstall, or until its destructor runs.
QVEngineServices QVEngineServices::sShared;

QVEngineServices::~QVEngineServices() { UninstallSelf(); }

// Registers the same object under each interface, then the maker of audio sources. UninstallSelf
// has to undo each of these steps, so a hook added here needs its counterpart there.
void QVEngineServices::Install()
{
    AKEngineServices::Install(&sShared);
    QVAudioServices::Install(&sShared);
    // Every document made from here on plays through an audio source.
    QVDocumentAudioSource::InstallMaker(&QVAudioSource::Make);
}

void QVEngineServices::Uninstall() { sShared.UninstallSelf(); }

// Shared by Uninstall and the destructor. Each hook is withdrawn only if it is still the one
// Install set, so services or a maker that someone else installed in the meantime stay in place.
void QVEngineServices::UninstallSelf() const
{
    // Never leave a layer asking a destroyed object.
    if (&AKEngineServices::Get() == this)
        AKEngineServices::Install(nullptr);
    if (&QVAudioServices::Get() == this)
        QVAudioServices::Install(nullptr);
    // The maker is a function and not tied to an object, so it is compared with
    // QVAudioSource::Make instead of this.
    if (QVDocumentAudioSource::GetMaker() == &QVAudioSource::Make)
        QVDocumentAudioSource::InstallMaker(nullptr);
}

void QVEngineServices::GetAuthoChildClasses(unsigned int documentType, AKClassArray* classes) const
{
    QVDocumentTypeMgr::sShared.GetDocumentTypeInfo(documentType).GetAuthoChildClasses(classes);
}

bool QVEngineServices::IsValidDocumentType(unsigned int documentType) const
{
    return QVDocumentTypeMgr::sShared.IsValidDocumentType(documentType);
}

// The path lies in the same standard folder as the default preferences file.
AKFilePath QVEngineServices::GetSettingsFilePath(AKString const& name) const
{
    return QVStandardFolders::GetStandardFilePath(kQVStandardFolderSettings, name);
}

bool QVEngineServices::IsRealTimeLoadingOn() const { return gQVLib.realTime; }

bool QVEngineServices::IsWaveformBuildingOn() const { return gQVLib.waveform; }

// Follows the same flag as IsRealTimeLoadingOn, so the two answers can't differ.
bool QVEngineServices::AreSoundsReadOffMainThread() const { return gQVLib.realTime; }

char const* QVEngineServices::LocaleGetString(char const* text) const { return QVLocaleGetString(text); }

// Replaces the caller's array instead of adding to it. A null array is ignored.
void QVEngineServices::GetOpenDocuments(ATArray<QVDocument*>* documents) const
{
    if (documents != nullptr)
        *documents = QVDocumentMgr::sShared.GetDocuments();
}

void QVEngineServices::GetBounceUsedPrivateDocuments(ATArray<QVDocument*>* documents) const
{
    QVBounceMgr::sShared.GetCurrentUsedPrivateDocuments(documents);
}

void QVEngineServices::GrabActiveProviders(QVDocument const* document,
                                           ATNumberArray<unsigned char, unsigned char, 0>* marks) const
{
    QVDocumentProviderMarks::GrabActiveProviders(document, marks);
}

// Passes the same marks to two groups of documents, the open ones and the private ones a bounce is
// using. Telling only the first would leave a running bounce without the news.
void QVEngineServices::SoundsDescribed(ATNumberArray<unsigned char, unsigned char, 0> const& described) const
{
    for (QVDocument* document : QVDocumentMgr::sShared.GetDocuments())
        QVDocumentProviderMarks::SoundsDescribed(document, described);
    // A bounce's copy of a sequence may name them too.
    ATArray<QVDocument*> bounced;
    QVBounceMgr::sShared.GetCurrentUsedPrivateDocuments(&bounced);
    for (QVDocument* document : bounced)
        QVDocumentProviderMarks::SoundsDescribed(document, described);
}

// --- Plug-ins ---

QVAudioInfo QVEngineServices::GetCurrentAudioInfo() const { return QVDocumentMgr::sShared.GetCurrentAudioInfo(); }

// Either output may be null when the caller wants only the other one.
void QVEngineServices::GetPluginSearchPrefs(AKFilePathArray* paths, QVPluginSearchFlagArray* flags) const
{
    if (paths != nullptr)
        *paths = QVPrefs::sShared.GetPluginSearchPaths();
    if (flags != nullptr)
        *flags = QVPrefs::sShared.GetPluginSearchFlags();
}

// These are two separate changes, paths first: between the two calls the new paths stand beside
// the old flags.
void QVEngineServices::SetPluginSearchPrefs(AKFilePathArray const& paths, QVPluginSearchFlagArray const& flags) const
{
    QVPrefs::sShared.SetPluginSearchPaths(paths);
    QVPrefs::sShared.SetPluginSearchFlags(flags);
}

// Finds the object that carries the plug-in instance and gives its document and node IDs, which
// GetPlayableByIDs can later turn back into pointers. When no object carries it, the outputs are
// left untouched, so the caller must test the result before using them.
bool QVEngineServices::FindPlayableWithPlugin(QVPluginInstance const& instance, QVDocumentID* documentID,
                                              AKNodeID* nodeID) const
{
    // Filled in by the search, and used only once a playable has been found.
    QVDocument* document = nullptr;
    QVObjectPlayable const* const playable = QVObjectPlayable::FindCarrierOfPlugin(instance, &document);
    if (playable == nullptr)
        return false;
    if (documentID != nullptr)
        *documentID = document->GetDocumentID();
    if (nodeID != nullptr)
        *nodeID = playable->NodeOwnerID();
    return true;
}

// Both steps must succeed: the ID must name a document, and its tree must give a QVObjectPlayable
// for the node. An unknown document skips the tree lookup and gives false.
bool QVEngineServices::GetPlayableByIDs(QVDocumentID documentID, AKNodeID nodeID, QVDocument** document,
                                        QVObjectPlayable** playable) const
{
    QVDocument* const found = QVDocumentMgr::sShared.GetDocumentByID(documentID);
    QVObjectPlayable* const object =
        found != nullptr ? found->GetTree()->GetObjectT<QVObjectPlayable>(nodeID) : nullptr;
    // Depends on the object and not on the document: when the document exists but the node isn't
    // found, the caller gets null here too. The outputs are thus both set or both null, unlike
    // those of FindPlayableWithPlugin, which a failure leaves alone.
    if (document != nullptr)
        *document = object != nullptr ? found : nullptr;
    if (playable != nullptr)
        *playable = object;
    return object != nullptr;
}
