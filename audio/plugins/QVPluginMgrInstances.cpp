// QVPluginMgr: creating, finding, releasing and deleting instances.

#include "foundation/system/AKLog.h"
#include "audio/plugins/QVPluginMgr.h"
#include "audio/plugins/QVPluginMgrLibext.h"

#include <algorithm>

namespace {

// FindLiveIndex answers this for an ID that is not live; 0 cannot serve, being the index of the
// first instance.
constexpr unsigned int kNoInstance = 0xFFFFFFFFu;

}  // namespace

QVPluginInstance* QVPluginMgr::CreatePluginInstance(QVPluginDescUID uid)
{
    if (uid == kQVNullPluginDescUID || !mInitialized)
        return nullptr;
    // An unlisted UID comes back as a description whose own UID is 0, so the test below looks at
    // the UID.
    QVPluginDesc const& desc = mDescs.BSearchDescByUID(uid, nullptr);
    if (desc.GetUID() == kQVNullPluginDescUID)
        return nullptr;
    QVAudioInfo const info = QVAudioServices::Get().GetCurrentAudioInfo();
    if (!info.IsValid() || info.frameCount == 0) {
        // A host prepared for no channels, no rate or no block would process
        // nothing, or divide by zero.
        AKLogError(kQVErrorCantLoadPlugin,
                   "Can't create the plugin \"%s\" without a valid audio format (%u channels, %llu frames, %g Hz)",
                   desc.GetName().c_str(), info.channelCount, info.frameCount, info.sampleRate);
        return nullptr;
    }
    QVPluginInstance* const instance = mHost->CreatePluginInstance(desc, info);
    if (instance != nullptr)
        RegisterInstance(instance);
    return instance;
}

// Pushing at the end keeps the live list sorted, because IDs grow with each creation; the binary
// search in FindLiveIndex depends on that order.
void QVPluginMgr::RegisterInstance(QVPluginInstance* instance)
{
    // Once the table is given up, nothing switches direct access on again, and GetPluginInstance
    // uses the binary search for every ID, old or new.
    if (mDirectAccess && !mInstanceTable.SetAccess(instance->GetInstanceID(), instance)) {
        // IDs only grow: once one is beyond the table, the table is given up.
        mDirectAccess = false;
        mInstanceTable.Clear();
    }
    mInstances.Push(instance);
}

unsigned int QVPluginMgr::FindLiveIndex(QVInstanceID id) const
{
    // lower_bound stops at the first ID not below the key, so equality must still be checked. With
    // live IDs 3, 7, 9, key 7 gives index 1; key 8 stops at 9 and key 10 at the end, and both give
    // kNoInstance.
    auto it = std::lower_bound(mInstances.begin(), mInstances.end(), id,
                               [](QVPluginInstance const* a, QVInstanceID key) { return a->GetInstanceID() < key; });
    if (it != mInstances.end() && (*it)->GetInstanceID() == id)
        return static_cast<unsigned int>(it - mInstances.begin());
    return kNoInstance;
}

void QVPluginMgr::ReleasePluginInstance(QVPluginInstance* instance)
{
    if (!mInitialized || instance == nullptr || instance->GetInstanceID() == kQVNullInstanceID)
        return;
    instance->ShowPluginWindow(false);
    unsigned int const index = FindLiveIndex(instance->GetInstanceID());
    if (index == kNoInstance) {
        AKLog("# PLUGIN Warning: Plugin instance \"%s\" with ID [%u] cannot be found !\n", instance->GetName().c_str(),
              instance->GetInstanceID());
    } else {
        mInstances.Remove(index);
    }
    if (mDirectAccess)
        mInstanceTable.ClearAccess(instance->GetInstanceID());
    // The queue owns the instance from here. Its ID no longer resolves, but the pointer stays
    // valid until the countdown has run out.
    mDeletionQueue.Push(instance);
    GiveMeIdling(true);
}

QVPluginInstance* QVPluginMgr::GetPluginInstance(QVInstanceID id) const
{
    if (mDirectAccess)
        return mInstanceTable.GetAccess(id);
    if (id == kQVNullInstanceID)
        return nullptr;
    unsigned int const index = FindLiveIndex(id);
    return index != kNoInstance ? mInstances[index] : nullptr;
}

bool QVPluginMgr::RetrieveOwnerObject(QVInstanceID id, QVDocument** document, QVObjectPlayable** playable,
                                      QVPluginInstance** instance) const
{
    QVDocument* foundDocument = nullptr;
    QVObjectPlayable* foundPlayable = nullptr;
    QVPluginInstance* const found = GetPluginInstance(id);
    bool ok = found != nullptr;
    if (ok) {
        QVAudioServices const& services = QVAudioServices::Get();
        QVDocumentID documentID = found->GetOwnerDocumentID();
        AKNodeID nodeID = found->GetOwnerNodeID();
        // The services search for the carrier only while no document ID is remembered. IDs are
        // kept instead of pointers, so GetPlayableByIDs resolves them anew at each call and a
        // carrier that has gone gives false, not a stale pointer.
        if (documentID == kQVNullDocumentID) {
            ok = services.FindPlayableWithPlugin(*found, &documentID, &nodeID);
            if (ok)
                found->SetOwner(documentID, nodeID);
        }
        ok = ok && services.GetPlayableByIDs(documentID, nodeID, &foundDocument, &foundPlayable);
    }
    // Clears whatever a failed lookup may have left behind, so that a caller told false sees only
    // nulls.
    if (!ok) {
        foundDocument = nullptr;
        foundPlayable = nullptr;
    }
    if (document != nullptr)
        *document = foundDocument;
    if (playable != nullptr)
        *playable = foundPlayable;
    if (instance != nullptr)
        *instance = ok ? found : nullptr;
    return ok;
}

void QVPluginMgr::DoIdling()
{
    if (mInitialized)
        mDeletionQueue.DoIdling();
    // Idling ends in the very pass that empties the queue; the next release asks for it again.
    if (!mInitialized || mDeletionQueue.IsEmpty())
        GiveMeIdling(false);
}

// Serves Terminate and the destructor. Each instance leaves the live list before it is deleted, so
// the list never holds a dangling pointer, and queued instances go at once without waiting for
// idle passes.
void QVPluginMgr::DeleteAllInstances()
{
    while (!mInstances.IsEmpty()) {
        QVPluginInstance* const instance = mInstances.Last();
        mInstances.Pop();
        delete instance;
    }
    mInstanceTable.Clear();
    mDeletionQueue.ForcePurge();
}
