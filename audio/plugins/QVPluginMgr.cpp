// QVPluginMgr: life, the description list and scanning.

#include "audio/plugins/QVPluginMgr.h"

#include "foundation/system/AKLog.h"
#include "foundation/values/AKStamps.h"
#include "audio/plugins/QVPluginMgrLibext.h"

#include <string>

namespace {

constexpr unsigned int kReservedDescs = 200;
constexpr unsigned int kReservedInstances = 20;

// Placeholder name of "No Plugin" while the list is sorted by name: it sorts
// before every normalised name.
constexpr char kNoPluginSortName[] = "    ";

// Entry 0 of the list; its name is localised by the engine once installed.
QVPluginDesc NoPluginDesc()
{
    return QVPluginDesc(kQVNullPluginDescUID, 0, QVAudioServices::Get().LocaleGetString("No Plugin"), AKString(), 0, 0);
}

}  // namespace

QVPluginMgr QVPluginMgr::sShared;

// The host receives this manager explicitly, since a null argument would make it serve sShared.
// From here on mHost is never null, so the other methods call it untested.
QVPluginMgr::QVPluginMgr() : AKIdlingClient("QVPluginMgr", true), mListStamp(kAKNullStampVers)
{
    mHost = new QVPluginMgrLibext(this);
    mDescs.Reserve(kReservedDescs);
    mDescs.Push(NoPluginDesc());
    mInstances.Reserve(kReservedInstances);
}

QVPluginMgr::~QVPluginMgr()
{
    DeleteAllInstances();
    delete mHost;
}

// The host's loading may call back into SynchronizePluginList, which works without the initialised
// flag. The flag is set last, so creating an instance or starting a scan during that loading is
// refused.
void QVPluginMgr::InitializeWithCurrentPrefs()
{
    if (mInitialized)
        return;
    ResetPluginList();
    mHost->InitializeWithCurrentPrefs();
    mInitialized = true;
}

// The order matters: the scan stops before the host shuts down, and the instances the host made
// are deleted before SetQVLibExtendedFunctions deletes the host object. With both flags cleared, a
// later InitializeWithCurrentPrefs starts afresh and the folders are built again.
void QVPluginMgr::Terminate()
{
    if (mInitialized) {
        mHost->StopRescan();
        mHost->Terminate();
        ResetPluginList();
        DeleteAllInstances();
        GiveMeIdling(false);
        mSearchPaths.Clear();
        mSearchPaths.Shrink();
        mSearchPathsLoaded = false;
        mInitialized = false;
    }
    SetQVLibExtendedFunctions(nullptr);
}

void QVPluginMgr::SetQVLibExtendedFunctions(QVPluginMgrLibext* host)
{
    delete mHost;
    mHost = host != nullptr ? host : new QVPluginMgrLibext(this);
}

void QVPluginMgr::ListChanged()
{
    // An empty sorted copy is the mark of a stale one; GetSortedPluginDescs rebuilds it at its
    // next call.
    mSortedDescs.Clear();
    ++mListStamp;
}

void QVPluginMgr::ResetPluginList()
{
    mDescs.Clear();
    mDescs.Push(NoPluginDesc());
    ListChanged();
}

// If the host gives UIDs 9, 5, 5, the list ends as 0, 5, 9 and the second 5 is logged. The stamp
// moves once for the reset and once more after the loop, however many descriptions went in.
void QVPluginMgr::SynchronizePluginList()
{
    ResetPluginList();
    QVPluginDescArray hostDescs;
    hostDescs.Reserve(kReservedDescs);
    mHost->GrabCurrentPluginList(&hostDescs);
    bool inserted = false;
    for (QVPluginDesc const& desc : hostDescs) {
        if (desc.GetUID() == kQVNullPluginDescUID || desc.GetName().IsEmpty())
            continue;
        if (mDescs.InsertDescInSortedArray(desc, nullptr)) {
            inserted = true;
            continue;
        }
        char uidText[kQVPluginDescUIDTextSize];
        AKLog("# PLUGIN Warning: Plugin \"%s\" can't be registered because its UID \"%s\" already exists !\n",
              desc.GetName().c_str(), strSetasQVPluginDescUID(uidText, desc.GetUID()));
    }
    if (inserted)
        ListChanged();
}

QVPluginDesc const& QVPluginMgr::GetPluginDesc(QVPluginDescUID uid) const
{
    if (uid == kQVNullPluginDescUID)
        return mDescs.First();
    return mDescs.BSearchDescByUID(uid, nullptr);
}

QVPluginDescArray const& QVPluginMgr::GetSortedPluginDescs() const
{
    if (mSortedDescs.IsEmpty()) {
        // Sorting a copy leaves mDescs in UID order, which the binary search needs. Entry 0 is
        // sorted under the placeholder, as its localised name could land among the plug-ins, and
        // then gets its real description back.
        mSortedDescs = mDescs;
        mSortedDescs.First().SetNameAsIs(kNoPluginSortName);
        mSortedDescs.SortDescByName();
        mSortedDescs.First() = mDescs.First();
    }
    return mSortedDescs;
}

void QVPluginMgr::LogInfo(unsigned int level) const
{
    std::string const rule = "+" + std::string(82, '=') + "+\n";
    AKLog("%s", rule.c_str());
    // Entry 0 is counted too, so a manager without plug-ins reports 1.
    AKLog("| Plugin-Manager has %u Plugin(s)\n", mDescs.Count());
    AKLog("%s", rule.c_str());
    for (QVPluginDesc const& desc : mDescs)
        desc.LogInfo(level);
    AKLog("\n");
}

bool QVPluginMgr::StartRescanAllPlugins()
{
    if (!mInitialized || mHost->IsRescanning() || !mInstances.IsEmpty())
        return false;
    // From here until the host calls SynchronizePluginList, the list holds only entry 0.
    ResetPluginList();
    return mHost->StartRescanAllPlugins();
}

void QVPluginMgr::StopRescan()
{
    if (mInitialized)
        mHost->StopRescan();
}

bool QVPluginMgr::IsRescanning() const { return mInitialized && mHost->IsRescanning(); }
