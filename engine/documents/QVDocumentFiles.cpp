// QVDocument: opening, importing, saving and exporting document files.

#include "foundation/files/AKFileUtils.h"
#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "tree/nodes/AKNode.h"
#include "tree/AKTree.h"
#include "engine/preferences/QVDocPrefs.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentFilesProviderRollback.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentTreeHandler.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/objects/QVObjectFolderSequence.h"
#include "audio/providers/QVProviderMgr.h"
#include "engine/handler/QVTreeHandler.h"

namespace {

constexpr unsigned int kSaveAsOverwrite = 0x4000;

QVDocumentTypeInfo const& TypeOf(unsigned int documentType)
{
    return QVDocumentTypeMgr::sShared.GetDocumentTypeInfo(documentType);
}

// Import and export need a binary type that also has an XML form.
bool CanImportExport(unsigned int documentType)
{
    QVDocumentTypeInfo const& type = TypeOf(documentType);
    return type.IsBinary() && !type.GetXmlSignature().IsEmpty();
}

int FailImportExport()
{
    return AKLogError(kAKErrorMiscellaneous, "Import / Export not available for this type of document");
}

// The sequence and player folders under the root refresh their fast links
// (and the objects below complete what they derive from them), before the
// document is marked unmodified.
void RebuildFastLinks(AKTree const* tree)
{
    AKNode const* const root = tree->GetRootNode();
    for (AKNode* node = root != nullptr ? root->GetSub() : nullptr; node != nullptr; node = node->GetNext()) {
        AKObject* const object = node->GetObject();
        if (object != nullptr && object->IsKindOfT<QVObjectFolderSequence>())
            static_cast<QVObjectFolderSequence*>(object)->SynchronizeFLFastLinks();
        else if (object != nullptr && object->IsKindOfT<QVObjectFolderCursor>())
            static_cast<QVObjectFolderCursor*>(object)->SynchronizeFLFastLinks();
    }
}

// The steps every save shares (Save, Save As, the close question's save,
// scripts, the C-style interface): the host's settings, the file in the
// type's form, then the document takes the file. A failed write keeps the
// document as it was: modified, on its old file. The objects' marks are
// looked at before anything is read, so that a value another thread changes
// during the write (OSC, MIDI, a glide) keeps its object marked.
int WriteAndAssociate(QVDocument* document, AKFilePath const& resolved)
{
    AKTreeSavedMarks const seen = document->GetTree()->LookAtModifiedMarks();
    document->GetDocPrefs()->GrabSomePrefsFromDocument();
    AKDictionary settings;
    if (document->GrabUserSettingsFromDocument(&settings))
        document->GetHostSettings() = settings;
    int const status = TypeOf(document->GetDocumentType()).IsBinary() ? document->SaveToBinFile(resolved)
                                                                      : document->SaveToXmlFile(resolved, false);
    if (status != 0)
        return status;
    document->SetDocumentFilePath(resolved);
    document->SetFileExists(true);
    document->MarkSaved(seen);
    return 0;
}

void NotCancelled(bool* cancelled)
{
    if (cancelled != nullptr)
        *cancelled = false;
}

}  // namespace

int QVDocument::SetupLoadedTree()
{
    RebuildFastLinks(mTree);
    // A document opens with every sequence stopped, whatever was saved.
    if (QVTreeHandler* const handler = QVTreeHandlerOfDocument(this))
        handler->DoStopAllPlayers();
    mDocPrefs->ApplySomePrefsToDocument();
    // Host settings the host takes are no longer kept with the document.
    if (ApplyUserSettingsToDocument(mHostSettings))
        mHostSettings.Clear();
    RebuildFastLinks(mTree);
    if ((mFlags & kQVDocumentFlagUndoRedo) != 0) {
        int const history = mTreeHandler->ReopenHistory();
        if (history != 0)
            return history;
    }
    if ((mFlags & kQVDocumentFlagIdlingObjects) != 0)
        mTreeHandler->StartIdlingObjects();
    if (mAudioSource != nullptr)
        mAudioSource->SynchronizeWithDoc(true);
    return 0;
}

int QVDocument::CompleteLoad()
{
    // Made before the document is initialised: while the views' making runs
    // the windows' queue, nothing may take the document for a whole one.
    if (int const made = LowSynchronizeAllAndMakeViews())
        return made;
    LowBecomeWhole();
    QVProviderMgr::sShared.LoadAllProvidersSoundFile(kQVProviderLoadDeferred);
    return 0;
}

void QVDocument::OnWindowDrawn() { QVProviderMgr::sShared.EndDeferredWait(); }

int QVDocument::OnDocumentOpen(AKFilePath const& path, unsigned int, bool asCopy)
{
    AKString const name = path.ShortFileName();
    AKFilePath resolved(path);
    QVDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, mDocumentType);
    if (mInitialized)
        return AKLogError(kQVErrorDocumentAlreadyInitialized, "The document \"%s\" is already initialized",
                          mName.c_str());
    SetDocumentName(name);
    if (int const named = RefuseOtherFileNamed(path, resolved))
        return named;

    // The sounds the open registers go again when a later step fails or is
    // cancelled: a failed open leaves nothing behind.
    QVDocumentFilesProviderRollback rollback;
    int status = 0;
    {
        AKWorkProgressPart const read(0.0, kOpenReadEnds);
        status =
            TypeOf(mDocumentType).IsBinary() ? InitFromBinFile(resolved) : InitFromXmlFile(resolved, nullptr, false);
    }
    if (status == 0) {
        AKLog("# DOCUMENT: The document \"%s\" is read: its objects are set up.\n", mName.c_str());
        AKWorkProgressPart const setup(kOpenReadEnds, kOpenSetupEnds);
        status = SetupLoadedTree();
    }
    if (status == 0) {
        if (asCopy) {
            mFileExists = false;
        } else {
            SetDocumentFilePath(resolved);
            mFileExists = true;
        }
        SetModified(0);
        AKLog("# DOCUMENT: The document \"%s\" is set up: its views are made.\n", mName.c_str());

        AKWorkProgressPart const views(kOpenSetupEnds, 1.0);
        status = CompleteLoad();
    }
    if (status != 0)
        rollback.Rollback();
    return status;
}

int QVDocument::RefuseOtherFileNamed(AKFilePath const& path, AKFilePath const& resolved)
{
    // A name without the type's extension reaches the document beside it
    // ("Concert" opens "Concert.qvd"), but a file or folder of that very
    // name is what was meant: another file is never opened in its place.
    AKFilePath given(path);
    QVDocumentMgr::sShared.ResolveDocumentFilePath(&given, AKString());
    if (given == resolved || (!AKFileUtils::FileExists(given) && !AKFileUtils::DirExists(given)))
        return 0;
    AKString const fileName = given.FileName().IsEmpty() ? given.LastComponent() : given.FileName();
    SetDocumentName(fileName);
    return AKLogError(kQVErrorDocumentFormatNotRecognized,
                      "The file \"%s\" is not a document (documents end in \".%s\")", given.c_str(),
                      TypeOf(mDocumentType).GetFileExtension().c_str());
}

int QVDocument::OnDocumentImport(AKFilePath const& path, unsigned int, AKDictionary const* dictionary)
{
    AKString const name = path.ShortFileName();
    AKFilePath resolved(path);
    QVDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, AKString());
    if (mInitialized)
        return AKLogError(kQVErrorDocumentAlreadyInitialized, "The document \"%s\" is already initialized",
                          mName.c_str());
    SetDocumentName(name);
    if (!CanImportExport(mDocumentType))
        return FailImportExport();

    int const status = InitFromXmlFile(resolved, dictionary, true);
    if (status != 0)
        return status;
    int const setup = SetupLoadedTree();
    if (setup != 0)
        return setup;

    mFileExists = false;
    SetModified(kQVDocumentModifiedStrong);
    return CompleteLoad();
}

int QVDocument::DoDocumentSave(unsigned int, bool* cancelled)
{
    NotCancelled(cancelled);
    if (mModifiedLevel == 0 && !IsModified())
        return 0;
    AKFilePath resolved(mFilePath);
    QVDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, mDocumentType);
    if (!mFileExists)
        return AKLogError(kQVErrorDocumentNoAssociatedFile, "The document \"%s\" hasn't an associated file",
                          mName.c_str());
    return WriteAndAssociate(this, resolved);
}

int QVDocument::DoDocumentSaveAs(AKFilePath const& path, unsigned int flags, bool* cancelled)
{
    NotCancelled(cancelled);
    AKFilePath resolved(path);
    QVDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, mDocumentType);
    // Two documents on one file would each destroy the other's work at
    // every save, overwrite or not.
    QVDocument const* const owner = QVDocumentMgr::sShared.GetDocumentByFilePath(resolved);
    if (owner != nullptr && owner != this)
        return AKLogError(kQVErrorDocumentCantOverwriteExistingFile,
                          "The document \"%s\" can't be saved over the file of the open document \"%s\"", mName.c_str(),
                          owner->GetDocumentName().c_str());
    if ((flags & kSaveAsOverwrite) == 0 && AKFileUtils::FileExists(resolved))
        return AKLogError(kQVErrorDocumentCantOverwriteExistingFile,
                          "The document \"%s\" can't overwrite an existing file", mName.c_str());
    return WriteAndAssociate(this, resolved);
}

int QVDocument::DoDocumentExport(AKFilePath const& path, unsigned int, bool* cancelled) const
{
    NotCancelled(cancelled);
    AKFilePath resolved(path);
    QVDocumentMgr::sShared.ResolveDocumentFilePath(&resolved, AKString("xml"));
    if (!CanImportExport(mDocumentType))
        return FailImportExport();
    mDocPrefs->GrabSomePrefsFromDocument();
    return SaveToXmlFile(resolved, true);
}
