// The plug-in slot of a playable: the instance made by the plug-in manager,
// or, when none could be made, the data a document gave for it.

#include "tree/AKTree.h"
#include "engine/documents/QVDocument.h"
#include "engine/documents/QVDocumentMgr.h"
#include "engine/objects/QVObjectPlayable.h"
#include "audio/plugins/QVPluginInstance.h"
#include "audio/plugins/QVPluginMgr.h"

#include <cmath>

// Keeps a playable's plug-in instance in step with the UID it should have, and answers for its
// name, bypass, parameters, window and audio resources. AttachPlugin records a new UID, then
// LowUpdatePlugin releases the old instance and asks the manager for the new one. The name and
// bypass getters fall back on the stored document values while no instance exists. Changes of
// plug-in or bypass also raise an atomic stamp, which steps over two reserved values.
void QVObjectPlayable::RaisePluginStamp()
{
    unsigned int const value = mPluginStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    if (value == kAKNullStampSync || value == kAKUndefStampVers) {
        unsigned int expected = value;
        // Swaps only if the counter still holds the reserved value: when another thread has raised
        // it meanwhile, the exchange fails and the newer stamp stays.
        mPluginStamp.compare_exchange_strong(expected, kAKNullStampVers, std::memory_order_relaxed);
    }
}

// Compares the instance with mPluginUID, so the UID must be set before the call. withState hands
// the stored state and bypass to a new instance.
void QVObjectPlayable::LowUpdatePlugin(bool withState)
{
    QVPluginInstance* const current = GetPluginInstance();
    bool released = false;
    if (current != nullptr) {
        if (current->GetUID() == mPluginUID)
            return;
        // The slot is emptied before the release, so a later GetPluginInstance does not find an
        // instance already given back.
        mPluginInstance.store(nullptr, std::memory_order_release);
        QVPluginMgr::sShared.ReleasePluginInstance(current);
        released = true;
    }
    QVPluginInstance* created = nullptr;
    if (mPluginUID != kQVNullPluginDescUID) {
        created = QVPluginMgr::sShared.CreatePluginInstance(mPluginUID);
        if (created != nullptr && withState)
            created->InitWithState(mStoredPluginState, mStoredPluginBypass);
        // Stored after InitWithState, so the instance is published with its state already
        // restored. A failed creation stores null.
        mPluginInstance.store(created, std::memory_order_release);
    }
    // When creation fails for a real UID, the stored values stay, and GetPluginName and
    // IsPluginBypass go on answering from them.
    if (mPluginUID == kQVNullPluginDescUID || created != nullptr) {
        // The instance holds them now.
        mStoredPluginName.Clear();
        mStoredPluginBypass = false;
        mStoredPluginState.Free();
    }
    QVObjectPlayable* const owningSequence = GetFLOwningSequence();
    if (owningSequence != nullptr) {
        // The count follows whether a plug-in is present, not which one: replacing one instance by
        // another leaves it alone, losing one gives -1, gaining a first gives +1.
        if (released && created == nullptr)
            owningSequence->ChangeFLPluginCarrierCount(-1);
        else if (!released && created != nullptr)
            owningSequence->ChangeFLPluginCarrierCount(1);
    }
    // A plug-in may ring without input: the blocks visit its sequence.
    if (released || created != nullptr)
        RTWakeSequence();
}

// Returns true once the UID has changed, even if no instance could be made for it.
bool QVObjectPlayable::AttachPlugin(QVPluginDescUID uid)
{
    if (uid == mPluginUID)
        return false;
    // What a document gave belongs to the former plug-in: it must not be
    // saved under the new UID when the new one cannot be made either.
    mStoredPluginName.Clear();
    mStoredPluginBypass = false;
    mStoredPluginState.Free();
    mPluginUID = uid;
    // No state is passed, as the stored one was just cleared.
    LowUpdatePlugin(false);
    RaisePluginStamp();
    SetModified(true);
    return true;
}

bool QVObjectPlayable::SetPluginBypass(unsigned int bypass)
{
    QVPluginInstance* const instance = GetPluginInstance();
    if (instance == nullptr || !instance->SetBypassed(bypass))
        return false;
    RaisePluginStamp();
    SetModified(true);
    return true;
}

// Returns the value in effect after the call. Without an instance, or with an index past the last
// parameter, the given value comes back untouched; a non-finite one is refused and the current
// value returned.
double QVObjectPlayable::SetPluginParameter(unsigned int index, double value)
{
    QVPluginInstance* const instance = GetPluginInstance();
    if (instance == nullptr || index >= instance->GetParameterCount())
        return value;
    if (!std::isfinite(value))
        return instance->GetParameterValue(index);
    instance->SetParameterValue(index, value);
    SetModified(true);
    return instance->GetParameterValue(index);
}

double QVObjectPlayable::GetPluginParameter(unsigned int index) const
{
    QVPluginInstance* const instance = GetPluginInstance();
    if (instance == nullptr || index >= instance->GetParameterCount())
        return 0.0;
    return instance->GetParameterValue(index);
}

AKString QVObjectPlayable::GetPluginName() const
{
    QVPluginInstance* const instance = GetPluginInstance();
    return instance != nullptr ? instance->GetName() : mStoredPluginName;
}

bool QVObjectPlayable::IsPluginBypass() const
{
    QVPluginInstance* const instance = GetPluginInstance();
    return instance != nullptr ? instance->IsBypassed() : mStoredPluginBypass;
}

bool QVObjectPlayable::ShowPluginWindow(bool show)
{
    QVPluginInstance* const instance = GetPluginInstance();
    if (instance == nullptr)
        return false;
    bool const done = instance->ShowPluginWindow(show);
    // Only showing marks the document modified; hiding does not.
    if (done && show)
        SetModified(true);
    return done;
}

int QVObjectPlayable::PrepareAudioResources(QVAudioInfo const& info, unsigned long long)
{
    QVPluginInstance* const instance = GetPluginInstance();
    if (instance != nullptr && GetFLOwningSequence() != nullptr)
        instance->PrepareAudioResources(info);
    return 0;
}

void QVObjectPlayable::ReleaseAudioResources()
{
    // Unlike the preparation, this does not ask for an owning sequence, so a playable already out
    // of its sequence still releases.
    QVPluginInstance* const instance = GetPluginInstance();
    if (instance != nullptr)
        instance->ReleaseAudioResources();
}

// Searches the nodes of the open documents for the playable holding this very instance, compared
// by address. document may be null; otherwise it receives the carrier's document, or null when
// none is found.
QVObjectPlayable* QVObjectPlayable::FindCarrierOfPlugin(QVPluginInstance const& instance, QVDocument** document)
{
    for (QVDocument* candidate : QVDocumentMgr::sShared.GetDocuments()) {
        AKTree const* const tree = candidate->GetTree();
        if (tree == nullptr)
            continue;
        for (AKNode* node : tree->GetNodes()) {
            AKObject* const object = node->GetObject();
            if (object == nullptr || !object->IsKindOfT<QVObjectPlayable>())
                continue;
            QVObjectPlayable* const playable = static_cast<QVObjectPlayable*>(object);
            if (playable->GetPluginInstance() == &instance) {
                if (document != nullptr)
                    *document = candidate;
                return playable;
            }
        }
    }
    if (document != nullptr)
        *document = nullptr;
    return nullptr;
}
