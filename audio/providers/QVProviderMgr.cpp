// QVProviderMgr: the list, registration, look-ups and removals.

#include "audio/providers/QVProviderMgr.h"

#include "foundation/system/AKLog.h"
#include "foundation/system/AKUserNotices.h"
#include "foundation/values/AKStamps.h"
#include "foundation/system/AKStatus.h"
#include "foundation/text/AKTextForms.h"
#include "audio/services/QVAudioServices.h"
#include "audio/providers/QVProviderFileWatch.h"
#include "audio/providers/QVProviderReleaseQueue.h"

#include <cstdlib>
#include <string>

namespace {

// Room set aside at construction for the list and the ID index, so the first registrations needn't
// grow them; it is no upper limit.
constexpr unsigned int kReservedProviders = 40;

// Pauses the loader thread for one scope: when the pause returns the thread
// is outside its callback and stays so until the scope ends.
class LoaderPause
{
public:
    explicit LoaderPause(AKThread& thread) : mThread(thread) { mThread.Pause(); }
    ~LoaderPause() { mThread.UnPause(); }
    LoaderPause(LoaderPause const&) = delete;
    LoaderPause& operator=(LoaderPause const&) = delete;

private:
    AKThread& mThread;
};

}  // namespace

// The release queue is defined first so that it outlives the manager.
QVProviderReleaseQueue QVProviderReleaseQueue::sShared;
QVProviderMgr QVProviderMgr::sShared;

QVProviderMgr::QVProviderMgr()
    : AKThreadClient(kQVProviderMgrLoaderCpuShare), AKIdlingClient("QVProviderMgr", true), mListStamp(kAKNullStampVers),
      mLoadStamp(kAKNullStampVers)
{
    mIndex.Reserve(kReservedProviders);
    mProviders.Reserve(kReservedProviders);
}

QVProviderMgr::~QVProviderMgr()
{
    // The loader is stopped before the deletes, since it may be working on one of these providers.
    mThread.Stop();
    for (unsigned int i = mProviders.Count(); i > 0; --i)
        delete mProviders[i - 1];
}

void QVProviderMgr::StopLoader()
{
    if (mThread.IsRunning()) {
        mThread.Stop();
        // The load stamp moves only when a running loader was really stopped, so repeated calls
        // look like no change to those who compare stamps.
        mLoadStamp.fetch_add(1, std::memory_order_relaxed);
    }
}

bool QVProviderMgr::Terminate()
{
    // Removing the providers puts them in the release queue, so the forced purge has to come after
    // it to free them too.
    bool const any = RemoveAllProviders(nullptr);
    GiveMeIdling(false);
    mDelay = 0;
    QVProviderReleaseQueue::sShared.ForcePurge();
    QVProviderFileWatch::Shared().Stop();
    return any;
}

bool QVProviderMgr::RemoveAllProviders(unsigned int* count)
{
    // With the loader stopped first, nothing is loading a provider while its memory is given up
    // and the queues are emptied below.
    StopLoader();
    unsigned int const n = mProviders.Count();
    for (unsigned int i = n; i > 0; --i) {
        QVProvider* provider = mProviders[i - 1];
        provider->LowFreeMemory(false);
        QVProviderReleaseQueue::sShared.Push(provider);
    }
    mProviders.Clear();
    mPathIndex.Clear();
    mIDMap.clear();
    {
        // These queues hold plain pointers to the providers just handed to the release queue; an
        // entry left here would outlive its object.
        std::lock_guard<std::mutex> const lock(mQueueLock);
        mQueued.clear();
        mRunning.clear();
        mEnded.clear();
        mHeaderQueue.clear();
        mHeadersRead.clear();
    }
    mNamedUndescribed.clear();
    mNamedDescribed.clear();
    mWaitingNotices.clear();
    mDecodedPastBudget = 0;
    mRefusedPastBudget.Clear();
    mRefusedPastBudgetCount = 0;
    mIndex.Clear();
    // An empty list has no ID too large for the index, so direct look-up is valid again even if a
    // large ID had switched it off.
    mIndexValid = true;
    mSortedCache.Clear();
    mIDCache.Clear();
    mLoading = 0;
    mFinished = 0;
    mMemory = 0;
    mLostCount = 0;
    ++mListStamp;
    mLoadStamp.fetch_add(1, std::memory_order_relaxed);
    if (n > 0)
        AKLog("# PROVIDERS: Has released all %u sound(s).\n", n);
    if (count != nullptr)
        *count = n;
    return n > 0;
}

void QVProviderMgr::SetSoundsBasePath(AKFilePath const& path)
{
    mSoundsBasePath = path;
    mSoundsBasePath.ForceDirectorySyntax();
}

bool QVProviderMgr::ResolveSoundFilePath(AKFilePath* path) const
{
    if (path == nullptr)
        return false;
    // Relative paths hang from the sounds' base path, or from the application's folder when none
    // is set. Absolute ones are only simplified, so that different spellings of one file can meet
    // in the path index.
    if (path->IsRelative()) {
        if (mSoundsBasePath.IsEmpty())
            path->MakeAbsoluteWithApplicationPath();
        else
            path->MakeAbsolute(mSoundsBasePath);
    }
    return path->SimplifyPath();
}

// Two answers: isIDForm tells that the text starts with "#", the result tells that a number was
// read after it. Callers test both, so a "#" text whose number can't be read is still not taken
// for a file name. "#12" gives ID 12.
bool QVProviderMgr::ParseIDForm(AKFilePath const& path, QVProviderID* id, bool* isIDForm)
{
    *id = kQVNullProviderID;
    *isIDForm = path.String().StartsWith("#");
    if (!*isIDForm)
        return false;
    return strGetasUInt(path.c_str() + 1, id, kQVNullProviderID);
}

void QVProviderMgr::ListChanged()
{
    mSortedCache.Clear();
    mIDCache.Clear();
    // -1 marks the lost count as unknown; GetTotalLostSoundCount counts again when next asked. The
    // two caches are likewise refilled on demand.
    mLostCount = -1;
    ++mListStamp;
}

QVProvider* QVProviderMgr::RegisterProvider(AKFilePath const& path)
{
    QVProvider* const provider = LowRegister(path, true, false);
    // Its caller uses it at once: one waiting for its header is described.
    DescribeNow(provider);
    return provider;
}

QVProvider* QVProviderMgr::RegisterProviderDescribedLater(AKFilePath const& path, bool named)
{
    return LowRegister(path, false, named);
}

// Common path of both registrations. A "#" text only finds a listed provider and never creates
// one; a file already listed returns its existing provider, so a path is listed once. A new
// provider goes to the load queue when described now, otherwise to the header queue.
QVProvider* QVProviderMgr::LowRegister(AKFilePath const& path, bool describeNow, bool named)
{
    if (path.IsEmpty())
        return nullptr;
    QVProviderID id;
    bool isIDForm;
    if (ParseIDForm(path, &id, &isIDForm) || isIDForm)
        return GetProviderByID(id);

    AKFilePath resolved = path;
    ResolveSoundFilePath(&resolved);
    if (QVProvider* known = GetProviderByPath(resolved, false)) {
        // Waiting for its header, it is now named by tracks all the same.
        if (named && !known->IsDescribed())
            mNamedUndescribed.insert(known->GetID());
        return known;
    }

    auto* provider = new QVProvider(resolved, describeNow);
    // Listed before it is queued, so a provider that reaches a queue can already be found by ID
    // and path.
    LowList(provider);
    if (describeNow) {
        QueueLoad(provider);
    } else {
        if (named)
            mNamedUndescribed.insert(provider->GetID());
        std::lock_guard<std::mutex> const lock(mQueueLock);
        mHeaderQueue.push_back(provider);
    }
    return provider;
}

// Makes a provider that the manager doesn't know yet; the caller owns it until it passes it to
// ListProviderRead. Null means there is nothing to make: an empty path, an ID form or a file
// already listed.
QVProvider* QVProviderMgr::NewUnlistedProvider(AKFilePath const& path) const
{
    if (path.IsEmpty())
        return nullptr;
    QVProviderID id;
    bool isIDForm;
    if (ParseIDForm(path, &id, &isIDForm) || isIDForm)
        return nullptr;
    AKFilePath resolved = path;
    ResolveSoundFilePath(&resolved);
    if (GetProviderByPath(resolved, false) != nullptr)
        return nullptr;
    return new QVProvider(resolved, false);
}

// Takes ownership of its argument. The caller must go on with the returned pointer, because the
// one passed in is deleted when the path was listed in the meantime.
QVProvider* QVProviderMgr::ListProviderRead(QVProvider* unlisted)
{
    // Listed meanwhile (a script, OSC): the one listed stands. Its path was
    // resolved when it was made: looked up as it is.
    if (QVProvider* const known = mPathIndex.Find(unlisted->GetPath())) {
        delete unlisted;
        DescribeNow(known);
        return known;
    }
    LowList(unlisted);
    DescribeNow(unlisted);
    return unlisted;
}

void QVProviderMgr::LowList(QVProvider* provider)
{
    // The loader never walks the list: appending needs no pause.
    mProviders.Push(provider);
    mPathIndex.Add(provider, provider->GetPath(), mProviders);
    QVProviderID const newID = provider->GetID();
    mIDMap.emplace(newID, provider);
    if (mIndexValid) {
        // One very large ID would make the index huge, so it is dropped and look-ups go through
        // mIDMap, which is filled in either case.
        if (newID > kQVProviderMgrIndexMaxID) {
            mIndexValid = false;
            mIndex.Clear();
        } else {
            // The ID is the slot number: ID 57 with 50 slots grows the index to 58.
            if (newID >= mIndex.Count())
                mIndex.SetCount(newID + 1);
            mIndex[newID] = provider;
        }
    }
    ListChanged();
}

QVProvider* QVProviderMgr::GetProviderByPath(AKFilePath const& path, bool allowID) const
{
    if (path.IsEmpty())
        return nullptr;
    QVProviderID id;
    bool isIDForm;
    // An ID form never reaches the path index. Callers that want files only pass allowID as false
    // and get null for it.
    if (ParseIDForm(path, &id, &isIDForm) || isIDForm)
        return allowID ? GetProviderByID(id) : nullptr;
    AKFilePath resolved = path;
    ResolveSoundFilePath(&resolved);
    return mPathIndex.Find(resolved);
}

QVProvider* QVProviderMgr::GetProviderByID(QVProviderID id) const
{
    if (id == kQVNullProviderID)
        return nullptr;
    // While valid, the index has the final word: an ID past its end is unknown, and the map isn't
    // asked.
    if (mIndexValid)
        return id < mIndex.Count() ? mIndex[id] : nullptr;
    auto const found = mIDMap.find(id);
    return found != mIDMap.end() ? found->second : nullptr;
}

ATArray<QVProvider*> const& QVProviderMgr::GetSortedProviders() const
{
    // An empty cache beside a filled list means it was cleared by a change. The returned reference
    // shows the new order only after another call, so don't keep it across registrations or
    // removals.
    if (mSortedCache.IsEmpty() && !mProviders.IsEmpty()) {
        mSortedCache = mProviders;
        mSortedCache.Sort([](QVProvider* a, QVProvider* b) { return a->GetShortName() < b->GetShortName(); }, true);
    }
    return mSortedCache;
}

QVProviderIDArray const& QVProviderMgr::GetProviderIDs() const
{
    if (mIDCache.IsEmpty() && !mProviders.IsEmpty())
        for (QVProvider* provider : mProviders)
            mIDCache.Push(provider->GetID());
    return mIDCache;
}

QVProvider* QVProviderMgr::GetProviderByRandom() const
{
    ATArray<QVProvider*> const& sorted = GetSortedProviders();
    if (sorted.IsEmpty())
        return nullptr;
    double const r = static_cast<double>(std::rand()) / 2147483647.0;
    // Rounds to the nearest index: with 5 sounds, r = 0.5 gives 2.5 and so index 2, r = 1 gives
    // 4.5 and so 4. The check after it keeps the index inside the list.
    auto index = static_cast<unsigned int>((sorted.Count() - 1) * r + 0.5);
    if (index >= sorted.Count())
        index = sorted.Count() - 1;
    return sorted[index];
}

unsigned int QVProviderMgr::GetTotalLostSoundCount() const
{
    if (mLostCount < 0) {
        int lost = 0;
        for (QVProvider* provider : mProviders)
            if (provider->GetError() == kQVProviderErrorNotFound)
                ++lost;
        mLostCount = lost;
    }
    return static_cast<unsigned int>(mLostCount);
}

// Second half of a removal: the caller has already taken the provider out of mProviders, the path
// index and the load queues. What remains are the ID look-ups, the totals and handing the object
// to the release queue.
void QVProviderMgr::LowRemove(QVProvider* provider)
{
    if (mIndexValid && provider->GetID() < mIndex.Count())
        mIndex[provider->GetID()] = nullptr;
    auto const byID = mIDMap.find(provider->GetID());
    // emplace keeps the first provider listed under an ID, so the entry is erased only if it is
    // this one.
    if (byID != mIDMap.end() && byID->second == provider)
        mIDMap.erase(byID);
    mNamedUndescribed.erase(provider->GetID());
    ListChanged();
    if (provider->GetState() == kQVProviderStateDone) {
        if (mFinished > 0)
            --mFinished;
        // Read before LowFreeMemory below, while the provider still reports what it had added to
        // the total. The subtraction stops at zero, as the total is unsigned.
        unsigned long long const used = provider->GetUsedMemory();
        mMemory = mMemory > used ? mMemory - used : 0;
    }
    // The loader no longer sees it; the audio thread may still hold it for
    // one block, so its sound and the object itself wait for idle passes.
    provider->LowFreeMemory(false);
    QVProviderReleaseQueue::sShared.Push(provider);
}

bool QVProviderMgr::RemoveProvider(QVProvider* provider)
{
    if (provider == nullptr)
        return false;
    bool removed;
    {
        // The pause covers just the steps the loader could collide with: leaving the list and the
        // queues. Once the provider is unqueued the loader can go on, and the rest is done after
        // the scope ends.
        LoaderPause pause(mThread);
        // Also the test that the pointer is listed: for an unknown one nothing is unqueued or
        // freed, and the call returns false.
        removed = mProviders.RemoveUniqueItem(provider);
        if (removed)
            UnqueueLoad(provider);
    }
    if (!removed)
        return false;
    mPathIndex.Remove(provider, provider->GetPath(), mProviders);
    LowRemove(provider);
    return true;
}

// Points an existing provider at another file. The object stays the same, so pointers to it and
// look-ups by ID still hold; its path entry, description and samples are renewed. Returns 0 or an
// error status.
int QVProviderMgr::ReplaceSoundProvider(AKFilePath const& oldPath, AKFilePath const& newPath, bool removeDuplicates)
{
    QVProvider* provider = GetProviderByPath(oldPath, true);
    if (provider == nullptr)
        return AKLogError(kQVErrorProviderNotFound, "Can't find provider \"%s\"", oldPath.c_str());
    if (newPath.String().StartsWith("#"))
        return AKLogError(kQVErrorProviderNotValid, "No valid provider \"%s\"", newPath.c_str());
    AKFilePath resolved = newPath;
    ResolveSoundFilePath(&resolved);
    // The same file again is read again when it could not be read, was cut
    // or rewritten while it was in use, or its header, read again, is no
    // longer the one the sound was read with (written over in another
    // format, even when nothing has read the sound since).
    if (resolved == provider->GetPath() && provider->GetError() == kQVProviderErrorNone && !provider->IsFileRewritten())
        return 0;
    int status;
    {
        // Its old samples may be in the loader's hands.
        LoaderPause pause(mThread);
        UnqueueLoad(provider);
        // The path index is keyed by path, so the entry leaves under the old path before Reinit
        // changes it and returns under the new one after.
        mPathIndex.Remove(provider, provider->GetPath(), mProviders);
        status = provider->Reinit(resolved);
        mPathIndex.Add(provider, provider->GetPath(), mProviders);
        QueueLoad(provider);
    }
    mSortedCache.Clear();
    ++mListStamp;
    // Described by Reinit, when it was waiting for its header.
    NoteDescribed(provider);
    Described();
    // Two providers may now name the same file, which registration prevents but a replacement
    // doesn't; hence the optional clean-up.
    if (status == 0 && removeDuplicates)
        RemoveUnusedDuplicates(nullptr);
    return status;
}

unsigned int QVProviderMgr::DropDamagedSounds()
{
    // The search runs without pausing the loader, so a call that finds no damage, however often
    // made, doesn't hold up loading.
    ATArray<QVProvider*> damaged;
    for (QVProvider* provider : mProviders)
        if (provider->IsMappedSoundDamaged())
            damaged.Push(provider);
    if (damaged.IsEmpty())
        return 0;
    std::string listed;
    unsigned int dropped = 0;
    {
        // A sound being loaded is in the loader's hands.
        LoaderPause pause(mThread);
        for (QVProvider* provider : damaged) {
            // Size and state are taken before the drop, which may change both; only a sound that
            // was done had its memory in the total.
            unsigned long long const used = provider->GetUsedMemory();
            bool const counted = provider->GetState() == kQVProviderStateDone;
            // A sound that reports nothing dropped is left out of the totals, the notice and the
            // count.
            if (!provider->DropDamagedSound())
                continue;
            if (counted)
                mMemory = mMemory > used ? mMemory - used : 0;
            listed += std::string("\n\"") + provider->GetPath().c_str() + "\"";
            ++dropped;
        }
    }
    if (dropped == 0)
        return 0;
    // A drop may change the error that the lost count relies on, and both stamps move so that
    // their readers look again.
    ListChanged();
    mLoadStamp.fetch_add(1, std::memory_order_relaxed);
    AKUserNotices::sShared.Add(
        AKString("Sound files were cut or rewritten on disk while they were playing; they play as "
                 "silence until they are loaded again (Replace Sound):" +
                 listed));
    return dropped;
}

bool QVProviderMgr::RemoveUnusedProviders(unsigned int* count)
{
    // Collected first and removed afterwards, because RemoveProvider changes the manager's list.
    ATArray<QVProvider*> unused;
    LowGrabInactiveProvidersInAllDocuments(&unused);
    for (QVProvider* provider : unused)
        RemoveProvider(provider);
    if (!unused.IsEmpty())
        AKLog("# PROVIDERS: Has released %u unused sound(s).\n", unused.Count());
    if (count != nullptr)
        *count = unused.Count();
    return !unused.IsEmpty();
}

bool QVProviderMgr::RemoveUnusedDuplicates(unsigned int* count)
{
    // Set first, so the early return below also leaves the caller a defined count.
    if (count != nullptr)
        *count = 0;
    ATArray<QVDocument*> documents;
    QVAudioServices::Get().GetOpenDocuments(&documents);
    // Zones of an open document may name any of the duplicates.
    if (!documents.IsEmpty() || mProviders.Count() < 2)
        return false;
    // A sorted copy puts equal paths side by side and leaves the real list's order alone. From A,
    // A, A, B the second and third A are collected and the first stays.
    ATArray<QVProvider*> sorted = mProviders;
    sorted.Sort([](QVProvider* a, QVProvider* b) { return a->GetPath().String() < b->GetPath().String(); }, true);
    ATArray<QVProvider*> duplicates;
    for (unsigned int i = 1; i < sorted.Count(); ++i)
        if (sorted[i]->GetPath() == sorted[i - 1]->GetPath())
            duplicates.Push(sorted[i]);
    for (QVProvider* provider : duplicates)
        RemoveProvider(provider);
    if (!duplicates.IsEmpty())
        AKLog("# PROVIDERS: Has released %u duplicated sound(s).\n", duplicates.Count());
    if (count != nullptr)
        *count = duplicates.Count();
    return !duplicates.IsEmpty();
}

void QVProviderMgr::LogInfo(unsigned int level) const
{
    AKString frame("+");
    for (int i = 0; i < 82; ++i)
        frame.Append("=");
    frame.Append("+\n");
    AKLog("%s", frame.c_str());
    // Whole megabytes, rounded down: 5000000 bytes are shown as 4 MB.
    AKLog("| Provider-Manager has %u Provider(s) that occupied %u MB\n", mProviders.Count(),
          static_cast<unsigned int>(mMemory / 1048576ull));
    AKLog("%s", frame.c_str());
    for (QVProvider* provider : mProviders)
        provider->LogInfo(level);
    AKLog("\n");
}
