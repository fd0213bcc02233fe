/*
 * Holds the common state of a plug-in instance: an identity copied from its description, a bypass
 * flag, its owner's IDs and a map from parameter names to indexes. Access by name fills the map
 * when needed and then goes through the indexed methods, whose versions here describe a plug-in
 * without parameters.
 */
#include "audio/plugins/QVPluginInstance.h"

#include "foundation/system/AKLog.h"

std::atomic<QVInstanceID> QVPluginInstance::sNextID{0};

// IDs count up from 1. Relaxed order is enough, since fetch_add alone keeps them distinct and no
// other data is published through the counter.
QVPluginInstance::QVPluginInstance(QVPluginDesc const& desc)
    : mInstanceID(sNextID.fetch_add(1, std::memory_order_relaxed) + 1), mUID(desc.GetUID()), mFormat(desc.GetFormat()),
      mName(desc.GetName()), mFileID(desc.GetFileID()), mInputCount(desc.GetInputChannelCount()),
      mOutputCount(desc.GetOutputChannelCount())
{}

QVPluginInstance::~QVPluginInstance() = default;

bool QVPluginInstance::SetBypassed(unsigned int bypass)
{
    bool current = mBypassed.load(std::memory_order_acquire);
    if (bypass <= 1) {
        bool const wanted = bypass == 1;
        // The earlier load saves a write when nothing changes. The exchange then decides: of two
        // threads asking for the same change at once, only one gets true.
        return wanted != current && mBypassed.exchange(wanted, std::memory_order_acq_rel) != wanted;
    }
    // A toggle from two threads at once must flip twice, not once.
    while (!mBypassed.compare_exchange_weak(current, !current, std::memory_order_acq_rel)) {
    }
    return true;
}

unsigned int QVPluginInstance::GetParameterCount() const { return 0; }

AKString QVPluginInstance::GetParameterName(unsigned int) const { return AKString(); }

double QVPluginInstance::GetParameterValue(unsigned int) const { return 0.0; }

void QVPluginInstance::SetParameterValue(unsigned int, double) {}

bool QVPluginInstance::InitWithState(AKMemoryBlock const& state, bool bypass)
{
    bool const restored = SetStateInformation(state);
    // Stored after the restore, so the caller's bypass stands whatever the state brought, and also
    // when restoring failed.
    mBypassed.store(bypass, std::memory_order_release);
    mAppliedBypass = bypass;
    mTail = 0.0;
    return restored;
}

void QVPluginInstance::BuildParamNamesMapIfNeeded() const
{
    // Once filled, the map is kept, so names that change later are not picked up here; without
    // parameters it stays empty and the loop does nothing.
    if (!mParamNames.IsEmpty())
        return;
    for (unsigned int index = 0, count = GetParameterCount(); index < count; ++index)
        mParamNames.LowAddOrReplacePair(GetParameterName(index), index, true);
}

double QVPluginInstance::GetParameterValue(AKString const& name) const
{
    BuildParamNamesMapIfNeeded();
    unsigned int const* index = mParamNames.LowFindPair(name);
    // An unknown name reads as 0.0, just like a parameter whose value is 0.
    return index != nullptr ? GetParameterValue(*index) : 0.0;
}

void QVPluginInstance::SetParameterValue(AKString const& name, double value)
{
    BuildParamNamesMapIfNeeded();
    if (unsigned int const* index = mParamNames.LowFindPair(name))
        SetParameterValue(*index, value);
}

void QVPluginInstance::LogInfoAndParameters() const
{
    unsigned int const count = GetParameterCount();
    AKLog("# Plugin [%s] [%u|%u] has %u Parameters:\n", mName.c_str(), mInputCount, mOutputCount, count);
    for (unsigned int index = 0; index < count; ++index) {
        AKLog("[%02d] %-24s %lf\n", static_cast<int>(index), GetParameterName(index).c_str(), GetParameterValue(index));
    }
    AKLog("# Ok\n\n");
}

void QVPluginInstance::SetOwner(QVDocumentID documentID, AKNodeID nodeID)
{
    mOwnerDocumentID = documentID;
    mOwnerNodeID = nodeID;
}
