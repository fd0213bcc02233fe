// QVDocumentMgr: registration, look-ups, paths and closing of the open documents.

#include "engine/documents/QVDocumentMgr.h"

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKSys.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "audio/providers/QVProviderMgr.h"

namespace {

constexpr unsigned int kReservedDocuments = 20;

}  // namespace

QVDocumentMgr QVDocumentMgr::sShared;

QVDocumentMgr::QVDocumentMgr() : mClock(&AKSys::GetCurrentApplicationTimeMicroSec)
{
    mDocuments.Reserve(kReservedDocuments);
    mCachedIDs.Reserve(kReservedDocuments);
    mAudioInfo.Setup(kQVDocumentMgrDefaultChannelCount, kQVDocumentMgrDefaultBlockFrameCount,
                     kQVDocumentMgrDefaultSampleRate);
}

QVDocumentMgr::~QVDocumentMgr() = default;

// --- Registration ---

void QVDocumentMgr::AddDocument(QVDocument* document)
{
    if (document == nullptr || LowFindIn(mDocuments, document->GetDocumentID()) != nullptr)
        return;
    QVDocumentAudioSource* const source = document->GetAudioSource();
    if (source != nullptr && document->IsRealTimeAudio() && mAudioPrepared)
        source->PrepareAudioResources(mAudioInfo);
    {
        QVDocumentMgrBusyGate::ChangeScope change(mGate);
        std::lock_guard<std::mutex> lock(mListMutex);
        mDocuments.Push(document);
    }
    if (document->IsInitialized())
        ListDocument(document);
}

void QVDocumentMgr::ListDocument(QVDocument* document)
{
    if (document == nullptr || LowFindIn(mDocuments, document->GetDocumentID()) != document || IsListed(document))
        return;
    // In registration order: the listed documents registered before it come
    // first. The one just registered (the usual case) goes last at once.
    unsigned int at = mListed.Count();
    if (mDocuments.Last() != document) {
        at = 0;
        for (QVDocument* registered : mDocuments) {
            if (registered == document)
                break;
            if (at < mListed.Count() && mListed[at] == registered)
                ++at;
        }
    }
    bool holdable = false;
    {
        // Under the gate: the next block mixes it, none before.
        QVDocumentMgrBusyGate::ChangeScope change(mGate);
        std::lock_guard<std::mutex> lock(mListMutex);
        mListed.Insert(at, document);
        if (mDirectAccess.load(std::memory_order_relaxed) && !mTable.Set(document->GetDocumentID(), document))
            mDirectAccess.store(false, std::memory_order_release);
        LowForgetCachedIDs();
        holdable = mHolds.Enter(document->GetDocumentID(), document) != nullptr;
    }
    if (!holdable)
        AKLog("# DOCUMENT Warning: \"%s\" can't be held by other threads: %u documents are open.\n",
              document->GetDocumentName().c_str(), mListed.Count());
}

void QVDocumentMgr::RemoveDocument(QVDocument* document)
{
    if (document == nullptr || LowFindIn(mDocuments, document->GetDocumentID()) != document)
        return;
    QVDocumentHoldCells::Cell* const held = mHolds.Find(document->GetDocumentID());
    {
        QVDocumentMgrBusyGate::ChangeScope change(mGate);
        std::lock_guard<std::mutex> lock(mListMutex);
        mDocuments.RemoveUniqueItem(document);
        mListed.RemoveUniqueItem(document);
        if (mDirectAccess.load(std::memory_order_relaxed))
            mTable.Clear(document->GetDocumentID());
        LowForgetCachedIDs();
        if (held != nullptr)
            QVDocumentHoldCells::Withdraw(held);
    }
    // No new hold can be taken now; the ones in progress end on their own.
    if (held != nullptr) {
        LowWaitForHolds(document, held);
        QVDocumentHoldCells::Free(held);
    }
    QVDocumentAudioSource* const source = document->GetAudioSource();
    if (source != nullptr && document->IsRealTimeAudio())
        source->ReleaseAudioResources();
    QVDocumentID expected = document->GetDocumentID();
    mActiveDocumentID.compare_exchange_strong(expected, kQVNullDocumentID, std::memory_order_acq_rel);
    QVProviderMgr::sShared.RemoveUnusedDuplicates(nullptr);
}

// --- Look-ups ---

QVDocument* QVDocumentMgr::LowFindIn(ATArray<QVDocument*> const& documents, QVDocumentID documentID)
{
    if (documentID == kQVNullDocumentID)
        return nullptr;
    for (QVDocument* document : documents) {
        if (document->GetDocumentID() == documentID)
            return document;
    }
    return nullptr;
}

QVDocument* QVDocumentMgr::GetDocumentByID(QVDocumentID documentID) const
{
    if (mDirectAccess.load(std::memory_order_acquire))
        return mTable.Get(documentID);
    std::lock_guard<std::mutex> lock(mListMutex);
    return LowFindIn(mListed, documentID);
}

bool QVDocumentMgr::IsListed(QVDocument const* document) const
{
    return document != nullptr && LowFindIn(mListed, document->GetDocumentID()) == document;
}

QVDocument* QVDocumentMgr::HoldDocument(QVDocumentID documentID, QVDocumentHoldCells::Cell** cell) const
{
    QVDocument* document = nullptr;
    *cell = mHolds.Hold(documentID, &document);
    return document;
}

void QVDocumentMgr::LowWaitForHolds(QVDocument const* document, QVDocumentHoldCells::Cell const* cell) const
{
    // A holder never waits for the message thread, so the wait ends; one
    // that lasts says which document it is.
    double const start = AKSys::GetCurrentApplicationTimeMicroSec();
    bool told = false;
    while (QVDocumentHoldCells::CountHolds(cell) != 0) {
        AKSys::SleepMicroSec(kQVDocumentMgrHoldWaitStepMicroSec);
        if (!told && AKSys::GetCurrentApplicationTimeMicroSec() - start > kQVDocumentMgrHoldWaitWarningMicroSec) {
            told = true;
            AKLog("# DOCUMENT Warning: Closing \"%s\" waits for %u hold(s) of other threads for more than %.0lf ms.\n",
                  document->GetDocumentName().c_str(), QVDocumentHoldCells::CountHolds(cell),
                  kQVDocumentMgrHoldWaitWarningMicroSec / 1000.0);
        }
    }
}

QVDocument* QVDocumentMgr::GetDocumentByName(AKString const& name) const
{
    if (name.IsEmpty())
        return nullptr;
    for (QVDocument* document : mListed) {
        if (document->GetDocumentName() == name)
            return document;
    }
    return nullptr;
}

QVDocument* QVDocumentMgr::GetDocumentByFilePath(AKFilePath const& path) const
{
    if (path.IsEmpty())
        return nullptr;
    AKFilePath resolved = path;
    ResolveDocumentFilePath(&resolved, AKString());
    // The same file may be reached through another path (a linked folder):
    // files are compared, not texts, or two windows would write one file.
    for (QVDocument* document : mDocuments) {
        if (document->GetDocumentFilePath() == resolved)
            return document;
    }
    for (QVDocument* document : mDocuments) {
        if (AKFileUtils::IsSameFile(document->GetDocumentFilePath(), resolved))
            return document;
    }
    return nullptr;
}

ATArray<QVDocumentID> const& QVDocumentMgr::GetDocumentIDs() const
{
    if (mCachedIDs.IsEmpty()) {
        for (QVDocument const* document : mListed)
            mCachedIDs.Push(document->GetDocumentID());
    }
    return mCachedIDs;
}

QVDocumentID QVDocumentMgr::SetActiveDocument(QVDocument* document)
{
    // A document half made (registered as it is constructed, its new or open
    // still running) never becomes active: its window comes to the front as
    // it is made, while the open holds its tree, and a holder of the active
    // document would wait for the whole open, then act on it.
    if (document != nullptr && !document->IsInitialized())
        return GetActiveDocumentID();
    QVDocumentID const id = document != nullptr ? document->GetDocumentID() : kQVNullDocumentID;
    mActiveDocumentID.store(id, std::memory_order_release);
    return id;
}

// --- File paths ---

void QVDocumentMgr::SetDocumentsBasePath(AKFilePath const& folder)
{
    mBasePath = folder;
    mBasePath.ForceDirectorySyntax();
}

void QVDocumentMgr::ResolveDocumentFilePath(AKFilePath* path, AKString const& extension) const
{
    if (path == nullptr)
        return;
    if (!extension.IsEmpty())
        path->SetExtension(extension);
    if (!path->IsAbsolute())
        path->MakeAbsolute(mBasePath.IsEmpty() ? AKFileUtils::GetApplicationDirPath(nullptr) : mBasePath);
    path->SimplifyPath();
}

void QVDocumentMgr::ResolveDocumentFilePath(AKFilePath* path, unsigned int documentType) const
{
    ResolveDocumentFilePath(path, QVDocumentTypeMgr::sShared.GetDocumentTypeInfo(documentType).GetFileExtension());
}

// --- All documents ---

void QVDocumentMgr::ForceRefreshAllDocuments()
{
    // A refresh may not change the list, but a copy costs nothing here.
    ATArray<QVDocument*> const documents = mDocuments;
    for (QVDocument* document : documents)
        document->ForceRefreshDocument();
}

void QVDocumentMgr::CloseAllDocuments()
{
    // Delete unregisters each document before deleting it.
    while (!mDocuments.IsEmpty())
        mDocuments.Last()->Delete();
}

void QVDocumentMgr::Terminate() { CloseAllDocuments(); }

bool QVDocumentMgr::DoCloseAllDocuments(unsigned int flags, bool* cancelled)
{
    bool stopped = false;
    while (!mDocuments.IsEmpty()) {
        QVDocument* const last = mDocuments.Last();
        // A document still opening is closed by its open alone, when that
        // fails: the closes stop there, as at a cancelled one.
        if (!IsListed(last)) {
            stopped = true;
            break;
        }
        bool closeCancelled = false;
        last->DoDocumentClose(flags, &closeCancelled);
        if (closeCancelled || (!mDocuments.IsEmpty() && mDocuments.Last() == last)) {
            stopped = true;
            break;
        }
    }
    if (!stopped)
        mTable.Reset();
    if (cancelled != nullptr)
        *cancelled = stopped;
    return stopped;
}

void QVDocumentMgr::LogInfo(int level) const
{
    static char const kFrame[] =
        "+==================================================================================+\n";
    AKLog("%s", kFrame);
    AKLog("| Document-Manager has %u Document(s)\n", mDocuments.Count());
    AKLog("%s", kFrame);
    for (QVDocument const* document : mDocuments)
        document->LogInfo(level);
}
