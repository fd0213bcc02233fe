// QVAudioServices: the do-nothing answers and the installed services.

#include "audio/services/QVAudioServices.h"

#include <atomic>

namespace {

// Never destroyed: the services may still be asked while statics are torn down.
QVAudioServices const& DefaultServices()
{
    // Built on the first call; the language guarantees that threads arriving together construct it
    // once and all see the same object.
    static QVAudioServices const* const sDefault = new QVAudioServices();
    return *sDefault;
}

// Null means that nothing is installed. The initialiser is a constant, so the pointer is ready
// before any dynamic static constructor runs.
std::atomic<QVAudioServices const*> sInstalled{nullptr};

}  // namespace

AKFilePath QVAudioServices::GetSettingsFilePath(AKString const&) const { return AKFilePath(); }

QVAudioInfo QVAudioServices::GetCurrentAudioInfo() const { return kQVNullAudioInfo; }

void QVAudioServices::GetPluginSearchPrefs(AKFilePathArray* paths, QVPluginSearchFlagArray* flags) const
{
    if (paths != nullptr)
        paths->Clear();
    if (flags != nullptr)
        flags->Clear();
}

void QVAudioServices::SetPluginSearchPrefs(AKFilePathArray const&, QVPluginSearchFlagArray const&) const {}

bool QVAudioServices::FindPlayableWithPlugin(QVPluginInstance const&, QVDocumentID*, AKNodeID*) const { return false; }

// Both results are cleared before returning false, so a caller that ignores the answer finds null
// rather than a leftover pointer.
bool QVAudioServices::GetPlayableByIDs(QVDocumentID, AKNodeID, QVDocument** document, QVObjectPlayable** playable) const
{
    if (document != nullptr)
        *document = nullptr;
    if (playable != nullptr)
        *playable = nullptr;
    return false;
}

bool QVAudioServices::IsRealTimeLoadingOn() const { return false; }

bool QVAudioServices::IsWaveformBuildingOn() const { return false; }

bool QVAudioServices::AreSoundsReadOffMainThread() const { return true; }

// Hands back the caller's own pointer, so the result lives only as long as the argument does.
char const* QVAudioServices::LocaleGetString(char const* text) const { return text; }

void QVAudioServices::GetOpenDocuments(ATArray<QVDocument*>* documents) const
{
    if (documents != nullptr)
        documents->Clear();
}

void QVAudioServices::GetBounceUsedPrivateDocuments(ATArray<QVDocument*>* documents) const
{
    if (documents != nullptr)
        documents->Clear();
}

void QVAudioServices::GrabActiveProviders(QVDocument const*, ATNumberArray<unsigned char, unsigned char, 0>*) const {}

void QVAudioServices::SoundsDescribed(ATNumberArray<unsigned char, unsigned char, 0> const&) const {}

void QVAudioServices::Install(QVAudioServices const* services)
{
    // The release store pairs with the acquire load in Get: a thread that sees the new pointer
    // also sees the object behind it fully constructed.
    sInstalled.store(services, std::memory_order_release);
}

QVAudioServices const& QVAudioServices::Get()
{
    // Loaded once into a local, so the null test and the dereference use the same pointer even if
    // Install runs in between.
    QVAudioServices const* services = sInstalled.load(std::memory_order_acquire);
    return services != nullptr ? *services : DefaultServices();
}
