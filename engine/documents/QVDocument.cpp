// QVDocument: life, names, modified state and synchronisation of a document.

#include "engine/documents/QVDocument.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKStatus.h"
#include "foundation/system/AKWorkProgressListener.h"
#include "tree/AKTree.h"
#include "tree/selection/AKTreeActionParam.h"
#include "engine/recording/QVAudioRecorder.h"
#include "engine/documents/QVContextObject.h"
#include "engine/documents/QVDocumentAudioSource.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/documents/QVDocumentTreeHandler.h"
#include "engine/documents/QVDocumentTypeMgr.h"
#include "engine/preferences/QVDocPrefs.h"
#include "engine/environment/QVLocale.h"
#include "engine/preferences/QVPrefs.h"
#include "engine/handler/QVTreeHandler.h"

#include <atomic>

namespace {

// Both start at 0 and are raised before use: the first document is 1, the
// first untitled one "Untitled 1"; neither number is ever given twice.
std::atomic<QVDocumentID> sLastDocumentID{kQVNullDocumentID};
std::atomic<unsigned int> sLastUntitledNumber{0};

// With no type registered, or with several, 0 is kept and later reaches InitDefault and
// GetDocumentTypeInfo as it is.
unsigned int ResolveType(unsigned int documentType)
{
    if (documentType == 0 && QVDocumentTypeMgr::sShared.CountDocumentTypes() == 1)
        return 1;
    return documentType;
}

unsigned int TreeOptionsOfFlags(unsigned int flags)
{
    // Deletion is deferred whatever the flags are, so the tree depends on the idle passes of
    // DoIdlingForTreeObjectsAndGarbage. Flags 0x22, for example, add both the read-only and the
    // keep-IDs options.
    unsigned int options = kAKTreeOptionDeferredDelete;
    if ((flags & kQVDocumentFlagReadOnly) != 0)
        options |= kAKTreeOptionReadOnly;
    if ((flags & kQVDocumentFlagPersistentIDs) != 0)
        options |= kAKTreeOptionKeepLoadedIDs;
    return options;
}

// The tree owns the context; the pointer returned is only borrowed, which is why the destructor
// never deletes mContext.
QVContextObject* InstallContext(AKTree* tree, QVDocument* document)
{
    auto* const context = new QVContextObject(tree, document);
    tree->SetupCustomContextObject(context);
    return context;
}

// Without an installed maker the document has no audio source, so code that uses mAudioSource must
// test it for null.
QVDocumentAudioSource* MakeAudioSource(QVDocument* document)
{
    QVDocumentAudioSource::Maker const maker = QVDocumentAudioSource::GetMaker();
    return maker != nullptr ? maker(document) : nullptr;
}

AKString NextUntitledName()
{
    AKString name;
    // fetch_add returns the value before the addition, hence the + 1. Relaxed order is enough,
    // since only the uniqueness of the number matters.
    name.Assignf("%s %u", QVLocaleGetString("Untitled"),
                 sLastUntitledNumber.fetch_add(1, std::memory_order_relaxed) + 1);
    return name;
}

// The command ID alone sends this record into the first branch of LowSynchronizeAll, whatever its
// flags say.
AKTreeActionParam FullRefreshAction(AKTree* tree)
{
    AKTreeActionParam action(tree);
    action.SetActionName(kQVDocumentFullRefreshCommandID, AKString());
    action.SetResultFlags(kQVDocumentFullRefreshResultFlags);
    return action;
}

}  // namespace

// Members are made in the order the class declares them, not the order of this list. The guard
// must stay declared before the tree handler, which takes its address, and the tree before all
// that receives it. The audio source's maker gets a document whose tree, handler, preferences and
// recorder exist, but whose name and file path are not yet constructed.
QVDocument::QVDocument(unsigned int documentType, unsigned int flags)
    : mDocumentType(ResolveType(documentType)),
      mDocumentID(sLastDocumentID.fetch_add(1, std::memory_order_relaxed) + 1), mFlags(flags),
      mTree(new AKTree(TreeOptionsOfFlags(flags))), mContext(InstallContext(mTree, this)),
      mTreeHandler(new QVTreeHandler(mTree, &mTreeGuard)), mDocPrefs(new QVDocPrefs(this)),
      mAudioRecorder(new QVAudioRecorder(this)), mAudioSource(MakeAudioSource(this))
{
    // Registered last, when every member of this class exists; the part of a derived class is
    // still to be built.
    if (!IsPrivate())
        QVDocumentMgr::sShared.AddDocument(this);
}

QVDocument::~QVDocument()
{
    // The manager must stop mixing the source before it goes.
    if (!IsPrivate())
        QVDocumentMgr::sShared.RemoveDocument(this);
    // The reverse of the order of making, so that nothing outlives what it was built on. The tree
    // goes last and takes the context with it.
    delete mAudioSource;
    delete mAudioRecorder;
    delete mDocPrefs;
    delete mTreeHandler;
    delete mTree;
}

void QVDocument::Delete()
{
    // Done while the object is still whole, before any derived destructor runs. The destructor
    // asks for the removal again, so RemoveDocument must accept a document it no longer holds.
    if (!IsPrivate())
        QVDocumentMgr::sShared.RemoveDocument(this);
    delete this;
}

AKTreeHistory& QVDocument::GetHistory() const { return mTreeHandler->GetHistory(); }

// --- Host interface ---

void QVDocument::SetModified(unsigned int level)
{
    // Clears together the three things IsModified looks at; leaving one out would keep the
    // document modified.
    if (level == 0) {
        mModifiedLevel = 0;
        GetHistory().ResetHistoryModifiedFlag();
        mTree->ResetAllObjectsModifiedFlag(true);
        return;
    }
    // The level only rises here: at 2, a call with 1 leaves it at 2.
    if (level > mModifiedLevel)
        mModifiedLevel = level;
}

void QVDocument::MarkSaved(AKTreeSavedMarks const& seen)
{
    mModifiedLevel = 0;
    GetHistory().ResetHistoryModifiedFlag();
    // Unlike SetModified(0), this must not reset every mark, or a change made by another thread
    // during the write would be taken for saved.
    mTree->ClearModifiedMarksSeen(seen);
}

int QVDocument::OnDocumentNew(AKString const& name, unsigned int, bool)
{
    // The flag is set only at the very end of a successful call, so an earlier failed attempt is
    // not refused here.
    if (mInitialized)
        return AKLogError(kQVErrorDocumentAlreadyInitialized, "The document \"%s\" is already initialized",
                          mName.c_str());
    SetDocumentName(name);
    mDocPrefs->CopyFromDefaults(QVPrefs::sShared.GetDefaultDocPrefs());
    int status;
    {
        // The edit covers InitDefault alone and ends with this block, before the handler's own
        // steps.
        QVDocumentTreeGuard::EditScope edit(mTreeGuard);
        status = mTree->InitDefault(mDocumentType);
    }
    if (status != 0)
        return status;
    // The engine's folders (those the document type takes under its root),
    // before the history opens so they are no undo step.
    QVTreeHandler* const engineHandler = static_cast<QVTreeHandler*>(mTreeHandler);
    status = engineHandler->RebuildDefaultFoldersIfNeeded();
    if (status != 0)
        return status;
    engineHandler->SynchronizeFLFastLinks();
    if ((mFlags & kQVDocumentFlagUndoRedo) != 0) {
        status = mTreeHandler->ReopenHistory();
        if (status != 0)
            return status;
    }
    if ((mFlags & kQVDocumentFlagIdlingObjects) != 0)
        mTreeHandler->StartIdlingObjects();
    if (mAudioSource != nullptr)
        mAudioSource->SynchronizeWithDoc(true);
    mFileExists = false;
    // Comes after all the building steps and the opening of the history, so that the default
    // content does not make a new document look modified.
    SetModified(0);
    LowBecomeWhole();
    SynchronizeAllAndNotifyGandlerListeners();
    return 0;
}

void QVDocument::LowBecomeWhole()
{
    mInitialized = true;
    // Until now no other actor may find it by its ID or list it.
    if (!IsPrivate())
        QVDocumentMgr::sShared.ListDocument(this);
}

void QVDocument::DoDocumentClose(unsigned int, bool* cancelled)
{
    // Written before Delete, after which the document no longer exists; the caller must not use it
    // once this returns.
    if (cancelled != nullptr)
        *cancelled = false;
    Delete();
}

void QVDocument::NotifyGandlerListeners(AKTreeActionParam const&) {}

void QVDocument::ForceRefreshDocument() { NotifyGandlerListeners(FullRefreshAction(mTree)); }

bool QVDocument::ApplyUserSettingsToDocument(AKDictionary const&) { return false; }

bool QVDocument::GrabUserSettingsFromDocument(AKDictionary*) const { return false; }

void QVDocument::DoIdlingForTreeObjectsAndGarbage()
{
    // Runs before the edit opens, so OSC readers are held off only during the tree's own pass
    // below.
    mTreeHandler->GetNotifier().DoIdling();
    QVDocumentTreeGuard::EditScope edit(mTreeGuard);
    mTree->DoIdling();
}

// --- Modified state ---

bool QVDocument::IsModified() const
{
    // A weak level alone does not count: level 1 with a saved history and no marked object gives
    // false.
    if (mModifiedLevel >= kQVDocumentModifiedStrong || GetHistory().IsHistoryModified())
        return true;
    return mTree->IsSomeObjectModified();
}

bool QVDocument::IsModifiedWeak() const
{
    // Object marks are not consulted, so at level 1 with a marked object both this and IsModified
    // are true.
    return mModifiedLevel == kQVDocumentModifiedWeak && !GetHistory().IsHistoryModified();
}

// --- Name and file ---

void QVDocument::SetDocumentName(AKString const& name)
{
    mName = name.IsEmpty() ? NextUntitledName() : name;
    LowApplyName();
}

void QVDocument::SetDocumentFilePath(AKFilePath const& path)
{
    mName = path.ShortFileName();
    mFilePath = path;
    if (mName.IsEmpty())
        mName = NextUntitledName();
    LowApplyName();
}

// Both name setters end here, which keeps the name, the file path and the tree's name in step.
void QVDocument::LowApplyName()
{
    mFilePath.SetShortFileName(mName);
    mFilePath.SetExtension(QVDocumentTypeMgr::sShared.GetDocumentTypeInfo(mDocumentType).GetFileExtension());
    mTree->SetName(mName);
}

// --- Synchronisation and messages ---

void QVDocument::SynchronizeAllAndNotifyGandlerListeners(AKTreeActionParam const& action)
{
    // Synchronised first, so that listeners looking up objects do not meet stale links or cached
    // paths.
    LowSynchronizeAll(action);
    NotifyGandlerListeners(action);
}

int QVDocument::LowSynchronizeAllAndMakeViews()
{
    AKTreeActionParam const action = FullRefreshAction(mTree);
    LowSynchronizeAll(action);
    // The views make what they show apart from the notice, which then finds
    // it made: their making tells its progress, and the windows' queue it
    // runs finds every view whole, none in the middle of a notice.
    if (int const made = MakeViewsOfLoadedTree())
        return made;
    // A cancel at this last step returns before the notice, so listeners never hear of a tree
    // whose load is given up.
    if (!AKWorkProgressTell(1.0))
        return kAKErrorCancelled;
    NotifyGandlerListeners(action);
    return 0;
}

int QVDocument::MakeViewsOfLoadedTree() { return 0; }

void QVDocument::LowSynchronizeAll(AKTreeActionParam const& action)
{
    unsigned int const flags = action.GetResultFlags();
    if (action.GetCommandID() == kQVDocumentFullRefreshCommandID || (flags & kAKTreeActionLinkKinds) != 0) {
        // Inside an edit: the name paths resolve through links that this
        // step rebuilds.
        QVDocumentTreeGuard::EditScope edit(mTreeGuard);
        QVTreeHandler* const engineHandler = static_cast<QVTreeHandler*>(mTreeHandler);
        engineHandler->SynchronizeFLFastLinks();
        engineHandler->SynchronizeFLSequencesFullIntv();
        if (mAudioSource != nullptr)
            mAudioSource->SynchronizeWithDoc(false);
        // Still inside the edit: an OSC reader cannot resolve a path through the old links and put
        // it back after the caches are emptied. This keeps the lock order too, the guard before
        // the cache mutex.
        LowForgetObjectPaths();
    } else if ((flags & 0xff) != 0 && ((flags >> 8) & 0xff) != (kAKTreeActionPasteboard >> 8)) {
        // Reached when the low byte is not zero and the second byte is not exactly the pasteboard
        // kind. No links changed, so the fast links and the audio source stay, but a cached name
        // path may no longer lead to the same object.
        static_cast<QVTreeHandler*>(mTreeHandler)->SynchronizeFLSequencesFullIntv();
        LowForgetObjectPaths();
    }
}

void QVDocument::SynchronizeAllAndNotifyGandlerListeners()
{
    SynchronizeAllAndNotifyGandlerListeners(FullRefreshAction(mTree));
}

void QVDocument::SendMessageToAllObjects(AKMessage const& message)
{
    mTreeHandler->GetNotifier().SendMessageToAllObjects(message);
}

void QVDocument::LogInfo(int) const
{
    static char const kFrame[] =
        "+==================================================================================+\n";
    // Passed as an argument rather than as the format, so its characters are printed as they are.
    AKLog("%s", kFrame);
    AKLog("| Document: #%d \"%s\"\n", static_cast<int>(mDocumentID), mName.c_str());
    AKLog("%s", kFrame);
    // The player and sequence folders log themselves here once they exist.
    AKLog("\n");
}
