// Steps shared by the readers and writers of document files.

#include "engine/documents/QVDocumentFilesProviderRollback.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/values/AKValueTyped.h"
#include "foundation/containers/ATArray.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/handler/QVTreeHandler.h"

namespace {

// Holds the steps around the reading of a document file's parts. The XML reader runs the version
// check before it touches the preferences, constructs the rollback just before it registers
// providers, and calls the finishing step only when the rest has loaded. A status of 0 means
// success; any other ends the step and goes to the caller. The upgrader is one pointer for the
// whole process, shared by all documents.
QVDocument::OldFileUpgrader sOldFileUpgrader = nullptr;

}  // namespace

void QVDocument::InstallOldFileUpgrader(OldFileUpgrader upgrader) { sOldFileUpgrader = upgrader; }

int QVDocumentFilesCheckVersion(unsigned long long version, char const* fileName)
{
    if (version == 0)
        return 0;
    // Compared at full width before the cast, which would turn 0x100000001 into 1. The XML reader
    // passes ~0ull for a version that is no unsigned number, so that is refused here too.
    if (version > 0xFFFFFFFFull ||
        !QVDocumentTypeMgr::sShared.CheckDocumentFileVersionSupported(static_cast<unsigned int>(version)))
        return AKLogError(kAKErrorChunkUnknownVersion, "In file \"%s\", chunk version number is unknown", fileName);
    return 0;
}

int QVDocumentFilesUpgradeIfOld(QVDocument* document, unsigned int version)
{
    if (version != 0)
        return 0;
    // Without an upgrader the tree stays as it was read.
    if (sOldFileUpgrader == nullptr)
        return 0;
    int const status = sOldFileUpgrader(document, version);
    if (status != 0)
        return status;
    AKLog("# DOCUMENT: Has detected old file format 0x%04X. Data has been updated.\n", version);
    return 0;
}

int QVDocumentFilesFinishRead(QVDocument* document, unsigned int version)
{
    // Not an undo step: the history opens later.
    if (QVTreeHandler* const handler = QVTreeHandlerOfDocument(document)) {
        int const status = handler->RebuildDefaultFoldersIfNeeded();
        if (status != 0)
            return status;
    }
    return QVDocumentFilesUpgradeIfOld(document, version);
}

AKDictionary const& QVDocumentFilesSubDictionary(AKDictionary const& file, char const* key)
{
    AKValue const& value = file.GetValue(key);
    // A value of another type counts as missing, so the caller reads an empty part.
    return value.IsAKDictionary() ? AKValueGetasAKDictionary(value) : kAKNullDictionary;
}

QVDocumentFilesProviderRollback::QVDocumentFilesProviderRollback() : mBefore(QVProviderMgr::sShared.GetProviderIDs()) {}

void QVDocumentFilesProviderRollback::Rollback()
{
    QVProviderMgr& providers = QVProviderMgr::sShared;
    ATArray<QVProvider*> added;
    for (QVProvider* provider : providers.GetProviders()) {
        bool known = false;
        for (unsigned int i = 0; i < mBefore.Count() && !known; ++i)
            known = mBefore[i] == provider->GetID();
        // With IDs 3 and 4 remembered and 3, 4 and 7 registered now, only 7 is collected. Removal
        // waits for the second loop, so the list isn't changed while it is walked.
        if (!known)
            added.Push(provider);
    }
    for (QVProvider* provider : added)
        providers.RemoveProvider(provider);
}
